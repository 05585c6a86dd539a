// Progress cells: styling once with its defaults, removing and styling again, the
// position bounded by the maximum only from above, the getters' failures, colours, and
// where the bar sits in its cell.
#include <gtest/gtest.h>

#include "ui/listview/list_view_cells_scene.h"

namespace sonivex::testing {
namespace {

using platform::Rect;

// Rows and columns are counted from 1. The expected rectangles put the first column at x 1 and the
// second at x 101, both 100 wide, with row 1 at y 21 and rows 26 high.
class ListViewProgressTest : public ListViewCellsScene {};

TEST_F(ListViewProgressTest, AStyleTakesItsDefaultsOnceUntilRemoved) {
    makeTable();
    ASSERT_EQ(list.setProgressCellStyle(2, 2), 1);
    // A reference, not a copy: the later checks read the same record after the refused style, the
    // removal and the second styling.
    const ProgressCellState& p = list.cell(2, 2)->progress;
    EXPECT_EQ(p.visible, 1);
    EXPECT_EQ(p.maximum, 100);
    EXPECT_EQ(p.position, 0);
    EXPECT_EQ(p.showText, 0);
    // 94 is the 100 pixel column less 3 at each side, so the bar runs from 101 + 3 = 104 to 198;
    // down the cell, (26 - 15) / 2 rounds to 5, giving 47 + 5 = 52 to 67.
    EXPECT_EQ(p.barWidth, 94);
    EXPECT_EQ(p.barHeight, 15);
    EXPECT_EQ(p.troughColour, 0);
    EXPECT_EQ(p.troughAlpha, 50);
    EXPECT_EQ(p.barColour, 0xDDCA22);
    EXPECT_EQ(p.barAlpha, 200);
    // Centred both ways in the cell (101, 47, 100 x 26).
    EXPECT_EQ(p.barRect, (Rect{104, 52, 198, 67}));

    ProgressStyleArgs other;
    other.width = 20;
    EXPECT_EQ(list.setProgressCellStyle(2, 2, other), 0);
    EXPECT_EQ(p.barWidth, 94) << "a live progress cell keeps its geometry";
    EXPECT_EQ(list.removeProgressCell(2, 2, 0), 1);
    EXPECT_EQ(p.visible, 0);
    EXPECT_EQ(list.setProgressCellStyle(2, 2, other), 1);
    EXPECT_EQ(p.barWidth, 20);
    // A column or row outside the table is refused with 0, the same result as styling a live
    // progress cell.
    EXPECT_EQ(list.setProgressCellStyle(2, 4), 0);
    EXPECT_EQ(list.setProgressCellStyle(9, 1), 0);

    list.destroyElement();
    ASSERT_GT(makeIcons(), 0);
    addRows(1);
    EXPECT_EQ(list.setProgressCellStyle(1, 1), 0) << "icon lists have no progress cells";
}

TEST_F(ListViewProgressTest, ThePositionIsBoundedFromAboveOnly) {
    makeTable();
    ASSERT_EQ(list.setProgressCellStyle(1, 1), 1);
    struct Case {
        const char* name;
        int position, stored;
    };
    // The maximum is still the default 100, so 150 is cut to 100 while -5 is stored as given.
    for (const Case c : {Case{"inside", 40, 40}, Case{"above", 150, 100}, Case{"below zero", -5, -5}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(list.setProgressPosition(1, 1, c.position, 0), 1);
        EXPECT_EQ(list.getProgressPosition(1, 1), c.stored);
    }
    // The last case left -5 stored, and the calls without a column read the first one.
    EXPECT_EQ(list.setProgressMaximum(1, 1, 20), 1);
    EXPECT_EQ(list.getProgressMaximum(1), 20);
    EXPECT_EQ(list.getProgressPosition(1), -5) << "a new maximum leaves the position";
    // A failed getter answers 0, which is also the position of a fresh bar, so the value alone
    // does not tell the two apart.
    EXPECT_EQ(list.getProgressPosition(0), 0);
    EXPECT_EQ(list.getProgressMaximum(1, 4), 0);
    EXPECT_EQ(list.setProgressPosition(0, 1, 5), 0);
    EXPECT_EQ(list.setProgressMaximum(1, 5, 5), 0);
}

TEST_F(ListViewProgressTest, ColoursAndAlignmentsWaitForTheNextLayout) {
    makeTable();
    ProgressStyleArgs style;
    style.width = 40;
    ASSERT_EQ(list.setProgressCellStyle(1, 2, style), 1);
    // Copied by value, because the redraw below rewrites the record's rectangle. Centred, the 40
    // pixel bar starts at 101 + (100 - 40) / 2 = 131.
    const Rect centred = list.cell(1, 2)->progress.barRect;
    ProgressColours colours;
    colours.barColour = 0x00FF00;
    colours.barAlpha = 255;
    colours.barAlignX = 1;
    // Without the repaint the new colour is already in the record, but the rectangle stays where
    // the last layout put it.
    colours.repaint = 0;
    EXPECT_EQ(list.setProgressColours(1, 2, colours), 1);
    const ProgressCellState& p = list.cell(1, 2)->progress;
    EXPECT_EQ(p.barColour, 0x00FF00);
    EXPECT_EQ(p.barRect, centred);
    list.redraw();
    EXPECT_EQ(p.barRect.left, 101 + 3) << "laid out again: three pixels from the left";
}

TEST_F(ListViewProgressTest, BarPlacesFollowTheirAlignments) {
    makeTable();
    struct Case {
        const char* name;
        int alignX, alignY;
        Rect bar;  // 30 x 10 in the first column (1, 21, 100 x 26) of row 1, not the whole row
    };
    // Start and end keep 3 pixels from the cell's edges: 1 + 3 = 4 and 21 + 3 = 24, or 101 - 3 -
    // 30 = 68 and 47 - 3 - 10 = 34. Centred is 1 + 70 / 2 = 36 and 21 + 16 / 2 = 29.
    for (const Case c : {Case{"start", 1, 1, {4, 24, 34, 34}}, Case{"end", 2, 2, {68, 34, 98, 44}},
                         Case{"centred", 0, 0, {36, 29, 66, 39}}}) {
        SCOPED_TRACE(c.name);
        // A live progress cell refuses a new style, so the bar of the case before has to go first;
        // in the first case there is none, and the result is ignored.
        list.removeProgressCell(1, 1, 0);
        ProgressStyleArgs style;
        style.width = 30;
        style.height = 10;
        style.barAlignX = c.alignX;
        style.barAlignY = c.alignY;
        ASSERT_EQ(list.setProgressCellStyle(1, 1, style), 1);
        // The first column's bar is kept in the row record itself, not in one of its cells.
        EXPECT_EQ(list.item(1)->progress.barRect, c.bar);
    }
}

TEST_F(ListViewProgressTest, ABarWithoutWidthTakesItsExtentFromRowOne) {
    makeTable();
    ProgressStyleArgs style;
    style.barAlignX = 1;
    ASSERT_EQ(list.setProgressCellStyle(1, 3, style), 1);
    // Row 1 is styled first because its bar supplies the left and right edges for a zero width in
    // the same column; only the vertical place comes from row 2.
    style.width = 0;
    ASSERT_EQ(list.setProgressCellStyle(2, 3, style), 1);
    const Rect first = list.cell(1, 3)->progress.barRect, second = list.cell(2, 3)->progress.barRect;
    EXPECT_EQ(second.left, first.left);
    EXPECT_EQ(second.right, first.right);
    EXPECT_NE(second.top, first.top);
}

}  // namespace
}  // namespace sonivex::testing
