// The main window's state between runs: the start-up restore from the settings file and
// the two list files, and the saves of the lists. The file formats and their rules are in
// app/core (SettingsFile, SoundBoardFile, ResultListFile, DefaultSounds); this is where
// they meet the elements: the hidden store `soundGroupList`, the sound board `soundList`,
// `categoryList` and `resultList`.
//
// A list file that is damaged loads as far as it goes; what was left out is written to the
// standard error and the file is kept beside itself as "<name>.bak" before the next save
// replaces it, so that nothing it held is lost.
#pragma once

#include <string>
#include <vector>

#include "app/core/SettingsFile.h"
#include "app/core/SoundBoardFile.h"

namespace sonivex {

// run directory + "/datlieb1.dll" and + "/datlieb2.dll".
std::string soundBoardFilePath();
std::string resultListFilePath();

// Appends the categories and sounds of the category file to the store.
void loadSoundBoard();
// Writes the category file from the store, replacing it; false when it cannot be written.
bool saveCategories();
// The same, leaving the file alone when it holds those bytes already (and nothing before
// the store exists).
bool saveCategoriesIfChanged();
// First run ("shifou"/"shouci" empty): marks it done, installs the built-in sounds into
// category 1 (made when the store has none, keeping the sounds it already holds that are
// not built-in ones), shows them on the board and presets the six mini-window slots. Any
// other start: shows the sounds of the current category. Then category 1's caption gets its
// own sound count.
void installDefaultSounds();
// The built-in sounds that stand in the run directory's sound folder, in install order,
// and the six mini-window slots set to their presets: what the first run installs and the
// sound list's "还原默认" installs again; the slots are written with any further values in
// one replacement of the settings file.
std::vector<SoundRecord> listedBuiltInSounds();
void presetMiniSlots(const SettingsFile& settings, std::vector<SettingsFile::Value> values = {});
// categoryList anew from the store: one row per category with the category icon, and row
// currentCategory selected.
void rebuildCategoryList();
// Appends the rows of the last result list to resultList.
void loadResultList();
// Writes resultList's rows (the first three cells) as the last result list, an empty file
// when it has none; false when it cannot be written.
bool saveResultList();
bool saveResultListIfChanged();

// A page count read back from the settings file fills the page combo one item per page;
// the file is written from a web page's count, so a wild count stops here.
inline constexpr int kMaxResultPages = 1000;
// The category list's width when it starts opened.
inline constexpr int kOpenCategoryListWidth = 125;

// The start-up restore, once, after the main window is built and before the skin colour
// is applied: the lists, the pager, the status line, the volume, the skin menu's mark, the
// category list, the saved page, the download folder and the option switches. Switches are
// set without their click handler, so nothing is written to the settings file but the
// first-run marks.
void loadMainWindowState();

}  // namespace sonivex
