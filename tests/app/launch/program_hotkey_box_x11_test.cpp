// The built program's hotkey box as a user meets it, on a private X server with openbox: a
// right click on a tile, "设置快捷键", then keys through XTest. After a refusal of modifiers
// alone and a chord, the tip line shows what it showed as the box opened; another program's
// grab of the keyboard after the modifiers were let go leaves "确定" refusing modifiers alone,
// while a grab of the key pressed with them names the combination as taken. Under each
// window manager, a drag of the box with Alt held (a move the manager makes with grabs of its
// own, or the box's own move) is no grab of the combination, and after a drag the field
// still takes the keys. Screenshots go to artifacts/ (program_hotkey_box_<step>.png).
#include "program_hotkey_box.h"

#include <X11/keysym.h>

#include <algorithm>
#include <string>
#include <vector>

namespace sonivex {
namespace {

using namespace launchtest;

// The box's tip line inside it.
constexpr Box kTipLine{0, 50, 360, 68};

class ProgramHotkeyBoxLineTest : public HotkeyBoxDesktop {
protected:
    // The tip line's pixels as the screen shows them.
    std::vector<unsigned long> tipLine() { return pageArea(boxNow(), kTipLine); }
    // The tip line once it has changed from `from` and then stayed the same for 300 ms;
    // empty when it never changed within 10 s.
    std::vector<unsigned long> tipLineAfter(const std::vector<unsigned long>& from) {
        if (!sxtest::waitFor([&] { return tipLine() != from; }, 10000)) return {};
        return settledTipLine();
    }
    std::vector<unsigned long> settledTipLine() {
        std::vector<unsigned long> last = tipLine();
        sxtest::waitFor([&] {
            pause(300);
            std::vector<unsigned long> now = tipLine();
            const bool same = now == last;
            last = std::move(now);
            return same;
        }, 10000);
        return last;
    }
    void shot(const std::string& step) { sxtest::saveScreenshot(dpy_, "program_hotkey_box_" + step); }
};

TEST_F(ProgramHotkeyBoxLineTest, TheTipLineAndTheGrabsOfAnotherProgramReadAsTheyShould) {
    ASSERT_NO_FATAL_FAILURE(startOnPage(kLocalPage, main_, at_));
    const ::Window box = openHotkeyBox();
    ASSERT_TRUE(box) << "no hotkey box; " << desktopState();
    const std::vector<unsigned long> opened = settledTipLine();
    shot("opened");

    // Ctrl alone, then Enter: refused, the line says why.
    pressKey(XK_Control_L);
    pressKey(XK_Return);
    const std::vector<unsigned long> onlyModifiers = tipLineAfter(opened);
    shot("refused");
    ASSERT_FALSE(onlyModifiers.empty()) << "the refusal never showed";

    // A chord: the tip comes back, and nothing of the refusal with it.
    pressKey(XK_a, {XK_Control_L, XK_Shift_L});
    const std::vector<unsigned long> back = tipLineAfter(onlyModifiers);
    shot("chord");
    EXPECT_TRUE(back == opened) << "the tip line differs from its first picture";

    // Ctrl alone again; another program grabs the keyboard and lets it go; then Enter.
    pressKey(XK_Control_L);
    {
        Display* other = XOpenDisplay(desk_.display().c_str());
        ASSERT_NE(other, nullptr);
        ASSERT_EQ(XGrabKeyboard(other, DefaultRootWindow(other), False, GrabModeAsync, GrabModeAsync, CurrentTime),
                  GrabSuccess);
        XSync(other, False);
        pause(300);  // the program sees the keyboard go
        XUngrabKeyboard(other, CurrentTime);
        XSync(other, False);
        XCloseDisplay(other);
    }
    ASSERT_TRUE(sxtest::waitFor([&] { return focusWithin(box); }, 5000)) << "the keyboard did not come back";
    pressKey(XK_Return);
    const std::vector<unsigned long> afterGrab = tipLineAfter(back);
    shot("grab_elsewhere");
    EXPECT_TRUE(afterGrab == onlyModifiers) << "a grab after Ctrl was let go named the combination taken";

    // A grab of the key pressed with Ctrl (a window manager's Ctrl+F9): taken.
    Display* manager = x11test::grabCtrlKeyElsewhere(dpy_, XK_F9);
    ASSERT_NE(manager, nullptr);
    pressKey(XK_F9, {XK_Control_L});
    pressKey(XK_Return);
    const std::vector<unsigned long> taken = tipLineAfter(afterGrab);
    shot("taken");
    EXPECT_FALSE(taken.empty()) << "a combination another program took is not named as taken";
    EXPECT_TRUE(taken != onlyModifiers && taken != opened);
    XCloseDisplay(manager);
}

// The keypad's 1 with NumLock off is End, which no hotkey names: the box asks for NumLock.
// With NumLock on and Shift held it is End again; the box then says something else than to
// turn on the NumLock that is on.
TEST_F(ProgramHotkeyBoxLineTest, ShiftWithTheKeypadUnderNumLockIsNotToldToTurnOnNumLock) {
    ASSERT_NO_FATAL_FAILURE(startOnPage(kLocalPage, main_, at_));
    const ::Window box = openHotkeyBox();
    ASSERT_TRUE(box) << "no hotkey box; " << desktopState();
    const auto numLockOn = [&] {
        ::Window root = 0, child = 0;
        int x = 0, y = 0, wx = 0, wy = 0;
        unsigned mask = 0;
        XQueryPointer(dpy_, DefaultRootWindow(dpy_), &root, &child, &x, &y, &wx, &wy, &mask);
        return (mask & Mod2Mask) != 0;
    };
    ASSERT_FALSE(numLockOn());
    const std::vector<unsigned long> opened = settledTipLine();

    pressKey(XK_KP_End);
    const std::vector<unsigned long> askForNumLock = tipLineAfter(opened);
    shot("keypad_end");
    ASSERT_FALSE(askForNumLock.empty()) << "the keypad's End was not refused";
    pressKey(XK_F8);
    ASSERT_TRUE(tipLineAfter(askForNumLock) == opened) << "F8 did not bring the tip back";

    // NumLock itself is a key no hotkey names: refused with the words of such keys.
    pressKey(XK_Num_Lock);
    ASSERT_TRUE(sxtest::waitFor(numLockOn, 5000)) << "NumLock did not go on";
    const std::vector<unsigned long> unnamed = tipLineAfter(opened);
    ASSERT_FALSE(unnamed.empty()) << "NumLock was not refused";
    pressKey(XK_F8);
    ASSERT_TRUE(tipLineAfter(unnamed) == opened) << "F8 did not bring the tip back";

    pressKey(XK_KP_End, {XK_Shift_L});
    const std::vector<unsigned long> shifted = tipLineAfter(opened);
    shot("shift_keypad_end_under_numlock");
    ASSERT_FALSE(shifted.empty()) << "Shift with the keypad's 1 under NumLock was not refused";
    EXPECT_TRUE(shifted != askForNumLock) << "asked to turn on NumLock, which is on";
    EXPECT_TRUE(shifted != unnamed) << "told as a key no hotkey names, without a word of Shift";
    pressKey(XK_Num_Lock);
}

class ProgramHotkeyBoxAltDrag : public UnderWindowManager<ProgramHotkeyBoxLineTest> {
protected:
    void key(KeySym sym, bool down) {
        XTestFakeKeyEvent(dpy_, XKeysymToKeycode(dpy_, sym), down ? True : False, 0);
        XFlush(dpy_);
    }
    void shot(const std::string& step) { ProgramHotkeyBoxLineTest::shot(std::string(GetParam().name) + "_" + step); }
    // The box dragged by a point of its own blank ground with button 1 until it has moved
    // (openbox, xfwm4 and marco take a press with Alt as a move of their own; under the
    // others the box moves itself); false when it never moved. The box's new place is kept
    // for the tip line.
    bool dragBox(::Window box) {
        // Where the manager put the box, the same in two looks: kwin frames a new window at
        // the screen's corner and moves it to its place a moment later.
        Box from = onScreen(box);
        int x = 0, y = 0;
        const bool placed = sxtest::waitFor([&] {
            const Box before = from;
            pause(100);
            from = onScreen(box);
            x = from.left + 40;
            y = from.top + 150;
            return from.left == before.left && from.top == before.top && topLevelAt(x, y) == topLevelOf(box);
        }, 10000);
        if (!placed) return false;
        pointerTo(x, y);
        button(true);
        int step = 0;
        const bool moved = sxtest::waitFor([&] {
            step = std::min(step + 1, 40);
            pointerTo(x + 4 * step, y + 3 * step);
            pause(50);
            const Box now = onScreen(box);
            return now.left != from.left || now.top != from.top;
        }, 20000);
        button(false);
        // Where the box stays once the drag is over.
        Box last = onScreen(box);
        sxtest::waitFor([&] {
            pause(200);
            const Box now = onScreen(box);
            const bool same = now.left == last.left && now.top == last.top;
            last = now;
            return same;
        }, 10000);
        box_ = last;
        return moved;
    }
};

// Alt held, the box dragged away, then Alt let go: the window manager's grabs for the move
// (pointer and keyboard; openbox and xfwm4 grab on a window of their own with the button
// held, marco on the box itself) took no key of the combination, and "确定" refuses Alt
// alone as modifiers without a key. Under mutter, kwin and i3 a press with Alt reaches the
// box, which moves itself. A combination another program grabs afterwards is still named
// taken.
TEST_P(ProgramHotkeyBoxAltDrag, AWindowMoveWithAltHeldIsNoGrabOfTheCombination) {
    ASSERT_NO_FATAL_FAILURE(startOnPage(kLocalPage, main_, at_));
    const ::Window box = openHotkeyBox();
    ASSERT_TRUE(box) << "no hotkey box; " << desktopState();
    const std::vector<unsigned long> opened = settledTipLine();

    // Alt alone, then Enter: the refusal of modifiers alone, to compare with.
    pressKey(XK_Alt_L);
    pressKey(XK_Return);
    const std::vector<unsigned long> onlyModifiers = tipLineAfter(opened);
    ASSERT_FALSE(onlyModifiers.empty()) << "the refusal never showed";

    // Alt held (a new combination: the tip comes back), the box dragged, the button let go
    // and then Alt.
    key(XK_Alt_L, true);
    ASSERT_TRUE(sxtest::waitFor([&] { return tipLine() == opened; }, 10000)) << "Alt never reached the box";
    const bool moved = dragBox(box);
    key(XK_Alt_L, false);
    shot("alt_dragged");
    ASSERT_TRUE(moved) << "the box did not move; " << desktopState();
    ASSERT_TRUE(sxtest::waitFor([&] { return focusWithin(box); }, 10000)) << "the keyboard did not come back";
    // Enter: the field kept the keyboard through the drag, the box's own move included.
    pressKey(XK_Return);
    const std::vector<unsigned long> afterDrag = tipLineAfter(opened);
    shot("alt_drag_refused");
    ASSERT_FALSE(afterDrag.empty()) << "Enter after the drag changed nothing: the field lost the keyboard";
    EXPECT_TRUE(afterDrag == onlyModifiers) << "a move of the box with Alt held named Alt taken";

    // Where the manager's grabs moved the box, nothing of them lingers: a grab of the key
    // pressed with Ctrl after the drag names the combination taken.
    const std::string manager = GetParam().name;
    if (manager != "openbox" && manager != "xfwm4" && manager != "marco") return;
    Display* grabber = x11test::grabCtrlKeyElsewhere(dpy_, XK_j);
    ASSERT_NE(grabber, nullptr);
    pressKey(XK_j, {XK_Control_L});
    pressKey(XK_Return);
    // Past the tip that Ctrl brings back on its way.
    const bool named = sxtest::waitFor([&] {
        const std::vector<unsigned long> now = tipLine();
        return now != onlyModifiers && now != opened;
    }, 10000);
    const std::vector<unsigned long> taken = settledTipLine();
    shot("taken_after_drag");
    EXPECT_TRUE(named && taken != onlyModifiers && taken != opened)
        << "a combination another program took is not named as taken";
    XCloseDisplay(grabber);
}

// The box dragged away by its ground (a move the box makes itself under every manager), then
// a combination typed and Enter: the keys reach the field, which shows them, and the box
// answers and goes.
TEST_P(ProgramHotkeyBoxAltDrag, TheFieldKeepsTheKeyboardAfterTheBoxIsDragged) {
    ASSERT_NO_FATAL_FAILURE(startOnPage(kLocalPage, main_, at_));
    const ::Window box = openHotkeyBox();
    ASSERT_TRUE(box) << "no hotkey box; " << desktopState();
    ASSERT_TRUE(dragBox(box)) << "the box did not move; " << desktopState();
    const std::vector<unsigned long> emptyField = field();
    ASSERT_TRUE(sxtest::waitFor([&] { return focusWithin(box); }, 10000)) << "the keyboard did not come back";
    pressKey(XK_a, {XK_Control_L, XK_Shift_L});
    const bool typed = fieldShowsNew(emptyField);
    shot("typed_after_drag");
    EXPECT_TRUE(typed) << "the keys typed after the drag did not reach the field";
    pressKey(XK_Return);
    EXPECT_TRUE(sxtest::waitFor([&] { return !viewable(box); }, 10000)) << "Enter after the drag did not answer";
}

INSTANTIATE_TEST_SUITE_P(Desktops, ProgramHotkeyBoxAltDrag,
                         ::testing::ValuesIn(sxtest::desktops::all()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sonivex
