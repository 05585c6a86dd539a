// The check every test program runs after each suite (tests/support/ChildProcesses.h): a
// process that a test started and left behind is found, even when its parent is gone, and
// is ended with its process group.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "support/ChildProcesses.h"
#include "support/WaitFor.h"

namespace sxtest {
namespace {

bool listed(const std::vector<ChildProcess>& children, pid_t pid, const std::string& command = "") {
    return std::any_of(children.begin(), children.end(),
                       [&](const ChildProcess& c) { return c.pid == pid && (command.empty() || c.command == command); });
}

// A child that starts a grandchild in a process group of its own, hands its pid back
// through a pipe and then ends, as a daemon forking itself away or a program killed by its
// test leaves its own children. The grandchild starts one more process in its group.
pid_t orphanedGrandchild(pid_t& groupMember) {
    int pids[2];
    if (::pipe(pids) != 0) return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        const pid_t grandchild = ::fork();
        if (grandchild == 0) {
            ::setpgid(0, 0);
            const pid_t member = ::fork();
            if (member == 0) {
                ::execlp("sleep", "sleep", "60", static_cast<char*>(nullptr));
                ::_exit(127);
            }
            const pid_t both[2] = {::getpid(), member};
            if (::write(pids[1], both, sizeof both) != sizeof both) ::_exit(1);
            ::execlp("sleep", "sleep", "60", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::_exit(0);
    }
    ::close(pids[1]);
    pid_t both[2] = {-1, -1};
    const bool read = ::read(pids[0], both, sizeof both) == sizeof both;
    ::close(pids[0]);
    ::waitpid(child, nullptr, 0);
    groupMember = both[1];
    return read ? both[0] : -1;
}

TEST(LeftoverChildren, AnOrphanOfAProcessTheTestStartedIsFoundAndEndedWithItsGroup) {
    pid_t member = -1;
    const pid_t orphan = orphanedGrandchild(member);
    ASSERT_GT(orphan, 0);
    // Its parent is gone: the test program, as the reaper of its orphans, is its parent now.
    ASSERT_TRUE(waitFor([&] { return listed(runningChildren(), orphan, "sleep 60"); }, 10000))
        << "the orphan did not come to the test program";
    EXPECT_FALSE(listed(runningChildren(), member)) << "a grandchild whose parent runs is its parent's";

    const std::vector<ChildProcess> ended = endLeftoverChildren(0);
    EXPECT_TRUE(listed(ended, orphan, "sleep 60"));
    EXPECT_NE(::kill(orphan, 0), 0) << "the orphan still runs";
    // The other process of its group was ended with it: it comes to the test program as a
    // zombie, no longer running.
    EXPECT_TRUE(waitFor([&] { return !listed(runningChildren(), member); }, 10000)) << "its group still runs";
    waitFor([&] { return ::waitpid(member, nullptr, WNOHANG) == member; }, 10000);
}

}  // namespace
}  // namespace sxtest
