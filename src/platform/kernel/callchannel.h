// The call channel of the board that holds a data folder's lock (instancelock.h): later starts
// of the same user ask it through the channel to show itself. A UNIX socket file
// "<name>.call" beside the lock file, of this user's alone (mode 0600, and each end checks the
// other's user): a file reaches across network namespaces, which abstract names do not, and a
// socket file needs no disk blocks, so a full disk keeps no call from the board. Only the
// lock's holder binds it; a socket file of this user's that stands at the name is a board's
// that ended (the holder of the lock knows no live board uses it) and is replaced, while a
// link or another user's file there is never followed or removed: the holder then goes
// without a channel and says why. A socket file taken from the holder while it runs (a tidy-up
// of the data folder removed it, or something else stands there now) is made again where the
// name is free. Every step is made inside the folder as the lock reached it (reach.h), never
// by a path walked again: the socket is bound through the folder's descriptor
// ("/proc/self/fd/N/<name>.call", which a data folder of any length fits), or by its own path
// where nobody else can change where that leads (no link on it, no folder on it that another
// user may write without the sticky bit), so that the system's table shows it; a caller connects
// through a descriptor of the socket file itself (opened without following a link), and a
// removal is of the name in that folder, once it is seen to be the channel's own socket. A
// holder that ends tells its callers so, and they wait for its lock rather than for an answer.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "platform/kernel/uniquefd.h"

namespace platform {

// The data folder the lock guards, as a system path without a trailing separator; `unfit`
// says why there is none (not set, not absolute, not a folder, not to be reached: another
// user's link on its way), empty when it fits. `held` (when given) gets the folder as it was
// reached (reach.h: a part at a time, O_PATH), for every later step inside it: the folder that
// stands at the path now, walked from the file system's root even where this process holds
// the data folder as a root of its walks (holdRoot), so that one lock guards whatever folder
// has the data folder's name.
std::string instanceFolder(std::string& unfit, UniqueFd* held = nullptr);
// The lock's name as one file name of that folder, without ".lock" (the call channel's
// socket file is named after it too).
std::string instanceFileName(std::string_view gbkName);

// The socket file of the lock of that name in the data folder (the run directory), UTF-8;
// empty when no data folder fits.
std::string callChannelPath(std::string_view gbkName);

// The holder's side.
class CallChannel {
public:
    // How long a call may stay silent before it is dropped, and how many are held at once.
    static constexpr int kCallWaitMs = 1000;
    static constexpr int kMostHeldCalls = 8;

    CallChannel();
    ~CallChannel();
    CallChannel(const CallChannel&) = delete;
    CallChannel& operator=(const CallChannel&) = delete;

    // Listens at the socket file `fileName` + ".call" in the folder open as `folderFd` (held
    // from here on: the socket file is made, looked at and removed in it alone; `folder`, its
    // system path, names it for the reasons), in place of where it listened before. False,
    // with the reason in `failure`, when it cannot: a link, another user's file or another
    // kind of file at the name, a folder that can hold no new file (read-only, or not the
    // user's to write).
    bool reopen(int folderFd, const std::string& folder, const std::string& fileName, std::string& failure);
    // The descriptor the holder's loop watches: readable when a call can be taken or a silent
    // one is due to be dropped. -1 while the channel listens nowhere.
    int descriptor() const;
    // Takes what the channel has without waiting. Answers every call that said what it wants,
    // holds those that said nothing yet (kMostHeldCalls at most, the oldest dropped first)
    // until kCallWaitMs has passed, and closes calls of other users unanswered. True when a
    // call of this user asked to be shown; `userTime` (when given) then holds the desktop time
    // of the user's action that the last of them carried, 0 when none did. Never true while
    // the holder ends (answerEnding): those calls are told that it ends.
    bool takeCalls(std::uint32_t* userTime = nullptr);
    // The holder ends (true) or goes on after all (false): calls are answered that it ends, so
    // that their starts wait for its lock in place of a board that would be gone.
    void answerEnding(bool ending);
    // Whether the socket file at the channel's name is no longer the one it listens at: removed,
    // or something else put there since (as the folder's changes taken by takeCalls tell).
    // False while it listens nowhere.
    bool lostSocketFile();
    // Listens at a socket file made again at the name, where the name is free or a socket file
    // of this user's that nobody listens at stands there; a link, another user's file, a file
    // of another kind or a socket that a process listens at are left as they are (false, with
    // the reason in `failure`), and the channel listens on as before until the name is free.
    bool remake(std::string& failure);
    // Stops listening and hangs up on the calls it holds, unanswered; the socket file it made
    // goes with it. The descriptor stays, quiet until the channel listens again.
    void close();

private:
    struct Held {
        int fd;
        long long sinceMs;  // when it was taken (monotonic)
    };
    bool watchFor(int fd, std::uint32_t events);
    void drop(std::size_t at);
    void armTimer(long long nowMs);
    // Binds a socket file at the name and listens there in place of the socket listened at
    // before (kept when it fails). `replaceLive`: a socket of this user's that stands there is
    // replaced even where a process listens at it.
    bool listenAtName(bool replaceLive, std::string& failure);
    // The folder's changes read: whether one was at the channel's name.
    bool socketNameChanged();

    int listener_ = -1;
    UniqueFd folder_;  // the folder of the socket file (O_PATH), as it was reached
    std::string folderPath_;
    std::string socketName_;
    unsigned long long socketDevice_ = 0, socketInode_ = 0;
    int madeBy_ = 0;  // the process that made the socket file
    int watch_ = -1;
    int timer_ = -1;
    int changes_ = -1;  // the folder's changes (inotify)
    int folderWatch_ = -1;
    bool nameChanged_ = false;
    bool ending_ = false;
    std::deque<Held> held_;  // oldest first
};

// A later start's call to the holder of the lock of that name on the run directory. A `userTime`
// other than 0 goes with it: the desktop time of the user's action that made this start,
// which the holder may show itself with. Only a holder of this user is told anything.
class HolderCall {
public:
    HolderCall(std::string_view gbkName, std::uint32_t userTime = 0);
    ~HolderCall();
    HolderCall(const HolderCall&) = delete;
    HolderCall& operator=(const HolderCall&) = delete;

    // Waits up to waitMs for the holder's answer: true once it answered. A call that reached
    // no holder (no channel yet, a holder whose queue of calls is full, one that hung up
    // without an answer as it ended) is made again, a few times a second, until then; one
    // that the holder answered that it ends, a few times a second too (it may go on after all).
    bool answered(int waitMs);
    // Whether the holder answered, in the last wait, that it ends.
    bool heardEnding() const { return heardEnding_; }
    // Why the holder has not answered, for the user.
    const std::string& why() const { return why_; }

private:
    bool dial();

    std::string name_;
    std::string asked_;
    int fd_ = -1;
    long long lastDialMs_ = -1;
    long long redialMs_ = 0;
    bool heardEnding_ = false;
    std::string why_;
};

// A later start: calls the holder of the lock of that name through its channel; true when a
// process of this user answered within timeoutMs.
bool callHolder(std::string_view gbkName, int timeoutMs = 2000, std::uint32_t userTime = 0);

}  // namespace platform
