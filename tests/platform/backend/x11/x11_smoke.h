// The X11 tests' fixture: an Xvfb of the suite's own, the program's X11 desktop on it, a
// second connection (`probe`) that plays another program, and a window class whose
// procedure notes what it heard.
#pragma once

#include <gtest/gtest.h>

// The window system first: the X headers define macros (None, Bool...) that its names would trip on.
#include "platform/gdi/gdi.h"
#include "platform/win/win.h"
#include "support/Xvfb.h"

#include "platform/backend/x11/X11InputMethod.h"
#include "platform/backend/x11/x11_fixtures.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <unistd.h>

#include <functional>
#include <vector>

namespace x11test {

using namespace platform;
using sxtest::kXvfb;
using sxtest::Xvfb;

class X11Smoke : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (access(kXvfb, X_OK) != 0) return;
        xvfb = new Xvfb;
        if (!xvfb->start()) {
            delete xvfb;
            xvfb = nullptr;
        }
    }
    static void TearDownTestSuite() {
        delete xvfb;
        xvfb = nullptr;
    }

    void SetUp() override {
        if (access(kXvfb, X_OK) != 0) GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_NE(xvfb, nullptr) << "Xvfb did not start";
        ASSERT_TRUE(InitWindowSystem(BackendKind::X11));
        probe = XOpenDisplay(xvfb->display().c_str());
        ASSERT_NE(probe, nullptr);
        WNDCLASSEX wc;
        wc.lpszClassName = "X11Smoke";
        wc.lpfnWndProc = MakeWndProc([this](Hwnd h, UINT m, WPARAM wp, LPARAM lp) {
            heard.push_back({h, m, wp, lp});
            if (handles && handles(m)) return LRESULT{0};
            return DefWindowProc(h, m, wp, lp);
        });
        proc = wc.lpfnWndProc;
        RegisterClassEx(wc);
    }
    void TearDown() override {
        if (probe) XCloseDisplay(probe);
        ShutdownWindowSystem();
        if (proc) ReleaseCallable(proc);
    }

    Hwnd layeredWindow(Rect r, std::function<std::uint32_t(int, int)> pixel) {
        Hwnd w = CreateWindowEx(WS_EX_LAYERED | WS_EX_TOPMOST, "X11Smoke", "smoke", WS_POPUP | WS_VISIBLE, r.left, r.top,
                                r.width(), r.height(), Hwnd(), 0, Hmodule(), 0);
        Surface s(r.width(), r.height());
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x) s.row(y)[x] = pixel(x, y);
        Point pos{r.left, r.top};
        UpdateLayeredWindowSurface(w, &pos, s, {0, 0}, {r.width(), r.height()}, 255);
        return w;
    }

    // Handles messages until `found` says yes or two real seconds pass.
    bool pumpUntil(const std::function<bool()>& found, int rounds = 200) {
        for (int i = 0; i < rounds && !found(); ++i) {
            MsgWaitForCondition(found, 10);
            MSG m;
            while (PeekMessage(&m, Hwnd(), 0, 0, PM_REMOVE)) {
                TranslateMessage(&m);
                DispatchMessage(&m);
            }
        }
        return found();
    }

    const x11test::Heard* first(UINT msg) const {
        for (const x11test::Heard& h : heard)
            if (h.msg == msg) return &h;
        return nullptr;
    }

    void key(KeySym sym, bool down) {
        XTestFakeKeyEvent(probe, XKeysymToKeycode(probe, sym), down, 0);
        XFlush(probe);
    }

    ::Window xwindowTitled(const std::string& title) { return x11test::windowTitled(probe, title); }

    // Activates the window, waits until the server shows it and gives it the keyboard focus;
    // its X window, 0 if it never showed.
    ::Window focusedOnScreen(Hwnd w, const std::string& title) {
        SetForegroundWindow(w);
        SetFocus(w);
        ::Window xw = 0;
        const bool shown = pumpUntil([&] {
            XWindowAttributes attrs;
            xw = xwindowTitled(title);
            return xw && XGetWindowAttributes(probe, xw, &attrs) && attrs.map_state == IsViewable;
        });
        if (!shown) return 0;
        XSetInputFocus(probe, xw, RevertToParent, CurrentTime);
        XSync(probe, False);
        return xw;
    }

    // The input method opens when it is first needed, not with the back end: a window shown
    // opens none. The first key typed opens it in time to take that very key (a dead key,
    // whose accent must land on the next letter), unless a text box telling where its caret
    // is (`byCaret`) opened it before.
    void typeDeadKeyFirst(bool byCaret) {
        const std::size_t atStart = detail::inputMethodOpenings();
        Hwnd w = CreateWindowEx(0, "X11Smoke", "first-key", WS_POPUP | WS_VISIBLE, 100, 100, 100, 100, Hwnd(), 0,
                                Hmodule(), 0);
        ASSERT_NE(focusedOnScreen(w, "first-key"), 0u);
        pumpUntil([] { return false; }, 5);  // the focus change reaches the program
        EXPECT_EQ(detail::inputMethodOpenings(), atStart) << "opened before it was needed";
        if (byCaret) {
            const Himc context = ImmGetContext(w);
            COMPOSITIONFORM form;
            form.dwStyle = CFS_POINT;
            form.ptCurrentPos = {10, 20};
            ImmSetCompositionWindow(context, &form);
            ImmReleaseContext(w, context);
            EXPECT_EQ(detail::inputMethodOpenings(), atStart + 1);
        }
        const KeyCode spare = x11test::spareKeycode(probe);
        ASSERT_NE(spare, 0);
        KeySym dead[2] = {XK_dead_acute, NoSymbol};
        XChangeKeyboardMapping(probe, spare, 2, dead, 1);
        XSync(probe, False);
        handles = [](UINT m) { return m == WM_IME_CHAR; };
        heard.clear();
        XTestFakeKeyEvent(probe, spare, True, 0);
        XTestFakeKeyEvent(probe, spare, False, 0);
        for (KeySym sym : {XK_e, XK_x}) key(sym, true), key(sym, false);
        const auto isSentinel = [](const x11test::Heard& h) { return h.msg == WM_CHAR && h.wParam == 'x'; };
        EXPECT_TRUE(pumpUntil([&] { return std::any_of(heard.begin(), heard.end(), isSentinel); }));
        std::vector<std::pair<UINT, WPARAM>> chars;
        for (const x11test::Heard& h : heard)
            if ((h.msg == WM_CHAR || h.msg == WM_IME_CHAR) && !isSentinel(h)) chars.push_back({h.msg, h.wParam});
        EXPECT_EQ(chars, (std::vector<std::pair<UINT, WPARAM>>{{WM_IME_CHAR, 0xA8A6}}));  // é
        EXPECT_EQ(detail::inputMethodOpenings(), atStart + 1);
        KeySym none[2] = {NoSymbol, NoSymbol};
        XChangeKeyboardMapping(probe, spare, 2, none, 1);
        XSync(probe, False);
    }

    inline static Xvfb* xvfb = nullptr;
    Display* probe = nullptr;
    WNDPROC proc = 0;
    std::vector<x11test::Heard> heard;
    std::function<bool(UINT)> handles;  // messages the window handles itself
};

}  // namespace x11test
