// Selection: clicks with the plain, Ctrl and Shift key states in both selection modes,
// the handlers a click calls and their order, selecting from the program, the arrow keys,
// and the accessors that read and search the rows.
#include <gtest/gtest.h>

#include "ui/listview/list_view_input_scene.h"

namespace sonivex::testing {
namespace {

using namespace platform;

// Two views of the selection are compared throughout: selectedItems() keeps the order in which
// rows were selected, while flagged() is expected in ascending row order. A change that updates
// one without the other fails here.
class ListViewSelectTest : public ListViewInputScene {};

// The button bit is part of each value, since a mouse message's key state includes the button
// being pressed.
constexpr WPARAM kPlain = MK_LBUTTON, kCtrl = MK_LBUTTON | MK_CONTROL, kShift = MK_LBUTTON | MK_SHIFT;
// Rows count from 1, so 0 and -1 are free to stand for places that are not rows.
constexpr int kEmpty = 0, kHeader = -1;

// Each case plays its clicks on a fresh list, then compares the selection, the flags, the current
// row, the anchor and the exact sequence of handler calls.
TEST_F(ListViewSelectTest, ClicksSelectByKeyStateAndMode) {
    struct Click {
        int row;  // kEmpty: below the rows, kHeader: on the first header cell
        WPARAM keys;
    };
    struct Row {
        const char* name;
        int multiSelect;
        std::vector<Click> clicks;
        std::vector<int> selected;  // in the order they were selected
        // In multiple selection the anchor follows plain and Ctrl selections but not a Shift
        // click; in single selection it stays 0. Both are 0 when nothing is selected.
        int current, anchor;
        // An "item" entry carries the row and the column, a "select" entry the new current row, or
        // 0 for none. The item handler comes first, and a click on empty space calls only the
        // selection handler.
        std::vector<std::string> handlers;
    };
    // In the Shift case, the click on 7 sets the anchor; Shift on 4 then lists 4 and continues
    // from the anchor towards it, 7, 6, 5. Row 4 becomes current, the anchor stays 7, and the
    // selection handler is not called for the range. Taking row 2 out with Ctrl is equally silent,
    // because 4 remains current; taking out the only row reports 0.
    const Row rows[] = {
        {"plain clicks move the selection", 1, {{2, kPlain}, {4, kPlain}}, {4}, 4, 4,
         {"item 2 1", "select 2", "item 4 1", "select 4"}},
        {"ctrl adds rows", 1, {{2, kPlain}, {4, kCtrl}, {6, kCtrl}}, {2, 4, 6}, 6, 6,
         {"item 2 1", "select 2", "item 4 1", "select 4", "item 6 1", "select 6"}},
        {"ctrl takes a middle row out", 1, {{2, kPlain}, {4, kCtrl}, {2, kCtrl}}, {4}, 4, 4,
         {"item 2 1", "select 2", "item 4 1", "select 4", "item 2 1"}},
        {"ctrl on the only selected row leaves none current", 1, {{3, kPlain}, {3, kCtrl}}, {}, 0, 0,
         {"item 3 1", "select 3", "item 3 1", "select 0"}},
        {"shift selects from the anchor, clicked row first", 1, {{7, kPlain}, {4, kShift}}, {4, 7, 6, 5}, 4, 7,
         {"item 7 1", "select 7", "item 4 1"}},
        {"shift on the anchor", 1, {{4, kPlain}, {4, kShift}}, {4}, 4, 4, {"item 4 1", "select 4", "item 4 1"}},
        {"ctrl and shift together is a plain click", 1, {{2, kPlain}, {4, kCtrl}, {6, kCtrl | kShift}}, {6}, 6, 6,
         {"item 2 1", "select 2", "item 4 1", "select 4", "item 6 1", "select 6"}},
        {"a plain click on the last clicked row keeps the others", 1, {{2, kPlain}, {4, kCtrl}, {4, kPlain}},
         {2, 4}, 4, 4, {"item 2 1", "select 2", "item 4 1", "select 4", "item 4 1"}},
        {"a click on empty space clears", 1, {{2, kPlain}, {kEmpty, kPlain}}, {}, 0, 0,
         {"item 2 1", "select 2", "select 0"}},
        {"a header click selects nothing", 1, {{2, kPlain}, {kHeader, kPlain}}, {2}, 2, 2,
         {"item 2 1", "select 2", "header 1"}},
        {"single: plain clicks move the selection", 0, {{2, kPlain}, {5, kPlain}}, {5}, 5, 0,
         {"item 2 1", "select 2", "item 5 1", "select 5"}},
        {"single: ctrl and shift click as plain", 0, {{2, kPlain}, {3, kCtrl}, {6, kShift}}, {6}, 6, 0,
         {"item 2 1", "select 2", "item 3 1", "select 3", "item 6 1", "select 6"}},
        {"single: a click on empty space clears", 0, {{2, kPlain}, {kEmpty, kPlain}}, {}, 0, 0,
         {"item 2 1", "select 2", "select 0"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new list for each case keeps the last selection and anchor from leaking in, and the
        // journal is emptied so that only this case's calls are compared.
        list.destroyElement();
        journal.entries.clear();
        ReportModeArgs args;
        args.multiSelect = row.multiSelect;
        makeList(args);
        list.setItemClickHandler(journal.routine("item", 4));
        list.setSelectionHandler(journal.routine("select", 3));
        list.setHeaderClickHandler(journal.routine("header", 3));
        for (const Click& c : row.clicks) {
            // The header point lies within the first header cell, which is why the journal expects
            // "header 1".
            const LPARAM point = c.row == kEmpty ? belowRows() : c.row == kHeader ? at(list, 30, 10) : onRow(c.row);
            click(point, c.keys);
        }
        EXPECT_EQ(list.selectedItems(), row.selected);
        // The flags carry no selection order, so {4, 7, 6, 5} has to be compared as {4, 5, 6, 7}.
        std::vector<int> sorted = row.selected;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(flagged(), sorted);
        EXPECT_EQ(list.getSelectedIndex(), row.current);
        EXPECT_EQ(list.state().anchorItem, row.anchor);
        EXPECT_EQ(journal.entries, row.handlers);
    }
}

// A click's handlers see the press's column, and the selection handler only a change.
TEST_F(ListViewSelectTest, TheItemClickHandlerHearsTheColumnUnderThePress) {
    makeList();
    list.setItemClickHandler(journal.routine("item", 4));
    // With both handlers writing to one journal, their relative order is tested as well.
    list.setSelectionHandler(journal.routine("select", 3));
    // A press that arrives without a move before it still reads its own row's column.
    send(list, WM_LBUTTONDOWN, kPlain, onRow(3, 130));
    send(list, WM_LBUTTONUP, 0, onRow(3, 130));
    click(onRow(3, 130));
    // Two clicks give three entries: the second finds row 3 already selected, so only the item
    // handler is called. The 2 is the column at x 130.
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"item 3 2", "select 3", "item 3 2"}));
    EXPECT_EQ(list.getCurrentColumn(1), 2);
}

// After every step the list, the flags and the current row are checked together, so the first step
// that puts them out of step is the one reported.
TEST_F(ListViewSelectTest, SelectItemKeepsTheListTheFlagsAndTheCurrentRowInStep) {
    struct Step {
        int index;
        // Left empty, the call selects the row; 0 deselects it.
        std::optional<int> selected;
        int result;
        std::vector<int> list;
        int current;
    };
    struct Row {
        const char* name;
        int multiSelect;
        std::vector<Step> steps;
    };
    // In the longest case 2, 5 and 3 are selected in turn. Dropping the current row 3 leaves {2,
    // 5} and makes 2 current; dropping 5, which is not current, leaves 2 in place. The result is 1
    // even when the call changes nothing, such as deselecting an unselected row; 0 is kept for
    // indexes outside the rows.
    const Row rows[] = {
        {"single: a new row replaces the old", 0, {{2, {}, 1, {2}, 2}, {5, {}, 1, {5}, 5}}},
        {"single: deselecting the current row", 0, {{5, {}, 1, {5}, 5}, {5, 0, 1, {}, 0}}},
        {"single: deselecting another row changes nothing", 0, {{5, {}, 1, {5}, 5}, {3, 0, 1, {5}, 5}}},
        {"multi: in the order selected", 1, {{2, {}, 1, {2}, 2}, {5, {}, 1, {2, 5}, 5}, {3, {}, 1, {2, 5, 3}, 3}}},
        {"multi: deselecting the current row picks the lowest",
         1,
         {{2, {}, 1, {2}, 2}, {5, {}, 1, {2, 5}, 5}, {3, {}, 1, {2, 5, 3}, 3}, {3, 0, 1, {2, 5}, 2}, {5, 0, 1, {2}, 2}}},
        {"multi: selecting twice lists once", 1, {{4, {}, 1, {4}, 4}, {4, {}, 1, {4}, 4}}},
        {"refused outside the rows", 1, {{0, {}, 0, {}, 0}, {kRows + 1, {}, 0, {}, 0}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        list.destroyElement();
        ReportModeArgs args;
        args.multiSelect = row.multiSelect;
        makeList(args);
        for (const Step& step : row.steps) {
            EXPECT_EQ(list.selectItem(step.index, step.selected), step.result) << step.index;
            EXPECT_EQ(list.selectedItems(), step.list) << step.index;
            // Selection order {2, 5, 3} becomes {2, 3, 5} here to match the flags.
            std::vector<int> sorted = step.list;
            std::sort(sorted.begin(), sorted.end());
            EXPECT_EQ(flagged(), sorted) << step.index;
            EXPECT_EQ(list.getSelectedIndex(), step.current) << step.index;
        }
    }
}

TEST_F(ListViewSelectTest, SelectedItemsAreAppendedToTheCallersList) {
    makeList();
    list.selectItem(3);
    list.selectItem(1);
    // The 7 is there before the call and must survive it.
    std::vector<int> out{7};
    // The result counts the rows appended, not the length of the caller's list, which is 3
    // afterwards.
    EXPECT_EQ(list.getSelectedItems(out), 2);
    // Rows come out in ascending order although 3 was selected before 1, unlike selectedItems(),
    // which keeps the order of selection.
    EXPECT_EQ(out, (std::vector<int>{7, 1, 3}));
}

// The arrow keys move the current row like a click: the old row leaves the list, the
// handler hears of it, and the ends hold.
TEST_F(ListViewSelectTest, ArrowKeysMoveTheSelectionAsAClickWould) {
    struct Row {
        const char* name;
        bool icons;
        int start;
        WPARAM key;
        int current;
        std::vector<std::string> handlers;
    };
    // With four tiles a line, up and down move by 4 and are held at the ends: 6 goes to 2, 2 would
    // pass the start and stops at 1, and 7 would reach 11 and stops at the last tile, 8. An arrow
    // that leaves the current row where it was calls no handler.
    const Row rows[] = {
        {"report down", false, 3, VK_DOWN, 4, {"select 4"}},
        {"report up", false, 3, VK_UP, 2, {"select 2"}},
        {"report up on the first row", false, 1, VK_UP, 1, {}},
        {"report down on the last row", false, kRows, VK_DOWN, kRows, {}},
        {"report left does nothing", false, 3, VK_LEFT, 3, {}},
        {"icons up a line", true, 6, VK_UP, 2, {"select 2"}},
        {"icons up from the first line", true, 2, VK_UP, 1, {"select 1"}},
        {"icons down past the end", true, 7, VK_DOWN, kRows, {"select 8"}},
        {"icons right", true, 3, VK_RIGHT, 4, {"select 4"}},
        {"icons left", true, 3, VK_LEFT, 2, {"select 2"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        list.destroyElement();
        if (row.icons) {
            ListModeArgs args;
            args.width = 4 * 74 + 16 + 2 + 20;  // four tiles a line
            args.height = 300;
            ASSERT_GT(makeIcons(args), 0);
            addRows(kRows);
            // The up and down cases count on exactly four tiles a line, so a change in tile size
            // has to stop the test here and not show up as a wrong row.
            ASSERT_EQ(list.state().columnsPerRow, 4);
        } else {
            makeList();
        }
        list.selectItem(row.start);
        // The starting row is selected before the handler is set, so the journal holds only what
        // the key press caused.
        journal.entries.clear();
        list.setSelectionHandler(journal.routine("select", 3));
        send(list, WM_KEYDOWN, row.key);
        EXPECT_EQ(list.getSelectedIndex(), row.current);
        EXPECT_EQ(list.selectedItems(), std::vector<int>{row.current});
        EXPECT_EQ(flagged(), std::vector<int>{row.current});
        EXPECT_EQ(journal.entries, row.handlers);
        // The list and the flags agree, so clearing leaves no row selected.
        list.deselectAll();
        EXPECT_TRUE(flagged().empty());
    }
}

TEST_F(ListViewSelectTest, FindItemSearchesFromTheStartByteForByte) {
    ASSERT_GT(makeReport(), 0);
    addColumns({60});
    for (const char* text : {"Apple", "apricot", "Banana", "Apricot", "掌声"}) {
        // The rows differ in case and share beginnings on purpose: "Ap" fits rows 1 and 4, "ap"
        // only row 2.
        ItemArgs row;
        row.text = text;
        row.redraw = 0;
        const int index = list.insertItem(row);
        // The prefix makes each second column text differ from its row's own text, so a hit tells
        // which of the two was searched. cells[0] is column 2, as the first column is the row
        // itself.
        list.itemRecord(index)->cells[0].text = std::string("c-") + text;
    }
    struct Row {
        const char* text;
        std::optional<int> column, start, exact;
        int found;
    };
    // With exact 0, "Ap" is enough to find "Apple"; with exact 1 it finds nothing. Starting at row
    // 2 skips "Apple" and reaches row 4. Empty text and a start of 0 or 6, outside the five rows,
    // give -1. Column 9 does not exist, and the search then uses the row's own text, so "Banana"
    // is still found at 3.
    const Row rows[] = {
        {"Apricot", {}, {}, {}, 4}, {"Ap", {}, {}, 0, 1}, {"Ap", {}, {}, 1, -1}, {"Ap", {}, 2, 0, 4},
        {"ap", {}, {}, 0, 2},       {"", {}, {}, 0, -1},  {"Apple", {}, 0, {}, -1}, {"Apple", {}, 6, {}, -1},
        {"c-Ban", 2, {}, 0, 3},     {"c-Ban", 1, {}, 0, -1}, {"掌", {}, {}, 0, 5}, {"Banana", 9, {}, {}, 3},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(list.findItem(row.text, row.column, row.start, row.exact), row.found) << row.text;
    }
}

TEST_F(ListViewSelectTest, CellTextsAreAddressedByColumnInReportsOnly) {
    ASSERT_GT(makeReport(), 0);
    addColumns({60});
    ItemArgs row;
    row.text = "row";
    row.secondText = "second";
    row.tip = "row tip";
    list.insertItem(row);
    // The row and its one extra cell get different texts, so each getter shows which record it
    // read.
    list.itemRecord(1)->cells[0].text = "cell";
    list.itemRecord(1)->cells[0].subText = "cell second";
    struct Row {
        std::optional<int> column;
        const char* text;
        const char* subText;
        int tipSet;
    };
    // No column and column 1 both mean the row itself, and column 2 means cells[0]. For columns 0
    // and 3, which do not exist, the text is empty and the tip is refused, yet the second text
    // still comes from the row.
    const Row rows[] = {
        {{}, "row", "second", 1}, {1, "row", "second", 1}, {2, "cell", "cell second", 1},
        {0, "", "second", 0},     {3, "", "second", 0},
    };
    for (const Row& r : rows) {
        // -1 marks the case without a column, since 0 is itself a tested value.
        SCOPED_TRACE(r.column.value_or(-1));
        EXPECT_EQ(list.getCellText(1, r.column), r.text);
        EXPECT_EQ(list.getCellSubText(1, r.column), r.subText);
        EXPECT_EQ(list.setCellTip(1, r.column, "new tip"), r.tipSet);
        if (r.tipSet != 0) {
            EXPECT_EQ(list.getCellTip(1, r.column), "new tip");
        }
    }
    // Only one row was inserted, so row 2 shows the answers for a missing row: empty strings, and
    // -1 for the value.
    EXPECT_EQ(list.getCellText(2), "");
    EXPECT_EQ(list.getItemData(2), "");
    EXPECT_EQ(list.getItemValue(2), -1);
    list.destroyElement();
    ASSERT_GT(makeIcons(), 0);
    addRows(1);
    // Icon tiles have no columns, so column 7 is ignored and the tile's own text comes back.
    EXPECT_EQ(list.getCellText(1, 7), "1");
    EXPECT_EQ(list.getCellSubText(1), "");
}

TEST_F(ListViewSelectTest, RowColoursGoToTheRowTheCellOrBoth) {
    makeList();
    // The table has two columns, so 0 and 3 are refused, as is the row past the last.
    EXPECT_EQ(list.setRowColours(2, {.column = 0, .textColour = 0x0000FF}), 0);
    EXPECT_EQ(list.setRowColours(2, {.column = 3, .textColour = 0x0000FF}), 0);
    EXPECT_EQ(list.setRowColours(kRows + 1, {.textColour = 0x0000FF}), 0);
    // With no column the colours go to the row and to its cells; the two records are checked
    // separately because each holds its own copy.
    EXPECT_EQ(list.setRowColours(2, {.textColour = 0x0000FF, .backAlpha = 99, .redraw = 0}), 1);
    EXPECT_EQ(list.item(2)->textColour, 0x0000FF);
    EXPECT_EQ(list.cell(2, 2)->textColour, 0x0000FF);
    EXPECT_EQ(list.cell(2, 2)->backAlpha, 99);
    // Naming column 2 touches that cell only, so the row's own back colour stays at kNoColour.
    EXPECT_EQ(list.setRowColours(3, {.column = 2, .backColour = 0x00FF00}), 1);
    EXPECT_EQ(list.cell(3, 2)->backColour, 0x00FF00);
    EXPECT_EQ(list.item(3)->backColour, kNoColour);
    // Column 1 is the row's own record, so the size must not reach the cell in column 2.
    EXPECT_EQ(list.setRowFont(3, {.column = 1, .fontName = "宋体", .fontSize = 20}), 1);
    EXPECT_EQ(list.item(3)->fontSize, 20);
    EXPECT_NE(list.cell(3, 2)->fontSize, 20);
}

TEST_F(ListViewSelectTest, TheHeaderColourIsRedrawnAtOnceInReportsOnly) {
    makeList();
    // The index selects the element's kept buffer; the point read below lies in the first header
    // cell, within the 20 pixel header.
    const int index = list.getIndex();
    const std::uint32_t before = bufferPixel(index, 50, 10);
    EXPECT_EQ(list.setHeaderColour(0x0000FF, 255, 0), 1);
    EXPECT_EQ(bufferPixel(index, 50, 10), before) << "redraw 0 drew";
    EXPECT_EQ(list.setHeaderColour(0x0000FF), 1);
    const std::uint32_t red = bufferPixel(index, 50, 10);
    EXPECT_NE(red, before);
    // The colour passed in holds red in its low byte, while a buffer pixel holds it in bits 16 to
    // 23. The header is shaded, so the test asks for red to lead green and blue by more than 40
    // and not for an exact value.
    EXPECT_GT((red >> 16) & 0xFF, ((red >> 8) & 0xFF) + 40) << std::hex << red;
    EXPECT_GT((red >> 16) & 0xFF, (red & 0xFF) + 40) << std::hex << red;
    EXPECT_EQ(list.setColumnColours(0, 0x00FF00), 0);
    EXPECT_EQ(list.setColumnColours(3, 0x00FF00), 0);
    // Only a text colour is passed, so the column's back colour has to keep kNoColour.
    EXPECT_EQ(list.setColumnColours(2, 0x00FF00), 1);
    EXPECT_EQ(list.column(2)->textColour, 0x00FF00);
    EXPECT_EQ(list.column(2)->backColour, kNoColour);
    list.destroyElement();
    ASSERT_GT(makeIcons(), 0);
    EXPECT_EQ(list.setHeaderColour(0x0000FF), 0);
    EXPECT_EQ(list.setColumnColours(1, 0x00FF00), 0);
}

TEST_F(ListViewSelectTest, TheBackgroundTakesAlphaFirstAndGivesItToNewCells) {
    makeList();
    // Alpha comes first here and the colour second. Both the state fields and the getters are
    // checked, since cells take their alpha from the state.
    EXPECT_EQ(list.setBackground(180, 0x00FF00), 1);
    EXPECT_EQ(list.state().cellBackAlpha, 180);
    EXPECT_EQ(list.state().backColour, 0x00FF00);
    EXPECT_EQ(list.backColor(), 0x00FF00);
    EXPECT_EQ(list.backAlpha(), 180);
    // Without a colour the colour stays; rows made from now on carry the new alpha.
    EXPECT_EQ(list.setBackground(90), 1);
    EXPECT_EQ(list.backColor(), 0x00FF00);
    EXPECT_EQ(list.backAlpha(), 90);
    ItemArgs row;
    row.text = "new";
    // The alpha is handed over when the row is made, to the row and to its cell alike.
    const int added = list.insertItem(row);
    ASSERT_GT(added, 0);
    EXPECT_EQ(list.item(added)->backAlpha, 90);
    EXPECT_EQ(list.cell(added, 2)->backAlpha, 90);
    // Held as an element, the list view keeps the element's (colour, alpha) order.
    ElementBase& element = list;
    // Called through the base type, the first argument is the colour and the second the alpha.
    // Both orders take plain integers, so a swapped call still compiles; the type the caller holds
    // decides which order applies.
    element.setBackground(0x0000FF, 40);
    EXPECT_EQ(list.backColor(), 0x0000FF);
    EXPECT_EQ(list.backAlpha(), 40);
}

}  // namespace
}  // namespace sonivex::testing
