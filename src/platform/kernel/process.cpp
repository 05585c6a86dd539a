#include "platform/kernel/process.h"

#include "platform/kernel/folders.h"
#include "platform/kernel/paths.h"

#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/epoll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <sys/un.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <algorithm>
#include <atomic>
#include <ctime>
#include <cstdint>
#include <mutex>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

namespace platform {

int currentProcessId() { return static_cast<int>(::getpid()); }

bool terminateProcess(int pid) { return pid > 0 && ::kill(pid, SIGKILL) == 0; }
bool askProcessToEnd(int pid) { return pid > 0 && ::kill(pid, SIGTERM) == 0; }

void checkLeaksNow() {
#if defined(__SANITIZE_ADDRESS__)
    __lsan_do_leak_check();
#endif
}

namespace {

// A lock name becomes one file name: separators and NULs would leave the folder.
std::string lockFileName(std::string_view gbkName) {
    std::string name = systemPath(gbkName).value_or("sonivex");
    for (char& c : name) {
        if (c == '/' || c == '\0') c = '_';
    }
    if (name.empty() || name == "." || name == "..") name = "sonivex";
    return name;
}

}  // namespace

std::string environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

namespace {

void noteBrokenPipe(int) {}

}  // namespace

void survivePeerHangUps() {
    // A handler that does nothing rather than SIG_IGN: an ignored signal stays ignored
    // across exec, a caught one goes back to its default there.
    struct sigaction action {};
    action.sa_handler = noteBrokenPipe;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGPIPE, &action, nullptr);
}

namespace {

// Why `folder` cannot hold the lock: a lock others can reach lets them make or hold its
// name first. Empty when it is a folder of this user alone: theirs, and writable by no one
// else. Their own primary group may write (a user's private group, as a umask of 002 leaves
// the folders they make).
std::string unfitLockFolder(const std::string& folder) {
    struct stat st {};
    if (folder.empty()) return "is not set";
    if (folder.front() != '/') return "is not an absolute path";
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return "is not a folder";
    if (st.st_uid != ::getuid()) return "belongs to another user";
    if ((st.st_mode & S_IWOTH) != 0 || ((st.st_mode & S_IWGRP) != 0 && st.st_gid != ::getgid()))
        return "can be written by other users";
    if (::access(folder.c_str(), W_OK | X_OK) != 0) return "cannot be written";
    return {};
}

std::string withoutTrailingSlashes(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

// The folders the lock and its call channel may live in, with the reason each is unfit
// (empty when it fits): the data folder, which the lock guards, and the runtime folder.
struct LockFolder {
    const char* label;
    std::string path;
    std::string unfit;
};
struct LockFolders {
    LockFolder data{"the data folder", withoutTrailingSlashes(systemPath(runDirectory()).value_or("")), {}};
    LockFolder runtime{"XDG_RUNTIME_DIR", withoutTrailingSlashes(environmentValue("XDG_RUNTIME_DIR")), {}};
    LockFolders() {
        data.unfit = unfitLockFolder(data.path);
        runtime.unfit = unfitLockFolder(runtime.path);
    }
};

// The data folder as one name part ("-<device>-<inode>"), for the lock of a data folder kept
// in the runtime folder: every name of the folder (a link, a bind mount) makes the same.
// Empty when the folder is not there.
std::string folderKey(const std::string& folder) {
    struct stat st {};
    if (folder.empty() || ::stat(folder.c_str(), &st) != 0) return {};
    char key[48];
    std::snprintf(key, sizeof key, "-%llx-%llx", static_cast<unsigned long long>(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino));
    return key;
}

// The lock guards the data folder, so every start on one data folder takes the same file,
// whatever runtime folder it was given: "<name>.lock" in the data folder when it is the
// user's alone; else, in the runtime folder when that one is, a file named after the data
// folder. Empty when neither fits.
std::string lockPath(std::string_view gbkName, const LockFolders& folders = {}) {
    if (folders.data.unfit.empty()) return folders.data.path + "/" + lockFileName(gbkName) + ".lock";
    if (folders.runtime.unfit.empty())
        return folders.runtime.path + "/" + lockFileName(gbkName) + folderKey(folders.data.path) + ".lock";
    return {};
}

bool socketAddress(const std::string& path, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Where the holder opens its call channel: "<name>.call" in the runtime folder when it is the
// user's alone, else beside the lock; the second, named after the data folder, when a board
// of another data folder answers at the first. Later starts find the one taken in the lock
// file, so they reach the holder whatever runtime folder they see.
std::vector<std::string> callPaths(std::string_view gbkName, const LockFolders& folders, const std::string& lockFile) {
    const std::string name = lockFileName(gbkName);
    if (folders.runtime.unfit.empty())
        return {folders.runtime.path + "/" + name + ".call",
                folders.runtime.path + "/" + name + folderKey(folders.data.path) + ".call"};
    return {lockFile.substr(0, lockFile.rfind('/') + 1) + name + ".call"};
}

// What the lock file says of the holder's channel: its socket's path on one line, written
// whole by the holder once the channel is open. False when it names none.
bool holdersAddress(const std::string& lockFile, sockaddr_un& address) {
    const int fd = lockFile.empty() ? -1 : ::open(lockFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    char text[sizeof address.sun_path + 1] = {};
    const ssize_t got = ::read(fd, text, sizeof text);
    ::close(fd);
    if (got < 2 || text[got - 1] != '\n') return false;
    const std::string path(text, static_cast<std::size_t>(got - 1));
    const bool named = path.front() == '/' && path.find('\0') == std::string::npos && path.size() > 5 &&
                       path.compare(path.size() - 5, 5, ".call") == 0;
    return named && socketAddress(path, address);
}

// The user of the process at the other end of a connected UNIX socket (-1: unknown).
long peerUser(int fd) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 ? static_cast<long>(peer.uid) : -1;
}

constexpr char kShowYourself = 's';
constexpr char kShown = 'y';
// How long a start waits before it asks again a holder whose queue of calls is full.
constexpr int kQueueFullRetryMs = 20;

// The socket file of this process's call channel, removed when the process ends by its own
// road. A child made by fork copies it but did not make it, hence the maker's id.
std::mutex ownSocketLock;
std::string ownSocket;  // under ownSocketLock
pid_t ownSocketMaker = 0;

void noteOwnSocket(const std::string& path) {
    std::lock_guard guard(ownSocketLock);
    ownSocket = path;
    ownSocketMaker = ::getpid();
}

long long monotonicMs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void removeOwnSocket() {
    std::lock_guard guard(ownSocketLock);
    if (ownSocketMaker == ::getpid() && !ownSocket.empty()) ::unlink(ownSocket.c_str());
    ownSocket.clear();
}

void forgetOwnSocket(const std::string& path) {
    std::lock_guard guard(ownSocketLock);
    if (ownSocket == path) ownSocket.clear();
}

}  // namespace

void exitProcessNow(int code) {
    std::fflush(nullptr);
    removeOwnSocket();
    ::_exit(code);
}

// The listening socket, the calls held until they speak, and a timer for the oldest of
// them, all behind one epoll descriptor that the holder's loop watches.
struct InstanceLock::Channel {
    struct Held {
        int fd;
        long long sinceMs;  // monotonicMs when it was taken
    };
    int listener = -1;
    int watch = -1;
    int timer = -1;
    pid_t maker = ::getpid();
    std::string socketPath;
    std::deque<Held> held;  // oldest first

    ~Channel() {
        while (!held.empty()) drop(0);
        if (listener >= 0) ::close(listener);
        if (timer >= 0) ::close(timer);
        if (watch >= 0) ::close(watch);
        if (maker == ::getpid() && !socketPath.empty()) {
            ::unlink(socketPath.c_str());
            forgetOwnSocket(socketPath);
        }
    }
    bool watchFor(int fd, std::uint32_t events) {
        epoll_event event{};
        event.events = events;
        event.data.fd = fd;
        return ::epoll_ctl(watch, EPOLL_CTL_ADD, fd, &event) == 0;
    }
    void drop(std::size_t at) {
        ::epoll_ctl(watch, EPOLL_CTL_DEL, held[at].fd, nullptr);
        ::close(held[at].fd);
        held.erase(held.begin() + static_cast<std::ptrdiff_t>(at));
    }
    // The timer goes off when the oldest held call's time is up; off with none held.
    void armTimer(long long nowMs) {
        itimerspec when{};
        if (!held.empty()) {
            const long long left = std::max(held.front().sinceMs + kCallWaitMs - nowMs, 1LL);
            when.it_value.tv_sec = static_cast<time_t>(left / 1000);
            when.it_value.tv_nsec = static_cast<long>(left % 1000 * 1000000);
        }
        ::timerfd_settime(timer, 0, &when, nullptr);
    }
};

namespace {

// The desktop time a call carries after its 's' (the caller's start, in decimal digits);
// 0 when it carries none.
std::uint32_t callersTime(const char* digits, std::size_t size) {
    std::uint64_t time = 0;
    if (size == 0 || size > 10) return 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (digits[i] < '0' || digits[i] > '9') return 0;
        time = time * 10 + static_cast<std::uint64_t>(digits[i] - '0');
    }
    return time <= UINT32_MAX ? static_cast<std::uint32_t>(time) : 0;
}

// Whether the call is done with: it asked (answered, `called` set, and `userTime` to the
// time it carried, if any), said something else, hung up, or its time is up. A call that
// has said nothing yet and has time left is not.
bool finishCall(int fd, bool timeUp, bool& called, std::uint32_t& userTime) {
    char asked[16] = {};
    const ssize_t got = ::recv(fd, asked, sizeof asked, MSG_DONTWAIT);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) && !timeUp) return false;
    if (got >= 1 && asked[0] == kShowYourself) {
        called = true;
        if (const std::uint32_t time = callersTime(asked + 1, static_cast<std::size_t>(got - 1)); time != 0)
            userTime = time;
        // A caller that has hung up since asked all the same; the answer goes nowhere.
        if (::send(fd, &kShown, 1, MSG_NOSIGNAL | MSG_DONTWAIT) != 1) {
        }
    }
    return true;
}

}  // namespace

InstanceLock::InstanceLock(std::string_view gbkName) {
    const LockFolders folders;
    path_ = lockPath(gbkName, folders);
    if (!path_.empty()) callPaths_ = callPaths(gbkName, folders, path_);
    if (path_.empty()) {
        failure_ = "no folder of this user alone can hold the single-instance lock:";
        for (const LockFolder* folder : {&folders.data, &folders.runtime})
            failure_ += std::string(" ") + folder->label + " (" + folder->path + ") " + folder->unfit + ";";
        failure_.pop_back();
        return;
    }
    // O_NOFOLLOW: a symlink of that name must not redirect the open.
    const int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        failure_ = "the single-instance lock " + path_ + " cannot be opened: " + std::strerror(errno);
        return;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        heldElsewhere_ = errno == EWOULDBLOCK;
        if (!heldElsewhere_) failure_ = "the single-instance lock " + path_ + " cannot be taken: " + std::strerror(errno);
        ::close(fd);
        return;
    }
    // What a holder that ended said of its channel is no more.
    if (::ftruncate(fd, 0) != 0) {
        // A lock file that keeps it leads later starts to a socket that is gone: no answer.
    }
    fd_ = fd;
}

InstanceLock::~InstanceLock() {
    channel_.reset();  // the socket goes while the lock is still held
    if (fd_ >= 0) ::close(fd_);  // closing releases the flock
}

namespace {

// Whether a process listens at the socket: a board of another data folder that keeps its
// channel in the same runtime folder (a socket left by one that ended refuses the connect).
bool answersAt(const sockaddr_un& address) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool answers = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ||
                         errno == EAGAIN;
    ::close(fd);
    return answers;
}

// A place for the holder's socket among `paths`, the first that is free or holds a socket
// of this user that nobody listens at (left by a holder that ended, removed here); anything
// else of that name (another user's, not a socket) is left alone. False when none is.
bool freeCallAddress(const std::vector<std::string>& paths, sockaddr_un& address) {
    for (const std::string& path : paths) {
        struct stat st {};
        if (!socketAddress(path, address)) continue;
        if (::lstat(address.sun_path, &st) != 0) return true;
        if (!S_ISSOCK(st.st_mode) || st.st_uid != ::getuid() || answersAt(address)) continue;
        ::unlink(address.sun_path);
        return true;
    }
    return false;
}

}  // namespace

int InstanceLock::callChannel() {
    sockaddr_un address{};
    if (channel_) return channel_->watch;
    if (fd_ < 0 || !freeCallAddress(callPaths_, address)) return -1;
    auto channel = std::make_unique<Channel>();
    channel->listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    channel->watch = ::epoll_create1(EPOLL_CLOEXEC);
    channel->timer = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (channel->listener < 0 || channel->watch < 0 || channel->timer < 0) return -1;
    if (::bind(channel->listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return -1;
    channel->socketPath = address.sun_path;
    noteOwnSocket(channel->socketPath);
    if (::listen(channel->listener, 2 * kMostHeldCalls) != 0 || !channel->watchFor(channel->listener, EPOLLIN) ||
        !channel->watchFor(channel->timer, EPOLLIN))
        return -1;
    ::chmod(address.sun_path, 0600);
    // Later starts find the channel through the lock file, in one write with its end of line.
    const std::string said = channel->socketPath + "\n";
    if (::pwrite(fd_, said.data(), said.size(), 0) != static_cast<ssize_t>(said.size())) return -1;
    channel_ = std::move(channel);
    return channel_->watch;
}

bool InstanceLock::takeCalls(std::uint32_t* userTime) {
    std::uint32_t latest = 0;
    if (userTime != nullptr) *userTime = 0;
    if (!channel_) return false;
    Channel& channel = *channel_;
    std::uint64_t expired = 0;
    if (::read(channel.timer, &expired, sizeof expired) < 0) {
        // Not gone off: nothing to clear.
    }
    bool called = false;
    // A burst of callers is taken a bounded number at a time; the rest wait for the next turn.
    for (int n = 0; n < 4 * kMostHeldCalls; ++n) {
        const int call = ::accept4(channel.listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (call < 0) break;
        // Calls of other users are closed unanswered.
        if (peerUser(call) != static_cast<long>(::getuid()) || finishCall(call, false, called, latest)) {
            ::close(call);
            continue;
        }
        if (channel.held.size() >= static_cast<std::size_t>(kMostHeldCalls)) channel.drop(0);
        if (!channel.watchFor(call, EPOLLIN | EPOLLRDHUP)) {
            ::close(call);
            continue;
        }
        channel.held.push_back({call, monotonicMs()});
    }
    const long long now = monotonicMs();
    for (std::size_t i = 0; i < channel.held.size();) {
        const bool timeUp = now - channel.held[i].sinceMs >= kCallWaitMs;
        if (finishCall(channel.held[i].fd, timeUp, called, latest))
            channel.drop(i);
        else
            ++i;
    }
    channel.armTimer(now);
    if (userTime != nullptr) *userTime = latest;
    return called;
}

bool InstanceLock::callHolder(std::string_view gbkName, int timeoutMs, std::uint32_t userTime) {
    sockaddr_un address{};
    if (!holdersAddress(lockPath(gbkName), address)) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // Non-blocking: a holder whose queue of calls is full (a burst of callers it has not
    // taken yet) refuses the connect at once; this start asks again until its time is up,
    // as the holder takes the queue a few calls at a time.
    const long long deadline = monotonicMs() + timeoutMs;
    int connected = -1;
    while ((connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address)) != 0 &&
           errno == EAGAIN && monotonicMs() < deadline)
        ::poll(nullptr, 0, kQueueFullRetryMs);
    char answer = 0;
    pollfd wait{fd, POLLIN, 0};
    const int left = static_cast<int>(std::max(deadline - monotonicMs(), 0LL));
    // Only a holder of this user is told anything: that it is asked, and when.
    const std::string asked = userTime != 0 ? kShowYourself + std::to_string(userTime) : std::string(1, kShowYourself);
    const bool answered = connected == 0 && peerUser(fd) == static_cast<long>(::getuid()) &&
                          ::send(fd, asked.data(), asked.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(asked.size()) &&
                          ::poll(&wait, 1, left) == 1 &&
                          ::recv(fd, &answer, 1, MSG_DONTWAIT) == 1 && answer == kShown;
    ::close(fd);
    return answered;
}

namespace {
std::atomic<std::size_t> heapLimit{0};
}

void* heapAlloc(std::size_t n) {
    const std::size_t limit = heapLimit.load();
    if (n == 0 || (limit != 0 && n > limit)) return nullptr;
    return std::calloc(1, n);
}

void heapFree(void* block) { std::free(block); }

namespace {

// Room for the start's pictures (a dozen window-sized ones at most) and the rest it
// allocates; only what is written becomes resident.
constexpr std::size_t kStartHeapBytes = 24u << 20;
// A block this large is still taken from the heap: the largest picture a window can have.
constexpr int kLargestHeapBlock = 32 << 20;
// Free memory above the heap's top stays until heapCompact gives it back, so that pictures
// freed and made again in a burst of painting reuse their pages.
constexpr int kKeptTopBytes = 64 << 20;

std::mutex startHeapLock;
HeapRange startHeap;  // under startHeapLock

}  // namespace

void prepareStartHeap() {
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock);
    mallopt(M_TRIM_THRESHOLD, kKeptTopBytes);
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto top = [] { return reinterpret_cast<std::uintptr_t>(::sbrk(0)); };
    const std::uintptr_t end = top();
    // Grown once and freed: the free space stays at the top of the heap for what follows,
    // from where the block began (the heap's free top before it) on. Held in a volatile so
    // that the compiler keeps the pair it would otherwise drop.
    void* volatile grown = std::malloc(kStartHeapBytes);
    const auto from = reinterpret_cast<std::uintptr_t>(grown) / page * page;
    std::free(grown);
    const std::uintptr_t to = top() / page * page;
    if (to <= end || from >= end) return;  // the heap could not grow where it is: blocks are mapped
    auto* at = reinterpret_cast<void*>(from);
    if (::madvise(at, to - from, MADV_HUGEPAGE) != 0) return;
    std::lock_guard guard(startHeapLock);
    startHeap = {at, to - from};
#endif
}

HeapRange startHeapRange() {
    std::lock_guard guard(startHeapLock);
    return startHeap;
}

void heapCompact() {
    {
        std::lock_guard guard(startHeapLock);
        // Large pages no more: the system would otherwise gather the heap's scattered pages
        // into large ones while the program is idle, which is memory it does not use.
        if (startHeap.bytes) ::madvise(const_cast<void*>(startHeap.from), startHeap.bytes, MADV_NOHUGEPAGE);
        startHeap = {};
    }
    malloc_trim(0);
}

void setHeapLimitForTesting(std::size_t maxBytes) { heapLimit.store(maxBytes); }

namespace {

// The state letter of /proc/<pid>/stat, 0 when the process is not there.
char processState(int pid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", pid);
    std::FILE* file = std::fopen(path, "re");
    if (file == nullptr) return 0;
    char line[512] = {};
    const std::size_t got = std::fread(line, 1, sizeof line - 1, file);
    std::fclose(file);
    // The command name may hold blanks and parentheses: the state follows the last ")".
    const char* close = nullptr;
    for (std::size_t i = 0; i < got; ++i)
        if (line[i] == ')') close = line + i;
    return (close != nullptr && close + 2 < line + got) ? close[2] : 0;
}

bool processGone(int pid, bool wasParent) {
    if (wasParent && ::getppid() != pid) return true;
    if (::kill(pid, 0) != 0 && errno == ESRCH) return true;
    const char state = processState(pid);
    return state == 0 || state == 'Z' || state == 'X';
}

}  // namespace

bool waitForProcessEnd(int pid, int timeoutMs) {
    if (pid <= 0 || pid == ::getpid()) return false;
    const bool wasParent = ::getppid() == pid;
    for (int waited = 0;; waited += 20) {
        if (processGone(pid, wasParent)) return true;
        if (waited >= timeoutMs) return false;
        ::usleep(20 * 1000);
    }
}

}  // namespace platform
