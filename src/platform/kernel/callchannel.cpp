#include "platform/kernel/callchannel.h"

#include "platform/kernel/folders.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/reach.h"
#include "platform/kernel/usertime.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <ctime>
#include <utility>

namespace platform {

namespace {

constexpr char kShowYourself = 's';
constexpr char kShown = 'y';
constexpr char kEnding = 'e';
// How often a start that reached no holder calls again (a holder whose queue of calls is
// full takes it a few calls at a time; a board that starts opens its channel soon).
constexpr int kRedialMs = 20;
// ... and one whose holder answered that it ends (it may go on after all).
constexpr int kEndingRedialMs = 200;

long long monotonicMs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The user of the process at the other end of a connected UNIX socket (-1: unknown).
long peerUser(int fd) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 ? static_cast<long>(peer.uid) : -1;
}

std::string socketFileName(std::string_view gbkName) { return instanceFileName(gbkName) + ".call"; }

// Why what stands at the channel's name is no socket file of this user's (a link is never
// followed, another user's file never used); empty when it is one.
std::string notTheUsersSocket(const struct stat& st) {
    if (S_ISLNK(st.st_mode)) return " is a link";
    if (st.st_uid != ::getuid()) return " belongs to another user";
    if (!S_ISSOCK(st.st_mode)) return " is not a socket";
    return {};
}

// The address of a socket file named through a descriptor: "/proc/self/fd/N" of the file
// itself (opened O_PATH|O_NOFOLLOW, so that a connect goes to the very file looked at and
// never through a link), or "/proc/self/fd/N/name" of the folder it is made in (a bind makes
// it in the folder held, whatever stands at the folder's name now, and a folder of any length
// fits). 0 when it does not fit.
socklen_t addressThrough(int fd, const std::string& name, sockaddr_un& address) {
    std::string path = "/proc/self/fd/" + std::to_string(fd);
    if (!name.empty()) path += "/" + name;
    if (path.size() >= sizeof address.sun_path) return 0;
    address = {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
}

// Whether the path leads to the folder open as `folderFd` and nobody but this user and the
// super-user can change where it leads: no link on it, and every folder on it theirs and
// writable by nobody else, or sticky (others may add names there, but neither take nor swap
// this user's). Walked a part at a time, never following a link.
bool pathIsTheUsersAlone(int folderFd, const std::string& path) {
    const uid_t self = ::geteuid();
    const auto fits = [self](const struct stat& st) {
        return S_ISDIR(st.st_mode) && (st.st_uid == self || st.st_uid == 0) &&
               ((st.st_mode & (S_IWGRP | S_IWOTH)) == 0 || (st.st_mode & S_ISVTX) != 0);
    };
    UniqueFd at(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat st {};
    if (!at || ::fstat(at.get(), &st) != 0 || !fits(st) || path.empty() || path.front() != '/') return false;
    for (std::size_t pos = 1; pos < path.size();) {
        std::size_t slash = path.find('/', pos);
        if (slash == std::string::npos) slash = path.size();
        const std::string part = path.substr(pos, slash - pos);
        pos = slash + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") return false;
        UniqueFd next(::openat(at.get(), part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (!next || ::fstat(next.get(), &st) != 0 || !fits(st)) return false;
        at = std::move(next);
    }
    struct stat held {};
    return ::fstat(folderFd, &held) == 0 && held.st_dev == st.st_dev && held.st_ino == st.st_ino;
}

// Where the socket file `name` is bound in the folder open as `folderFd` at `folder`: by its own
// path, which the system's table of sockets then shows, where that path fits the address and
// leads to the folder held whatever anybody else does meanwhile (pathIsTheUsersAlone);
// otherwise through the folder's descriptor, as the bind makes it in the folder held whatever
// another user swaps in on the way. 0 when neither fits.
socklen_t bindAddress(int folderFd, const std::string& folder, const std::string& name, sockaddr_un& address) {
    const std::string path = folder + "/" + name;
    if (path.size() >= sizeof address.sun_path || !pathIsTheUsersAlone(folderFd, folder))
        return addressThrough(folderFd, name, address);
    address = {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
}

// Connects `socketFd` to the socket file open as `file` (O_PATH): 0 or the error number.
int connectThrough(int socketFd, int file) {
    sockaddr_un address{};
    const socklen_t size = addressThrough(file, {}, address);
    if (size == 0) return ENAMETOOLONG;
    return ::connect(socketFd, reinterpret_cast<const sockaddr*>(&address), size) == 0 ? 0 : errno;
}

// What stands at the name in the folder, held as it is (a link is opened as the link).
UniqueFd openAsItStands(int folder, const std::string& name) {
    return UniqueFd(::openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
}

// The timer's expiries read, so that it no longer wakes the loop.
void clearExpiries(int timer) {
    std::uint64_t expired = 0;
    if (::read(timer, &expired, sizeof expired) < 0) {
        // Not gone off: nothing to clear.
    }
}

// Whether the call is done with: it asked (answered with `answer`, `called` set unless the
// answer says the holder ends, and `userTime` to the time it carried, if any), said something
// else, hung up, or its time is up. A call that has said nothing yet and has time left is not.
bool finishCall(int fd, bool timeUp, char answer, bool& called, std::uint32_t& userTime) {
    char asked[16] = {};
    const ssize_t got = ::recv(fd, asked, sizeof asked, MSG_DONTWAIT);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) && !timeUp) return false;
    if (got >= 1 && asked[0] == kShowYourself) {
        if (answer == kShown) called = true;
        if (const std::uint32_t time = userTimeFromDigits({asked + 1, static_cast<std::size_t>(got - 1)});
            time != 0 && answer == kShown)
            userTime = time;
        // A caller that has hung up since asked all the same; the answer goes nowhere.
        if (::send(fd, &answer, 1, MSG_NOSIGNAL | MSG_DONTWAIT) != 1) {
        }
    }
    return true;
}

// Whether a process listens at the socket file `name` of the folder open as `folderFd`.
bool someoneListens(int folderFd, const std::string& name) {
    const UniqueFd file = openAsItStands(folderFd, name);
    if (!file) return false;
    const UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd) return true;  // not known: taken for one that listens
    const int error = connectThrough(fd.get(), file.get());
    return error == 0 || error == EAGAIN;
}

}  // namespace

std::string instanceFileName(std::string_view gbkName) {
    // Separators and NULs would leave the folder.
    std::string name = systemPath(gbkName).value_or("sonivex");
    for (char& c : name) {
        if (c == '/' || c == '\0') c = '_';
    }
    if (name.empty() || name == "." || name == "..") name = "sonivex";
    return name;
}

std::string instanceFolder(std::string& unfit, UniqueFd* held) {
    std::string folder = systemPath(runDirectory()).value_or("");
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    unfit.clear();
    if (folder.empty()) {
        unfit = "is not set";
        return folder;
    }
    if (folder.front() != '/') {
        unfit = "is not an absolute path";
        return folder;
    }
    // Reached a part at a time: another user's link at its name or on its way leads nowhere.
    // From the file system's root, not from the data folder this process holds: the lock guards
    // the folder that stands at the name now, which a board whose folder was moved away must
    // find to write nothing over the files of a board that started there since.
    const UniqueFd top(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    UniqueFd reached = top ? reachFolder("/proc/self/fd/" + std::to_string(top.get()) + folder) : UniqueFd();
    if (!reached)
        unfit = errno == ENOENT || errno == ENOTDIR ? std::string("is not a folder")
                                                     : "cannot be reached: " + std::string(std::strerror(errno));
    else if (held != nullptr)
        *held = std::move(reached);
    return folder;
}

std::string callChannelPath(std::string_view gbkName) {
    std::string unfit;
    const std::string folder = instanceFolder(unfit);
    return unfit.empty() ? folder + "/" + socketFileName(gbkName) : std::string();
}

// ---- The holder's side ---------------------------------------------------------------------

CallChannel::CallChannel()
    : watch_(::epoll_create1(EPOLL_CLOEXEC)),
      timer_(::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)),
      changes_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (timer_ >= 0 && !watchFor(timer_, EPOLLIN)) {
        ::close(timer_);
        timer_ = -1;
    }
}

CallChannel::~CallChannel() {
    close();
    if (changes_ >= 0) ::close(changes_);
    if (timer_ >= 0) ::close(timer_);
    if (watch_ >= 0) ::close(watch_);
}

bool CallChannel::watchFor(int fd, std::uint32_t events) {
    epoll_event event{};
    event.events = events;
    event.data.fd = fd;
    return ::epoll_ctl(watch_, EPOLL_CTL_ADD, fd, &event) == 0;
}

void CallChannel::drop(std::size_t at) {
    ::epoll_ctl(watch_, EPOLL_CTL_DEL, held_[at].fd, nullptr);
    ::close(held_[at].fd);
    held_.erase(held_.begin() + static_cast<std::ptrdiff_t>(at));
}

// The timer goes off when the oldest held call's time is up; off with none held.
void CallChannel::armTimer(long long nowMs) {
    itimerspec when{};
    if (!held_.empty()) {
        const long long left = std::max(held_.front().sinceMs + kCallWaitMs - nowMs, 1LL);
        when.it_value.tv_sec = static_cast<time_t>(left / 1000);
        when.it_value.tv_nsec = static_cast<long>(left % 1000 * 1000000);
    }
    ::timerfd_settime(timer_, 0, &when, nullptr);
}

bool CallChannel::reopen(int folderFd, const std::string& folder, const std::string& fileName, std::string& failure) {
    close();
    failure.clear();
    folderPath_ = folder;
    socketName_ = fileName + ".call";
    const auto fail = [&](const std::string& why) {
        failure = "the call channel " + folder + "/" + socketName_ + why;
        close();
        return false;
    };
    if (watch_ < 0 || timer_ < 0) return fail(": no descriptor is left for it");
    folder_.reset(::fcntl(folderFd, F_DUPFD_CLOEXEC, 0));
    if (!folder_) return fail(": its folder cannot be held: " + std::string(std::strerror(errno)));
    // The folder's changes tell when the socket file is taken away. Without them (no watch is
    // left) the channel works as ever, only not made again.
    nameChanged_ = false;
    constexpr std::uint32_t kNameChanges = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB;
    const std::string watched = "/proc/self/fd/" + std::to_string(folder_.get());
    if (changes_ >= 0) folderWatch_ = ::inotify_add_watch(changes_, watched.c_str(), kNameChanges);
    if (folderWatch_ >= 0) watchFor(changes_, EPOLLIN);
    // A socket file of this user's that stands at the name is a board's that ended: while this
    // one holds the lock no other board uses it.
    if (!listenAtName(true, failure)) {
        close();
        return false;
    }
    return true;
}

bool CallChannel::listenAtName(bool replaceLive, std::string& failure) {
    const std::string path = folderPath_ + "/" + socketName_;
    const auto fail = [&](const std::string& why) {
        failure = "the call channel " + path + why;
        return false;
    };
    // Everything by the name in the folder held: never a path walked again, which a link put
    // at a folder's name on the way would lead elsewhere.
    struct stat st {};
    if (::fstatat(folder_.get(), socketName_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (const std::string why = notTheUsersSocket(st); !why.empty()) return fail(why + ", not a socket of this user's");
        if (!replaceLive && someoneListens(folder_.get(), socketName_))
            return fail(" is a socket another process of this user's listens at");
        if (::unlinkat(folder_.get(), socketName_.c_str(), 0) != 0 && errno != ENOENT)
            return fail(" of a board that ended cannot be replaced: " + std::string(std::strerror(errno)));
    }
    sockaddr_un address{};
    const socklen_t size = bindAddress(folder_.get(), folderPath_, socketName_, address);
    if (size == 0) return fail(": its name is too long for a socket's address");
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // A bind never replaces what stands at the name: what came there meanwhile is left.
    if (listener < 0 || ::bind(listener, reinterpret_cast<const sockaddr*>(&address), size) != 0) {
        const int error = errno;
        if (listener >= 0) ::close(listener);
        return fail(" cannot be made: " + std::string(std::strerror(error)));
    }
    // The file made is the user's alone: no other user may connect to it. Changed through a
    // descriptor of the file checked to be the socket made, never through a name that another
    // user's link could have taken meanwhile.
    const UniqueFd made = openAsItStands(folder_.get(), socketName_);
    const bool ours = made && ::fstat(made.get(), &st) == 0 && notTheUsersSocket(st).empty() &&
                      ::chmod(("/proc/self/fd/" + std::to_string(made.get())).c_str(), 0600) == 0;
    const int error = errno;
    if (!ours || ::listen(listener, 2 * kMostHeldCalls) != 0) {
        ::close(listener);
        return fail(ours ? " cannot listen: " + std::string(std::strerror(errno))
                         : " could not be made the user's alone: " + std::string(std::strerror(error)));
    }
    if (listener_ >= 0) {
        ::epoll_ctl(watch_, EPOLL_CTL_DEL, listener_, nullptr);
        ::close(listener_);
    }
    listener_ = listener;
    socketDevice_ = st.st_dev;
    socketInode_ = st.st_ino;
    madeBy_ = ::getpid();
    if (!watchFor(listener_, EPOLLIN)) return fail(" cannot be watched: " + std::string(std::strerror(errno)));
    return true;
}

bool CallChannel::socketNameChanged() {
    alignas(inotify_event) char events[4096];
    bool changed = false;
    for (ssize_t got; (got = ::read(changes_, events, sizeof events)) > 0;) {
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            // Changes lost to a full queue may have been at the name.
            if ((event->mask & IN_Q_OVERFLOW) != 0 || (event->len > 0 && socketName_ == event->name)) changed = true;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    return changed;
}

bool CallChannel::lostSocketFile() {
    if (listener_ < 0 || !std::exchange(nameChanged_, false)) return false;
    struct stat st {};
    return ::fstatat(folder_.get(), socketName_.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_dev != socketDevice_ ||
           st.st_ino != socketInode_;
}

bool CallChannel::remake(std::string& failure) {
    if (listener_ < 0) return false;
    failure.clear();
    return listenAtName(false, failure);
}

void CallChannel::answerEnding(bool ending) { ending_ = ending; }

int CallChannel::descriptor() const { return listener_ >= 0 ? watch_ : -1; }

void CallChannel::close() {
    // The calls held go unanswered (their callers call again, or wait for the lock), and the
    // timer that would drop them is stopped: the loop still watches the descriptor, which
    // must stay quiet while no call can be taken.
    while (!held_.empty()) drop(0);
    if (timer_ >= 0) {
        armTimer(0);
        clearExpiries(timer_);
    }
    if (listener_ >= 0) {
        ::epoll_ctl(watch_, EPOLL_CTL_DEL, listener_, nullptr);
        ::close(listener_);
        listener_ = -1;
    }
    if (folderWatch_ >= 0) {
        ::epoll_ctl(watch_, EPOLL_CTL_DEL, changes_, nullptr);
        ::inotify_rm_watch(changes_, folderWatch_);
        folderWatch_ = -1;
    }
    if (folder_) {
        // Only the file this channel made, removed from the folder held: another board's, once
        // the folder was taken from this one, stays, and nothing in a folder put at the data
        // folder's name (or on its way) is ever removed.
        // A child forked by the holder that drops its copy of the channel leaves the file.
        struct stat st {};
        if (socketInode_ != 0 && madeBy_ == ::getpid() &&
            ::fstatat(folder_.get(), socketName_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            st.st_dev == socketDevice_ && st.st_ino == socketInode_)
            ::unlinkat(folder_.get(), socketName_.c_str(), 0);
        folder_.reset();
    }
    // What the folder's watch told is of no use now.
    if (changes_ >= 0) socketNameChanged();
    nameChanged_ = false;
    socketDevice_ = socketInode_ = 0;
}

bool CallChannel::takeCalls(std::uint32_t* userTime) {
    std::uint32_t latest = 0;
    if (userTime != nullptr) *userTime = 0;
    if (listener_ < 0) return false;
    clearExpiries(timer_);
    if (folderWatch_ >= 0 && socketNameChanged()) nameChanged_ = true;
    const char answer = ending_ ? kEnding : kShown;
    bool called = false;
    // A burst of callers is taken a bounded number at a time; the rest wait for the next turn.
    for (int n = 0; n < 4 * kMostHeldCalls; ++n) {
        const int call = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (call < 0) break;
        // Calls of other users are closed unanswered.
        if (peerUser(call) != static_cast<long>(::getuid()) || finishCall(call, false, answer, called, latest)) {
            ::close(call);
            continue;
        }
        if (held_.size() >= static_cast<std::size_t>(kMostHeldCalls)) drop(0);
        if (!watchFor(call, EPOLLIN | EPOLLRDHUP)) {
            ::close(call);
            continue;
        }
        held_.push_back({call, monotonicMs()});
    }
    const long long now = monotonicMs();
    for (std::size_t i = 0; i < held_.size();) {
        const bool timeUp = now - held_[i].sinceMs >= kCallWaitMs;
        if (finishCall(held_[i].fd, timeUp, answer, called, latest))
            drop(i);
        else
            ++i;
    }
    armTimer(now);
    if (userTime != nullptr) *userTime = latest;
    return called;
}

// ---- A later start's side ------------------------------------------------------------------

HolderCall::HolderCall(std::string_view gbkName, std::uint32_t userTime)
    : name_(gbkName),
      asked_(userTime != 0 ? kShowYourself + std::to_string(userTime) : std::string(1, kShowYourself)) {}

HolderCall::~HolderCall() {
    if (fd_ >= 0) ::close(fd_);
}

bool HolderCall::dial() {
    lastDialMs_ = monotonicMs();
    std::string unfit;
    UniqueFd folderFd;
    const std::string folder = instanceFolder(unfit, &folderFd);
    if (!unfit.empty()) {
        why_ = "the data folder (" + folder + ") " + unfit;
        return false;
    }
    // The socket file is held as it stands in the folder reached and called through that
    // descriptor: a link at its name is never followed to another socket of the user's.
    const std::string name = socketFileName(name_), path = folder + "/" + name;
    const UniqueFd file = openAsItStands(folderFd.get(), name);
    struct stat st {};
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    std::string why;
    int refused = 0;
    if (!file || ::fstat(file.get(), &st) != 0)
        why = "no call channel stands at " + path + " (the board could make none there)";
    else if (const std::string foreign = notTheUsersSocket(st); !foreign.empty())
        why = "the call channel " + path + foreign + ", not a socket of this user's";
    else if (!fd)
        why = "the call channel " + path + " cannot be reached: " + std::strerror(errno);
    else if ((refused = connectThrough(fd.get(), file.get())) != 0)
        why = refused == EAGAIN ? "the board's queue of calls is full"
                                : "nothing answers at the call channel " + path + ": " + std::strerror(refused);
    else if (peerUser(fd.get()) != static_cast<long>(::getuid()))
        why = "a process of another user listens at the call channel " + path;
    else if (::send(fd.get(), asked_.data(), asked_.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(asked_.size()))
        why = "the board hung up: " + std::string(std::strerror(errno));
    if (!why.empty()) {
        why_ = why;
        return false;
    }
    fd_ = fd.release();
    why_ = "the board called at " + path + " does not answer";
    return true;
}

bool HolderCall::answered(int waitMs) {
    const long long deadline = monotonicMs() + std::max(waitMs, 0);
    heardEnding_ = false;
    for (;;) {
        long long now = monotonicMs();
        if (fd_ < 0 && (lastDialMs_ < 0 || now - lastDialMs_ >= redialMs_)) {
            redialMs_ = kRedialMs;
            dial();
        }
        now = monotonicMs();
        const int left = static_cast<int>(std::max(deadline - now, 0LL));
        if (fd_ >= 0) {
            pollfd wait{fd_, POLLIN, 0};
            if (::poll(&wait, 1, left) == 1) {
                char answer = 0;
                const bool said = ::recv(fd_, &answer, 1, MSG_DONTWAIT) == 1;
                ::close(fd_);
                fd_ = -1;
                if (said && answer == kShown) return true;
                if (said && answer == kEnding) {
                    heardEnding_ = true;
                    redialMs_ = kEndingRedialMs;
                    why_ = "the board is ending";
                } else {
                    // A holder that ends closes the call unanswered.
                    why_ = "the board hung up without an answer";
                }
            }
        } else if (left > 0) {
            ::poll(nullptr, 0, static_cast<int>(std::clamp<long long>(lastDialMs_ + redialMs_ - now, 1, left)));
        }
        if (monotonicMs() >= deadline) return false;
    }
}

bool callHolder(std::string_view gbkName, int timeoutMs, std::uint32_t userTime) {
    return HolderCall(gbkName, userTime).answered(timeoutMs);
}

}  // namespace platform
