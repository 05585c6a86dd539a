// The group list under the mouse: hot tracking and its handler, buttons under the mouse,
// the wheel, presses that select, expand and collapse, double and right clicks, leaving,
// and the looks that reach the screen.
#include <gtest/gtest.h>

#include "platform/backend/headless/Headless.h"
#include "ui/core/png_pixels.h"
#include "ui/grouplist/group_list_scene.h"

namespace sonivex::testing {
namespace {

using namespace platform;

class GroupListInputTest : public GroupListScene {
protected:
    void SetUp() override {
        GroupListScene::SetUp();
        ASSERT_GT(make({.height = 400}), 0);
        // Group 1 expanded with two items, group 2 collapsed with one.
        list.insertGroup("one", 1, {}, 0);
        list.insertItem(1, {.text = "a", .redraw = 0});
        list.insertItem(1, {.text = "b", .redraw = 0});
        list.insertGroup("two", 0, {}, 0);
        list.insertItem(2, {.text = "c", .redraw = 0});
        list.redraw();
        list.setHotChangedHandler(hot.handle);
    }
    // The (group, item) pairs a routine was called with, after window and index.
    static std::vector<std::vector<std::intptr_t>> tails(const RecordingRoutine& r, std::size_t from = 2) {
        std::vector<std::vector<std::intptr_t>> out;
        for (const auto& call : r.calls) out.emplace_back(call.begin() + static_cast<long>(from), call.end());
        return out;
    }
    LPARAM empty() const { return at(list, 100, 390); }

    RecordingRoutine hot{0, 6};
};

TEST_F(GroupListInputTest, HotTrackingReportsTheNewPairFirst) {
    struct Step {
        const char* name;
        int group, item;  // -1: empty space
        std::vector<std::intptr_t> call;  // empty: no call
    };
    const Step steps[] = {
        {"onto header 1", 1, 0, {1, 0, 0, 0}},
        {"onto item 1", 1, 1, {1, 1, 1, 0}},
        {"within the same item", 1, 1, {}},
        {"onto item 2", 1, 2, {1, 2, 1, 1}},
        {"onto header 2", 2, 0, {2, 0, 1, 2}},
        {"to empty space", -1, -1, {}},
        {"back onto item 2", 1, 2, {1, 2, 0, 0}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        hot.calls.clear();
        send(list, WM_MOUSEMOVE, 0, step.group < 0 ? empty() : over(step.group, step.item));
        if (step.call.empty()) {
            EXPECT_TRUE(hot.calls.empty());
        } else {
            ASSERT_EQ(hot.calls.size(), 1u);
            EXPECT_EQ(tails(hot), std::vector<std::vector<std::intptr_t>>{step.call});
            EXPECT_EQ(hot.calls[0][1], list.getIndex());
        }
        const int g = std::max(step.group, 0), i = std::max(step.item, 0);
        EXPECT_EQ(list.state().hotGroup, g);
        EXPECT_EQ(list.state().hotItem, i);
        // Exactly the pair under the mouse carries the hot flag.
        for (int gg = 1; gg <= 2; ++gg) {
            EXPECT_EQ(list.group(gg)->hot, gg == g && i == 0 ? 1 : 0) << gg;
            for (int ii = 1; ii <= list.getItemCount(gg); ++ii) {
                EXPECT_EQ(list.item(gg, ii)->hot, gg == g && ii == i ? 1 : 0) << gg << "." << ii;
            }
        }
    }
}

TEST_F(GroupListInputTest, AButtonUnderTheMouseIsHotWithoutMovingTheHotItem) {
    send(list, WM_MOUSEMOVE, 0, over(1, 1));
    // A button over the right end of item 1.
    GroupListItem& it = *list.itemRecord(1, 1);
    it.buttons[0].present = 1;
    it.buttonRects[0] = {it.itemRect.right - 20, it.itemRect.top, it.itemRect.right, it.itemRect.bottom};
    hot.calls.clear();
    send(list, WM_MOUSEMOVE, 0, at(list, it.itemRect.right - 10, it.itemRect.top + 5));
    EXPECT_EQ(list.state().hotButton, (GroupListButtonRef{1, 1, 1, 1}));
    EXPECT_EQ(it.buttons[0].hot, 1);
    EXPECT_EQ(list.state().hotItem, 1);
    // Off the button onto the next item: the button cools and tracking resumes.
    send(list, WM_MOUSEMOVE, 0, over(1, 2));
    EXPECT_EQ(list.state().hotButton, GroupListButtonRef{});
    EXPECT_EQ(it.buttons[0].hot, 0);
    EXPECT_EQ(list.state().hotItem, 2);
    EXPECT_EQ(hot.calls.size(), 1u);
}

TEST_F(GroupListInputTest, APressOnAHeaderSelectsAndTogglesItsGroup) {
    RecordingRoutine click{0, 4}, expanded{0, 3}, collapsed{0, 3};
    list.setClickHandler(click.handle);
    list.setGroupExpandedHandler(expanded.handle);
    list.setGroupCollapsedHandler(collapsed.handle);
    send(list, WM_LBUTTONDOWN, 0, over(1, 1));
    EXPECT_EQ(list.item(1, 1)->selected, 1);
    EXPECT_EQ(tails(click), (std::vector<std::vector<std::intptr_t>>{{1, 1}}));

    send(list, WM_MOUSEMOVE, 0, over(1, 2));
    send(list, WM_LBUTTONDOWN, 0, over(1, 0));
    EXPECT_EQ(list.item(1, 1)->selected, 0);
    EXPECT_EQ(list.group(1)->selected, 1);
    EXPECT_EQ(list.state().selectedGroup, 1);
    EXPECT_EQ(list.state().selectedItem, 0);
    EXPECT_EQ(list.group(1)->expanded, 0);
    EXPECT_EQ(tails(collapsed), (std::vector<std::vector<std::intptr_t>>{{1}}));
    // Collapsing the group under the hot item forgets the hot item.
    EXPECT_EQ(list.state().hotGroup, 0);
    EXPECT_EQ(list.state().hotItem, 0);

    send(list, WM_LBUTTONDOWN, 0, over(2, 0));
    EXPECT_EQ(list.group(1)->selected, 0);
    EXPECT_EQ(list.group(2)->expanded, 1);
    EXPECT_EQ(tails(expanded), (std::vector<std::vector<std::intptr_t>>{{2}}));
    EXPECT_EQ(tails(click), (std::vector<std::vector<std::intptr_t>>{{1, 1}, {1, 0}, {2, 0}}));
    send(list, WM_LBUTTONUP, 0, over(2, 0));
    EXPECT_EQ(list.state().mouseDown, 0);
}

TEST_F(GroupListInputTest, DoubleAndRightClicksOnlyCallTheirHandler) {
    RecordingRoutine dbl{0, 4}, down{0, 4}, up{0, 4};
    list.setDoubleClickHandler(dbl.handle);
    list.setRightButtonDownHandler(down.handle);
    list.setRightButtonUpHandler(up.handle);
    struct Row {
        const char* name;
        UINT msg;
        RecordingRoutine* routine;
    };
    for (const Row row : {Row{"double", WM_LBUTTONDBLCLK, &dbl}, Row{"right down", WM_RBUTTONDOWN, &down},
                          Row{"right up", WM_RBUTTONUP, &up}}) {
        SCOPED_TRACE(row.name);
        send(list, row.msg, 0, empty());
        EXPECT_TRUE(row.routine->calls.empty());
        send(list, row.msg, 0, over(1, 2));
        EXPECT_EQ(tails(*row.routine), (std::vector<std::vector<std::intptr_t>>{{1, 2}}));
        send(list, row.msg, 0, over(2, 0));
        EXPECT_EQ(row.routine->calls.size(), 2u);
    }
    // None of them selects, expands or collapses.
    EXPECT_EQ(list.state().selectedGroup, 0);
    EXPECT_EQ(list.group(2)->expanded, 0);
    EXPECT_EQ(list.item(1, 2)->selected, 0);
}

TEST_F(GroupListInputTest, TheWheelScrollsOnlyWhileTheContentOverflows) {
    // Three rows in 394 pixels: nothing to scroll.
    send(list, WM_MOUSEWHEEL, static_cast<WPARAM>(MAKELPARAM(0, -120)), over(1, 1));
    EXPECT_EQ(list.state().scrollable, 0);
    EXPECT_EQ(list.scrollBar().position(), 1);
    EXPECT_EQ(list.scrollBar().visible(), 0);
    for (int i = 0; i < 20; ++i) list.insertItem(1, {.text = "more", .redraw = 0});
    list.redraw();
    ASSERT_EQ(list.state().scrollable, 1);
    EXPECT_EQ(list.scrollBar().visible(), 1);
    const int top = list.group(1)->headerRect.top;
    // A delta of 0 scrolls down, like a turn towards the user; up comes back.
    send(list, WM_MOUSEWHEEL, 0, over(1, 1));
    const int down = list.scrollBar().position();
    EXPECT_GT(down, 1);
    // The first position is 1: the rows moved by the steps beyond it.
    EXPECT_EQ(list.group(1)->headerRect.top, top - (down - 1));
    send(list, WM_MOUSEWHEEL, static_cast<WPARAM>(MAKELPARAM(0, 120)), over(1, 1));
    EXPECT_LT(list.scrollBar().position(), down);
}

TEST_F(GroupListInputTest, LeavingClearsTheHotState) {
    send(list, WM_MOUSEHOVER, 0, over(1, 1));
    send(list, WM_MOUSEMOVE, 0, over(1, 1));
    send(list, WM_LBUTTONDOWN, 0, over(1, 2));
    EXPECT_EQ(list.state().mouseInside, 1);
    EXPECT_EQ(list.state().mouseDown, 1);
    hot.calls.clear();
    send(list, WM_MOUSELEAVE);
    EXPECT_EQ(list.state().mouseInside, 0);
    EXPECT_EQ(list.state().mouseDown, 0);
    EXPECT_EQ(list.state().hotGroup, 0);
    EXPECT_EQ(list.item(1, 1)->hot, 0);
    EXPECT_TRUE(hot.calls.empty());
}

TEST_F(GroupListInputTest, KeptIndexesOutOfTheModelAreSkipped) {
    send(list, WM_MOUSEMOVE, 0, over(1, 2));
    send(list, WM_LBUTTONDOWN, 0, over(1, 2));
    // The model goes while the indexes stay: nothing is touched, nothing breaks.
    list.initGroupListElement();
    list.redraw();
    send(list, WM_MOUSEMOVE, 0, empty());
    send(list, WM_MOUSELEAVE);
    send(list, WM_LBUTTONDOWN, 0, empty());
    EXPECT_EQ(list.state().hotGroup, 0);
    list.insertGroup("again", 1);
    send(list, WM_LBUTTONDOWN, 0, over(1, 0));
    EXPECT_EQ(list.state().selectedGroup, 1);
}

TEST_F(GroupListInputTest, APaintReachesTheScreenWithTheLooks) {
    send(list, WM_LBUTTONDOWN, 0, over(1, 1));
    send(list, WM_MOUSEMOVE, 0, over(1, 2));
    const PngPixels png = decodePng(list.snapshot(nullptr, {}, {}, 1));
    ASSERT_EQ(png.width, 200);
    const Rect sel = list.item(1, 1)->itemRect, hotRow = list.item(1, 2)->itemRect, plain = list.item(2, 1)->itemRect;
    EXPECT_TRUE(plain.empty());
    const std::uint32_t selected = png.at(sel.right - 3, sel.top + 3);
    const std::uint32_t hotLook = png.at(hotRow.right - 3, hotRow.top + 3);
    const std::uint32_t header = png.at(list.group(2)->headerRect.right - 3, list.group(2)->headerRect.top + 3);
    // Selected is drawn stronger than hot, and hot differs from an idle header.
    EXPECT_GT(selected >> 24, hotLook >> 24);
    EXPECT_NE(hotLook, header);
    // A whole paint is presented, a snapshot request is not.
    pump();
    int presented = headless::presentCount(window);
    list.snapshot(nullptr, {}, {}, 1);
    pump();
    EXPECT_EQ(headless::presentCount(window), presented);
    list.redraw();
    pump();
    EXPECT_GT(headless::presentCount(window), presented);
}

}  // namespace
}  // namespace sonivex::testing
