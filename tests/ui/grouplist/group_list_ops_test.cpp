// The model operations: columns and their cells, deleting and clearing with the kept
// indexes following, expanding and collapsing, the selection, texts and data, the text
// font, and every operation answering an index out of range or an uncreated list.
#include <gtest/gtest.h>

#include "platform/backend/headless/Headless.h"
#include "ui/grouplist/group_list_scene.h"

namespace sonivex::testing {
namespace {

using namespace platform;

// Tests of the list's model run on a list that is already created. The selection is kept twice, as
// indexes in the list's state and as a flag on the selected record, so the fixture reads each
// separately and a test can compare them after an operation.
class GroupListOpsTest : public GroupListScene {
protected:
    void SetUp() override {
        GroupListScene::SetUp();
        // The base SetUp comes first, since make works on what the scene prepares. A failed ASSERT
        // here makes googletest skip the test body, so no test runs on a list without an index.
        ASSERT_GT(make({.height = 400}), 0);
    }
    // Which headers and items carry the selected flag, as "g" or "g.i".
    std::vector<std::string> flagged() const {
        // Groups ascend and a header comes before its own items, so an expected list has to be
        // written in that order: "1", "1.2", "2".
        std::vector<std::string> out;
        for (int g = 1; g <= list.getGroupCount(); ++g) {
            if (list.group(g)->selected != 0) out.push_back(std::to_string(g));
            for (int i = 1; i <= list.getItemCount(g); ++i) {
                if (list.item(g, i)->selected != 0) out.push_back(std::to_string(g) + "." + std::to_string(i));
            }
        }
        return out;
    }
    // The group comes first. Item 0 means the header itself is selected, and {0, 0} means nothing
    // is.
    std::pair<int, int> selection() const { return {list.state().selectedGroup, list.state().selectedItem}; }
};

TEST_F(GroupListOpsTest, ColumnsGiveEveryHeaderAndItemItsCell) {
    fill(2, 2);
    // Column 1 is there from the start, as the count of 1 below shows. Inserting at or before it
    // is refused with 0.
    EXPECT_EQ(list.insertColumn(40, 1), 0);
    EXPECT_EQ(list.insertColumn(40, 0), 0);
    EXPECT_EQ(list.getColumnCount(), 1);
    // Position 9 lies past the end, so the column is appended and becomes number 2.
    EXPECT_EQ(list.insertColumn(40, 9), 1);
    EXPECT_EQ(list.insertColumn(), 1);
    EXPECT_EQ(list.getColumnCount(), 3);
    EXPECT_EQ(*list.column(2), (GroupListColumn{0, 40}));
    EXPECT_EQ(list.column(3)->autoWidth, 1);
    // A group inserted now takes the element font for its two cells.
    list.insertGroup("later", 1);
    list.insertItem(3, {.text = "x"});
    // Three columns give two cells, because column 1 is the record itself. Part p, from 2 on, is
    // therefore subItems[p - 2].
    EXPECT_EQ(list.group(3)->subItems.size(), 2u);
    EXPECT_EQ(list.group(3)->subItems[0].fontFace, list.getFont().face);
    // A column between the others reaches every record, old and new.
    EXPECT_EQ(list.insertColumn(10, 2), 1);
    for (int g = 1; g <= 3; ++g) {
        ASSERT_EQ(list.group(g)->subItems.size(), 3u) << g;
        // The column just inserted is number 2, so its cell is at index 0 on each header,
        // including group 3, which came after the earlier columns.
        const GroupListSubItem& cell = list.group(g)->subItems[0];
        EXPECT_EQ(cell.fontFace, "宋体");
        EXPECT_EQ(cell.fontSize, 12);
        EXPECT_EQ(cell.horizontalAlignment, 0);
        EXPECT_EQ(cell.verticalAlignment, 1);
        ASSERT_EQ(cell.buttons.size(), 1u);
        for (int i = 1; i <= list.getItemCount(g); ++i) EXPECT_EQ(list.item(g, i)->subItems.size(), 3u);
    }
    // The cells are addressed by part.
    EXPECT_EQ(list.setItem(1, {.item = 1, .text = "cell", .thirdText = "third", .part = 3}), 1);
    // Part 3 is the cell at index 1. The read of part 1 below shows that the record's own text was
    // left alone.
    EXPECT_EQ(list.getText(1, 1, 3), "cell");
    EXPECT_EQ(list.getThirdText(1, 1, 3), "third");
    EXPECT_EQ(list.getText(1, 1, 1), "1.1");
    // There are four columns by now, so 5 is the first part past the last.
    EXPECT_EQ(list.setItem(1, {.item = 1, .text = "none", .part = 5}), 0);
}

TEST_F(GroupListOpsTest, DeletingKeepsTheIndexesOnTheirRecords) {
    fill(5, 2);
    // Both the selected group 4 and the hot group 5 lie behind group 2, so its deletion has to
    // lower each index by one.
    list.selectItem(4);
    send(list, WM_MOUSEMOVE, 0, over(5, 2));
    EXPECT_EQ(list.deleteGroup(2), 1);
    EXPECT_EQ(captions(), (std::vector<std::string>{"G1", "G3", "G4", "G5"}));
    // The selected group 4 is now 3, and the hot one follows the same way.
    EXPECT_EQ(selection(), (std::pair{3, 0}));
    EXPECT_EQ(flagged(), (std::vector<std::string>{"3"}));
    EXPECT_EQ(list.state().hotGroup, 4);
    // The hot flag sits on the record, so the former item 2 of group 5 is now reached through
    // group 4.
    EXPECT_EQ(list.item(4, 2)->hot, 1);
    // Deleting the selected group leaves no selection.
    EXPECT_EQ(list.deleteGroup(3), 1);
    // G5 moves up into number 3 here. An index left at 3 would silently select it.
    EXPECT_EQ(selection(), (std::pair{0, 0}));

    // Items: an earlier one moves the selection down; the selected one hands it to the header.
    list.selectItem(1, 2);
    EXPECT_EQ(list.deleteItem(1, 1), 1);
    // Item 2 was selected and is now number 1. The text "1.2" proves that it is the same record.
    EXPECT_EQ(selection(), (std::pair{1, 1}));
    EXPECT_EQ(list.item(1, 1)->text, "1.2");
    EXPECT_EQ(list.deleteItem(1, 1), 1);
    EXPECT_EQ(selection(), (std::pair{1, 0}));
    EXPECT_EQ(flagged(), (std::vector<std::string>{"1"}));
    EXPECT_EQ(list.getItemCount(1), 0);
}

TEST_F(GroupListOpsTest, ClearingEmptiesTheModelAndItsIndexes) {
    fill(2, 3);
    list.selectItem(2, 2);
    // The hover has to come before the clearing, so that there is a hot item to forget.
    send(list, WM_MOUSEMOVE, 0, over(2, 3));
    EXPECT_EQ(list.clearGroupItems(2), 1);
    EXPECT_EQ(list.getItemCount(2), 0);
    EXPECT_EQ(list.getItemCount(1), 3);
    // The selected item goes with the others, and the selection falls back to the header of its
    // group, which stays.
    EXPECT_EQ(selection(), (std::pair{2, 0}));
    EXPECT_EQ(list.state().hotItem, 0);
    EXPECT_EQ(list.clearGroups(), 1);
    EXPECT_EQ(list.getGroupCount(), 0);
    EXPECT_EQ(selection(), (std::pair{0, 0}));
    EXPECT_EQ(list.state().hotGroup, 0);
    // The next move over the element tracks again.
    fill(1, 1);
    send(list, WM_MOUSEMOVE, 0, over(1, 1));
    EXPECT_EQ(list.state().hotGroup, 1);
}

TEST_F(GroupListOpsTest, SelectionMovesItsFlagsWithIt) {
    fill(2, 3);
    struct Step {
        const char* name;
        int group;
        std::optional<int> item;
        int result;
        std::pair<int, int> selection;
        std::vector<std::string> flags;
    };
    // The steps build on each other: each starts from the selection the one before it left. The
    // refused ones at the end must therefore still show {2, 0} and the flag on header 2.
    const Step steps[] = {
        {"item 3 of group 1", 1, 3, 1, {1, 3}, {"1.3"}},
        {"item 3 of group 2", 2, 3, 1, {2, 3}, {"2.3"}},
        {"the header of that group", 2, {}, 1, {2, 0}, {"2"}},
        {"the same again", 2, 0, 1, {2, 0}, {"2"}},
        {"an item that is not there", 1, 9, 0, {2, 0}, {"2"}},
        {"item -1", 1, -1, 0, {2, 0}, {"2"}},
        {"group 0", 0, {}, 0, {2, 0}, {"2"}},
        {"group 3", 3, 1, 0, {2, 0}, {"2"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // An omitted item and item 0 both select the header, while -1 is refused.
        EXPECT_EQ(list.selectItem(step.group, step.item), step.result);
        EXPECT_EQ(selection(), step.selection);
        EXPECT_EQ(flagged(), step.flags);
    }
    // 7 is neither a group nor an item here, so a value that is still 7 was not written.
    int g = 7, i = 7;
    EXPECT_EQ(list.getSelection(g, i), 1);
    EXPECT_EQ(g, 2);
    EXPECT_EQ(i, 7) << "a selected header leaves the item alone";
    list.selectItem(1, 2);
    EXPECT_EQ(list.getSelection(g, i), 1);
    EXPECT_EQ(std::pair(g, i), (std::pair{1, 2}));
    list.clearGroups();
    EXPECT_EQ(list.getSelection(g, i), 0);
}

TEST_F(GroupListOpsTest, EnsureVisibleExpandsAndScrolls) {
    list.insertGroup("a", 0, {}, 0);
    // The items go in without a redraw of their own, and the single redraw after the loop covers
    // all thirty.
    for (int i = 1; i <= 30; ++i) list.insertItem(1, {.text = std::to_string(i), .redraw = 0});
    list.redraw();
    // The last argument asks for the item to be made visible, which takes both expanding the group
    // and scrolling down to item 25.
    EXPECT_EQ(list.selectItem(1, 25, 1), 1);
    EXPECT_EQ(list.group(1)->expanded, 1);
    EXPECT_GT(list.scrollBar().position(), 0);
    const Rect r = list.item(1, 25)->itemRect;
    EXPECT_GE(r.top, list.state().contentTop);
    // The lower bound allows one header height of slack below the content area.
    EXPECT_LE(r.bottom, list.state().contentTop + list.state().contentHeight + list.state().groupHeaderHeight);
}

TEST_F(GroupListOpsTest, ExpandAndCollapseRedrawOnlyOnAChange) {
    fill(1, 2, 0);
    // Presents still pending from the fill are flushed here, or they would be counted for the
    // first operation.
    pump();
    auto presentsFor = [&](const std::function<int()>& op, int expect) {
        // The count is taken around both the operation and a pump, so a repaint that is only
        // queued by the operation is counted too.
        const int before = headless::presentCount(window);
        EXPECT_EQ(op(), expect);
        pump();
        return headless::presentCount(window) - before;
    };
    // The group is already collapsed. The answer 1 means that the group exists, not that something
    // changed.
    EXPECT_EQ(presentsFor([&] { return list.collapseGroup(1); }, 1), 0);
    EXPECT_EQ(presentsFor([&] { return list.expandGroup(1, 0); }, 1), 0);
    EXPECT_EQ(list.group(1)->expanded, 1);
    // The expansion before was made without a redraw, and repeating it does not make up for that:
    // the state is already expanded, so nothing is presented.
    EXPECT_EQ(presentsFor([&] { return list.expandGroup(1); }, 1), 0);
    send(list, WM_MOUSEMOVE, 0, over(1, 2));
    EXPECT_GT(presentsFor([&] { return list.collapseGroup(1); }, 1), 0);
    // The hot item disappears with the collapse, so both hot indexes have to be reset.
    EXPECT_EQ(list.state().hotGroup, 0);
    EXPECT_EQ(list.state().hotItem, 0);
    EXPECT_EQ(list.isGroupExpanded(1), 0);
}

TEST_F(GroupListOpsTest, TextsAndDataReadBackAndRewrite) {
    fill(1, 2);
    list.insertColumn(30);
    // Item 0 addresses the header, and part 2 is the column inserted above.
    list.setItem(1, {.item = 0, .text = "hdr cell", .part = 2});
    EXPECT_EQ(list.getText(1), "G1");
    EXPECT_EQ(list.getText(1, 0, 2), "hdr cell");
    EXPECT_EQ(list.getText(1, 2), "1.2");
    EXPECT_EQ(list.getText(1, 2, 0), "");
    EXPECT_EQ(list.getItemData(1, 2), "d 1.2");
    EXPECT_EQ(list.setItemData(1, 2, std::string("new")), 1);
    // No value is accepted with 1 but leaves the data as it was, so "new" is still read below.
    EXPECT_EQ(list.setItemData(1, 2, std::nullopt), 1);
    EXPECT_EQ(list.getItemData(1, 2), "new");
    EXPECT_EQ(list.setItem(1, {.item = 1, .text = "t", .thirdText = "3", .image = "img", .secondText = "2"}), 1);
    const GroupListItem& it = *list.item(1, 1);
    EXPECT_EQ(std::tie(it.text, it.thirdText, it.image, it.secondText),
              std::make_tuple(std::string("t"), std::string("3"), std::string("img"), std::string("2")));
    // With item and part both omitted, the change goes to the header itself.
    EXPECT_EQ(list.setItem(1, {.thirdText = "header third"}), 1);
    EXPECT_EQ(list.getThirdText(1), "header third");
    EXPECT_EQ(list.getText(1), "G1") << "an omitted value stays";
    // The text font: given values replace, the rest stays.
    EXPECT_EQ(list.setTextFont({.face = "Mono", .thirdTextColour = 0x112233}), 1);
    EXPECT_EQ(list.state().fontFace, "Mono");
    EXPECT_EQ(list.state().thirdTextColour, 0x112233);
    EXPECT_EQ(list.state().fontSize, list.getFont().size);
    EXPECT_EQ(list.setInvertTextColour(), 1);
    EXPECT_EQ(list.state().invertTextColour, 1);
}

TEST_F(GroupListOpsTest, IndexesOutOfRangeAreAnsweredAndChangeNothing) {
    fill(2, 2);
    auto check = [&](GroupListElement& l, const char* when) {
        SCOPED_TRACE(when);
        // The bounds come from the list passed in, so the same checks fit lists of different
        // sizes. With two groups the indexes tried are -1, 0 and 3.
        const int groups = l.getGroupCount();
        for (int g : {-1, 0, groups + 1}) {
            SCOPED_TRACE(g);
            EXPECT_EQ(l.getItemCount(g), 0);
            // A refused insertion answers -1, unlike the 0 of the other operations.
            EXPECT_EQ(l.insertItem(g, {.redraw = 0}), -1);
            EXPECT_EQ(l.deleteGroup(g), 0);
            EXPECT_EQ(l.deleteItem(g, 1), 0);
            EXPECT_EQ(l.clearGroupItems(g), 0);
            EXPECT_EQ(l.expandGroup(g), 0);
            EXPECT_EQ(l.collapseGroup(g), 0);
            EXPECT_EQ(l.selectItem(g), 0);
            EXPECT_EQ(l.getText(g), "");
            EXPECT_EQ(l.getThirdText(g, 1), "");
            EXPECT_EQ(l.getItemData(g, 1), "");
            EXPECT_EQ(l.setItemData(g, 1, std::string("x")), 0);
            EXPECT_EQ(l.setItem(g, {.text = "x"}), 0);
            EXPECT_EQ(l.scrollToItem(g, 1), 0);
            EXPECT_EQ(l.group(g), nullptr);
        }
        for (int g = 1; g <= groups; ++g) {
            const int items = l.getItemCount(g);
            // 0 is left out because it addresses the header and is valid. With two items the
            // indexes tried are -1 and 3.
            for (int i : {-1, items + 1}) {
                SCOPED_TRACE(i);
                EXPECT_EQ(l.deleteItem(g, i), 0);
                EXPECT_EQ(l.getText(g, i), "");
                EXPECT_EQ(l.getItemData(g, i), "");
                EXPECT_EQ(l.item(g, i), nullptr);
            }
            // Item 0 or below is the header; only an item beyond the last is refused.
            EXPECT_EQ(l.setItem(g, {.item = items + 1, .text = "x"}), 0);
            // Part 0 is refused even on the header, although leaving the part out is accepted.
            EXPECT_EQ(l.setItem(g, {.text = "x", .part = 0}), 0);
            EXPECT_EQ(l.getItemCount(g), items);
        }
        EXPECT_EQ(l.getGroupCount(), groups);
    };
    check(list, "created");
    GroupListElement uncreated;
    // The model takes groups before the element is created, so the check also runs through the
    // item loop with a group that has no items.
    uncreated.insertGroup("store", 0, {}, 0);
    check(uncreated, "never created");
    EXPECT_EQ(uncreated.deleteGroup(1), 1);
    // This comes last because the first check needs the list while it is still created.
    list.destroyElement();
    check(list, "after destroy");
}

}  // namespace
}  // namespace sonivex::testing
