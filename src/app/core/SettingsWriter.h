// The settings file's writer thread. A settings file another program grew to many megabytes
// costs a read and a write of the whole file for one changed value (a file is replaced
// whole, files.h): made in a click's handler, that held the window for seconds. SettingsFile
// hands such a write here instead: the values wait in memory, where reads find them at once,
// and a round on this thread writes what waits for a path.
//
// Rounds asked for while one runs are made as one more round after it, for all of them: a
// quick run of changes costs one or two writes of the file, not one each. The thread ends
// when nothing is asked; the next request starts it again. Where no thread can be had (the
// exit road starts none, Threads.h) the round is made on the asking thread.
//
// What a round found is noted by the round itself for the window's thread, which takes it
// (`settle`) from a timer while the writer runs, and in finishSettingsRounds: a failed save
// is told from there, as every save's outcome (SaveFailures.h).
//
// It never writes on its own: what it runs is the caller's round; it never waits for the
// window, and nothing here handles messages.
#pragma once

#include <functional>
#include <string>

namespace sonivex {

using SettingsRound = void (*)(const std::string& path);
using SettingsSettle = void (*)();

// Asks for a round for the path: on the writer thread at once when it is idle, else once
// the round it makes ends. `settle` is called on the window's thread after rounds ended.
void askSettingsRound(const std::string& path, SettingsRound round, SettingsSettle settle);
// Waits, without handling messages, until no round runs or is asked for, then settles.
void finishSettingsRounds();
// Whether a round runs or is asked for.
bool settingsRoundsRunning();

// Tests: called on the writer thread before each round (the launch tests' program may set
// it, the release program never).
std::function<void()>& settingsWriterHook();

}  // namespace sonivex
