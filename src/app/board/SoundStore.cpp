/*
 * Fills the board's tiles from the store and writes sound counts into the category titles. A
 * group's items go through addSoundRow to become tiles, and the hotkey marks are then set from the
 * text each tile holds. Adding a sound leaves the titles alone: renewCategoryCount takes its
 * number from the board's rows, so it has to run after the rows have changed and while that
 * category is the one shown.
 */
#include "app/board/SoundStore.h"


#include "app/globals/AppGlobals.h"
#include "app/board/Autosave.h"
#include "app/board/HotkeyPlans.h"
#include "app/board/SoundTiles.h"
#include "app/skin/SkinIcons.h"

namespace sonivex {

namespace {

// Where the hotkey mark sits in a tile.
constexpr ValuePair kMarkPlace{102, 17};
// A 20 x 20 PNG whose every pixel is fully transparent.
constexpr char kClearMark[] =
    "\x89\x50\x4E\x47\x0D\x0A\x1A\x0A\x00\x00\x00\x0D\x49\x48\x44\x52\x00\x00\x00\x14"
    "\x00\x00\x00\x14\x08\x06\x00\x00\x00\x8D\x89\x1D\x0D\x00\x00\x00\x15\x49\x44\x41"
    "\x54\x78\xDA\x63\x60\x18\x05\xA3\x60\x14\x8C\x82\x51\x30\x0A\xA8\x03\x00\x06\x54"
    "\x00\x01\x32\xC7\xC2\x0E\x00\x00\x00\x00\x49\x45\x4E\x44\xAE\x42\x60\x82";

ListViewElement& board() { return globals().soundList(); }

}  // namespace

namespace {
// A negative count reads as "空" too, so no title can carry a minus sign.
std::string countText(int count) { return count > 0 ? std::to_string(count) : std::string("空"); }
}  // namespace

std::string categoryTitle(std::string_view name, int count) { return std::string(name) + "(" + countText(count) + ")"; }

std::string newCategoryTitle(std::string_view name) { return categoryTitle(name, 0); }

std::string defaultCategoryTitle(int count) { return categoryTitle("默认音效", count); }

// "(" and ")" are below GBK's trail bytes, so a byte search cannot land inside a character.
std::string titleWithCount(std::string_view title, int count) {
    const std::size_t open = title.find('(');
    if (open == std::string_view::npos) return std::string(title);
    const std::size_t close = title.find(')', open + 1);
    if (close == std::string_view::npos) return std::string(title);
    // Both brackets and whatever follows them survive: "A(12)x" with count 3 has open 1 and close
    // 4 and gives "A(3)x".
    return std::string(title.substr(0, open + 1)) + countText(count) + std::string(title.substr(close));
}

void renewCategoryCount(int category) {
    AppGlobals& g = globals();
    // Groups count from 1, so 0 is turned away like a number past the last group.
    if (category < 1 || category > g.soundGroupList.getGroupCount()) return;
    const int count = board().getItemCount();
    // The caption and the list row are each renewed from their own present text, so the part
    // outside the brackets stays as it was in both.
    g.soundGroupList.groupCaption(category, titleWithCount(g.soundGroupList.groupCaption(category), count));
    ListViewElement& categories = g.categoryList();
    CellChange row;
    row.text = titleWithCount(categories.getCellText(category), count);
    categories.setCell(category, row);
    markFilesChanged(SAVED_BOARD);
}

void appendStoreSound(int category, std::string_view itemText, std::string_view path) {
    GroupItemArgs item;
    item.text = std::string(itemText);
    item.dataText = std::string(path);
    item.redraw = 0;
    globals().soundGroupList.insertItem(category, item);
}

void addSoundToCurrentCategory(const std::string& itemText, const std::string& path) {
    AppGlobals& g = globals();
    const int category = g.values.currentCategory;
    if (category < 1 || category > g.soundGroupList.getGroupCount()) return;
    addSoundRow(itemText, path);
    appendStoreSound(category, itemText, path);
    markFilesChanged(SAVED_BOARD);
}

void showCategorySounds(int category) {
    GroupListElement& store = globals().soundGroupList;
    // addSoundRow inserts rows and removes none, so the former category's tiles have to go first.
    board().clearItems(0);
    const int count = store.getItemCount(category);
    for (int item = 1; item <= count; ++item) addSoundRow(store.getText(category, item), store.getItemData(category, item));
    // Reads the tags back from the tiles just added, so it has to follow the loop.
    markHotkeyRows();
    board().redraw();
    markFilesChanged(SAVED_SETTINGS);  // the category shown is one of the exit's values
}

void showIdleTile(int row) {
    const SoundTilePictures& tile = soundTilePictures();
    ItemChange change;
    change.icon = tile.idle;
    // The hot picture serves for hovered and pressed alike, as in addSoundRow, so a reset tile
    // matches a new one.
    change.hoverImage = change.pressedImage = tile.hot;
    board().setItem(row, change);
}

void markHotkeyRows() {
    ListViewElement& tiles = board();
    for (int row = 1; row <= tiles.getItemCount(); ++row) {
        // Rows without a tag are passed over, not cleared: a mark comes off through
        // showHotkeyMark(row, false).
        if (hasHotkeyTag(tileDisplayText(row))) showHotkeyMark(row, true);
    }
    // The board's tiles changed (another category, mostly): a press plays the tile that
    // now holds the row.
    renewHotkeyPlans();
}

void showHotkeyMark(int row, bool shown) {
    ItemChange change;
    if (shown) {
        change.markImage0 = change.markImage1 = change.markImage2 = skinIcon(kHotkeyMarkIcon);
        change.markOffset = kMarkPlace;
        change.markVisible = 1;
    } else {
        // A removed mark leaves clear pictures, so the tile looks as if it never had one.
        const std::string clear(kClearMark, sizeof kClearMark - 1);
        // The string was built with an explicit length because the PNG contains zero bytes, where
        // a plain C string would end.
        change.markImage0 = change.markImage1 = change.markImage2 = clear;
    }
    board().setItem(row, change);
}

}  // namespace sonivex
