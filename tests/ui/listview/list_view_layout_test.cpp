// Layout of both modes: the exact rectangles of rows, cells, header cells, tiles, cell
// buttons and badges in small fixtures, the scroll bars' need, ranges and thumbs, and
// layouts of empty, degenerate or changing lists.
#include <gtest/gtest.h>

#include "platform/win/win.h"
#include "ui/listview/list_view_scene.h"

namespace sonivex::testing {
namespace {

using platform::Rect;
using platform::RectF;

// The tests build a small report or icon list of known size, fill it, and compare the rectangles
// and scroll bar values read back with numbers worked out from the fixture. Moving a bar is
// followed by a redraw before the new places are read. Tests of cell buttons and badges instead
// write rectangles and buttons straight into the row records and call the layout step themselves,
// so their numbers depend on those values alone. Rectangles of rows are x, y, width, height; those
// of bars, buttons and badges are left, top, right, bottom.
class ListViewLayoutTest : public ListViewScene {
protected:
    // A 200 x 100 report (rows 26, header 20, margins 1) with columns 60, 50 and 40.
    void makeReportFixture(int rows, ReportModeArgs args = {}) {
        // Overrides the first column's width in the caller's arguments and keeps the rest, so a
        // test can change the row heights and still rely on the column positions.
        args.firstColumnWidth = 60;
        ASSERT_GT(makeReport(args), 0);
        addColumns({50, 40});
        addRows(rows);
    }
    // A 260 x 100 icon list: three 74-pixel tiles a row, 4 pixels apart.
    void makeIconFixture(int tiles, int height = 100) {
        ListModeArgs args;
        args.width = 260;
        args.height = height;
        ASSERT_GT(makeIcons(args), 0);
        addRows(tiles);
    }
    // Placement keeps its default, which makes the button take part in the flow; tests that need a
    // docked or placed one set it afterwards.
    ListViewCellButton flowing(int width, int height = 18) {
        ListViewCellButton b;
        b.present = 1;
        b.width = width;
        b.height = height;
        return b;
    }
};

TEST_F(ListViewLayoutTest, ReportRowsCellsAndHeaderCellsWithoutScrollBars) {
    makeReportFixture(2);
    // The first row starts below margin and header, 1 + 20 = 21, and is as wide as its columns, 60
    // + 50 + 40 = 150. Two rows take 52 of the 79 pixels in view, so no bar is needed.
    EXPECT_EQ(list.getItemRect(1), (RectF{1, 21, 150, 26}));
    EXPECT_EQ(list.getItemRect(2), (RectF{1, 47, 150, 26}));
    EXPECT_EQ(list.getCellRect(2, 2), (RectF{61, 47, 50, 26}));
    EXPECT_EQ(list.getCellRect(2, 3), (RectF{111, 47, 40, 26}));
    EXPECT_EQ(list.columnHeaderRect(1), (RectF{1, 1, 60, 20}));
    EXPECT_EQ(list.columnHeaderRect(2), (RectF{61, 1, 50, 20}));
    EXPECT_EQ(list.columnHeaderRect(3), (RectF{111, 1, 40, 20}));
    EXPECT_EQ(list.state().firstVisibleItem, 1);
    EXPECT_EQ(list.state().lastVisibleItem, 2);
    EXPECT_EQ(list.state().vScrollShown, 0);
    EXPECT_EQ(list.state().hScrollShown, 0);
    EXPECT_EQ(list.vScrollBar().visible(), 0);
}

TEST_F(ListViewLayoutTest, ATallReportShowsTheVerticalBarAndLaysOutOnlyTheView) {
    makeReportFixture(10);
    // A reference to the live state, so the checks after the redraw below see the new values.
    const ListViewState& s = list.state();
    ScrollBarElement& bar = list.vScrollBar();
    EXPECT_EQ(s.vScrollShown, 1);
    EXPECT_EQ(bar.visible(), 1);
    // view = 100 - 1 - 20; the bar's minimum is 1, and a shown bar's position moves rows.
    EXPECT_EQ(bar.getMaximum(), 10 * 26 - 79);
    EXPECT_EQ(bar.lineStep(), 26);
    EXPECT_EQ(bar.pageStep(), 79);
    EXPECT_EQ(bar.getWheelStep(), 26);
    // (track 97 - two arrows of 15) x view 79 / content 260, then fitted to the element.
    EXPECT_EQ(bar.getThumbLength(), 20);
    EXPECT_EQ(bar.getLocalRect(), (Rect{186, 0, 198, 98}));
    EXPECT_EQ(list.getItemRect(1), (RectF{1, 20, 150, 26}));
    // Row 5 starts at 20 + 4 x 26 = 124, below the 100-pixel element, yet it is laid out and
    // counts as the last visible row. Row 6 is left empty.
    EXPECT_EQ(list.getItemRect(5), (RectF{1, 124, 150, 26}));
    EXPECT_EQ(s.firstVisibleItem, 1);
    EXPECT_EQ(s.lastVisibleItem, 5);
    EXPECT_EQ(list.getItemRect(6), RectF{});

    // 53 is two rows of 26 plus the minimum of 1, so row 3 lands exactly where row 1 was, at y 20.
    bar.position(53);
    list.redraw();
    EXPECT_EQ(s.firstVisibleItem, 3);
    EXPECT_EQ(s.lastVisibleItem, 7);
    EXPECT_EQ(list.getItemRect(3), (RectF{1, 20, 150, 26}));
    EXPECT_EQ(list.getCellRect(7, 3), (RectF{111, 124, 40, 26}));
    // Rows that left the view are emptied.
    EXPECT_EQ(list.getItemRect(1), RectF{});
    EXPECT_EQ(list.getItemRect(2), RectF{});
    EXPECT_EQ(s.vScrollPos, 53);
}

TEST_F(ListViewLayoutTest, AWideReportScrollsItsColumnsSideways) {
    ReportModeArgs args;
    args.firstColumnWidth = 60;
    ASSERT_GT(makeReport(args), 0);
    addColumns({100, 100});
    addRows(2);
    ScrollBarElement& bar = list.hScrollBar();
    EXPECT_EQ(list.state().hScrollShown, 1);
    EXPECT_EQ(bar.visible(), 1);
    // The columns add up to 60 + 100 + 100 = 260, and the view is the width less one margin, 199,
    // which leaves 61 to scroll.
    EXPECT_EQ(bar.getMaximum(), 260 - 199);
    EXPECT_EQ(bar.getLocalRect(), (Rect{0, 88, 197, 100}));
    EXPECT_EQ(list.columnHeaderRect(1).x, 1);
    EXPECT_EQ(list.getItemRect(1), (RectF{1, 21, 260, 26}));
    bar.position(30);
    list.redraw();
    // Unlike the vertical bar, this one counts its shift from position 1: position 30 moves the
    // columns by 29, from 1 to -28. Header cells, rows and cells all move by the same amount.
    EXPECT_EQ(list.columnHeaderRect(1).x, -28);
    EXPECT_EQ(list.columnHeaderRect(3).x, 132);
    EXPECT_EQ(list.getItemRect(1).x, -28);
    EXPECT_EQ(list.getCellRect(1, 2).x, 32);
    EXPECT_EQ(list.state().hScrollPos, 30);
}

TEST_F(ListViewLayoutTest, ATallerSelectedRowPushesTheRowsBelowIt) {
    ReportModeArgs args;
    args.selectedRowHeight = 40;
    makeReportFixture(10, args);
    // Taken before the selection, since selecting a row makes the content taller.
    const int plainMaximum = list.vScrollBar().getMaximum();
    list.selectItem(2);
    // Row 2 starts at 20 + 26 = 46 and ends at 86, where row 3 begins. The content grows by 40 -
    // 26 = 14, and the bar's maximum grows with it.
    EXPECT_EQ(list.getItemRect(2), (RectF{1, 46, 150, 40}));
    EXPECT_EQ(list.getItemRect(3).y, 86);
    EXPECT_EQ(list.vScrollBar().getMaximum(), plainMaximum + 14);
}

TEST_F(ListViewLayoutTest, ALoneColumnOfWidthZeroFillsTheRowBesideTheBar) {
    ReportModeArgs args;
    args.firstColumnWidth = 50;
    ASSERT_GT(makeReport(args), 0);
    EXPECT_EQ(list.getColumnWidth(1), 50);
    // Ten rows make the vertical bar show before the width is set to 0, so the fill has to leave
    // room for it.
    addRows(10);
    list.setColumnWidth(1, 0);
    // Gives 185. A column that starts at 1 then ends at 186, the left edge of the 12-pixel bar in
    // a list of this size.
    EXPECT_EQ(list.getColumnWidth(1), 200 - 1 - 2 - 12);
}

TEST_F(ListViewLayoutTest, IconTilesFillRowsAndStopBelowTheView) {
    makeIconFixture(7);
    const ListViewState& s = list.state();
    // Seven tiles at three a row need three rows. Tiles step 74 + 4 = 78 across and 74 + 1 = 75
    // down.
    EXPECT_EQ(s.columnsPerRow, 3);
    EXPECT_EQ(s.rowCount, 3);
    EXPECT_EQ(s.visibleRows, 2);
    EXPECT_FLOAT_EQ(s.tileGapX, 4.0f);
    const RectF expected[] = {{10, 4, 74, 74},  {88, 4, 74, 74},  {166, 4, 74, 74}, {10, 79, 74, 74},
                              {88, 79, 74, 74}, {166, 79, 74, 74}, {10, 154, 74, 74}};
    for (int i = 1; i <= 7; ++i) EXPECT_EQ(list.getItemRect(i), expected[i - 1]) << i;
    EXPECT_EQ(s.firstVisibleItem, 1);
    // Tile 7 at y 154 has a rectangle too, but only two rows count as visible, and 2 x 3 ends at
    // tile 6.
    EXPECT_EQ(s.lastVisibleItem, 6);
    ScrollBarElement& bar = list.vScrollBar();
    EXPECT_EQ(s.vScrollShown, 1);
    EXPECT_EQ(bar.visible(), 1);
    EXPECT_EQ(bar.getMaximum(), 3 * 74 + 2 + 3 - 95);
    EXPECT_EQ(bar.pageStep(), 95);
    EXPECT_EQ(bar.getWheelStep(), 74);
    EXPECT_EQ(bar.getLocalRect(), (Rect{246, 2, 258, 99}));
    // (track 97 - two arrows of 15) x view 95 / content 3 x 75.
    EXPECT_EQ(bar.getThumbLength(), 28);

    // Laying out from tile 3 leaves the tiles before it alone.
    list.itemRecord(1)->rect = {9, 9, 9, 9};
    // Tile 4 is emptied so that its rectangle can only come back through the layout call below,
    // while tile 1 holds a marker that the call must not overwrite.
    list.itemRecord(4)->rect = {};
    list.layoutIconItems(3, true);
    EXPECT_EQ(list.getItemRect(1), (RectF{9, 9, 9, 9}));
    EXPECT_EQ(list.getItemRect(3), expected[2]);
    EXPECT_EQ(list.getItemRect(4), expected[3]);
}

TEST_F(ListViewLayoutTest, TilesThatFitHideTheBarAndStartOnePixelUp) {
    makeIconFixture(3, 200);
    EXPECT_EQ(list.state().vScrollShown, 0);
    EXPECT_EQ(list.vScrollBar().visible(), 0);
    // A hidden bar rests at its minimum of 1, not 0. The tile keeps the same place, y 4, that it
    // has in the list whose bar is shown.
    EXPECT_EQ(list.vScrollBar().position(), 1);
    EXPECT_EQ(list.getItemRect(1), (RectF{10, 4, 74, 74}));
}

TEST_F(ListViewLayoutTest, EmptyAndDegenerateListsLayOutAndScrollWithoutHarm) {
    auto report = [](int width, int height, int rowHeight) {
        ReportModeArgs a;
        a.width = width;
        a.height = height;
        a.rowHeight = rowHeight;
        // The selected height follows the row height, so a degenerate case stays degenerate for a
        // selected row too.
        a.selectedRowHeight = rowHeight;
        return a;
    };
    auto icons = [](int tileWidth, int tileHeight) {
        ListModeArgs a;
        a.tileWidth = tileWidth;
        a.tileHeight = tileHeight;
        return a;
    };
    struct Row {
        const char* name;
        // An empty optional selects the icon list, in which case only the second set of arguments
        // is used.
        std::optional<ReportModeArgs> report;  // else an icon list
        ListModeArgs icons;
    };
    const Row rows[] = {
        {"empty report", report(200, 100, 26), {}},
        {"empty icon list", {}, icons(74, 74)},
        {"report rows 0 high", report(200, 100, 0), {}},
        {"report rows -5 high", report(200, 100, -5), {}},
        {"tiles 0 wide and high", {}, icons(0, 0)},
        {"tiles -1 high", {}, icons(74, -1)},
        {"a report 0 x 0", report(0, 0, 26), {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        list.destroyElement();
        ASSERT_GT(row.report ? makeReport(*row.report) : makeIcons(row.icons), 0);
        EXPECT_EQ(list.state().lastVisibleItem, 0);
        list.auxiliaryCallback(window.raw(), list.getIndex(), 5);
        // The bar is moved while the list has no rows, so the redraw has to cope with a position
        // that no content backs.
        list.vScrollBar().position(40);
        list.redraw();
        addRows(30);
        list.auxiliaryCallback(window.raw(), list.getIndex(), 7);
        // Only limits are checked, because the number of rows in view differs from case to case:
        // the last one may not pass the 30 rows added, and the first may not be negative.
        EXPECT_LE(list.state().lastVisibleItem, 30);
        EXPECT_GE(list.state().firstVisibleItem, 0);
        list.clearItems();
        EXPECT_EQ(list.state().firstVisibleItem, 0);
        EXPECT_EQ(list.state().lastVisibleItem, 0);
    }
}

TEST_F(ListViewLayoutTest, RowsAndColumnsChangedWhileTheListIsLaidOut) {
    makeReportFixture(2);
    // The hook runs when the vertical bar shows during the layout below.
    int changes = 0;
    const std::intptr_t hook = platform::RegisterCallable(
        [&](const std::intptr_t* a, int) -> std::intptr_t {
            // The counter goes up only for visibility events, and before the list is changed. An
            // event raised by the changes themselves therefore finds it above 0 and does not
            // change the list again.
            if (a[2] == EVT_VISIBILITY_CHANGED && changes++ == 0) {
                list.clearItems();
                list.insertItem();
                ColumnArgs c;
                c.width = 30;
                list.insertColumn(c);
            }
            return 0;
        },
        5);
    list.setMessageHook(hook, 0);
    // Rows go in without a redraw, so the bar first has cause to show in the redraw that follows,
    // with 12 rows of 26 against a view of 79.
    for (int i = 0; i < 10; ++i) {
        ItemArgs row;
        row.redraw = 0;
        list.insertItem(row);
    }
    list.redraw();
    EXPECT_GE(changes, 1);
    // The hook is taken off before its callable is released, or the list would be left calling a
    // released function in the last redraw.
    list.setMessageHook(0, 0);
    platform::ReleaseCallable(hook);
    list.redraw();
    EXPECT_EQ(list.getItemCount(), 1);
    EXPECT_EQ(list.getColumnCount(), 4);
    // The hook left one row and four columns, so the row is 60 + 50 + 40 + 30 = 180 wide. Its y of
    // 21 shows that the bar's one-pixel shift is gone again.
    EXPECT_EQ(list.getItemRect(1), (RectF{1, 21, 180, 26}));
    EXPECT_EQ(list.getCellRect(1, 4), (RectF{151, 21, 30, 26}));
}

TEST_F(ListViewLayoutTest, CellButtonsFlowAlignDockAndTakeTheirOffsets) {
    makeReportFixture(1);
    struct Row {
        const char* name;
        std::vector<int> widths;  // -w: a docked button of width w
        int align;
        ValuePair offset;  // of the first button
        std::vector<int> lefts;
    };
    // Two buttons of 20 with a gap of 4 take 44 pixels. From the start they lie at 1 and 25; at
    // the end the last one stops at 95, so the first is at 51; centred, the first is at 26, midway
    // between 1 and 51. A docked button does not advance the flow.
    const Row rows[] = {
        {"at the end", {20, 20}, 2, {}, {51, 75}},
        {"at the start", {20, 20}, 1, {}, {1, 25}},
        {"centred", {20, 20}, 0, {}, {26, 50}},
        {"after a docked button the next starts where it did", {20, -30, 20}, 1, {}, {1, 25, 25}},
        {"an offset places the button itself", {20, 20}, 2, {5, 14}, {5, 75}},
        {"one zero offset is no offset", {20, 20}, 2, {5, 0}, {51, 75}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ListViewCell& cell = list.itemRecord(1)->cells[0];
        // Written by hand, so the expected places follow from this 100 x 26 cell and not from the
        // layout of the row.
        cell.rect = {0, 10, 100, 26};
        cell.buttonFlow = 1;
        cell.buttonAlign = row.align;
        cell.buttonGap = 4;
        std::vector<ListViewCellButton>& buttons = cell.buttons.edit();
        buttons.clear();
        for (int w : row.widths) {
            buttons.push_back(flowing(w < 0 ? -w : w));
            if (w < 0) buttons.back().placement = kDockBeforeText;
        }
        // One offset per button, all zero, which means none; only the first button's is then
        // replaced by the case's own.
        cell.buttonOffsets.edit().assign(buttons.size(), ValuePair{});
        cell.buttonOffsets.edit()[0] = row.offset;
        list.layoutCellButtons(1, 2);
        for (std::size_t b = 0; b < row.lefts.size(); ++b) {
            EXPECT_EQ(cell.buttonRects[b].left, row.lefts[b]) << b;
            EXPECT_EQ(cell.buttonRects[b].width(), cell.buttons[b].width);
        }
        // Centred across the flow, two pixels up; the offset's y where it counts.
        EXPECT_EQ(cell.buttonRects[0].top, row.offset[0] != 0 && row.offset[1] != 0 ? 24 : 12);
    }
}

TEST_F(ListViewLayoutTest, ABadgeSitsOnItsCornerOfTheButton) {
    makeReportFixture(1);
    struct Row {
        const char* name;
        int corner;
        int column;
        Rect badge;
    };
    // A 20 x 20 button at (1, 10) with an 8 x 8 badge and no offset.
    const Row rows[] = {
        {"top right", 0, 1, {12, 12, 20, 20}},     {"bottom right", 1, 1, {12, 22, 20, 30}},
        {"bottom right of a cell", 1, 2, {12, 21, 20, 29}}, {"top left", 2, 1, {3, 12, 11, 20}},
        {"bottom left", 3, 1, {3, 22, 11, 30}},    {"no such corner", 7, 1, {0, 0, 8, 8}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ListViewItem& item = *list.itemRecord(1);
        ListViewCellButton button = flowing(20, 20);
        button.placement = kPlaceStart;
        button.hasBadge = 1;
        button.badge.corner = row.corner;
        button.badge.width = button.badge.height = 8;
        // Column 1 keeps its buttons in the row itself, later columns in their cell. The reference
        // is taken before the layout, which writes the badge rectangle into this same vector.
        std::vector<ListViewCellButton>& buttons = (row.column == 1 ? item.buttons : item.cells[0].buttons).edit();
        buttons = {button};
        if (row.column == 1) {
            item.rect = {0, 10, 150, 20};
            item.buttonFlow = 1;
            item.buttonAlign = 1;
        } else {
            item.cells[0].rect = {0, 10, 100, 20};
            item.cells[0].buttonFlow = 1;
            item.cells[0].buttonAlign = 1;
        }
        list.layoutCellButtons(1, row.column);
        EXPECT_EQ(buttons[0].badgeRect, row.badge);
    }
    // Buttons of columns that are not there, or a button number outside the column: nothing.
    list.layoutCellButtons(1, 9);
    // The cell holds a single button, so number 5 is outside it, as are row 7 in a one-row list
    // and button 3 in the last call. These calls have no result to check; they only have to
    // return.
    list.layoutCellButtons(1, 2, 5, true);
    list.layoutCellButtons(7, 1);
    list.placeBadge(1, 1, 3);
}

}  // namespace
}  // namespace sonivex::testing
