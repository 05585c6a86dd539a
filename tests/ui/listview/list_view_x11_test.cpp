// A report of Chinese rows and an icon list on hosts of the program's own X11 back end,
// under an Xvfb the test starts itself: rows and tiles are selected with XTest clicks
// (plain, Ctrl and Shift), hovered, scrolled with the wheel and a column edge dragged, and
// the screen must show what the host composes from the list view's buffers. The
// screenshots are kept as PNGs in the build folder's artifacts/.
#include <gtest/gtest.h>

#include "ui/listview/list_view_x11_scene.h"
#include "ui/draw/draw_fixtures.h"
#include "ui/support/TestElement.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <string>

namespace sonivex {
namespace {

using namespace platform;

class ListViewX11 : public testing::ListViewX11Scene {
protected:
    ListViewX11() : ListViewX11Scene(320, 220) {}
    // The host point in the middle of row k's first column.
    std::pair<int, int> rowPoint(int k) {
        const RectF r = list.getItemRect(k);
        return {list.getHostLeft() + static_cast<int>(r.x) + 40, list.getHostTop() + static_cast<int>(r.y + r.h / 2)};
    }
};

TEST_F(ListViewX11, AReportOfChineseRowsShowsItsSelectedAndHotRows) {
    ASSERT_TRUE(window);
    ReportModeArgs args;
    args.left = 10, args.top = 10, args.width = 300, args.height = 200;
    args.firstColumnWidth = 160;
    args.backColour = 0xFFFFFF;
    args.backAlpha = 255;
    ASSERT_GT(list.createReportMode(window, args), 0);
    list.setColumnHeader(1, "音效名称", {}, 0);
    ColumnArgs column;
    column.width = 120;
    column.headerText = "时长";
    list.insertColumn(column);
    const char* names[] = {"欢呼声", "掌声雷动", "笑声", "口哨", "鼓点", "惊讶"};
    for (const char* name : names) {
        ItemArgs row;
        row.text = name;
        row.redraw = 0;
        const int index = list.insertItem(row);
        list.itemRecord(index)->cells[0].text = std::to_string(index) + " 秒";
    }
    list.redraw();
    ASSERT_EQ(list.state().vScrollShown, 0);
    testing::RecordingRoutine selections;
    list.setSelectionHandler(selections.handle);
    // A plain click, a Ctrl+click and a Shift+click from the anchor.
    auto [x2, y2] = rowPoint(2);
    clickAt(x2, y2);
    EXPECT_EQ(list.selectedItems(), std::vector<int>{2});
    auto [x4, y4] = rowPoint(4);
    clickAt(x4, y4, XK_Control_L);
    EXPECT_EQ(list.selectedItems(), (std::vector<int>{2, 4}));
    auto [x6, y6] = rowPoint(6);
    clickAt(x6, y6, XK_Shift_L);
    EXPECT_EQ(list.selectedItems(), (std::vector<int>{6, 4, 5}));
    EXPECT_EQ(list.getSelectedIndex(), 6);
    EXPECT_EQ(selections.calls.size(), 2u);
    auto [x1, y1] = rowPoint(1);
    pointer(x1, y1);
    EXPECT_EQ(list.state().hotItem, 1);
    EXPECT_EQ(list.item(1)->hot, 1);
    expectScreenShowsTheComposition("list_view_report.png");

    // The first column's right edge dragged 40 pixels to the right.
    const RectF header = list.columnHeaderRect(1);
    const int edgeX = list.getHostLeft() + static_cast<int>(header.x + header.w) - 1;
    const int edgeY = list.getHostTop() + static_cast<int>(header.y + header.h / 2);
    pointer(edgeX, edgeY);
    button(1, true);
    for (int dx = 10; dx <= 40; dx += 10) pointer(edgeX + dx, edgeY);
    button(1, false);
    EXPECT_EQ(list.getColumnWidth(1), 200);
    EXPECT_EQ(list.state().resizingColumnEdge, 0);
    expectScreenShowsTheComposition("list_view_report_resized.png");

    // More rows than the view holds: the wheel scrolls by a row.
    for (int i = 7; i <= 20; ++i) {
        ItemArgs row;
        row.text = "音效 " + std::to_string(i);
        row.redraw = 0;
        list.insertItem(row);
    }
    list.redraw();
    ASSERT_EQ(list.state().vScrollShown, 1);
    pointer(x1, y1);
    button(5, true);
    button(5, false);
    EXPECT_EQ(list.vScrollBar().position(), 1 + 26);
    EXPECT_EQ(list.state().firstVisibleItem, 2);
    expectScreenShowsTheComposition("list_view_report_scrolled.png");
}

TEST_F(ListViewX11, AnIconListShowsItsSelectedAndHotTiles) {
    ASSERT_TRUE(window);
    ListModeArgs args;
    args.left = 10, args.top = 10, args.width = 300, args.height = 200;
    args.backColour = 0xFFFFFF;
    args.backAlpha = 255;
    ASSERT_GT(list.createListMode(window, args), 0);
    for (const char* name : {"欢呼", "掌声", "笑声", "口哨", "鼓点", "惊讶"}) {
        ItemArgs tile;
        tile.text = name;
        tile.icon = fixtures::solidPng(40, 40, 0xFF2080D0);
        tile.redraw = 0;
        list.insertItem(tile);
    }
    list.redraw();
    const auto tilePoint = [&](int k) {
        const RectF r = list.getItemRect(k);
        return std::pair<int, int>{list.getHostLeft() + static_cast<int>(r.x + r.w / 2),
                                   list.getHostTop() + static_cast<int>(r.y + r.h / 2)};
    };
    auto [x1, y1] = tilePoint(1);
    clickAt(x1, y1);
    auto [x3, y3] = tilePoint(3);
    clickAt(x3, y3, XK_Control_L);
    EXPECT_EQ(list.selectedItems(), (std::vector<int>{1, 3}));
    auto [x2, y2] = tilePoint(2);
    pointer(x2, y2);
    EXPECT_EQ(list.item(2)->hot, 1);
    expectScreenShowsTheComposition("list_view_icons.png");
}

}  // namespace
}  // namespace sonivex
