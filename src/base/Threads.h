// Threads, waits and message pumping. All windows live on the main thread; while it waits
// for a worker or for a window to go, it keeps handling window messages, so handlers
// (including ones that start waits of their own) run inside these waits.
//
// Threads are never killed: endThread asks a worker to stop and lets it finish; whatever it
// produces after that is not wanted and is dropped by its own checks (threadCancelled).
// A thread's record goes when the thread ends; handles count up and are not given again
// while a caller may still hold them, so the handle of an ended thread keeps answering
// "ended".
//
// A WM_QUIT met while waiting stays queued for the loop that owns the program's end, and
// ends the wait at once: a thread wait then answers false, a window wait answers whether
// the window is gone by then.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/types.h"

namespace sonivex {

using ThreadRoutine = std::function<std::intptr_t(std::intptr_t)>;

// Starts `routine(argument)` on a new thread. Returns its handle, 0 when the system refuses
// the thread; the thread id goes to *idOut when asked.
platform::Hthread startThread(ThreadRoutine routine, std::intptr_t argument, platform::DWORD* idOut = nullptr);
// Waits, handling messages, until the thread has ended (true) or timeoutMs passed (false).
// 0 means no time-out. An unknown handle counts as ended.
bool waitThreadPumping(platform::Hthread thread, platform::DWORD timeoutMs = 0);
// Asks the thread to stop and returns at once; the thread runs on to its end.
void endThread(platform::Hthread thread);
// True once the thread has ended (unknown handles too).
bool threadEnded(platform::Hthread thread);
// The routine's result once it ended (0 before). Only the threads that ended last keep
// theirs (64 of them); an older one answers 0.
std::intptr_t threadExitCode(platform::Hthread thread);
// For a worker: has endThread (or the exit road) asked the thread it runs on to stop?
bool threadCancelled();
// Workers started by startThread that have not ended yet.
int runningThreadCount();
// The exit road: no thread starts from now on, every running worker is asked to stop, and
// the caller waits up to timeoutMs of real time (no messages are handled: the program is
// ending). True when no worker is left running.
bool stopAllThreads(platform::DWORD timeoutMs);

// Per-thread COM start and end: nothing to do on this system.
void comInitialize(std::intptr_t ignored);
void comUninitialize();

// Waits, handling messages, until no top-level window with that class and title exists
// (true) or the time-out passed (false; below 1 means 10,000,000 ms).
bool waitWindowGone(const std::string& title, const std::string& className, int timeoutMs = 0);
platform::Hwnd findChildWindow(platform::Hwnd parent, platform::Hwnd after, const std::string& className,
                               const std::string& title);
bool isWindow(platform::Hwnd hwnd);
// Waits amount x unit, handling messages. Units: 0 ms, 1 s, 2 min, 3 h; any other value is
// itself the multiplier. Omitting both waits practically forever.
bool delayPumping(std::int64_t amount, std::int64_t unit = 0);
bool delayPumping();
// Handles every message waiting now, without blocking.
void pumpMessages();
// Restores a minimised window (OpenIcon).
platform::BOOL restoreWindow(platform::Hwnd hwnd);

}  // namespace sonivex
