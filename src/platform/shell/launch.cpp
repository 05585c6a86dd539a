#include "platform/shell/launch.h"

#include "platform/kernel/codepage.h"
#include "platform/kernel/files.h"
#include "platform/kernel/paths.h"
#include "platform/trace.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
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

std::vector<char*> argvPointers(std::vector<std::string>& argv) {
    std::vector<char*> out;
    for (std::string& a : argv) out.push_back(a.data());
    out.push_back(nullptr);
    return out;
}

// Spawns and returns the child's pid, or -1. stdoutFd >= 0 receives the child's output.
pid_t spawn(std::vector<std::string> argv, int stdoutFd) {
    SpawnFileActions fa;
    posix_spawn_file_actions_addopen(&fa.actions, 0, "/dev/null", O_RDONLY, 0);
    if (stdoutFd >= 0) posix_spawn_file_actions_adddup2(&fa.actions, stdoutFd, 1);
    std::vector<char*> ptrs = argvPointers(argv);
    pid_t pid = -1;
    if (posix_spawnp(&pid, ptrs[0], &fa.actions, nullptr, ptrs.data(), environ) != 0) return -1;
    return pid;
}

// A started program is not waited for by the caller; a detached thread reaps it when it
// ends, so that no zombie is left behind.
bool spawnDetached(std::vector<std::string> argv) {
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

}  // namespace

bool startProgram(std::string_view gbkProgram, const std::vector<std::string>& gbkArgs) {
    if (gbkProgram.empty()) return false;
    if (trace::record(trace::kStartProgram, joinForTrace(gbkProgram, gbkArgs))) return true;
    std::vector<std::string> argv;
    const auto program = systemPath(gbkProgram);
    if (!program) return false;
    argv.push_back(*program);
    for (const std::string& a : gbkArgs) {
        const auto arg = gbkToUtf8Strict(a);
        if (!arg) return false;
        argv.push_back(*arg);
    }
    return spawnDetached(std::move(argv));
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
    const std::string folder = parentFolder(gbkFile);
    const auto path = systemPath(folder.empty() ? std::string_view(".") : std::string_view(folder));
    return path && !path->empty() && xdgOpenPath(*path);
}

std::string runAndCapture(const std::vector<std::string>& utf8Argv, int* status) {
    if (status != nullptr) *status = -1;
    if (utf8Argv.empty()) return {};
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return {};
    const pid_t pid = spawn(utf8Argv, fds[1]);
    ::close(fds[1]);
    std::string out;
    if (pid > 0) {
        char chunk[4096];
        for (;;) {
            const ssize_t n = ::read(fds[0], chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            out.append(chunk, static_cast<std::size_t>(n));
        }
    }
    ::close(fds[0]);
    if (pid <= 0) return {};
    int st = 0;
    while (::waitpid(pid, &st, 0) < 0 && errno == EINTR) {
    }
    if (status != nullptr) *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return out;
}

}  // namespace platform
