// The system's processes as /proc lists them, for tests that look at what a program left
// running: each process's id, state letter ('Z' a zombie, 'T' stopped), parent and group.
#pragma once

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

namespace sxtest {

struct ProcessEntry {
    pid_t pid = 0;
    char state = 0;
    pid_t parent = 0;
    pid_t group = 0;
};

// The process's entry, nothing when it is gone. Read with read(2): a process that ends
// between the open and the read makes the read fail (ESRCH), which a stream buffer read
// through an iterator throws.
inline std::optional<ProcessEntry> processEntry(pid_t pid) {
    const int fd = ::open(("/proc/" + std::to_string(pid) + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string stat(4096, '\0');
    const ssize_t n = ::read(fd, stat.data(), stat.size());
    ::close(fd);
    if (n <= 0) return std::nullopt;
    stat.resize(static_cast<std::size_t>(n));
    // After the name, which may hold blanks and brackets: state, parent, process group.
    const std::size_t close = stat.rfind(')');
    ProcessEntry entry{pid};
    int parent = 0, group = 0;
    if (close == std::string::npos ||
        std::sscanf(stat.c_str() + close + 1, " %c %d %d", &entry.state, &parent, &group) != 3)
        return std::nullopt;
    entry.parent = parent, entry.group = group;
    return entry;
}

// The first process for which `match` holds; nothing when none does.
template <class Match>
std::optional<ProcessEntry> findProcess(Match match) {
    for (const auto& dir : std::filesystem::directory_iterator("/proc")) {
        const std::string name = dir.path().filename();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        const auto entry = processEntry(std::stoi(name));
        if (entry && match(*entry)) return entry;
    }
    return std::nullopt;
}

// Whether the process is stopped (by SIGSTOP, say).
inline bool processStopped(pid_t pid) {
    const auto entry = processEntry(pid);
    return entry && entry->state == 'T';
}

// Whether the process runs: it is there and not a zombie.
inline bool processRuns(pid_t pid) {
    const auto entry = processEntry(pid);
    return entry && entry->state != 'Z';
}

}  // namespace sxtest
