// In-place editing: the editor opens over its cell with the cell's text, a commit writes
// only a change into the cell the edit began on and tells the host, a second edit
// first commits the open one to its own cell, a scroll commits when asked; the editor's
// rectangle for rows not laid out; and the small accessors.
#include <gtest/gtest.h>

#include "ui/core/Events.h"
#include "ui/listview/list_view_cells_scene.h"
#include "ui/support/MessageLog.h"

namespace sonivex::testing {
namespace {

using platform::Rect;
using platform::RectF;

class ListViewEditTest : public ListViewCellsScene {
protected:
    void SetUp() override {
        // The scene is set up before its host is hooked. The hook then goes on before any table is
        // made, so the log covers the whole test.
        ListViewCellsScene::SetUp();
        host.setMessageHook(hostLog.handle, 0);
    }
    // Gives each cell of columns 2 and 3 a text that names its place, such as "r2c3" for row 2,
    // column 3, so a write to the wrong cell shows in the text.
    void fill() {
        for (int row = 1; row <= list.getItemCount(); ++row) {
            for (int column = 2; column <= 3; ++column) {
                CellChange c;
                c.column = column;
                c.text = "r" + std::to_string(row) + "c" + std::to_string(column);
                c.redraw = 0;
                list.setCell(row, c);
            }
        }
    }
    // Takes the column first and the row second, the reverse of list.cell(row, column). The other
    // settings keep their defaults.
    CellEditArgs at(int column, int item) {
        CellEditArgs args;
        args.column = column;
        args.item = item;
        return args;
    }
    // Counts since the start of the test; the log is never cleared here, so the tests compare
    // running totals.
    std::size_t redrawStates() const { return hostLog.heard({EVT_REDRAW_STATE}).size(); }
    MessageLog hostLog;
};

TEST_F(ListViewEditTest, TheEditorOpensOverItsCellWithItsText) {
    makeTable();
    fill();
    list.beginCellEdit(at(2, 2));
    TextBoxElement& editor = list.editBox();
    ASSERT_EQ(editor.isCreated(), 1);
    EXPECT_EQ(editor.caption(), "r2c2");
    const Rect cell = list.cellRectangle(2, 2);
    // The editor starts one pixel left of the cell and measures 100 by 26. This Rect holds edges,
    // whereas the RectF values below hold a position and a size.
    EXPECT_EQ(editor.getLocalRect(), (Rect{cell.left - 1, cell.top, cell.left - 1 + 100, cell.top + 26}));
    EXPECT_EQ(list.state().editOriginalText, "r2c2");
    EXPECT_EQ(list.cellEditRect(2, 2, 1), (RectF{float(cell.left - 1), float(cell.top), 100, 26}));
    // Without the last argument the result is in host coordinates, so the list's own offset, kLeft
    // and kTop, is added to the same rectangle.
    EXPECT_EQ(list.cellEditRect(2, 2), (RectF{float(cell.left - 1 + kLeft), float(cell.top + kTop), 100, 26}));
}

TEST_F(ListViewEditTest, ACommitWritesOnlyAChangeAndAlwaysTellsTheHost) {
    makeTable();
    fill();
    // Unchanged: the cell keeps what was written to it meanwhile.
    list.beginCellEdit(at(3, 1));
    CellChange meanwhile;
    meanwhile.column = 3;
    meanwhile.text = "meanwhile";
    meanwhile.redraw = 0;
    // The cell changes behind the open editor, which still shows "r1c3". The commit compares with
    // the text the edit began on, not with the cell's present text, so it finds no change and
    // leaves "meanwhile" alone.
    list.setCell(1, meanwhile);
    list.commitCellEdit();
    EXPECT_EQ(list.cell(1, 3)->text, "meanwhile");
    EXPECT_EQ(list.editBox().isCreated(), 0);
    EXPECT_EQ(redrawStates(), 1u);

    list.beginCellEdit(at(3, 1));
    list.editBox().caption(std::string("新的"));
    list.commitCellEdit();
    EXPECT_EQ(list.cell(1, 3)->text, "新的");
    EXPECT_EQ(redrawStates(), 2u);

    list.commitCellEdit();  // no editor: nothing, and nothing sent
    EXPECT_EQ(redrawStates(), 2u);
}

TEST_F(ListViewEditTest, ASecondEditCommitsTheFirstToItsOwnCell) {
    makeTable();
    fill();
    list.beginCellEdit(at(2, 1));
    list.editBox().caption(std::string("first"));
    // Opening on column 3 of row 2 has to commit "first" before the edit moves on; otherwise the
    // text would be lost or land in the new cell.
    list.beginCellEdit(at(3, 2));
    EXPECT_EQ(list.cell(1, 2)->text, "first");
    EXPECT_EQ(list.editBox().caption(), "r2c3") << "the editor shows the second cell";
    list.editBox().caption(std::string("second"));
    list.commitCellEdit();
    EXPECT_EQ(list.cell(2, 3)->text, "second");
    EXPECT_EQ(list.cell(1, 2)->text, "first");
    // One message for each commit: the one forced by the second edit and the explicit one.
    EXPECT_EQ(redrawStates(), 2u);
}

TEST_F(ListViewEditTest, AScrollCommitsWhenAsked) {
    makeTable();
    fill();
    for (int commitOnScroll : {0, 1}) {
        SCOPED_TRACE(commitOnScroll);
        CellEditArgs args = at(2, 3);
        args.commitOnScroll = commitOnScroll;
        list.beginCellEdit(args);
        list.editBox().caption(std::string("scrolled"));
        list.auxiliaryCallback(window.raw(), list.getIndex(), 0);
        EXPECT_EQ(list.editBox().isCreated(), commitOnScroll == 1 ? 0 : 1);
        // Compares two truth values, so it fails both when the text is written without being asked
        // for and when it is missing after a commit.
        EXPECT_EQ(list.cell(3, 2)->text == "scrolled", commitOnScroll == 1);
    }
}

TEST_F(ListViewEditTest, NothingOpensOutsideAReportOrItsCells) {
    makeTable();
    list.beginCellEdit(at(4, 1));
    list.beginCellEdit(at(2, 9));
    EXPECT_EQ(list.editBox().isCreated(), 0);
    // The icon list needs a teardown first, because a created element refuses another create.
    list.destroyElement();
    ASSERT_GT(makeIcons(), 0);
    addRows(1);
    list.beginCellEdit(at(1, 1));
    EXPECT_EQ(list.editBox().isCreated(), 0);
    EXPECT_EQ(list.cellEditRect(1, 1), RectF{});
}

TEST_F(ListViewEditTest, ARowNotLaidOutIsPlacedBelowTheLastOneThatIs) {
    makeTable(8);
    int last = 0;
    for (int row = 1; row <= 8; ++row) {
        // A row that was not laid out has a rectangle of zero width, so this ends on the last row
        // that has a place.
        if (list.getItemRect(row).w > 0) last = row;
    }
    // There must be both a laid-out row to measure from and a row beyond it; otherwise the
    // comparison would prove nothing.
    ASSERT_GT(last, 1);
    ASSERT_LT(last, 8);
    const RectF laid = list.cellEditRect(2, last, 1);
    const RectF below = list.cellEditRect(2, 8, 1);
    EXPECT_EQ(below.x, laid.x);
    // Each row past the last laid-out one adds 26 pixels: if that were row 5, row 8 would lie 3 *
    // 26 = 78 below it.
    EXPECT_EQ(below.y, laid.y + static_cast<float>((8 - last) * 26));
}

TEST_F(ListViewEditTest, SmallAccessors) {
    makeTable();
    list.setHeaderFont("黑体", 0x0000FF, 14, 1);
    list.setHeaderFont({}, 0x00FF00);
    EXPECT_EQ(list.state().headerFont.face, "") << "every value is stored, given or not";
    EXPECT_EQ(list.state().headerFont.size, 0);
    EXPECT_EQ(list.state().headerFont.colour, 0x00FF00);

    list.setImageMargins(1, {}, 3);
    list.setTextMargins({}, -2);
    EXPECT_EQ(list.state().imageMargins, (std::array<float, 4>{1, 0, 3, 0}));
    EXPECT_EQ(list.state().textMargins, (std::array<float, 4>{0, -2, 0, 0}));

    // With a colour the call stores and returns it, and without one it only reads. Row 9 does not
    // exist and gives 0 even when a colour is passed.
    EXPECT_EQ(list.itemBackColour(2, 0x123456), 0x123456);
    EXPECT_EQ(list.itemBackColour(2), 0x123456);
    EXPECT_EQ(list.itemBackColour(9, 1), 0);

    EXPECT_EQ(list.columnsOverflow(), 0);
    list.setColumnWidth(3, 400, {}, 0);
    EXPECT_EQ(list.columnsOverflow(), 1);

    EXPECT_EQ(list.hotWholeRow(), 1);
    EXPECT_EQ(list.hotWholeRow(0), 0);

    // The pointer over row 2 makes it hot.
    const platform::RectF second = list.getItemRect(2);
    // The scene's at is named in full because the fixture's own at(column, item) hides it.
    send(list, platform::WM_MOUSEMOVE, 0,
         ControlScene::at(list, static_cast<int>(second.x) + 50, static_cast<int>(second.y) + 10));
    ASSERT_EQ(list.state().hotItem, 2);
    ASSERT_EQ(list.item(2)->hot, 1);
    // Returns 1 only if a row was hot, and clears both the row's flag and the list's hotItem; the
    // second call below finds nothing and returns 0.
    EXPECT_EQ(list.clearHotItem(), 1);
    EXPECT_EQ(list.item(2)->hot, 0);
    EXPECT_EQ(list.state().hotItem, 0);
    EXPECT_EQ(list.clearHotItem(), 0);

    list.setRowMetrics(3, 5, 2);
    EXPECT_EQ(list.state().tileGapY, 5.0f);
    EXPECT_EQ(list.state().tileGapAdjustAdds, 2);
    // The omitted arguments are treated differently: the gap goes back to 1, while
    // tileGapAdjustAdds keeps the 2 from the call before.
    list.setRowMetrics(4);
    EXPECT_EQ(list.state().tileGapY, 1.0f) << "no gap given is 1";
    EXPECT_EQ(list.state().tileGapAdjust, 4);
    EXPECT_EQ(list.state().tileGapAdjustAdds, 2);

    // The text is stored as given, without a check that it names an image. Only a missing row,
    // such as 9 below, makes the call return 0.
    EXPECT_EQ(list.setItemMark(1, {}, std::string("not an image")), 1);
    EXPECT_EQ(list.item(1)->markImage1, "not an image");
    EXPECT_EQ(list.setItemMark(9), 0);
}

}  // namespace
}  // namespace sonivex::testing
