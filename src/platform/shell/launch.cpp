#include "platform/shell/launch.h"

#include "platform/kernel/codepage.h"
#include "platform/kernel/files.h"
#include "platform/kernel/paths.h"
#include "platform/trace.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <future>
#include <mutex>
#include <optional>
#include <sstream>
#include <system_error>
#include <thread>

extern char** environ;

namespace platform {

namespace {

struct SpawnFileActions {
    posix_spawn_file_actions_t actions{};
    SpawnFileActions() { posix_spawn_file_actions_init(&actions); }
    ~SpawnFileActions() { posix_spawn_file_actions_destroy(&actions); }
    SpawnFileActions(const SpawnFileActions&) = delete;
    SpawnFileActions& operator=(const SpawnFileActions&) = delete;
};

// The signals that end a program which the board keeps ignored: SIGHUP and SIGINT found
// so, which it was started with (`nohup`, a shell's background job) and so leaves ignored
// (PostEndSignalsTo). Every program it starts keeps them ignored too, as whoever started the
// board asked: the update that a `nohup` board started goes on after the logout, as that
// board does. The ones the board catches go back to their default action at the child's exec.
sigset_t endSignalsKeptIgnored() {
    sigset_t kept;
    sigemptyset(&kept);
    for (int number : {SIGHUP, SIGINT}) {
        struct sigaction current {};
        if (::sigaction(number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) sigaddset(&kept, number);
    }
    return kept;
}

// A child gets the signals that end a program at their default action but for those kept
// ignored (endSignalsKeptIgnored); SIGTERM, which the board always catches, at its default.
struct SpawnEndSignalsByDefault {
    posix_spawnattr_t attributes{};
    SpawnEndSignalsByDefault() {
        posix_spawnattr_init(&attributes);
        const sigset_t kept = endSignalsKeptIgnored();
        sigset_t byDefault;
        sigemptyset(&byDefault);
        for (int number : {SIGTERM, SIGHUP, SIGINT})
            if (!sigismember(&kept, number)) sigaddset(&byDefault, number);
        posix_spawnattr_setsigdefault(&attributes, &byDefault);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnEndSignalsByDefault() { posix_spawnattr_destroy(&attributes); }
    SpawnEndSignalsByDefault(const SpawnEndSignalsByDefault&) = delete;
    SpawnEndSignalsByDefault& operator=(const SpawnEndSignalsByDefault&) = delete;
};

std::vector<char*> argvPointers(std::vector<std::string>& argv) {
    std::vector<char*> out;
    for (std::string& a : argv) out.push_back(a.data());
    out.push_back(nullptr);
    return out;
}

// The program's environment for a child, without this program's own launch id: a child
// that showed a window with it (a browser, the updated version) would be placed as this
// program's start, behind the board, and end a launch feedback that is not its own.
std::vector<char*> childEnvironment() {
    constexpr std::string_view kLaunchId = "DESKTOP_STARTUP_ID=";
    std::vector<char*> out;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
        if (!std::string_view(*entry).starts_with(kLaunchId)) out.push_back(*entry);
    out.push_back(nullptr);
    return out;
}

// The value of the environment's `name=`, empty when it is not there.
std::string_view environmentValue(const std::vector<std::string>& entries, std::string_view name) {
    for (const std::string& e : entries)
        if (e.size() > name.size() && e.starts_with(name) && e[name.size()] == '=') return std::string_view(e).substr(name.size() + 1);
    return {};
}

bool namesUtf8(std::string_view locale) {
    std::string lower(locale);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos;
}

}  // namespace

// A child given UTF-8 arguments reads them in the character set of its locale. Where the
// environment names none (a bare system with no LANG) or one that is not UTF-8 (a GBK
// locale), zenity turned the titles down ("This option is not available") and every dialog
// was cancelled at once: the child's character type is made UTF-8 (C.UTF-8, which the C
// library always has), the language of its messages left as it was.
std::vector<std::string> utf8ChildEnvironment(std::vector<std::string> entries) {
    const std::string_view all = environmentValue(entries, "LC_ALL");
    const std::string_view ctype = !all.empty() ? all : environmentValue(entries, "LC_CTYPE");
    const std::string_view effective = !ctype.empty() ? ctype : environmentValue(entries, "LANG");
    if (namesUtf8(effective)) return entries;
    const std::string language = all.empty() ? std::string() : "LANG=" + std::string(all);
    std::erase_if(entries, [&](const std::string& e) {
        return e.starts_with("LC_ALL=") || e.starts_with("LC_CTYPE=") || (!language.empty() && e.starts_with("LANG="));
    });
    if (!language.empty()) entries.push_back(language);
    entries.push_back("LC_CTYPE=C.UTF-8");
    return entries;
}

namespace {

// Spawns and returns the child's pid, or -1. stdoutFd >= 0 receives the child's output.
pid_t spawn(std::vector<std::string> argv, int stdoutFd) {
    SpawnFileActions fa;
    posix_spawn_file_actions_addopen(&fa.actions, 0, "/dev/null", O_RDONLY, 0);
    if (stdoutFd >= 0) posix_spawn_file_actions_adddup2(&fa.actions, stdoutFd, 1);
    std::vector<char*> ptrs = argvPointers(argv);
    std::vector<char*> environment = childEnvironment();
    const SpawnEndSignalsByDefault signals;
    pid_t pid = -1;
    if (posix_spawnp(&pid, ptrs[0], &fa.actions, &signals.attributes, ptrs.data(), environment.data()) != 0)
        return -1;
    return pid;
}

std::mutex& launcherMutex() {
    static std::mutex* m = new std::mutex;
    return *m;
}

ProgramLauncher& launcher() {
    static ProgramLauncher* l = new ProgramLauncher;
    return *l;
}

// A started program is not waited for by the caller; a detached thread reaps it when it
// ends, so that no zombie is left behind. Its id is given to no one: once it is reaped,
// the id may be another process's.
bool spawnDetached(std::vector<std::string> argv) {
    ProgramLauncher installed;
    {
        std::lock_guard lock(launcherMutex());
        installed = launcher();
    }
    if (installed) return installed(argv);
    const pid_t pid = spawn(std::move(argv), -1);
    if (pid < 0) return false;
    std::thread([pid] {
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

std::string joinForTrace(std::string_view program, const std::vector<std::string>& args) {
    std::string text(program);
    for (const std::string& a : args) {
        text.push_back(' ');
        text.append(a);
    }
    return text;
}

bool xdgOpenAddress(const std::string& utf8Address) { return spawnDetached({"xdg-open", utf8Address}); }

// A relative path gets "./" so that a name starting with "-" is never taken for an option,
// and a folder named like "a://b" is never taken for an address.
bool xdgOpenPath(const std::string& utf8Path) {
    return spawnDetached({"xdg-open", utf8Path.front() == '/' ? utf8Path : "./" + utf8Path});
}

// The argument vector (UTF-8) of a program and its arguments (GBK); nothing when one of
// them cannot be converted.
std::optional<std::vector<std::string>> programArgv(std::string_view gbkProgram,
                                                    const std::vector<std::string>& gbkArgs) {
    std::vector<std::string> argv;
    const auto program = systemPath(gbkProgram);
    if (!program) return std::nullopt;
    argv.push_back(*program);
    for (const std::string& a : gbkArgs) {
        const auto arg = gbkToUtf8Strict(a);
        if (!arg) return std::nullopt;
        argv.push_back(*arg);
    }
    return argv;
}

}  // namespace

bool startProgram(std::string_view gbkProgram, const std::vector<std::string>& gbkArgs) {
    if (gbkProgram.empty()) return false;
    if (trace::record(trace::kStartProgram, joinForTrace(gbkProgram, gbkArgs))) return true;
    auto argv = programArgv(gbkProgram, gbkArgs);
    return argv && spawnDetached(std::move(*argv));
}

bool isWebAddress(std::string_view gbkAddress) {
    const auto starts = [&](std::string_view scheme) {
        if (gbkAddress.size() <= scheme.size()) return false;
        for (std::size_t i = 0; i < scheme.size(); ++i) {
            char c = gbkAddress[i];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (c != scheme[i]) return false;
        }
        return true;
    };
    return starts("http://") || starts("https://");
}

bool openAddress(std::string_view gbkAddress) {
    if (!isWebAddress(gbkAddress)) return false;
    if (trace::record(trace::kOpenAddress, gbkAddress)) return true;
    const auto utf8 = gbkToUtf8Strict(gbkAddress);
    return utf8 && xdgOpenAddress(*utf8);
}

bool openFolder(std::string_view gbkFolder) {
    if (!isFolder(gbkFolder)) return false;
    if (trace::record(trace::kOpenFolder, gbkFolder)) return true;
    const auto path = systemPath(gbkFolder);
    return path && !path->empty() && xdgOpenPath(*path);
}

bool showInFolder(std::string_view gbkFile) {
    if (!pathExists(gbkFile)) return false;
    if (trace::record(trace::kShowInFolder, gbkFile)) return true;
    // The folder keeps its separator when it is a root ("/a.mp3" lies in "/").
    std::string folder = parentFolder(gbkFile);
    if (folder.empty()) folder = std::string(gbkFile.substr(0, fileNameStart(gbkFile)));
    const auto path = systemPath(folder.empty() ? std::string_view(".") : std::string_view(folder));
    return path && !path->empty() && xdgOpenPath(*path);
}

void setProgramLauncher(ProgramLauncher l) {
    std::lock_guard lock(launcherMutex());
    launcher() = std::move(l);
}

namespace {

// Everything the child writes until it closes its output; closes the descriptor.
std::string readToEnd(int fd) {
    std::string out;
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        out.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return out;
}

int reap(pid_t pid) {
    int st = 0;
    while (::waitpid(pid, &st, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// The process handles, called directly: the C library's declarations of them cannot be
// included from C++ in every version.
int openProcessHandle(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0u)); }

bool signalThroughHandle(int pidfd, int number) {
    return ::syscall(SYS_pidfd_send_signal, pidfd, number, nullptr, 0u) == 0;
}

// Collects a held program's end through its handle and closes the handle.
void reapAndClose(int pidfd) {
    siginfo_t info{};
    while (::waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(pidfd), &info, WEXITED) < 0 && errno == EINTR) {
    }
    ::close(pidfd);
}

std::atomic<CapturedChildPause> capturedChildPause{CapturedChildPause::None};

// In a child before its exec: every signal has its default action and none is blocked, as in
// a program started afresh, but for the end signals the board keeps ignored (`keptIgnored`,
// endSignalsKeptIgnored), which stay so (async-signal-safe calls only).
void takeDefaultSignalActions(const sigset_t& keptIgnored) {
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    ::sigemptyset(&byDefault.sa_mask);
    for (int number = 1; number < NSIG; ++number) {
        if (number != SIGKILL && number != SIGSTOP && ::sigismember(&keptIgnored, number) != 1)
            ::sigaction(number, &byDefault, nullptr);
    }
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

// The file a program name stands for, found along PATH as the shell finds it when it names
// no folder; empty when there is none.
std::string programFile(const std::string& name) {
    const auto runnable = [](const std::string& path) {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
    };
    if (name.find('/') != std::string::npos) return runnable(name) ? name : std::string();
    const char* path = std::getenv("PATH");
    const std::string_view folders = path != nullptr && *path != '\0' ? path : "/usr/local/bin:/usr/bin:/bin";
    for (std::size_t at = 0; at <= folders.size();) {
        std::size_t end = folders.find(':', at);
        if (end == std::string_view::npos) end = folders.size();
        const std::string folder(folders.substr(at, end - at));
        const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
        if (!name.empty() && runnable(candidate)) return candidate;
        at = end + 1;
    }
    return {};
}

// Forks a child tied to the calling thread: the kernel sends it SIGTERM when that thread
// ends, the process killed with it (PR_SET_PDEATHSIG belongs to the thread that forked). Its
// standard input and error are /dev/null, its output stdoutFd. A starter that died before
// the tie was made is seen in the child's parent no longer being it. The child's pid, or -1
// when the program could not be run.
pid_t spawnTied(const std::vector<std::string>& utf8Argv, int stdoutFd) {
    const std::string program = programFile(utf8Argv.front());
    if (program.empty()) return -1;
    std::vector<std::string> argv = utf8Argv;
    std::vector<char*> ptrs = argvPointers(argv);
    std::vector<std::string> entries;
    for (char* e : childEnvironment())
        if (e) entries.emplace_back(e);
    entries = utf8ChildEnvironment(std::move(entries));
    std::vector<char*> environment = argvPointers(entries);
    // The exec's failure comes back on this pipe; its success closes it.
    int failure[2];
    if (::pipe2(failure, O_CLOEXEC) != 0) return -1;
    const pid_t starter = ::getpid();
    const CapturedChildPause pause = capturedChildPause.load();
    const sigset_t keptIgnored = endSignalsKeptIgnored();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only calls that are safe after a fork of a process with threads, up to the exec.
        // The SIGTERM of the tie must end the child from the moment the tie is made: the
        // starter's handlers and blocked signals, inherited, would have it go on to the exec.
        takeDefaultSignalActions(keptIgnored);
        if (pause == CapturedChildPause::BeforeTie) ::raise(SIGSTOP);
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != starter) ::_exit(127);
        if (pause == CapturedChildPause::AfterTie) ::raise(SIGSTOP);
        const int none = ::open("/dev/null", O_RDWR);
        if (none < 0 || ::dup2(none, 0) < 0 || ::dup2(stdoutFd, 1) < 0 || ::dup2(none, 2) < 0) ::_exit(127);
        if (none > 2) ::close(none);
        ::execve(program.c_str(), ptrs.data(), environment.data());
        const int error = errno;
        if (::write(failure[1], &error, sizeof error) < 0) {
            // The starter learns of the failure from the exit status alone.
        }
        ::_exit(127);
    }
    ::close(failure[1]);
    int error = 0;
    ssize_t got = -1;
    while (pid > 0 && (got = ::read(failure[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    ::close(failure[0]);
    if (pid < 0) return -1;
    if (got != 0) {
        reap(pid);
        return -1;
    }
    return pid;
}

// Spawns with the child's output on a pipe: the pid and the reading end, or -1. A tied child
// ends with the calling thread (spawnTied).
pid_t spawnWithOutput(const std::vector<std::string>& utf8Argv, int* readFd, bool tied = false) {
    int fds[2];
    if (utf8Argv.empty() || ::pipe2(fds, O_CLOEXEC) != 0) return -1;
    const pid_t pid = tied ? spawnTied(utf8Argv, fds[1]) : spawn(utf8Argv, fds[1]);
    ::close(fds[1]);
    if (pid <= 0) {
        ::close(fds[0]);
        return -1;
    }
    *readFd = fds[0];
    return pid;
}

}  // namespace

std::string runAndCapture(const std::vector<std::string>& utf8Argv, int* status) {
    if (status != nullptr) *status = -1;
    int fd = -1;
    const pid_t pid = spawnWithOutput(utf8Argv, &fd);
    if (pid < 0) return {};
    std::string out = readToEnd(fd);
    const int st = reap(pid);
    if (status != nullptr) *status = st;
    return out;
}

std::string runAndCaptureWithin(const std::vector<std::string>& utf8Argv, int timeoutMs, std::size_t maxBytes,
                                int* status) {
    if (status != nullptr) *status = -1;
    int fd = -1;
    const pid_t pid = spawnWithOutput(utf8Argv, &fd);
    if (pid < 0) return {};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string out;
    bool ended = false;
    while (!ended && out.size() <= maxBytes) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd ready{fd, POLLIN, 0};
        const int polled = ::poll(&ready, 1, static_cast<int>(left.count()));
        if (polled < 0 && errno == EINTR) continue;
        if (polled <= 0) break;
        char chunk[4096];
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ended = true;
        } else {
            out.append(chunk, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    // The output closed, but the program may go on: only a program that ends by the
    // deadline has a status; one still running is killed.
    if (ended) {
        while (std::chrono::steady_clock::now() < deadline) {
            int raw = 0;
            if (::waitpid(pid, &raw, WNOHANG) == pid) {
                if (status != nullptr) *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
                return out;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    ::kill(pid, SIGKILL);
    reap(pid);
    return out;
}

struct CapturedProgram::State {
    std::mutex mutex;
    pid_t pid = -1;
    bool ended = false;
};

bool CapturedProgram::running() const {
    std::lock_guard lock(state_->mutex);
    return !state_->ended;
}

int CapturedProgram::pid() const {
    std::lock_guard lock(state_->mutex);
    return state_->ended ? 0 : state_->pid;
}

void CapturedProgram::stop() {
    std::lock_guard lock(state_->mutex);
    if (!state_->ended) ::kill(state_->pid, SIGTERM);
}

// The child is started by the thread that reads it and reaps it, which lives as long as the
// child does: the child is tied to it (spawnTied) and ends when the process does, even killed.
std::shared_ptr<CapturedProgram> startCapture(std::vector<std::string> utf8Argv,
                                              std::function<void(int status, std::string output)> ended) {
    if (utf8Argv.empty()) return nullptr;
    auto program = std::make_shared<CapturedProgram>();
    program->state_ = std::make_shared<CapturedProgram::State>();
    std::promise<pid_t> started;
    std::future<pid_t> startedPid = started.get_future();
    try {
        std::thread([state = program->state_, argv = std::move(utf8Argv), ended = std::move(ended),
                     started = std::move(started)]() mutable {
            int fd = -1;
            const pid_t pid = spawnWithOutput(argv, &fd, true);
            {
                std::lock_guard lock(state->mutex);
                state->pid = pid;
                state->ended = pid < 0;
            }
            started.set_value(pid);
            if (pid < 0) return;
            std::string out = readToEnd(fd);
            // Seen ended but not yet reaped: the id cannot be reused while stop() looks at it.
            siginfo_t info{};
            while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
            }
            {
                std::lock_guard lock(state->mutex);
                state->ended = true;
            }
            const int status = reap(pid);
            if (ended) ended(status, std::move(out));
        }).detach();
    } catch (const std::system_error&) {
        return nullptr;
    }
    if (startedPid.get() < 0) return nullptr;
    return program;
}

void pauseCapturedChildrenForTesting(CapturedChildPause where) { capturedChildPause = where; }

std::unique_ptr<HeldProgram> startHeldProgram(std::string_view gbkProgram, const std::vector<std::string>& gbkArgs) {
    if (gbkProgram.empty()) return nullptr;
    if (trace::record(trace::kStartProgram, joinForTrace(gbkProgram, gbkArgs))) return nullptr;
    auto argv = programArgv(gbkProgram, gbkArgs);
    if (!argv) return nullptr;
    const pid_t pid = spawn(std::move(*argv), -1);
    if (pid < 0) return nullptr;
    // This process reaps only the children it names, so the id is still the child's here,
    // ended or not, and the handle is to the child.
    const int pidfd = openProcessHandle(pid);
    if (pidfd < 0) {
        ::kill(pid, SIGKILL);
        reap(pid);
        return nullptr;
    }
    return std::unique_ptr<HeldProgram>(new HeldProgram(pid, pidfd));
}

HeldProgram::~HeldProgram() {
    if (waitForEnd(0)) {
        reapAndClose(pidfd_);
        return;
    }
    // Let go while it runs: a thread of its own reaps it when it ends, so that no zombie
    // is left behind. Nothing signals it any more.
    try {
        std::thread([pidfd = pidfd_] { reapAndClose(pidfd); }).detach();
    } catch (const std::system_error&) {
        ::close(pidfd_);
    }
}

bool HeldProgram::waitForEnd(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // The handle turns readable when the program ends.
        pollfd ended{pidfd_, POLLIN, 0};
        const int polled = ::poll(&ended, 1, static_cast<int>(std::max<long long>(left.count(), 0)));
        if (polled > 0) return true;
        if (polled == 0 || errno != EINTR) return false;
    }
}

bool HeldProgram::signal(int number) {
    if (waitForEnd(0)) return false;
    return signalThroughHandle(pidfd_, number);
}

bool HeldProgram::askToEnd() { return signal(SIGTERM); }

bool HeldProgram::kill() { return signal(SIGKILL); }

long long HeldProgram::processorTime() const {
    // Unreaped, the id in /proc is still this program's.
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The fields after the name, which may hold blanks and brackets: the state first, then
    // ten more, then the time in user mode and in the kernel.
    const std::size_t nameEnd = text.rfind(')');
    if (nameEnd == std::string::npos) return -1;
    std::istringstream fields(text.substr(nameEnd + 1));
    std::string skipped;
    for (int i = 0; i < 11 && fields >> skipped;) ++i;
    long long user = 0, kernel = 0;
    if (!(fields >> user >> kernel)) return -1;
    return user + kernel;
}

}  // namespace platform
