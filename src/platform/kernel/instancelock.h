// The single-instance lock (the named mutex of Windows), which guards the program's data
// folder (the run directory): two holders never run on one data folder, whatever runtime
// folder each was given and whoever else may write the folder. An flock on "<name>.lock" in
// the data folder, a file of this user's: a link or another user's file at that name is
// refused, never followed or locked. The folder is reached a part at a time (reach.h), never
// through another user's link, and the file is opened inside the folder reached. It is opened
// for writing (an flock on a network file system needs that) and for reading only where the
// file system or the file refuses writing, so that a data folder mounted read-only is locked
// as its file stands; nothing is written to it. Held until the object goes or the process
// ends; a second holder in any process is refused. The holder opens the call channel
// (callchannel.h) through which later starts reach it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/kernel/uniquefd.h"

namespace platform {

class CallChannel;

class InstanceLock {
public:
    explicit InstanceLock(std::string_view gbkName);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // True when this object holds the lock; false when another holder has it (the
    // Windows ERROR_ALREADY_EXISTS case) or the lock file cannot be made.
    bool acquired() const { return fd_.valid(); }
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

    // Asked by the holder before it writes the data folder's files: whether the file it
    // locked is still the data folder's lock file. Where the file was removed or replaced, or
    // the folder moved away, the folder's lock is taken again where it now stands (and the
    // call channel opened there): true once it is held; false when another holder has it
    // (heldElsewhere, and nothing of the folder is this holder's to write) or it can be made
    // no more (failure). False for an object that never held the lock.
    bool holdsFolder();

    // The holder's call channel, opened on the first call: the descriptor the holder's loop
    // watches (CallChannel::descriptor), -1 when there is none (not the holder, or the folder
    // can hold no channel: channelFailure says why). It stays the same descriptor when the
    // lock is taken again.
    int callChannel();
    // Why the holder has no call channel (for the standard error); empty when it has one.
    const std::string& channelFailure() const { return channelFailure_; }
    // The holder: takes the calls its channel has (CallChannel::takeCalls), and makes the
    // channel's socket file again where it was taken away while this object still locks the
    // folder's lock file (CallChannel::remake; channelFailure says why it could not).
    bool takeCalls(std::uint32_t* userTime = nullptr);
    // The holder ends: from now on its calls are answered that it ends (CallChannel::
    // answerEnding), until reopenChannel.
    void answerEnding();
    // The channel's socket file goes and no call is answered any more, also where the lock is
    // taken again later (the holder ends; the lock stays held until it does).
    void closeChannel();
    // The exit that closed the channel or answered that the holder ends did not end the holder
    // after all (an update that could not be handed over): its calls are answered again, on the
    // same descriptor, and the channel follows the lock where it is taken again. Nothing while
    // the lock is lost.
    void reopenChannel();

private:
    bool take();
    // Whether the file this object locks still stands at the lock's name.
    bool locksTheFoldersFile() const;
    // The channel made to listen beside the lock file as it now stands.
    void listenBesideLock();

    UniqueFd fd_;      // the lock file, flocked
    UniqueFd folder_;  // the folder it stands in, as reached when it was taken (O_PATH)
    std::unique_ptr<CallChannel> channel_;
    std::string name_;
    bool heldElsewhere_ = false;
    bool notTheUsers_ = false;
    std::string path_;
    std::string failure_;
    std::string channelFailure_;
    bool channelClosed_ = false;  // by closeChannel, for good
    bool ending_ = false;         // by answerEnding
};

}  // namespace platform
