// Sorting rows: byte-wise on unsigned bytes with an empty text first, stable, either way,
// by column 1 or a cell; whole rows move, so every row keeps its data, icon, buttons and
// flags with its text, and the selection follows its rows.
#include <gtest/gtest.h>

#include "ui/listview/list_view_cells_scene.h"

namespace sonivex::testing {
namespace {

// Fills small tables, sorts them with sortRows and reads the rows back to see where each one
// landed. One parameterised suite compares short lists with orders written out by hand, the other
// compares longer lists with std::stable_sort run over the same keys. Both tag every row with its
// insert number, which is how rows with equal keys are told apart. Two plain tests cover the state
// attached to a row and a list without rows. Rows and columns are counted from 1 throughout.
class ListViewSortTest : public ListViewCellsScene {
protected:
    // Rows with the given texts in column 1 and "<text>-data" as data and as the third
    // column's text.
    void makeRows(const std::vector<std::string>& texts) {
        makeTable(0);
        for (const std::string& text : texts) {
            ItemArgs row;
            row.text = text;
            row.data = text + "-data";
            row.redraw = 0;
            // The returned index addresses the same row for its third cell, so the text and its
            // "-data" copies start out on one row.
            const int index = list.insertItem(row);
            CellChange third;
            third.column = 3;
            third.text = text + "-data";
            third.redraw = 0;
            list.setCell(index, third);
        }
        list.redraw();
    }
};

// In sorted, each entry is the row's text, then "#" and its insert number, so "a#2" is the row
// inserted second with text "a".
struct Order {
    const char* name;
    std::vector<std::string> texts;
    int column, descending;
    std::vector<std::string> sorted;
};

class ListViewSortOrder : public ListViewSortTest, public ::testing::WithParamInterface<Order> {};

TEST_P(ListViewSortOrder, IsByteWiseAndStable) {
    const Order& o = GetParam();
    makeRows(o.texts);
    // Equal keys tell their rows apart by the second column, numbered in insert order.
    for (int row = 1; row <= list.getItemCount(); ++row) {
        CellChange second;
        second.column = 2;
        second.text = std::to_string(row);
        second.redraw = 0;
        list.setCell(row, second);
    }
    list.sortRows(o.column, o.descending);
    std::vector<std::string> got;
    for (int row = 1; row <= list.getItemCount(); ++row) {
        got.push_back(list.item(row)->text + (list.cell(row, 2)->text.empty() ? "" : "#" + list.cell(row, 2)->text));
    }
    EXPECT_EQ(got, o.sorted);
}

// Descending must not be a reversed ascending result: a, b, a gives b#2, a#1, a#3, whereas
// reversing would put a#3 before a#1. The case by column 3 compares "b-data", "c-data" and
// "a-data", the texts makeRows puts there.
INSTANTIATE_TEST_SUITE_P(
    Orders, ListViewSortOrder,
    ::testing::Values(Order{"ascending", {"b", "a", "c"}, 1, 0, {"a#2", "b#1", "c#3"}},
                      Order{"capitals_before_small_letters", {"a", "B"}, 1, 0, {"B#2", "a#1"}},
                      Order{"empty_first", {"x", "", "a"}, 1, 0, {"#2", "a#3", "x#1"}},
                      // GBK lead bytes are above 0x80: as unsigned bytes they follow ASCII.
                      Order{"gbk_after_ascii", {"音效", "z"}, 1, 0, {"z#2", "音效#1"}},
                      Order{"equal_keys_keep_their_order", {"b", "a", "b", "a"}, 1, 0, {"a#2", "a#4", "b#1", "b#3"}},
                      Order{"descending_keeps_equal_keys_in_order", {"a", "b", "a"}, 1, 1, {"b#2", "a#1", "a#3"}},
                      Order{"by_a_cell", {"b", "c", "a"}, 3, 0, {"a#3", "b#1", "c#2"}},
                      Order{"column_beyond_changes_nothing", {"b", "a"}, 4, 0, {"b#1", "a#2"}},
                      Order{"one_row", {"a"}, 1, 0, {"a#1"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Longer lists, whose sorted order is many cycles of moved rows: each row must arrive
// whole where a stable sort of its key puts it, and the kept row numbers follow it.
struct Shuffle {
    // Becomes part of the test's name, so it must be unique within the suite and made of letters,
    // digits and underscores.
    const char* name;
    int rows;
    // Called once to fill the row and again to build the expected order, so it must return the
    // same key for the same row each time. As a plain function pointer it accepts lambdas without
    // captures.
    std::string (*key)(int row);  // row counts from 1 in insert order
    int column, descending;
};

class ListViewSortShuffle : public ListViewSortTest, public ::testing::WithParamInterface<Shuffle> {};

TEST_P(ListViewSortShuffle, RowsArriveWholeInStableOrder) {
    const Shuffle& c = GetParam();
    makeTable(0);
    for (int row = 1; row <= c.rows; ++row) {
        ItemArgs args;
        // The column that is not sorted gets the same text in every row, so sorting by it by
        // mistake would leave the insert order.
        args.text = c.column == 1 ? c.key(row) : "r";
        args.data = "row " + std::to_string(row);
        args.redraw = 0;
        ASSERT_EQ(list.insertItem(args), row);
        CellChange cell;
        cell.column = 3;
        cell.text = c.column == 3 ? c.key(row) : "c";
        cell.redraw = 0;
        list.setCell(row, cell);
        list.itemRecord(row)->value = row;
    }
    const int chosen = c.rows / 2 + 1;
    ASSERT_EQ(list.selectItem(chosen), 1);
    // Sets the flag directly on the records, past selectItem, so these rows carry selected = 1
    // while selectedItems() is still expected to hold just the chosen row.
    for (int row = 3; row <= c.rows; row += 3) list.itemRecord(row)->selected = 1;
    std::vector<std::pair<std::string, int>> expected;
    for (int row = 1; row <= c.rows; ++row) expected.emplace_back(c.key(row), row);
    // Compares keys alone and leaves ties to the stable sort. Descending swaps the operands
    // instead of negating the result, since a negated comparison would be true for equal keys and
    // break the strict ordering std::stable_sort requires. std::string compares bytes as unsigned,
    // so "\xD2\xF4" comes after "z".
    std::stable_sort(expected.begin(), expected.end(), [&](const auto& a, const auto& b) {
        return c.descending == 1 ? b.first < a.first : a.first < b.first;
    });

    list.sortRows(c.column, c.descending, 0);
    for (int place = 1; place <= c.rows; ++place) {
        const auto& [key, from] = expected[static_cast<std::size_t>(place - 1)];
        const ListViewItem& r = *list.item(place);
        // Stops at the first misplaced row, because the checks below would then fail for nearly
        // every later place too.
        ASSERT_EQ(r.value, from) << "place " << place;
        EXPECT_EQ(r.data, "row " + std::to_string(from));
        EXPECT_EQ(c.column == 1 ? r.text : list.cell(place, 3)->text, key);
        EXPECT_EQ(r.selected, from == chosen || from % 3 == 0 ? 1 : 0) << "place " << place;
        if (from == chosen) {
            EXPECT_EQ(list.state().selectedItem, place);
            EXPECT_EQ(list.selectedItems(), std::vector<int>{place});
        }
    }
}

std::string pattern(int row) {
    // Three keys share their first eight bytes, so their order rests on what follows: "abcdefgh",
    // then "abcdefgh0", then "abcdefgh1". Row 1 takes "a" and row 8 wraps round to "b".
    static const char* const kinds[] = {"b", "a", "", "abcdefgh1", "abcdefgh0", "abcdefgh", "\xD2\xF4", "z"};
    return kinds[row % 8];
}

// The numeric keys keep a fixed digit count within a case, so byte order equals number order: row
// 1 of the first case gives 100919 and row 2 gives 100838.
INSTANTIATE_TEST_SUITE_P(
    Lists, ListViewSortShuffle,
    ::testing::Values(
            // A multiplier prime to the count makes one long cycle and some short ones.
            Shuffle{"many_distinct_keys", 1000, [](int row) { return std::to_string(100000 + (row * 7919) % 1000); }, 1, 0},
            Shuffle{"few_keys_many_equal", 500, [](int row) { return std::to_string(row % 5); }, 1, 0},
            Shuffle{"heads_equal_tails_differ_and_high_bytes", 200, pattern, 1, 0},
            Shuffle{"descending_by_a_cell", 300, pattern, 3, 1},
            Shuffle{"reversed", 257, [](int row) { return std::to_string(1000 - row); }, 3, 0},
            Shuffle{"already_sorted", 64, [](int row) { return std::to_string(100 + row); }, 1, 0},
            Shuffle{"one_key", 50, [](int) { return std::string("same"); }, 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ListViewSortTest, EveryRowKeepsItsOwnDataLooksAndFlags) {
    makeRows({"b", "a", "c"});
    const std::string icon = "icon-of-b";
    list.itemRecord(1)->icon = icon;
    list.itemRecord(1)->value = 2;
    list.itemRecord(1)->cells[0].tip = "tip-of-b";
    ASSERT_EQ(list.addCellButton(1, 2, quiet()), 1);
    ProgressStyleArgs progress;
    progress.position = 42;
    ASSERT_EQ(list.setProgressCellStyle(1, 3, progress), 1);
    ASSERT_EQ(list.selectItem(1), 1);
    CellEditArgs edit;
    edit.column = 2;
    edit.item = 1;
    // The edit is left open across the sort, so that editItem has to follow the row from 1 to 2.
    list.beginCellEdit(edit);

    list.sortRows(1);
    for (int row = 1; row <= 3; ++row) {
        const ListViewItem& r = *list.item(row);
        EXPECT_EQ(r.data, r.text + "-data") << row;
        EXPECT_EQ(list.cell(row, 3)->text, r.text + "-data") << row;
    }
    const ListViewItem& b = *list.item(2);
    ASSERT_EQ(b.text, "b");
    EXPECT_EQ(b.icon, icon);
    EXPECT_EQ(b.value, 2);
    EXPECT_EQ(b.cells[0].tip, "tip-of-b");
    EXPECT_EQ(list.getCellButtonCount(2, 2), 1);
    EXPECT_EQ(list.getProgressPosition(2, 3), 42);
    EXPECT_EQ(b.selected, 1);
    // Row "a" now stands where the selected row was and must not inherit its flag.
    EXPECT_EQ(list.item(1)->selected, 0);
    EXPECT_EQ(list.state().selectedItem, 2);
    EXPECT_EQ(list.selectedItems(), std::vector<int>{2});
    EXPECT_EQ(list.state().anchorItem, 2);
    EXPECT_EQ(list.state().editItem, 2);
}

TEST_F(ListViewSortTest, AnEmptyListStillRedraws) {
    makeTable(0);
    presentedRows();
    pump();
    // Takes away what was presented so far, so that areas found after the sort come from the
    // sort's own redraw.
    platform::headless::takePresentedAreas(window);
    list.sortRows(1);
    pump();
    EXPECT_FALSE(platform::headless::takePresentedAreas(window).empty());
}

}  // namespace
}  // namespace sonivex::testing
