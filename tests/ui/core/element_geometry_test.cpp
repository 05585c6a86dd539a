/*
 * Checks position, size, visibility and enabling on a three-level chain of elements: the parent
 * has index 1, the child 2 and the grandchild 3. Every element has a rectangle relative to its
 * parent and one relative to the host; a move changes the first for the moved element and the
 * second for everything beneath it. Visibility likewise combines an element's own wish with the
 * state of its ancestors. The tests call the elements' methods or send the matching codes, then
 * compare the getters with the host's records, which must agree, and use the paint and present
 * logs to tell a quiet change from a presented one.
 */
#include <gtest/gtest.h>

#include "platform/win/win.h"
#include "ui/core/ElementBase.h"
#include "ui/support/HostScene.h"

namespace sonivex {
namespace {

using namespace platform;
using testing::TestElement;

class ElementGeometry : public testing::HostScene {
protected:
    void SetUp() override {
        HostScene::SetUp();
        ASSERT_EQ(parent.create(window, 0, {10, 20, 210, 220}), 1);
        ASSERT_EQ(child.create(window, 1, {5, 6, 55, 56}), 2);
        // Offsets add up along the chain: the grandchild's host position is 10 + 5 + 1 = 16 across
        // and 20 + 6 + 2 = 28 down.
        ASSERT_EQ(grandchild.create(window, 2, {1, 2, 11, 12}), 3);
    }
    void clearLogs() {
        for (TestElement* e : {&parent, &child, &grandchild}) e->clearLog();
    }
    TestElement parent, child, grandchild;
};

TEST_F(ElementGeometry, MovingAParentMovesEveryDescendant) {
    EXPECT_EQ(grandchild.getHostRect(), (Rect{16, 28, 26, 38}));
    // Left goes from 10 to 40 and top from 20 to 50, so each descendant shifts by 30 both ways;
    // the child's left edge goes from 15 to 45.
    EXPECT_EQ(parent.left(40), 40);
    EXPECT_EQ(parent.top(50), 50);
    EXPECT_EQ(rec(1).rect, (Rect{40, 50, 240, 250}));
    EXPECT_EQ(child.getHostRect(), (Rect{45, 56, 95, 106}));
    EXPECT_EQ(rec(2).rect, child.getHostRect());
    EXPECT_EQ(grandchild.getHostRect(), (Rect{46, 58, 56, 68}));
    EXPECT_EQ(rec(3).rect, grandchild.getHostRect());
    EXPECT_EQ(child.getLocalRect(), (Rect{5, 6, 55, 56}));  // parent-relative positions stay
    EXPECT_EQ(grandchild.getLocalRect(), (Rect{1, 2, 11, 12}));
}

TEST_F(ElementGeometry, MoveWithoutRedrawPaintsNothing) {
    clearLogs();
    child.move(7, 8);
    // Only the position was given, so the size stays 50 x 50: left is 10 + 7 = 17 and right 67.
    EXPECT_EQ(child.getHostRect(), (Rect{17, 28, 67, 78}));
    EXPECT_TRUE(child.paints.empty());
    EXPECT_EQ(parent.presents, 0);
    // Empty arguments keep their current values; the final 1 asks for a redraw.
    child.move(9, {}, {}, {}, 1);
    // The entry 0 stands for a drawing that the child does not present itself.
    EXPECT_EQ(child.paints, (std::vector<int>{0}));
    EXPECT_EQ(parent.presents, 1);  // the parent presents the child's area
    // A top-level element asks its host for a full redraw instead.
    const int before = host.fullRedraws();
    parent.move(0, 0, {}, {}, 1);
    EXPECT_EQ(host.fullRedraws(), before + 1);
}

TEST_F(ElementGeometry, TheSameSizeTwiceResizesOnce) {
    clearLogs();
    EXPECT_EQ(child.width(80), 80);
    EXPECT_EQ(child.width(80), 80);
    EXPECT_EQ(child.height(30, 0), 30);
    // Three calls but two size messages: the second width(80) finds nothing to change. The width
    // moves the right edge to 15 + 80 = 95, the height the bottom edge to 26 + 30 = 56.
    EXPECT_EQ(child.countOf(WM_SIZE), 2);
    EXPECT_EQ(rec(2).rect, (Rect{15, 26, 95, 56}));
    EXPECT_EQ(parent.presents, 1);  // only the width asked for a redraw
}

TEST_F(ElementGeometry, HiddenAncestorsKeepDescendantsOffScreenWithoutChangingTheirWish) {
    // The grandchild hides itself before the parent does, which is what must still be remembered
    // after the parent is shown again.
    grandchild.visible(0);
    EXPECT_EQ(rec(3).selfHidden, 1);
    parent.visible(0);
    for (int i : {1, 2, 3}) EXPECT_EQ(rec(i).shown, 0) << i;
    EXPECT_EQ(child.getVisibleFlag(), 0);
    // The child is off screen only because of its parent, so its own flag stays 0 and showing the
    // parent is enough to bring it back.
    EXPECT_EQ(rec(2).selfHidden, 0);
    EXPECT_EQ(rec(3).selfHidden, 1);

    parent.visible(1);
    EXPECT_EQ(rec(1).shown, 1);
    EXPECT_EQ(rec(2).shown, 1);
    EXPECT_EQ(child.getVisibleFlag(), 1);
    EXPECT_EQ(rec(3).shown, 0);  // hidden on its own account
    EXPECT_EQ(grandchild.getVisibleFlag(), 0);
}

TEST_F(ElementGeometry, ShowingAChildOfAHiddenParentWaitsForTheParent) {
    child.visible(0);
    parent.visible(0);
    // The 0 reports that the child is still not on screen, yet the wish is stored: selfHidden
    // drops to 0, so the later parent.visible(1) shows the child without another call on it.
    EXPECT_EQ(child.visible(1), 0);
    EXPECT_EQ(rec(2).shown, 0);
    EXPECT_EQ(rec(2).selfHidden, 0);
    EXPECT_EQ(rec(2).requestedVisible, 1);
    parent.visible(1);
    EXPECT_EQ(rec(2).shown, 1);
    EXPECT_EQ(child.getVisibleFlag(), 1);
}

TEST_F(ElementGeometry, NotifyZeroChangesVisibilityWithoutPresenting) {
    clearLogs();
    child.visible(0, 0);
    EXPECT_EQ(rec(2).shown, 0);
    EXPECT_EQ(child.paints, (std::vector<int>{0}));
    child.visible(1);
    // The log was not cleared, so it shows both changes in turn: the quiet one as 0, the presented
    // one as 9.
    EXPECT_EQ(child.paints, (std::vector<int>{0, 9}));
}

TEST_F(ElementGeometry, HidingTheFocusedElementLeavesTheHostWithoutFocus) {
    ASSERT_EQ(child.setFocus(), 1);
    EXPECT_EQ(child.hasFocus(), 1);
    child.visible(0);
    // Index 0 means that no element has the focus; it is not handed on to a sibling or the parent.
    EXPECT_EQ(host.focusedElement(), 0);
    EXPECT_EQ(child.hasFocus(), 0);
}

TEST_F(ElementGeometry, DisablingShowsTheDisabledStateAndEnablingTheNormalOne) {
    // Starts from a state other than normal, so that the last check shows enabling sets the normal
    // state and does not bring back the earlier one.
    rec(2).visualState = VISUAL_STATE_HOT;
    clearLogs();
    EXPECT_EQ(child.disabled(1), 1);
    EXPECT_EQ(rec(2).visualState, VISUAL_STATE_DISABLED);
    EXPECT_EQ(rec(2).disabled, 1);
    EXPECT_EQ(child.paints, (std::vector<int>{9}));
    EXPECT_EQ(child.disabled(0), 0);
    EXPECT_EQ(rec(2).visualState, VISUAL_STATE_NORMAL);
}

TEST_F(ElementGeometry, ACaptionStopsRunningAnimationsBeforeRepainting) {
    child.addAnimation(1);
    child.addAnimation(2);
    clearLogs();
    EXPECT_EQ(child.caption(std::string("音量%80")), "音量%80");
    // Every running animation must be marked done, since one that went on could draw over the new
    // caption.
    for (const AnimationEntry& entry : child.animations()) EXPECT_EQ(entry.done, 1);
    ASSERT_EQ(child.countOf(MSG_ELEM_CAPTION_CHANGED), 1);
    EXPECT_EQ(child.paints, (std::vector<int>{9}));
    // An element that was never created keeps its caption all the same.
    TestElement loose;
    EXPECT_EQ(loose.caption(std::string("提示")), "提示");
}

TEST_F(ElementGeometry, AnElementOnAnotherTabPageCountsAsVisibleButStaysHidden) {
    TestElement tabs, page;
    ASSERT_EQ(tabs.create(window, 0, {300, 10, 390, 90}, CLASS_TAB_CONTROL), 4);
    // Makes the tab control report page 2 as current while the element below is put on page 1; for
    // other codes the function gives no answer of its own.
    tabs.answer = [](const testing::Received& r) -> std::optional<LRESULT> {
        if (r.code == EVT_GET_TAB_PAGE) return 2;
        return std::nullopt;
    };
    ASSERT_EQ(page.create(window, 4, {0, 0, 20, 20}, CLASS_LABEL, 0), 5);
    rec(5).tabPage = 1;
    // Unlike a child of a hidden parent, whose visible flag reads 0, this element reads as visible
    // while the call answers 0 and the record's shown stays 0.
    EXPECT_EQ(page.visible(1), 0);
    EXPECT_EQ(page.getVisibleFlag(), 1);
    EXPECT_EQ(rec(5).requestedVisible, 1);
    EXPECT_EQ(rec(5).shown, 0);
    // Showing its page brings it into view.
    tabs.answer = nullptr;
    EXPECT_EQ(page.visible(1), 1);
    EXPECT_EQ(rec(5).shown, 1);
}

TEST_F(ElementGeometry, OverlappingSiblingsTopmostFirst) {
    TestElement a, b, hidden;
    ASSERT_EQ(a.create(window, 1, {0, 0, 30, 30}), 4);
    ASSERT_EQ(b.create(window, 1, {100, 100, 120, 120}), 5);
    ASSERT_EQ(hidden.create(window, 1, {10, 10, 20, 20}), 6);
    hidden.visible(0);
    // Starts with a stray entry to show that the result replaces the contents and is not appended
    // to them.
    std::vector<int> out{99};
    // The child covers {5, 6, 55, 56} in the parent: a's {0, 0, 30, 30} cuts into it, b starts at
    // 100, and the hidden one would overlap but does not count.
    EXPECT_EQ(parent.getOverlappingElements(2, out), 1);
    EXPECT_EQ(out, (std::vector<int>{4}));  // not b (apart), not the hidden one, not the grandchild
}


TEST_F(ElementGeometry, GeometryCodes) {
    struct Row {
        const char* name;
        UINT code;
        WPARAM wParam;
        LPARAM lParam;
        Rect local;  // the child's parent-relative rectangle afterwards
    };
    // The child starts at {5, 6, 55, 56}; each row starts from where the last one ended.
    const Row rows[] = {
        {"move", MSG_ELEM_MOVE, 7, 8, {7, 8, 57, 58}},
        {"resize", MSG_ELEM_RESIZE, 30, 20, {7, 8, 37, 28}},
        {"left", EVT_SET_LEFT, 11, 0, {11, 8, 41, 28}},
        {"top", EVT_SET_TOP, 12, 0, {11, 12, 41, 32}},
        {"top and height", EVT_SET_TOP_HEIGHT, 1, 9, {11, 1, 41, 10}},
        {"left and width", EVT_SET_LEFT_WIDTH, 2, 3, {2, 1, 5, 10}},
        {"height", EVT_SET_HEIGHT, 40, 0, {2, 1, 5, 41}},
        {"width", EVT_SET_WIDTH, 50, 0, {2, 1, 52, 41}},
        {"host left", EVT_SET_HOST_LEFT, 100, 0, {90, 1, 140, 41}},  // the parent sits at 10, 20
        {"host top", EVT_SET_HOST_TOP, 100, 0, {90, 80, 140, 120}},
    };
    for (const Row& row : rows) {
        // Moves keep the size and size codes keep the top left corner: setting left to 11 takes
        // the right edge from 37 to 41. The two host codes subtract the parent's corner, so 100
        // becomes 90 across and 80 down.
        EXPECT_EQ(sendElementEvent(2, window, row.code, row.wParam, row.lParam), 1) << row.name;
        EXPECT_EQ(child.getLocalRect(), row.local) << row.name;
        EXPECT_EQ(rec(2).rect, (Rect{row.local.left + 10, row.local.top + 20, row.local.right + 10,
                                     row.local.bottom + 20}))
            << row.name;
    }
    // These answers follow from the last row, {90, 80, 140, 120}: width 140 - 90 = 50 and height
    // 120 - 80 = 40.
    EXPECT_EQ(sendElementEvent(2, window, EVT_GET_LEFT, 0, 0), 90);
    EXPECT_EQ(sendElementEvent(2, window, EVT_GET_TOP, 0, 0), 80);
    EXPECT_EQ(sendElementEvent(2, window, MSG_ELEM_GET_WIDTH, 0, 0), 50);
    EXPECT_EQ(sendElementEvent(2, window, MSG_ELEM_GET_HEIGHT, 0, 0), 40);
}

TEST_F(ElementGeometry, RectanglesShareOneReturnBuffer) {
    const LPARAM local = sendElementEvent(2, window, MSG_ELEM_GET_LOCAL_RECT, 0, 0);
    // A returned rectangle must be read or copied before the next request for one, because that
    // request overwrites it.
    EXPECT_EQ(readScratchRect(local), (Rect{5, 6, 55, 56}));
    const LPARAM hostRect = sendElementEvent(1, window, MSG_ELEM_GET_HOST_RECT, 0, 0);
    EXPECT_EQ(hostRect, local);  // the earlier answer now holds the later one
    EXPECT_EQ(readScratchRect(local), (Rect{10, 20, 210, 220}));
}

}  // namespace
}  // namespace sonivex
