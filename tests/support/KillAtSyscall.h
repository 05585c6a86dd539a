// A step that dies part-way: it runs in a traced child process, which is killed at its n-th
// system-call stop (an entry or an exit). Run with n = 0, 1, 2... until it finishes, it is
// killed once at every system call it makes.
#pragma once

#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace sxtest {

enum class Outcome { Killed, Finished, Failed };

// Killed when the child was killed at stop `stopIndex`; Finished when `step` ended first and
// answered true; Failed otherwise.
inline Outcome runAndKillAt(const std::function<bool()>& step, int stopIndex) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        ::raise(SIGSTOP);
        ::_exit(step() ? 0 : 1);
    }
    if (child < 0) return Outcome::Failed;
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFSTOPPED(status)) return Outcome::Failed;
    for (int stop = 0; stop < stopIndex; ++stop) {
        ::ptrace(PTRACE_SYSCALL, child, nullptr, nullptr);
        ::waitpid(child, &status, 0);
        if (WIFEXITED(status)) return WEXITSTATUS(status) == 0 ? Outcome::Finished : Outcome::Failed;
        if (WIFSIGNALED(status)) return Outcome::Failed;
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    return Outcome::Killed;
}

}  // namespace sxtest
