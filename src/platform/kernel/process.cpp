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
#include <cstddef>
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

std::uint32_t userTimeFromDigits(std::string_view digits) {
    std::uint64_t time = 0;
    if (digits.empty() || digits.size() > 10) return 0;
    for (const char digit : digits) {
        if (digit < '0' || digit > '9') return 0;
        time = time * 10 + static_cast<std::uint64_t>(digit - '0');
    }
    return time <= UINT32_MAX ? static_cast<std::uint32_t>(time) : 0;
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

// The folder whose lock keeps every start on it to one board: the data folder, whatever
// runtime folder each start sees and whoever else may write it. `unfit` says why there is
// none.
std::string lockFolder(std::string& unfit) {
    std::string folder = systemPath(runDirectory()).value_or("");
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    struct stat st {};
    if (folder.empty())
        unfit = "is not set";
    else if (folder.front() != '/')
        unfit = "is not an absolute path";
    else if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        unfit = "is not a folder";
    return folder;
}

// A link never redirects the open; a FIFO planted at the name never blocks it.
int openLockFile(const std::string& path, int flags) {
    return ::open(path.c_str(), flags | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK, 0600);
}

// Whether what stands at the lock's name is a file of this user's: in a folder that others
// can write, another user's file (or a link to one) would let them hold the board's place, or
// listen where its later starts call.
bool usersOwnFile(const struct stat& st) { return S_ISREG(st.st_mode) && st.st_uid == ::getuid(); }

// The channel's name, from the lock file's identity: every start that opens the lock file of
// one data folder finds it, and it needs no file, so a full disk cannot keep it from later
// starts. An abstract socket, gone with the last process that holds it.
std::string channelNameOf(int lockFd, std::string_view gbkName) {
    struct stat st {};
    if (::fstat(lockFd, &st) != 0 || !usersOwnFile(st)) return {};
    char identity[48];
    std::snprintf(identity, sizeof identity, "-%llx-%llx.call", static_cast<unsigned long long>(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino));
    // Room in the address for the identity whatever the product's name.
    return lockFileName(gbkName).substr(0, 60) + identity;
}

// The address of an abstract socket: a nul, then the name, its length exact.
socklen_t channelAddress(const std::string& name, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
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

long long monotonicMs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

void exitProcessNow(int code) {
    std::fflush(nullptr);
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
    std::deque<Held> held;  // oldest first

    ~Channel() {
        while (!held.empty()) drop(0);
        if (listener >= 0) ::close(listener);
        if (timer >= 0) ::close(timer);
        if (watch >= 0) ::close(watch);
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

// Whether the call is done with: it asked (answered, `called` set, and `userTime` to the
// time it carried, if any), said something else, hung up, or its time is up. A call that
// has said nothing yet and has time left is not.
bool finishCall(int fd, bool timeUp, bool& called, std::uint32_t& userTime) {
    char asked[16] = {};
    const ssize_t got = ::recv(fd, asked, sizeof asked, MSG_DONTWAIT);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) && !timeUp) return false;
    if (got >= 1 && asked[0] == kShowYourself) {
        called = true;
        if (const std::uint32_t time = userTimeFromDigits({asked + 1, static_cast<std::size_t>(got - 1)}); time != 0)
            userTime = time;
        // A caller that has hung up since asked all the same; the answer goes nowhere.
        if (::send(fd, &kShown, 1, MSG_NOSIGNAL | MSG_DONTWAIT) != 1) {
        }
    }
    return true;
}

}  // namespace

InstanceLock::InstanceLock(std::string_view gbkName) : name_(gbkName) {
    std::string unfit;
    const std::string folder = lockFolder(unfit);
    if (!unfit.empty()) {
        failure_ = "the data folder (" + folder + ") " + unfit + ": it can hold no single-instance lock";
        return;
    }
    path_ = folder + "/" + lockFileName(gbkName) + ".lock";
    const int fd = openLockFile(path_, O_RDWR | O_CREAT);
    const int error = errno;
    struct stat st {};
    const bool seen = fd >= 0 ? ::fstat(fd, &st) == 0 : ::lstat(path_.c_str(), &st) == 0;
    if (seen && (S_ISLNK(st.st_mode) || st.st_uid != ::getuid())) {
        notTheUsers_ = true;
        failure_ = "the single-instance lock " + path_ +
                   (S_ISLNK(st.st_mode) ? " is a link" : " belongs to another user") +
                   ", not a file of this user's";
    } else if (fd < 0) {
        failure_ = "the single-instance lock " + path_ + " cannot be opened: " + std::strerror(error);
    } else if (!usersOwnFile(st)) {
        failure_ = "the single-instance lock " + path_ + " is not a file";
    } else if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        heldElsewhere_ = errno == EWOULDBLOCK;
        if (!heldElsewhere_) failure_ = "the single-instance lock " + path_ + " cannot be taken: " + std::strerror(errno);
    } else {
        fd_ = fd;
        return;
    }
    if (fd >= 0) ::close(fd);
}

InstanceLock::~InstanceLock() {
    channel_.reset();  // the socket goes while the lock is still held
    if (fd_ >= 0) ::close(fd_);  // closing releases the flock
}

int InstanceLock::callChannel() {
    if (channel_) return channel_->watch;
    const std::string name = fd_ >= 0 ? channelNameOf(fd_, name_) : std::string();
    if (name.empty()) return -1;
    auto channel = std::make_unique<Channel>();
    channel->listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    channel->watch = ::epoll_create1(EPOLL_CLOEXEC);
    channel->timer = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (channel->listener < 0 || channel->watch < 0 || channel->timer < 0) return -1;
    sockaddr_un address{};
    const socklen_t size = channelAddress(name, address);
    if (::bind(channel->listener, reinterpret_cast<const sockaddr*>(&address), size) != 0 ||
        ::listen(channel->listener, 2 * kMostHeldCalls) != 0 || !channel->watchFor(channel->listener, EPOLLIN) ||
        !channel->watchFor(channel->timer, EPOLLIN))
        return -1;
    channel_ = std::move(channel);
    return channel_->watch;
}

std::string InstanceLock::channelName(std::string_view gbkName) {
    std::string unfit;
    const std::string folder = lockFolder(unfit);
    if (!unfit.empty()) return {};
    const int fd = openLockFile(folder + "/" + lockFileName(gbkName) + ".lock", O_RDONLY);
    if (fd < 0) return {};
    std::string name = channelNameOf(fd, gbkName);
    ::close(fd);
    return name;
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
    const std::string name = channelName(gbkName);
    if (name.empty()) return false;
    sockaddr_un address{};
    const socklen_t size = channelAddress(name, address);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // Non-blocking: a holder whose queue of calls is full (a burst of callers it has not
    // taken yet) refuses the connect at once; this start asks again until its time is up,
    // as the holder takes the queue a few calls at a time.
    const long long deadline = monotonicMs() + timeoutMs;
    int connected = -1;
    while ((connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), size)) != 0 &&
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
