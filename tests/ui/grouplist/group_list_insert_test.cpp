// Groups and items coming into being: the program's store scenario, positions accepted
// and refused, the records' initial shape, fonts, and kept indexes that follow inserts.
#include <gtest/gtest.h>

#include "ui/grouplist/group_list_scene.h"

namespace sonivex::testing {
namespace {

using namespace platform;

class GroupListInsertTest : public GroupListScene {};

// The list numbers groups and items from 1, and an insert returns the new record's number, so the
// 1 and 2 returned for the groups are the numbers the item inserts below pass.
TEST_F(GroupListInsertTest, TheStoreScenarioReadsBackWhatWasInserted) {
    // As the program loads its store: into a hidden, created list, nothing redrawn.
    ASSERT_GT(make(), 0);
    EXPECT_EQ(list.insertGroup("音效", 0, {}, 0), 1);
    EXPECT_EQ(list.insertGroup("Music", 0, {}, 0), 2);
    EXPECT_EQ(list.insertItem(1, {.text = "Applause", .dataText = "C:\\s\\clap.mp3|F1", .redraw = 0}), 1);
    EXPECT_EQ(list.insertItem(1, {.text = "Boo", .dataText = "C:\\s\\boo.wav", .redraw = 0}), 2);
    EXPECT_EQ(list.insertItem(2, {.text = "Intro", .redraw = 0}), 1);
    // A category added from the menu: expanded, appended, redrawn.
    EXPECT_EQ(list.insertGroup("New", 1), 3);
    EXPECT_EQ(list.getGroupCount(), 3);
    EXPECT_EQ(list.getItemCount(1), 2);
    EXPECT_EQ(list.getItemCount(2), 1);
    EXPECT_EQ(list.getItemCount(3), 0);
    EXPECT_EQ(list.group(1)->caption, "音效");
    EXPECT_EQ(list.group(3)->expanded, 1);
    EXPECT_EQ(list.item(1, 1)->text, "Applause");
    // The data text comes back whole, with the bar and what follows it; the list keeps it as one
    // string.
    EXPECT_EQ(list.item(1, 1)->dataText, "C:\\s\\clap.mp3|F1");
    EXPECT_EQ(list.item(1, 2)->dataText, "C:\\s\\boo.wav");
    EXPECT_EQ(list.item(2, 1)->text, "Intro");
    EXPECT_TRUE(list.item(2, 1)->dataText.empty());
}

// No create comes first here: groups can be inserted into a list that has no host window.
TEST_F(GroupListInsertTest, GroupPositionsInsertOrAreRefused) {
    struct Row {
        const char* name;
        // With two groups present, 1 to 3 and -1 are taken as positions. As a result, -1 means
        // refused, so the same number means append going in and failure coming out.
        std::optional<int> position;
        int result;
        std::vector<std::string> after;
    };
    const Row rows[] = {
        {"not given appends", {}, 3, {"A", "B", "N"}},
        {"-1 appends", -1, 3, {"A", "B", "N"}},
        {"count + 1 appends", 3, 3, {"A", "B", "N"}},
        {"1 goes first", 1, 1, {"N", "A", "B"}},
        {"2 goes between", 2, 2, {"A", "N", "B"}},
        {"0 is refused", 0, -1, {"A", "B"}},
        {"-2 is refused", -2, -1, {"A", "B"}},
        {"count + 2 is refused", 4, -1, {"A", "B"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Emptying the model gives each row the same start, A and B, whatever the row before it
        // inserted.
        list.initGroupListElement();
        list.insertGroup("A", 0, {}, 0);
        list.insertGroup("B", 0, {}, 0);
        EXPECT_EQ(list.insertGroup("N", 0, row.position, 0), row.result);
        // The whole order is compared, so a refused insert that still changed the list would fail
        // here.
        EXPECT_EQ(captions(), row.after);
    }
}

TEST_F(GroupListInsertTest, ItemGroupsAndPositionsInsertOrAreRefused) {
    ASSERT_GT(make(), 0);
    fill(2, 2);
    struct Row {
        const char* name;
        int group;
        std::optional<int> position;
        int result;
    };
    // The limits differ by one: group 3 of 2 is refused because an item needs an existing group,
    // while position 3 of 2 items would append, so the first refused position is 4.
    for (const Row row : {Row{"group 0", 0, {}, -1}, Row{"group count + 1", 3, {}, -1}, Row{"group -1", -1, {}, -1},
                          Row{"position 0", 1, 0, -1}, Row{"position -2", 1, -2, -1},
                          Row{"position count + 2", 1, 4, -1}}) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(list.insertItem(row.group, {.text = "x", .position = row.position, .redraw = 0}), row.result);
        EXPECT_EQ(list.getItemCount(1), 2);
        EXPECT_EQ(list.getItemCount(2), 2);
    }
    // Appending to n items returns n + 1; position 1 puts the new item first.
    EXPECT_EQ(list.insertItem(1, {.text = "end"}), 3);
    EXPECT_EQ(list.insertItem(1, {.text = "first", .position = 1}), 1);
    EXPECT_EQ(list.item(1, 1)->text, "first");
    EXPECT_EQ(list.item(1, 2)->text, "1.1");
    // Group 1 now reads first, 1.1, 1.2, end: the insert at 1 moved the appended item from 3 to 4.
    EXPECT_EQ(list.item(1, 4)->text, "end");
    EXPECT_EQ(list.insertItem(2, {.text = "last", .position = 3}), 3);
    EXPECT_EQ(list.item(2, 3)->text, "last");
}

TEST_F(GroupListInsertTest, NewRecordsHaveTheirInitialShape) {
    ASSERT_GT(make(), 0);
    list.insertGroup("g", 1);
    list.insertItem(1, {.text = "i", .image = "png", .secondText = "two", .thirdText = "three"});
    const GroupListGroup& g = *list.group(1);
    const GroupListItem& it = *list.item(1, 1);
    // With the single first column there are no cells.
    EXPECT_TRUE(g.subItems.empty());
    EXPECT_TRUE(it.subItems.empty());
    // One blank button with one rectangle each; an item has one empty entry per part array.
    for (const GroupListButtonRow* row : {static_cast<const GroupListButtonRow*>(&g), static_cast<const GroupListButtonRow*>(&it)}) {
        // The size counts entries, not buttons: an entry whose present is 0 is an unused slot. The
        // assertion also guards the access to element 0 below.
        ASSERT_EQ(row->buttons.size(), 1u);
        EXPECT_EQ(row->buttons[0].present, 0);
        ASSERT_EQ(row->buttonRects.size(), 1u);
        EXPECT_TRUE(row->buttonRects[0].empty());
    }
    EXPECT_EQ(it.pictures.size(), 1u);
    EXPECT_EQ(it.pictureRects.size(), 1u);
    EXPECT_EQ(it.pictureTexts.size(), 1u);
    EXPECT_EQ(it.image, "png");
    EXPECT_EQ(it.secondText, "two");
    EXPECT_EQ(it.thirdText, "three");
    EXPECT_EQ(it.hot, 0);
    EXPECT_EQ(it.selected, 0);
}

TEST_F(GroupListInsertTest, ItemFontsTakeTheirDefaults) {
    FontSpec bold;
    bold.face = "Arial";
    bold.size = 9;
    bold.style = 1;
    FontSpec plain;
    plain.face = "Mono";
    plain.size = 10;
    struct Row {
        const char* name;
        std::optional<FontSpec> third, second;
        std::string thirdFace, secondFace;
    };
    const Row rows[] = {{"neither", {}, {}, "宋体", "宋体"},
                        {"third only: second copies it", bold, {}, "Arial", "Arial"},
                        {"both", bold, plain, "Arial", "Mono"}};
    // All rows share this one group, so the items pile up and the index returned by each insert
    // picks out the row's own item.
    list.insertGroup("g", 1, {}, 0);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Designated initialisers must keep the order in which the members are declared, which is
        // why the third font stands before the second.
        const int i = list.insertItem(1, {.redraw = 0, .thirdTextFont = row.third, .secondTextFont = row.second});
        const GroupListItem& it = *list.item(1, i);
        EXPECT_EQ(it.thirdTextFont.face, row.thirdFace);
        EXPECT_EQ(it.secondTextFont.face, row.secondFace);
        EXPECT_EQ(it.thirdTextFont.size, row.third ? row.third->size : 12);
        // Without a second font the whole specification must match the third, so in the bold row
        // size 9 and style 1 are copied along with the face.
        if (!row.second) {
            EXPECT_EQ(it.secondTextFont, it.thirdTextFont);
        }
    }
}

TEST_F(GroupListInsertTest, KeptIndexesFollowInsertsBeforeThem) {
    // The height lets every row fit: 3 headers and 9 items of 26 take 312 of the 394 content
    // pixels, so the mouse points below need no scrolling.
    ASSERT_GT(make({.height = 400}), 0);
    fill(3, 3);
    // The press selects one row and the move heats another in a different group, so the two kept
    // pairs must shift independently.
    send(list, WM_LBUTTONDOWN, 0, over(2, 2));
    send(list, WM_MOUSEMOVE, 0, over(3, 1));
    ASSERT_EQ(list.state().selectedGroup, 2);
    ASSERT_EQ(list.state().selectedItem, 2);
    // An item before the selected one, then a group before its group.
    list.insertItem(2, {.text = "new", .position = 1});
    list.insertGroup("first", 1, 1);
    // An item after the selected one moves nothing.
    list.insertItem(3, {.text = "later"});
    // The selected pair goes from 2,2 to 2,3 with the new item and to 3,3 with the new group. The
    // hot pair 3,1 ignores the item, which went into another group, and becomes 4,1. The last
    // insert names group 3, by then the selected item's own group, and lands behind it.
    const GroupListState& s = list.state();
    EXPECT_EQ(s.selectedGroup, 3);
    EXPECT_EQ(s.selectedItem, 3);
    EXPECT_EQ(list.item(s.selectedGroup, s.selectedItem)->text, "2.2");
    // The flag sits in the record and the pair in the state, so both are checked to still name the
    // same row.
    EXPECT_EQ(list.item(s.selectedGroup, s.selectedItem)->selected, 1);
    EXPECT_EQ(s.hotGroup, 4);
    EXPECT_EQ(s.hotItem, 1);
    EXPECT_EQ(list.item(s.hotGroup, s.hotItem)->hot, 1);
}

}  // namespace
}  // namespace sonivex::testing
