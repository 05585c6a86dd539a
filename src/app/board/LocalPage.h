// What the local sounds page offers the code that restores and changes it: the volume
// shown by the slider and its caption, and the category list folded or unfolded.
#pragma once

#include <string>
#include <string_view>

namespace sonivex {

// Builds the page: the board, the category list, the hidden store, the play strip, the fold
// handle and the rule beside the list.
void buildLocalPage();

// The slider's range: the player never goes quieter than 20 nor louder than 99.
inline constexpr int kMinVolume = 20;
inline constexpr int kMaxVolume = 99;
inline constexpr int kDefaultVolume = 80;

// The volume a saved setting gives: the default (80) when nothing is saved, otherwise its
// number kept within the slider's range, so that the slider, its caption and the player
// all use one value.
int volumeFromSetting(std::string_view saved);
// "音量%" and the volume.
std::string volumeCaption(int volume);
// Puts the volume, kept within the slider's range, on the slider and its caption; the
// volume shown.
int showVolume(int volume);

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
