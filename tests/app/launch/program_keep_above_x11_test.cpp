// The board always on top with close to tray on, under each window manager with a tray
// (trayer), through each way a user sends it from the screen and brings it back: the close
// button and the tray icon, the mini window and its return button, the minimise button and
// the tray icon, the close or the minimise button and a second start. It comes back always
// on top: its window carries _NET_WM_STATE_ABOVE (where the manager keeps that state: i3 keeps
// none, its floating board is above tiled windows anyway), and another program's window
// activated over it leaves it in front. Screens are saved as
// artifacts/program_keep_above_<manager>_<n>.png.
#include <fstream>

#include "app/core/SoundBoardFile.h"
#include "program_hotkey_box.h"

namespace sonivex {
namespace {

using namespace launchtest;

constexpr const char* kProgramTitle = "SonivexV6.0";
// The title bar's mini and minimise items in the main window; the mini window's return
// button, at the right end of its bar.
constexpr int kMiniItemX = 586, kMinimiseItemX = 612, kTitleItemY = 16;
constexpr int kReturnX = 346, kReturnY = 47;
// An empty part of the title bar, between the search button and the skin item.
constexpr int kDragX = 450;

class ProgramKeepsAbove : public UnderWindowManager<HotkeyBoxDesktop> {
protected:
    // i3 neither minimises windows nor keeps the always-on-top state.
    bool stacksByLayersAndIcons() const { return std::string(GetParam().name) != "i3"; }

    // The board always on top, with `also` ("key=zhen") switched on beside it.
    void boardOnTopWith(const std::string& also) {
        fs::create_directories(dataFolder());
        std::ofstream(dataFolder() / "qvdat.dll") << "[shifou]\r\nshouci=2016\r\n[chuangkou]\r\nzuiqian=zhen\r\n"
                                                  << also << "\r\n";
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
    // Whether the window is in front at a point where another window lies below it, in three
    // looks 200 ms apart within 10 s: the manager done with what came before.
    bool inFrontAt(::Window xw, int x, int y) {
        int same = 0;
        return sxtest::waitWithin([&] {
            same = topLevelAt(x, y) == topLevelOf(xw) ? same + 1 : 0;
            if (same < 3) pause(200);
            return same >= 3;
        }, std::chrono::seconds(10));
    }
};

TEST_P(ProgramKeepsAbove, TheBoardComesBackAlwaysOnTopFromTheTrayTheMiniWindowAndAMinimise) {
    boardOnTopWith("zzhijieguanbi=zhen");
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
             // Where the manager put it as it asked: kwin shows a new window as a stub at the
             // screen's corner first, and a click there misses the button.
             const ::Window mini = miniWindow(main);
             const Box at = mini ? placed(mini) : Box{};
             return mini && clickOn(mini, at.left + kReturnX, at.top + kReturnY);
         }},
        {"the minimise button and the tray icon", true, minimise, [&] { return clickCentre(trayIcon()); }},
        {"the close button and a second start", false, toTray, secondStart},
        {"the minimise button and a second start", true, minimise, secondStart},
    };
    int n = 0;
    ASSERT_TRUE(activateOther(white)) << "the white window took no keys; " << desktopState();
    EXPECT_TRUE(inFrontAt(main, overlapX, overlapY)) << "not in front at start; " << desktopState();
    for (const Way& way : ways) {
        if (way.byIcon && !stacksByLayersAndIcons()) continue;
        SCOPED_TRACE(way.name);
        ASSERT_TRUE(way.leave()) << "the board did not go; " << desktopState();
        ASSERT_TRUE(way.back()) << "nothing to click to bring it back; " << desktopState();
        ASSERT_TRUE(sxtest::waitFor([&] { return viewable(main) && !iconic(main); }, 15000))
            << "the board did not come back; " << desktopState();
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
        EXPECT_TRUE(inFrontAt(main, overlapX, overlapY)) << "the white window covers the board; " << desktopState();
        sxtest::saveScreenshot(dpy_, name + "_" + std::to_string(++n));
    }
}

// With "窗口停靠自动隐藏" on, the board dragged to the top of the screen hides above it once
// the pointer leaves, and shows again when the pointer comes to the edge: it shows always on
// top. The dock only moves the window. mutter, kwin and marco keep a window that its program
// moves wholly on the screen: the dock hides nothing there.
TEST_P(ProgramKeepsAbove, TheDockHidesAndShowsTheBoardAlwaysOnTop) {
    const std::string manager = GetParam().name;
    if (manager == "mutter" || manager == "kwin" || manager == "marco")
        GTEST_SKIP() << manager << " keeps the board on the screen";
    boardOnTopWith("kaobianyinchan=zhen");
    startProgram();
    const ::Window main = waitForMainWindow();
    ASSERT_TRUE(main) << "the main window never showed; " << desktopState();
    const Box board = placed(main);
    ASSERT_TRUE(sxtest::waitFor([&] { return bandShown(board); }, 20000)) << "the home page never showed";
    // Dragged by the empty part of its title bar, up past the screen's top.
    const int grabX = board.left + kDragX, grabY = board.top + kTitleItemY;
    pointerTo(grabX, grabY);
    pause(200);
    button(true);
    for (int step = 1; step <= 10; ++step) {
        pointerTo(grabX, grabY - (grabY + 20) * step / 10);
        pause(30);
    }
    button(false);
    ASSERT_TRUE(sxtest::waitFor([&] { return onScreen(main).top <= 1; }, 10000))
        << "the board did not reach the top; " << desktopState();
    const Box docked = onScreen(main);
    // Another program's window across the board's right part, below the hidden board's edge.
    OtherProgram other(desk_.display());
    const ::Window white = other.open({docked.right - 200, 100, docked.right + 100, 300});
    ASSERT_TRUE(white);
    const int overlapX = docked.right - 100, overlapY = 200;

    pointerTo(docked.right + 150, docked.bottom + 100);
    ASSERT_TRUE(sxtest::waitFor([&] { return onScreen(main).bottom < docked.bottom / 2; }, 10000))
        << "the board did not hide; " << desktopState();
    ASSERT_TRUE(activateOther(white)) << "the white window took no keys; " << desktopState();
    pointerTo((docked.left + docked.right) / 2, 0);
    ASSERT_TRUE(sxtest::waitFor([&] { return onScreen(main).top == 0; }, 10000))
        << "the board did not show at the edge; " << desktopState();
    if (stacksByLayersAndIcons()) {
        EXPECT_TRUE(carriesAbove(main)) << "without _NET_WM_STATE_ABOVE; " << desktopState();
    }
    pointerTo(overlapX, overlapY);
    EXPECT_TRUE(inFrontAt(main, overlapX, overlapY)) << "the white window covers the board; " << desktopState();
    sxtest::saveScreenshot(dpy_, std::string("program_keep_above_dock_") + GetParam().name);
}

// The board sent to the tray and brought back while its hotkey box is up: the box stays over
// the board, which comes back always on top, and the box still takes what is typed. (A box
// up when the board is minimised goes with it, answered as dismissed.)
TEST_P(ProgramKeepsAbove, ABoxUpStaysOverTheBoardThroughTheTray) {
    boardOnTopWith("zzhijieguanbi=zhen");
    const SoundRecord tile{"one", (dataFolder() / "one.mp3").string()};
    ASSERT_TRUE(writeSoundBoardFile((dataFolder() / "datlieb1.dll").string(), {{"默认音效(0)", {}}, {"铃声(1)", {tile}}}));
    std::ofstream(dataFolder() / "qvdat.dll", std::ios::app) << "[yinxia0]\r\nfenlei=2\r\n";
    ASSERT_NO_FATAL_FAILURE(startOnPage(kLocalPage, main_, at_));
    ASSERT_TRUE(trayIcon()) << "no tray icon; " << desktopState();
    const ::Window box = openHotkeyBox();
    ASSERT_TRUE(box) << "no hotkey box; " << desktopState();
    const int boxX = (box_.left + box_.right) / 2, boxY = (box_.top + box_.bottom) / 2;

    ASSERT_TRUE(clickCentre(trayIcon())) << desktopState();
    ASSERT_TRUE(sxtest::waitFor([&] { return !viewable(main_); }, 15000)) << "the board did not go; " << desktopState();
    sxtest::saveScreenshot(dpy_, std::string("program_keep_above_box_") + GetParam().name + "_1");
    ASSERT_TRUE(clickCentre(trayIcon())) << desktopState();
    ASSERT_TRUE(sxtest::waitFor([&] { return viewable(main_) && !iconic(main_); }, 15000))
        << "the board did not come back; " << desktopState();
    EXPECT_TRUE(inFrontAt(box, boxX, boxY)) << "the board covers the box; " << desktopState();
    if (stacksByLayersAndIcons()) {
        EXPECT_TRUE(sxtest::waitFor([&] { return carriesAbove(main_); }, 10000))
            << "back without _NET_WM_STATE_ABOVE; " << desktopState();
    }
    sxtest::saveScreenshot(dpy_, std::string("program_keep_above_box_") + GetParam().name + "_2");
    ASSERT_TRUE(clickOn(box, box_.left + 40, box_.top + 150)) << "the box is covered; " << desktopState();
    ASSERT_TRUE(sxtest::waitFor([&] { return focusWithin(box); }, 10000)) << "the box took no keys; " << desktopState();
    const std::vector<unsigned long> before = field();
    pressKey(XK_d, {XK_Control_L, XK_Shift_L});
    EXPECT_TRUE(fieldShowsNew(before)) << "what was typed did not reach the box; " << desktopState();
}

INSTANTIATE_TEST_SUITE_P(Desktops, ProgramKeepsAbove, ::testing::ValuesIn(sxtest::desktops::all()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sonivex
