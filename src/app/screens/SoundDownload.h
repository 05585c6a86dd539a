// Collecting an online result into the board: the result's sound is downloaded into the
// sound folder, tagged, and added to the current category.
//
// One download runs at a time. Its transfer runs on a worker (RangedDownload) while the
// main thread waits in a loop that handles window messages, so the whole window stays
// live and every handler, this one included, may run meanwhile; the row's progress cell
// moves once a second and stands full when the file is there.
#pragma once

#include <string>
#include <string_view>

#include "app/core/Id3Writer.h"
#include "app/online/RangedDownload.h"

namespace sonivex {

inline constexpr std::string_view kRepeatDownloadMessage = "当前音效已下载过，请勿重复下载！";

// The "收藏" button of result row `row` (1-based) of the result list. Ignored while a
// download runs; refused with a message for the result downloaded last and for one whose
// file this run collected and that is still there.
void collectResultRow(int row);

// Whether a download runs (it does from the "收藏" click until it is tagged and filed);
// with a row, whether the row shows that download's sound: it holds the download's address
// (a row that a search has filled anew meanwhile shows another sound). Every reader asks here.
bool downloadRunning(int row = 0);

// True while the row's progress cell shows a download: one of the row's sound runs, or
// the row's sound was collected in this run and its file is there. A preview of the row
// then leaves the cell alone, so that neither erases the other's progress.
bool downloadOwnsProgressCell(int row);

// The tag of a downloaded sound: its title and the program's credits.
DownloadTag makeDownloadTag(std::string_view title);

// The limits every download gets (tests shorten the stall time).
DownloadLimits& downloadLimits();

}  // namespace sonivex
