// Report columns: where a new column goes, the cell it brings into every row, and the
// accessors' answers for columns that are not there.
#include <gtest/gtest.h>

#include "ui/listview/list_view_scene.h"

namespace sonivex::testing {
namespace {

// The tests build a report whose header and cell texts tell their original column, change its
// columns, and compare the texts in order to see what moved. Column 1 comes with the report and
// has no entry in a row's cells, so the list of headers is one longer than the list of cells.
// insertColumn returns 1 or 0 for success, not the number of the new column. Columns and cells
// have to move together, which is why both lists are checked after an insertion.
class ListViewColumnsTest : public ListViewScene {
protected:
    // A report with columns 1..3 whose headers read "c1".."c3", and two rows whose cells
    // read "r<row>c<column>".
    void makeThreeColumns() {
        ReportModeArgs args;
        // Creating the report brings column 1, so the two columns inserted below become 2 and 3.
        args.firstColumnWidth = 30;
        ASSERT_GT(makeReport(args), 0);
        list.setColumnHeader(1, "c1", {}, 0);
        for (const char* header : {"c2", "c3"}) {
            ColumnArgs c;
            c.headerText = header;
            c.redraw = 0;
            ASSERT_EQ(list.insertColumn(c), 1);
        }
        // The rows come after the columns, so each already has its two cells when the texts are
        // written.
        addRows(2);
        for (int row = 1; row <= 2; ++row) {
            for (int column = 2; column <= 3; ++column) {
                // Column 2 is at index 0, so "r2c3" goes into row 2's cells[1]. The text is
                // written straight into the record, without going through setCell.
                list.itemRecord(row)->cells[static_cast<std::size_t>(column - 2)].text =
                    "r" + std::to_string(row) + "c" + std::to_string(column);
            }
        }
    }
    std::vector<std::string> headers() const {
        std::vector<std::string> out;
        for (int c = 1; c <= list.getColumnCount(); ++c) out.push_back(list.getColumnHeaderText(c));
        return out;
    }
    std::vector<std::string> cellTexts(int row) const {
        std::vector<std::string> out;
        for (const ListViewCell& c : list.item(row)->cells) out.push_back(c.text);
        return out;
    }
};

TEST_F(ListViewColumnsTest, APositionPlacesTheColumnAndItsCellInEveryRow) {
    struct Row {
        const char* name;
        int position;
        int result;
        std::vector<std::string> headers;
        std::vector<std::string> cells;  // row 2's
    };
    // With three columns, 2 and 3 insert before the column now standing there and -1 appends.
    // Position 4 is refused although the new column would land there; 1 and -5 are moved to 2, so
    // column 1 stays first.
    const Row rows[] = {
        {"appended", -1, 1, {"c1", "c2", "c3", "new"}, {"r2c2", "r2c3", ""}},
        {"at 2", 2, 1, {"c1", "new", "c2", "c3"}, {"", "r2c2", "r2c3"}},
        {"at the last", 3, 1, {"c1", "c2", "new", "c3"}, {"r2c2", "", "r2c3"}},
        {"before column 1 goes to 2", 1, 1, {"c1", "new", "c2", "c3"}, {"", "r2c2", "r2c3"}},
        {"a negative other than -1 goes to 2", -5, 1, {"c1", "new", "c2", "c3"}, {"", "r2c2", "r2c3"}},
        {"0 is refused", 0, 0, {"c1", "c2", "c3"}, {"r2c2", "r2c3"}},
        {"past the count is refused", 4, 0, {"c1", "c2", "c3"}, {"r2c2", "r2c3"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each case needs a new three-column list, since columns inserted by earlier cases would
        // add up.
        list.destroyElement();
        makeThreeColumns();
        ColumnArgs c;
        c.headerText = "new";
        c.position = row.position;
        EXPECT_EQ(list.insertColumn(c), row.result);
        EXPECT_EQ(headers(), row.headers);
        EXPECT_EQ(cellTexts(2), row.cells);
        // Row 1 is checked by its number of cells, to show that the insertion reached more than
        // the row compared above.
        EXPECT_EQ(list.item(1)->cells.size(), row.cells.size());
    }
}

TEST_F(ListViewColumnsTest, ANewColumnAndItsCellsTakeTheirDefaults) {
    makeThreeColumns();
    ColumnArgs appended;
    appended.redraw = 0;
    list.insertColumn(appended);
    ColumnArgs inserted = appended;
    // The first new column was appended as number 4. Inserting this one at 2 pushes it to 5, hence
    // the pair 2 and 5 in the checks below.
    inserted.position = 2;
    inserted.textAlign = 2;
    list.insertColumn(inserted);
    for (int c : {2, 5}) {
        const ListViewColumn& column = *list.column(c);
        EXPECT_EQ(column.width, 50);
        EXPECT_EQ(column.buttonColour, 0xFFFFFF);
        EXPECT_EQ(column.headerSeparator, 1);
        EXPECT_EQ(column.backColour, kNoColour);
        EXPECT_EQ(column.textColour, kNoColour);
    }
    EXPECT_EQ(list.getColumnTextAlign(2), 2);
    EXPECT_EQ(list.getColumnTextAlign(5), 0);
    struct Row {
        const char* name;
        int column;
        int buttonGap;
    };
    // The two ways of adding a column give their cells different button gaps, 0 when appended and
    // 3 when inserted; the other defaults checked here are the same.
    for (const Row row : {Row{"appended", 5, 0}, Row{"inserted", 2, 3}}) {
        SCOPED_TRACE(row.name);
        const ListViewCell& cell = *list.cell(1, row.column);
        EXPECT_EQ(cell.backColour, kNoColour);
        EXPECT_EQ(cell.textColour, kNoColour);
        EXPECT_EQ(cell.subTextColour, 0x606060);
        EXPECT_EQ(cell.backAlpha, 240);
        EXPECT_EQ(cell.buttonGap, row.buttonGap);
        // A fresh cell: one blank button with its rectangle and offset.
        EXPECT_EQ(cell.buttons.size(), 1u);
        EXPECT_EQ(cell.buttons[0].present, 0);
        EXPECT_EQ(cell.buttonRects.size(), 1u);
        EXPECT_EQ(cell.buttonOffsets.size(), 1u);
    }
}

TEST_F(ListViewColumnsTest, ColumnOperationsRefuseColumnsThatAreNotThere) {
    makeThreeColumns();
    // One below the range, a negative and one past the end. -1 means append only to insertColumn;
    // here it is a missing column like the others.
    for (int c : {0, -1, 4}) {
        SCOPED_TRACE(c);
        EXPECT_EQ(list.getColumnWidth(c), -1);
        EXPECT_EQ(list.getColumnTextAlign(c), -1);
        EXPECT_EQ(list.getColumnHeaderAlign(c), -1);
        EXPECT_EQ(list.getColumnHeaderText(c), "");
        EXPECT_EQ(list.setColumnWidth(c, 10), 0);
        EXPECT_EQ(list.setColumnTextAlign(c, 1), 0);
        EXPECT_EQ(list.setColumnHeaderAlign(c, 1), 0);
        EXPECT_EQ(list.setColumnHeader(c, "x"), 0);
        EXPECT_EQ(list.columnHeaderRect(c), platform::RectF{});
        EXPECT_EQ(list.getCellRect(1, c), platform::RectF{});
    }
    // The refused setters must not have written their "x" into a neighbouring column.
    EXPECT_EQ(headers(), (std::vector<std::string>{"c1", "c2", "c3"}));
}

TEST_F(ListViewColumnsTest, AnIconListHasNoColumns) {
    ASSERT_GT(makeIcons(), 0);
    EXPECT_EQ(list.insertColumn(), 0);
    EXPECT_EQ(list.getColumnCount(), 0);
    EXPECT_EQ(list.getColumnWidth(1), -1);
    EXPECT_EQ(list.setColumnWidth(1, 10), 0);
    // A 1 does not mean that something was stored: in an icon list the grid lines stay 0, and
    // setColumnHeader also answers 1 though there are no columns.
    EXPECT_EQ(list.setGridLines(3), 1);
    EXPECT_EQ(list.state().gridLines, 0);
    EXPECT_EQ(list.setColumnHeader(1, "x"), 1);
}

TEST_F(ListViewColumnsTest, SettersKeepWhatTheyAreNotGiven) {
    makeThreeColumns();
    list.setColumnHeader(2, "first", std::string("image"), 0);
    // The omitted image keeps the one set just before, while the text is replaced.
    list.setColumnHeader(2, "second", {}, 0);
    EXPECT_EQ(list.column(2)->headerImage, "image");
    EXPECT_EQ(list.getColumnHeaderText(2), "second");
    EXPECT_EQ(list.setColumnWidth(2, 70, {}, 0), 1);
    EXPECT_EQ(list.getColumnWidth(2), 70);
    EXPECT_EQ(list.column(2)->headerSeparator, 1);
    // The separator is now given as 0, which is a value and switches it off; the call above
    // omitted it and left it at 1.
    list.setColumnWidth(2, 70, 0, 0);
    EXPECT_EQ(list.column(2)->headerSeparator, 0);
    // A grid colour needs a grid; a header alignment needs a header.
    EXPECT_EQ(list.setGridLineColour(0x123456, 0), 0);
    EXPECT_EQ(list.state().gridColour, 0);
    list.setGridLines(1, 0);
    EXPECT_EQ(list.setGridLineColour(0x123456, 0), 1);
    EXPECT_EQ(list.state().gridColour, 0x123456);
    EXPECT_EQ(list.setColumnHeaderAlign(2, 1), 1);
    // Header visibility is chosen when the report is created, so this check needs a new list.
    list.destroyElement();
    ReportModeArgs hidden;
    hidden.headerVisible = 0;
    makeReport(hidden);
    // Column 1 exists in this report, so the refusal comes from the hidden header.
    EXPECT_EQ(list.setColumnHeaderAlign(1, 1), 0);
}

}  // namespace
}  // namespace sonivex::testing
