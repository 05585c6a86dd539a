// What a test program starts ends with it. Every test program is linked with
// ChildProcesses.cpp, which at its start
// - makes the test process the reaper of its orphans (PR_SET_CHILD_SUBREAPER), so that a
//   process started by a test and left behind by its parent (a program killed by its test, a
//   daemon that forked itself away) stays the test program's child, where it can be seen;
// - gives the processes it starts a session bus address that never autolaunches a bus: with
//   none, libdbus forks the asking thread to start one, and such a child of a sanitizer build
//   once hung in the allocator between fork and exec, spinning a core long after its test;
// and after each test suite (its servers stopped) fails the suite for every process of its
// own still running, then ends it.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace sxtest {

struct ChildProcess {
    pid_t pid = 0;
    std::string command;  // its command line, arguments joined by spaces
};

// The test process's children that still run (zombies, which have ended, are not listed):
// with the test process as reaper, also every orphan of a process it started.
std::vector<ChildProcess> runningChildren();

// Ends the running children: their process groups where they lead one, SIGKILL, and reaps
// them. Returns those that were running, as runningChildren() saw them at the call, once
// they have had `graceMs` to end on their own.
std::vector<ChildProcess> endLeftoverChildren(int graceMs);

}  // namespace sxtest
