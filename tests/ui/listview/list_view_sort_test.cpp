// Sorting rows: byte-wise on unsigned bytes with an empty text first, stable, either way,
// by column 1 or a cell; whole rows move, so every row keeps its data, icon, buttons and
// flags with its text, and the selection follows its rows.
#include <gtest/gtest.h>

#include "ui/listview/list_view_cells_scene.h"

namespace sonivex::testing {
namespace {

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
    platform::headless::takePresentedAreas(window);
    list.sortRows(1);
    pump();
    EXPECT_FALSE(platform::headless::takePresentedAreas(window).empty());
}

}  // namespace
}  // namespace sonivex::testing
