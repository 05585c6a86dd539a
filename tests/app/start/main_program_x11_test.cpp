// The built program on a private X server under openbox: the main window shows with its
// drop shadow on every start, the first (which fills the data folder) and the later ones.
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

    fs::path root_;
    pid_t program_ = 0;
};

// The window at (50, 50): its left strip at screen (55, 350); its shadow 8 pixels wide
// around it, the ring at (46, 350) left of the window and (703, 350) right of it.
TEST_F(MainProgramX11, EveryStartShowsTheWindowWithItsShadow) {
    for (const char* run : {"first start", "later start"}) {
        start();
        ASSERT_TRUE(shows(55, 350, 0x232830, 20000)) << run << ": the main window's left strip";
        const bool shadowed = sxtest::waitFor(
            [] { return screenRgb(46, 350) != 0 && screenRgb(703, 350) != 0; }, 3000);
        EXPECT_TRUE(shadowed) << run << ": the shadow beside the window, left " << std::hex << screenRgb(46, 350)
                              << ", right " << screenRgb(703, 350);
        end();
    }
}

}  // namespace
}  // namespace sonivex
