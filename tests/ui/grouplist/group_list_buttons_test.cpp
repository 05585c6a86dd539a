// The buttons of headers, items and cells (adding, the setters with their addressing, the
// getters and docking), the item pictures and the disabled items.
#include <gtest/gtest.h>

#include "ui/draw/draw_fixtures.h"
#include "ui/grouplist/group_list_scene.h"

namespace sonivex::testing {
namespace {

using namespace platform;

// Gives each test a list of two groups with three items each and two columns beyond the first.
// Buttons are addressed by part, group, item and button: part 1 is the row itself, parts 2 and 3
// its cells in those columns, and item 0 the group's header. Groups, items and buttons count from
// 1, while the vectors returned by the helpers are indexed from 0.
class GroupListButtonsTest : public GroupListScene {
protected:
    void SetUp() override {
        GroupListScene::SetUp();
        ASSERT_GT(make({.width = 400, .height = 400}), 0);
        // Column 2 is 60 pixels, column 3 100.
        list.insertColumn(60, {}, 0);
        list.insertColumn(100, {}, 0);
        fill(2, 3);
    }
    // The row pointer is not checked, so the address must exist. The result refers to the list's
    // own vector: adding a button may move the elements and invalidate a reference to one of them.
    const std::vector<GroupListButton>& buttons(int part, int group, int item) const {
        return list.buttonRow(part, group, item)->buttons;
    }
    const GroupListButtonRow& row(int part, int group, int item) const { return *list.buttonRow(part, group, item); }
};

TEST_F(GroupListButtonsTest, TheFirstButtonFillsThePlaceholderThenButtonsAppend) {
    // A row starts with one placeholder whose present is 0. The first add fills it, so the size
    // stays 1, and the second add makes it 2.
    EXPECT_EQ(list.addButton(1, 1, {.text = "a", .tip = "tip a"}), 1);
    ASSERT_EQ(buttons(1, 1, 0).size(), 1u);
    EXPECT_EQ(buttons(1, 1, 0)[0].present, 1);
    EXPECT_EQ(list.addButton(1, 1, {.text = "b", .width = 20, .height = 16}), 1);
    ASSERT_EQ(buttons(1, 1, 0).size(), 2u);
    EXPECT_EQ(row(1, 1, 0).buttonRects.size(), 2u);
    // What a new button reads back.
    EXPECT_EQ(list.buttonContent(1, 1, 0, 2), "b");
    EXPECT_EQ(list.buttonFillColour(1, 1, 0, 2), 0xDDCA22);
    EXPECT_EQ(list.buttonTextColour(1, 1, 0, 2), 0);
    EXPECT_EQ(list.isButtonDisabled(1, 1, 0, 2), 0);
    EXPECT_EQ(list.buttonTip(1, 1, 0, 1), "tip a");
    // Index 1 is button 2, which was given both sizes and so is not auto-sized.
    const GroupListButton& b = buttons(1, 1, 0)[1];
    EXPECT_EQ(b.disabledTextColour, 0x606060);
    EXPECT_EQ(b.hotEffect, 1);
    EXPECT_EQ(b.autoWidth, 0);
}

TEST_F(GroupListButtonsTest, AMissingSizeTakesTheRowsSize) {
    struct Row {
        const char* name;
        int part, item, width, height;
    };
    const Rect header = list.group(1)->headerRect, item = list.item(1, 2)->itemRect;
    // The cells lose 6 pixels of their column's width: 100 - 6 = 94 and 60 - 6 = 54. The header
    // button starts one pixel wider than its row, the item button two narrower.
    const Row rows[] = {
            {"header", 1, 0, header.width() + 1, 26},
            {"item", 1, 2, item.width() - 2, 26},
            {"item cell of column 3", 3, 2, 94, 18},
            {"header cell of column 2", 2, 0, 54, 18},
    };
    for (const Row& r : rows) {
        // Without a redraw the layout does not run yet, so the sizes below are those the add
        // itself chose.
        ASSERT_EQ(list.addButton(r.part, 1, {.item = r.item, .redraw = 0}), 1) << r.name;
        const GroupListButton& b = buttons(r.part, 1, r.item).back();
        EXPECT_EQ(b.width, r.width) << r.name;
        EXPECT_EQ(b.height, r.height) << r.name;
        EXPECT_EQ(b.autoWidth, 1) << r.name;
        EXPECT_EQ(b.autoHeight, 1) << r.name;
    }
    // The row layout then keeps an auto-sized header button as wide as the header.
    list.redraw();
    // The add stored the header width plus one; the layout has brought it back to the exact width.
    EXPECT_EQ(buttons(1, 1, 0)[0].width, header.width());
    EXPECT_EQ(buttons(1, 1, 2)[0].height, item.height() - 2);
}

TEST_F(GroupListButtonsTest, RefusedAddsChangeNothing) {
    struct Row {
        const char* name;
        int part, group;
        GroupButtonArgs args;
    };
    const Row rows[] = {
            {"part 0", 0, 1, {}},
            {"part past the columns", 4, 1, {}},
            {"group 0", 1, 0, {}},
            {"group past the end", 1, 3, {}},
            {"item past the end", 1, 1, {.item = 4}},
            {"state images without the normal one", 1, 1, {.kind = 2, .hotImage = "x"}},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(list.addButton(r.part, r.group, r.args), 0) << r.name;
        // An untouched row still holds its single placeholder, so the flag is checked here and the
        // size on the next line.
        EXPECT_EQ(buttons(1, 1, 0)[0].present, 0) << r.name;
        EXPECT_EQ(buttons(1, 1, 1).size(), 1u) << r.name;
    }
    GroupListElement never;
    EXPECT_EQ(never.addButton(1, 1), 0);
    EXPECT_EQ(never.setButtonDisabled({.part = 1, .group = 1}), 0);
    // The getter answers -1 because 0 already means an enabled button.
    EXPECT_EQ(never.isButtonDisabled(1, 1, 0, 1), -1);
}

TEST_F(GroupListButtonsTest, StateImagesDefaultToTheNormalOneAndSkinAHeaderButton) {
    const std::string normal = fixtures::solidPng(8, 8, 0xFF3060A0);
    ASSERT_EQ(list.addButton(1, 1, {.kind = 2, .normalImage = normal}), 1);
    // The hot image "h" is no picture data; an item button just stores the text, whereas a header
    // button also builds a skin from its images.
    ASSERT_EQ(list.addButton(1, 1, {.item = 1, .kind = 2, .normalImage = normal, .hotImage = "h"}), 1);
    const GroupListButton& header = buttons(1, 1, 0)[0];
    for (const std::string* image : {&header.hotImage, &header.pressedImage, &header.disabledImage}) {
        EXPECT_EQ(*image, normal);
    }
    EXPECT_EQ(header.skin.isSet(), 1);
    const GroupListButton& item = buttons(1, 1, 1)[0];
    EXPECT_EQ(item.hotImage, "h");
    EXPECT_EQ(item.skin.isSet(), 0);
    // A later kind alone keeps the images; kind 2 needs its normal image.
    EXPECT_EQ(list.setButtonImages({.part = 1, .group = 1, .button = 1}, 1), 1);
    EXPECT_EQ(header.kind, 1);
    EXPECT_EQ(header.normalImage, normal);
    // Kind 2 must be given the normal image in the same call: the one already stored does not
    // count, and the refusal leaves the kind at 1.
    EXPECT_EQ(list.setButtonImages({.part = 1, .group = 1, .button = 1}, 2), 0);
    EXPECT_EQ(header.kind, 1);
}

TEST_F(GroupListButtonsTest, SettersReachTheButtonsTheirAddressNames) {
    // The first add fills the placeholder and the second appends, so item 1 ends up with exactly
    // two buttons.
    for (int i = 0; i < 2; ++i) list.addButton(1, 1, {.item = 1, .redraw = 0});
    for (int g = 1; g <= 2; ++g) {
        for (int i = 0; i <= 3; ++i) list.addButton(2, g, {.item = i, .redraw = 0});
    }
    // Button 0: the whole list.
    EXPECT_EQ(list.setButtonColours({.part = 1, .group = 1, .item = 1}, 0x112233, 0x445566), 1);
    for (const GroupListButton& b : buttons(1, 1, 1)) {
        EXPECT_EQ(b.fillColour, 0x112233);
        EXPECT_EQ(b.textColour, 0x445566);
        EXPECT_EQ(b.disabledTextColour, 0x606060);
    }
    // Part 2 of group 0: the first cell of every header and item of every group.
    EXPECT_EQ(list.setButtonColours({.part = 2}, 0x0000FF), 1);
    for (int g = 1; g <= 2; ++g) {
        for (int i = 0; i <= 3; ++i) EXPECT_EQ(list.buttonFillColour(2, g, i, 1), 0x0000FF) << g << "." << i;
    }
    // Addressing part 2 across the groups left the buttons of part 1 with their own colour.
    EXPECT_EQ(list.buttonFillColour(1, 1, 1, 1), 0x112233);
    // One button; an absent value disables, 0 enables.
    EXPECT_EQ(list.setButtonDisabled({.part = 1, .group = 1, .item = 1, .button = 2}), 1);
    EXPECT_EQ(list.isButtonDisabled(1, 1, 1, 2), 1);
    EXPECT_EQ(list.isButtonDisabled(1, 1, 1, 1), 0);
    EXPECT_EQ(list.setButtonDisabled({.part = 1, .group = 1, .item = 1, .button = 2}, 0), 1);
    EXPECT_EQ(list.isButtonDisabled(1, 1, 1, 2), 0);
    // A button past the list is refused before anything changes.
    EXPECT_EQ(list.setButtonColours({.part = 1, .group = 1, .item = 1, .button = 3}, 0), 0);
    EXPECT_EQ(list.buttonFillColour(1, 1, 1, 1), 0x112233);
    EXPECT_EQ(list.setButtonHotEffect({.part = 1, .group = 1, .item = 1}, 0), 1);
    // No button was named, so the setter covered the whole list, and button 2 changed as well.
    EXPECT_EQ(buttons(1, 1, 1)[1].hotEffect, 0);
    // The getters know no button 0.
    EXPECT_EQ(list.isButtonDisabled(1, 1, 1, 0), -1);
    // -1 marks a missing button, since 0 is a valid colour: black.
    EXPECT_EQ(list.buttonFillColour(1, 1, 1, 0), -1);
    EXPECT_EQ(list.buttonTextColour(1, 9, 1, 1), -1);
    EXPECT_EQ(list.buttonTip(4, 1, 1, 1), "");
    EXPECT_EQ(list.buttonContent(1, 1, 1, 0), "");
}

TEST_F(GroupListButtonsTest, AnEmptyIconClearsTheIconAndKeepsItsGreyCopy) {
    const std::string icon = fixtures::solidPng(8, 8, 0xFFFF0000);
    ASSERT_EQ(list.addButton(1, 1, {.icon = icon, .text = "play"}), 1);
    const GroupListButton& b = buttons(1, 1, 0)[0];
    ASSERT_FALSE(b.greyIcon.empty());
    // Copied by value, because b refers to the live button that the setter below changes.
    const std::string grey = b.greyIcon;
    std::string out = "old";
    // The text is the return value, and the icon goes to the optional last argument.
    EXPECT_EQ(list.buttonContent(1, 1, 0, 1, &out), "play");
    EXPECT_EQ(out, icon);
    EXPECT_EQ(list.setButtonContent({.part = 1, .group = 1, .button = 1}, std::string("stop"), std::string()), 1);
    EXPECT_EQ(b.text, "stop");
    EXPECT_TRUE(b.icon.empty());
    EXPECT_EQ(b.greyIcon, grey);
    // A getter of a missing button leaves the caller's image alone.
    out = "kept";
    list.buttonContent(1, 1, 0, 2, &out);
    EXPECT_EQ(out, "kept");
}

TEST_F(GroupListButtonsTest, ADockedPlaceIsTakenOnlyWhileFree) {
    for (int i = 0; i < 3; ++i) list.addButton(1, 1, {.item = 1, .width = 20, .height = 16, .redraw = 0});
    const GroupButtonAddress second{.part = 1, .group = 1, .item = 1, .button = 2};
    const GroupButtonAddress third{.part = 1, .group = 1, .item = 1, .button = 3};
    EXPECT_EQ(list.setButtonLayout(second, 4), 1);
    // The field holds the number of the docked button counted from 1, and 0 while the place is
    // free.
    EXPECT_EQ(row(1, 1, 1).dockedButton4, 2);
    EXPECT_EQ(buttons(1, 1, 1)[1].placement, 4);
    // The layout gave button 2 its width: the place is taken.
    EXPECT_EQ(list.setButtonLayout(third, 4), 1);
    // The call for button 3 returned 1 although the place was taken, so success does not mean
    // docked; the placement tells.
    EXPECT_EQ(row(1, 1, 1).dockedButton4, 2);
    EXPECT_EQ(buttons(1, 1, 1)[2].placement, 0);
    // This is the width of the docked button 2; it falls to 0 once the place is free.
    EXPECT_EQ(list.buttonWidthB(1, 1, 1), 20);
    // Moving it back into the row frees the place.
    EXPECT_EQ(list.setButtonLayout(second, 0), 1);
    EXPECT_EQ(row(1, 1, 1).dockedButton4, 0);
    EXPECT_EQ(list.buttonWidthB(1, 1, 1), 0);
    // The row alignment applies when the whole list is chosen.
    EXPECT_EQ(list.setButtonLayout({.part = 1, .group = 1, .item = 1}, {}, 2), 1);
    EXPECT_EQ(row(1, 1, 1).buttonRowAlignment, 2);
    EXPECT_EQ(list.setButtonLayout(third, {}, 1), 1);
    // Naming a single button leaves the row's alignment at 2, though the call still returns 1.
    EXPECT_EQ(row(1, 1, 1).buttonRowAlignment, 2);
}

TEST_F(GroupListButtonsTest, DisablingMakesTheGreyCopyOnce) {
    GroupListItem& it = *list.itemRecord(1, 1);
    it.image = fixtures::solidPng(8, 8, 0xFFFF0000);
    // 0 means enable, and enabling makes no grey copy; leaving the argument out disables.
    EXPECT_EQ(list.setItemDisabled(1, 1, 0), 1);
    EXPECT_TRUE(it.greyImage.empty());
    EXPECT_EQ(list.setItemDisabled(1, 1), 1);
    EXPECT_EQ(it.disabled, 1);
    const std::string grey = it.greyImage;
    ASSERT_FALSE(grey.empty());
    // A new image and another round of enabling and disabling keep the first copy.
    it.image = fixtures::solidPng(8, 8, 0xFF00FF00);
    list.setItemDisabled(1, 1, 0);
    list.setItemDisabled(1, 1);
    EXPECT_EQ(it.greyImage, grey);
    // Item 0 is the header and cannot be disabled this way; item 4 and group 3 lie past the end.
    EXPECT_EQ(list.setItemDisabled(1, 0), 0);
    EXPECT_EQ(list.setItemDisabled(1, 4), 0);
    EXPECT_EQ(list.setItemDisabled(3, 1), 0);
}

TEST_F(GroupListButtonsTest, PicturesAppendIntoTheFreePlaceOrInsert) {
    const GroupListItem& it = *list.item(1, 1);
    EXPECT_EQ(list.addItemPart(1, 1, "p1", "t1"), 1);
    EXPECT_EQ(it.pictures, (std::vector<std::string>{"p1"}));
    EXPECT_EQ(list.addItemPart(1, 1, "p2", "t2"), 1);
    // Position 1 inserts before the first picture, moving p1 and p2 back; without a position the
    // picture is appended.
    EXPECT_EQ(list.addItemPart(1, 1, "p0", "t0", 1), 1);
    EXPECT_EQ(it.pictures, (std::vector<std::string>{"p0", "p1", "p2"}));
    // Pictures, texts and rectangles are parallel lists, so an insertion must shift them together
    // and keep their sizes equal.
    EXPECT_EQ(it.pictureTexts, (std::vector<std::string>{"t0", "t1", "t2"}));
    EXPECT_EQ(it.pictureRects.size(), 3u);
    // A place outside the list adds nothing and says so.
    for (int position : {0, -2, 5}) {
        // An explicit 0 is refused, unlike a position left out; with three pictures, 5 is past the
        // end.
        EXPECT_EQ(list.addItemPart(1, 1, "x", "x", position), 0) << position;
        EXPECT_EQ(it.pictures.size(), 3u) << position;
    }
    EXPECT_EQ(list.addItemPart(1, 0, "x", "x"), 0);
    EXPECT_EQ(list.addItemPart(9, 1, "x", "x"), 0);
}

}  // namespace
}  // namespace sonivex::testing
