// The two list files as the elements hold them: the category file from the hidden store
// `soundGroupList`, the last result list from `resultList`. The file formats and their
// rules are in app/core (SoundBoardFile, ResultListFile); this is where they meet the
// elements. The saves read the elements only, so every module may save.
//
// Every save notes its outcome (SaveFailures.h), so that a file that cannot be written is
// told; the elements keep what it should have held for the next save.
//
// A list file that is damaged loads as far as it goes; what was left out is written to the
// standard error and the file is kept beside itself as "<name>.bak" before the next save
// replaces it, so that nothing it held is lost.
#pragma once

#include <string>
#include <vector>

#include "app/core/ListFileText.h"
#include "app/core/SoundBoardFile.h"


namespace sonivex {

// run directory + "/datlieb1.dll" and + "/datlieb2.dll".
std::string soundBoardFilePath();
std::string resultListFilePath();

// Writes the category file from the store, replacing it; false when it cannot be written.
bool saveCategories();
// The same, leaving the file alone when it holds those bytes already (and nothing before
// the store exists).
bool saveCategoriesIfChanged();

// Writes resultList's rows (the first three cells) as the last result list, an empty file
// when it has none; false when it cannot be written.
bool saveResultList();
bool saveResultListIfChanged();

// The sounds of group `category` of the store, as the category file keeps them.
std::vector<SoundRecord> categorySounds(int category);

// Says what a damaged file lost and keeps the file as it was beside it.
void reportDamagedFile(const std::string& path, const std::vector<SkippedText>& skipped);

}  // namespace sonivex
