// Where rows, cells, buttons and pictures go: the row rectangles and the scroll range,
// the column widths, the hit tests with their inclusive edges, the button row and stack,
// the docked buttons beside their text, and the tips of buttons and pictures.
#include <gtest/gtest.h>

#include "ui/controls/host_control_scene.h"
#include "ui/grouplist/group_list_scene.h"

namespace sonivex::testing {
namespace {

using namespace platform;

class GroupListLayoutTest : public GroupListScene {
protected:
    // A button of the given size and placement appended to a list without a redraw.
    void addSized(int part, int group, int item, int w, int h) {
        list.addButton(part, group, {.item = item, .width = w, .height = h, .redraw = 0});
    }
    std::vector<Rect> rects(const GroupListButtonRow& row) const { return row.buttonRects; }
};

TEST_F(GroupListLayoutTest, RowsFollowEachOtherAndTheScrollRangeEndsAtTheLastRow) {
    ASSERT_GT(make(), 0);
    fill(2, 2);
    const GroupListState& s = list.state();
    // 2 headers and 4 items of 26 in a 100-pixel element: the bar takes 12 + 5.
    ASSERT_EQ(s.scrollable, 1);
    EXPECT_EQ(list.scrollBar().visible(), 1);
    EXPECT_EQ(s.rowWidth, 177);
    EXPECT_EQ(s.columnSpace, 175);
    EXPECT_EQ(list.column(1)->width, 175);
    EXPECT_EQ(list.group(1)->headerRect, (Rect{3, 3, 180, 29}));
    EXPECT_EQ(list.group(1)->stripRect, (Rect{3, 3, 13, 29}));
    EXPECT_EQ(list.item(1, 1)->itemRect, (Rect{5, 29, 180, 55}));
    EXPECT_EQ(list.item(1, 2)->itemRect, (Rect{5, 55, 180, 81}));
    EXPECT_EQ(list.group(2)->headerRect.top, 81);
    VScrollBarElement& bar = list.scrollBar();
    EXPECT_EQ(bar.getMaximum(), 156 - 100 + 6 + 1);
    EXPECT_EQ(bar.pageStep(), 94);
    EXPECT_EQ(bar.getWheelStep(), 26);
    EXPECT_EQ(bar.getThumbLength(), (100 - 30) * 97 / 156);
    // At the last position the last row ends on the bottom margin.
    bar.position(bar.getMaximum(), 0);
    list.layout();
    EXPECT_EQ(list.item(2, 2)->itemRect.bottom, 100 - 3);
    EXPECT_EQ(list.group(1)->headerRect.top, 3 - bar.getMaximum() + 1);
    // Collapsed, the rows fit: the range collapses to position 1 and the bar hides.
    list.collapseGroup(1);
    list.collapseGroup(2);
    EXPECT_EQ(s.scrollable, 0);
    EXPECT_EQ(bar.visible(), 0);
    EXPECT_EQ(bar.getMinimum(), 1);
    EXPECT_EQ(bar.getMaximum(), 1);
    EXPECT_EQ(bar.position(), 1);
    EXPECT_EQ(list.group(1)->headerRect, (Rect{3, 3, 197, 29}));
    EXPECT_EQ(list.group(2)->headerRect.top, 29);
    EXPECT_TRUE(list.item(1, 1)->itemRect.empty());
}

TEST_F(GroupListLayoutTest, TheBarShowsOnlyWhenTheRowsOverflow) {
    struct Row {
        const char* name;
        int headerHeight, groups;
        int scrollable;
    };
    const Row rows[] = {
            {"exactly the content height", 47, 2, 0},
            {"two pixels more", 32, 3, 1},
            {"no groups", 26, 0, 0},
    };
    for (const Row& r : rows) {
        GroupListElement one;
        GroupListCreateArgs args{.left = kLeft, .top = kTop, .height = 100, .groupHeaderHeight = r.headerHeight};
        ASSERT_GT(one.create(window, args), 0) << r.name;
        for (int g = 0; g < r.groups; ++g) one.insertGroup("g", 0, {}, 0);
        one.redraw();
        EXPECT_EQ(one.state().scrollable, r.scrollable) << r.name;
        EXPECT_EQ(one.scrollBar().visible(), r.scrollable) << r.name;
    }
}

TEST_F(GroupListLayoutTest, AnEmptyExpandedGroupTakesOneHeaderAndTheThumbKeepsTenPixels) {
    ASSERT_GT(make(), 0);
    fill(1, 200);
    list.insertGroup("empty", 1, 1);
    // The filled group follows right under the empty one's header.
    EXPECT_EQ(list.group(2)->headerRect.top, list.group(1)->headerRect.bottom);
    EXPECT_EQ(list.scrollBar().getThumbLength(), 10);
}

TEST_F(GroupListLayoutTest, ASizedElementPlacesItsBarOnce) {
    ASSERT_GT(make(), 0);
    fill(3, 3);
    list.setBounds({}, {}, 240, 160);
    send(list, WM_SIZE);
    VScrollBarElement& bar = list.scrollBar();
    EXPECT_EQ(bar.getLocalRect(), (Rect{240 - 12 - 2, 2, 240 - 2, 2 + 160 - 3}));
    EXPECT_EQ(list.state().layoutValid, 1);
    // Later layouts leave it where it is.
    bar.move(0, 0);
    list.redraw();
    EXPECT_EQ(bar.getLocalRect().left, 0);
}

TEST_F(GroupListLayoutTest, ColumnsShareTheSpace) {
    struct Row {
        const char* name;
        std::vector<int> widths;  // -1: shares the free width; column 1 is replaced
        std::vector<int> expected;
    };
    // 200 wide without a bar: a column space of 192.
    const Row rows[] = {
            {"one shared column", {-1, 50, 60}, {82, 50, 60}},
            {"two shared columns", {-1, -1, 40}, {76, 76, 40}},
            {"fixed columns too wide shrink in proportion", {-1, 150, 150}, {0, 96, 96}},
            {"only fixed columns that fit keep their widths", {30, 40}, {30, 40}},
    };
    for (const Row& r : rows) {
        GroupListElement one;
        ASSERT_GT(one.create(window, {.left = kLeft, .top = kTop}), 0) << r.name;
        if (r.widths[0] >= 0) one.setColumnWidth(1, r.widths[0], 0);
        for (std::size_t c = 1; c < r.widths.size(); ++c) one.insertColumn(r.widths[c], {}, 0);
        one.redraw();
        for (std::size_t c = 0; c < r.expected.size(); ++c) {
            EXPECT_EQ(one.column(static_cast<int>(c) + 1)->width, r.expected[c]) << r.name << " column " << c + 1;
        }
    }
    GroupListElement one;
    ASSERT_GT(one.create(window, {.left = kLeft, .top = kTop}), 0);
    EXPECT_EQ(one.setColumnWidth(0, 10), -1);
    EXPECT_EQ(one.setColumnWidth(2, 10), -1);
    EXPECT_EQ(one.setColumnWidth(1), 192);
    EXPECT_EQ(one.column(1)->autoWidth, 1);
    EXPECT_EQ(one.setColumnWidth(1, 70), 70);
    EXPECT_EQ(one.column(1)->autoWidth, 0);
}

TEST_F(GroupListLayoutTest, HitTestsCountEdgesAndSkipCollapsedItems) {
    ASSERT_GT(make({.height = 300}), 0);
    fill(2, 2);
    list.collapseGroup(2);
    const Rect header = list.group(1)->headerRect;
    const int hostX = kLeft, hostY = kTop;
    struct Row {
        const char* name;
        int x, y;
        int hit, group, item;
    };
    const Row rows[] = {
            {"right edge of a header", header.right, header.top + 5, 1, 1, 0},
            {"one pixel past it", header.right + 1, header.top + 5, 0, 0, 0},
            {"the line a header shares with its first item", header.left + 10, header.bottom, 1, 1, 0},
            {"an item", header.left + 10, list.item(1, 2)->itemRect.top + 3, 1, 1, 2},
            {"the collapsed group's header", header.left + 10, list.group(2)->headerRect.top + 3, 1, 2, 0},
            {"under every row", header.left + 10, 250, 0, 0, 0},
    };
    // The items of the collapsed group keep a stale place that must not be hit.
    list.itemRecord(2, 1)->itemRect = {3, 200, 180, 260};
    for (const Row& r : rows) {
        int g = 0, i = 0;
        EXPECT_EQ(list.hitTest(hostX + r.x, hostY + r.y, g, i), r.hit) << r.name;
        EXPECT_EQ(g, r.group) << r.name;
        EXPECT_EQ(i, r.item) << r.name;
    }
}

TEST_F(GroupListLayoutTest, AButtonRowStartsByItsAlignment) {
    ASSERT_GT(make({.height = 300}), 0);
    fill(1, 1);
    GroupListGroup& g = *list.groupRecord(1);
    GroupListItem& it = *list.itemRecord(1, 1);
    for (int k = 0; k < 2; ++k) {
        addSized(1, 1, 0, 20, 16);
        addSized(1, 1, 1, 20, 16);
    }
    g.headerRect = {0, 0, 100, 30};
    it.itemRect = {0, 0, 100, 30};
    g.buttonRowAlignment = it.buttonRowAlignment = 2;
    list.layoutButtons(1, 0, 0);
    list.layoutButtons(1, 1, 1);
    EXPECT_EQ(rects(g), (std::vector<Rect>{{57, 7, 77, 23}, {80, 7, 100, 23}}));
    EXPECT_EQ(rects(it), (std::vector<Rect>{{55, 7, 75, 23}, {78, 7, 98, 23}}));
    // Left-aligned with a docked button between: it takes no room and shares the next place.
    list.addButton(1, 1, {.width = 20, .height = 16, .redraw = 0});
    g.buttons[1].placement = 3;
    g.buttons[2].placement = 1;
    g.buttonRowAlignment = 1;
    list.layoutButtons(1, 0, 0);
    EXPECT_EQ(rects(g), (std::vector<Rect>{{0, 7, 20, 23}, {23, 7, 43, 23}, {23, 0, 43, 16}}));
    // A size not given follows the row: a header's full width, an item's less 2.
    g.buttons = {g.buttons[0]};
    it.buttons = {it.buttons[0]};
    g.buttons[0].autoWidth = it.buttons[0].autoWidth = 1;
    g.buttons[0].autoHeight = 1;
    list.layoutButtons(1, 0, 0);
    list.layoutButtons(1, 1, 1);
    EXPECT_EQ(g.buttons[0].width, 100);
    EXPECT_EQ(g.buttons[0].height, 28);
    EXPECT_EQ(it.buttons[0].width, 98);
}

TEST_F(GroupListLayoutTest, CellButtonsStackInTheirCell) {
    ASSERT_GT(make({.width = 300, .height = 300}), 0);
    list.insertColumn(40, {}, 0);
    fill(1, 1);
    for (int k = 0; k < 2; ++k) {
        addSized(2, 1, 1, 16, 16);
        addSized(2, 1, 0, 16, 16);
    }
    GroupListSubItem& cell = list.itemRecord(1, 1)->subItems[0];
    cell.cellRect = {10, 5, 50, 65};
    list.layoutItemSubItemButtons(1, 1, 1);
    EXPECT_EQ(cell.buttonRects, (std::vector<Rect>{{20, 16, 36, 32}, {20, 35, 36, 51}}));
    // Aligned to the end: an item cell keeps 3 pixels at the right, a header cell 2.
    cell.buttons[0].placement = 2;
    cell.buttonRowAlignment = 1;
    list.layoutItemSubItemButtons(1, 1, 1);
    EXPECT_EQ(cell.buttonRects[0], (Rect{10 + 40 - 16 - 3, 6, 10 + 40 - 3, 22}));
    GroupListSubItem& headerCell = list.groupRecord(1)->subItems[0];
    headerCell.cellRect = {10, 5, 50, 65};
    headerCell.buttons[0].placement = 2;
    list.groupRecord(1)->subItemButtonAlign = 2;
    list.layoutGroupSubItemButtons(1, 1);
    EXPECT_EQ(headerCell.buttonRects[0], (Rect{10 + 40 - 16 - 2, 65 - 38 - 1, 10 + 40 - 2, 65 - 38 - 1 + 16}));
}

TEST_F(GroupListLayoutTest, DockedButtonsMoveBesideTheirText) {
    ASSERT_GT(make(), 0);
    fill(1, 1);
    GroupListItem& it = *list.itemRecord(1, 1);
    for (int k = 0; k < 3; ++k) addSized(1, 1, 1, 16, 15);
    it.textRect = {20.7f, 10.2f, 50.9f, 14.0f};
    it.secondTextRect = {5, 30, 40, 12};
    struct Row {
        const char* name;
        int placement;
        bool second;
        Rect expected;
        int result;
    };
    const Row rows[] = {
            {"after the text", 4, false, {68, 8, 84, 23}, 23},
            {"before the text", 3, false, {4, 8, 20, 23}, 23},
            {"after the second text", 6, true, {43, 27, 59, 42}, 42},
    };
    for (const Row& r : rows) {
        it.buttons[0].placement = r.placement;
        it.buttonRects[0] = {100, 100, 116, 115};
        const int bottom = r.second ? list.placeSecondTextButton(1, 1, 1, 1) : list.placeTextButton(1, 1, 1, 1);
        EXPECT_EQ(bottom, r.result) << r.name;
        EXPECT_EQ(it.buttonRects[0], r.expected) << r.name;
    }
    // A button in the row keeps its place; indexes that name nothing are answered with 0.
    it.buttons[0].placement = 1;
    it.buttonRects[0] = {100, 100, 116, 115};
    EXPECT_EQ(list.placeTextButton(1, 1, 1, 1), 115);
    EXPECT_EQ(it.buttonRects[0], (Rect{100, 100, 116, 115}));
    EXPECT_EQ(list.placeTextButton(1, 1, 1, 4), 0);
    EXPECT_EQ(list.placeTextButton(2, 1, 1, 1), 0);
    EXPECT_EQ(list.placeTextButton(1, 0, 1, 1), 0);
    // A docked index left past the end of the list reads as no button.
    it.dockedButton3 = 7;
    EXPECT_EQ(list.buttonWidthA(1, 1, 1), 0);
    it.dockedButton3 = 2;
    list.layoutButtons(1, 1, 1);
    EXPECT_EQ(list.buttonWidthA(1, 1, 1), 16);
}

TEST_F(GroupListLayoutTest, PicturesLineTheBottomOfTheirItemAndAnswerThePoint) {
    ASSERT_GT(make({.itemHeight = 30}), 0);
    fill(1, 1);
    list.addPicture(1, 1, "a", "first");
    list.addPicture(1, 1, "b", "second");
    GroupListItem& it = *list.itemRecord(1, 1);
    it.itemRect = {0, 0, 200, 30};
    EXPECT_EQ(list.layoutPictures(1, 1), 2);
    EXPECT_EQ(it.pictureRects, (std::vector<Rect>{{27, 10, 46, 28}, {47, 10, 66, 28}}));
    EXPECT_EQ(list.showPictureTip(1, 1, kLeft + 46, kTop + 15), 1);
    EXPECT_EQ(list.showPictureTip(1, 1, kLeft + 47, kTop + 15), 2);
    EXPECT_EQ(list.showPictureTip(1, 1, kLeft + 47, kTop + 9), 0);
}

// The tips on a host the pointer really moves over.
class GroupListTipTest : public HostControlScene {};

TEST_F(GroupListTipTest, TheTipNamesTheButtonUnderThePointer) {
    GroupListElement list;
    ASSERT_GT(list.create(window, {.left = 20, .top = 20, .width = 220, .height = 150}), 0);
    list.insertColumn(60, {}, 0);
    list.insertGroup("组", 1, {}, 0);
    list.addButton(1, 1, {.text = "a", .width = 30, .height = 16, .tip = "播放", .redraw = 0});
    list.addButton(2, 1, {.text = "b", .width = 20, .height = 16, .tip = "收藏", .redraw = 0});
    list.redraw();
    const Rect own = list.group(1)->buttonRects[0];
    const Rect cell = list.group(1)->subItems[0].buttonRects[0];
    GroupListButtonRef hit;
    ASSERT_EQ(list.showButtonTip(20 + own.left + 2, 20 + own.top + 2, 1, 0, hit), 1);
    EXPECT_EQ(hit, (GroupListButtonRef{1, 1, 0, 1}));
    ASSERT_EQ(list.showButtonTip(20 + cell.left + 2, 20 + cell.top + 2, 1, 0, hit), 1);
    EXPECT_EQ(hit, (GroupListButtonRef{2, 1, 0, 1}));
    hit = {};
    EXPECT_EQ(list.showButtonTip(20 + cell.right + 30, 20 + cell.top + 2, 1, 0, hit), 0);
    EXPECT_EQ(hit, GroupListButtonRef{});
    // The pointer resting on the first button shows its tip where it is on the host.
    hover({20 + own.left + 3, 20 + own.top + 3});
    EXPECT_EQ(GetTooltipShownText(list.tooltip().getWindow()), "播放");
}

}  // namespace
}  // namespace sonivex::testing
