// The combo box's creation, items, current index and prefix selection, the edit's text
// path, the properties and the copy.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combo_scene.h"

namespace sonivex {
namespace {

using namespace platform;
using testing::ComboScene;
using testing::RecordingRoutine;

// These tests check the combo's data and return values more than its picture. Items count from 1;
// as a current index, -1 means none is chosen, and 0 is what an unbuilt, destroyed or
// emptied-by-deletion box holds.
class ComboModel : public ComboScene {
protected:
    std::vector<std::string> texts() const {
        std::vector<std::string> all;
        for (const ComboItem& item : combo.items()) all.push_back(item.text);
        return all;
    }
};

TEST_F(ComboModel, CreationSizesTheFieldAndStartsWithNoCurrentItem) {
    struct Row {
        const char* name;
        std::optional<int> width, height;
        int expectedWidth, expectedHeight;
    };
    // An omitted size takes the default of 120 x 22, whereas a given height is raised to at least
    // 20: 0 and 10 both become 20, and 30 stays.
    const Row rows[] = {
        {"defaults", {}, {}, 120, 22}, {"height 0", 90, 0, 90, 20}, {"height 10", {}, 10, 120, 20},
        {"height 30", {}, 30, 120, 30},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ComboBoxElement box;
        ComboCreateArgs args;
        args.width = row.width, args.height = row.height;
        box.setListColors(0x123456, 7);  // create sets its own
        ASSERT_GT(box.create(owner, args), 0);
        EXPECT_EQ(box.width(), row.expectedWidth);
        EXPECT_EQ(box.height(), row.expectedHeight);
        EXPECT_EQ(box.currentIndex(), -1);
        EXPECT_EQ(box.highlightColour(), 0xB26600);
        EXPECT_EQ(box.highlightAlpha(), 255);
        EXPECT_EQ(box.maxListHeight(), 160);
        EXPECT_EQ(box.rowHeight(), 20);
        EXPECT_EQ(box.borderWidth(), 1);
        box.destroyElement();
    }
    ComboCreateArgs args;
    args.listScrollBar = 1;
    args.maxListHeight = 99;
    // Creation on this window returns 0, and the arguments are then only partly taken over: the
    // scroll bar setting is stored, the maximum height is not.
    const Hwnd noHost = plainWindow({0, 0, 50, 50});
    EXPECT_EQ(combo.create(noHost, args), 0);
    EXPECT_EQ(combo.listScrollBar(), 1) << "kept even when creation fails";
    EXPECT_EQ(combo.maxListHeight(), 0);
}

TEST_F(ComboModel, ItemsGoWhereThePositionSays) {
    make({"b"});
    struct Row {
        const char* name;
        std::optional<int> position;
        const char* text;
        int result;
    };
    // The rows build on each other, so their order matters. From "b": b c, then b c d, then a b c
    // d, then a b c d e, and "x" at 3 goes before "c". The result is the new item's position,
    // which is why 0 returns 1 and 99 returns 5.
    const Row rows[] = {
        {"appended without a position: the count", {}, "c", 2},
        {"-1 appends", -1, "d", 3},
        {"0 inserts first", 0, "a", 1},
        {"beyond the end appends: count + 1", 99, "e", 5},
        {"inside", 3, "x", 3},
    };
    for (const Row& row : rows) EXPECT_EQ(combo.addItem(row.text, {}, 0, row.position), row.result) << row.name;
    EXPECT_EQ(texts(), (std::vector<std::string>{"a", "b", "x", "c", "d", "e"}));
}

TEST_F(ComboModel, DeletingAndClearingKeepTheCurrentIndexInRange) {
    make({"a", "b", "c"});
    combo.currentIndex(3);
    EXPECT_EQ(combo.deleteItem(9), 3) << "out of range: the count, nothing removed";
    // A current index beyond the new count is pulled down to it: 3 becomes 2 here, and later 2
    // becomes 1 and 1 becomes 0.
    EXPECT_EQ(combo.deleteItem(3), 2);
    EXPECT_EQ(combo.currentIndex(), 2) << "the current last item went: the new last";
    EXPECT_EQ(combo.deleteItem(1), 1);
    EXPECT_EQ(combo.currentIndex(), 1);
    EXPECT_EQ(combo.deleteItem(1), 0);
    EXPECT_EQ(combo.currentIndex(), 0) << "the only item went: 0, not -1";
    // Gives `clearItems` something to remove. The two ways to an empty list end differently:
    // deleting the last item leaves 0, clearing leaves -1.
    combo.addItem("z");
    combo.clearItems();
    EXPECT_EQ(combo.itemCount(), 0);
    EXPECT_EQ(combo.currentIndex(), -1);
}

TEST_F(ComboModel, SettingTheCurrentIndexShowsTheItemsTextAndIcon) {
    for (int listOnly : {1, 0}) {
        SCOPED_TRACE(listOnly);
        ComboBoxElement box;
        ComboCreateArgs args;
        args.listOnly = listOnly;
        ASSERT_GT(box.create(owner, args), 0);
        box.addItem("音量", "\x89PNG-icon", 5);
        box.addItem("b");
        // With two items, 0 and 3 are both out of range. The call returns 0 and the current index
        // stays at -1.
        EXPECT_EQ(box.currentIndex(0), 0);
        EXPECT_EQ(box.currentIndex(3), 0);
        EXPECT_EQ(box.currentIndex(), -1);
        EXPECT_EQ(box.currentIndex(1), 1);
        EXPECT_EQ(box.caption(), "音量");
        EXPECT_EQ(box.edit().text(), listOnly ? "" : "音量");
        EXPECT_EQ(box.iconImage(), "\x89PNG-icon");
        // The item's icon becomes the field's icon, so the layout makes room and the edit starts
        // at 22. The second item has none, and the edit goes back to 2.
        EXPECT_EQ(box.iconRect(), (Rect{2, 2, 20, 20}));
        EXPECT_EQ(box.editRect().left, 22);
        EXPECT_EQ(box.currentIndex(2, 0), 2);
        EXPECT_EQ(box.iconImage(), "");
        EXPECT_EQ(box.editRect().left, 2);
        box.destroyElement();
    }
}

TEST_F(ComboModel, SelectByPrefixTakesTheFirstItemThatStartsWithTheText) {
    make({"甲乙", "abc", "abd", "ab"});
    struct Row {
        const char* name;
        std::string prefix;
        int result;
    };
    const Row rows[] = {
        {"empty selects the first", "", 1},  {"whole GBK characters", "甲", 1},
        {"first of several", "ab", 2},       {"exact", "abd", 3},
        {"case-sensitive", "AB", -1},        {"longer than every text", "abcd", -1},
    };
    for (const Row& row : rows) {
        // Every row starts from item 4, so a search that finds nothing shows by leaving 4 in
        // place. Item 4 is exactly "ab", yet the prefix "ab" gives 2: the first match wins, not
        // the closest.
        combo.currentIndex(4);
        EXPECT_EQ(combo.selectByPrefix(row.prefix), row.result) << row.name;
        const int expected = row.result == -1 ? 4 : row.result;
        EXPECT_EQ(combo.currentIndex(), expected) << row.name;
        EXPECT_EQ(combo.caption(), combo.itemText(expected)) << row.name;
    }
    ComboBoxElement empty;
    ASSERT_GT(empty.create(owner), 0);
    // An empty prefix matches any item, but here there is none to match.
    EXPECT_EQ(empty.selectByPrefix(""), -1);
}

TEST_F(ComboModel, AnIndexOutOfRangeIsRefusedQuietly) {
    make({"a"});
    combo.itemExtraText(1, "x");
    combo.setItemValue(1, 7);
    // With one item these are the numbers just below and just above the range, and a negative one.
    // Getters answer -1 or an empty string, setters 0 or an empty string.
    for (int n : {0, 2, -1}) {
        EXPECT_EQ(combo.itemValue(n), -1);
        EXPECT_EQ(combo.setItemValue(n, 3), 0);
        EXPECT_EQ(combo.setItem(n, "z"), 0);
        EXPECT_EQ(combo.itemText(n), "");
        EXPECT_EQ(combo.itemIcon(n), "");
        EXPECT_EQ(combo.itemExtraText(n, "y"), "");
    }
    // Compares the whole item (icon, text, value, extra text) to prove that none of the refused
    // calls wrote to it.
    EXPECT_EQ(combo.items()[0], (ComboItem{"", "a", 7, "x"}));
}

TEST_F(ComboModel, ChangingTheCurrentItemChangesTheCaptionOnly) {
    make({"a", "b"});
    combo.currentIndex(2);
    EXPECT_EQ(combo.setItem(2, "new", std::string("\x89PNG")), 1);
    EXPECT_EQ(combo.caption(), "new");
    EXPECT_EQ(combo.iconImage(), "") << "the icon is not updated";
    EXPECT_EQ(combo.edit().text(), "b") << "nor the edit";
    // Item 1 is not the current one, so its new text must not reach the caption.
    EXPECT_EQ(combo.setItem(1, "other"), 1);
    EXPECT_EQ(combo.caption(), "new");
}

TEST_F(ComboModel, TheEditsTextIsTheCaption) {
    make({"a"});
    RecordingRoutine changed(0, 2);
    combo.setTextChangedHandler(changed.handle);
    TextBoxElement& edit = combo.edit();
    ASSERT_TRUE(edit.isCreated());
    EXPECT_EQ(edit.getLocalRect(), (Rect{2, 2, 100, 20}));
    EXPECT_EQ(edit.getParentIndex(), combo.getIndex());
    // `typeText` names no target, so the edit needs the focus before the text is typed.
    edit.setFocus();
    headless::typeText("声音");
    pump();
    EXPECT_EQ(combo.caption(), "声音");
    ASSERT_FALSE(changed.calls.empty());
    // Only the last call is compared, since typing may report more than once. Its arguments are
    // the owner window and the combo's index, not the edit's.
    EXPECT_EQ(changed.calls.back(), (std::vector<std::intptr_t>{owner.raw(), combo.getIndex()}));
    // The other direction: setting the caption returns the new text and writes it into the edit.
    EXPECT_EQ(combo.caption("set", 0), "set");
    EXPECT_EQ(edit.text(), "set");

    ComboBoxElement listOnly;
    ComboCreateArgs args;
    args.listOnly = 1;
    args.text = "shown";
    ASSERT_GT(listOnly.create(owner, args), 0);
    EXPECT_FALSE(listOnly.edit().isCreated());
    EXPECT_EQ(listOnly.caption(), "shown");
}

TEST_F(ComboModel, PropertiesKeepWhatTheyAreGiven) {
    make();
    EXPECT_EQ(combo.setListFont({}), (FontSpec{"宋体", 14}));
    EXPECT_EQ(combo.setListFont({"微软雅黑", 12, 1}), (FontSpec{"微软雅黑", 12, 1}));
    EXPECT_EQ(combo.captionLineAlignment(), 1);
    // An omitted argument keeps its old value. The first is the line alignment, and the call
    // returns the second: (none, 2) gives 2 and leaves the line alignment at 1, then (0, none)
    // still gives 2 and sets it to 0.
    EXPECT_EQ(combo.setCaptionAlignment({}, 2), 2);
    EXPECT_EQ(combo.captionLineAlignment(), 1);
    EXPECT_EQ(combo.setCaptionAlignment(0, {}), 2);
    EXPECT_EQ(combo.captionLineAlignment(), 0);
    // Without an alpha the highlight is opaque, 255.
    combo.setListColors(0x00FF00);
    EXPECT_EQ(combo.highlightColour(), 0x00FF00);
    EXPECT_EQ(combo.highlightAlpha(), 255);
}

TEST_F(ComboModel, ACopyOwnsItsItemsAndMembers) {
    make({"a", "b"});
    combo.currentIndex(2);
    std::unique_ptr<ComboBoxElement> twin = combo.copy();
    EXPECT_EQ(twin->items(), combo.items());
    EXPECT_EQ(twin->currentIndex(), 2);
    EXPECT_EQ(twin->caption(), "b");
    // The copy takes over the items, index and caption but is not created on any window, although
    // the original is.
    EXPECT_EQ(twin->isCreated(), 0);
    EXPECT_NE(&twin->edit(), &combo.edit());
    twin->addItem("c");
    EXPECT_EQ(combo.itemCount(), 2);
    // The copy goes first, while the original is still in use; a shared edit would be gone for the
    // check below.
    twin.reset();
    EXPECT_EQ(combo.edit().text(), "b") << "the original's edit lives on";
}

TEST_F(ComboModel, DestroyingTheElementResetsItsState) {
    make({"a", "b"});
    combo.currentIndex(1);
    combo.setSelectionHandler(7);
    combo.setMouseLocked(1);
    // The list is left open on purpose, so that destroying the field also has to close it.
    combo.showDropDown();
    ASSERT_EQ(combo.dropOpen(), 1);
    combo.destroyElement();
    finishClose();
    EXPECT_FALSE(IsWindow(combo.dropHost().getHwnd())) << "an open list goes with its field";
    EXPECT_EQ(combo.itemCount(), 0);
    // The value of a newly constructed box, not the -1 that creation sets.
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(combo.listOnly(), 0);
    EXPECT_EQ(combo.highlightColour(), 0);
    EXPECT_EQ(combo.editRect(), Rect{});
    EXPECT_EQ(combo.rowHeight(), 20) << "kept";
    EXPECT_EQ(combo.mouseLocked(), 1) << "kept";
}

}  // namespace
}  // namespace sonivex
