// The board always on top with close to tray on, under each window manager with a tray
// (trayer), through each way a user sends it from the screen and brings it back: the close
// button and the tray icon, the mini window and its return button, the minimise button and
// the tray icon, the close or the minimise button and a second start. It comes back always
// on top: its window carries _NET_WM_STATE_ABOVE (where the manager keeps that state: i3 keeps
// none, its floating board is above tiled windows anyway), and another program's window
// activated over it leaves it in front. Screens are saved as
// artifacts/program_keep_above_<manager>_<n>.png.
#include <fstream>

#include "program_desktop.h"

namespace sonivex {
namespace {

using namespace launchtest;

constexpr const char* kProgramTitle = "SonivexV6.0";
// The title bar's mini and minimise items in the main window; the mini window's return
// button, at the right end of its bar.
constexpr int kMiniItemX = 586, kMinimiseItemX = 612, kTitleItemY = 16;
constexpr int kReturnX = 346, kReturnY = 47;

class ProgramKeepsAbove : public UnderWindowManager<ProgramDesktop> {
protected:
    // i3 neither minimises windows nor keeps the always-on-top state.
    bool stacksByLayersAndIcons() const { return std::string(GetParam().name) != "i3"; }

    void boardOnTopClosingToTray() {
        fs::create_directories(dataFolder());
        std::ofstream(dataFolder() / "qvdat.dll") << "[shifou]\r\nshouci=2016\r\n[chuangkou]\r\nzuiqian=zhen\r\n"
                                                     "zzhijieguanbi=zhen\r\n";
    }
    ::Window trayIcon() {
        ::Window icon = 0;
        sxtest::waitFor([&] { return viewable(icon = x11test::windowTitled(dpy_, "Sonivex")); }, 20000);
        return viewable(icon) ? icon : 0;
    }
    // The program's window of that title that shows besides the board: the mini window, in a
    // frame of the manager's or, where the manager frames no window without decorations
    // (mutter, marco), on its own.
    ::Window miniWindow(::Window main) {
        ::Window mini = 0;
        sxtest::waitFor([&] {
            for (::Window top : x11test::shownTopLevels(dpy_)) {
                if (top == topLevelOf(main)) continue;
                char* name = nullptr;
                const bool itself = XFetchName(dpy_, top, &name) && name && std::string(name) == kProgramTitle;
                if (name) XFree(name);
                const ::Window w = itself ? top : x11test::windowTitled(dpy_, kProgramTitle, top);
                if (viewable(w)) return (mini = w) != 0;
            }
            return false;
        }, 15000);
        return mini;
    }
    bool clickCentre(::Window xw) {
        const Box at = onScreen(xw);
        return clickOn(xw, (at.left + at.right) / 2, (at.top + at.bottom) / 2);
    }
    // The board's title bar item at `x` clicked, the pointer brought there first as a hand's is.
    bool clickTitleItem(::Window main, int x) {
        const Box at = onScreen(main);
        pointerTo(at.left + x - 4, at.top + kTitleItemY);
        pause(200);
        return clickOn(main, at.left + x, at.top + kTitleItemY);
    }
    bool carriesAbove(::Window main) {
        const std::vector<std::string> states = atomNames(main, "_NET_WM_STATE");
        return std::find(states.begin(), states.end(), "_NET_WM_STATE_ABOVE") != states.end();
    }
    // Whether the board is in front at a point where another program's window lies below it,
    // in three looks 200 ms apart within 10 s: the manager done with what came before.
    bool boardInFrontAt(::Window main, int x, int y) {
        int same = 0;
        return sxtest::waitWithin([&] {
            same = topLevelAt(x, y) == topLevelOf(main) ? same + 1 : 0;
            if (same < 3) pause(200);
            return same >= 3;
        }, std::chrono::seconds(10));
    }
};

TEST_P(ProgramKeepsAbove, TheBoardComesBackAlwaysOnTopFromTheTrayTheMiniWindowAndAMinimise) {
    boardOnTopClosingToTray();
    startProgram();
    const ::Window main = waitForMainWindow();
    ASSERT_TRUE(main) << "the main window never showed; " << desktopState();
    ASSERT_TRUE(trayIcon()) << "no tray icon; " << desktopState();
    const Box board = placed(main);
    ASSERT_TRUE(sxtest::waitFor([&] { return bandShown(board); }, 20000)) << "the home page never showed";
    // Another program's window across the board's right part.
    OtherProgram other(desk_.display());
    const ::Window white = other.open({board.right - 200, board.top + 100, board.right + 100, board.top + 300});
    ASSERT_TRUE(white);
    const int overlapX = board.right - 100, overlapY = board.top + 200;
    const std::string name = std::string("program_keep_above_") + GetParam().name;

    struct Way {
        const char* name;
        bool byIcon;  // the board leaves as an icon
        std::function<bool()> leave, back;
    };
    // Where the board stands now: i3 places the mini window's board anew.
    const auto toTray = [&] {
        const Box at = onScreen(main);
        return clickOn(main, at.left + kCloseX, at.top + kCloseY) && sxtest::waitFor([&] { return !viewable(main); }, 15000);
    };
    const auto minimise = [&] {
        return clickTitleItem(main, kMinimiseItemX) &&
               sxtest::waitFor([&] { return iconic(main); }, 15000);  // mutter keeps an icon mapped
    };
    const auto secondStart = [&] {
        startAgain();
        return !HasFatalFailure();
    };
    const Way ways[] = {
        {"the close button and the tray icon", false, toTray, [&] { return clickCentre(trayIcon()); }},
        {"the mini window and its return button", false,
         [&] { return clickTitleItem(main, kMiniItemX) && miniWindow(main) && !viewable(main); },
         [&] {
             const ::Window mini = miniWindow(main);
             const Box at = onScreen(mini);
             return mini && clickOn(mini, at.left + kReturnX, at.top + kReturnY);
         }},
        {"the minimise button and the tray icon", true, minimise, [&] { return clickCentre(trayIcon()); }},
        {"the close button and a second start", false, toTray, secondStart},
        {"the minimise button and a second start", true, minimise, secondStart},
    };
    int n = 0;
    ASSERT_TRUE(activateOther(white)) << "the white window took no keys; " << desktopState();
    EXPECT_TRUE(boardInFrontAt(main, overlapX, overlapY)) << "not in front at start; " << desktopState();
    for (const Way& way : ways) {
        if (way.byIcon && !stacksByLayersAndIcons()) continue;
        SCOPED_TRACE(way.name);
        ASSERT_TRUE(way.leave()) << "the board did not go; " << desktopState();
        ASSERT_TRUE(way.back()) << "nothing to click to bring it back; " << desktopState();
        ASSERT_TRUE(sxtest::waitFor([&] { return viewable(main) && !iconic(main); }, 15000))
            << "the board did not come back";
        // The board takes the keyboard as it comes back: the manager is done with that before
        // the other window is activated, or the board's own activation, read late, would take
        // the keyboard back from it.
        sxtest::waitFor([&] { return focusWithin(main); }, 10000);
        desk_.managerCaughtUp(main);
        if (stacksByLayersAndIcons()) {
            EXPECT_TRUE(sxtest::waitFor([&] { return carriesAbove(main); }, 10000))
                << "back without _NET_WM_STATE_ABOVE; " << desktopState();
        }
        ASSERT_TRUE(activateOther(white)) << "the white window took no keys; " << desktopState();
        EXPECT_TRUE(boardInFrontAt(main, overlapX, overlapY)) << "the white window covers the board; " << desktopState();
        sxtest::saveScreenshot(dpy_, name + "_" + std::to_string(++n));
    }
}

INSTANTIATE_TEST_SUITE_P(Desktops, ProgramKeepsAbove, ::testing::ValuesIn(sxtest::desktops::all()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sonivex
