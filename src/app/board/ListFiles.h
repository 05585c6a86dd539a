// The two list files as the elements hold them: the category file from the hidden store
// `soundGroupList`, the last result list from `resultList`. The file formats and their
// rules are in app/core (SoundBoardFile, ResultListFile); this is where they meet the
// elements. The saves read the elements only, so every module may save.
//
// A file is written only with the program's own changes: each list counts the changes made
// to it (noteBoardChanged, noteResultsChanged), and a save with no change counted since the
// file was last read (readListFile) or written makes and writes nothing. Bytes that come
// out as they were last read or written are not written either. A file that is not there
// is always written: nobody's version is lost by making it (the mini window and the next
// start read it). A file that another
// program changed meanwhile is left as it is while the program has nothing of its own for
// it; when both changed, the other program's version is kept beside the file as
// "<name>.outside-<yyyymmdd-hhmmss>" before the program's bytes replace it, and that is told
// once (SaveFailures.h). Every write of a list file goes through one function
// (commitListFile). The category file's saves, made in the background for a large board, are
// BackgroundSave.h's.
//
// Every save notes its outcome (SaveFailures.h), so that a file that cannot be written is
// told; the elements keep what it should have held for the next save.
//
// A list file that is damaged loads as far as it goes; what was left out is written to the
// standard error and the file is kept beside itself as "<name>.bak" (or the next free name,
// "<name>.bak-2"...) before the next save replaces it, so that nothing it held is lost. Where
// that copy cannot be made it is told once, and no save replaces the file before the copy is
// made.
//
// The list files are read only where the name is the user's own (platform::readOwnFile): a
// link another user put at the name is neither read nor written through, and a file that is
// there but cannot be read is told (SaveFailures.h) and never replaced unseen.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/core/ListBytes.h"
#include "app/core/ListFileText.h"
#include "app/core/SoundBoardFile.h"


namespace sonivex {

// run directory + "/datlieb1.dll" and + "/datlieb2.dll".
std::string soundBoardFilePath();
std::string resultListFilePath();

// Reads a list file, remembering its bytes as what the program last read of it; the empty
// text when it cannot be read, which is told (noteFileRead).
std::string readListFile(const std::string& path);

// The result list changed (the autosave's marks call it).
void noteResultsChanged();
// What resultList holds now counts as what its file holds (the start, after its restore),
// unless the file's last save failed.
void settleResultChanges();
// Whether resultList holds changes not written yet.
bool resultsChangedSinceSaved();

// What a write of a list file came to.
struct ListFileCommit {
    bool saved = false;
    int error = 0;
    std::vector<std::string> kept;  // where the other program's versions went, when kept
    bool refused = false;  // another board holds the data folder now: nothing written, told apart
};
// Every write of a list file, from any thread (one writer per file at a time). With
// `unlessSame`, bytes that are what the program last read or wrote are not written. A file
// another program changed since then is kept beside it first; when that copy cannot be
// made, the file is not replaced. Just before the rename the file is checked to be still the
// one read back; another program's save that landed meanwhile is kept beside it the same way.
// The bytes come in blocks as ListBytes cuts them (listBlocks for bytes in one piece).
ListFileCommit commitListFile(const std::string& path, const std::vector<std::string_view>& blocks, bool unlessSame);
// Notes the outcome for the user (SaveFailures.h); a refusal is the lock's to tell.
void noteListFileCommit(const std::string& path, const ListFileCommit& result);
// The outcome of a save that found no memory to make its bytes in.
ListFileCommit outOfMemoryCommit();

// Writes resultList's rows (the first three cells) as the last result list, an empty file
// when it has none; false when it cannot be written.
bool saveResultList();
bool saveResultListIfChanged();

// The sounds of group `category` of the store, as the category file keeps them.
std::vector<SoundRecord> categorySounds(int category);

// Says what a damaged file lost and keeps `bytes`, the file as readListFile read it, beside
// it; a copy that cannot be made is told, and holds back the file's saves until it is made.
void reportDamagedFile(const std::string& path, std::string_view bytes, const std::vector<SkippedText>& skipped);

}  // namespace sonivex
