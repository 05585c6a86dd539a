#include "platform/kernel/process.h"

#include "platform/kernel/paths.h"

#include <fcntl.h>
#include <malloc.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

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

InstanceLock::InstanceLock(std::string_view gbkName) {
    const std::string name = lockFileName(gbkName);
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat st {};
    if (runtime != nullptr && *runtime == '/' && ::stat(runtime, &st) == 0 && S_ISDIR(st.st_mode)) {
        path_ = std::string(runtime) + "/" + name + ".lock";
    } else {
        path_ = "/tmp/" + name + "-" + std::to_string(::getuid()) + ".lock";
    }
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
    if (fd_ >= 0) ::close(fd_);  // closing releases the flock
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

void heapCompact() { malloc_trim(0); }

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
