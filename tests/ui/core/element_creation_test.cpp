// Creating elements in a host and binding object variables to them.
#include <gtest/gtest.h>

#include <array>

#include "ui/core/ElementBinding.h"
#include "ui/support/HostScene.h"

namespace sonivex {
namespace {

using namespace platform;
using testing::TestElement;

// Each test begins with the host window that HostScene sets up and no elements in it, so the first
// element created gets index 1 and the indexes expected below count on from there.
class ElementCreation : public testing::HostScene {};

TEST_F(ElementCreation, OnlyTheHostGivenMakesADefaultElementOnTopAndDrawsIt) {
    TestElement e;
    ElementCreateArgs args;
    args.host = window;
    // The qualified call runs the base class's own create with the argument struct; the other
    // tests go through TestElement's create, which takes a window, a parent index and a rectangle.
    // With only the host filled in, the rectangle, colours and tag checked below are all defaults.
    ASSERT_EQ(e.ElementBase::create(args, CLASS_LABEL, 0), 1);
    EXPECT_EQ(e.getHostRect(), (Rect{0, 0, 100, 60}));
    EXPECT_EQ(e.backColor(), -1);
    EXPECT_EQ(e.getBackAlpha(), 0);
    EXPECT_EQ(e.tagText(), "0");
    EXPECT_EQ(rec(1).shown, 1);
    EXPECT_EQ(rec(1).takesFocus, 0);
    EXPECT_EQ(e.paints, (std::vector<int>{9}));  // drawn and presented once
    EXPECT_EQ(e.ElementBase::create(args, CLASS_LABEL, 0), 1);  // a second create changes nothing
    EXPECT_EQ(hostRec().elementCount(), 1);
}

TEST_F(ElementCreation, AParentIndexOutsideTheRecordsMakesATopLevelElement) {
    TestElement first;
    ASSERT_EQ(first.create(window, 0, {10, 10, 50, 50}), 1);
    std::array<TestElement, 3> made;
    for (int row = 0; row < 3; ++row) {
        // Below 0, one past the record count, far past it.
        const int parent = row == 0 ? -3 : row == 1 ? hostRec().elementCount() + 1 : 99;
        // `first` has index 1, so the rows get 2, 3 and 4. In the middle row two records exist, so
        // the parent asked for is 3, the very index the new element is about to receive; it must
        // not end up as its own parent.
        const int index = row + 2;
        ASSERT_EQ(made[row].create(window, parent, {5, 7, 20, 20}), index) << parent;
        EXPECT_EQ(made[row].parentIndex(), 0) << parent;
        EXPECT_EQ(rec(index).parentIndex, 0) << parent;
        // The rectangle comes back unshifted. Had `first`, which sits at 10, 10, been taken as the
        // parent, the host position would be 15, 17.
        EXPECT_EQ(made[row].getHostRect(), (Rect{5, 7, 20, 20})) << parent;
        EXPECT_EQ(hostRec().zOrder.back(), index) << parent;
    }
    EXPECT_TRUE(rec(1).children.empty());
}

TEST_F(ElementCreation, AFamilyStaysTogetherInTheDrawingOrder) {
    TestElement parent, a1, g1, a2, a3, top;
    ASSERT_EQ(parent.create(window, 0, {100, 40, 300, 240}), 1);
    ASSERT_EQ(a1.create(window, 1, {5, 7, 50, 50}), 2);
    // g1 is created under a1 before a2 exists, so the tree is 1 with children 2, 4 and 5, and 2
    // with child 3.
    ASSERT_EQ(g1.create(window, 2, {1, 1, 10, 10}), 3);
    ASSERT_EQ(a2.create(window, 1, {60, 7, 90, 50}), 4);
    ASSERT_EQ(a3.create(window, 1, {95, 7, 120, 50}), 5);
    ASSERT_EQ(top.create(window, 0, {0, 0, 10, 10}), 6);
    // Creation rectangles are relative to the parent and host positions add its corner: 100 + 5 =
    // 105 and 40 + 7 = 47.
    EXPECT_EQ(a1.getHostLeft(), 105);
    EXPECT_EQ(a1.getHostTop(), 47);
    EXPECT_EQ(a1.getLocalRect().left, 5);
    // a1's child comes before a2, so a2 is drawn over it and hit before it.
    EXPECT_EQ(hostRec().zOrder, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    // Only direct children are listed; index 3 belongs to a1's record.
    EXPECT_EQ(rec(1).children, (std::vector<int>{2, 4, 5}));
}

TEST_F(ElementCreation, VisibilityFollowsTheParent) {
    TestElement parent, shownUnderHidden, hidden;
    // The trailing 0 creates the parent hidden on its own account, which selfHidden records.
    ASSERT_EQ(parent.create(window, 0, {0, 0, 100, 100}, CLASS_LABEL, 0), 1);
    EXPECT_EQ(rec(1).selfHidden, 1);
    EXPECT_EQ(rec(1).shown, 0);
    ASSERT_EQ(shownUnderHidden.create(window, 1, {0, 0, 10, 10}), 2);
    // Three values stay apart here: the child asked to be visible (requestedVisible 1) and did not
    // hide itself (selfHidden 0), yet it is not on screen because its parent is hidden.
    EXPECT_EQ(rec(2).shown, 0);
    EXPECT_EQ(rec(2).requestedVisible, 1);
    EXPECT_EQ(rec(2).selfHidden, 0);
    EXPECT_EQ(shownUnderHidden.getVisibleFlag(), 0);
}

TEST_F(ElementCreation, AVariableTakesOnlyLiveElementsOfThisProcess) {
    TestElement first, second;
    ASSERT_EQ(first.create(window, 0, {0, 0, 10, 10}), 1);
    ASSERT_EQ(second.create(window, 0, {20, 0, 30, 10}), 2);
    ElementBase* own = &first;
    const Hwnd plain = plainWindow({0, 0, 10, 10});
    struct Row {
        const char* name;
        Hwnd window;
        // Holds either an element index on the host or an object's address as a number; the rows
        // exercise both readings through the same argument.
        std::intptr_t n;
        ElementBase* expected;  // what the variable names afterwards; &first = refused
    };
    // The cast to ElementBase* comes first so that the number is the address of the base object,
    // the same pointer type the variable holds.
    const std::intptr_t secondAddress = reinterpret_cast<std::intptr_t>(static_cast<ElementBase*>(&second));
    const Row rows[] = {
        {"an index of the host", window, 2, &second},
        {"the live object's number on the host", window, secondAddress, &second},
        {"the live object's number on another window", plain, secondAddress, &second},
        {"0 on the host", window, 0, &first},
        {"-1 on the host", window, -1, &first},
        {"a number that names no object", window, 0x7FFF1234, &first},
        {"a number that names no object on another window", plain, 0x7FFF1234, &first},
        {"an index beyond the records", window, 3, &first},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Every row starts again from &first, so a refusal shows up as an unchanged variable.
        ElementBase* variable = own;
        ElementBase* previous = attachToElement(variable, row.window, row.n);
        EXPECT_EQ(variable, row.expected);
        // Success returns the pointer the variable held before, a refusal returns null.
        EXPECT_EQ(previous, row.expected == &first ? nullptr : &first);
    }
    ElementBase* variable = own;
    // Null is refused as well: the call answers 0 and the variable keeps its object.
    EXPECT_EQ(setObjectChecked(variable, nullptr), 0);
    EXPECT_EQ(variable, &first);
}

TEST_F(ElementCreation, ABoundVariableGetsItsOwnObjectBack) {
    TestElement mine, target, other;
    ASSERT_EQ(target.create(window, 0, {0, 0, 10, 10}), 1);
    ASSERT_EQ(other.create(window, 0, {20, 0, 30, 10}), 2);
    // `mine` is an object without an element behind it; binding points the variable at an existing
    // element and remembers `mine` on the target and in its record.
    ElementBase* variable = &mine;
    EXPECT_EQ(bindToElement(variable, window, 1), &mine);
    EXPECT_EQ(variable, &target);
    EXPECT_EQ(target.boundObject(), &mine);
    EXPECT_EQ(rec(1).boundVariableObject, &mine);
    // Bound again: the variable returns to its own object first.
    EXPECT_EQ(bindToElement(variable, window, 2), &mine);
    EXPECT_EQ(variable, &other);
    // After two binds a single unbind is enough to reach `mine`, because the second bind did not
    // stack on `target`.
    EXPECT_EQ(unbindElement(variable, 0), 1);
    EXPECT_EQ(variable, &mine);
    EXPECT_EQ(rec(2).boundVariableObject, nullptr);
    EXPECT_EQ(mine.getHostIndex(), 0);  // never created: no host to read
    EXPECT_EQ(target.getHostIndex(), hostTable().indexOfWindow(window));
}

}  // namespace
}  // namespace sonivex
