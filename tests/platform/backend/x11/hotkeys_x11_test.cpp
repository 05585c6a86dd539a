// Global hotkeys on the X11 desktop under a private Xvfb, pressed through XTest from a
// second connection: a hotkey fires from every key the program reads as its virtual key
// (the arrow key, and keypad 2 without NumLock or with Shift held under it, and so for the
// keypad's other arrows and its paging and editing keys), and only from those (keypad 2
// under NumLock is its digit); another client's grab on either key refuses it, a release
// gives back both, and a key given the symbols after the grab plays it too.
#include <gtest/gtest.h>

// The window system first: the X headers define macros its names would trip on.
#include "platform/win/win.h"

#include "support/XvfbSuite.h"
#include "platform/backend/x11/x11_fixtures.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <vector>

namespace {

using namespace platform;

constexpr int kVkInsert = 0x2D;
constexpr int kCtrlShift = HOTKEY_CTRL | HOTKEY_SHIFT;

class X11Hotkeys : public sxtest::XvfbSuite {
protected:
    void SetUp() override {
        startX11();
        if (!x11Ready()) return;
        WNDCLASSEX wc;
        wc.lpszClassName = "X11Hotkeys";
        wc.lpfnWndProc = MakeWndProc([this](Hwnd h, UINT m, WPARAM wp, LPARAM lp) {
            if (m == WM_HOTKEY) fired.push_back(static_cast<int>(wp));
            return DefWindowProc(h, m, wp, lp);
        });
        proc_ = wc.lpfnWndProc;
        RegisterClassEx(wc);
        window = CreateWindowEx(0, "X11Hotkeys", "hotkeys", WS_POPUP, 0, 0, 50, 50, Hwnd(), 0, Hmodule(), 0);
        sentinel_ = RegisterHotkey(window, HOTKEY_CTRL | HOTKEY_ALT, 'J');
        ASSERT_NE(sentinel_, 0);
    }
    void TearDown() override {
        if (probe) setNumLock(false);
        stopX11();
        if (proc_) ReleaseCallable(proc_);
    }

    void setNumLock(bool on) {
        XkbLockModifiers(probe, XkbUseCoreKbd, Mod2Mask, on ? Mod2Mask : 0);
        XSync(probe, False);
    }
    void pressCode(KeyCode code, const std::vector<KeySym>& held) {
        for (KeySym m : held) XTestFakeKeyEvent(probe, XKeysymToKeycode(probe, m), True, 0);
        XTestFakeKeyEvent(probe, code, True, 0);
        XTestFakeKeyEvent(probe, code, False, 0);
        for (auto m = held.rbegin(); m != held.rend(); ++m) XTestFakeKeyEvent(probe, XKeysymToKeycode(probe, *m), False, 0);
        XFlush(probe);
    }
    // The hotkeys fired by a press of `code` with `held`: Ctrl+Alt+J pressed after it is
    // waited for, which the server and the program take in order.
    std::vector<int> firedBy(KeyCode code, const std::vector<KeySym>& held) {
        fired.clear();
        pressCode(code, held);
        pressCode(XKeysymToKeycode(probe, XK_j), {XK_Control_L, XK_Alt_L});
        const bool came = pumpUntil([&] { return !fired.empty() && fired.back() == sentinel_; });
        EXPECT_TRUE(came) << "Ctrl+Alt+J never fired";
        if (came) fired.pop_back();
        return fired;
    }

    Hwnd window;
    std::vector<int> fired;  // the ids of the WM_HOTKEY handled

private:
    WNDPROC proc_ = 0;
    int sentinel_ = 0;
};

TEST_F(X11Hotkeys, AHotkeyFiresFromEveryKeyThatGivesItsVirtualKey) {
    if (!x11Ready()) return;
    const std::vector<KeySym> ctrl{XK_Control_L}, ctrlShift{XK_Control_L, XK_Shift_L};
    struct Row {
        const char* name;
        KeySym key;  // the key, by its symbol without NumLock
        bool numLock;
        const std::vector<KeySym>& held;
        int modifiers, vk;  // the hotkey registered
        bool fires;
    };
    const Row rows[] = {
        {"arrow Down", XK_Down, false, ctrlShift, kCtrlShift, VK_DOWN, true},
        {"arrow Down under NumLock", XK_Down, true, ctrlShift, kCtrlShift, VK_DOWN, true},
        {"keypad 2 without NumLock", XK_KP_Down, false, ctrl, HOTKEY_CTRL, VK_DOWN, true},
        {"keypad 2 with Shift without NumLock", XK_KP_Down, false, ctrlShift, kCtrlShift, VK_DOWN, true},
        {"keypad 2 with Shift under NumLock", XK_KP_Down, true, ctrlShift, kCtrlShift, VK_DOWN, true},
        {"keypad 2 under NumLock is no Down", XK_KP_Down, true, ctrl, HOTKEY_CTRL, VK_DOWN, false},
        {"keypad 2 under NumLock is its digit", XK_KP_Down, true, ctrl, HOTKEY_CTRL, VK_NUMPAD0 + 2, true},
        {"keypad 2 without NumLock is no digit", XK_KP_Down, false, ctrl, HOTKEY_CTRL, VK_NUMPAD0 + 2, false},
        {"keypad 8 without NumLock", XK_KP_Up, false, ctrl, HOTKEY_CTRL, VK_UP, true},
        {"keypad 4 with Shift under NumLock", XK_KP_Left, true, ctrlShift, kCtrlShift, VK_LEFT, true},
        {"keypad 6 without NumLock", XK_KP_Right, false, ctrlShift, kCtrlShift, VK_RIGHT, true},
        {"Home", XK_Home, false, ctrl, HOTKEY_CTRL, VK_HOME, true},
        {"keypad 7 without NumLock", XK_KP_Home, false, ctrl, HOTKEY_CTRL, VK_HOME, true},
        {"End", XK_End, false, ctrl, HOTKEY_CTRL, VK_END, true},
        {"keypad 1 with Shift under NumLock", XK_KP_End, true, ctrlShift, kCtrlShift, VK_END, true},
        {"Page Up", XK_Prior, false, ctrl, HOTKEY_CTRL, VK_PRIOR, true},
        {"keypad 9 without NumLock", XK_KP_Prior, false, ctrl, HOTKEY_CTRL, VK_PRIOR, true},
        {"Page Down", XK_Next, false, ctrl, HOTKEY_CTRL, VK_NEXT, true},
        {"keypad 3 without NumLock", XK_KP_Next, false, ctrl, HOTKEY_CTRL, VK_NEXT, true},
        {"Insert", XK_Insert, false, ctrl, HOTKEY_CTRL, kVkInsert, true},
        {"keypad 0 without NumLock", XK_KP_Insert, false, ctrl, HOTKEY_CTRL, kVkInsert, true},
        {"Delete", XK_Delete, false, ctrl, HOTKEY_CTRL, VK_DELETE, true},
        {"keypad point without NumLock", XK_KP_Delete, false, ctrl, HOTKEY_CTRL, VK_DELETE, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const KeyCode code = XKeysymToKeycode(probe, row.key);
        ASSERT_NE(code, 0) << "not on this server's keyboard";
        setNumLock(row.numLock);
        const int id = RegisterHotkey(window, row.modifiers, row.vk);
        ASSERT_NE(id, 0) << "refused";
        const std::vector<int> got = firedBy(code, row.held);
        EXPECT_EQ(got, row.fires ? std::vector<int>{id} : std::vector<int>{});
        UnregisterHotkey(window, id);
    }
}

// Another program holds Ctrl + keypad 2: Ctrl+Down is refused, as it would fire there from
// one of its keys and do the other program's deed from the other. Once that program is gone
// the hotkey is granted, and given back it leaves both keys to the program with the focus.
TEST_F(X11Hotkeys, AGrabOfEitherKeyRefusesTheHotkeyAndAReleaseGivesBackBoth) {
    if (!x11Ready()) return;
    Display* other = x11test::grabCtrlKeyElsewhere(probe, XK_KP_Down);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(RegisterHotkey(window, HOTKEY_CTRL, VK_DOWN), 0) << "granted while the keypad's Down was taken";
    XCloseDisplay(other);

    const int id = RegisterHotkey(window, HOTKEY_CTRL, VK_DOWN);
    ASSERT_NE(id, 0);
    UnregisterHotkey(window, id);
    // A window of another program with the focus, which hears both keys again.
    const ::Window focused = XCreateSimpleWindow(probe, DefaultRootWindow(probe), 0, 0, 20, 20, 0, 0, 0);
    XSelectInput(probe, focused, KeyPressMask);
    XMapWindow(probe, focused);
    XSync(probe, False);
    ASSERT_TRUE(pumpUntil([&] { return x11test::viewable(probe, focused); }));
    XSetInputFocus(probe, focused, RevertToParent, CurrentTime);
    for (KeySym key : {XK_Down, XK_KP_Down}) {
        SCOPED_TRACE(XKeysymToString(key));
        const KeyCode code = XKeysymToKeycode(probe, key);
        pressCode(code, {XK_Control_L});
        XEvent e;
        bool heard = false;
        pumpUntil([&] {
            while (!heard && XPending(probe)) {
                XNextEvent(probe, &e);
                heard = e.type == KeyPress && e.xkey.keycode == code;
            }
            return heard;
        });
        EXPECT_TRUE(heard) << "the key stayed grabbed";
    }
    XDestroyWindow(probe, focused);
}

// The keyboard's map gives the keypad's Down and 2 to a key of their own after Ctrl+Down was
// grabbed: that key plays it too.
TEST_F(X11Hotkeys, AKeyGivenTheSymbolsLaterPlaysTheHotkey) {
    if (!x11Ready()) return;
    const int id = RegisterHotkey(window, HOTKEY_CTRL, VK_DOWN);
    ASSERT_NE(id, 0);
    const KeyCode free = x11test::spareKeycode(probe);
    ASSERT_NE(free, 0) << "no keycode free";
    KeySym keypad[] = {XK_KP_Down, XK_KP_2};
    XChangeKeyboardMapping(probe, free, 2, keypad, 1);
    XSync(probe, False);
    // The program hears of the new map when it hears; pressed until it plays.
    fired.clear();
    const bool played = pumpUntil([&] {
        pressCode(free, {XK_Control_L});
        return !fired.empty();
    });
    KeySym none[] = {NoSymbol, NoSymbol};
    XChangeKeyboardMapping(probe, free, 2, none, 1);
    XSync(probe, False);
    ASSERT_TRUE(played) << "the key given the keypad's Down never played it";
    EXPECT_EQ(fired.front(), id);
    UnregisterHotkey(window, id);
}

}  // namespace
