// The built program as a user starts it, on a private X server with openbox and a tray
// (trayer): started from the source folder as ./run.sh starts it, in a fresh data home, it
// shows the main window with the home page, its drop shadow and the tray icon; the
// navigation buttons switch pages when clicked through XTest; the window follows a drag of
// its body; its close button ends the process with code 0. Screenshots go to artifacts/
// (program_launch_*.png).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/extensions/XTest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/backend/x11/DesktopSession.h"
#include "platform/backend/x11/x11_fixtures.h"

namespace sonivex {
namespace {

namespace fs = std::filesystem;

// The main window's place inside itself (the program's layout): the page area, the
// navigation buttons down the left strip, the close button at the top bar's right end and
// an empty stretch of the left strip below the buttons.
constexpr int kPageLeft = 70, kPageTop = 64, kPageRight = 650, kPageBottom = 481;
constexpr int kNavCentreX = 36, kFirstNavCentreY = 110, kNavPitch = 65, kNavButtons = 5;
constexpr int kCloseX = 639, kCloseY = 16;
constexpr int kBodyX = 35, kBodyY = 470;

using Box = platform::Rect;

class ProgramLaunchTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!sxtest::installed("trayer")) GTEST_SKIP() << "trayer is not installed";
        if (!desk_.start({"openbox", {"openbox", "--sm-disable"}, false})) GTEST_SKIP() << desk_.why();
        dpy_ = desk_.probe();
        ASSERT_TRUE(tray_.start(desk_.display(),
                                {"trayer", "--edge", "top", "--align", "right", "--widthtype", "request", "--height",
                                 "32", "--expand", "false", "--transparent", "false", "--SetDockType", "true"},
                                desk_.home()));
        const Atom traySelection = XInternAtom(dpy_, "_NET_SYSTEM_TRAY_S0", False);
        ASSERT_TRUE(sxtest::waitFor([&] { return XGetSelectionOwner(dpy_, traySelection) != 0; }, 10000))
            << "trayer took no tray selection";
        root_ = fs::path(desk_.home()) / "program";
        fs::create_directories(root_ / "runtime");
        fs::permissions(root_ / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    }
    void TearDown() override {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        tray_.stop();
        desk_.stop();
    }

    // As ./run.sh: from the source folder, the release build's program; the data home and
    // run-time folder fresh, the assets named.
    void startProgram() {
        pid_ = ::fork();
        if (pid_ == 0) {
            if (::chdir(SX_SOURCE_DIR) != 0) ::_exit(126);
            ::setenv("DISPLAY", desk_.display().c_str(), 1);
            ::setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
            ::setenv("XDG_RUNTIME_DIR", (root_ / "runtime").c_str(), 1);
            ::setenv("SX_ASSETS", SX_SOURCE_DIR "/assets", 1);
            ::setenv("SDL_AUDIODRIVER", "dummy", 1);
            ::execl(SX_PROGRAM_PATH, SX_PROGRAM_PATH, static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ASSERT_GT(pid_, 0);
    }
    // The process's wait status once it ended within limitMs, else -1.
    int waitForExit(int limitMs) {
        int status = -1;
        if (!sxtest::waitFor([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, limitMs)) return -1;
        pid_ = -1;
        return status;
    }

    Box onScreen(::Window xw) { return x11test::onScreen(dpy_, xw); }
    bool viewable(::Window xw) {
        XWindowAttributes attrs{};
        return xw && XGetWindowAttributes(dpy_, xw, &attrs) && attrs.map_state == IsViewable;
    }
    // A viewable window, other than the main window's own frame, that reaches at least
    // `margin` pixels past the main window on every side: its drop shadow.
    bool shadowAround(const Box& main, int margin, ::Window from = 0) {
        if (!from) from = DefaultRootWindow(dpy_);
        ::Window rootReturn, parent, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(dpy_, from, &rootReturn, &parent, &children, &count)) return false;
        bool found = false;
        for (unsigned i = 0; i < count && !found; ++i) {
            if (!viewable(children[i])) continue;
            const Box b = onScreen(children[i]);
            found = b.left <= main.left - margin && b.top <= main.top - margin && b.right >= main.right + margin &&
                    b.bottom >= main.bottom + margin && b.width() < main.width() + 200;
        }
        if (children) XFree(children);
        return found;
    }
    void pointerTo(int x, int y) {
        XTestFakeMotionEvent(dpy_, DefaultScreen(dpy_), x, y, 0);
        XFlush(dpy_);
    }
    void button(bool down) {
        XTestFakeButtonEvent(dpy_, 1, down ? True : False, 0);
        XFlush(dpy_);
    }
    void clickAt(int x, int y) {
        pointerTo(x, y);
        sxtest::waitFor([] { return false; }, 60);
        button(true);
        sxtest::waitFor([] { return false; }, 40);
        button(false);
    }
    // The screen pixels of the main window's page area.
    std::vector<unsigned long> pageArea(const Box& main) {
        std::vector<unsigned long> out;
        XImage* shot = XGetImage(dpy_, DefaultRootWindow(dpy_), main.left + kPageLeft, main.top + kPageTop,
                                 kPageRight - kPageLeft, kPageBottom - kPageTop, AllPlanes, ZPixmap);
        if (!shot) return out;
        for (int y = 0; y < kPageBottom - kPageTop; y += 2)
            for (int x = 0; x < kPageRight - kPageLeft; x += 2) out.push_back(XGetPixel(shot, x, y) & 0xFFFFFF);
        XDestroyImage(shot);
        return out;
    }

    // The page area once the show's fade is over: drawn (not all black) and the same in
    // three looks 100 ms apart; empty when it never settles.
    std::vector<unsigned long> settledPage(const Box& main) {
        std::vector<unsigned long> last;
        int same = 0;
        const bool settled = sxtest::waitFor([&] {
            std::vector<unsigned long> now = pageArea(main);
            const bool drawn = std::any_of(now.begin(), now.end(), [](unsigned long p) { return p != 0; });
            same = drawn && now == last ? same + 1 : 0;
            last = std::move(now);
            if (same < 2) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            return same >= 2;
        }, 10000);
        return settled ? last : std::vector<unsigned long>{};
    }

    sxtest::DesktopSession desk_;
    sxtest::Background tray_;
    Display* dpy_ = nullptr;
    fs::path root_;
    pid_t pid_ = -1;
};

TEST_F(ProgramLaunchTest, ShowsTheBoardSwitchesPagesMovesAndClosesWithCodeZero) {
    startProgram();
    ::Window main = 0;
    ASSERT_TRUE(sxtest::waitFor([&] { return viewable(main = x11test::windowTitled(dpy_, "SonivexV6.0")); }, 30000))
        << "the main window did not show";
    ::Window tray = 0;
    EXPECT_TRUE(sxtest::waitFor([&] { return viewable(tray = x11test::windowTitled(dpy_, "Sonivex")); }, 10000))
        << "no tray icon";
    if (tray) {
        const Box icon = onScreen(tray);
        EXPECT_GE(icon.width(), 16);
        EXPECT_GE(icon.height(), 16);
    }
    Box at = onScreen(main);
    EXPECT_EQ(at.width(), 650);
    EXPECT_EQ(at.height(), 520);
    EXPECT_TRUE(sxtest::waitFor([&] { return shadowAround(onScreen(main), 3); }, 5000)) << "no drop shadow";
    const std::vector<unsigned long> page = settledPage(at);
    ASSERT_FALSE(page.empty()) << "the home page never settled";
    sxtest::saveScreenshot(dpy_, "program_launch_home");

    // Each navigation button brings a page that looks different from the one before (the
    // order puts no two pages side by side that show nothing of their own yet).
    for (int n : {5, 2, 3, 4, 1}) {
        SCOPED_TRACE("navigation button " + std::to_string(n));
        const std::vector<unsigned long> before = pageArea(at);
        clickAt(at.left + kNavCentreX, at.top + kFirstNavCentreY + (n - 1) * kNavPitch);
        EXPECT_TRUE(sxtest::waitFor([&] { return pageArea(at) != before; }, 5000)) << "the page did not change";
        sxtest::waitFor([] { return false; }, 300);
        sxtest::saveScreenshot(dpy_, "program_launch_page" + std::to_string(n));
    }
    EXPECT_EQ(settledPage(at), page) << "the home page came back different";

    // A drag on the body moves the window by the pointer's way.
    pointerTo(at.left + kBodyX, at.top + kBodyY);
    sxtest::waitFor([] { return false; }, 100);
    button(true);
    for (int step = 1; step <= 10; ++step) {
        pointerTo(at.left + kBodyX + step * 6, at.top + kBodyY + step * 4);
        sxtest::waitFor([] { return false; }, 30);
    }
    button(false);
    EXPECT_TRUE(sxtest::waitFor([&] {
        const Box now = onScreen(main);
        return now.left == at.left + 60 && now.top == at.top + 40;
    }, 5000)) << "the window did not follow the drag";
    at = onScreen(main);
    EXPECT_TRUE(sxtest::waitFor([&] { return shadowAround(onScreen(main), 3); }, 5000)) << "the shadow stayed behind";
    sxtest::saveScreenshot(dpy_, "program_launch_moved");

    clickAt(at.left + kCloseX, at.top + kCloseY);
    const int status = waitForExit(15000);
    ASSERT_NE(status, -1) << "the close button did not end the program";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace sonivex
