// The category file's saves: the store counts its changes (noteBoardChanged), and a save
// with no change counted since the file was last read or written makes and writes nothing
// (the rest of the rules of a list file's write are ListFiles.h's).
//
// A large category file is written off the window's thread: the autosave's save takes the
// store's bytes in slices between messages (at most kBoardSliceMs of work each), into
// blocks kept from one save to the next (ListBytes.h: no slice ever copies what came before
// it, also in the first save after a start), and hands them to a writer thread; one save
// runs at a time, and a change made meanwhile is written by the next. The exit finishes the
// save in flight (finishBoardSave): the file being made is made to its end and written
// rather than begun again, a writer is waited for, and what came after it is written.
//
// A save is in one state at a time (BoardSaveState), kept on the window's thread: it is made
// (Making), then written by the writer (Writing), and rests as what its last outcome left:
// written (Idle), refused because another board holds the data folder (Refused), or not
// written (Failing). The last two wait for the next change.
#pragma once

#include <cstddef>
#include <functional>

namespace sonivex {

// The longest stretch of the window thread's work a background save takes at a time.
inline constexpr int kBoardSliceMs = 8;
// Bytes of a category file made within one slice and at most this large are written at once
// on the window's thread (a board of a few thousand sounds); larger ones by the writer.
inline constexpr std::size_t kBoardWrittenAtOnceBytes = 1 << 20;

enum class BoardSaveState {
    Idle,     // nothing under way; the last save went through, or none was made
    Making,   // the store's bytes are being made in slices on the window's thread
    Writing,  // the writer thread writes them
    Refused,  // the last save found the data folder taken by another board: nothing written
    Failing,  // the last save could not write the file
};
BoardSaveState boardSaveState();

// The store's content changed (the autosave's marks call it).
void noteBoardChanged();
// What the store holds now counts as what the file holds (the start, after its restore),
// unless the file's last save failed.
void settleBoardChanges();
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
// Brings the save in flight to its end without handling messages and notes its outcome: a
// save still being made is made to its end and written on the calling thread, when the
// store has not changed since it began (else it is dropped, and the caller writes what the
// store holds); a writer is waited for.
void finishBoardSave();

// Tests: called on the writer thread before it writes (the launch tests' program sets it
// too, the release program never); called on the waiting thread as it is about to wait for a
// writer that has not ended (finishBoardSave); how many category files were made (in full or
// in slices) since the start; the size written at once (kBoardWrittenAtOnceBytes when 0 is
// given).
std::function<void()>& boardWriterHook();
std::function<void()>& boardSaveWaitHook();
int boardFormatsForTesting();
void setBoardWrittenAtOnceBytesForTesting(std::size_t bytes);
// Tests: the most sounds a slice makes, whatever its time (0: by its time alone); the memory
// kept for the bytes given back, as before the first save after a start.
void setBoardSliceItemsForTesting(int items);
void releaseBoardSaveMemoryForTesting();

}  // namespace sonivex
