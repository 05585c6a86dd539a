// Processes: ids, ending a process and waiting for one to end, the process's heap. The
// single-instance lock and its call channel are in instancelock.h and callchannel.h.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace platform {

int currentProcessId();

// The value of the environment variable of that name as the process was started with it;
// empty when it is unset or empty.
std::string environmentValue(const char* name);

// TerminateProcess on another process (SIGKILL): true when the signal was delivered.
bool terminateProcess(int pid);
// Asks another process to end (SIGTERM), as a program may be asked before it is killed.
bool askProcessToEnd(int pid);

// Waits until the process of that id has ended, up to timeoutMs; true when it has. A
// process that is this one's parent counts as ended as soon as this one has been handed
// to another parent, so an id taken again by a new process is never waited on; a process
// that has ended but was not yet collected by its parent counts as ended too.
bool waitForProcessEnd(int pid, int timeoutMs);

// Ends the own process at once with the code: standard streams are flushed, then _exit.
// No exit routine and no destructor runs. Every file of the program is already complete
// on disk (whole-file writes go through a temporary name and a rename).
[[noreturn]] void exitProcessNow(int code);

// In a build with the address sanitizer: reports memory that nothing reaches any more and
// ends the process with the sanitizer's code when there is any (for the road that frees
// everything before it ends). Nothing in other builds.
void checkLeaksNow();

// Called first in the program: a write to a socket or pipe whose reader is gone fails with
// EPIPE instead of ending the process (SIGPIPE), on every thread. Programs it starts get the
// signal's default action back, as they expect it.
void survivePeerHangUps();

// HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, n): a zero-filled block, or nullptr when
// n is 0 or no memory is left. heapFree(nullptr) does nothing.
void* heapAlloc(std::size_t n);
void heapFree(void* block);
// HeapCompact(GetProcessHeap(), 0): gives the free memory of every heap back to the
// system, after a burst of work whose blocks are gone. The first call also ends what
// prepareStartHeap began: later growth of the heap is in small pages again.
void heapCompact();
// Called once, first thing in the program: the start's heap, sized for the window pictures
// it draws, made at once and backed by the system's large pages where it has them (a
// window-sized picture then faults in a few pieces instead of hundreds of pages), and large
// blocks kept on the heap: freed, they are the next picture's memory instead of going back
// to the system and faulting in again. Free memory goes back at heapCompact. Does nothing
// under a heap that is not the C library's own (the sanitizers').
void prepareStartHeap();
// The start heap's extent, empty when none was made or heapCompact ended it (tests).
struct HeapRange {
    const void* from = nullptr;
    std::size_t bytes = 0;
};
HeapRange startHeapRange();
// Tests make allocations above a size fail (0 lifts the limit).
void setHeapLimitForTesting(std::size_t maxBytes);

}  // namespace platform
