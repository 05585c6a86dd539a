// The size hints a window gives the window manager (WM_NORMAL_HINTS): a window without a
// sizing frame (the board, its dialogs) has one size, told as its smallest and largest so
// that a tiling manager floats it, and keeps telling it when the program resizes it; a
// window with a sizing frame sets no bounds.
#include <gtest/gtest.h>

// The window system first: the X headers define macros its names would trip on.
#include "platform/win/win.h"

#include "platform/backend/x11/ClassSuite.h"
#include "platform/backend/x11/x11_fixtures.h"

#include <X11/Xutil.h>

namespace {

using namespace platform;

class X11SizeHints : public x11test::ClassSuite {
protected:
    // The smallest and largest sizes the window tells, as "WxH-WxH"; "none" without them.
    std::string bounds(const char* title) {
        const ::Window xw = x11test::windowTitled(probe, title);
        XSizeHints hints{};
        long supplied = 0;
        if (!xw || !XGetWMNormalHints(probe, xw, &hints, &supplied)) return "no hints";
        if (!(hints.flags & PMinSize) || !(hints.flags & PMaxSize)) return "none";
        return std::to_string(hints.min_width) + "x" + std::to_string(hints.min_height) + "-" +
               std::to_string(hints.max_width) + "x" + std::to_string(hints.max_height);
    }
};

TEST_F(X11SizeHints, AWindowWithoutASizingFrameTellsItsOneSize) {
    if (!x11Ready()) return;
    const Hwnd board = CreateWindowEx(0, kClass, "hints-board", WS_POPUP, 10, 10, 650, 520, Hwnd(), 0, Hmodule(), 0);
    const Hwnd dialog =
        CreateWindowEx(0, kClass, "hints-dialog", WS_POPUP | WS_CAPTION, 40, 40, 300, 200, board, 0, Hmodule(), 0);
    const Hwnd sizable =
        CreateWindowEx(0, kClass, "hints-sizable", WS_POPUP | WS_THICKFRAME, 60, 60, 320, 240, Hwnd(), 0, Hmodule(), 0);
    for (Hwnd w : {board, dialog, sizable}) ShowWindow(w, SW_SHOWNOACTIVATE);
    ASSERT_TRUE(pumpUntil([&] {
        for (const char* title : {"hints-board", "hints-dialog", "hints-sizable"})
            if (!x11test::viewable(probe, x11test::windowTitled(probe, title))) return false;
        return true;
    }));
    EXPECT_EQ(bounds("hints-board"), "650x520-650x520");
    EXPECT_EQ(bounds("hints-dialog"), "300x200-300x200");
    EXPECT_EQ(bounds("hints-sizable"), "none");

    // Resized by the program while it shows: the new size is told with the request.
    SetWindowPos(board, Hwnd(), 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_TRUE(pumpUntil([&] { return x11test::onScreen(probe, x11test::windowTitled(probe, "hints-board")).width() == 400; }));
    EXPECT_EQ(bounds("hints-board"), "400x300-400x300");
}

}  // namespace
