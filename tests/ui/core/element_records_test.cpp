/*
 * Drives elements through creation, use and teardown in a host window and checks what the host
 * keeps about them. Creating an element gives it an index from 1 upwards and a record in the host,
 * and sendElementEvent reaches the element through that index. Teardown can start from
 * destroyElement, a destroy message or the object's destructor; it marks the record released and
 * frees the index for a later creation. A parent takes its descendants with it. Expected numbers
 * therefore depend on the order of the create and destroy calls within a test.
 */
#include <gtest/gtest.h>

#include "platform/win/Callables.h"
#include "platform/win/win.h"
#include "ui/core/ElementBase.h"
#include "ui/core/WindowProperties.h"
#include "ui/support/HostScene.h"

namespace sonivex {
namespace {

using namespace platform;
using testing::RecordingRoutine;
using testing::TestElement;

class ElementRecords : public testing::HostScene {};

TEST_F(ElementRecords, AReleasedIndexIsReusedLowestFirstAndInheritsNothing) {
    TestElement a, b, c, d;
    ASSERT_EQ(a.create(window, 0, {0, 0, 50, 20}), 1);
    ASSERT_EQ(b.create(window, 0, {0, 30, 50, 50}, CLASS_PICTURE), 2);
    ASSERT_EQ(c.create(window, 0, {0, 60, 50, 80}), 3);
    // What the torn-down element leaves in its record.
    RecordingRoutine hook;
    // The values set from here on differ from those of a fresh record, so a field that is not
    // reset would show up in d, which takes over the same record.
    b.setDrawHook(hook.handle, 1);
    b.visible(0);
    rec(2).tabPage = 3;
    rec(2).font.face = "宋体";
    rec(2).stateStyle.size = 4;
    rec(2).stateStyle.normalColor = 0xFF0000FF;
    b.bindToElement(9);
    // Read before teardown, because afterwards the host's slot for this thunk holds 0 and the old
    // handle could no longer be tested.
    const Thunk oldMessage = hostRec().elementThunk(ElementThunk::Message, 2);
    ASSERT_TRUE(IsCallable(oldMessage));

    b.destroyElement();
    EXPECT_EQ(rec(2).released, 1);
    EXPECT_EQ(getElementClassCode(window, 2), -1);
    EXPECT_EQ(b.getIndex(), 0);
    for (int kind = 0; kind < kElementThunkCount; ++kind) {
        EXPECT_EQ(hostRec().elementThunk(static_cast<ElementThunk>(kind), 2), 0) << kind;
    }
    EXPECT_FALSE(IsCallable(oldMessage));  // released, not left behind

    // Index 2 is the lowest free one, so d takes it and the record count stays at 3 instead of
    // growing to 4.
    ASSERT_EQ(d.create(window, 0, {5, 5, 25, 25}, CLASS_SLIDER), 2);
    EXPECT_EQ(hostRec().elementCount(), 3);
    const ElementRecord& reused = rec(2);
    EXPECT_EQ(reused.released, 0);
    EXPECT_EQ(reused.shown, 1);
    EXPECT_EQ(reused.visualState, VISUAL_STATE_NORMAL);
    EXPECT_EQ(reused.classCode, CLASS_SLIDER);
    EXPECT_EQ(reused.selfHidden, 0);
    EXPECT_EQ(reused.tabPage, 0);
    EXPECT_EQ(reused.drawHook, 0);
    EXPECT_TRUE(reused.font.face.empty());
    EXPECT_FALSE(reused.stateStyle.active());
    EXPECT_EQ(reused.bindingValue, 0);
    EXPECT_EQ(reused.object, &d);
    // The old object is reached by nothing: codes go to the new element only.
    b.clearLog();
    sendElementEvent(2, window, EVT_IS_CREATED, 0, 0);
    EXPECT_EQ(b.countOf(EVT_IS_CREATED), 0);
    EXPECT_EQ(d.countOf(EVT_IS_CREATED), 1);
}

TEST_F(ElementRecords, ChildrenAreTornDownBeforeTheirParentAndLeaveNoTrace) {
    TestElement parent, child1, child2, grandchild, other;
    ASSERT_EQ(parent.create(window, 0, {10, 10, 200, 200}), 1);
    ASSERT_EQ(child1.create(window, 1, {5, 5, 50, 50}), 2);
    ASSERT_EQ(grandchild.create(window, 2, {1, 1, 10, 10}), 3);
    ASSERT_EQ(child2.create(window, 1, {60, 5, 90, 50}), 4);
    ASSERT_EQ(other.create(window, 0, {300, 10, 320, 30}), 5);
    // A child comes after its parent's whole family so far in the drawing order.
    EXPECT_EQ(hostRec().zOrder, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(rec(1).children, (std::vector<int>{2, 4}));
    EXPECT_EQ(parent.children(), (std::vector<int>{2, 4}));
    // Gives the four elements an entry in elementList, so that position 0 after teardown means
    // removed and not merely never added.
    for (TestElement* e : {&parent, &child1, &grandchild, &child2}) e->hostListMembership(1);

    std::vector<int> order;
    std::vector<std::intptr_t> routines;
    for (TestElement* e : {&parent, &child1, &grandchild, &child2}) {
        // The second argument is the index of the element being destroyed. The lambda holds order
        // by reference, so order has to outlive the calls.
        const std::intptr_t r = RegisterCallable(
            [&order](const std::intptr_t* a, int) {
                order.push_back(static_cast<int>(a[1]));
                return std::intptr_t(0);
            },
            2);
        routines.push_back(r);
        e->setDestroyHandler(r);
    }
    parent.destroyElement();
    for (int i : {1, 2, 3, 4}) {
        EXPECT_EQ(rec(i).released, 1) << i;
        EXPECT_EQ(findListPosition(hostRec().elementList, i), 0) << i;
        EXPECT_EQ(findListPosition(hostRec().zOrder, i), 0) << i;
    }
    EXPECT_EQ(hostRec().zOrder, (std::vector<int>{5}));
    EXPECT_TRUE(rec(1).children.empty());
    // Each destroy handler ran once: the parent's first, then its subtree depth first.
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(other.getIndex(), 5);
    // Released only now, since the teardown above calls these routines.
    for (std::intptr_t r : routines) ReleaseCallable(r);
}

// The message does the work of destroyElement: it answers 1, hands the window and index 1 to the
// handler and frees that index, which the second create then gets again.
TEST_F(ElementRecords, TheDestroyCodeRaisesTheDestroyHandlerOnce) {
    TestElement e;
    ASSERT_EQ(e.create(window, 0, {0, 0, 20, 20}), 1);
    RecordingRoutine onDestroy(0, 2);
    e.setDestroyHandler(onDestroy.handle);
    e.setCursorFromFile(12);
    EXPECT_EQ(sendElementEvent(1, window, MSG_ELEM_DESTROY, 0, 0), 1);
    ASSERT_EQ(onDestroy.calls.size(), 1u);
    EXPECT_EQ(onDestroy.calls[0], (std::vector<std::intptr_t>{window.raw(), 1}));
    EXPECT_FALSE(e.cursor());
    // The object keeps its destroy handler for its next creation, where it runs once more.
    ASSERT_EQ(e.create(window, 0, {0, 0, 20, 20}), 1);
    e.destroyElement();
    EXPECT_EQ(onDestroy.calls.size(), 2u);
}

TEST_F(ElementRecords, ATopLevelElementIsHiddenBeforeItGoes) {
    TestElement e;
    ASSERT_EQ(e.create(window, 0, {0, 0, 20, 20}), 1);
    // Drops the messages of creation, so that received[0] is the first one of teardown. The hide
    // is the WM_SHOWWINDOW with wParam 0 that comes directly after WM_DESTROY.
    e.clearLog();
    e.destroyElement();
    ASSERT_GE(e.received.size(), 2u);
    EXPECT_EQ(e.received[0].code, WM_DESTROY);
    EXPECT_EQ(e.received[1].code, WM_SHOWWINDOW);
    EXPECT_EQ(e.received[1].wParam, 0);
}

TEST_F(ElementRecords, AScrollPanelHearsOfChildrenComingAndGoing) {
    TestElement panel, child;
    ASSERT_EQ(panel.create(window, 0, {10, 10, 210, 210}, CLASS_SCROLL_PANEL), 1);
    std::vector<std::pair<WPARAM, Rect>> moved;
    // wParam carries the child's index, and lParam leads to its rectangle in the panel's
    // coordinates, which is copied while the message is being handled. If it cannot be read, an
    // empty rectangle is recorded and the comparison below fails.
    panel.answer = [&](const testing::Received& r) -> std::optional<LRESULT> {
        if (r.code == MSG_ELEM_CHILD_MOVED) moved.emplace_back(r.wParam, readScratchRect(r.lParam).value_or(Rect{}));
        return std::nullopt;
    };
    ASSERT_EQ(child.create(window, 1, {5, 6, 45, 36}), 2);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0].first, 2);
    EXPECT_EQ(moved[0].second, (Rect{5, 6, 45, 36}));
    // The panel's corner at 10, 10 is added to each edge: 5 + 10 = 15, 6 + 10 = 16, 45 + 10 = 55
    // and 36 + 10 = 46.
    EXPECT_EQ(child.getHostRect(), (Rect{15, 16, 55, 46}));
    child.destroyElement();
    ASSERT_EQ(panel.countOf(MSG_ELEM_CHILD_REMOVED), 1);
}

// A wrong window and a wrong index give the same -1, so a caller need not check either one first.
// Index 1 is the only live one here, and after teardown it answers -1 as well.
TEST_F(ElementRecords, ClassCodesOfAnythingButALiveRecordAreMinusOne) {
    TestElement e;
    ASSERT_EQ(e.create(window, 0, {0, 0, 20, 20}, CLASS_TEXT_BOX), 1);
    const Hwnd plain = plainWindow({0, 0, 10, 10});
    struct Row {
        const char* name;
        Hwnd window;
        int index;
        int expected;
    };
    for (const Row& row : {Row{"live", window, 1, CLASS_TEXT_BOX}, Row{"index 0", window, 0, -1},
                           Row{"beyond the records", window, 2, -1}, Row{"not a host", plain, 1, -1},
                           Row{"no window", Hwnd(), 1, -1}, Row{"unknown handle", Hwnd(424242), 1, -1}}) {
        EXPECT_EQ(getElementClassCode(row.window, row.index), row.expected) << row.name;
    }
    e.destroyElement();
    EXPECT_EQ(getElementClassCode(window, 1), -1);
}

TEST_F(ElementRecords, RegistrationOutsideAHostFails) {
    TestElement e;
    const Hwnd plain = plainWindow({0, 0, 10, 10});
    EXPECT_EQ(e.create(plain, 0, {0, 0, 20, 20}), 0);
    EXPECT_EQ(e.getIndex(), 0);
    EXPECT_EQ(e.isCreated(), 0);
    EXPECT_EQ(e.registerInHost(Hwnd(31337), 1, {}, 0, 1), 0);
    // A parent that was torn down refuses the child.
    TestElement gone;
    ASSERT_EQ(gone.create(window, 0, {0, 0, 20, 20}), 1);
    gone.destroyElement();
    // Record 1 still exists but is released, so it cannot serve as a parent. The refused create
    // has to leave e at index 0, the value of an element without a record.
    EXPECT_EQ(e.create(window, 1, {0, 0, 20, 20}), 0);
    EXPECT_EQ(e.getIndex(), 0);
    // Operations of an element that was never created do nothing.
    e.destroyElement();
    EXPECT_EQ(e.left(5), 0);
    EXPECT_EQ(e.visible(1), 0);
    // Neither the refused creations nor the calls on the uncreated element may have sent e a
    // message.
    EXPECT_TRUE(e.received.empty());
}

TEST_F(ElementRecords, OwnMethodThunksAreMadeOncePerNumberAndReleasedAtTeardown) {
    class WithMethods final : public ElementBase {
    public:
        WithMethods() {
            initComponentBase();
            initElementBase();
        }
        int made = 0;

    protected:
        // Supplies a method for number 1 alone. The empty result for 2 makes makeOwnMethodThunk
        // answer 0 and adds nothing to ownThunks. The counter shows how often a method was really
        // built.
        ThunkMethod ownMethod(int n) override {
            if (n != 1) return {};
            ++made;
            return [](const std::intptr_t* a) { return a[0] * 2; };
        }
    };
    WithMethods e;
    ElementCreateArgs args;
    args.host = window;
    ASSERT_EQ(e.create(args, CLASS_LABEL, 0), 1);
    const Thunk t = static_cast<Thunk>(sendElementEvent(1, window, EVT_MAKE_THUNK, 1, 1));
    // This second request for number 1 finds the thunk already made through the message, so the
    // counter stays at 1. The thunk doubles its first argument, hence 42 for 21.
    EXPECT_EQ(e.makeOwnMethodThunk(1, 1), t);
    EXPECT_EQ(e.made, 1);
    EXPECT_EQ(callThunk(t, {21}), 42);
    EXPECT_EQ(e.makeOwnMethodThunk(2, 0), 0);
    EXPECT_EQ(e.ownThunks().size(), 1u);
    e.destroyElement();
    EXPECT_TRUE(e.ownThunks().empty());
    EXPECT_FALSE(IsCallable(t));
}

TEST_F(ElementRecords, ElementTimersUseTheIdTheSystemGives) {
    TestElement e;
    ASSERT_EQ(e.create(window, 0, {0, 0, 20, 20}), 1);
    const std::intptr_t id = e.startTimer(30);
    ASSERT_NE(id, 0);
    e.stopTimer(id);
    TestElement loose;
    EXPECT_EQ(loose.startTimer(30), 0);
}


TEST_F(ElementRecords, AnElementObjectThatGoesLeavesAReleasedSlotBehind) {
    // Declared outside the block so that this child object outlives its parent object.
    TestElement keeper;
    {
        TestElement shortLived;
        ASSERT_EQ(shortLived.create(window, 0, {0, 0, 20, 20}), 1);
        ASSERT_EQ(keeper.create(window, 1, {0, 0, 5, 5}), 2);
    }
    EXPECT_EQ(sendElementEvent(1, window, EVT_IS_CREATED, 0, 0), -1);
    EXPECT_EQ(getElementClassCode(window, 1), -1);
    EXPECT_EQ(findListPosition(hostRec().zOrder, 1), 0);
    // The child went with its parent, so the next element in the freed slot adopts nothing.
    EXPECT_EQ(keeper.getIndex(), 0);
    EXPECT_EQ(getElementClassCode(window, 2), -1);
    EXPECT_EQ(findListPosition(hostRec().zOrder, 2), 0);
    TestElement next;
    EXPECT_EQ(next.create(window, 0, {0, 0, 20, 20}), 1);
    EXPECT_TRUE(rec(1).children.empty());
    // The object can be used again after its teardown: it gets index 2 once more, now as a
    // top-level element without its old parent.
    EXPECT_EQ(keeper.create(window, 0, {0, 0, 5, 5}), 2);
    EXPECT_EQ(rec(2).parentIndex, 0);
}


// The two flags are accepted or refused together. Under a back colour the pair (0, 0) returns 0
// and the first flag keeps the 1 it had before, while (0, 1) goes through.
TEST_F(ElementRecords, OptionPairRefusesAClearedSecondFlagUnderABackColour) {
    TestElement plain;
    ASSERT_EQ(plain.create(window, 0, {0, 0, 20, 20}), 1);  // no back colour: -1
    EXPECT_EQ(plain.optionPair(1, 0), 1);
    EXPECT_EQ(sendElementEvent(1, window, EVT_OPTION_FIRST, 0, 1), 1);
    EXPECT_EQ(sendElementEvent(1, window, EVT_GET_OPTION_SECOND, 0, 0), 0);
    plain.setBackground(0x515151, 255);
    EXPECT_EQ(plain.optionPair(0, 0), 0);
    EXPECT_EQ(plain.optionFlag(0), 1);  // unchanged
    EXPECT_EQ(plain.optionPair(0, 1), 1);
    EXPECT_EQ(plain.optionFlag(1), 1);
}

TEST_F(ElementRecords, TheCursorElementIsKeptByTheHost) {
    // No element is created in this test, so the host stores index 3 without needing a record for
    // it.
    setCursorElement(window, 3, -1);
    EXPECT_EQ(hostRec().cursorElement, 3);
    EXPECT_EQ(GetCursorShape(GetCursor()), IDC_SIZEWE);
    setCursorElement(plainWindow({0, 0, 5, 5}), 4);  // no host: nothing to record
    EXPECT_EQ(hostRec().cursorElement, 3);
}

}  // namespace
}  // namespace sonivex
