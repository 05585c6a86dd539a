// The built program as a user starts it, on a private X server with openbox and a tray
// (trayer): started from the source folder as ./run.sh starts it, in a fresh data home, it
// shows the main window with the home page, its drop shadow and the tray icon; the
// navigation buttons switch pages when clicked through XTest; the window follows a drag of
// its body; its close button ends the process with code 0. Screenshots go to artifacts/
// (program_launch_*.png).
#include "program_desktop.h"

namespace sonivex {
namespace {

using namespace launchtest;

// An empty stretch of the left strip below the navigation buttons.
constexpr int kBodyX = 35, kBodyY = 470;

class ProgramLaunchTest : public ProgramDesktop {
protected:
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
    // The home page is compared once its band shows (placed when the start-up's worker says
    // so, later than the first picture on a loaded machine).
    EXPECT_TRUE(sxtest::waitFor([&] { return bandShown(at); }, 20000)) << "the home page's band never showed";
    const std::vector<unsigned long> page = settledPage(at);
    ASSERT_FALSE(page.empty()) << "the home page never settled";
    sxtest::saveScreenshot(dpy_, "program_launch_home");

    // Each navigation button brings a page that looks different from the one before (the
    // order puts no two pages side by side that show nothing of their own yet).
    for (int n : {5, 2, 3, 4, 1}) {
        SCOPED_TRACE("navigation button " + std::to_string(n));
        const std::vector<unsigned long> before = pageArea(at);
        clickNav(at, n);
        EXPECT_TRUE(sxtest::waitFor([&] { return pageArea(at) != before; }, 5000)) << "the page did not change";
        pause(300);
        sxtest::saveScreenshot(dpy_, "program_launch_page" + std::to_string(n));
    }
    EXPECT_EQ(settledPage(at), page) << "the home page came back different";

    // A drag on the body moves the window by the pointer's way.
    pointerTo(at.left + kBodyX, at.top + kBodyY);
    pause(100);
    button(true);
    for (int step = 1; step <= 10; ++step) {
        pointerTo(at.left + kBodyX + step * 6, at.top + kBodyY + step * 4);
        pause(30);
    }
    button(false);
    Box now;
    EXPECT_TRUE(sxtest::waitFor([&] {
        now = onScreen(main);
        return now.left == at.left + 60 && now.top == at.top + 40;
    }, 5000)) << "the window did not follow the drag: at " << now.left << "," << now.top << " from " << at.left << ","
              << at.top;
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
