// A save that dies part-way: the save runs in a traced child process, which is killed at
// its stopIndex-th system-call stop (an entry or an exit). Tests run it for every index in
// turn, from the first to the one where the save ends by itself.
#pragma once

#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace sxtest {

enum class KillOutcome { Killed, Finished, Failed };

// Finished when the save ended by itself (with success) before the stop; Failed when it
// ended otherwise or could not be traced.
inline KillOutcome runAndKillAt(const std::function<bool()>& save, int stopIndex) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        ::raise(SIGSTOP);
        ::_exit(save() ? 0 : 1);
    }
    if (child < 0) return KillOutcome::Failed;
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFSTOPPED(status)) return KillOutcome::Failed;
    for (int stop = 0; stop < stopIndex; ++stop) {
        ::ptrace(PTRACE_SYSCALL, child, nullptr, nullptr);
        ::waitpid(child, &status, 0);
        if (WIFEXITED(status)) return WEXITSTATUS(status) == 0 ? KillOutcome::Finished : KillOutcome::Failed;
        if (WIFSIGNALED(status)) return KillOutcome::Failed;
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    return KillOutcome::Killed;
}

}  // namespace sxtest
