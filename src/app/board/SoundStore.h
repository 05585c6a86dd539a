// The sound store and the board. The store, the hidden group list `soundGroupList`, holds
// one group per category and one item per sound: the item's text is the sound's display
// text (followed by "【快捷键...】" while it has a hotkey), its data text the path of the
// sound file. `soundList` shows the current category, one tile per item in store order
// (the tiles themselves are made by addSoundRow, SoundTiles.h).
//
// A category's title is its name followed by its sound count in brackets, "默认音效(12)",
// and "(空)" while it holds none; the same title is the caption of the category's group in
// the store and the text of its row in `categoryList` (group n is row n).
#pragma once

#include <string>
#include <string_view>

namespace sonivex {

// ---- Category titles ----------------------------------------------------------------------
// Every title the board makes or renews comes from here, so that an empty category reads
// the same whether it was just made, emptied, renamed or loaded.
// The title of the name with count sounds: "铃声(3)"; "铃声(空)" for none.
std::string categoryTitle(std::string_view name, int count);
// The title of a category made just now, before it holds a sound: the name and "(空)".
std::string newCategoryTitle(std::string_view name);
// The default category's title with its count.
std::string defaultCategoryTitle(int count);
// The title with the text between its first "(" and the first ")" after it replaced by
// the count as categoryTitle writes it: "默认音效(12)" gives "默认音效(13)", "铃声(空)"
// gives "铃声(1)", and "铃声(1)" with none left "铃声(空)". A title without such a pair
// comes back unchanged.
std::string titleWithCount(std::string_view title, int count);
// After sounds were added to or removed from the category shown on the board: writes the
// board's row count into the category's group caption and its row of the category list.
// Nothing for a category that is not in the store.
void renewCategoryCount(int category);

// ---- Sounds ---------------------------------------------------------------------------------
// Appends a sound's item to group `category` of the store, not redrawn; the board is the
// caller's.
void appendStoreSound(int category, std::string_view itemText, std::string_view path);
// Adds a sound to the current category: its tile on the board and its item in the store,
// neither redrawn. Nothing when the current category is not in the store, so that a
// tile never shows a sound the store would not keep.
void addSoundToCurrentCategory(const std::string& itemText, const std::string& path);
// Fills the board with the sounds of the category, in store order, marks the tiles of
// the sounds with a hotkey, and redraws it; an empty board for a category that is not in
// the store.
void showCategorySounds(int category);
// The row's idle tile pictures again: its own and the hovered one (after it played).
void showIdleTile(int row);
// Gives every tile whose text carries the hotkey tag the hotkey mark.
void markHotkeyRows();
// Puts the hotkey mark on the row, or takes it off (three clear pictures in its place).
void showHotkeyMark(int row, bool shown);

}  // namespace sonivex
