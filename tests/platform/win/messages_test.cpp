// Message order of creation and destruction, sent against posted messages, nested loops,
// subclassing, properties and bad use.
#include <algorithm>
#include <thread>

#include "WinFixture.h"
#include "platform/gdi/gdi.h"

namespace wintest {
namespace {

using Strings = std::vector<std::string>;

class Messages : public WinFixture {};

TEST_F(Messages, CreationSendsCreateBeforeAnyChildAndShowsVisibleWindows) {
    react = [this](Hwnd h, UINT m, WPARAM, LPARAM, LRESULT*) {
        // A child made while the parent handles WM_CREATE: the parent's create message came first.
        if (m == WM_CREATE && names_[h.value] == "top") make("child", {1, 1, 5, 5}, WS_CHILD | WS_VISIBLE, 0, h);
        return false;
    };
    Hwnd top = make("top", {10, 10, 110, 60});
    ASSERT_TRUE(top);
    EXPECT_EQ(seen({WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW, WM_ACTIVATE, WM_SETFOCUS}),
              (Strings{"top:NCCREATE", "top:CREATE", "child:NCCREATE", "child:CREATE", "child:SIZE", "child:MOVE",
                       "child:SHOWWINDOW", "top:SIZE", "top:MOVE", "top:SHOWWINDOW", "top:ACTIVATE",
                       "top:SETFOCUS"}));
    EXPECT_EQ(GetActiveWindow(), top);
    EXPECT_EQ(GetFocus(), top);
}

TEST_F(Messages, CreateRefusalDestroysTheWindow) {
    react = [](Hwnd, UINT m, WPARAM, LPARAM, LRESULT* r) {
        if (m != WM_CREATE) return false;
        *r = -1;
        return true;
    };
    EXPECT_FALSE(make("refused", {0, 0, 10, 10}));
    EXPECT_EQ(seen({WM_CREATE, WM_DESTROY, WM_NCDESTROY}),
              (Strings{"refused:CREATE", "refused:DESTROY", "refused:NCDESTROY"}));
    EXPECT_FALSE(FindWindow("LogWindow", nullptr));
}

TEST_F(Messages, DestructionGoesParentFirstThenNcDestroyAfterTheChildren) {
    Hwnd top = make("top", {0, 0, 100, 100});
    Hwnd child = make("child", {0, 0, 50, 50}, WS_CHILD | WS_VISIBLE, 0, top);
    make("grandchild", {0, 0, 10, 10}, WS_CHILD | WS_VISIBLE, 0, child);
    Hwnd owned = make("owned", {0, 0, 10, 10}, WS_POPUP | WS_VISIBLE, 0, top);
    clearLog();
    ASSERT_TRUE(DestroyWindow(top));
    EXPECT_EQ(seen({WM_DESTROY, WM_NCDESTROY}),
              (Strings{"owned:DESTROY", "owned:NCDESTROY", "top:DESTROY", "child:DESTROY", "grandchild:DESTROY",
                       "grandchild:NCDESTROY", "child:NCDESTROY", "top:NCDESTROY"}));
    EXPECT_FALSE(IsWindow(top));
    EXPECT_FALSE(IsWindow(child));
    EXPECT_FALSE(IsWindow(owned));
}

TEST_F(Messages, DestroyingFromInsideTheOwnProcedureIsSafe) {
    int afterDestroy = 0;
    react = [&](Hwnd h, UINT m, WPARAM, LPARAM, LRESULT*) {
        if (m == WM_USER) {
            EXPECT_TRUE(DestroyWindow(h));
            // The procedure still runs to its end; the window is gone for everyone else.
            afterDestroy = IsWindow(h) ? 1 : 2;
            return true;
        }
        if (m == WM_NCDESTROY) DestroyWindow(h);  // again, as teardown code may do
        return false;
    };
    Hwnd w = make("w", {0, 0, 10, 10});
    EXPECT_EQ(SendMessage(w, WM_USER, 0, 0), 0);
    EXPECT_EQ(afterDestroy, 2);
    EXPECT_EQ(seen({WM_DESTROY, WM_NCDESTROY}), (Strings{"w:DESTROY", "w:NCDESTROY"}));
}

TEST_F(Messages, BadUseGetsTheWin32Answer) {
    Hwnd w = make("w", {0, 0, 10, 10});
    DestroyWindow(w);
    clearLog();
    struct Case {
        const char* name;
        std::intptr_t result;
        std::intptr_t expected;
    };
    const Case cases[] = {
        {"send to a destroyed window", SendMessage(w, WM_USER, 1, 2), 0},
        {"post to a destroyed window", PostMessage(w, WM_USER, 1, 2), 0},
        {"destroy twice", DestroyWindow(w), 0},
        {"property of a destroyed window", GetProp(w, "Fc_lbID"), 0},
        {"set property on a destroyed window", SetProp(w, "Fc_lbID", 3), 0},
        {"kill a timer that does not exist", KillTimer(Hwnd(), 424242), 0},
        {"kill a window timer of a destroyed window", KillTimer(w, 768), 0},
        {"timer on a destroyed window", SetTimer(w, 1, 10, 0), 0},
        {"hotkey on a destroyed window", RegisterHotkey(w, HOTKEY_CTRL, 'A'), 0},
        {"window handle 0 is no window", IsWindow(Hwnd()), 0},
        {"handle never given", IsWindow(Hwnd(99999)), 0},
        {"text of a destroyed window", GetWindowTextLength(w), 0},
        {"move a destroyed window", MoveWindow(w, 0, 0, 5, 5, 1), 0},
        {"unknown class", CreateWindowEx(0, "NoSuchClass", "", 0, 0, 0, 1, 1, Hwnd(), 0, Hmodule(), 0).raw(), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.result, c.expected) << c.name;
    EXPECT_EQ(pump(), 0);
    EXPECT_TRUE(log_.empty());
}

TEST_F(Messages, SentMessagesRunAtOncePostedOnesInOrderWhenTheLoopGetsThem) {
    Hwnd w = make("w", {0, 0, 10, 10});
    react = [](Hwnd, UINT m, WPARAM wp, LPARAM, LRESULT* r) {
        if (m != WM_USER) return false;
        *r = wp * 2;
        return true;
    };
    clearLog();
    PostMessage(w, WM_USER + 1, 0, 0);
    EXPECT_EQ(SendMessage(w, WM_USER, 21, 0), 42);
    PostMessage(w, WM_USER + 2, 0, 0);
    EXPECT_EQ(seen(), (Strings{"w:USER"}));
    pump();
    EXPECT_EQ(seen(), (Strings{"w:USER", "w:USER1", "w:USER2"}));
}

// A hotkey press is a sound the user waits for: it is answered before the work that was
// waiting when it came (what the program posted to itself, such as a window's first
// picture and the start-up's next steps, and other input), then that work runs in its
// own order.
TEST_F(Messages, AHotkeyPressIsAnsweredBeforeTheWorkWaitingWhenItCame) {
    Hwnd w = make("w", {0, 0, 10, 10});
    ASSERT_NE(RegisterHotkey(w, HOTKEY_CTRL, 'K'), 0);
    pump();
    clearLog();
    PostMessage(w, WM_PAINT, 0, 0);
    PostMessage(w, WM_USER + 1, 0, 0);
    platform::headless::click({5, 5});
    platform::headless::pressHotkey(HOTKEY_CTRL, 'K');
    PostMessage(w, WM_USER + 2, 0, 0);
    pump();
    EXPECT_EQ(seen({WM_HOTKEY, WM_PAINT, WM_USER + 1, WM_USER + 2, WM_LBUTTONDOWN, WM_LBUTTONUP}),
              (Strings{"w:HOTKEY", "w:PAINT", "w:USER1", "w:USER2", "w:LDOWN", "w:LUP"}));

    // A loop that looks only at some messages is given a press only when it asks for it.
    clearLog();
    platform::headless::pressHotkey(HOTKEY_CTRL, 'K');
    PostMessage(w, WM_USER + 1, 0, 0);
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, Hwnd(), WM_USER, WM_USER + 2, PM_REMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 1));
    pump();
    EXPECT_EQ(seen({WM_HOTKEY}), (Strings{"w:HOTKEY"}));
}

// The main thread pauses only between an animation's frames, inside a message's
// handling; a hotkey press that comes meanwhile cuts the pauses short, and is answered
// right after that handling, before the work that waited with it.
TEST_F(Messages, AHotkeyPressCutsAnAnimationsPausesShort) {
    Hwnd w = make("w", {0, 0, 10, 10});
    ASSERT_NE(RegisterHotkey(w, HOTKEY_CTRL, 'K'), 0);
    pump();
    clearLog();
    std::vector<DWORD> pauses;
    react = [&](Hwnd, UINT m, WPARAM, LPARAM, LRESULT*) {
        if (m != WM_USER) return false;
        for (int frame = 1; frame <= 6; ++frame) {
            if (frame == 4) platform::headless::pressHotkey(HOTKEY_CTRL, 'K');
            const DWORD before = GetTickCount();
            Sleep(40);
            pauses.push_back(GetTickCount() - before);
        }
        return true;
    };
    PostMessage(w, WM_USER, 0, 0);
    PostMessage(w, WM_USER + 1, 0, 0);
    pump();
    EXPECT_EQ(pauses, (std::vector<DWORD>{40, 40, 40, 0, 0, 0}));
    EXPECT_EQ(seen({WM_USER, WM_USER + 1, WM_HOTKEY}), (Strings{"w:USER", "w:HOTKEY", "w:USER1"}));
}

TEST_F(Messages, WorkerThreadsPostAndSendOntoTheMainThread) {
    Hwnd w = make("w", {0, 0, 10, 10});
    std::thread::id handledOn;
    react = [&](Hwnd, UINT m, WPARAM wp, LPARAM, LRESULT* r) {
        if (m != WM_USER && m != WM_USER + 1) return false;
        handledOn = std::this_thread::get_id();
        *r = wp + 1;
        return true;
    };
    LRESULT sent = 0;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        PostMessage(w, WM_USER + 1, 0, 0);
        sent = SendMessage(w, WM_USER, 9, 0);  // blocks until the main thread answers
        done = true;
        WakeMessageLoop();
    });
    while (!done) {
        MsgWaitForCondition([&] { return done.load(); }, INFINITE);
        pump();
    }
    worker.join();
    pump();
    EXPECT_EQ(sent, 10);
    EXPECT_EQ(handledOn, std::this_thread::get_id());
    // The post and the send come from one thread but travel apart: both arrive, in either order.
    Strings got = seen({WM_USER, WM_USER + 1});
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (Strings{"w:USER", "w:USER1"}));
}

TEST_F(Messages, NestedLoopsFromAHandlerAndQuit) {
    Hwnd w = make("w", {0, 0, 10, 10});
    int depth = 0;
    react = [&](Hwnd h, UINT m, WPARAM wp, LPARAM, LRESULT*) {
        if (m != WM_USER) return false;
        ++depth;
        if (wp < 2) {
            // A nested loop inside the handler sees the messages posted from inside it.
            PostMessage(h, WM_USER, wp + 1, 0);
            pump();
        }
        return true;
    };
    PostMessage(w, WM_USER, 0, 0);
    PostQuitMessage(7);
    MSG m;
    int got = 0;
    while (GetMessage(&m, Hwnd(), 0, 0)) {
        DispatchMessage(&m);
        ++got;
    }
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 7);
    EXPECT_EQ(got, 1);
    EXPECT_EQ(depth, 3);
}

TEST_F(Messages, SubclassingSeesSentAndPostedMessagesAndForwards) {
    Hwnd w = make("w", {0, 0, 10, 10});
    std::vector<UINT> sub;
    WNDPROC previous = 0;
    WNDPROC mine = MakeWndProc([&](Hwnd h, UINT m, WPARAM wp, LPARAM lp) {
        sub.push_back(m);
        return CallWindowProc(previous, h, m, wp, lp);
    });
    previous = SetWindowLong(w, GWL_WNDPROC, mine);
    EXPECT_NE(previous, 0);
    EXPECT_EQ(GetWindowLong(w, GWL_WNDPROC), mine);
    SetProp(w, "Fc_hProc", previous);
    clearLog();
    SendMessage(w, WM_USER, 0, 0);
    PostMessage(w, WM_USER + 1, 0, 0);
    pump();
    EXPECT_EQ(sub, (std::vector<UINT>{WM_USER, WM_USER + 1}));
    EXPECT_EQ(seen(), (Strings{"w:USER", "w:USER1"}));
    EXPECT_EQ(SetWindowLong(w, GWL_WNDPROC, GetProp(w, "Fc_hProc")), mine);
    ReleaseCallable(mine);
}

TEST_F(Messages, PropertiesTextAndStyles) {
    Hwnd w = make("标题", {0, 0, 10, 10});
    EXPECT_EQ(GetProp(w, "Fc_lbID"), 0);
    SetProp(w, "Fc_lbID", 5);
    SetProp(w, "Fcsx_gycj", std::intptr_t(1) << 40);  // pointer-wide values survive
    EXPECT_EQ(GetProp(w, "Fc_lbID"), 5);
    EXPECT_EQ(GetProp(w, "Fcsx_gycj"), std::intptr_t(1) << 40);
    EXPECT_EQ(RemoveProp(w, "Fc_lbID"), 5);
    EXPECT_EQ(GetProp(w, "Fc_lbID"), 0);

    EXPECT_EQ(GetWindowText(w), "标题");
    EXPECT_EQ(GetWindowTextLength(w), 4);  // GBK bytes
    SetWindowText(w, "新");
    char buf[8];
    EXPECT_EQ(SendMessage(w, WM_GETTEXT, sizeof buf, reinterpret_cast<LPARAM>(buf)), 2);
    EXPECT_EQ(std::string(buf), "新");

    SetWindowLong(w, GWL_EXSTYLE, GetWindowLong(w, GWL_EXSTYLE) | WS_EX_LAYERED | WS_EX_TOOLWINDOW);
    EXPECT_EQ(GetWindowLong(w, GWL_EXSTYLE) & (WS_EX_LAYERED | WS_EX_TOOLWINDOW), WS_EX_LAYERED | WS_EX_TOOLWINDOW);
}

TEST_F(Messages, FindWindowExWalksTopLevelsInZOrderByClassAndTitle) {
    Hwnd a = make("a", {0, 0, 10, 10});
    Hwnd b = make("b", {0, 0, 10, 10});
    Hwnd a2 = make("a", {0, 0, 10, 10});
    Hwnd kid = make("kid", {0, 0, 5, 5}, WS_CHILD, 0, b);
    EXPECT_EQ(FindWindowEx(Hwnd(), Hwnd(), "logwindow", "a"), a2);  // class without case, topmost first
    EXPECT_EQ(FindWindowEx(Hwnd(), a2, "LogWindow", "a"), a);
    EXPECT_EQ(FindWindowEx(Hwnd(), a, "LogWindow", "a"), Hwnd());
    EXPECT_EQ(FindWindowEx(b, Hwnd(), nullptr, nullptr), kid);
    EXPECT_EQ(FindWindowEx(Hwnd(), Hwnd(), "Other", nullptr), Hwnd());
    EXPECT_EQ(GetParent(kid), b);
    EXPECT_EQ(GetAncestor(kid, GA_ROOT), b);
}

TEST_F(Messages, ClassesRefuseDuplicatesAndUnregisterOnlyWhenUnused) {
    WNDCLASSEX wc;
    wc.lpszClassName = "LOGWINDOW";
    EXPECT_EQ(RegisterClassEx(wc), 0u);
    Hwnd w = make("w", {0, 0, 10, 10});
    EXPECT_FALSE(UnregisterClass("LogWindow", Hmodule()));
    Hcursor hand = LoadCursor(Hmodule(), IDC_HAND);
    SetClassLong(w, GCL_HCURSOR, hand.raw());
    Hwnd other = make("other", {0, 0, 10, 10});
    EXPECT_EQ(GetClassLong(other, GCL_HCURSOR), hand.raw());  // the class, not the window
    DestroyWindow(w);
    DestroyWindow(other);
    EXPECT_TRUE(UnregisterClass("LogWindow", Hmodule()));
}

TEST_F(Messages, ChildWindowsOfOtherHelpersMoveReparentAndHide) {
    Hwnd top = make("top", {100, 100, 300, 300});
    Hwnd engine = make("engine", {0, 0, 0, 0}, WS_CHILD, 0, top);
    EXPECT_FALSE(IsWindowVisible(engine));
    EXPECT_TRUE(MoveWindow(engine, 5, 6, 0, 0, 0));
    Rect r;
    GetWindowRect(engine, &r);
    EXPECT_EQ(r, (Rect{105, 106, 105, 106}));
    ShowWindow(engine, SW_SHOWNA);
    EXPECT_TRUE(IsWindowVisible(engine));
    Hwnd other = make("other", {0, 0, 50, 50});
    EXPECT_EQ(SetParent(engine, other), top);
    EXPECT_EQ(GetParent(engine), other);
    GetWindowRect(engine, &r);
    EXPECT_EQ(r, (Rect{105, 106, 105, 106}));  // the window stays where it was on screen
    ShowWindow(other, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(engine));

    // A bound window takes the child style before it gets its parent.
    Hwnd form = make("form", {300, 300, 340, 340});
    SetWindowLong(form, GWL_STYLE, (GetWindowLong(form, GWL_STYLE) & ~WS_POPUP) | WS_CHILD);
    GetWindowRect(form, &r);
    EXPECT_EQ(r, (Rect{300, 300, 340, 340}));
    SetParent(form, top);
    GetWindowRect(form, &r);
    EXPECT_EQ(r, (Rect{300, 300, 340, 340}));
    EXPECT_EQ(GetAncestor(form, GA_ROOT), top);
}

// MoveWindow(..., FALSE) (attached windows following their owner) must not queue a
// repaint of its own; with TRUE a size change invalidates the window.
TEST_F(Messages, MoveWindowRepaintsOnlyWhenAsked) {
    struct Case {
        const char* name;
        Rect to;
        BOOL repaint;
        bool invalid;
    };
    const Case cases[] = {
        {"resize without repaint", {0, 0, 60, 60}, 0, false},
        {"resize with repaint", {0, 0, 70, 70}, 1, true},
        {"move only, with repaint", {5, 5, 75, 75}, 1, false},
    };
    Hwnd w = make("w", {0, 0, 50, 50});
    for (const Case& c : cases) {
        pump();  // paints what is pending
        ASSERT_FALSE(GetUpdateRect(w, nullptr, 0)) << c.name;
        EXPECT_TRUE(MoveWindow(w, c.to.left, c.to.top, c.to.width(), c.to.height(), c.repaint)) << c.name;
        EXPECT_EQ(GetUpdateRect(w, nullptr, 0) != 0, c.invalid) << c.name;
    }
}

TEST_F(Messages, ShowWindowSendsMessagesOnlyForChangesAndActivatesOnlyWhenAsked) {
    Hwnd main = make("main", {0, 0, 10, 10});
    Hwnd w = make("w", {0, 0, 10, 10}, WS_POPUP);
    struct Case {
        const char* name;
        int cmd;
        BOOL wasVisible;
        Strings expected;
        Hwnd active;
    };
    const Case cases[] = {
        {"hide a hidden window", SW_HIDE, 0, {}, main},
        {"show without activating", SW_SHOWNA, 0, {"w:SHOWWINDOW", "w:POSCHANGING", "w:POSCHANGED"}, main},
        {"show a shown window", SW_SHOWNA, 1, {}, main},
        {"show and activate", SW_SHOW, 1, {"main:ACTIVATE", "w:ACTIVATE"}, w},
        {"hide the active window", SW_HIDE, 1, {"w:SHOWWINDOW", "w:POSCHANGING", "w:POSCHANGED", "w:ACTIVATE", "main:ACTIVATE"}, main},
    };
    for (const Case& c : cases) {
        clearLog();
        EXPECT_EQ(ShowWindow(w, c.cmd), c.wasVisible) << c.name;
        EXPECT_EQ(seen({WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_ACTIVATE}), c.expected) << c.name;
        EXPECT_EQ(GetActiveWindow(), c.active) << c.name;
    }
}

// A burst of painting makes and drops window-sized bitmaps, whose pixels are kept for the
// next of their size; a window that then stands still gives them back after a second.
TEST_F(Messages, PaintingMemoryGoesBackOnceNothingWasPaintedForASecond) {
    ReleaseSparePixels();
    auto paintBurst = [] { DeleteObject(CreateCompatibleBitmap(Hdc(), 400, 300)); };
    paintBurst();
    if (SparePixelBytes() == 0) GTEST_SKIP() << "no pixels are kept here (AddressSanitizer)";
    const std::size_t kept = 400u * 300u * 4u;
    EXPECT_EQ(MsgWaitForCondition(nullptr, 600), WAIT_TIMEOUT);
    EXPECT_EQ(SparePixelBytes(), kept) << "kept through a short pause";
    paintBurst();  // painting again starts the quiet second anew
    MsgWaitForCondition(nullptr, 600);
    EXPECT_EQ(SparePixelBytes(), kept) << "given back while painting went on";
    MsgWaitForCondition(nullptr, 600);
    EXPECT_EQ(SparePixelBytes(), 0u);
    // A bitmap made after that is whole and clear.
    const Hbitmap next = CreateCompatibleBitmap(Hdc(), 400, 300);
    const Surface* pixels = GetBitmapSurface(next);
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixels->width, 400);
    EXPECT_TRUE(std::all_of(pixels->pixels.begin(), pixels->pixels.end(), [](std::uint32_t p) { return p == 0; }));
    DeleteObject(next);
}

// What the next paint can make again is given up only once nothing was painted for
// kLayersQuietMs, once per quiet spell, and never by a loop nested in a message's handling
// (a paint may be drawing on what it would give up).
TEST_F(Messages, QuietHandlerRunsOnceAfterTheLongQuietAndOnlyFromTheOutermostLoop) {
    ScopedVirtualClock clock;
    const Hwnd waiter = make("waiter", {0, 0, 20, 20});
    react = [](Hwnd, UINT m, WPARAM, LPARAM, LRESULT*) {
        if (m == WM_USER) MsgWaitForCondition(nullptr, 5000);
        return false;
    };
    int released = 0;
    SetPaintQuietHandler([&] {
        ++released;
        DeleteObject(CreateCompatibleBitmap(Hdc(), 400, 300));  // what it drops is no painting
    });
    auto paintBurst = [] { DeleteObject(CreateCompatibleBitmap(Hdc(), 400, 300)); };
    paintBurst();
    MsgWaitForCondition(nullptr, kLayersQuietMs - 1000);
    EXPECT_EQ(released, 0) << "before the quiet time";
    paintBurst();  // painting again starts the quiet time anew
    MsgWaitForCondition(nullptr, kLayersQuietMs - 1000);
    EXPECT_EQ(released, 0) << "while painting went on";
    SendMessage(waiter, WM_USER, 0, 0);
    EXPECT_EQ(released, 0) << "from a loop nested in a message's handling";
    MsgWaitForCondition(nullptr, 10);
    EXPECT_EQ(released, 1) << "by the outermost loop, once past the time";
    MsgWaitForCondition(nullptr, 3 * kLayersQuietMs);
    EXPECT_EQ(released, 1) << "once per quiet spell";
    paintBurst();
    MsgWaitForCondition(nullptr, kLayersQuietMs + 10);
    EXPECT_EQ(released, 2) << "again after the next burst";
    SetPaintQuietHandler(nullptr);
}

}  // namespace
}  // namespace wintest
