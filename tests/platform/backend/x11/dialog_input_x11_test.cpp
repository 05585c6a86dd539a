// Input that comes while another program's dialog is ending, under a private Xvfb where the
// test plays the dialog's process and the window manager: the owner is held disabled until
// the process's answer, which comes a moment after its window went. A click made once the
// dialog withdrew its window (or its window was destroyed) reaches the owner once the answer
// is in; a click made while the dialog still shows, or was only iconified by the manager, is
// the disabled owner's to drop, and stays dropped.
#include <gtest/gtest.h>

// The window system first: the X headers define macros its names would trip on.
#include "platform/win/internal.h"
#include "platform/win/win.h"

#include "platform/backend/x11/ClassSuite.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <functional>
#include <vector>

namespace {

using namespace platform;

std::vector<Point> rightClicks;  // where the owner heard WM_RBUTTONDOWN, in its client area

class X11DialogInput : public x11test::ClassSuite {
protected:
    void SetUp() override {
        ClassSuite::SetUp();
        if (!x11Ready()) return;
        rightClicks.clear();
        WNDCLASSEX wc;
        wc.lpszClassName = "X11DialogInputOwner";
        wc.lpfnWndProc = MakeWndProc([](Hwnd h, UINT m, WPARAM wp, LPARAM lp) {
            if (m == WM_RBUTTONDOWN)
                rightClicks.push_back({static_cast<std::int16_t>(lp & 0xFFFF), static_cast<std::int16_t>(lp >> 16)});
            return DefWindowProc(h, m, wp, lp);
        });
        ownerProc_ = wc.lpfnWndProc;
        RegisterClassEx(wc);
    }
    void TearDown() override {
        ClassSuite::TearDown();
        if (ownerProc_) ReleaseCallable(ownerProc_);
    }
    // A shown window of the dialog's process `pid`, listed by the manager.
    ::Window dialogWindow(long pid) {
        ::Window xw = XCreateSimpleWindow(probe, DefaultRootWindow(probe), 300, 0, 40, 30, 0, 0, 0);
        XChangeProperty(probe, xw, XInternAtom(probe, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&pid), 1);
        XMapWindow(probe, xw);
        XChangeProperty(probe, DefaultRootWindow(probe), XInternAtom(probe, "_NET_CLIENT_LIST", False), XA_WINDOW, 32,
                        PropModeReplace, reinterpret_cast<unsigned char*>(&xw), 1);
        XSync(probe, False);
        return xw;
    }
    // A right click at a root point, taken in by the window system: once the server has sent
    // it (the backend's round trip comes after it) and the messages it made are handled.
    void rightClick(int x, int y) {
        XTestFakeMotionEvent(probe, DefaultScreen(probe), x, y, 0);
        XTestFakeButtonEvent(probe, 3, True, 0);
        XTestFakeButtonEvent(probe, 3, False, 0);
        XSync(probe, False);
        Backend& backend = *detail::state().backend;
        backend.timeNow();
        backend.readNativeEvents();
        pumpUntil([] { return false; }, 1);
    }

private:
    WNDPROC ownerProc_ = 0;
};

TEST_F(X11DialogInput, AClickAsTheDialogGoesReachesTheOwnerOnceAnswered) {
    if (!x11Ready()) return;
    struct Row {
        const char* name;
        std::function<void(Display*, ::Window)> dialogNow;  // what became of the dialog's window
        bool clickReachesOwner;
    };
    const Row rows[] = {
        {"withdrawn by its process", [](Display* d, ::Window xw) { XWithdrawWindow(d, xw, DefaultScreen(d)); }, true},
        {"destroyed", [](Display* d, ::Window xw) { XDestroyWindow(d, xw); }, true},
        {"iconified by the manager", [](Display* d, ::Window xw) { XUnmapWindow(d, xw); }, false},
        {"still shown", [](Display*, ::Window) {}, false},
    };
    long pid = 5001;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Hwnd owner = CreateWindowEx(0, "X11DialogInputOwner", "owner", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, Hwnd(), 0,
                                    Hmodule(), 0);
        ASSERT_TRUE(owner);
        Backend& backend = *detail::state().backend;
        const auto ownerXw = static_cast<::Window>(backend.desktopWindowId(owner));
        ASSERT_TRUE(pumpUntil([&] {
            XWindowAttributes attrs{};
            return XGetWindowAttributes(probe, ownerXw, &attrs) && attrs.map_state == IsViewable;
        })) << "the owner never showed";
        // The dialog shows; its owner is held disabled for the modal wait.
        const ::Window dialog = dialogWindow(++pid);
        backend.dialogOpened(owner, static_cast<int>(pid));
        ASSERT_TRUE(pumpUntil([&] {
            ::Window transientFor = 0;
            return XGetTransientForHint(probe, dialog, &transientFor) && transientFor != 0;
        })) << "the dialog's window was not met";
        EnableWindow(owner, 0);

        row.dialogNow(probe, dialog);
        XSync(probe, False);
        rightClick(50, 60);
        // The answer comes: the wait ends, the owner takes input again.
        EnableWindow(owner, 1);
        backend.dialogClosed(static_cast<int>(pid));
        rightClick(70, 80);  // one the owner takes whatever came before
        ASSERT_TRUE(pumpUntil([] { return !rightClicks.empty() && rightClicks.back().x == 70; }))
            << "the owner took no click after the answer";
        const std::vector<Point> expected =
            row.clickReachesOwner ? std::vector<Point>{{50, 60}, {70, 80}} : std::vector<Point>{{70, 80}};
        ASSERT_EQ(rightClicks.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(rightClicks[i].x, expected[i].x) << i;
            EXPECT_EQ(rightClicks[i].y, expected[i].y) << i;
        }
        rightClicks.clear();
        DestroyWindow(owner);
    }
}

}  // namespace
