// The built program's hotkey box as a user meets it, on a private X server with openbox: a
// right click on a tile, "设置快捷键", then keys through XTest. After a refusal of modifiers
// alone and a chord, the tip line shows what it showed as the box opened; another program's
// grab of the keyboard after the modifiers were let go leaves "确定" refusing modifiers alone,
// while a grab of the key pressed with them names the combination as taken. Screenshots go
// to artifacts/ (program_hotkey_box_<step>.png).
#include "program_desktop.h"

#include <X11/keysym.h>

#include <string>
#include <vector>

namespace sonivex {
namespace {

using namespace launchtest;

// The first tile of the board's own page, and the sound menu's "设置快捷键".
constexpr int kLocalPage = 2;
constexpr int kTileX = 140, kTileY = 88;
constexpr int kSoundMenuItems = 7, kSetHotkeyItem = 5, kItemHeight = 30;
// The box's tip line inside it.
constexpr Box kTipLine{0, 50, 360, 68};

class ProgramHotkeyBoxLineTest : public ProgramDesktop {
protected:
    // The hotkey box of the first tile, opened from its menu; 0 when it never showed.
    ::Window openHotkeyBox() {
        const ::Window menu = rightClickMenu(main_, at_.left + kTileX, at_.top + kTileY, kSoundMenuItems * kItemHeight);
        if (!menu) return 0;
        const Box m = onScreen(menu);
        const int top = m.top + (m.height() - kSoundMenuItems * kItemHeight) / 2;
        const std::vector<::Window> before = x11test::shownTopLevels(dpy_);
        clickAt((m.left + m.right) / 2, top + (kSetHotkeyItem - 1) * kItemHeight + kItemHeight / 2);
        const ::Window box = newWindow(before, 10000);
        if (!box || !sxtest::waitFor([&] { return focusWithin(box); }, 10000)) return 0;
        box_ = onScreen(box);
        return box;
    }
    // The tip line's pixels as the screen shows them.
    std::vector<unsigned long> tipLine() { return pageArea(box_, kTipLine); }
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

    ::Window main_ = 0;
    Box at_;
    Box box_;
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

}  // namespace
}  // namespace sonivex
