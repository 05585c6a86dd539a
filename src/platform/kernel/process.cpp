#include "platform/kernel/process.h"

#include "platform/kernel/paths.h"

#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <atomic>
#include <cstdint>
#include <mutex>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

int currentProcessId() { return static_cast<int>(::getpid()); }

bool terminateProcess(int pid) { return pid > 0 && ::kill(pid, SIGKILL) == 0; }

void checkLeaksNow() {
#if defined(__SANITIZE_ADDRESS__)
    __lsan_do_leak_check();
#endif
}

void exitProcessNow(int code) {
    std::fflush(nullptr);
    ::_exit(code);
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

// "<name>.lock" in the per-user runtime folder, else "<name>-<uid>.lock" in /tmp.
std::string lockPath(std::string_view gbkName) {
    const std::string name = lockFileName(gbkName);
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat st {};
    if (runtime != nullptr && *runtime == '/' && ::stat(runtime, &st) == 0 && S_ISDIR(st.st_mode))
        return std::string(runtime) + "/" + name + ".lock";
    return "/tmp/" + name + "-" + std::to_string(::getuid()) + ".lock";
}

// The call channel's address beside the lock file; false when the path does not fit one.
bool callAddress(const std::string& lockFile, sockaddr_un& address) {
    const std::string path = lockFile.substr(0, lockFile.size() - 5) + ".call";
    address = {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// The user of the process at the other end of a connected UNIX socket (-1: unknown).
long peerUser(int fd) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 ? static_cast<long>(peer.uid) : -1;
}

constexpr char kShowYourself = 's';
constexpr char kShown = 'y';

}  // namespace

InstanceLock::InstanceLock(std::string_view gbkName) {
    path_ = lockPath(gbkName);
    // O_NOFOLLOW: in the shared /tmp a planted symlink must not redirect the open.
    const int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        heldElsewhere_ = errno == EWOULDBLOCK;
        ::close(fd);
        return;
    }
    fd_ = fd;
}

InstanceLock::~InstanceLock() {
    sockaddr_un address{};
    if (channel_ >= 0) {
        ::close(channel_);
        if (callAddress(path_, address)) ::unlink(address.sun_path);
    }
    if (fd_ >= 0) ::close(fd_);  // closing releases the flock
}

int InstanceLock::callChannel() {
    sockaddr_un address{};
    if (channel_ >= 0 || fd_ < 0 || !callAddress(path_, address)) return channel_;
    // Only the holder gets here, so a socket left by a holder that ended is stale; anything
    // else of that name (another user's, not a socket) is left alone and there is no channel.
    struct stat st {};
    if (::lstat(address.sun_path, &st) == 0) {
        if (!S_ISSOCK(st.st_mode) || st.st_uid != ::getuid()) return -1;
        ::unlink(address.sun_path);
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 4) != 0) {
        ::close(fd);
        return -1;
    }
    ::chmod(address.sun_path, 0600);
    channel_ = fd;
    return channel_;
}

bool InstanceLock::takeCalls() {
    bool called = false;
    for (;;) {
        const int call = channel_ >= 0 ? ::accept4(channel_, nullptr, nullptr, SOCK_CLOEXEC) : -1;
        if (call < 0) return called;
        char asked = 0;
        // A call of this user that says what it wants is answered; any other is only closed.
        pollfd wait{call, POLLIN, 0};
        if (peerUser(call) == static_cast<long>(::getuid()) && ::poll(&wait, 1, 200) == 1 &&
            ::read(call, &asked, 1) == 1 && asked == kShowYourself) {
            called = true;
            if (::write(call, &kShown, 1) != 1) {
                // The caller is gone: it asked all the same.
            }
        }
        ::close(call);
    }
}

bool InstanceLock::callHolder(std::string_view gbkName, int timeoutMs) {
    sockaddr_un address{};
    if (!callAddress(lockPath(gbkName), address)) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    char answer = 0;
    pollfd wait{fd, POLLIN, 0};
    // Only a holder of this user is told anything, and only the one byte.
    const bool answered = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                          peerUser(fd) == static_cast<long>(::getuid()) && ::write(fd, &kShowYourself, 1) == 1 &&
                          ::poll(&wait, 1, timeoutMs) == 1 && ::read(fd, &answer, 1) == 1 && answer == kShown;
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
