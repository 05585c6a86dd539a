// The board's boxes keep the keyboard when the board comes forward, as a user meets it on a
// private X server under each window manager: the hotkey box open, another program's window
// active, then the board brought back by each way the manager offers (its activation asked
// as a task bar asks it, Alt+Tab, a click on the board below the box). The board hands the
// keyboard on to the box, which had it last, and stays beneath it: the box has the focus and
// shows over the board, and a combination typed then lands in its field. A click on the
// board gives the board the keys (the box leaves it enabled), the box still over it. So with
// the same box asking for a tile's new name.
// Screenshots go to artifacts/ (program_boxes_keep_keyboard_<manager>_<box>_<way>.png).
#include "program_hotkey_box.h"

#include <X11/keysym.h>

#include <csignal>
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
