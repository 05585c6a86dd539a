// Processes: ids, ending a process, and the single-instance lock.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

int currentProcessId();

// The value of the environment variable of that name as the process was started with it;
// empty when it is unset or empty.
std::string environmentValue(const char* name);

// TerminateProcess on another process (SIGKILL): true when the signal was delivered.
bool terminateProcess(int pid);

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

// The single-instance lock (the named mutex of Windows): an flock on "<name>.lock" in
// $XDG_RUNTIME_DIR, else in /tmp as "<name>-<uid>.lock". Held until the object goes or
// the process ends; a second holder in any process is refused. The holder may open a call
// channel for later starts (below).
class InstanceLock {
public:
    explicit InstanceLock(std::string_view gbkName);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // True when this object holds the lock; false when another holder has it (the
    // Windows ERROR_ALREADY_EXISTS case) or the lock file cannot be opened.
    bool acquired() const { return fd_ >= 0; }
    // The lock file's path (UTF-8).
    const std::string& path() const { return path_; }
    // True only when another holder has the lock; false also when the file cannot be
    // opened, which the Windows mutex reports as an error, not as a running instance.
    bool heldElsewhere() const { return heldElsewhere_; }

    // The holder's call channel, through which later starts of the same user ask it to show
    // itself: a UNIX socket beside the lock file ("<name>.call"), listening and non-blocking.
    // Made on the first call; -1 when it cannot be (not the holder, a path too long, a file
    // of that name that is not this user's socket).
    int callChannel();
    // The holder: answers every call waiting on the channel; true when one came from a
    // process of this user (calls of other users are closed unanswered).
    bool takeCalls();
    // A later start: calls the holder of the lock of that name; true when a process of this
    // user answered within timeoutMs.
    static bool callHolder(std::string_view gbkName, int timeoutMs = 2000);

private:
    int fd_ = -1;
    int channel_ = -1;
    bool heldElsewhere_ = false;
    std::string path_;
};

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
