/*
 * Splits a sound's display text into name and hotkey tag and builds the board's tiles from it.
 * addSoundRow keeps the uncut text as the row's data and the path as its tip; tileDisplayText and
 * tileSoundPath read these two back.
 */
#include "app/board/SoundTiles.h"

#include "app/globals/AppGlobals.h"
#include "app/frame/AppAssets.h"
#include "base/TextUtils.h"

namespace sonivex {
namespace {

constexpr int kTileTextChars = 4;
constexpr std::string_view kTagStart = "【快捷键";
constexpr std::string_view kTagEnd = "】";
}  // namespace

std::string hotkeyTag(std::string_view hotkeyText) {
    return std::string(kTagStart) + std::string(hotkeyText) + std::string(kTagEnd);
}

bool hasHotkeyTag(std::string_view itemText) { return itemText.find(kTagStart) != std::string_view::npos; }

// Without a tag find gives npos, and substr then takes the whole text.
std::string soundNameOf(std::string_view itemText) { return std::string(itemText.substr(0, itemText.find(kTagStart))); }

// The tag goes before the cut, so a short name never shows part of it: "AB【快捷键F1】" gives "AB".
std::string tileTextOf(std::string_view itemText) { return cutToFullWidth(soundNameOf(itemText), kTileTextChars); }

const SoundTilePictures& soundTilePictures() {
    static const SoundTilePictures pictures{appAssetBytes("sound_tile.png"), appAssetBytes("sound_tile_hot.png")};
    return pictures;
}

std::string tileSoundPath(int row) { return globals().soundList().getCellTip(row, 1); }

std::string tileDisplayText(int row) { return globals().soundList().getItemData(row); }

int addSoundRow(std::string_view text, std::string_view path) {
    const SoundTilePictures& tile = soundTilePictures();
    ItemArgs row;
    row.icon = tile.idle;
    row.text = tileTextOf(text);
    row.data = std::string(text);
    row.tip = std::string(path);
    row.hoverImage = tile.hot;
    row.pressedImage = tile.hot;
    row.redraw = 0;
    ListViewElement& board = globals().soundList();
    // Rows count from 1, which leaves 0 free to mean that no tile was made.
    return board.isCreated() ? board.insertItem(row) : 0;
}

}  // namespace sonivex
