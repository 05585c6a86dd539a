// A save that dies part-way: the save runs in a traced child process, which is killed at
// its stopIndex-th stop at a system call that can change a file (its entry, before the call
// runs, or its exit, after). Tests run it for every index in turn, from the first to the one
// where the save ends by itself.
//
// Only those calls stop the child (a seccomp filter hands them to the tracer): a kill at any
// other call leaves the files as a kill at the stop before it does, and the sanitizers' and
// the allocator's own calls (memory maps, clocks, locks) made the walk through every stop,
// taken anew for each index, many times longer than the save, and far longer again on a
// loaded machine, where each stop waits for a processor twice.
#pragma once

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace sxtest {

enum class KillOutcome { Killed, Finished, Failed };

namespace detail {

// The filter the child puts on itself: the calls that can change a file go to the tracer,
// the others run. On another architecture than the one the list is for, every call goes to
// the tracer.
inline bool traceFileCalls() {
#if defined(__x86_64__)
    static const int calls[] = {
        SYS_open, SYS_openat, SYS_creat, SYS_write, SYS_pwrite64, SYS_writev, SYS_pwritev, SYS_pwritev2,
        SYS_rename, SYS_renameat, SYS_renameat2, SYS_link, SYS_linkat, SYS_symlink, SYS_symlinkat, SYS_unlink,
        SYS_unlinkat, SYS_mkdir, SYS_mkdirat, SYS_rmdir, SYS_truncate, SYS_ftruncate, SYS_fallocate,
        SYS_copy_file_range, SYS_sendfile, SYS_splice, SYS_chmod, SYS_fchmod, SYS_fchmodat, SYS_mknod, SYS_mknodat,
        SYS_fsync, SYS_fdatasync, SYS_close, SYS_exit, SYS_exit_group, 437 /* openat2 */};
    std::vector<sock_filter> program{
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRACE),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
    };
    const auto count = static_cast<unsigned char>(std::size(calls));
    for (unsigned char i = 0; i < count; ++i)
        program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(calls[i]),
                                   static_cast<unsigned char>(count - i), 0));
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRACE));
#else
    std::vector<sock_filter> program{BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRACE)};
#endif
    const sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

}  // namespace detail

// Finished when the save ended by itself (with success) before the stop; Failed when it
// ended otherwise or could not be traced.
inline KillOutcome runAndKillAt(const std::function<bool()>& save, int stopIndex) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        ::raise(SIGSTOP);
        if (!detail::traceFileCalls()) ::_exit(2);
        ::_exit(save() ? 0 : 1);
    }
    if (child < 0) return KillOutcome::Failed;
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFSTOPPED(status)) return KillOutcome::Failed;
    const long options = PTRACE_O_TRACESECCOMP | PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL;
    ::ptrace(PTRACE_SETOPTIONS, child, nullptr, reinterpret_cast<void*>(options));
    // From a call's entry the child goes on to that call's exit; from its exit, to the
    // entry of the next call the filter hands over.
    __ptrace_request resume = PTRACE_CONT;
    int signal = 0;
    for (int stop = 0; stop < stopIndex;) {
        ::ptrace(resume, child, nullptr, reinterpret_cast<void*>(static_cast<std::intptr_t>(signal)));
        signal = 0;
        ::waitpid(child, &status, 0);
        if (WIFEXITED(status)) return WEXITSTATUS(status) == 0 ? KillOutcome::Finished : KillOutcome::Failed;
        if (WIFSIGNALED(status)) return KillOutcome::Failed;
        if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_SECCOMP << 8))) {
            resume = PTRACE_SYSCALL;
            ++stop;
        } else if (WSTOPSIG(status) == (SIGTRAP | 0x80)) {
            resume = PTRACE_CONT;
            ++stop;
        } else {
            signal = WSTOPSIG(status);  // the child's own signal, passed on
        }
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    return KillOutcome::Killed;
}

}  // namespace sxtest
