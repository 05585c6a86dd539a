// A headless desktop with a virtual clock, and a window class whose procedure logs what it
// hears, for the window-system tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/backend/headless/Headless.h"
#include "platform/win/win.h"

namespace wintest {

using namespace platform;

struct Logged {
    std::string window;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

// Paints the whole of a window red through a DC of its own, shown or not.
inline void fillRed(Hwnd w) {
    Hdc dc = GetDC(w);
    Hbrush brush = CreateSolidBrush(RGB(255, 0, 0));
    Rect all{0, 0, 1 << 15, 1 << 15};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    ReleaseDC(w, dc);
}

class WinFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(InitWindowSystem(BackendKind::Headless));
        WNDCLASSEX wc;
        wc.style = CS_DBLCLKS;
        wc.lpszClassName = "LogWindow";
        wc.hCursor = LoadCursor(Hmodule(), IDC_ARROW);
        wc.lpfnWndProc = MakeWndProc([this](Hwnd h, UINT m, WPARAM w, LPARAM l) { return proc(h, m, w, l); });
        procHandle_ = wc.lpfnWndProc;
        ASSERT_NE(RegisterClassEx(wc), 0u);
    }
    void TearDown() override {
        ShutdownWindowSystem();
        ReleaseCallable(procHandle_);
    }

    // Creates a window named `name` in the log.
    Hwnd make(const std::string& name, Rect r, DWORD style = WS_POPUP | WS_VISIBLE, DWORD ex = 0,
              Hwnd parent = Hwnd()) {
        pendingName_ = name;
        Hwnd h = CreateWindowEx(ex, "LogWindow", name, style, r.left, r.top, r.width(), r.height(), parent, 0,
                                Hmodule(), 0);
        if (h) names_[h.value] = name;
        // A shown window owes a paint; the scene starts with it done.
        if (h && (style & WS_VISIBLE)) UpdateWindow(h);
        return h;
    }

    // Handles everything that is waiting now.
    int pump() {
        int n = 0;
        MSG m;
        while (PeekMessage(&m, Hwnd(), 0, 0, PM_REMOVE)) {
            if (m.message == WM_QUIT) {  // left for the loop that owns the end
                PostQuitMessage(static_cast<int>(m.wParam));
                break;
            }
            TranslateMessage(&m);
            DispatchMessage(&m);
            ++n;
        }
        return n;
    }

    // The log as "name:message" texts, only for the given messages (all when empty).
    std::vector<std::string> seen(std::vector<UINT> only = {}) const {
        std::vector<std::string> out;
        for (const Logged& l : log_) {
            if (!only.empty() && std::find(only.begin(), only.end(), l.msg) == only.end()) continue;
            out.push_back(l.window + ":" + msgName(l.msg));
        }
        return out;
    }

    static std::string msgName(UINT m) {
        static const std::map<UINT, std::string> names = {
            {WM_NCCREATE, "NCCREATE"}, {WM_CREATE, "CREATE"}, {WM_DESTROY, "DESTROY"}, {WM_NCDESTROY, "NCDESTROY"},
            {WM_MOVE, "MOVE"}, {WM_SIZE, "SIZE"}, {WM_SHOWWINDOW, "SHOWWINDOW"}, {WM_ACTIVATE, "ACTIVATE"},
            {WM_NCACTIVATE, "NCACTIVATE"}, {WM_SETFOCUS, "SETFOCUS"}, {WM_KILLFOCUS, "KILLFOCUS"},
            {WM_WINDOWPOSCHANGING, "POSCHANGING"}, {WM_WINDOWPOSCHANGED, "POSCHANGED"}, {WM_TIMER, "TIMER"},
            {WM_MOUSEMOVE, "MOUSEMOVE"}, {WM_LBUTTONDOWN, "LDOWN"}, {WM_LBUTTONUP, "LUP"},
            {WM_LBUTTONDBLCLK, "LDBL"}, {WM_RBUTTONDOWN, "RDOWN"}, {WM_RBUTTONUP, "RUP"},
            {WM_SETCURSOR, "SETCURSOR"}, {WM_MOUSEACTIVATE, "MOUSEACTIVATE"}, {WM_MOUSELEAVE, "LEAVE"},
            {WM_MOUSEHOVER, "HOVER"}, {WM_CAPTURECHANGED, "CAPTURECHANGED"}, {WM_MOVING, "MOVING"},
            {WM_SIZING, "SIZING"}, {WM_EXITSIZEMOVE, "EXITSIZEMOVE"}, {WM_SYSCOMMAND, "SYSCOMMAND"},
            {WM_NCLBUTTONDOWN, "NCLBUTTONDOWN"}, {WM_KEYDOWN, "KEYDOWN"}, {WM_KEYUP, "KEYUP"}, {WM_CHAR, "CHAR"},
            {WM_IME_CHAR, "IMECHAR"}, {WM_SYSKEYDOWN, "SYSKEYDOWN"}, {WM_SYSKEYUP, "SYSKEYUP"},
            {WM_HOTKEY, "HOTKEY"}, {WM_CLOSE, "CLOSE"}, {WM_GETMINMAXINFO, "GETMINMAXINFO"},
            {WM_DROPFILES, "DROPFILES"}, {WM_USER, "USER"}, {WM_USER + 1, "USER1"}, {WM_USER + 2, "USER2"},
            {WM_ENABLE, "ENABLE"}, {WM_PAINT, "PAINT"}, {WM_SETTEXT, "SETTEXT"}, {WM_QUERYOPEN, "QUERYOPEN"},
            {WM_MOUSEWHEEL, "WHEEL"}, {WM_ACTIVATEAPP, "ACTIVATEAPP"}};
        auto it = names.find(m);
        return it == names.end() ? std::to_string(m) : it->second;
    }

    void clearLog() { log_.clear(); }

    // Per-test reaction; returns true when it answered (result in *out).
    std::function<bool(Hwnd, UINT, WPARAM, LPARAM, LRESULT*)> react;
    std::vector<Logged> log_;
    std::map<std::int32_t, std::string> names_;

private:
    LRESULT proc(Hwnd h, UINT m, WPARAM w, LPARAM l) {
        std::string name = names_.count(h.value) ? names_[h.value] : pendingName_;
        if (m == WM_NCCREATE) names_[h.value] = pendingName_;
        log_.push_back({name, m, w, l});
        LRESULT r = 0;
        if (react && react(h, m, w, l, &r)) return r;
        return DefWindowProc(h, m, w, l);
    }

    WNDPROC procHandle_ = 0;
    std::string pendingName_;

protected:
    ScopedVirtualClock clock_;
};

}  // namespace wintest
