// Keys typed on the X11 desktop under a private Xvfb, pressed through XTest: the keypad's
// keys are the keys they stand for (Enter, Space, digits with NumLock, arrows and editing
// keys without), keys no hotkey names still arrive, and the modifiers read as the server
// holds them, also when another program's grab took a modifier's release (a window
// manager's Ctrl+F9).
#include <gtest/gtest.h>

// The window system first: the X headers define macros its names would trip on.
#include "platform/win/win.h"

#include "platform/backend/x11/x11_fixtures.h"
#include "support/XvfbSuite.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <string>
#include <vector>

namespace {

using namespace platform;

// Virtual keys of the PC keyboard the shared key list leaves out.
constexpr int kVkClear = 0x0C, kVkPause = 0x13, kVkSnapshot = 0x2C, kVkInsert = 0x2D, kVkApps = 0x5D;
constexpr int kVkCapital = 0x14, kVkNumLock = 0x90, kVkScroll = 0x91;

class X11Keys : public sxtest::XvfbSuite {
protected:
    void SetUp() override {
        startX11();
        if (!x11Ready()) return;
        WNDCLASSEX wc;
        wc.lpszClassName = "X11Keys";
        wc.lpfnWndProc = MakeWndProc([this](Hwnd h, UINT m, WPARAM wp, LPARAM lp) {
            if (m == WM_KEYDOWN || m == WM_CHAR)
                heard.push_back({m, wp, GetKeyState(VK_CONTROL) < 0, m == WM_KEYDOWN && KeyMessageFromKeypad()});
            return DefWindowProc(h, m, wp, lp);
        });
        proc_ = wc.lpfnWndProc;
        RegisterClassEx(wc);
        window = CreateWindowEx(0, "X11Keys", "keys", WS_POPUP | WS_VISIBLE, 100, 100, 100, 100, Hwnd(), 0, Hmodule(), 0);
        SetForegroundWindow(window);
        SetFocus(window);
        ::Window xw = 0;
        ASSERT_TRUE(pumpUntil([&] { return x11test::viewable(probe, xw = x11test::windowTitled(probe, "keys")); }));
        XSetInputFocus(probe, xw, RevertToParent, CurrentTime);
        XSync(probe, False);
        pumpUntil([] { return false; }, 5);  // the focus change reaches the program
    }
    void TearDown() override {
        stopX11();
        if (proc_) ReleaseCallable(proc_);
    }

    void key(KeySym sym, bool down) {
        XTestFakeKeyEvent(probe, XKeysymToKeycode(probe, sym), down, 0);
        XFlush(probe);
    }
    void tap(KeySym sym) { key(sym, true), key(sym, false); }
    // Taps `sym`, then x, and handles messages until the x arrives; what came before it.
    std::vector<WPARAM> keysDownFor(KeySym sym) {
        heard.clear();
        tap(sym);
        tap(XK_x);
        pumpUntil([&] { return !heard.empty() && heard.back().msg == WM_CHAR && heard.back().wParam == 'x'; });
        std::vector<WPARAM> down;
        for (const Message& m : heard)
            if (m.msg == WM_KEYDOWN && m.wParam != 'X') down.push_back(m.wParam);
        return down;
    }

    struct Message {
        UINT msg;
        WPARAM wParam;
        bool ctrlHeld;  // GetKeyState(VK_CONTROL) while the message was handled
        bool keypad;    // KeyMessageFromKeypad() while a key-down was handled
    };
    std::vector<Message> heard;
    Hwnd window;

private:
    WNDPROC proc_ = 0;
};

TEST_F(X11Keys, KeypadKeysAreTheKeysTheyStandForWithAndWithoutNumLock) {
    if (!x11Ready()) return;
    struct Case {
        KeySym sym;  // the keypad key, as its keysym without NumLock
        int withoutNumLock, withNumLock;
    };
    const Case cases[] = {
        {XK_KP_Enter, VK_RETURN, VK_RETURN}, {XK_KP_Home, VK_HOME, VK_NUMPAD0 + 7},
        {XK_KP_Up, VK_UP, VK_NUMPAD0 + 8},   {XK_KP_Left, VK_LEFT, VK_NUMPAD0 + 4},
        {XK_KP_Right, VK_RIGHT, VK_NUMPAD0 + 6}, {XK_KP_Down, VK_DOWN, VK_NUMPAD0 + 2},
        {XK_KP_End, VK_END, VK_NUMPAD0 + 1}, {XK_KP_Next, VK_NEXT, VK_NUMPAD0 + 3},
        {XK_KP_Prior, VK_PRIOR, VK_NUMPAD0 + 9}, {XK_KP_Delete, VK_DELETE, VK_DECIMAL},
        {XK_KP_Insert, kVkInsert, VK_NUMPAD0}, {XK_KP_Begin, kVkClear, VK_NUMPAD0 + 5},
    };
    for (bool numLock : {false, true}) {
        // NumLock itself arrives as a key before those it changes.
        if (numLock) {
            EXPECT_EQ(keysDownFor(XK_Num_Lock), std::vector<WPARAM>{static_cast<WPARAM>(kVkNumLock)});
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(XKeysymToString(c.sym)) + (numLock ? " with NumLock" : ""));
            ASSERT_NE(XKeysymToKeycode(probe, c.sym), 0) << "not on this server's keyboard";
            const int expected = numLock ? c.withNumLock : c.withoutNumLock;
            EXPECT_EQ(keysDownFor(c.sym), std::vector<WPARAM>{static_cast<WPARAM>(expected)});
        }
    }
    keysDownFor(XK_Num_Lock);
    // Keypad Enter types what Enter types.
    keysDownFor(XK_KP_Enter);
    std::vector<WPARAM> chars;
    for (const Message& m : heard)
        if (m.msg == WM_CHAR) chars.push_back(m.wParam);
    EXPECT_EQ(chars, (std::vector<WPARAM>{'\r', 'x'}));
}

// The keypad's End, Home, Insert, ... without NumLock are the main block's keys of the same
// names, and still told apart from them: only the keypad's can be helped by NumLock.
TEST_F(X11Keys, KeypadKeysAreToldApartFromTheMainKeysOfTheSameName) {
    if (!x11Ready()) return;
    const struct {
        KeySym sym;
        bool keypad;
    } cases[] = {{XK_End, false},     {XK_KP_End, true}, {XK_Insert, false}, {XK_KP_Insert, true},
                 {XK_Home, false},    {XK_KP_Home, true}, {XK_KP_Begin, true}, {XK_F8, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(XKeysymToString(c.sym));
        ASSERT_NE(x11test::keycodeOf(probe, c.sym), 0) << "no keycode free for it";
        ASSERT_EQ(keysDownFor(c.sym).size(), 1u);
        EXPECT_EQ(heard.front().keypad, c.keypad);
    }
}

// Keys no hotkey names, the lock keys among them, still reach the program as keys, so that
// it can say they are no hotkey; keypad Space is Space and types a blank, on a keyboard whose map has it.
TEST_F(X11Keys, KeysWithoutAHotkeyNameAndKeypadSpaceArriveAsKeys) {
    if (!x11Ready()) return;
    const struct {
        KeySym sym;
        int vk;
    } cases[] = {{XK_Insert, kVkInsert},   {XK_Pause, kVkPause},       {XK_Print, kVkSnapshot},
                 {XK_Menu, kVkApps},       {XK_End, VK_END},           {XK_KP_Space, VK_SPACE},
                 {XK_Caps_Lock, kVkCapital}, {XK_Num_Lock, kVkNumLock}, {XK_Scroll_Lock, kVkScroll}};
    for (const auto& c : cases) {
        SCOPED_TRACE(XKeysymToString(c.sym));
        ASSERT_NE(x11test::keycodeOf(probe, c.sym), 0) << "no keycode free for it";
        // Twice, which leaves a lock key's lock as it was.
        for (int press = 0; press < 2; ++press)
            EXPECT_EQ(keysDownFor(c.sym), std::vector<WPARAM>{static_cast<WPARAM>(c.vk)});
    }
    keysDownFor(XK_KP_Space);
    std::vector<WPARAM> chars;
    for (const Message& m : heard)
        if (m.msg == WM_CHAR) chars.push_back(m.wParam);
    EXPECT_EQ(chars, (std::vector<WPARAM>{' ', 'x'}));
}

// Another program (here a second connection, as a window manager) grabs Ctrl+F9: the
// program sees Ctrl go down, but F9 and the release of Ctrl go to the grab. The keys typed
// after read without Ctrl, and so does the key state as soon as the keyboard is back.
TEST_F(X11Keys, AModifierReleasedDuringAnotherProgramsGrabIsReadAsReleased) {
    if (!x11Ready()) return;
    Display* manager = x11test::grabCtrlKeyElsewhere(probe, XK_F9);
    ASSERT_NE(manager, nullptr);

    heard.clear();
    key(XK_Control_L, true);
    ASSERT_TRUE(pumpUntil([] { return GetKeyState(VK_CONTROL) < 0; })) << "the program never saw Ctrl go down";
    key(XK_F9, true);
    key(XK_Control_L, false);
    key(XK_F9, false);
    XSync(probe, False);
    EXPECT_TRUE(pumpUntil([] { return GetKeyState(VK_CONTROL) >= 0 && GetAsyncKeyState(VK_CONTROL) >= 0; }))
        << "Ctrl still reads as held once the keyboard is back";

    heard.clear();
    key(XK_Shift_L, true);
    tap(XK_F8);
    key(XK_Shift_L, false);
    ASSERT_TRUE(pumpUntil([&] { return !heard.empty() && heard.back().wParam == static_cast<WPARAM>(VK_F1 + 7); }));
    EXPECT_FALSE(heard.back().ctrlHeld) << "Shift+F8 read with Ctrl held";
    for (const Message& m : heard) EXPECT_NE(m.wParam, static_cast<WPARAM>(VK_F1 + 8)) << "F9 reached the program";
    XCloseDisplay(manager);
}

// A key that another program's grab takes while the program has the focus is counted, so
// that a box waiting for a combination can tell that it went elsewhere; keys that arrive, and
// modifiers, are not.
TEST_F(X11Keys, AKeyAnotherProgramsGrabTakesIsCounted) {
    if (!x11Ready()) return;
    Display* manager = x11test::grabCtrlKeyElsewhere(probe, XK_F9);
    ASSERT_NE(manager, nullptr);
    const unsigned before = KeyboardTakenCount();
    key(XK_Control_L, true);
    ASSERT_TRUE(pumpUntil([] { return GetKeyState(VK_CONTROL) < 0; })) << "the program never saw Ctrl go down";
    EXPECT_EQ(KeyboardTakenCount(), before) << "a modifier counted";
    key(XK_F9, true);
    key(XK_F9, false);
    key(XK_Control_L, false);
    EXPECT_TRUE(pumpUntil([&] { return KeyboardTakenCount() == before + 1; })) << "the grab went unnoticed";
    ASSERT_EQ(keysDownFor(XK_F8).size(), 1u);
    EXPECT_EQ(KeyboardTakenCount(), before + 1) << "a key that arrived counted";
    XCloseDisplay(manager);
}

}  // namespace
