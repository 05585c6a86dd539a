// The keyboard coming back from another program to a window whose box had it last, under a
// private Xvfb where the test plays the window manager: a window brought forward without a
// click hands the keyboard on to its box, while a click on the window itself keeps it there,
// whichever the program reads first, the click or the manager's focus that came with it.
#include <gtest/gtest.h>

// The window system first: the X headers define macros its names would trip on.
#include "platform/win/internal.h"
#include "platform/win/win.h"

#include "platform/backend/x11/ClassSuite.h"
#include "platform/backend/x11/x11_fixtures.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <functional>
#include <utility>

namespace {

using namespace platform;

// What the window manager does the moment the program takes in a click on the board.
std::function<void()> onMouseActivate;

class X11FocusHandoff : public x11test::ClassSuite {
protected:
    void SetUp() override {
        ClassSuite::SetUp();
        if (!x11Ready()) return;
        WNDCLASSEX wc;
        wc.lpszClassName = kBoardClass;
        wc.lpfnWndProc = MakeWndProc([](Hwnd h, UINT m, WPARAM wp, LPARAM lp) {
            if (m == WM_MOUSEACTIVATE && onMouseActivate) std::exchange(onMouseActivate, nullptr)();
            return DefWindowProc(h, m, wp, lp);
        });
        boardProc_ = wc.lpfnWndProc;
        RegisterClassEx(wc);
    }
    void TearDown() override {
        onMouseActivate = nullptr;
        ClassSuite::TearDown();
        if (boardProc_) ReleaseCallable(boardProc_);
    }
    static constexpr const char* kBoardClass = "X11FocusHandoffBoard";
    WNDPROC boardProc_ = 0;

    ::Window xwindow(Hwnd h) { return static_cast<::Window>(detail::state().backend->desktopWindowId(h)); }
    ::Window serverFocus() { return x11test::inputFocus(probe); }
    bool viewable(::Window xw) { return x11test::viewable(probe, xw); }
    // Whether `h` holds the keyboard, at the server and in the program, through 30 rounds of
    // its message loop after it first did: nothing the program still had to read moved it.
    bool keepsKeyboard(Hwnd h) {
        const auto holds = [&] { return serverFocus() == xwindow(h) && GetActiveWindow() == h; };
        if (!pumpUntil(holds)) return false;
        for (int round = 0; round < 30; ++round)
            if (pumpUntil([] { return false; }, 1), !holds()) return false;
        return true;
    }
};

TEST_F(X11FocusHandoff, AClickOnTheWindowKeepsTheKeyboardThereWhateverIsReadFirst) {
    if (!x11Ready()) return;
    struct Row {
        const char* name;
        bool click;         // the window clicked, else only given the focus by the manager
        bool clickFirst;    // the click reaches the program before the manager's focus
        bool boxTakesKeys;  // else the window itself keeps them
    };
    const Row rows[] = {
        {"given the focus alone", false, false, true},
        {"clicked, the focus read first", true, false, false},
        {"clicked, the click read before the focus came", true, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Hwnd board = CreateWindowEx(0, kBoardClass, "board", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, Hwnd(), 0, Hmodule(), 0);
        Hwnd box = CreateWindowEx(0, kClass, "box", WS_POPUP | WS_VISIBLE, 220, 0, 100, 100, board, 0, Hmodule(), 0);
        ASSERT_TRUE(board && box);
        ASSERT_TRUE(pumpUntil([&] { return viewable(xwindow(board)) && viewable(xwindow(box)); }));
        SetActiveWindow(box);
        ASSERT_TRUE(keepsKeyboard(box)) << "the box took no keyboard";
        // Another program takes it.
        const ::Window other = XCreateSimpleWindow(probe, DefaultRootWindow(probe), 0, 300, 100, 100, 0, 0, 0);
        XMapWindow(probe, other);
        XSync(probe, False);
        ASSERT_TRUE(pumpUntil([&] { return viewable(other); }));
        XSetInputFocus(probe, other, RevertToParent, CurrentTime);
        XSync(probe, False);
        ASSERT_TRUE(pumpUntil([&] { return GetActiveWindow() != box; })) << "the program never saw the keyboard go";

        // The board comes back: the manager's focus, and the click on it that brought it.
        const auto focusBoard = [&] { XSetInputFocus(probe, xwindow(board), RevertToParent, CurrentTime); };
        const auto clickBoard = [&] {
            XTestFakeMotionEvent(probe, DefaultScreen(probe), 50, 60, 0);
            XTestFakeButtonEvent(probe, 1, True, 0);
            XTestFakeButtonEvent(probe, 1, False, 0);
        };
        if (row.click && row.clickFirst) {
            // The program has read the click and takes it in when the manager's focus lands,
            // its news still to come.
            onMouseActivate = [&] {
                focusBoard();
                XSync(probe, False);
            };
            clickBoard();
        } else {
            focusBoard();
            if (row.click) clickBoard();
        }
        XSync(probe, False);
        EXPECT_TRUE(keepsKeyboard(row.boxTakesKeys ? box : board))
            << "the keyboard went to " << (serverFocus() == xwindow(box) ? "the box" : "another window");

        DestroyWindow(box);
        DestroyWindow(board);
        XDestroyWindow(probe, other);
        XSync(probe, False);
    }
}

}  // namespace
