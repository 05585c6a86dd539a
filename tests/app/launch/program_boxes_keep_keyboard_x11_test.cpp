// The board's boxes keep the keyboard when the board comes forward, as a user meets it on a
// private X server under each window manager: the hotkey box open, another program's window
// active, then the board brought back by each way the manager offers (its activation asked
// as a task bar asks it, Alt+Tab, a click on the board below the box). The board hands the
// keyboard on to the box, which had it last, and stays beneath it: the box has the focus and
// shows over the board, and a combination typed then lands in its field. A click on the
// board gives the board the keys (the box leaves it enabled), the box still over it. So with
// the same box asking for a tile's new name, and so when the board comes back from the tray
// (its icon, its menu, a second start) to the box that stayed on the screen.
// Screenshots go to artifacts/ (program_boxes_keep_keyboard_<manager>_<box>_<way>.png).
#include "program_hotkey_box.h"

#include <X11/keysym.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace sonivex {
namespace {

using namespace launchtest;

constexpr int kTileRowPitch = 58;

class ProgramBoxesKeepKeyboard : public UnderWindowManager<HotkeyBoxDesktop> {
protected:
    void shot(const std::string& step) {
        sxtest::saveScreenshot(dpy_, std::string("program_boxes_keep_keyboard_") + GetParam().name + "_" + step);
    }
    // Whether the box shows over the board at its middle and `keys` (the box or the board)
    // has the keyboard, the same in three looks 200 ms apart within 10 s: the window manager
    // done with what came before.
    bool boxStaysInFront(::Window box, ::Window keys) {
        const int x = (box_.left + box_.right) / 2, y = (box_.top + box_.bottom) / 2;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (int same = 0; std::chrono::steady_clock::now() < until; pause(200)) {
            same = focusWithin(keys) && topLevelAt(x, y) == topLevelOf(box) ? same + 1 : 0;
            if (same >= 3) return true;
        }
        return false;
    }
    // The box given the keyboard again by a click of its own, then answered by `key`.
    void answerByKey(::Window box, KeySym key) {
        ASSERT_TRUE(clickOn(box, box_.left + 40, box_.top + 150)) << "the box is covered; " << desktopState();
        ASSERT_TRUE(sxtest::waitFor([&] { return focusWithin(box); }, 10000))
            << "the box took no keys; " << desktopState();
        pressKey(key);
        EXPECT_TRUE(sxtest::waitFor([&] { return !viewable(box); }, 10000)) << "the key did not answer the box";
    }
    // Alt+Tab as a hand types it: Alt held until the manager's switcher has taken the
    // keyboard, which the window that has it hears as a grab, and then let go. A loaded
    // manager that takes it only after Tab went up would not hear Alt go up and would keep
    // its switcher open (xfwm4). A manager that switches at Tab without holding the keyboard
    // has Alt let go once the focus left. One that heard nothing at all (xfwm4 took no grab
    // once at a load of 50) is typed to again, as a hand would, once the keyboard stayed
    // where it was with Alt up.
    void altTabFrom(::Window focused) {
        XSelectInput(dpy_, focused, FocusChangeMask);
        XSync(dpy_, False);
        grabsSeen_ = "the focus changes Alt+Tab made:";
        for (int tries = 0; tries < 2; ++tries) {
            runTool({"xdotool", "keydown", "alt", "key", "Tab"});
            bool grabbed = false, heard = false;
            sxtest::waitFor([&] {
                XSync(dpy_, False);
                for (XEvent e; XCheckWindowEvent(dpy_, focused, FocusChangeMask, &e);) {
                    const int mode = e.xfocus.mode;
                    grabsSeen_ += e.type == FocusOut ? " out" : " in";
                    grabsSeen_ += mode == NotifyGrab ? "(grab)" : mode == NotifyUngrab ? "(ungrab)" : "";
                    heard = true;
                    if (e.type == FocusOut && e.xfocus.mode == NotifyGrab) grabbed = true;
                    if (e.type == FocusIn && e.xfocus.mode == NotifyUngrab) grabbed = false;
                }
                return grabbed || (heard && !focusWithin(focused));
            }, 10000);
            if (!grabbed) grabsSeen_ += " (no grab held)";
            runTool({"xdotool", "keyup", "alt"});
            if (heard) break;
            // Nothing heard with Alt down: a switcher may still move the focus as Alt goes up.
            if (sxtest::waitFor([&] { return !focusWithin(focused); }, 10000)) break;
            grabsSeen_ += "; again:";
        }
        XSelectInput(dpy_, focused, NoEventMask);
    }
    struct Way {
        const char* name;
        bool offered;
        std::function<void()> bringBack;
        KeySym letter;  // typed into the box (with Ctrl and Shift into the hotkey box); 0: the board has the keys
    };
    std::vector<Way> waysBack() {
        // i3 has no window switcher.
        const bool i3 = std::string(GetParam().name) == "i3";
        return {
            {"activated", true, [&] { runTool({"xdotool", "windowactivate", std::to_string(main_)}); }, XK_b},
            {"alt_tab", !i3, [&] { altTabFrom(other_); }, XK_c},
            // On the board's page below the box: the board, which the box leaves enabled, takes the
            // click and the keys, and the box stays over it.
            {"clicked", true,
             [&] { clickAt((at_.left + at_.right) / 2, std::min(box_.bottom + 30, at_.bottom - 20)); },
             0},
        };
    }
    // Another program's window over the board's top left corner, away from the box, takes the
    // keyboard; then the board comes back by each way the manager offers, and the box stays
    // over it, with the keyboard, or leaving it to the board that a click reached. The hotkey
    // box's field shows a combination typed where the box has the keys, the name box's field
    // the letters.
    void bringBackEachWay(::Window box, bool hotkeyBox, const std::string& shotName) {
        OtherProgram other(desk_.display());
        const ::Window white = other.open({at_.left - 100, at_.top - 80, at_.left + 150, at_.top + 60});
        ASSERT_TRUE(white);
        other_ = white;
        for (const Way& way : waysBack()) {
            if (!way.offered) continue;
            SCOPED_TRACE(way.name);
            grabsSeen_.clear();
            ASSERT_TRUE(activateOther(white)) << "the other program took no keys; " << desktopState();
            way.bringBack();
            EXPECT_TRUE(boxStaysInFront(box, way.letter ? box : main_))
                << "the board covers the box, or the keyboard is elsewhere: board " << main_ << " box " << box << "; "
                << grabsSeen_ << "; " << desktopState();
            shot(shotName + "_" + way.name);
            if (!way.letter) continue;
            const std::vector<unsigned long> before = field();
            if (hotkeyBox) pressKey(way.letter, {XK_Control_L, XK_Shift_L});
            for (int times = hotkeyBox ? 0 : 6; times > 0; --times) pressKey(way.letter);
            EXPECT_TRUE(fieldShowsNew(before)) << "what was typed did not reach the box's field; " << desktopState();
        }
    }
    // The program's icon in the tray once it shows there; 0 when it never did.
    ::Window trayIcon() {
        ::Window icon = 0;
        sxtest::waitFor([&] { return viewable(icon = x11test::windowTitled(dpy_, "Sonivex")); }, 20000);
        return viewable(icon) ? icon : 0;
    }
    bool clickTrayIcon(unsigned which = 1) {
        const ::Window icon = trayIcon();
        const Box at = onScreen(icon);
        return icon && clickOn(icon, (at.left + at.right) / 2, (at.top + at.bottom) / 2, which);
    }
    // "显示界面" in the tray icon's menu: the third of its seven items, below the maker's name
    // and a separator (the menu's frame 5 pixels wide at each end, a separator 10 high).
    bool showFromTrayMenu() {
        const std::vector<::Window> before = x11test::shownTopLevels(dpy_);
        if (!clickTrayIcon(3)) return false;
        const ::Window menu = menuAmong(before, 100);
        if (!menu) return false;
        const Box m = onScreen(menu);
        const int itemHeight = (m.height() - 2 * 5 - 2 * 10) / 7;
        const int y = m.top + 5 + itemHeight + 10 + itemHeight / 2;
        pointerTo((m.left + m.right) / 2 - 5, y - 3);
        pause(250);
        return clickOn(menu, (m.left + m.right) / 2, y);
    }
    // The board sent to the tray by a click on its icon while its box is up with the keyboard
    // (given it by a click where it had it not): the board goes, the box stays.
    void boardToTray(::Window box) {
        if (!focusWithin(box)) {
            ASSERT_TRUE(clickOn(box, box_.left + 40, box_.top + 150)) << "the box is covered; " << desktopState();
        }
        ASSERT_TRUE(sxtest::waitFor([&] { return focusWithin(box); }, 10000))
            << "the box has not the keys before the board goes; " << desktopState();
        ASSERT_TRUE(clickTrayIcon()) << "no tray icon to click; " << desktopState();
        ASSERT_TRUE(sxtest::waitFor([&] { return !viewable(main_); }, 15000))
            << "the board did not go; " << desktopState();
        EXPECT_TRUE(viewable(box)) << "the box went with the board; " << desktopState();
    }
    // The window with the keyboard and the windows it lies in up to the root, each with its
    // name and whether it is override-redirect, and where the tray icon is: for a report.
    std::string focusChain() {
        std::string out = "the keyboard at";
        ::Window at = inputFocus(), root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        for (int depth = 0; depth < 8 && at > PointerRoot && at != DefaultRootWindow(dpy_); ++depth) {
            char* name = nullptr;
            XWindowAttributes attrs{};
            const bool named = XFetchName(dpy_, at, &name) && name;
            const bool known = XGetWindowAttributes(dpy_, at, &attrs);
            out += " " + std::to_string(at) + (named ? std::string(" \"") + name + "\"" : std::string()) +
                   (known && attrs.override_redirect ? " override" : "") + (known ? "" : " gone");
            if (name) XFree(name);
            if (!XQueryTree(dpy_, at, &root, &parent, &children, &count)) break;
            if (children) XFree(children);
            at = parent;
        }
        return out + "; the tray icon " + std::to_string(x11test::windowTitled(dpy_, "Sonivex"));
    }
    // The box has the keyboard over the board, and Ctrl+Shift+`letter` typed shows in its field.
    void boxTakesTheKeys(::Window box, KeySym letter, const std::string& shotName) {
        EXPECT_TRUE(boxStaysInFront(box, box))
            << "the board covers the box, or the keyboard is elsewhere: board " << main_ << " box " << box << "; "
            << focusChain() << "; " << grabsSeen_ << "; " << desktopState();
        shot(shotName);
        const std::vector<unsigned long> before = field();
        pressKey(letter, {XK_Control_L, XK_Shift_L});
        EXPECT_TRUE(fieldShowsNew(before))
            << "what was typed did not reach the box's field; " << focusChain() << "; " << desktopState();
    }

    ::Window other_ = 0;  // another program's window, which has the keyboard before each way back
    std::string grabsSeen_;
};

TEST_P(ProgramBoxesKeepKeyboard, TheBoxTakesTheKeysWhenTheBoardComesForward) {
    ASSERT_NO_FATAL_FAILURE(startOnPage(kLocalPage, main_, at_));
    const ::Window box = openHotkeyBox();
    ASSERT_TRUE(box) << "no hotkey box; " << desktopState();
    ASSERT_NO_FATAL_FAILURE(bringBackEachWay(box, true, "hotkey"));
    answerByKey(box, XK_Return);
}

// The same box asking for a tile's new name ("自定义名称"), where letters type.
TEST_P(ProgramBoxesKeepKeyboard, TheInputBoxTakesTheKeysWhenTheBoardComesForward) {
    ASSERT_NO_FATAL_FAILURE(startOnPage(kLocalPage, main_, at_));
    const ::Window box = openTileBox(kRenameItem);
    ASSERT_TRUE(box) << "no input box; " << desktopState();
    ASSERT_NO_FATAL_FAILURE(bringBackEachWay(box, false, "input"));
    answerByKey(box, XK_Escape);
}

// With close to tray on, the board sent to the tray by its icon while the hotkey box is up with
// the keyboard, the box staying on the screen, and brought back by each road a user has: the
// icon again, the tray menu's "显示界面", a second start. The box had the keyboard as the board
// went and has it again, over the board, without a click: a combination typed shows in its
// field. Then another program takes the keyboard and Alt+Tab (where the manager has it) brings
// the board forward: the box takes the keys again.
TEST_P(ProgramBoxesKeepKeyboard, TheBoxTakesTheKeysWhenTheBoardComesBackFromTheTray) {
    fs::create_directories(dataFolder());
    std::ofstream(dataFolder() / "qvdat.dll", std::ios::app) << "[chuangkou]\r\nzzhijieguanbi=zhen\r\n";
    ASSERT_NO_FATAL_FAILURE(startOnPage(kLocalPage, main_, at_));
    ASSERT_TRUE(trayIcon()) << "no tray icon; " << desktopState();
    ASSERT_TRUE(openHotkeyBox()) << "no hotkey box; " << desktopState();
    // The box's own window, which has the keyboard now: kwin on a loaded machine was seen to
    // hold it in another frame later than the one it first showed in.
    const ::Window box = inputFocus();
    struct Road {
        const char* name;
        std::function<bool()> bringBack;
        KeySym letter;
    };
    const Road roads[] = {
        {"tray_icon", [&] { return clickTrayIcon(); }, XK_e},
        {"tray_menu", [&] { return showFromTrayMenu(); }, XK_f},
        {"second_start", [&] {
             startAgain();
             return !HasFatalFailure();
         }, XK_g},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        ASSERT_NO_FATAL_FAILURE(boardToTray(box));
        ASSERT_TRUE(road.bringBack()) << "nothing to bring the board back by; " << desktopState();
        ASSERT_TRUE(sxtest::waitFor([&] { return viewable(main_); }, 15000))
            << "the board did not come back; " << desktopState();
        boxTakesTheKeys(box, road.letter, std::string("tray_") + road.name);
    }
    if (std::string(GetParam().name) == "i3") return;  // no window switcher
    SCOPED_TRACE("alt_tab");
    OtherProgram other(desk_.display());
    const ::Window white = other.open({at_.left - 100, at_.top - 80, at_.left + 150, at_.top + 60});
    ASSERT_TRUE(white);
    ASSERT_TRUE(activateOther(white)) << "the other program took no keys; " << desktopState();
    altTabFrom(white);
    boxTakesTheKeys(box, XK_h, "tray_alt_tab");
}

// The board reads the box's taking of the keyboard only after the keyboard went on to another
// program (a loaded machine; here the board stopped meanwhile). The box had the keys last all
// the same: the board brought forward hands them to it. Under openbox, and mutter, where it
// was met; the others' own handling of a stopped program's windows adds nothing to it.
class ProgramBoxesKeepKeyboardReadLate : public ProgramBoxesKeepKeyboard {};

TEST_P(ProgramBoxesKeepKeyboardReadLate, TheBoxTakesTheKeysThoughTheBoardReadItsFocusLate) {
    ASSERT_NO_FATAL_FAILURE(startOnPage(kLocalPage, main_, at_));
    const ::Window box = openHotkeyBox();
    ASSERT_TRUE(box) << "no hotkey box; " << desktopState();
    const ::Window boxItself = inputFocus();  // inside the manager's frame, where it has one
    OtherProgram other(desk_.display());
    const ::Window white = other.open({at_.left - 100, at_.top - 80, at_.left + 150, at_.top + 60});
    ASSERT_TRUE(white);
    // The board clicked below the box takes the keys: it had them last.
    clickAt((at_.left + at_.right) / 2, std::min(box_.bottom + 30, at_.bottom - 20));
    ASSERT_TRUE(sxtest::waitFor([&] { return focusWithin(main_); }, 10000)) << "the board took no keys; " << desktopState();
    // The board has read the click once it shows the pointer over a tile it went to next.
    const Box tile{kTileX - 50, kTileY + kTileRowPitch - 15, kTileX + 50, kTileY + kTileRowPitch + 15};
    const std::vector<unsigned long> away = pageArea(at_, tile);
    pointerTo(at_.left + kTileX, at_.top + kTileY + kTileRowPitch);
    ASSERT_TRUE(sxtest::waitFor([&] { return pageArea(at_, tile) != away; }, 10000))
        << "the tile under the pointer did not show it; " << desktopState();
    // While the board is stopped the box takes the keys, as a window manager hands them to
    // it, and the other program takes them from it: the board reads both once it runs again,
    // the box's long past. The manager is stopped meanwhile too, so that nothing but these
    // two moves the keyboard.
    const pid_t manager = desk_.managerGroup();
    ASSERT_TRUE(stopBoard()) << "the board was never stopped outside a grab of the server";
    if (manager > 0) ::kill(-manager, SIGSTOP);
    XSetInputFocus(dpy_, boxItself, RevertToParent, CurrentTime);
    XSync(dpy_, False);
    XSetInputFocus(dpy_, white, RevertToParent, CurrentTime);
    XSync(dpy_, False);
    if (manager > 0) ::kill(-manager, SIGCONT);
    ASSERT_EQ(::kill(pid_, SIGCONT), 0);
    ASSERT_TRUE(sxtest::waitFor([&] { return focusWithin(white); }, 10000)) << "the other program took no keys; "
                                                                           << desktopState();

    runTool({"xdotool", "windowactivate", std::to_string(main_)});
    EXPECT_TRUE(boxStaysInFront(box, box)) << "the keyboard is not with the box: board " << main_ << " box " << box
                                           << "; " << desktopState();
    shot("read_late");
    const std::vector<unsigned long> before = field();
    pressKey(XK_d, {XK_Control_L, XK_Shift_L});
    EXPECT_TRUE(fieldShowsNew(before)) << "the combination typed did not reach the box's field; " << desktopState();
}

INSTANTIATE_TEST_SUITE_P(Desktops, ProgramBoxesKeepKeyboard, ::testing::ValuesIn(sxtest::desktops::all()),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Desktops, ProgramBoxesKeepKeyboardReadLate,
                         ::testing::Values(sxtest::desktops::openbox(), sxtest::desktops::mutter()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sonivex
