// Mouse routing, capture, hover and leave, double clicks, keys and characters, focus and
// activation, disabled windows and the modal helper, on the headless desktop.
#include "WinFixture.h"

#include <optional>

#include "platform/win/UserTime.h"
#include "platform/win/internal.h"
#include "support/EnvVar.h"

namespace wintest {
namespace {

using Strings = std::vector<std::string>;
namespace hl = platform::headless;

class Input : public WinFixture {
protected:
    void SetUp() override {
        WinFixture::SetUp();
        left = make("left", {0, 0, 100, 100});
        right = make("right", {200, 0, 300, 100});
        clearLog();
    }
    std::vector<std::string> mouse() const {
        return seen({WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_MOUSELEAVE, WM_MOUSEHOVER,
                     WM_SETCURSOR, WM_CAPTURECHANGED});
    }
    Hwnd left, right;
};

TEST_F(Input, ReleaseGoesToTheWindowUnderThePointerUnlessCaptured) {
    struct Case {
        const char* name;
        bool capture;
        Strings expected;
    };
    const Case cases[] = {
        {"no capture", false, {"left:SETCURSOR", "left:LDOWN", "right:SETCURSOR", "right:MOUSEMOVE", "right:LUP"}},
        {"captured", true, {"left:SETCURSOR", "left:LDOWN", "left:MOUSEMOVE", "left:LUP"}},
    };
    for (const Case& c : cases) {
        clearLog();
        react = [&](Hwnd h, UINT m, WPARAM, LPARAM, LRESULT*) {
            if (m == WM_LBUTTONDOWN && c.capture) SetCapture(h);
            return false;
        };
        hl::mouseDown({50, 50});
        hl::mouseMove({250, 50});
        hl::mouseUp({250, 50});
        pump();
        ReleaseCapture();
        EXPECT_EQ(seen({WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_SETCURSOR}), c.expected) << c.name;

        // Coordinates are relative to the receiving window, signed 16-bit.
        const Logged& up = log_.back().msg == WM_LBUTTONUP ? log_.back() : log_[log_.size() - 2];
        EXPECT_EQ(GET_X_LPARAM(up.lParam), c.capture ? 250 : 50) << c.name;
        clock_->advance(1000);  // no double click across cases
    }
}

TEST_F(Input, DoubleClicksComeAsDownUpDoubleUpWithinTimeAndDistance) {
    struct Case {
        const char* name;
        std::uint64_t gapMs;
        int dx;
        Strings expected;
    };
    const Case cases[] = {
        {"quick", 100, 0, {"left:LDOWN", "left:LUP", "left:LDBL", "left:LUP"}},
        {"too slow", 600, 0, {"left:LDOWN", "left:LUP", "left:LDOWN", "left:LUP"}},
        {"too far", 100, 5, {"left:LDOWN", "left:LUP", "left:LDOWN", "left:LUP"}},
    };
    for (const Case& c : cases) {
        clearLog();
        hl::click({10, 10});
        pump();
        clock_->advance(c.gapMs);
        hl::click({10 + c.dx, 10});
        pump();
        EXPECT_EQ(seen({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK}), c.expected) << c.name;
        clock_->advance(1000);
    }
    // A third quick click starts a new pair.
    clearLog();
    for (int i = 0; i < 3; ++i) hl::click({10, 10});
    pump();
    EXPECT_EQ(seen({WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}), (Strings{"left:LDOWN", "left:LDBL", "left:LDOWN"}));
}

TEST_F(Input, KeyStateMaskHoldsButtonsShiftAndCtrlOnly) {
    hl::keyDown(VK_CONTROL);
    hl::keyDown(VK_MENU);
    hl::keyDown(VK_SHIFT);
    hl::mouseDown({10, 10});
    hl::mouseMove({11, 10});
    hl::mouseUp({11, 10});
    pump();
    std::vector<WPARAM> masks;
    for (const Logged& l : log_)
        if (l.msg == WM_LBUTTONDOWN || l.msg == WM_MOUSEMOVE || l.msg == WM_LBUTTONUP) masks.push_back(l.wParam);
    EXPECT_EQ(masks, (std::vector<WPARAM>{MK_LBUTTON | MK_SHIFT | MK_CONTROL, MK_LBUTTON | MK_SHIFT | MK_CONTROL,
                                          MK_SHIFT | MK_CONTROL}));
}

TEST_F(Input, SetCursorComesBeforeEachMoveAndTheClassCursorShows) {
    Hcursor hand = LoadCursor(Hmodule(), IDC_HAND);
    SetClassLong(right, GCL_HCURSOR, hand.raw());
    hl::mouseMove({210, 10});
    hl::mouseMove({220, 10});
    pump();
    EXPECT_EQ(mouse(), (Strings{"right:SETCURSOR", "right:MOUSEMOVE", "right:SETCURSOR", "right:MOUSEMOVE"}));
    EXPECT_EQ(GetCursorShape(GetCursor()), IDC_HAND);
    EXPECT_EQ(hl::cursorShape(), IDC_HAND);
}

TEST_F(Input, HoverAndLeaveAreOneShotReports) {
    react = [&](Hwnd h, UINT m, WPARAM, LPARAM, LRESULT*) {
        if (m == WM_MOUSEMOVE) {
            TRACKMOUSEEVENT t;
            t.dwFlags = TME_HOVER | TME_LEAVE;
            t.hwndTrack = h;
            t.dwHoverTime = 1;
            TrackMouseEvent(&t);
        }
        return false;
    };
    hl::mouseMove({10, 10});
    pump();
    MsgWaitForCondition(nullptr, 5);  // the pointer rests
    pump();
    MsgWaitForCondition(nullptr, 5);  // no second hover without a new request
    pump();
    hl::mouseMove({250, 10});
    pump();
    EXPECT_EQ(seen({WM_MOUSEMOVE, WM_MOUSEHOVER, WM_MOUSELEAVE}),
              (Strings{"left:MOUSEMOVE", "left:HOVER", "left:LEAVE", "right:MOUSEMOVE"}));
    // Asked for while the pointer is elsewhere, the leave report comes at once.
    clearLog();
    react = nullptr;
    TRACKMOUSEEVENT t;
    t.dwFlags = TME_LEAVE;
    t.hwndTrack = left;
    TrackMouseEvent(&t);
    pump();
    EXPECT_EQ(seen({WM_MOUSELEAVE}), (Strings{"left:LEAVE"}));
}

TEST_F(Input, NoLeaveWhileTheWindowHoldsTheCaptureOnlyWhenItLetsGo) {
    react = [&](Hwnd h, UINT m, WPARAM, LPARAM, LRESULT*) {
        if (m == WM_LBUTTONDOWN) {
            SetCapture(h);
            TRACKMOUSEEVENT t;
            t.dwFlags = TME_LEAVE;
            t.hwndTrack = h;
            TrackMouseEvent(&t);
        }
        if (m == WM_LBUTTONUP) ReleaseCapture();
        return false;
    };
    hl::mouseMove({10, 10});
    hl::mouseDown({10, 10});
    hl::mouseMove({150, 10});  // off the window, between the two
    hl::mouseMove({250, 10});
    hl::mouseUp({250, 10});
    pump();
    EXPECT_EQ(seen({WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MOUSELEAVE, WM_CAPTURECHANGED}),
              (Strings{"left:MOUSEMOVE", "left:LDOWN", "left:MOUSEMOVE", "left:MOUSEMOVE", "left:LUP",
                       "left:CAPTURECHANGED", "left:LEAVE"}));
}

TEST_F(Input, ClickActivatesAndFocusesButNotAWindowThatDoesNotActivate) {
    Hwnd popup = make("popup", {400, 0, 450, 50}, WS_POPUP, WS_EX_NOACTIVATE | WS_EX_TOPMOST | WS_EX_TOOLWINDOW);
    ShowWindow(popup, SW_SHOWNA);
    EXPECT_EQ(GetActiveWindow(), right);  // created last and shown normally
    clearLog();
    hl::click({10, 10});
    pump();
    EXPECT_EQ(GetActiveWindow(), left);
    EXPECT_EQ(seen({WM_MOUSEACTIVATE, WM_ACTIVATE, WM_KILLFOCUS, WM_SETFOCUS, WM_LBUTTONDOWN}),
              (Strings{"left:MOUSEACTIVATE", "right:ACTIVATE", "left:ACTIVATE", "right:KILLFOCUS", "left:SETFOCUS",
                       "left:LDOWN"}));
    clearLog();
    hl::click({410, 10});
    pump();
    EXPECT_EQ(GetActiveWindow(), left);  // the popup took the click without activating
    EXPECT_EQ(seen({WM_LBUTTONDOWN}), (Strings{"popup:LDOWN"}));
    // A popup that asks for the foreground gets the keys while it is up.
    SetForegroundWindow(popup);
    clearLog();
    hl::pressKey('A');
    pump();
    EXPECT_EQ(seen({WM_KEYDOWN, WM_CHAR, WM_KEYUP}), (Strings{"popup:KEYDOWN", "popup:CHAR", "popup:KEYUP"}));
}

TEST_F(Input, KeyStateIsThatOfTheMessageBeingHandled) {
    std::vector<bool> ctrlAtHandling;
    react = [&](Hwnd, UINT m, WPARAM, LPARAM, LRESULT*) {
        if (m == WM_KEYDOWN || m == WM_KEYUP) ctrlAtHandling.push_back(GetKeyState(VK_CONTROL) < 0);
        return false;
    };
    SetFocus(left);
    hl::keyDown(VK_CONTROL);
    hl::keyDown('S');
    hl::keyUp('S');
    hl::keyUp(VK_CONTROL);
    EXPECT_TRUE(GetAsyncKeyState(VK_CONTROL) == 0);  // all released physically by now
    pump();
    EXPECT_EQ(ctrlAtHandling, (std::vector<bool>{true, true, true, false}));
}

TEST_F(Input, CharactersArriveAsGbk) {
    SetFocus(left);
    std::vector<std::pair<UINT, WPARAM>> chars;
    std::vector<LPARAM> lparams;
    react = [&](Hwnd, UINT m, WPARAM wp, LPARAM lp, LRESULT*) {
        if (m == WM_CHAR || m == WM_IME_CHAR) {
            chars.push_back({m, wp});
            lparams.push_back(lp);
        }
        return m == WM_IME_CHAR;  // handled: not turned into WM_CHAR bytes
    };
    hl::pressKey('A');            // a key typed without Shift
    hl::typeText("a音");          // committed by an input method: D2 F4
    pump();
    EXPECT_EQ(chars, (std::vector<std::pair<UINT, WPARAM>>{{WM_CHAR, 'a'}, {WM_CHAR, 'a'}, {WM_IME_CHAR, 0xD2F4}}));
    EXPECT_NE(lparams[0], 1);  // typed keys carry their key data
    EXPECT_EQ(lparams[1], 1);  // input-method characters come with lParam 1
    // Left to the default handling, a double-byte character comes as its two bytes.
    chars.clear();
    react = [&](Hwnd, UINT m, WPARAM wp, LPARAM, LRESULT*) {
        if (m == WM_CHAR) chars.push_back({m, wp});
        return false;
    };
    hl::typeText("音");
    pump();
    EXPECT_EQ(chars, (std::vector<std::pair<UINT, WPARAM>>{{WM_CHAR, 0xD2}, {WM_CHAR, 0xF4}}));
}

// A text box asks the context of its window for the committed text and places the
// composition window at its caret; the text itself comes once, as characters.
TEST_F(Input, InputMethodContextKeepsTheResultAndPlacesTheCompositionWindow) {
    Hwnd box = make("box", {10, 20, 60, 40}, WS_CHILD | WS_VISIBLE, 0, left);
    SetFocus(box);
    int compositions = 0, chars = 0;
    react = [&](Hwnd, UINT m, WPARAM, LPARAM, LRESULT*) {
        compositions += m == WM_IME_COMPOSITION;
        chars += m == WM_CHAR || m == WM_IME_CHAR;
        return m == WM_IME_CHAR;
    };
    ASSERT_TRUE(ImmGetContext(left));
    Himc ctx = ImmGetContext(box);
    EXPECT_EQ(ImmGetContext(left), ctx);  // one context for the top-level and its children
    ImmGetContext(box);                   // the window whose coordinates the form uses
    EXPECT_EQ(ImmGetCompositionString(ctx, GCS_RESULTSTR, nullptr, 0), 0);
    hl::typeText("中 a");
    pump();
    EXPECT_EQ(compositions, 0);
    EXPECT_EQ(chars, 3);
    // A composition message left to the default handling types nothing a second time.
    DefWindowProc(box, WM_IME_COMPOSITION, 63, 0x1C00);
    pump();
    EXPECT_EQ(chars, 3);
    const std::string committed = "中 a";
    ASSERT_EQ(ImmGetCompositionString(ctx, GCS_RESULTSTR, nullptr, 0), static_cast<long>(committed.size()));
    std::string bytes(committed.size(), ' ');
    EXPECT_EQ(ImmGetCompositionString(ctx, GCS_RESULTSTR, bytes.data(), static_cast<DWORD>(bytes.size())),
              static_cast<long>(committed.size()));
    EXPECT_EQ(bytes, committed);
    char two[2];
    EXPECT_EQ(ImmGetCompositionString(ctx, GCS_RESULTSTR, two, 2), 2);  // cut to the buffer
    EXPECT_EQ(ImmGetCompositionString(ctx, 0x1234, nullptr, 0), IMM_ERROR_GENERAL);

    // The form's point is in the box's client coordinates; the desktop hears it in the
    // top-level's.
    COMPOSITIONFORM form;
    ASSERT_TRUE(ImmGetCompositionWindow(ctx, &form));
    EXPECT_EQ(form.dwStyle, CFS_DEFAULT);
    form.dwStyle = CFS_POINT;
    form.ptCurrentPos = {5, 7};
    EXPECT_TRUE(ImmSetCompositionWindow(ctx, &form));
    EXPECT_EQ(hl::imeSpot(left), (Point{15, 27}));
    COMPOSITIONFORM back;
    ASSERT_TRUE(ImmGetCompositionWindow(ctx, &back));
    EXPECT_EQ(back.dwStyle, CFS_POINT);
    EXPECT_EQ(back.ptCurrentPos, (Point{5, 7}));
    EXPECT_TRUE(ImmReleaseContext(box, ctx));

    // Contexts of windows that are gone, and numbers that never were contexts, answer 0.
    DestroyWindow(left);
    EXPECT_FALSE(ImmGetContext(box));
    EXPECT_FALSE(ImmGetCompositionWindow(ctx, &back));
    EXPECT_EQ(ImmGetCompositionString(ctx, GCS_RESULTSTR, nullptr, 0), 0);
    EXPECT_FALSE(ImmSetCompositionWindow(Himc(box.raw()), &form));
    react = nullptr;
}

TEST_F(Input, DisabledWindowsDropInputAndTheModalHelperRestoresExactlyWhatItDisabled) {
    Hwnd already = make("already", {500, 0, 550, 50}, WS_POPUP | WS_VISIBLE | WS_DISABLED);
    Hwnd dialog = make("dialog", {600, 0, 700, 100});
    bool checked = false;
    react = [&](Hwnd h, UINT m, WPARAM, LPARAM, LRESULT*) {
        if (m == WM_USER && h == dialog) {
            EXPECT_FALSE(IsWindowEnabled(left));
            EXPECT_FALSE(IsWindowEnabled(right));
            EXPECT_TRUE(IsWindowEnabled(dialog));
            checked = true;
            DestroyWindow(dialog);  // gone without WM_CLOSE
        }
        return false;
    };
    PostMessage(dialog, WM_USER, 0, 0);
    hl::click({10, 10});  // on a disabled window meanwhile: dropped
    clearLog();
    RunModalLoop(dialog);
    EXPECT_TRUE(checked);
    EXPECT_EQ(seen({WM_LBUTTONDOWN, WM_LBUTTONUP}), Strings{});
    EXPECT_TRUE(IsWindowEnabled(left));
    EXPECT_TRUE(IsWindowEnabled(right));
    EXPECT_FALSE(IsWindowEnabled(already));
}

// The wheel turns the window under the pointer, whichever window or program has the
// keyboard; off every window of the program, the focus's.
TEST_F(Input, WheelGoesToTheWindowUnderThePointerElseToTheFocusWithScreenCoordinates) {
    struct Case {
        const char* name;
        bool otherProgramHasTheKeys;
        Point at;
        Strings expected;
    };
    const Case cases[] = {
        {"over the window with the focus", false, {250, 20}, {"right:WHEEL"}},
        {"over another window", false, {10, 20}, {"left:WHEEL"}},
        {"over no window", false, {150, 20}, {"right:WHEEL"}},
        {"over a window while another program has the keys", true, {10, 20}, {"left:WHEEL"}},
    };
    for (const Case& c : cases) {
        SetFocus(right);
        if (c.otherProgramHasTheKeys) hl::switchToOtherProgram();
        pump();
        clearLog();
        hl::wheel(c.at, -120);
        pump();
        ASSERT_EQ(seen({WM_MOUSEWHEEL}), c.expected) << c.name;
        const Logged& l = log_.back();
        EXPECT_EQ(static_cast<short>(HIWORD(l.wParam)), -120) << c.name;
        EXPECT_EQ(GET_X_LPARAM(l.lParam), c.at.x) << c.name;
        EXPECT_EQ(GET_Y_LPARAM(l.lParam), c.at.y) << c.name;
    }
}

// A window that its box holds disabled, brought forward (a later start of the program shows
// it again), passes the activation and the keys on to the box, also when another program
// had the keyboard; not to the click-through shadow it also owns, above the box.
TEST_F(Input, ADisabledWindowBroughtForwardBringsItsBoxWithTheKeys) {
    const Hwnd box = make("box", {20, 20, 80, 80}, WS_POPUP | WS_VISIBLE, 0, left);
    const Hwnd shadow = make("shadow", {0, 0, 110, 110}, WS_POPUP, WS_EX_LAYERED | WS_EX_TRANSPARENT, left);
    ShowWindow(shadow, SW_SHOWNA);
    EnableWindow(left, 0);
    struct Case {
        const char* name;
        bool otherProgramHasTheKeys;
        std::function<void()> bringForward;
    };
    const Case cases[] = {
        {"asked for the foreground", false, [&] { SetForegroundWindow(left); }},
        {"shown again", false, [&] { ShowWindow(left, SW_SHOW); }},
        {"asked for the foreground from another program", true, [&] { SetForegroundWindow(left); }},
    };
    for (const Case& c : cases) {
        SetActiveWindow(box);
        if (c.otherProgramHasTheKeys) hl::switchToOtherProgram();
        pump();
        c.bringForward();
        pump();
        clearLog();
        hl::pressKey(VK_RETURN);
        pump();
        EXPECT_EQ(GetActiveWindow(), box) << c.name;
        EXPECT_EQ(seen({WM_KEYDOWN}), Strings{"box:KEYDOWN"}) << c.name;
    }
}

// The board hides as its exit begins and the box that tells of a failed save shows alone: the
// window manager first said the keyboard went to no window of the program (the board hid),
// then gave it to the box, and the back end reads that focus at once while the going still
// waits in the queue. The box keeps the keys, and another program taking them later still
// takes them.
TEST_F(Input, TheKeyboardComingBackBeforeItsGoingWasTakenStaysWithTheWindowThatHasIt) {
    SetActiveWindow(left);
    pump();
    ShowWindow(left, SW_HIDE);
    ShowWindow(right, SW_HIDE);
    hl::switchToOtherProgram();  // the board's window lost the keyboard
    const Hwnd box = make("box", {20, 20, 80, 80});
    ASSERT_EQ(GetActiveWindow(), box);
    platform::detail::desktopActivated(box);  // the window manager gave it the keyboard
    pump();
    clearLog();
    hl::pressKey(VK_RETURN);
    pump();
    EXPECT_EQ(GetActiveWindow(), box);
    EXPECT_EQ(seen({WM_KEYDOWN}), Strings{"box:KEYDOWN"});

    hl::switchToOtherProgram();
    pump();
    EXPECT_EQ(GetActiveWindow(), Hwnd());
}

TEST_F(Input, AnotherProgramTakingTheKeyboardDeactivatesAndTellsEveryWindow) {
    struct Case {
        const char* name;
        std::function<void()> leave;
    };
    const Case cases[] = {
        {"a press outside every window", [] { hl::click({1000, 900}); }},
        {"the user switched programs", [] { hl::switchToOtherProgram(); }},
    };
    for (const Case& c : cases) {
        hl::click({10, 10});
        pump();
        clearLog();
        c.leave();
        pump();
        EXPECT_EQ(seen({WM_ACTIVATE, WM_ACTIVATEAPP, WM_KILLFOCUS}),
                  (Strings{"left:ACTIVATE", "left:KILLFOCUS", "left:ACTIVATEAPP", "right:ACTIVATEAPP"}))
            << c.name;
        EXPECT_EQ(GetActiveWindow(), Hwnd()) << c.name;
        // Coming back: every window hears it before the activation.
        clearLog();
        clock_->advance(1000);
        hl::click({250, 10});
        pump();
        EXPECT_EQ(seen({WM_ACTIVATE, WM_ACTIVATEAPP}), (Strings{"left:ACTIVATEAPP", "right:ACTIVATEAPP", "right:ACTIVATE"})) << c.name;
        clock_->advance(1000);
    }
}

// The time a start hands to the running instance is the launcher's, from the end of its
// startup id, when that is a time of the desktop's 32-bit clock; else the desktop's clock
// now, which the headless desktop does not keep.
TEST_F(Input, TheUserTimeOfAStartIsTheLaunchersWhenItNamesOne) {
    const struct {
        const char* id;  // nullptr: unset
        std::uint32_t time;
    } rows[] = {
        {nullptr, 0},
        {"launcher-42-host-sonivex-0_TIME1234", 1234},
        {"launcher_TIME5-x_TIME4294967295", 4294967295u},
        {"launcher_TIME4294967296", 0},
        {"launcher_TIME", 0},
        {"launcher_TIME12a", 0},
        {"launcher_TIME-3", 0},
        {"launcher_TIME0", 0},
        {"no time", 0},
        {"", 0},
    };
    for (const auto& row : rows) {
        std::optional<testutil::EnvVar> id;
        if (row.id != nullptr) id.emplace("DESKTOP_STARTUP_ID", row.id);
        EXPECT_EQ(platform::UserTimeOfStart(), row.time) << (row.id ? row.id : "unset");
    }
}

}  // namespace
}  // namespace wintest
