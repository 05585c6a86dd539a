#include "platform/kernel/process.h"

#include <malloc.h>
#include <signal.h>
#include <sys/mman.h>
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

namespace platform {

int currentProcessId() { return static_cast<int>(::getpid()); }

bool terminateProcess(int pid) { return pid > 0 && ::kill(pid, SIGKILL) == 0; }
bool askProcessToEnd(int pid) { return pid > 0 && ::kill(pid, SIGTERM) == 0; }

void checkLeaksNow() {
#if defined(__SANITIZE_ADDRESS__)
    __lsan_do_leak_check();
#endif
}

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

void exitProcessNow(int code) {
    std::fflush(nullptr);
    ::_exit(code);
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
