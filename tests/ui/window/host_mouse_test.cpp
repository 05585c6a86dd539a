// Mouse, hover and focus: what elements are told and what the application's routines get.
#include <gtest/gtest.h>

#include <utility>

#include "platform/backend/headless/Headless.h"
#include "platform/win/win.h"
#include "ui/core/HostTable.h"
#include "ui/support/HostDesktop.h"
#include "ui/support/TestElement.h"
#include "ui/window/HostWindow.h"

namespace sonivex {
namespace {

using namespace platform;
using testing::RecordingRoutine;
using testing::TestElement;

using Args = std::vector<std::intptr_t>;

// Packs a point as mouse messages carry it, y in the high 16 bits and x in the low. The masks keep
// a negative x out of y's half: (-5, 190) gives 0x00BEFFFB.
LPARAM at(int x, int y) { return static_cast<LPARAM>((static_cast<std::uint32_t>(y & 0xFFFF) << 16) | (x & 0xFFFF)); }

// A 300 x 200 host at the screen's corner: A and B focusable, N not.
class HostMouse : public testing::HostDesktop {
protected:
    void SetUp() override {
        HostDesktop::SetUp();
        HostCreateArgs args;
        // At (0, 0) screen and host coordinates are the same numbers, which lets the headless
        // click below use an element's own position.
        args.x = 0, args.y = 0, args.width = 300, args.height = 200;
        args.backgroundColor = 0x303030;  // opaque, so the desktop's input reaches it
        w = host.create(args);
        ASSERT_TRUE(w);
        pump();  // the first show paints and presents
        ASSERT_EQ(a.create(w, 0, {10, 10, 60, 60}), 1);
        ASSERT_EQ(b.create(w, 0, {100, 10, 150, 60}), 2);
        ASSERT_EQ(n.create(w, 0, {200, 10, 250, 60}), 3);
        hostTable().recordOfWindow(w)->element(3)->takesFocus = 0;
        for (auto [e, index] : {std::pair{&a, 1}, {&b, 2}, {&n, 3}}) {
            // The hook only records: it returns no value, so it supplies no answer of its own. All
            // three elements write to one log, which shows the order of messages between elements;
            // their own received lists cannot.
            e->answer = [this, index = index](const testing::Received& r) -> std::optional<LRESULT> {
                if (r.code < EVT_IS_CREATED) log.emplace_back(index, r.code);  // not the hit test's queries
                return std::nullopt;
            };
            e->clearLog();
        }
        // Drops what creation and set-up logged, so that each test sees just the messages it
        // causes.
        log.clear();
    }
    int state(int index) { return hostTable().recordOfWindow(w)->element(index)->visualState; }
    // SendMessage returns after the window has handled the message, so tests can check results at
    // once without pumping.
    LRESULT send(UINT msg, int x, int y, WPARAM keys = 0) { return SendMessage(w, msg, keys, at(x, y)); }
    // Press and release take separate points, so a test can tell which one a routine was given.
    // The release carries no MK_LBUTTON, since the button is already up by then.
    void click(int x, int y, int x2, int y2) {
        send(WM_LBUTTONDOWN, x, y, MK_LBUTTON);
        send(WM_LBUTTONUP, x2, y2);
    }

    HostWindow host;
    Hwnd w;
    TestElement a, b, n;
    std::vector<std::pair<int, UINT>> log;
};

TEST_F(HostMouse, PressAndReleaseOnAFocusableElementIsAClick) {
    RecordingRoutine down(1, 5), clicked(0, 2);
    a.setLeftButtonDownHandler(down.handle);
    a.setClickHandler(clicked.handle);
    click(20, 30, 25, 35);
    // The coordinates are the host's, not the element's: A starts at (10, 10), yet the routine
    // gets (20, 30) and not (10, 20). The last value stands for the modifier keys, 0 with none
    // held.
    EXPECT_EQ(down.calls, (std::vector<Args>{{w.raw(), 1, 20, 30, 0}}));
    EXPECT_EQ(clicked.calls, (std::vector<Args>{{w.raw(), 1}}));
    EXPECT_EQ(a.countOf(WM_LBUTTONDOWN), 1);
    EXPECT_EQ(a.countOf(MSG_ELEMENT_CLICK), 1);
    EXPECT_EQ(a.countOf(WM_SETFOCUS), 2);  // on the press, and again when the click gives it back
    EXPECT_EQ(host.focusedElement(), 1);
    EXPECT_EQ(state(1), VISUAL_STATE_HOT);  // focused again
}

TEST_F(HostMouse, ALeftUpRoutineTakesThePlaceOfTheClick) {
    RecordingRoutine up(1, 5), clicked(0, 2);
    a.setLeftButtonUpHandler(up.handle);
    a.setClickHandler(clicked.handle);
    click(20, 30, 25, 35);
    // The routine gets the release point (25, 35), not the press point. Having it set suppresses
    // both the click routine and the click message.
    EXPECT_EQ(up.calls, (std::vector<Args>{{w.raw(), 1, 25, 35, 0}}));
    EXPECT_TRUE(clicked.calls.empty());
    EXPECT_EQ(a.countOf(MSG_ELEMENT_CLICK), 0);
}

TEST_F(HostMouse, ANonFocusableElementNeverGetsAClickFromTheHost) {
    RecordingRoutine clicked(0, 2);
    n.setClickHandler(clicked.handle);
    click(210, 30, 210, 30);
    EXPECT_TRUE(clicked.calls.empty());
    EXPECT_EQ(n.countOf(MSG_ELEMENT_CLICK), 0);
    // The release itself still arrives; what is withheld from an element that takes no focus is
    // the click made from it.
    EXPECT_EQ(n.countOf(WM_LBUTTONUP), 1);
    EXPECT_EQ(host.focusedElement(), 0);
}

TEST_F(HostMouse, ReleasingOffTheElementFiresTheHostsLeftUpNotTheClick) {
    RecordingRoutine up(1, 5), clicked(0, 2);
    host.setLeftButtonUpHandler(up.handle);
    a.setClickHandler(clicked.handle);
    send(WM_LBUTTONDOWN, 20, 30, MK_LBUTTON);
    // The host looks up the element under the mouse on moves, so the move off A has to come before
    // the release.
    send(WM_MOUSEMOVE, 280, 150, MK_LBUTTON);
    send(WM_LBUTTONUP, 280, 150);
    // When the host's own routine is called, the window's value stands where an element's index
    // would be.
    EXPECT_EQ(up.calls, (std::vector<Args>{{w.raw(), w.raw(), 280, 150, 0}}));
    EXPECT_TRUE(clicked.calls.empty());
}

TEST_F(HostMouse, APressOnTheBareWindowTakesTheFocusAndClicksTheHost) {
    ASSERT_EQ(host.focusElement(2), 1);
    // Clears what gaining the focus logged, so received[0] is the first message after the press.
    b.clearLog();
    RecordingRoutine down(1, 5), clicked(0, 2);
    host.setLeftButtonDownHandler(down.handle);
    host.setClickHandler(clicked.handle);
    click(280, 150, 280, 150);
    ASSERT_EQ(b.countOf(WM_KILLFOCUS), 1);
    // A wParam of 0 means that no element takes the focus over from B.
    EXPECT_EQ(b.received[0].wParam, 0);
    EXPECT_EQ(b.received[0].lParam, 0);
    EXPECT_EQ(host.focusedElement(), 0);
    EXPECT_EQ(down.calls, (std::vector<Args>{{w.raw(), w.raw(), 280, 150, 0}}));
    EXPECT_EQ(clicked.calls, (std::vector<Args>{{w.raw(), w.raw()}}));
}

TEST_F(HostMouse, DoubleClicksAndTheRightButtonGetTheirKindsWithCoordinatesAndModifiers) {
    headless::keyDown(VK_CONTROL);
    headless::keyDown(VK_SHIFT);
    pump();
    // Elements and host share ComponentBase, so a pointer to the setter lets one loop cover both.
    // The member second is the routine's expected second argument: an element's index or the
    // window's value.
    struct Row {
        UINT msg;
        int x, y;
        void (ComponentBase::*set)(Routine);
        ComponentBase* owner;
        std::intptr_t second;
    };
    // The last row's x of -5 lies on no element, so the host's routine is called, and it must come
    // back as -5 after travelling in 16 bits.
    const Row rows[] = {
        {WM_LBUTTONDBLCLK, 20, 30, &ComponentBase::setDoubleClickHandler, &a, 1},
        {WM_RBUTTONDOWN, 110, 20, &ComponentBase::setRightButtonDownHandler, &b, 2},
        {WM_RBUTTONUP, 110, 20, &ComponentBase::setRightButtonUpHandler, &b, 2},
        {WM_RBUTTONDBLCLK, 20, 30, &ComponentBase::setRightDoubleClickHandler, &a, 1},
        {WM_RBUTTONDBLCLK, -5, 190, &ComponentBase::setRightDoubleClickHandler, &host, w.raw()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.msg);
        // The routine lives for one pass of the loop, so its handler is set back to 0 before the
        // pass ends.
        RecordingRoutine routine(1, 5);
        (row.owner->*row.set)(routine.handle);
        send(WM_MOUSEMOVE, row.x, row.y);  // the procedure finds the element on moves
        send(row.msg, row.x, row.y);
        // The final 3 reports Ctrl and Shift held together; with no key held it is 0.
        EXPECT_EQ(routine.calls, (std::vector<Args>{{w.raw(), row.second, row.x, row.y, 3}}));
        (row.owner->*row.set)(0);
    }
    headless::keyUp(VK_CONTROL);
    headless::keyUp(VK_SHIFT);
}

TEST_F(HostMouse, HoverLeavesTheOldElementBeforeEnteringTheNew) {
    send(WM_MOUSEMOVE, 20, 20);
    EXPECT_EQ(state(1), VISUAL_STATE_HOT);
    log.clear();
    send(WM_MOUSEMOVE, 120, 20);
    // The new element gets the plain move first; only then is the old one left and the new one
    // entered.
    const std::vector<std::pair<int, UINT>> expected{{2, WM_MOUSEMOVE}, {1, WM_MOUSELEAVE}, {2, WM_MOUSEHOVER}};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(state(1), VISUAL_STATE_NORMAL);
    EXPECT_EQ(state(2), VISUAL_STATE_HOT);
    EXPECT_EQ(host.hoveredElement(), 2);
    // The mouse leaving the window leaves the element too.
    log.clear();
    SendMessage(w, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(log, (std::vector<std::pair<int, UINT>>{{2, WM_MOUSELEAVE}}));
    EXPECT_EQ(host.hoveredElement(), 0);
}

TEST_F(HostMouse, AnElementThatHoldsTheMouseGetsEveryMove) {
    send(WM_MOUSEMOVE, 20, 20);
    // From here A holds the mouse. The moves over B and over the bare window both go to A, and
    // neither causes a leave or a hover, so A also stays the hovered element.
    setCursorElement(w, 1);
    log.clear();
    send(WM_MOUSEMOVE, 120, 20);
    send(WM_MOUSEMOVE, 280, 150);
    EXPECT_EQ(log, (std::vector<std::pair<int, UINT>>{{1, WM_MOUSEMOVE}, {1, WM_MOUSEMOVE}}));
    EXPECT_EQ(host.hoveredElement(), 1);
}

TEST_F(HostMouse, ActivationMovesTheFocusedElementsFocusAndRaisesTheHostsEvents) {
    ASSERT_EQ(host.focusElement(1), 1);
    a.clearLog();
    RecordingRoutine focus(1, 1), lost(1, 1);
    host.setFocusHandler(focus.handle);
    host.setKillFocusHandler(lost.handle);
    SendMessage(w, WM_ACTIVATE, WA_INACTIVE, 0);
    SendMessage(w, WM_ACTIVATE, WA_ACTIVE, 0);
    // Exactly two messages: the host remembers its focused element while inactive and gives the
    // focus back to it on activation.
    ASSERT_EQ(a.received.size(), 2u);
    EXPECT_EQ(a.received[0].code, WM_KILLFOCUS);
    EXPECT_EQ(a.received[1].code, WM_SETFOCUS);
    EXPECT_EQ(lost.calls, (std::vector<Args>{{w.raw()}}));
    EXPECT_EQ(focus.calls, (std::vector<Args>{{w.raw()}}));
    // Moving the focus between elements tells the old one first.
    log.clear();
    send(WM_LBUTTONDOWN, 120, 20, MK_LBUTTON);
    // Only the first two entries are compared, as the press itself may log more after the focus
    // has moved.
    EXPECT_EQ(log[0], (std::pair<int, UINT>{1, WM_KILLFOCUS}));
    EXPECT_EQ(log[1], (std::pair<int, UINT>{2, WM_SETFOCUS}));
    for (const testing::Received& r : b.received) {
        if (r.code == WM_SETFOCUS) {
            // The element gaining the focus is told which one lost it, here A. The check of log[1]
            // has already shown that B got this message.
            EXPECT_EQ(r.wParam, 1);
        }
    }
}

TEST_F(HostMouse, HeadlessInputTakesTheWholeRoadToTheClickRoutine) {
    RecordingRoutine clicked(0, 2);
    b.setClickHandler(clicked.handle);
    // Unlike the direct sends above, this goes in as screen input and needs the pump to reach the
    // host. The point (125, 35) is the middle of B.
    headless::click({125, 35});
    pump();
    EXPECT_EQ(clicked.calls, (std::vector<Args>{{w.raw(), 2}}));
}

}  // namespace
}  // namespace sonivex
