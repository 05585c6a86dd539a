// Processes: ids, ending a process, and the single-instance lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

int currentProcessId();

// The value of the environment variable of that name as the process was started with it;
// empty when it is unset or empty.
std::string environmentValue(const char* name);

// A desktop time of the user's action written in decimal digits, as a launcher's id ends with
// it ("_TIME<n>") and a later start's call carries it: 1 to 10 digits alone, a value of the
// desktop's 32-bit clock; 0 for anything else.
std::uint32_t userTimeFromDigits(std::string_view digits);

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

// The single-instance lock (the named mutex of Windows), which guards the program's data
// folder (the run directory): two holders never run on one data folder, whatever runtime
// folder each was given and whoever else may write the folder. An flock on "<name>.lock" in
// the data folder, a file of this user's: a link or another user's file at that name is
// refused, never followed or locked. Held until the object goes or the process ends; a second
// holder in any process is refused. The holder may open a call channel for later starts.
class InstanceLock {
public:
    explicit InstanceLock(std::string_view gbkName);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // True when this object holds the lock; false when another holder has it (the
    // Windows ERROR_ALREADY_EXISTS case) or the lock file cannot be made.
    bool acquired() const { return fd_ >= 0; }
    // The lock file's path (UTF-8); empty when no folder fits.
    const std::string& path() const { return path_; }
    // True only when another holder has the lock; false also when the file cannot be
    // made, which the Windows mutex reports as an error, not as a running instance.
    bool heldElsewhere() const { return heldElsewhere_; }
    // Why neither holds: there is no data folder, or the file cannot be made or is not this
    // user's (for the user).
    const std::string& failure() const { return failure_; }
    // True when what stands at the lock's name is a link or another user's file.
    bool notTheUsers() const { return notTheUsers_; }

    // How long a call may stay silent before it is dropped, and how many are held at once.
    static constexpr int kCallWaitMs = 1000;
    static constexpr int kMostHeldCalls = 8;

    // The holder's call channel, through which later starts of the same user ask it to show
    // itself: a UNIX socket in the abstract namespace, named after the lock file's identity
    // (channelName), so that it needs no file: a full disk, a runtime folder that differs
    // from start to start, or a board that was killed leave it in reach, and it goes with the
    // process. Made on the first call. Returns the descriptor the holder's loop watches:
    // readable when a call can be taken or a silent one is due to be dropped. -1 when there
    // is none (not the holder, or another process listens at the name first; a later start
    // tells one of another user nothing).
    int callChannel();
    // The holder: takes what the channel has without waiting. Answers every call that said
    // what it wants, holds those that said nothing yet (kMostHeldCalls at most, the oldest
    // dropped first) until kCallWaitMs has passed, and closes calls of other users
    // unanswered. True when a call of this user asked to be shown; `userTime` (when given)
    // then holds the desktop time of the user's action that the last of them carried, 0
    // when none did.
    bool takeCalls(std::uint32_t* userTime = nullptr);
    // The name of the channel of the lock of that name on the run directory (the abstract
    // socket's, without its leading nul); empty when no lock file of this user is there.
    static std::string channelName(std::string_view gbkName);
    // A later start: calls the holder of the lock of that name, through its channel; true
    // when a process of this user answered within timeoutMs. A `userTime`
    // other than 0 goes with the call: the desktop time of the user's action that made this
    // start, which the holder may show itself with.
    static bool callHolder(std::string_view gbkName, int timeoutMs = 2000, std::uint32_t userTime = 0);

private:
    struct Channel;
    int fd_ = -1;
    std::unique_ptr<Channel> channel_;
    std::string name_;
    bool heldElsewhere_ = false;
    bool notTheUsers_ = false;
    std::string path_;
    std::string failure_;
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
