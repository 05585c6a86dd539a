// The private messages a host answers, and the anchor layout they drive.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/win/Callables.h"
#include "platform/win/win.h"
#include "ui/core/HostTable.h"
#include "ui/core/ModuleGlobals.h"
#include "ui/support/HostDesktop.h"
#include "ui/support/TestElement.h"
#include "ui/window/HostWindow.h"

namespace sonivex {
namespace {

using namespace platform;
using testing::RecordingRoutine;
using testing::TestElement;

// Starts each test with a 400 x 300 host holding two elements, `a` at index 1 and `b` at index 2.
// The tests name them by these numbers in their messages.
class HostPrivate : public testing::HostDesktop {
protected:
    void SetUp() override {
        HostDesktop::SetUp();
        HostCreateArgs args;
        args.x = 0, args.y = 0, args.width = 400, args.height = 300;
        args.backgroundColor = 0x112233;
        args.opacity = 200;
        w = host.create(args);
        ASSERT_TRUE(w);
        ASSERT_EQ(a.create(w, 0, {10, 20, 110, 70}), 1);
        ASSERT_EQ(b.create(w, 0, {200, 20, 300, 70}), 2);
    }
    // Looks the record up anew on each call and does not check it, so the index has to name an
    // existing element.
    ElementRecord& rec(int i) { return *hostTable().recordOfWindow(w)->element(i); }

    HostWindow host;
    Hwnd w;
    TestElement a, b;
};

TEST_F(HostPrivate, QueriesAndSettersAnswerAsTheHostKeepsThem) {
    EXPECT_EQ(SendMessage(w, MSG_HOST_GET_BACK_COLOR, 0, 0), 0x112233);
    EXPECT_EQ(SendMessage(w, MSG_HOST_GET_OPACITY, 0, 0), 200);
    EXPECT_EQ(SendMessage(w, MSG_HOST_SET_FOCUS, 2, 0), 1);
    EXPECT_EQ(SendMessage(w, MSG_HOST_SET_FOCUS, 9, 0), 0);  // no element 9
    // Still 2: the refused request for element 9 left the focus where it was.
    EXPECT_EQ(SendMessage(w, MSG_HOST_GET_FOCUS, 0, 0), 2);
    EXPECT_EQ(SendMessage(w, MSG_HOST_GET_FOCUSED, 0, 0), 2);
    // Writing the focus tells no element.
    a.clearLog();
    b.clearLog();
    SendMessage(w, MSG_HOST_SET_FOCUSED, 1, 0);
    EXPECT_EQ(SendMessage(w, MSG_HOST_GET_FOCUS, 0, 0), 1);
    // Counts cannot be negative, so a sum of 0 means that neither message was heard.
    EXPECT_EQ(a.countOf(WM_SETFOCUS) + b.countOf(WM_KILLFOCUS), 0);
    SendMessage(w, MSG_HOST_SET_HOVER, 2, 0);
    EXPECT_EQ(SendMessage(w, MSG_HOST_GET_HOVER, 0, 0), 2);
    EXPECT_EQ(SendMessage(w, EVT_GET_HOVER_ELEMENT, 0, 0), 2);
    EXPECT_EQ(SendMessage(w, EVT_CURSOR_QUERY, 0, 0), 0);
    EXPECT_EQ(SendMessage(w, EVT_GET_OBJECT_POINTER, 0, 0), host.getObjectPointer());
    // The event text is copied in and handed out as the host's own characters.
    SendMessage(w, EVT_SET_EVENT_TEXT, putScratchText("hello"), 0);
    EXPECT_EQ(host.eventText(), "hello");
    // A text anywhere else is not read: the number could name any memory.
    const std::string elsewhere = "elsewhere";
    EXPECT_EQ(SendMessage(w, EVT_SET_EVENT_TEXT, reinterpret_cast<WPARAM>(elsewhere.c_str()), 0), 0);
    EXPECT_EQ(host.eventText(), "hello");
    EXPECT_STREQ(reinterpret_cast<const char*>(SendMessage(w, EVT_GET_EVENT_TEXT, 0, 0)), "hello");
}

TEST_F(HostPrivate, ARedrawRequestMakesTheNextPaintFull) {
    // The request itself draws nothing. It sets the pending mark, which the next full paint uses
    // up.
    EXPECT_EQ(SendMessage(w, MSG_HOST_REDRAW, 0, 0), 0);
    EXPECT_EQ(host.repaintPending(), 1);
    const int before = host.fullRedraws();
    SendMessage(w, WM_PAINT, 0, HOST_PAINT_FULL);
    EXPECT_EQ(host.fullRedraws(), before + 1);
    EXPECT_EQ(host.repaintPending(), 0);
    SendMessage(w, WM_PAINT, 0, HOST_PAINT_FULL);  // nothing pending: only a copy
    EXPECT_EQ(host.fullRedraws(), before + 1);
}

TEST_F(HostPrivate, RoutinesAreTakenOnlyFromThisProcesssRegistry) {
    RecordingRoutine hook(0, 16), stay(0, 5);
    // A number that names no registered routine is refused and changes nothing.
    EXPECT_EQ(SendMessage(w, EVT_DRAW_HOOK, 0x41414141, 0), 0);
    // With both parameters 0 the message is a query. Its answer of 0 shows that the refused number
    // was not stored, and the same query further down returns the accepted handle.
    EXPECT_EQ(SendMessage(w, EVT_DRAW_HOOK, 0, 0), 0);
    EXPECT_EQ(SendMessage(w, EVT_SET_MOUSE_STAY_HANDLER, 0x41414141, 0), 0);
    EXPECT_EQ(host.mouseStayHandler(), 0);
    SendMessage(w, EVT_DRAW_HOOK, static_cast<WPARAM>(hook.handle), 1);
    EXPECT_EQ(SendMessage(w, EVT_DRAW_HOOK, 0, 0), hook.handle);
    // The last parameter picks what the query returns: 0 gives the routine, 1 gives the value that
    // was passed along with it.
    EXPECT_EQ(SendMessage(w, EVT_DRAW_HOOK, 0, 1), 1);
    SendMessage(w, EVT_SET_MOUSE_STAY_HANDLER, static_cast<WPARAM>(stay.handle), 0);
    EXPECT_EQ(host.mouseStayHandler(), stay.handle);
}

TEST_F(HostPrivate, FocusAndActivateFocusesTheElementAndTheWindow) {
    EXPECT_EQ(SendMessage(w, EVT_FOCUS_AND_ACTIVATE, 1, 0), 1);
    EXPECT_EQ(host.focusedElement(), 1);
    EXPECT_EQ(GetFocus(), w);
    // There is no element 7, so the request is refused.
    EXPECT_EQ(SendMessage(w, EVT_FOCUS_AND_ACTIVATE, 7, 0), 0);
}

struct AnchorCase {
    const char* name;
    // The order matters: the test copies these one by one into the anchor fields.
    std::array<int, 4> flags;  // x, y, width, height
    Rect expected;             // after the window grows from 400 x 300 to 800 x 500
};

TEST_F(HostPrivate, TheAnchorLayoutMovesAndStretchesAnchoredElements) {
    // In the first case x is 10 / 400 * 800 = 20 and y is 20 / 300 * 500 = 33. The width 100
    // becomes 200 and the height 50 becomes 83, which puts the right edge at 220 and the bottom at
    // 116. A width or height flag on its own adds the window's growth instead: 100 + 400 = 500 and
    // 50 + 200 = 250.
    const AnchorCase cases[] = {
        {"all four keep their fractions", {1, 1, 1, 1}, {20, 33, 220, 116}},
        {"width alone grows by the window's growth", {0, 0, 1, 0}, {10, 20, 510, 70}},
        {"height alone", {0, 0, 0, 1}, {10, 20, 110, 270}},
        {"x with width and height is left alone", {1, 0, 1, 1}, {10, 20, 110, 70}},
        {"x alone follows", {1, 0, 0, 0}, {20, 20, 120, 70}},
    };
    for (const AnchorCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has a host of its own, because a layout base, once taken, is kept and would
        // carry over into the next case.
        HostWindow h;
        HostCreateArgs args;
        args.x = 0, args.y = 0, args.width = 400, args.height = 300;
        const Hwnd hw = h.create(args);
        TestElement e;
        ASSERT_EQ(e.create(hw, 0, {10, 20, 110, 70}), 1);
        ElementAnchors& anchors = hostTable().recordOfWindow(hw)->element(1)->anchors;
        anchors.anchorX = c.flags[0], anchors.anchorY = c.flags[1];
        anchors.anchorWidth = c.flags[2], anchors.anchorHeight = c.flags[3];
        // The base is taken and the element registered while the window is still 400 x 300; the
        // move that follows is measured against that.
        SendMessage(hw, EVT_LAYOUT_BEGIN, 0, 0);
        SendMessage(hw, EVT_LAYOUT_ADD, 1, 0);
        MoveWindow(hw, 0, 0, 800, 500, 1);
        EXPECT_EQ(e.getHostRect(), c.expected);
        DestroyWindow(hw);
    }
}

TEST_F(HostPrivate, TheLayoutBaseIsTakenOnceAndAZeroClientSizeDividesNothing) {
    SendMessage(w, EVT_LAYOUT_BEGIN, 0, 0);
    const Rect base = host.layoutBaseRect();
    MoveWindow(w, 5, 5, 500, 350, 1);
    // The window is now 500 x 350, but a second begin must not replace the base taken at the first
    // size.
    SendMessage(w, EVT_LAYOUT_BEGIN, 0, 0);
    EXPECT_EQ(host.layoutBaseRect(), base);
    // Registered while the client area is empty, an element keeps its pixels.
    MoveWindow(w, 5, 5, 0, 0, 1);
    ElementAnchors& anchors = rec(2).anchors;
    anchors.anchorX = anchors.anchorY = anchors.anchorWidth = anchors.anchorHeight = 1;
    SendMessage(w, EVT_LAYOUT_ADD, 2, 0);
    // A fraction of an empty client area would be a division by zero, so the proportions stay 0.
    // The element is registered all the same, as the next check shows.
    EXPECT_EQ(anchors.proportions, (std::array<float, 4>{0, 0, 0, 0}));
    EXPECT_EQ(host.anchoredElements(), (std::vector<int>{2}));
    RecordingRoutine resized(1, 3);
    host.setResizeHandler(resized.handle);
    // Growing back from nothing: applying the zero fractions here would collapse the element to an
    // empty rectangle at the origin.
    MoveWindow(w, 5, 5, 400, 300, 1);
    EXPECT_EQ(b.getHostRect(), (Rect{200, 20, 300, 70}));  // stays, and takes its fractions now
    // The resize routine receives the window and its new width and height.
    EXPECT_EQ(resized.calls.back(), (std::vector<std::intptr_t>{w.raw(), 400, 300}));
    MoveWindow(w, 5, 5, 800, 600, 1);
    // The fractions taken at 400 x 300 now apply. Twice the size turns left 200 into 400, top 20
    // into 40, and the 100 x 50 size into 200 x 100.
    EXPECT_EQ(b.getHostRect(), (Rect{400, 40, 600, 140}));
}

}  // namespace
}  // namespace sonivex
