// Cells and cell buttons: writing a cell in either mode, adding buttons (the blank slot,
// the defaults, kind-2 images and badges), the queries on single buttons, background
// images and removing a column.
#include <gtest/gtest.h>

#include "ui/draw/ColorMatrix.h"
#include "ui/draw/draw_fixtures.h"
#include "ui/listview/list_view_cells_scene.h"

namespace sonivex::testing {
namespace {

// The tests write cells and buttons through the list's setters and read them back both from the
// stored records and through the queries. Column 1 is kept in the item itself and later columns in
// its cells, which is why some checks read item(row) and others cell(row, column). Argument order
// differs between calls: setCell, addCellButton and cell put the row first, while the
// getCellButton and isCellButton queries put the column first. Rows, columns and buttons count
// from 1, but the vectors behind them from 0.
class ListViewCellsTest : public ListViewCellsScene {
protected:
    const std::string red = fixtures::solidPng(4, 4, 0xFFFF0000);
    // Differs from red in size as well as colour, so that the badge test can see 6 x 3 being taken
    // from the image.
    const std::string blue = fixtures::solidPng(6, 3, 0xFF0000FF);
};

TEST_F(ListViewCellsTest, SetCellWritesTheFieldsItsColumnOwns) {
    makeTable();
    CellChange first;
    first.column = 1;
    first.text = "one";
    first.textColour = 0x0000FF;
    first.redraw = 0;
    EXPECT_EQ(list.setCell(1, first), 1);
    EXPECT_EQ(list.item(1)->text, "one");
    EXPECT_EQ(list.item(1)->textColour, 0) << "column 1 takes no text colour";

    CellChange third;
    third.column = 3;
    third.text = "three";
    third.secondText = "under";
    third.textColour = 0x0000FF;
    third.tip = "tip";
    EXPECT_EQ(list.setCell(2, third), 1);
    EXPECT_EQ(list.cell(2, 3)->text, "three");
    EXPECT_EQ(list.cell(2, 3)->subText, "under");
    EXPECT_EQ(list.cell(2, 3)->textColour, 0x0000FF);
    EXPECT_EQ(list.cell(2, 3)->tip, "tip");

    CellChange beyond;
    beyond.column = 4;
    beyond.text = "x";
    // The table has three columns, so 4 is the first one refused. The next two calls reuse a
    // change that was accepted above, which leaves the row as the only reason for their 0.
    EXPECT_EQ(list.setCell(1, beyond), 0);
    EXPECT_EQ(list.setCell(0, first), 0);
    EXPECT_EQ(list.setCell(4, first), 0);
}

TEST_F(ListViewCellsTest, InIconModeTheColumnIsIgnored) {
    ASSERT_GT(makeIcons(), 0);
    addRows(2);
    CellChange change;
    // A three-column report would refuse this column. Here the text goes to the item and the call
    // returns 1, though the second text is dropped.
    change.column = 7;
    change.text = "tile";
    change.secondText = "ignored";
    EXPECT_EQ(list.setCell(2, change), 1);
    EXPECT_EQ(list.item(2)->text, "tile");
    EXPECT_EQ(list.item(2)->subText, "");
    EXPECT_EQ(list.addCellButton(1, 1, quiet()), -1) << "icon lists hold no cell buttons";
}

TEST_F(ListViewCellsTest, TheFirstButtonTakesTheBlankSlotAndGetsTheDefaults) {
    makeTable();
    // A fresh cell holds one record with present 0. The count is therefore 1 both before and after
    // the first add and cannot tell an empty cell from one with a single button.
    EXPECT_EQ(list.getCellButtonCount(2, 1), 1) << "the blank slot counts";
    CellButtonArgs b = quiet();
    b.icon = red;
    b.text = "go";
    EXPECT_EQ(list.addCellButton(1, 2, b), 1);
    EXPECT_EQ(list.getCellButtonCount(2, 1), 1);
    EXPECT_EQ(list.addCellButton(1, 2, quiet()), 2);
    EXPECT_EQ(list.getCellButtonCount(2, 1), 2);
    EXPECT_EQ(list.cell(1, 2)->buttonRects.size(), 2u);
    EXPECT_EQ(list.cell(1, 2)->buttonOffsets.size(), 2u);

    const ListViewCellButton& first = buttonAt(1, 2, 1);
    EXPECT_EQ(first.present, 1);
    // No width was given, so the 100 pixels of column 2 yield 100 - 6 = 94.
    EXPECT_EQ(first.width, 94) << "the column's width - 6";
    EXPECT_EQ(first.height, 18);
    EXPECT_EQ(first.textAlign, 1);
    EXPECT_EQ(first.disabledTextColour, 0x606060);
    EXPECT_EQ(first.hotEffect, 1);
    EXPECT_EQ(first.fillColour, 0xFFFFFF) << "the column's button colour";
    // The grey copy is the matrix's: an opaque red pixel comes out at 0.229 of full.
    ASSERT_FALSE(first.greyIcon.empty());
    EXPECT_EQ(first.greyIcon, colorMatrixImageCopy(red));
    // Full red gives 255 x 0.229 = 58.4, and the tolerance of 1 allows for rounding. The mask
    // reads the lowest channel, which is 0 in the red source, so a plain copy would fail.
    EXPECT_NEAR(static_cast<int>(fixtures::pixelOf(first.greyIcon, 1, 1) & 0xFF), 58, 1);
    EXPECT_TRUE(buttonAt(1, 2, 2).greyIcon.empty()) << "no icon, no grey copy";

    CellButtonArgs own = quiet();
    own.colour = 0x123456;
    // Column 1 keeps its buttons in the item, and its first button takes number 1 like those of
    // the other columns.
    ASSERT_EQ(list.addCellButton(2, 1, own), 1);
    EXPECT_EQ(buttonAt(2, 1, 1).fillColour, 0x123456) << "a colour given is the button's own";
}

TEST_F(ListViewCellsTest, TheResultListsButtonsTakeTheirStateImagesAndOffset) {
    makeTable();
    CellButtonArgs play = quiet();
    play.width = 20;
    play.height = 20;
    play.tip = "播放";
    play.kind = 2;
    play.normalImage = red;
    play.pressedImage = red;
    play.hotImage = blue;
    play.offset = ValuePair{5, 14};
    const int before = list.getCellButtonCount(3, 2);
    // The count was already 1 for the blank slot, so a returned number equal to it shows that the
    // slot was filled and no second record added.
    EXPECT_EQ(list.addCellButton(2, 3, play), before);  // reuses the blank slot
    const ListViewCellButton& b = buttonAt(2, 3, 1);
    // No disabled image was given, so it falls back to the normal one; the hot image, which was
    // given, stays blue.
    EXPECT_EQ(b.disabledImage, red);
    EXPECT_EQ(b.hotImage, blue);
    EXPECT_EQ(b.tip, "播放");
    EXPECT_EQ(list.cell(2, 3)->buttonOffsets[0], (ValuePair{5, 14}));
    EXPECT_EQ(list.getCellButtonTip(3, 2, 1), "播放");
    EXPECT_TRUE(presentedRows().empty()) << "redraw 0 repaints nothing";
    // Built without quiet(), so the default redraw applies.
    CellButtonArgs shown;
    shown.width = 20;
    EXPECT_EQ(list.addCellButton(3, 3, shown), 1);
    EXPECT_EQ(presentedRows(), std::vector<int>{3}) << "a redraw repaints the one row";

    CellButtonArgs empty = quiet();
    // Kind 2 needs a normal image. Without one the add is refused with -1, unlike a badge without
    // an image, which is dropped while its button is still added.
    empty.kind = 2;
    EXPECT_EQ(list.addCellButton(2, 3, empty), -1);
    EXPECT_EQ(list.getCellButtonCount(3, 2), 1) << "a refused button adds no record";
    EXPECT_EQ(list.addCellButton(2, 4, quiet()), -1);
    EXPECT_EQ(list.addCellButton(0, 1, quiet()), -1);
}

TEST_F(ListViewCellsTest, ABadgeNeedsANormalImageAndTakesItsSize) {
    makeTable();
    CellButtonArgs b = quiet();
    // The button itself is accepted as number 1; only the badge is left out, and the query answers
    // -1 for a badge that does not exist.
    b.badge = CellButtonBadge{};
    ASSERT_EQ(list.addCellButton(1, 1, b), 1);
    EXPECT_EQ(buttonAt(1, 1, 1).hasBadge, 0);
    EXPECT_EQ(list.isCellButtonBadgeDisabled(1, 1, 1), -1);

    CellButtonBadge badge;
    badge.normalImage = blue;
    badge.corner = 1;
    b.badge = badge;
    ASSERT_EQ(list.addCellButton(1, 1, b), 2);
    const ListViewCellButton& withBadge = buttonAt(1, 1, 2);
    EXPECT_EQ(withBadge.hasBadge, 1);
    // The badge was given neither a size nor a pressed image: 6 x 3 comes from the blue PNG, and
    // the pressed state falls back to the normal image.
    EXPECT_EQ(withBadge.badge.width, 6);
    EXPECT_EQ(withBadge.badge.height, 3);
    EXPECT_EQ(withBadge.badge.pressedImage, blue);
    EXPECT_EQ(list.isCellButtonBadgeDisabled(1, 1, 2), 0);
}

TEST_F(ListViewCellsTest, ButtonQueriesRefuseWhatIsNotThere) {
    makeTable();
    CellButtonArgs b = quiet();
    b.text = "caption";
    b.icon = red;
    b.textColour = 0x00FF00;
    ASSERT_EQ(list.addCellButton(2, 2, b), 1);
    // The button was added without a repaint, so a full redraw comes first and its rectangle can
    // be read back below.
    list.redraw();
    std::string icon = "kept";
    EXPECT_EQ(list.getCellButtonText(2, 2, 1, &icon), "caption");
    EXPECT_EQ(icon, red);
    EXPECT_EQ(list.getCellButtonTextColour(2, 2, 1), 0x00FF00);
    EXPECT_EQ(list.isCellButtonDisabled(2, 2, 1), 0);
    EXPECT_EQ(list.getCellButtonRect(2, 2, 1).width(), 94);

    struct Miss {
        const char* name;
        int column, item, button;
    };
    // Every case departs from the valid address 2, 2, 1 in just one number, so a wrong answer
    // points to the check of that number.
    for (const Miss m : {Miss{"column 0", 0, 2, 1}, Miss{"column beyond", 4, 2, 1}, Miss{"row 0", 2, 0, 1},
                         Miss{"row beyond", 2, 9, 1}, Miss{"button beyond", 2, 2, 2}, Miss{"button 0", 2, 2, 0}}) {
        SCOPED_TRACE(m.name);
        // Set again for each case: a miss must leave the caller's string untouched, not clear it.
        icon = "kept";
        EXPECT_EQ(list.getCellButtonText(m.column, m.item, m.button, &icon), "-1");
        EXPECT_EQ(icon, "kept");
        EXPECT_EQ(list.getCellButtonTip(m.column, m.item, m.button), "-1");
        EXPECT_EQ(list.isCellButtonDisabled(m.column, m.item, m.button), -1);
        EXPECT_EQ(list.getCellButtonFillColour(m.column, m.item, m.button), -1);
        EXPECT_EQ(list.getCellButtonRect(m.column, m.item, m.button), platform::Rect{});
    }
    EXPECT_EQ(list.getCellButtonCount(4, 1), -1);
    // A rectangle set by hand comes back as given, since no layout runs between the two calls.
    list.setCellButtonRect(2, 2, 1, {1, 2, 3, 4});
    EXPECT_EQ(list.getCellButtonRect(2, 2, 1), (platform::Rect{1, 2, 3, 4}));
}

TEST_F(ListViewCellsTest, DeletingAColumnTakesItsCellFromEveryRow) {
    makeTable();
    CellChange c;
    c.column = 3;
    c.text = "last";
    c.redraw = 0;
    list.setCell(1, c);
    CellEditArgs edit;
    edit.column = 3;
    edit.item = 1;
    // Opens an edit on column 3, so that the list's state names a column lying after the one
    // deleted below.
    list.beginCellEdit(edit);
    // Column 1 is the item itself and cannot be deleted; 4 lies past the last column.
    EXPECT_EQ(list.deleteColumn(1), 0);
    EXPECT_EQ(list.deleteColumn(4), 0);
    EXPECT_EQ(list.deleteColumn(2), 1);
    EXPECT_EQ(list.getColumnCount(), 2);
    EXPECT_EQ(list.cell(1, 2)->text, "last") << "the later column moved down";
    EXPECT_EQ(list.state().editColumn, 2) << "and what named it followed";
    // cells leaves out column 1, so two remaining columns mean one cell per row, and the next
    // deletion empties the vector.
    for (int row = 1; row <= 3; ++row) EXPECT_EQ(list.item(row)->cells.size(), 1u);
    EXPECT_EQ(list.deleteColumn(2), 1);
    EXPECT_TRUE(list.item(1)->cells.empty());
}

TEST_F(ListViewCellsTest, IconAndHandlerSettersAnswerByMode) {
    makeTable();
    RecordingRoutine handler;
    EXPECT_EQ(list.setIconClickHandler(0), 0);
    // A handle of 0 was refused just before; a real one is accepted in a report.
    EXPECT_EQ(list.setIconClickHandler(handler.handle), 1);
    EXPECT_EQ(list.setIconClickable(), 1);
    EXPECT_EQ(list.state().buttonCursorOn, 1);
    EXPECT_EQ(list.getCellIcon(1, 1), "");
    EXPECT_EQ(list.setCellBackImage(1, 3, red, 4, 0), 1);
    EXPECT_EQ(list.cell(1, 3)->backImageMode, 4);
    EXPECT_EQ(list.setCellBackImage(1, 4, red), 0);

    // The same list is built again as an icon list. The handler given there is a real one, so the
    // 0 comes from the mode and not from the handle.
    list.destroyElement();
    ASSERT_GT(makeIcons(), 0);
    RecordingRoutine other;
    EXPECT_EQ(list.setIconClickHandler(other.handle), 0);
    EXPECT_EQ(list.setIconClickable(), 0);
}

}  // namespace
}  // namespace sonivex::testing
