// Rows: where an insert goes, what it stores in each mode, and how every index the list
// view keeps follows inserts, deletes and clears; the row tips the layout keeps.
#include <gtest/gtest.h>

#include "ui/draw/draw_fixtures.h"
#include "ui/listview/list_view_scene.h"

namespace sonivex::testing {
namespace {

// The tests fill a list with rows, run one operation, then read back the stored row, the row order
// or the kept indexes. The scene supplies the list and its set-up calls, and the one helper here
// inserts a text row at an optional position. Row numbers start at 1, and 0 stands for a refused
// insert or for no row. Table-driven tests that need a fresh list destroy the element and build it
// again for each case, so no rows carry over.
class ListViewItemsTest : public ListViewScene {
protected:
    // Returns the new row's number, or 0 when the insert is refused. An empty position is passed
    // on as it is, which the list treats like -1: both append.
    int insertAt(std::optional<int> position, const std::string& text) {
        ItemArgs row;
        row.position = position;
        row.text = text;
        row.redraw = 0;
        return list.insertItem(row);
    }
};

TEST_F(ListViewItemsTest, AnInsertGoesWhereItsPositionSays) {
    struct Row {
        const char* name;
        int before;  // rows "1".."before" first
        std::optional<int> position;
        int result;
        std::vector<std::string> after;
    };
    // Three rows take positions 1 to 3 and refuse 4, yet an empty list accepts 5 and returns 1.
    // Zero is refused in both states, and -1 is the one negative value that is accepted.
    const Row rows[] = {
        {"no position appends", 3, {}, 4, {"1", "2", "3", "new"}},
        {"-1 appends", 3, -1, 4, {"1", "2", "3", "new"}},
        {"at 1", 3, 1, 1, {"new", "1", "2", "3"}},
        {"at the last", 3, 3, 3, {"1", "2", "new", "3"}},
        {"past the end of an empty list appends", 0, 5, 1, {"new"}},
        {"past the end is refused", 3, 4, 0, {"1", "2", "3"}},
        {"0 is refused", 3, 0, 0, {"1", "2", "3"}},
        {"-2 is refused", 3, -2, 0, {"1", "2", "3"}},
        {"0 on an empty list is refused", 0, 0, 0, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The same list object serves each case, so the old element has to go before a new one is
        // made, or the rows of the last case would count in this one.
        list.destroyElement();
        ASSERT_GT(makeIcons(), 0);
        addRows(row.before);
        EXPECT_EQ(insertAt(row.position, "new"), row.result);
        EXPECT_EQ(texts(), row.after);
        // The count is checked apart from the texts, so a refused insert that still raised it
        // would fail here.
        EXPECT_EQ(list.getItemCount(), static_cast<int>(row.after.size()));
    }
}

TEST_F(ListViewItemsTest, TheTextColourComesFromTheFontOrTheOverride) {
    ASSERT_GT(makeIcons(), 0);
    FontSpec given;
    given.face = "宋体";
    given.size = 14;
    given.colour = 0x0000FF;
    given.glow = 1;
    given.glowColour = 0x00FF00;
    struct Row {
        const char* name;
        std::int32_t override;
        bool fontGiven;
        std::int32_t colour;
    };
    // Read from the list instead of written as a number, so the first case holds whatever colour
    // the element's font has.
    const std::int32_t elementColour = list.getFont().colour;
    for (const Row row : {Row{"element font", kNoColour, false, elementColour},
                          Row{"override", 0xC0C0C0, false, 0xC0C0C0},
                          Row{"a given font beats the override", 0xC0C0C0, true, 0x0000FF}}) {
        SCOPED_TRACE(row.name);
        // Set again in each pass and before the insert, because the colour is checked as stored in
        // the new row. The first case passes kNoColour to leave the element's font in charge.
        list.setTextColourOverride(row.override);
        ItemArgs args;
        args.redraw = 0;
        if (row.fontGiven) args.font = given;
        // The index returned by the insert picks the row, as rows pile up over the three passes.
        // The dereference relies on the insert having worked: item() gives nullptr for 0.
        const ListViewItem& stored = *list.item(list.insertItem(args));
        EXPECT_EQ(stored.textColour, row.colour);
        EXPECT_EQ(stored.fontName, row.fontGiven ? "宋体" : list.getFont().face);
        // The row's textEffect is taken from the glow of the font in use: 1 from the given font,
        // else the element font's own value.
        EXPECT_EQ(stored.textEffect, row.fontGiven ? 1 : list.getFont().glow);
    }
}

TEST_F(ListViewItemsTest, AReportRowGetsItsSecondTextColoursAndOneCellPerFurtherColumn) {
    ASSERT_GT(makeReport(), 0);
    // Two columns join the first one. The first column is the row itself, so a row in this
    // three-column report holds two cells and cells[0] belongs to column 2.
    addColumns({40, 40});
    ItemArgs args;
    args.secondText = "sub";
    args.backColour = 0x112233;
    args.redraw = 0;
    const ListViewItem& row = *list.item(list.insertItem(args));
    EXPECT_EQ(row.subText, "sub");
    EXPECT_EQ(row.subTextColour, 0x606060);
    EXPECT_EQ(row.backColour, 0x112233);
    EXPECT_EQ(row.backAlpha, 240);
    EXPECT_EQ(row.buttonGap, 3);
    EXPECT_EQ(row.subTextFont.face, "宋体");
    EXPECT_EQ(row.subTextFont.size, 12);
    // An assertion, not an expectation: with no cells the loop below would run zero times and
    // prove nothing.
    ASSERT_EQ(row.cells.size(), 2u);
    for (const ListViewCell& cell : row.cells) {
        EXPECT_EQ(cell.textColour, row.textColour);
        // The row's 0x112233 is not copied into its cells, while the text colour and font name
        // are.
        EXPECT_EQ(cell.backColour, kNoColour);
        EXPECT_EQ(cell.backAlpha, 240);
        EXPECT_EQ(cell.fontName, row.fontName);
        EXPECT_EQ(cell.subTextColour, 0x606060);
        EXPECT_EQ(cell.buttonGap, 3);
    }
}

TEST_F(ListViewItemsTest, AnIconRowIgnoresReportFieldsThatSetItemStillStores) {
    ASSERT_GT(makeIcons(), 0);
    ItemArgs args;
    args.secondText = "sub";
    args.secondTextColour = 0x111111;
    args.backColour = 0x222222;
    args.redraw = 0;
    const int index = list.insertItem(args);
    // Insert drops both report fields in icon mode, leaving an empty text and colour 0. The
    // setItem below stores the same two values in the same row, so the mode is checked by the
    // insert alone.
    EXPECT_EQ(list.item(index)->subText, "");
    EXPECT_EQ(list.item(index)->backColour, 0);
    ItemChange change;
    change.secondText = "sub";
    change.backColour = 0x222222;
    EXPECT_EQ(list.setItem(index, change), 1);
    EXPECT_EQ(list.item(index)->subText, "sub");
    EXPECT_EQ(list.item(index)->backColour, 0x222222);
    EXPECT_EQ(list.item(index)->text, "");
}

TEST_F(ListViewItemsTest, TheMarkSizeIsThatOfTheFirstMarkImageWithOne) {
    ASSERT_GT(makeIcons(), 0);
    ItemArgs args;
    args.markImage1 = fixtures::solidPng(16, 16, 0xFF00FF00);
    args.markImage2 = fixtures::solidPng(24, 24, 0xFF0000FF);
    args.redraw = 0;
    const int index = list.insertItem(args);
    // Both images have a size, so the first one wins: 16 x 16, not 24 x 24.
    EXPECT_EQ(list.item(index)->markSize, (ImageSizeF{16, 16}));
    ItemChange change;
    // Text that does not decode as an image has no size, so the search moves on to the second
    // image and finds 24 x 24.
    change.markImage1 = "not an image";
    list.setItem(index, change);
    EXPECT_EQ(list.item(index)->markSize, (ImageSizeF{24, 24}));
    // The change still carries the unreadable first image from above. With the second one now
    // empty neither has a size, and the stored size falls back to zero.
    change.markImage2 = "";
    list.setItem(index, change);
    EXPECT_EQ(list.item(index)->markSize, ImageSizeF{});
}

TEST_F(ListViewItemsTest, OperationsOnRowsThatAreNotThereAreRefused) {
    ASSERT_GT(makeReport(), 0);
    addRows(3);
    ItemChange change;
    change.text = "x";
    // With three rows the valid numbers are 1 to 3, so these are the two values just outside the
    // range, a negative one and one far beyond it.
    for (int index : {0, -1, 4, 1000}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(list.setItem(index, change), 0);
        EXPECT_EQ(list.deleteItem(index), 0);
        EXPECT_EQ(list.item(index), nullptr);
        EXPECT_EQ(list.getItemRect(index), platform::RectF{});
        EXPECT_EQ(list.cell(index, 2), nullptr);
    }
    // Cells beyond the last column are none of the row's.
    EXPECT_EQ(list.cell(1, 2), nullptr);
    EXPECT_EQ(list.getCellRect(1, 2), platform::RectF{});
    // None of the refused calls may leave a trace: no text became "x" and no row went away.
    EXPECT_EQ(texts(), (std::vector<std::string>{"1", "2", "3"}));
}

// Every kept index after an operation on a five-row report with rows 2, 5 and 3 selected
// in that order (3 current and anchor) and the mouse over row 4.
TEST_F(ListViewItemsTest, StoredIndexesFollowTheirRows) {
    struct Row {
        const char* name;
        std::function<void(ListViewElement&)> operation;
        std::vector<int> selected;
        int selectedItem, anchorItem, hotItem;
    };
    // Selected numbers keep the order of selection, not of position. Inserting at 1 turns 2, 5, 3
    // into 3, 6, 4; deleting row 3 drops it, moves 5 to 4 and sets the current and anchor rows to
    // 0, since they pointed at it.
    const Row rows[] = {
        {"insert before them", [](ListViewElement& l) { ItemArgs a; a.position = 1; a.redraw = 0; l.insertItem(a); },
         {3, 6, 4}, 4, 4, 5},
        {"insert after them", [](ListViewElement& l) { ItemArgs a; a.redraw = 0; l.insertItem(a); },
         {2, 5, 3}, 3, 3, 4},
        {"delete before them", [](ListViewElement& l) { l.deleteItem(1, 0); }, {1, 4, 2}, 2, 2, 3},
        {"delete the current one", [](ListViewElement& l) { l.deleteItem(3, 0); }, {2, 4}, 0, 0, 3},
        {"delete the hot row", [](ListViewElement& l) { l.deleteItem(4, 0); }, {2, 4, 3}, 3, 3, 0},
        {"clear", [](ListViewElement& l) { l.clearItems(0); }, {}, 0, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        list.destroyElement();
        ReportModeArgs args;
        // Row 4 has to lie inside the element for the mouse to reach it. It starts at 1 + 20 + 3 x
        // 26 = 99, so the point 10 pixels down is at 109, below a list 100 high.
        args.height = 200;
        ASSERT_GT(makeReport(args), 0);
        addRows(5);
        // Each call adds to the selection, and the last one makes row 3 both current and anchor.
        for (int s : {2, 5, 3}) list.selectItem(s);
        const platform::RectF hot = list.getItemRect(4);
        send(list, platform::WM_MOUSEMOVE, 0, at(list, static_cast<int>(hot.x + 20), static_cast<int>(hot.y + 10)));
        // Checked before the operation, because a hot row of 0 afterwards would mean nothing if
        // the mouse had never hit row 4.
        ASSERT_EQ(list.state().hotButton.item, 4);
        row.operation(list);
        EXPECT_EQ(list.selectedItems(), row.selected);
        EXPECT_EQ(list.state().selectedItem, row.selectedItem);
        EXPECT_EQ(list.state().anchorItem, row.anchorItem);
        EXPECT_EQ(list.state().hotItem, row.hotItem);
        EXPECT_EQ(list.state().lastHotItem, row.hotItem);
        EXPECT_EQ(list.state().hotButton.item, row.hotItem);
        // The selection is kept twice, as a list of numbers and as a flag in each row. The flags
        // have to sit on the rows that the shifted numbers name.
        for (int s : row.selected) EXPECT_EQ(list.item(s)->selected, 1) << s;
        EXPECT_EQ(list.getItemCount(), static_cast<int>(texts().size()));
    }
}

// Everything a row stores that its arguments or the list decide, in one line per row.
std::string describeRows(const ListViewElement& list) {
    std::string out;
    for (int i = 1; i <= list.getItemCount(); ++i) {
        const ListViewItem& r = *list.item(i);
        out += r.text + "|" + r.icon + "|" + r.data + "|" + std::to_string(r.value) + "|" + r.subText + "|" +
               std::to_string(r.subTextColour) + "|" + std::to_string(r.textColour) + "|" + r.fontName + "|" +
               std::to_string(r.fontSize) + "|" + std::to_string(r.backColour) + "|" + std::to_string(r.backAlpha) +
               "|" + r.subTextFont.face + "|" + std::to_string(r.subTextFont.size) + "|" +
               std::to_string(r.markSize.width) + "|" + std::to_string(r.cells.size());
        // A cell adds its font, colours, gap and number of buttons, so two lists with different
        // cells cannot give the same line.
        for (const ListViewCell& c : r.cells) {
            out += "/" + c.fontName + ":" + std::to_string(c.textColour) + ":" + std::to_string(c.backColour) + ":" +
                   std::to_string(c.buttonGap) + ":" + std::to_string(c.buttons.size());
        }
        // Here the column comes first and the row second, the reverse of cell() and getCellRect().
        for (int column = 1; column <= list.getColumnCount(); ++column) {
            out += "#" + std::to_string(list.getCellButtonCount(column, i));
        }
        out += "\n";
    }
    return out;
}

TEST_F(ListViewItemsTest, AppendedRowsAreTheRowsInsertedOneByOne) {
    FontSpec given;
    given.face = "宋体";
    given.size = 14;
    given.colour = 0x0000FF;
    std::vector<ItemArgs> args(4);
    // Values differ from row to row (0, 7, 14, 21), so a row stored in the wrong place or given
    // its neighbour's data changes the description.
    for (std::size_t i = 0; i < args.size(); ++i) {
        args[i].text = "行" + std::to_string(i);
        args[i].data = "data " + std::to_string(i);
        args[i].value = static_cast<int>(i) * 7;
        args[i].secondText = "sub";
        args[i].redraw = 0;
    }
    // Rows 1, 2 and 3 each set fields the others leave alone. A font or colour that leaked from
    // one row into the next would show up in the comparison.
    args[1].font = given;
    args[2].secondTextFont = given;
    args[2].secondTextColour = 0x123456;
    args[3].backColour = 0x112233;
    args[3].markImage1 = fixtures::solidPng(9, 5, 0xFF00FF00);
    struct Row {
        const char* name;
        bool report;
        std::vector<int> columns;
        int appended;
    };
    const Row rows[] = {
        {"icon list", false, {}, 4},
        {"report of its first column only", true, {}, 4},
        {"report of three columns", true, {40, 40}, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Builds the same starting list for both ways of adding rows. The columns go in before the
        // first row, and that row makes the additions start behind an existing one. A failed
        // assertion leaves only this lambda, not the test.
        auto make = [&] {
            list.destroyElement();
            ASSERT_GT(row.report ? makeReport() : makeIcons(), 0);
            for (int w : row.columns) addColumns({w});
            insertAt({}, "first");
        };
        make();
        for (const ItemArgs& a : args) list.insertItem(a);
        // Kept as text, because the next make() destroys the rows it describes.
        const std::string oneByOne = describeRows(list);
        make();
        const int before = list.getItemCount();
        // The kept arguments carry over from row to row: each row sets all it needs.
        EXPECT_EQ(list.appendItems(args.size(), [&](std::size_t i, ItemArgs& out) { out = args[i]; }), row.appended);
        EXPECT_EQ(list.getItemCount(), before + row.appended);
        EXPECT_EQ(describeRows(list), oneByOne);
    }
}

TEST_F(ListViewItemsTest, RowTipsFollowTheLaidOutRowsAndGoWithThem) {
    ASSERT_GT(makeReport(), 0);
    addRows(3, true);
    const TooltipControl& tip = list.tooltip();
    // The element's own tool and one per row with a data text.
    EXPECT_EQ(tip.getToolCount(), 4);
    // One tool goes with the row, 4 to 3. Clearing then leaves just the element's own tool, and a
    // new row brings the count to 2, so no tool of an earlier row lingers.
    list.deleteItem(2);
    EXPECT_EQ(tip.getToolCount(), 3);
    list.clearItems();
    EXPECT_EQ(tip.getToolCount(), 1);
    addRows(1, true);
    EXPECT_EQ(tip.getToolCount(), 2);
}

}  // namespace
}  // namespace sonivex::testing
