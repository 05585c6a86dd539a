// The popup menu's object: its hidden window and host record, inserting and deleting,
// hot keys, the layout, hit tests, radio runs, style, item fonts, reset and copy.
#include <gtest/gtest.h>

#include "container_scene.h"
#include "ui/core/HostTable.h"
#include "ui/core/WindowProperties.h"

namespace sonivex {
namespace {

using namespace platform;
using testing::ContainerScene;

// Drives one menu object through its calls and reads the results back from its fields, item
// records, item rectangles and window. Items are counted from 1, so a 0 means refusal wherever a
// position or a success flag is answered. A menu takes items only while it has its window, so a
// test that needs items first calls create or the scene's fill. The layout numbers build on one
// another: the border sets the inset, an item starts where the one before it ends, and the hit
// tests answer from those rectangles.
class PopupMenuModel : public ContainerScene {};

TEST_F(PopupMenuModel, ANewMenuHasNoWindowButAnEmptyImageListAndAnUnsetSkin) {
    PopupMenuElement menu;
    EXPECT_FALSE(menu.getWindow());
    EXPECT_EQ(menu.itemCount(), 0);
    EXPECT_EQ(menu.fields().imageList.frameCount(), 0);
    EXPECT_EQ(menu.fields().frameSkin.isSet(), 0);
    // Style values are kept even before there is a window: the highlight colour is stored, while
    // radius and border stay at 0. Leaving the skin out must not mark the stored one as set,
    // because a set skin supplies both of those measures.
    menu.setStyle({.highlightColor = ColorRef(0x112233)});
    EXPECT_EQ(menu.fields().frameSkin.isSet(), 0) << "styled without a skin";
    EXPECT_EQ(menu.fields().cornerRadius, 0);
    EXPECT_EQ(menu.fields().borderWidth, 0);
    EXPECT_EQ(menu.fields().highlightColor, ColorRef(0x112233));
}

TEST_F(PopupMenuModel, ACreatedMenuIsAHiddenLayeredWindowWhoseRecordNamesIt) {
    PopupMenuElement menu;
    EXPECT_EQ(menu.insertItem({.text = "early"}), 0) << "no window, no items";
    // The width given here differs from the 300 of the second create, so the 150 measured further
    // down proves that the second call did not resize the window.
    const Hwnd w = menu.create(owner, 150);
    ASSERT_TRUE(w);
    EXPECT_EQ(menu.create(owner, 300), w) << "a second create changes nothing";
    EXPECT_FALSE(IsWindowVisible(w));
    // Masking and comparing with the same value requires all four of its bits together and lets
    // the window carry other extended style bits besides.
    EXPECT_EQ(GetWindowLong(w, GWL_EXSTYLE) & 0x08080088, 0x08080088);
    EXPECT_EQ(GetParent(w), owner);
    // One index ties the window property, the object's hostIndex and the host table's record
    // together, and the class name ends in it too. The check after it is an ASSERT because the
    // record is then fetched through this index and dereferenced.
    const int index = static_cast<int>(GetProp(w, prop::Fc_lbID));
    ASSERT_EQ(index, menu.fields().hostIndex);
    EXPECT_EQ(hostTable().record(index)->window, w);
    EXPECT_EQ(menu.fields().className, "MeCDck_" + std::to_string(index));
    EXPECT_EQ(windowRect(w).width(), 150);
    EXPECT_NE(GetActiveWindow(), w) << "a hidden menu does not take the keyboard";

    const PopupMenuFields& f = menu.fields();
    // Only the owner and the width were passed, so the measures and colours here are what create
    // fills in by itself. The closed field is 1 once the window exists and falls back to 0 with
    // the reset below.
    EXPECT_EQ(f.itemHeight, 22);
    EXPECT_EQ(f.stripeWidth, 26);
    EXPECT_EQ(f.cornerRadius, 8);
    EXPECT_EQ(f.borderWidth, 2);
    EXPECT_EQ(f.closed, 1);
    EXPECT_EQ(f.borderColor, ColorRef(0xA8A82B));
    EXPECT_EQ(f.backgroundAlpha, 230);

    // Destroying the window unconfigures the object and frees its record; it can be made again.
    menu.setClosingHandler(77);
    // The record is marked as freed, not removed, so the index read earlier still finds it, and
    // the next create can claim the same slot.
    EXPECT_EQ(menu.destroyWindow(), 1);
    EXPECT_FALSE(menu.getWindow());
    EXPECT_EQ(hostTable().record(index)->freed, 1);
    EXPECT_EQ(menu.insertItem({.text = "late"}), 0);
    EXPECT_EQ(menu.fields().closingHandler, 77) << "the handlers survive a reset";
    EXPECT_EQ(menu.fields().closed, 0);
    EXPECT_TRUE(menu.create(owner));
    // Created without a width the menu gets 180; the 150 of its first window is not remembered.
    EXPECT_EQ(menu.fields().width, 180);
    EXPECT_EQ(menu.fields().hostIndex, index) << "the freed record is taken again";
}

TEST_F(PopupMenuModel, AMenuCreatedWithoutTheStripeHasAZeroWideStripe) {
    PopupMenuElement menu;
    // The width is left to its default, 30 is the item height, the fifth argument turns the flat
    // style on and the last turns the stripe off. An absent stripe is expressed as a stripeWidth
    // of 0.
    menu.create(owner, {}, 30, {}, 1, 0);
    EXPECT_EQ(menu.fields().stripeWidth, 0);
    EXPECT_EQ(menu.fields().itemHeight, 30);
    EXPECT_EQ(menu.fields().flatStyle, 1);
}

TEST_F(PopupMenuModel, TheHotKeyIsTheCharacterAfterTheFirstAmpersand) {
    // The edge cases: an ampersand at the very end has nothing after it and gives an empty key, a
    // doubled ampersand is no escape but makes the second one the key, and a Chinese character is
    // taken whole, not as its first byte.
    struct Case {
        const char* text;
        const char* hotKey;
    } cases[] = {
        {"&Open", "O"}, {"Save &as", "a"}, {"End&", ""}, {"A&&B", "&"}, {"plain", ""}, {"打开&文件", "文"},
    };
    PopupMenuElement menu;
    menu.create(owner);
    for (const Case& c : cases) {
        const int at = menu.insertItem({.text = c.text});
        EXPECT_EQ(menu.itemRecord(at).hotKey, c.hotKey) << c.text;
    }
}

TEST_F(PopupMenuModel, InsertingPlacesTheItemAndAnswersItsPosition) {
    PopupMenuElement menu;
    fill(menu, {"one", "two"});
    // The cases run in order on one menu, so each expectation depends on the inserts before it.
    // Position 0 and positions past the end append: 3, 4 and 5. Position 1 then pushes all five
    // items down, and position 3 goes between "one" and "two".
    struct Case {
        int position;
        int expected;
        const char* text;
    } cases[] = {{0, 3, "append at 0"}, {4, 4, "append past the end"}, {99, 5, "append far"}, {1, 1, "first"},
                 {3, 3, "middle"}};
    for (const Case& c : cases) {
        EXPECT_EQ(menu.insertItem({.position = c.position, .text = c.text}), c.expected) << c.text;
        EXPECT_EQ(menu.getItemText(c.expected), c.text);
    }
    EXPECT_EQ(menu.itemCount(), 7);
    // With seven items, 8 is the first position past the end; it and 0 delete nothing. Deleting 1
    // removes "first", so "one" moves back to the top.
    EXPECT_EQ(menu.deleteItem(8), 0);
    EXPECT_EQ(menu.deleteItem(0), 0);
    EXPECT_EQ(menu.deleteItem(1), 1);
    EXPECT_EQ(menu.getItemText(1), "one");
    EXPECT_EQ(menu.itemCount(), 6);
}

TEST_F(PopupMenuModel, LayoutStacksVisibleItemsAndSizesTheWindow) {
    PopupMenuElement menu;
    menu.create(owner, 150);
    menu.insertItem({.text = "a"});
    menu.insertItem({.separator = 1});
    menu.insertItem({.text = "hidden", .hidden = 1});
    menu.insertItem({.text = "b"});
    // The inset is 5, the border of 2 plus 3 more, so a width of 150 leaves 5 to 145. Downwards 5
    // + 22 = 27, the separator adds 10 for 37, the hidden item adds nothing, and the last ends at
    // 37 + 22 = 59.
    const Rect expected[] = {{5, 5, 145, 27}, {5, 27, 145, 37}, {5, 37, 145, 37}, {5, 37, 145, 59}};
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(menu.itemRect(i), expected[i - 1]) << "item " << i;
    // The item heights sum to 22 + 10 + 22 = 54; with two borders and 3 extra pixels at top and
    // bottom the window is 64 high.
    EXPECT_EQ(windowRect(menu.getWindow()).height(), 2 * 2 + 54 + 6);

    // Hiding the separator takes its 10 pixels out at once: item 4 starts at 27 instead of 37 and
    // the window shrinks from 64 to 54 with no further call.
    menu.itemHidden(2, 1);
    EXPECT_EQ(menu.itemRect(4), (Rect{5, 27, 145, 49}));
    EXPECT_EQ(windowRect(menu.getWindow()).height(), 2 * 2 + 44 + 6);
    EXPECT_EQ(menu.itemRect(9), Rect{}) << "out of range";
}

TEST_F(PopupMenuModel, OnlyVisibleEnabledItemsAreFoundAtAPoint) {
    PopupMenuElement menu;
    menu.create(owner, 150);
    menu.insertItem({.text = "a"});                    // 5..27
    menu.insertItem({.separator = 1});                 // 27..37
    menu.insertItem({.text = "hidden", .hidden = 1});  // 37..37
    menu.insertItem({.text = "b"});                    // 37..59
    menu.insertItem({.text = "off", .disabled = 1});   // 59..81
    // Edges count as inside: y 27 is still the first item and x 145 is still on it. At y 37 the
    // separator, the hidden item and "b" all meet, and only "b" may answer. A disabled item has a
    // rectangle but gives 0, the same as empty ground.
    struct Case {
        const char* name;
        int x, y;
        int expected;
    } cases[] = {
        {"inside the first", 50, 10, 1},
        {"on the shared edge with the separator", 50, 27, 1},
        {"on the separator", 50, 32, 0},
        {"on a hidden item's row", 50, 37, 4},
        {"on a disabled item", 50, 70, 0},
        {"left of the items", 4, 10, 0},
        {"on the right edge", 145, 10, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(menu.itemAtPoint(c.x, c.y), c.expected) << c.name;
    EXPECT_EQ(menu.itemAtY(32), 2) << "the row test takes separators";
}

TEST_F(PopupMenuModel, CheckingARadioItemClearsItsRunUpToTheSeparators) {
    PopupMenuElement menu;
    menu.create(owner);
    menu.insertItem({.text = "r1", .radioGroup = 1, .checked = 1});
    menu.insertItem({.separator = 1});
    menu.insertItem({.text = "r2", .radioGroup = 1, .checked = 1});
    menu.insertItem({.text = "plain", .checked = 1});
    menu.insertItem({.text = "r3", .radioGroup = 1});
    menu.insertItem({.text = "r4", .radioGroup = 1, .checked = 1});
    menu.insertItem({.separator = 1});
    menu.insertItem({.text = "r5", .radioGroup = 1, .checked = 1});

    // The 0 passed here does not uncheck a radio item: item 5 ends up checked, and the call merely
    // hands the 0 back.
    EXPECT_EQ(menu.itemChecked(5, 0), 0) << "a radio item answers the value";
    // The run around item 5 lies between the separators at 2 and 7. Within it the radio items 3
    // and 6 are cleared, although plain item 4 stands between them and keeps its check; items 1
    // and 8 lie beyond the separators and keep theirs.
    const int expected[] = {1, 0, 0, 1, 1, 0, 0, 1};
    for (int i = 1; i <= 8; ++i) EXPECT_EQ(menu.itemChecked(i), expected[i - 1]) << "item " << i;

    EXPECT_EQ(menu.itemChecked(4, 0), 0);
    EXPECT_EQ(menu.itemChecked(4), 0) << "a plain item stores the value";
    // Out of range the answer is 0, not the value passed.
    EXPECT_EQ(menu.itemChecked(20, 1), 0);
}

TEST_F(PopupMenuModel, TheApplicationStyleGivesASquareWhiteMenu) {
    PopupMenuElement menu;
    fill(menu, {"a", "b"});
    menu.setStyle({.borderColor = ColorRef(0xFFFFFF), .cornerRadius = 0, .highlightColor = ColorRef(0x3080F0),
                   .backgroundColor = ColorRef(0xFFFFFF), .backgroundAlpha = 255, .stripeShown = 1,
                   .stripeColor = ColorRef(0xFFFFFF), .stripeAlpha = 255, .highlightAlpha = 180});
    const PopupMenuFields& f = menu.fields();
    EXPECT_EQ(f.cornerRadius, 0);
    EXPECT_EQ(f.borderWidth, 2) << "no skin: the border width stays";
    EXPECT_EQ(f.highlightColor, ColorRef(0x3080F0));
    EXPECT_EQ(f.highlightAlpha, 180);
    EXPECT_EQ(f.itemHeight, 22);
    EXPECT_EQ(f.hotTextColor, ColorRef(0xFFFFFF));
    EXPECT_EQ(f.frameSkin.isSet(), 0);

    menu.setStyle({.stripeShown = 0});
    EXPECT_EQ(menu.fields().stripeWidth, 0);
    menu.setStyle({.stripeShown = 1});
    EXPECT_EQ(menu.fields().stripeWidth, 0) << "nothing brings the width back short of a new create";

    StateSkin skin;
    // The skin's own measures win over the radius of 0 set before. Its border of 4 plus 3 gives
    // the inset of 7, so the first item runs from 7 to 150 - 7 = 143 and down to 7 + 30 = 37.
    skin.setColorMode(Argb(0xFF808080));
    skin.setBorderAndRadius(4, 6);
    menu.setStyle({.itemHeight = 30, .frameSkin = skin});
    EXPECT_EQ(menu.fields().cornerRadius, 6);
    EXPECT_EQ(menu.fields().borderWidth, 4);
    EXPECT_EQ(menu.itemRect(1), (Rect{7, 7, 143, 37})) << "the new border and height are laid out";
}

TEST_F(PopupMenuModel, ItemFontsChangeOneItemOrAllAndNotTheMenuDefaults) {
    PopupMenuElement menu;
    fill(menu, {"a", "b"});
    menu.setItemFont(2, {.face = "微软雅黑", .size = 14, .glowColor = 0x00FF00});
    EXPECT_EQ(menu.itemRecord(1).fontName, "宋体");
    EXPECT_EQ(menu.itemRecord(2).fontName, "微软雅黑");
    EXPECT_EQ(menu.itemRecord(2).fontSize, 14);
    EXPECT_EQ(menu.itemRecord(2).glow, 1);
    EXPECT_EQ(menu.itemRecord(2).glowColor, ColorRef(0x00FF00));

    // An empty position addresses all items. A glowColor of -1 switches the glow off, whereas a
    // colour of 0 or more, as above, switches it on.
    menu.setItemFont({}, {.textColor = ColorRef(0x0000FF), .glowColor = -1});
    EXPECT_EQ(menu.itemRecord(1).textColor, ColorRef(0x0000FF));
    EXPECT_EQ(menu.itemRecord(2).glow, 0);
    EXPECT_EQ(menu.itemRecord(2).fontName, "微软雅黑") << "a face not given stays";
    menu.setItemFont(9, {.face = "x"});
    EXPECT_EQ(menu.fields().fontName, "宋体");
    // A new item starts from the menu's defaults, so it does not pick up the colour just given to
    // all the existing items.
    menu.insertItem({.text = "c"});
    EXPECT_EQ(menu.itemRecord(3).textColor, ColorRef(0));
}

TEST_F(PopupMenuModel, AccessorsAnswerInRangeAndRefuseOutside) {
    PopupMenuElement menu;
    fill(menu, {"&a"});
    EXPECT_EQ(menu.setItemText(1, "&b", 3), 1);
    EXPECT_EQ(menu.getItemText(1), "&b");
    EXPECT_EQ(menu.getItemIcon(1), 3);
    // The key was taken from "&a" at the insert; changing the text to "&b" leaves it behind.
    EXPECT_EQ(menu.itemRecord(1).hotKey, "a") << "the hot key is not recomputed";
    EXPECT_EQ(menu.setItemData(1, -5), 1);
    EXPECT_EQ(menu.getItemData(1), -5);
    EXPECT_EQ(menu.itemExtraText(1, "x"), "x");
    EXPECT_EQ(menu.itemDisabled(1, 1), 1);

    // Outside the range, setters answer 0 and getters an empty value of their type, so a 0 from
    // getItemData may also be data that was stored as 0.
    EXPECT_EQ(menu.setItemText(2, "z"), 0);
    EXPECT_EQ(menu.getItemText(2), "");
    EXPECT_EQ(menu.getItemIcon(2), 0);
    EXPECT_EQ(menu.setItemData(2, 1), 0);
    EXPECT_EQ(menu.getItemData(2), 0);
    EXPECT_EQ(menu.itemExtraText(2, "y"), "");
    EXPECT_EQ(menu.itemDisabled(2, 1), 0);
    // Asked for a missing item, itemRecord hands the passed record back unchanged; for an existing
    // item the same call replaces the stored record.
    PopupMenuItem passed;
    passed.text = "passed";
    EXPECT_EQ(menu.itemRecord(2, passed).text, "passed");

    passed.bounds = {1, 2, 3, 4};
    EXPECT_EQ(menu.itemRecord(1, passed), passed) << "a replaced record keeps its rectangle";
    menu.clearItems();
    EXPECT_EQ(menu.itemCount(), 0);
}

TEST_F(PopupMenuModel, ACopyOwnsItsItemsAndLeavesTheWindowToTheOriginal) {
    PopupMenuElement menu;
    const Hwnd w = fill(menu, {"a", "b"});
    {
        // The copy carries the same window handle but its own item list. Its scope ends before the
        // menu's, so the last check can tell whether the copy's destructor touched the shared
        // window.
        std::unique_ptr<PopupMenuElement> other = menu.copy();
        EXPECT_EQ(other->getWindow(), w);
        other->setItemText(1, "changed");
        EXPECT_EQ(menu.getItemText(1), "a");
        EXPECT_EQ(other->itemRecord(2), menu.itemRecord(2));
    }
    EXPECT_TRUE(IsWindow(w)) << "the copy's end leaves the window alone";
}

TEST_F(PopupMenuModel, AMenuObjectThatGoesTakesItsWindowAlong) {
    // The handle is kept outside the scope so that the window can still be asked about after the
    // menu is gone.
    Hwnd w;
    {
        PopupMenuElement menu;
        w = fill(menu, {"a"});
        // The menu is destroyed while it is up, so its destructor must also clear the library's
        // popupMenuShown.
        menu.popup(200, 200);
        pump();
        ASSERT_TRUE(IsWindowVisible(w));
    }
    EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(uiLibrary().popupMenuShown, 0);
    pump();  // nothing left to reach the object
}

TEST_F(PopupMenuModel, TheCursorBecomesTheClassCursorAndAMessageReplacesIt) {
    PopupMenuElement menu;
    const Hwnd w = fill(menu, {"a"});
    const Hcursor hand = menu.setCursor(12);
    EXPECT_EQ(GetCursorShape(hand), IDC_HAND);
    EXPECT_EQ(GetClassLong(w, GCL_HCURSOR), hand.raw());
    // The third argument is a string, and a single byte in it is read as a cursor number, here 3,
    // not as cursor data.
    EXPECT_EQ(GetCursorShape(menu.setCursor(0, {}, std::string(1, '\x03'))), IDC_IBEAM) << "one byte: a number";
    // SendMessage returns only after the menu has handled the message, so the class cursor can be
    // read straight away.
    SendMessage(w, kMenuSetCursor, 1, 0);
    EXPECT_EQ(GetCursorShape(Hcursor(GetClassLong(w, GCL_HCURSOR))), IDC_CROSS);
}

}  // namespace
}  // namespace sonivex
