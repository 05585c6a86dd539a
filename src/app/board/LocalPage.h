// The local sounds page, and what it offers the code that restores and changes it: the
// category list folded or unfolded. The volume its slider shows is Volume.h's.
#pragma once

namespace sonivex {

// Builds the page: the board, the category list, the hidden store, the play strip, the fold
// handle and the rule beside the list.
void buildLocalPage();

// A sound tile's cell, and the area of its text in it: right of the play icon that the
// tile picture holds, left of the place of the hotkey mark. A longer text ends in "…".
inline constexpr int kTileWidth = 123, kTileHeight = 38;
inline constexpr int kTileTextLeft = 36, kTileTextRight = 100;

// The category list beside the board. Unfolded it is 125 pixels wide and the board stands
// right of it, narrower by as much; folded it has no width and the board is back at the
// place it was built at, so folding and unfolding in either order return to where they
// started.
inline constexpr int kUnfoldedCategoryWidth = 125;
void showCategoryList(bool unfolded);
bool categoryListUnfolded();

}  // namespace sonivex
