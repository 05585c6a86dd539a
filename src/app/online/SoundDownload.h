// Collecting an online result into the board: the result's sound is downloaded into the
// sound folder under its title made a safe file name, tagged, and added to the current
// category.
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

// ---- The name a download gets ------------------------------------------------------------

// A site title as one file name (without extension) that stays inside its folder on every
// system: separators, ":", the other characters Windows refuses and control characters
// become "_", leading and trailing dots and blanks go, a device name (CON, NUL, COM1 ...)
// gets a "_" in front, and at most kMaxSoundStemChars characters are kept. A title left
// with nothing gives "音效".
inline constexpr std::size_t kMaxSoundStemChars = 64;
std::string safeSoundFileStem(std::string_view title);

// stem + ".MP3", or the first of stem + "(2).MP3" .. "(99).MP3" that the folder (ending in
// a separator) holds no file of: a file already there is never replaced. "" when all are
// taken.
std::string freeSoundFileName(std::string_view folder, std::string_view stem);

// ---- Collecting ---------------------------------------------------------------------------

// The "收藏" button of result row `row` (1-based) of the result list. Ignored while a
// download runs; refused with a message for the result downloaded last and for one whose
// file this run collected and that is still there.
void collectResultRow(int row);

// Whether a download runs (it does from the "收藏" click until it is tagged and filed);
// with a row, whether the row shows that download's sound: it holds the download's address
// (a row that a search has filled anew meanwhile shows another sound). Every reader asks here.
bool downloadRunning(int row = 0);

// A result row's progress cell is shared by the row's download and its preview, and the
// download's progress always wins. The preview holds the cell from its first move on a row
// whose cell stood at 0, and keeps it only while the row shows no download (none of its
// sound runs, and none this run collected still has its file) and the cell still shows
// what the preview left there; a cell it lost stays lost until the preview ends, and only
// a cell it still holds gets 0 back at the end. So a downloaded row keeps its mark through
// any number of previews.

// The preview's place in row's cell (maximum and position), while the preview holds it.
void movePreviewProgress(int row, int maximum, int position);

// The preview of row ended: 0 back into the cell while the preview holds it; the hold is
// let go (a row that is not there only lets it go).
void endPreviewProgress(int row);

// The tag of a downloaded sound: its title and the program's credits.
DownloadTag makeDownloadTag(std::string_view title);

// The limits every download gets (tests shorten the stall time).
DownloadLimits& downloadLimits();

}  // namespace sonivex
