// The built program on a private X server under openbox: the main window shows with its
// drop shadow on every start, the first (which fills the data folder) and the later ones;
// without a compositor none of the shadow's pixels shows.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/backend/x11/DesktopSession.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace sonivex {
namespace {

namespace fs = std::filesystem;

class MainProgramX11 : public ::testing::Test {
protected:
    static std::unique_ptr<sxtest::DesktopSession>& session() {
        static std::unique_ptr<sxtest::DesktopSession> desk;
        return desk;
    }
    static void TearDownTestSuite() { session().reset(); }

    void SetUp() override {
        auto& desk = session();
        if (!desk) {
            desk = std::make_unique<sxtest::DesktopSession>();
            if (!desk->start({"openbox", {"openbox", "--sm-disable"}, false})) desk->stop();
        }
        if (!desk->probe()) GTEST_SKIP() << "openbox cannot run here: " << desk->why();
        root_ = fs::temp_directory_path() / ("sx-program-x11-" + std::to_string(::getpid()));
        fs::create_directories(root_ / "runtime");
        ::chmod((root_ / "runtime").c_str(), 0700);
    }
    void TearDown() override {
        if (program_ > 0) end();
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    void start() {
        const std::string display = session()->display();
        program_ = ::fork();
        if (program_ == 0) {
            ::setenv("DISPLAY", display.c_str(), 1);
            ::setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
            ::setenv("XDG_RUNTIME_DIR", (root_ / "runtime").c_str(), 1);
            ::setenv("SDL_AUDIODRIVER", "dummy", 1);
            ::execl(SX_PROGRAM_PATH, SX_PROGRAM_PATH, static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    void end() {
        ::kill(program_, SIGTERM);
        ::waitpid(program_, nullptr, 0);
        program_ = 0;
    }

    // The screen's colour at a point, as 0xRRGGBB.
    static unsigned long screenRgb(int x, int y) {
        Display* dpy = session()->probe();
        XImage* image = XGetImage(dpy, DefaultRootWindow(dpy), x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image) return 0xBAD0BAD;
        const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
        XDestroyImage(image);
        return pixel;
    }
    // Whether the point shows that colour within `ms`.
    static bool shows(int x, int y, unsigned long rgb, int ms) {
        return sxtest::waitFor([&] { return screenRgb(x, y) == rgb; }, ms);
    }

    // Whether a window in view lies around the main window (left, top, width, height), 8
    // pixels wider on every side, as the drop shadow does.
    static bool shadowWindowShown(int left, int top, int width, int height) {
        Display* dpy = session()->probe();
        ::Window rootReturn = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(dpy, DefaultRootWindow(dpy), &rootReturn, &parent, &children, &count)) return false;
        bool found = false;
        for (unsigned i = 0; i < count && !found; ++i) {
            XWindowAttributes attrs{};
            found = XGetWindowAttributes(dpy, children[i], &attrs) && attrs.map_state == IsViewable &&
                    attrs.x == left - 8 && attrs.y == top - 8 && attrs.width == width + 16 && attrs.height == height + 16;
        }
        if (children) XFree(children);
        return found;
    }

    fs::path root_;
    pid_t program_ = 0;
};

// The window at (50, 50): its left strip at screen (55, 350); its shadow a window 8 pixels
// wider on every side. Openbox runs without a compositor, which the shadow's faint pixels
// need: shown without their alpha they would be a hard dark frame, so none of them shows,
// and the screen beside the window at (46, 350) and (703, 350) is the desktop's black.
TEST_F(MainProgramX11, EveryStartShowsTheWindowWithItsShadow) {
    for (const char* run : {"first start", "later start"}) {
        start();
        ASSERT_TRUE(shows(55, 350, 0x232830, 20000)) << run << ": the main window's left strip";
        EXPECT_TRUE(sxtest::waitFor([] { return shadowWindowShown(50, 50, 650, 520); }, 3000))
            << run << ": no shadow window around the main window";
        EXPECT_EQ(screenRgb(46, 350), 0u) << run << ": the shadow shows left of the window";
        EXPECT_EQ(screenRgb(703, 350), 0u) << run << ": the shadow shows right of the window";
        end();
    }
}

}  // namespace
}  // namespace sonivex
