// A report of Chinese rows and an icon list on hosts of the program's own X11 back end,
// under an Xvfb the test starts itself: a row and a tile are selected and made hot the way
// the list view's input does it (the flag set, the row drawn alone), the pointer is moved
// over them with XTest, and the screen must show what the host composes from the list
// view's buffers. The screenshots are kept as PNGs in the build folder's artifacts/.
#include <gtest/gtest.h>

#include "ui/listview/list_view_x11_scene.h"
#include "ui/draw/draw_fixtures.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <string>

namespace sonivex {
namespace {

using namespace platform;

class ListViewX11 : public testing::ListViewX11Scene {
protected:
    ListViewX11() : ListViewX11Scene(320, 220) {}
    void pointer(int x, int y) {
        XTestFakeMotionEvent(probe, DefaultScreen(probe), kScreenLeft + x, kScreenTop + y, 0);
        XFlush(probe);
        int rounds = 0;
        pumpUntil([&] { return ++rounds > 20; });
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
    pointer(100, 90);
    list.setSelectedState(2, {2});
    list.repaintRow(2);
    list.itemRecord(3)->hot = 1;
    list.repaintRow(3);
    expectScreenShowsTheComposition("list_view_report.png");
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
    pointer(60, 40);
    list.setSelectedState(1, {1});
    list.repaintRow(1);
    list.itemRecord(2)->hot = 1;
    list.repaintRow(2);
    expectScreenShowsTheComposition("list_view_icons.png");
}

}  // namespace
}  // namespace sonivex
