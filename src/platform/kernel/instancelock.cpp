#include "platform/kernel/instancelock.h"

#include "platform/kernel/callchannel.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace platform {

namespace {

// A link never redirects the open; a FIFO planted at the name never blocks it. Open for
// writing: a network file system (NFS) gives an exclusive flock only on a file open for
// writing. Read-only only where the file system or the file refuses writing (a data folder
// mounted read-only, a lock file made read-only), so that such a folder is locked as its
// file stands. Nothing is ever written to it.
int openLockFile(int folder, const std::string& name) {
    constexpr int kFlags = O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK;
    const int fd = ::openat(folder, name.c_str(), kFlags | O_RDWR | O_CREAT, 0600);
    if (fd >= 0 || (errno != EROFS && errno != EACCES && errno != EPERM)) return fd;
    const int refused = errno;
    // Where nothing may be made or written, a lock file that stands is opened all the same;
    // one that does not is told as one that cannot be made.
    const int standing = ::openat(folder, name.c_str(), kFlags | O_RDONLY);
    if (standing < 0 && errno == ENOENT) errno = refused;
    return standing;
}

// What stands at the name in the folder, the name taken as it is (a link is not followed).
bool standing(int folder, const std::string& name, struct stat& st) {
    return ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

bool usersOwnFile(const struct stat& st) { return S_ISREG(st.st_mode) && st.st_uid == ::getuid(); }

}  // namespace

InstanceLock::InstanceLock(std::string_view gbkName) : name_(gbkName) { take(); }

bool InstanceLock::take() {
    std::string unfit;
    UniqueFd folder;
    const std::string folderPath = instanceFolder(unfit, &folder);
    heldElsewhere_ = notTheUsers_ = false;
    failure_.clear();
    if (!unfit.empty()) {
        failure_ = "the data folder (" + folderPath + ") " + unfit + ": it can hold no single-instance lock";
        return false;
    }
    // The lock file is opened in the folder as it was reached (a part at a time, never through
    // another user's link), by its one name: a link swapped in at a folder's name on the way
    // afterwards leads the open nowhere else.
    const std::string name = instanceFileName(name_) + ".lock";
    path_ = folderPath + "/" + name;
    struct stat st {};
    // Only a plain file is opened (for writing): never a device or a FIFO put at the name.
    bool seen = standing(folder.get(), name, st);
    const bool plainFile = !seen || S_ISREG(st.st_mode);
    UniqueFd fd(plainFile ? openLockFile(folder.get(), name) : -1);
    const int error = errno;
    if (plainFile) seen = fd ? ::fstat(fd.get(), &st) == 0 : standing(folder.get(), name, st);
    if (seen && (S_ISLNK(st.st_mode) || st.st_uid != ::getuid())) {
        // In a folder that others can write, another user's file (or a link to one) would let
        // them hold the board's place.
        notTheUsers_ = true;
        failure_ = "the single-instance lock " + path_ +
                   (S_ISLNK(st.st_mode) ? " is a link" : " belongs to another user") +
                   ", not a file of this user's";
    } else if (seen && !usersOwnFile(st)) {
        failure_ = "the single-instance lock " + path_ + " cannot be opened: it is not a plain file";
    } else if (!fd) {
        failure_ = "the single-instance lock " + path_ + " cannot be opened: " + std::strerror(error);
    } else if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        heldElsewhere_ = errno == EWOULDBLOCK;
        if (!heldElsewhere_) failure_ = "the single-instance lock " + path_ + " cannot be taken: " + std::strerror(errno);
    } else {
        fd_ = std::move(fd);
        folder_ = std::move(folder);
        return true;
    }
    return false;
}

InstanceLock::~InstanceLock() {
    channel_.reset();  // the socket file goes while the lock is still held; closing fd_ releases the flock
}

bool InstanceLock::locksTheFoldersFile() const {
    if (!fd_ || path_.empty()) return false;
    // The folder reached anew where it stands now (it may have been moved away), the lock's
    // name in it taken as it stands (the file may have been removed or replaced).
    std::string unfit;
    UniqueFd folder;
    instanceFolder(unfit, &folder);
    struct stat held {}, atName {};
    return folder && ::fstat(fd_.get(), &held) == 0 &&
           standing(folder.get(), instanceFileName(name_) + ".lock", atName) && held.st_dev == atName.st_dev &&
           held.st_ino == atName.st_ino;
}

bool InstanceLock::holdsFolder() {
    if (locksTheFoldersFile()) return true;
    // The file this object locks is no longer the folder's: a start made now would take the
    // folder's lock beside it. Taken again here unless one did; a lock lost is taken again
    // once its holder has ended.
    if (path_.empty() || !take()) {
        fd_.reset();
        folder_.reset();
        if (channel_) channel_->close();
        return false;
    }
    if (channel_ && !channelClosed_) listenBesideLock();
    return true;
}

int InstanceLock::callChannel() {
    if (channel_) return channel_->descriptor();
    if (!fd_ || channelClosed_) return -1;
    channel_ = std::make_unique<CallChannel>();
    channel_->answerEnding(ending_);
    listenBesideLock();
    return channel_->descriptor();
}

bool InstanceLock::takeCalls(std::uint32_t* userTime) {
    if (userTime != nullptr) *userTime = 0;
    if (!channel_) return false;
    const bool called = channel_->takeCalls(userTime);
    // Its socket file taken away (a tidy-up of the data folder): made again while the file
    // this object locks is still the folder's. Where it is not, a board that started since
    // may be making its own there, which is left to it.
    if (channel_->lostSocketFile() && locksTheFoldersFile()) channel_->remake(channelFailure_);
    return called;
}

void InstanceLock::answerEnding() {
    ending_ = true;
    if (channel_) channel_->answerEnding(true);
}

void InstanceLock::closeChannel() {
    channelClosed_ = true;
    if (channel_) channel_->close();
}

void InstanceLock::reopenChannel() {
    const bool closed = std::exchange(channelClosed_, false);
    ending_ = false;
    if (channel_) channel_->answerEnding(false);
    if (closed && channel_ && fd_) listenBesideLock();
}

void InstanceLock::listenBesideLock() {
    channel_->reopen(folder_.get(), path_.substr(0, path_.rfind('/')), instanceFileName(name_), channelFailure_);
}

}  // namespace platform
