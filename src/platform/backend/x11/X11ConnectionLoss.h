// The X server's loss (a logout that ends the server before any signal reaches the
// programs, a crashed server). Xlib's own answer is exit(1) from inside the call that found
// it: no exit road runs, and static objects are destroyed under threads that still run.
// Here the loss of the window system's connection ends the program on the ending signals'
// road instead (endOnLostDesktop, win/internal.h), from inside the call that found it: the
// window system is handed first a desktop that does nothing, so that no X call is made again
// and nothing waits on the server; the exit saves, says on the standard error what it could
// not write, and ends the process. The loss of another connection (the hotkeys' own) only
// marks it lost: its user stops using it, and the main connection's loss, found at the same
// moment by the main thread, ends the program.
#pragma once

#include <atomic>

#include <X11/Xlib.h>

namespace platform::detail {

// The window system's connection, whose loss ends the program. Main thread only.
void endProgramAtLoss(Display* dpy);
// Another connection: its loss sets *lost and returns into the call that found it, which
// then fails without speaking to the server.
void markLoss(Display* dpy, std::atomic<bool>* lost);

}  // namespace platform::detail
