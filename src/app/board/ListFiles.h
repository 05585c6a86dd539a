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
// (commitListFile in ListFiles.cpp).
//
// A large category file is written off the window's thread: the autosave's save takes the
// store's bytes in slices between messages (at most kBoardSliceMs of work each), into a
// buffer kept from one save to the next, and hands them to a writer thread; one save runs
// at a time, and a change made meanwhile is written by the next. The exit waits for a save
// in flight (finishBoardSave) and writes what came after it.
//
// Every save notes its outcome (SaveFailures.h), so that a file that cannot be written is
// told; the elements keep what it should have held for the next save.
//
// A list file that is damaged loads as far as it goes; what was left out is written to the
// standard error and the file is kept beside itself as "<name>.bak" before the next save
// replaces it, so that nothing it held is lost.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "app/core/ListFileText.h"
#include "app/core/SoundBoardFile.h"


namespace sonivex {

// run directory + "/datlieb1.dll" and + "/datlieb2.dll".
std::string soundBoardFilePath();
std::string resultListFilePath();

// The longest stretch of the window thread's work a background save takes at a time.
inline constexpr int kBoardSliceMs = 8;
// Bytes of a category file made within one slice and at most this large are written at once
// on the window's thread (a board of a few thousand sounds); larger ones by the writer.
inline constexpr std::size_t kBoardWrittenAtOnceBytes = 1 << 20;

// Reads a list file, remembering its bytes as what the program last read of it.
std::string readListFile(const std::string& path);

// The program's own content changed (the autosave's marks call them).
void noteBoardChanged();
void noteResultsChanged();
// What the elements hold now counts as what the files hold (the start, after its restore).
void settleListChanges();
// Whether the store holds changes not written yet.
bool boardChangedSinceSaved();

// Writes the category file from the store, replacing it; false when it cannot be written.
bool saveCategories();
// The same only when the store changed since the file was last read or written (and nothing
// before the store exists); a save in flight is waited for first.
bool saveCategoriesIfChanged();
// The autosave's save: as saveCategoriesIfChanged, but a large board is made in slices and
// written by the writer thread, from the message loop. A save already running takes the
// change with its next round.
void saveCategoriesInBackground();
// Whether a background save is being made or written.
bool boardSaveRunning();
// Waits, without handling messages, for the writer of a save in flight and notes its
// outcome; a save still being made is dropped (the caller writes what the store holds).
void finishBoardSave();

// Writes resultList's rows (the first three cells) as the last result list, an empty file
// when it has none; false when it cannot be written.
bool saveResultList();
bool saveResultListIfChanged();

// The sounds of group `category` of the store, as the category file keeps them.
std::vector<SoundRecord> categorySounds(int category);

// Says what a damaged file lost and keeps the file as it was beside it.
void reportDamagedFile(const std::string& path, const std::vector<SkippedText>& skipped);

// Tests: called on the writer thread before it writes (the launch tests' program sets it
// too, the release program never); how many category files were made
// (in full or in slices) since the start; the size written at once (kBoardWrittenAtOnceBytes
// when 0 is given).
std::function<void()>& boardWriterHook();
int boardFormatsForTesting();
void setBoardWrittenAtOnceBytesForTesting(std::size_t bytes);

}  // namespace sonivex
