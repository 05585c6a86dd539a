// The drawing order, the top list and placement in one step, on a family five levels
// deep: A with children a1 and a2, a1 with g, g with gg, gg with ggg; B and C beside A.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/core/Events.h"
#include "ui/support/HostScene.h"

namespace sonivex::testing {
namespace {

using platform::Rect;

// Each test starts with eight live elements and reads the drawing order back as names, so an
// expected order fits in one line of text.
class ElementOrder : public HostScene {
protected:
    // Parents come before their children because make looks the parent up by name. The drawing
    // order afterwards is A a1 g gg ggg a2 B C, so entry 1 is A and entry 8 is C; the positive
    // codes in the table below count in this order, not in creation order.
    void SetUp() override {
        HostScene::SetUp();
        make("A", "", {0, 0, 100, 100});
        make("B", "", {100, 0, 200, 100});
        make("C", "", {200, 0, 300, 100});
        make("a1", "A", {10, 10, 60, 60});
        make("a2", "A", {60, 10, 90, 60});
        make("g", "a1", {5, 5, 40, 40});
        make("gg", "g", {2, 2, 30, 30});
        make("ggg", "gg", {1, 1, 20, 20});
    }

    // An empty parent name means top level and is passed on as parent 0. ASSERT_GE leaves only
    // this helper, so after a failed create the element is not stored and a later lookup by its
    // name throws.
    void make(const std::string& name, const std::string& parent, Rect r) {
        auto e = std::make_unique<TestElement>();
        const int index = e->create(window, parent.empty() ? 0 : of(parent).getIndex(), r);
        ASSERT_GE(index, 1);
        names[index] = name;
        elements[name] = std::move(e);
    }
    TestElement& of(const std::string& name) { return *elements.at(name); }

    std::string order() {
        std::string text;
        for (const int index : hostRec().zOrder) text += (text.empty() ? "" : " ") + names[index];
        return text;
    }

    std::map<std::string, std::unique_ptr<TestElement>> elements;
    std::map<int, std::string> names;
};

TEST_F(ElementOrder, NewChildrenFollowTheirParentsWholeFamily) {
    EXPECT_EQ(order(), "A a1 g gg ggg a2 B C");
}

// One row of the table. The steps run in sequence and only the last result is compared; there must
// be at least one step because the test reads the back of the list.
struct ZOrderCase {
    const char* name;
    std::vector<std::pair<std::string, int>> steps;  // element, code
    int lastResult;
    const char* order;
};

class ZOrderTable : public ElementOrder, public ::testing::WithParamInterface<ZOrderCase> {};

TEST_P(ZOrderTable, GivesTheOrder) {
    const ZOrderCase& c = GetParam();
    int result = -1;
    for (const auto& [element, code] : c.steps) result = of(element).setZOrder(code);
    EXPECT_EQ(result, c.lastResult);
    EXPECT_EQ(order(), c.order);
    // The request is remembered even when it was refused: for A with code 9 setZOrder returns 0
    // and the order stays, yet zOrderRequest gives 9.
    EXPECT_EQ(of(c.steps.back().first).zOrderRequest(), c.steps.back().second);
}

// An element moves together with its descendants: -5 takes all six entries of A past B, and -6
// takes a2 past the four entries of a1. A positive code is a position in the current order: 8 is
// C, so A lands between B and C. With eight entries 9 is out of range, and 4 is gg, which moves
// along with A and so cannot be its target.
const ZOrderCase kZOrderCases[] = {
    {"TopLastCarriesTheWholeFamily", {{"A", -2}}, 1, "B C A a1 g gg ggg a2"},
    {"TopFirst", {{"C", -1}}, 1, "C A a1 g gg ggg a2 B"},
    // Each top-level reorder starts again from the order of the element records.
    {"TopReordersStartFromRecordOrder", {{"A", -2}, {"C", -1}}, 1, "C A a1 g gg ggg a2 B"},
    {"SiblingCodeOnTopLevelIsTopLast", {{"A", -3}}, 1, "B C A a1 g gg ggg a2"},
    {"SiblingFirstCodeOnTopLevelIsTopFirst", {{"B", -4}}, 1, "B A a1 g gg ggg a2 C"},
    {"TopLevelOneLater", {{"A", -5}}, 1, "B A a1 g gg ggg a2 C"},
    {"TopLevelOneEarlier", {{"C", -6}}, 1, "A a1 g gg ggg a2 C B"},
    {"OneLaterAtTheEndStays", {{"C", -5}}, 1, "A a1 g gg ggg a2 B C"},
    {"OneEarlierAtTheStartStays", {{"A", -6}}, 1, "A a1 g gg ggg a2 B C"},
    {"ChildToFirst", {{"a2", -4}}, 1, "A a2 a1 g gg ggg B C"},
    {"TopFirstCodeOnChildIsSiblingFirst", {{"a2", -1}}, 1, "A a2 a1 g gg ggg B C"},
    {"TopLastCodeOnChildIsSiblingLast", {{"a1", -2}}, 1, "A a2 a1 g gg ggg B C"},
    {"ChildOneLaterTakesItsFamily", {{"a1", -5}}, 1, "A a2 a1 g gg ggg B C"},
    {"ChildOneEarlier", {{"a2", -6}}, 1, "A a2 a1 g gg ggg B C"},
    {"OnlyChildDeepDownStays", {{"gg", -6}}, 1, "A a1 g gg ggg a2 B C"},
    {"BeforeEntryN", {{"A", 8}}, 1, "B A a1 g gg ggg a2 C"},
    {"ChildBeforeEntryN", {{"g", 1}}, 1, "g gg ggg A a1 a2 B C"},
    {"EntryBeyondTheOrderIsRefused", {{"A", 9}}, 0, "A a1 g gg ggg a2 B C"},
    {"EntryInsideOwnFamilyIsRefused", {{"A", 4}}, 0, "A a1 g gg ggg a2 B C"},
    {"CodeZeroIsRefused", {{"B", 0}}, 0, "A a1 g gg ggg a2 B C"},
    {"UnknownCodeIsRefused", {{"B", -7}}, 0, "A a1 g gg ggg a2 B C"},
};

INSTANTIATE_TEST_SUITE_P(Codes, ZOrderTable, ::testing::ValuesIn(kZOrderCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ElementOrder, AnElementThatIsNotCreatedIsRefused) {
    TestElement loose;
    EXPECT_EQ(loose.setZOrder(-1), 0);
    EXPECT_EQ(loose.topListMembership(1), 0);
}

// Reordering siblings has to show in two places, the parent's record in the host and the answer of
// children().
TEST_F(ElementOrder, ReorderingChildrenReachesTheParentsChildList) {
    ASSERT_EQ(of("a2").setZOrder(-4), 1);
    const std::vector<int> expected = {of("a2").getIndex(), of("a1").getIndex()};
    EXPECT_EQ(of("A").children(), expected);
    EXPECT_EQ(rec(of("A").getIndex()).children, expected);
}

// Without an argument topListMembership only asks; 1 appends even if the element is listed
// already, and 0 removes its earliest entry. From B C B one removal leaves C B, so the call
// answers 0 while B stays a member until the second removal.
TEST_F(ElementOrder, TopListTakesRepeatsAndRemovesOneAtATime) {
    TestElement& b = of("B");
    EXPECT_EQ(b.topListMembership(), 0);
    EXPECT_EQ(b.topListMembership(1), 1);
    EXPECT_EQ(of("C").topListMembership(1), 1);
    EXPECT_EQ(b.topListMembership(1), 1);
    const int bi = b.getIndex(), ci = of("C").getIndex();
    EXPECT_EQ(hostRec().topList, (std::vector<int>{bi, ci, bi}));
    EXPECT_EQ(b.topListMembership(0), 0);
    EXPECT_EQ(hostRec().topList, (std::vector<int>{ci, bi}));
    EXPECT_EQ(b.topListMembership(), 1);
    b.topListMembership(0);
    EXPECT_EQ(b.topListMembership(), 0);
}

// B is listed twice so that a teardown removing just one entry would be noticed: the next element
// with index bi would then start as a member.
TEST_F(ElementOrder, ADestroyedElementLeavesTheTopListAndItsSlotStartsBelow) {
    TestElement& b = of("B");
    const int bi = b.getIndex();
    b.topListMembership(1);
    b.topListMembership(1);
    of("C").topListMembership(1);
    b.destroyElement();
    EXPECT_EQ(hostRec().topList, (std::vector<int>{of("C").getIndex()}));
    TestElement reuse;
    ASSERT_EQ(reuse.create(window, 0, {0, 0, 10, 10}), bi);
    EXPECT_EQ(reuse.topListMembership(), 0);
}

TEST_F(ElementOrder, SetBoundsWithOnlyAWidthKeepsTheRestAndPlacesTheFamilyAgain) {
    TestElement& a = of("A");
    for (auto& [name, e] : elements) e->clearLog();
    a.setBounds({}, {}, 150);
    EXPECT_EQ(a.width(), 150);
    EXPECT_EQ(rec(a.getIndex()).rect, (Rect{0, 0, 150, 100}));
    EXPECT_EQ(a.countOf(platform::WM_SIZE), 1);
    // The children are placed again with their parent, but their own size is unchanged, so they
    // get no WM_SIZE.
    EXPECT_EQ(of("a1").countOf(EVT_SET_HOST_FLAGS), 1);
    EXPECT_EQ(of("a2").countOf(EVT_SET_HOST_FLAGS), 1);
    EXPECT_EQ(of("a1").countOf(platform::WM_SIZE), 0);
}

// A keeps its size and gets no WM_SIZE. ggg is 19 by 19, so its left is 30 + 18 = 48 and its right
// 67, its top 40 + 18 = 58 and its bottom 77; host y 60 is then local 2.
TEST_F(ElementOrder, MovingAnElementCarriesItsDescendantsFourLevelsDown) {
    of("A").setBounds(30, 40);
    // ggg sits at 10+5+2+1 = 18 inside A on both axes.
    EXPECT_EQ(rec(of("ggg").getIndex()).rect, (Rect{48, 58, 67, 77}));
    EXPECT_EQ(of("ggg").getHostLeft(), 48);
    EXPECT_EQ(of("ggg").toLocalX(48), 0);
    EXPECT_EQ(of("ggg").toLocalY(60), 2);
    EXPECT_EQ(of("A").countOf(platform::WM_SIZE), 0);
}

// With 0 as the last argument A moves and a1 keeps its old host rectangle. Passing 1 on a1 itself,
// without new bounds, works it out again: 30 + 10 = 40 and 40 + 10 = 50.
TEST_F(ElementOrder, ChildrenAreLeftAloneWhenNotToldAndPlaceThemselvesAgainOnRequest) {
    of("A").setBounds(30, 40, {}, {}, 0, 0);
    EXPECT_EQ(rec(of("a1").getIndex()).rect, (Rect{10, 10, 60, 60}));
    of("a1").setBounds({}, {}, {}, {}, 0, 1);  // placed again from its parent
    EXPECT_EQ(rec(of("a1").getIndex()).rect, (Rect{40, 50, 90, 100}));
}

TEST_F(ElementOrder, AnUpdateRegionIsTheHostWindowsPendingPaint) {
    platform::ValidateRect(window, nullptr);
    EXPECT_EQ(of("B").hasUpdateRegion(), 0);
    // This rectangle lies inside A, while B starts at x 100. B still answers 1, because the
    // question is about the whole window.
    const Rect dirty{5, 5, 20, 20};
    platform::InvalidateRect(window, &dirty, 0);
    EXPECT_EQ(of("B").hasUpdateRegion(), 1);
    platform::ValidateRect(window, nullptr);
    EXPECT_EQ(of("B").hasUpdateRegion(), 0);
}

}  // namespace
}  // namespace sonivex::testing
