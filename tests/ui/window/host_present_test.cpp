// What a host hands the desktop: every message presents a window at most once, and only
// the areas it changed (a hover and its fade steps the button's rectangle, an anchored
// layout one picture however many elements it moved), and what the desktop shows stays
// the host's picture pixel for pixel. Attached windows and the shadow follow a move once.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/backend/headless/Headless.h"
#include "platform/win/win.h"
#include "ui/controls/ButtonElement.h"
#include "ui/controls/TextBoxElement.h"
#include "ui/core/HostTable.h"
#include "ui/core/ShadowWindow.h"
#include "ui/core/StateStyle.h"
#include "ui/core/UiLibrary.h"
#include "ui/core/WindowProperties.h"
#include "ui/support/HostDesktop.h"
#include "ui/support/PaintedElement.h"
#include "ui/support/TestElement.h"
#include "ui/window/HostWindow.h"

namespace sonivex::testing {
namespace {

using namespace platform;

// The presents of one handled message.
struct Handled {
    UINT message = 0;
    // The growth of the host's present count across the dispatch, so it is a difference and not a
    // running total.
    int presents = 0;
    std::vector<Rect> areas;
};

// One host object serves a whole test. Tests that loop over the host kinds create its window,
// destroy it at the end of the pass and create it again, so counts have to be taken relative to a
// value read within the pass.
class HostPresent : public HostDesktop {
protected:
    Hwnd makeHost(int layered, int width = 650, int height = 520) {
        HostCreateArgs args;
        args.x = 0, args.y = 0, args.width = width, args.height = height;
        args.backgroundColor = 0x303030;
        args.layered = layered;
        const Hwnd w = host.create(args);
        // The first show is handled here, so its presents are over before a test starts counting.
        pump();
        return w;
    }
    // Creates the button in the member `window`, which therefore has to be assigned first. The
    // result is the button's index, and the tests take anything above 0 as success.
    int button(ButtonElement& b, Rect r) {
        TextButtonArgs args;
        args.left = r.left, args.top = r.top, args.width = r.width(), args.height = r.height();
        args.caption = "OK";
        return b.createTextButton(window, args);
    }
    // Handles, one message at a time, everything that comes up in `ms` of virtual time
    // (timers at their moments), noting what each message presented of the host.
    std::vector<Handled> handleFor(std::uint64_t ms) {
        std::vector<Handled> log;
        // Taking the areas also empties the list, so this drops what earlier work presented and
        // the first entry holds its own areas alone.
        headless::takePresentedAreas(window);
        const std::uint64_t end = clock_->nowMs() + ms;
        for (;;) {
            MSG m;
            // The null window filter takes messages of other windows too. They are logged as well,
            // with whatever the host presented while they were handled.
            if (PeekMessage(&m, Hwnd(), 0, 0, PM_REMOVE)) {
                const int before = headless::presentCount(window);
                TranslateMessage(&m);
                DispatchMessage(&m);
                log.push_back({m.message, headless::presentCount(window) - before, headless::takePresentedAreas(window)});
                continue;
            }
            // The end is checked only once the queue is empty, so messages already waiting at that
            // moment are still handled and logged.
            if (clock_->nowMs() >= end) break;
            // Nothing else in this loop waits for time to pass. The subtraction cannot wrap,
            // because the line above has already left the loop when the clock reached the end.
            MsgWaitForCondition(nullptr, static_cast<DWORD>(end - clock_->nowMs()));
        }
        return log;
    }
    // Whether the desktop shows exactly the host's picture.
    bool desktopShowsTheHost() {
        const Surface* shown = headless::shownPicture(window);
        const Surface* picture = GetWindowSurface(window);
        // The sizes are compared before the pixels: this form of std::equal reads as many pixels
        // from the second picture as the first one has. A missing picture on either side counts as
        // a mismatch.
        return shown && picture && shown->width == picture->width && shown->height == picture->height &&
               std::equal(shown->pixels.begin(), shown->pixels.end(), picture->pixels.begin());
    }
    // Shared edges count as inside, so a present of exactly the outer rectangle passes.
    static bool inside(const Rect& inner, const Rect& outer) {
        return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
               inner.bottom <= outer.bottom;
    }

    HostWindow host;
    // Set by each test before it calls button, handleFor or desktopShowsTheHost, which all work on
    // this window.
    Hwnd window;
};

struct HostKind {
    const char* name;
    int layered;
};

// The tests that loop over this table demand the same present counts and areas from both kinds;
// the name shows up in the trace of a failure.
constexpr HostKind kHostKinds[] = {{"layered", 1}, {"plain", 0}};

TEST_F(HostPresent, AHoverAndEveryFadeStepPresentTheButtonsRectangleOnce) {
    for (const HostKind& kind : kHostKinds) {
        SCOPED_TRACE(kind.name);
        window = makeHost(kind.layered);
        ButtonElement buttons[6];
        const Rect target{200, 150, 300, 180};
        ASSERT_GT(button(buttons[0], target), 0);
        // The other five buttons lie in the column from x 20 to 120, with tops from 60 to 300, and
        // the target starts at x 200. None overlaps it, so a present that spilled onto a neighbour
        // would fail the inside check.
        for (int i = 1; i < 6; ++i) ASSERT_GT(button(buttons[i], {20, 60 * i, 120, 60 * i + 30}), 0);
        pump();
        ASSERT_TRUE(desktopShowsTheHost());

        // Both moves, to (210, 160) and (211, 160), stay within the target, so no other button is
        // entered.
        headless::mouseMove({target.left + 10, target.top + 10});
        headless::mouseMove({target.left + 11, target.top + 10});
        const std::vector<Handled> log = handleFor(600);
        int presents = 0, fadeSteps = 0;
        for (const Handled& h : log) {
            SCOPED_TRACE(h.message);
            EXPECT_LE(h.presents, 1);
            presents += h.presents;
            // Timer messages that presented nothing are passed over, so a timer that runs without
            // drawing cannot pass for a fade step.
            if (h.message == WM_TIMER && h.presents == 1) ++fadeSteps;
            for (const Rect& r : h.areas) EXPECT_TRUE(inside(r, target)) << r.left << "," << r.top << " " << r.right << "," << r.bottom;
        }
        EXPECT_GE(presents, 2);
        EXPECT_GE(fadeSteps, 1) << "the hover fades in";
        EXPECT_TRUE(desktopShowsTheHost());
        DestroyWindow(window);
    }
}

TEST_F(HostPresent, AMessageThatTouchesTwoElementsPresentsOnceWithBothAreas) {
    for (const HostKind& kind : kHostKinds) {
        SCOPED_TRACE(kind.name);
        window = makeHost(kind.layered);
        PaintedElement first, second;
        ASSERT_EQ(first.create(window, 0, {10, 10, 60, 40}), 1);
        ASSERT_EQ(second.create(window, 0, {400, 300, 480, 350}), 2);
        pump();
        // Both drawn anew without being shown; one message whose handling presents both.
        first.colour = 0xFFC04020, second.colour = 0xFF20C040;
        first.paint(0), second.paint(0);
        // This procedure belongs to a separate window. The two presents thus happen while a
        // message is being handled, but not one addressed to the host, and they must still be
        // joined into one.
        const WNDPROC presenter = MakeWndProc([&](Hwnd h, UINT m, WPARAM wp, LPARAM lp) {
            if (m == WM_USER) {
                first.ElementBase::present();
                second.ElementBase::present();
                return LRESULT{1};
            }
            return DefWindowProc(h, m, wp, lp);
        });
        const Hwnd sender = plainWindow({0, 0, 10, 10}, WS_POPUP);
        SetWindowLong(sender, GWL_WNDPROC, presenter);
        // Empties the list after the setup, so the comparison below sees just the areas of the one
        // message.
        headless::takePresentedAreas(window);
        const int before = headless::presentCount(window);
        SendMessage(sender, WM_USER, 0, 0);
        EXPECT_EQ(headless::presentCount(window), before + 1);
        // The areas stay two separate rectangles. Joined into their bounding box they would read
        // {10, 10, 480, 350} and cover a large part of the host that did not change.
        EXPECT_EQ(headless::takePresentedAreas(window), (std::vector<Rect>{{10, 10, 60, 40}, {400, 300, 480, 350}}));
        // Outside any message a present goes out at once.
        first.colour = 0xFF2040C0;
        first.paint(0);
        first.ElementBase::present();
        // One present came from the message and one from the direct call, which did not wait for a
        // message to end.
        EXPECT_EQ(headless::presentCount(window), before + 2);
        EXPECT_EQ(headless::takePresentedAreas(window), (std::vector<Rect>{{10, 10, 60, 40}}));
        EXPECT_TRUE(desktopShowsTheHost());
        // The window goes before its procedure is released, since destroying it still sends it
        // messages.
        DestroyWindow(sender);
        ReleaseCallable(presenter);
        DestroyWindow(window);
    }
}

TEST_F(HostPresent, AnAnchoredResizePresentsAsOftenWhateverTheNumberOfElements) {
    for (const HostKind& kind : kHostKinds) {
        std::vector<int> presentsPerResize;
        for (int count : {1, 8}) {
            SCOPED_TRACE(std::string(kind.name) + ", " + std::to_string(count) + " elements");
            window = makeHost(kind.layered, 400, 300);
            // Built at its full size, so no element changes its address after it has been created
            // in the host.
            std::vector<TestElement> elements(static_cast<std::size_t>(count));
            SendMessage(window, EVT_LAYOUT_BEGIN, 0, 0);
            for (int i = 0; i < count; ++i) {
                TestElement& e = elements[static_cast<std::size_t>(i)];
                ASSERT_EQ(e.create(window, 0, {10 + 30 * i, 20, 30 + 30 * i, 60}), i + 1);
                ElementAnchors& a = hostTable().recordOfWindow(window)->element(i + 1)->anchors;
                // The flags are set before EVT_LAYOUT_ADD registers the element. With all four
                // set, its position and size follow the window in proportion.
                a.anchorX = a.anchorY = a.anchorWidth = a.anchorHeight = 1;
                SendMessage(window, EVT_LAYOUT_ADD, static_cast<WPARAM>(i + 1), 0);
            }
            pump();
            const int before = headless::presentCount(window);
            // Doubles both sides of the 400 x 300 window.
            MoveWindow(window, 0, 0, 800, 600, 1);
            pump();
            presentsPerResize.push_back(headless::presentCount(window) - before);
            // With 8 elements the last one starts at 10 + 30 * 7 = 220 and must end at 440; with
            // one element 10 becomes 20. This proves that the layout ran, so the equal counts
            // below are not those of a resize that moved nothing.
            EXPECT_EQ(elements.back().getHostRect().left, 2 * (10 + 30 * (count - 1))) << "laid out";
            EXPECT_TRUE(desktopShowsTheHost());
            DestroyWindow(window);
        }
        SCOPED_TRACE(kind.name);
        EXPECT_LE(presentsPerResize[0], 3);
        // Entry 0 is the run with one element and entry 1 the run with eight. A present for each
        // moved element would make the second larger.
        EXPECT_EQ(presentsPerResize[1], presentsPerResize[0]);
    }
}

// The library is started after the desktop fixture and freed before it, so the desktop is there
// for as long as the library is in use.
class HostWithLibrary : public HostPresent {
protected:
    void SetUp() override {
        HostPresent::SetUp();
        initUiLibrary();
    }
    void TearDown() override {
        freeUiLibrary();
        HostPresent::TearDown();
    }
    static int moves(const std::vector<UINT>& heard) {
        int n = 0;
        // The comparison adds 1 for each match, so other messages the window heard do not count.
        for (UINT m : heard) n += m == WM_WINDOWPOSCHANGED;
        return n;
    }
};

TEST_F(HostWithLibrary, AttachedWindowsAndTheShadowFollowAMoveOnce) {
    window = host.create({100, 100, 400, 300}, "host");
    ASSERT_TRUE(window);
    const Hwnd attached = recordingWindow({0, 0, 30, 20});
    hostTable().recordOfWindow(window)->attachedWindows.push_back({attached, 0, 10, -25});
    setElementStyle(host, {.size = 6, .mode = 1, .normalColor = 0xFF2060C0u, .redraw = 0});
    host.skin(nullptr, true);
    const Hwnd shadow(GetProp(window, prop::Yyck_yyWxck));
    ASSERT_TRUE(shadow);
    int shadowMoves = 0;
    // Kept so that the counter can pass each message on, leaving the shadow's behaviour unchanged,
    // and so that it can be put back at the end.
    const WNDPROC previous(GetWindowLong(shadow, GWL_WNDPROC));
    const WNDPROC counter = MakeWndProc([&](Hwnd h, UINT m, WPARAM wp, LPARAM lp) {
        if (m == WM_WINDOWPOSCHANGED) ++shadowMoves;
        return CallWindowProc(previous, h, m, wp, lp);
    });
    SetWindowLong(shadow, GWL_WNDPROC, counter);
    // Drops what the attached window heard during the setup, leaving the messages of the move
    // below.
    heard(attached).clear();

    MoveWindow(window, 200, 150, 300, 200, 1);
    EXPECT_EQ(moves(heard(attached)), 1);
    // The host's move handling places the shadow once; the skin refresh that the new
    // geometry asks for places it again, where it already is.
    EXPECT_EQ(shadowMoves, 2);
    Rect r;
    GetWindowRect(attached, &r);
    // The host's new corner (200, 150) plus the offsets 10 and -25 gives (210, 125); the size
    // stays 30 x 20.
    EXPECT_EQ(r, (Rect{210, 125, 240, 145}));
    // The shadow still exists here. It must have its own procedure back before the counter is
    // released, or its next message would call a released routine.
    SetWindowLong(shadow, GWL_WNDPROC, previous);
    ReleaseCallable(counter);
}

// A keystroke changes the text, the caret and the scroll bar: one present of the box.
TEST_F(HostWithLibrary, AKeystrokePresentsTheTextBoxOnce) {
    window = makeHost(1);
    TextBoxElement box;
    std::string text = "1";
    // Builds 30 lines of one digit each, more than the box is meant to show at once. None holds an
    // 'x', so finding one later proves that the key arrived.
    for (int i = 2; i <= 30; ++i) text += "\r\n" + std::to_string(i % 10);
    const int index = box.create(window, {.left = 40, .top = 40, .width = 200, .height = 120, .text = text, .multiLine = 1});
    ASSERT_GT(index, 0);
    const Rect boxRect = box.getHostRect();
    SetForegroundWindow(window);
    headless::click({boxRect.left + 30, boxRect.top + 10});
    // Handles the click and the focus change, so their presents do not count towards the
    // keystroke.
    handleFor(50);
    ASSERT_EQ(host.focusedElement(), index);
    headless::keyDown('X', "x");
    headless::keyUp('X');
    const std::vector<Handled> log = handleFor(30);
    int presents = 0;
    for (const Handled& h : log) {
        SCOPED_TRACE(h.message);
        EXPECT_LE(h.presents, 1);
        presents += h.presents;
        for (const Rect& r : h.areas) EXPECT_TRUE(inside(r, boxRect));
    }
    // The total over all messages of the keystroke, so the present may come with any one of them
    // but not be repeated by another.
    EXPECT_EQ(presents, 1);
    EXPECT_NE(box.caption().find('x'), std::string::npos);
    EXPECT_TRUE(desktopShowsTheHost());
}

}  // namespace
}  // namespace sonivex::testing
