/*
 * Makes a test program fail when processes started by a suite outlive it. A static object arranges
 * this before main runs: orphaned descendants are handed to this program as its own children, and
 * a listener is added to the test framework. After each suite the listener waits for the children
 * found in /proc to end, then kills and reaps the rest and reports their command lines.
 */
#include "support/ChildProcesses.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/WaitFor.h"

namespace sxtest {

namespace {

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The state letter and the parent of a process from /proc/PID/stat; the command's name,
// in parentheses, may hold spaces and parentheses of its own, so the fields are read
// behind the last ')'.
bool readStat(pid_t pid, char& state, pid_t& parent) {
    const std::string stat = fileText("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t close = stat.rfind(')');
    // A process may end between being listed and being read; its file then reads as empty and it
    // is passed over.
    if (close == std::string::npos) return false;
    std::istringstream fields(stat.substr(close + 1));
    long ppid = 0;
    if (!(fields >> state >> ppid)) return false;
    parent = static_cast<pid_t>(ppid);
    return true;
}

std::string commandLine(pid_t pid) {
    std::string line = fileText("/proc/" + std::to_string(pid) + "/cmdline");
    while (!line.empty() && line.back() == '\0') line.pop_back();
    // Arguments are separated by zero bytes, so "sleep", "5" reads as "sleep 5".
    for (char& c : line)
        if (c == '\0') c = ' ';
    return line;
}

std::string listed(const std::vector<ChildProcess>& children) {
    std::string text;
    for (const ChildProcess& child : children) text += "\n  pid " + std::to_string(child.pid) + ": " + child.command;
    return text;
}

// After every suite, once its servers are stopped: nothing it started may still run.
class LeftoverCheck : public ::testing::EmptyTestEventListener {
    void OnTestSuiteEnd(const ::testing::TestSuite& suite) override {
        const std::vector<ChildProcess> left = endLeftoverChildren(10000);
        if (!left.empty())
            ADD_FAILURE() << "processes started by " << suite.name() << " still ran after it:" << listed(left);
    }
};

// Must run before any process is started, since children inherit the environment as it is then.
// The framework owns the appended listener and deletes it.
struct Setup {
    Setup() {
        ::prctl(PR_SET_CHILD_SUBREAPER, 1);
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
        ::testing::UnitTest::GetInstance()->listeners().Append(new LeftoverCheck);
    }
};
const Setup setup;

}  // namespace

std::vector<ChildProcess> runningChildren() {
    std::vector<ChildProcess> children;
    const pid_t self = ::getpid();
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const auto pid = static_cast<pid_t>(std::atol(name.c_str()));
        char state = 0;
        pid_t parent = 0;
        // Only direct children count; deeper ones appear once their parent has ended and they are
        // handed over. A zombie has already ended and merely awaits its wait, so it is no
        // leftover.
        if (readStat(pid, state, parent) && parent == self && state != 'Z') children.push_back({pid, commandLine(pid)});
    }
    return children;
}

std::vector<ChildProcess> endLeftoverChildren(int graceMs) {
    waitFor([] { return runningChildren().empty(); }, graceMs);
    const std::vector<ChildProcess> left = runningChildren();
    for (const ChildProcess& child : left) {
        // A child leading its own group takes the group's other members with it. Any other child
        // is killed alone, as its group may be the test program's own.
        if (::getpgid(child.pid) == child.pid) ::kill(-child.pid, SIGKILL);
        ::kill(child.pid, SIGKILL);
        ::waitpid(child.pid, nullptr, 0);
    }
    return left;
}

}  // namespace sxtest
