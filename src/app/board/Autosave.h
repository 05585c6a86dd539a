// What the user changes is written to its file soon after, not only at the exit: a command
// marks the files it changed, and one timer on the main thread, started by the first mark
// and not moved by later ones, writes every marked file kAutosaveDelayMs later. A kill at
// any moment loses at most that much of the user's work. The writes are the exit's own
// (same bytes, each file replaced whole), and a list with no change since its file was last
// read or written is neither made nor written (ListFiles.h); the category file is made in
// slices between messages and written by a thread of its own (BackgroundSave.h), so a large
// board keeps the window answering.
//
// A file whose save failed (SaveFailures.h) is written again with every later mark, and at
// the exit; the user is told of it once, in a box shown from the message loop.
#pragma once

#include <functional>
#include <vector>

#include "app/core/SettingsFile.h"


namespace sonivex {

enum SavedFile : unsigned {
    SAVED_BOARD = 1,     // the category file: categories, sounds and their hotkeys
    SAVED_RESULTS = 2,   // the last result list
    SAVED_SETTINGS = 4,  // the settings the exit writes (the others are written when set)
    SAVED_ALL = 7,
};

inline constexpr int kAutosaveDelayMs = 500;
// Tests that end the program before its autosave: the delay, lengthened to this many
// milliseconds where set (0 keeps kAutosaveDelayMs). The launch tests' program sets it; the
// release program never.
int& autosaveDelayForTesting();

// The settings the exit writes: the current category, the current page and the download
// folder in use (a folder typed into the folder box counts once it is taken,
// takeTypedSoundFolder in SettingsPage.h; the exit takes it first).
std::vector<SettingsFile::Value> exitSettings();

// Marks files as changed, with every file whose last save failed; the first mark since the
// last write starts the timer.
void markFilesChanged(unsigned files);
// The files marked and not written yet.
unsigned changedFiles();
// Writes the marked files now and stops the timer.
void saveChangedFiles();
// Forgets the marks and stops the timer, and what the lists hold counts as written (the
// start after its restore; the main window's end: nothing is left to write).
void dropFileChanges();
// Shows the box that tells the failed saves not told yet, from the message loop a moment
// from now (on the main thread; elsewhere the next failure or the exit tells them).
void tellSaveFailuresSoon();
// The same box now, when a failure is left to tell; then the box that names the versions
// of other programs kept beside the files, when one is left to tell.
void tellSaveFailures();
// Tests: what writes the files (the marks as its argument); nullptr restores the program's.
void setFileSaverForTesting(std::function<void(unsigned files)> saver);

}  // namespace sonivex
