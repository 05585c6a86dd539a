// Cold starts measured from outside: each iteration spawns this benchmark binary again
// with a child variable naming what the child does; the child writes its resident memory
// (kB) to its standard output once it reached the moment measured, and the time runs from
// the spawn until that line arrives. Every child pays the same loading of the libraries.
#pragma once

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>  // the clocks: <chrono> holds text with no GBK form
#include <vector>

extern char** environ;

// This process's resident memory in kB.
inline long residentKb() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The child's side: reports the resident memory now and ends the process at once.
[[noreturn]] inline void reportAndExit(bool reached) {
    if (reached) std::printf("%ld\n", residentKb());
    std::fflush(stdout);
    _exit(reached ? 0 : 1);
}

// Spawns this binary as a child with `variable`=`variant` and the further environment
// entries `extra` ("NAME=value"), waits for its line and its end; the seconds from the
// spawn to the line, or a negative value when the child gave none.
inline double runChild(const char* variable, const char* variant, const std::vector<std::string>& extra,
                       std::string& line) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.push_back(std::string(variable) + "=" + variant);
    env.insert(env.end(), extra.begin(), extra.end());
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    char self[] = "/proc/self/exe";
    char* argv[] = {self, nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, self, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    char text[64] = {};
    const ssize_t got = spawned == 0 ? read(fds[0], text, sizeof text - 1) : -1;
    const auto end = std::chrono::steady_clock::now();
    close(fds[0]);
    if (spawned == 0) waitpid(child, nullptr, 0);
    if (got <= 0) return -1;
    line = text;
    return std::chrono::duration<double>(end - start).count();
}

// The parent's side: one child per iteration with `variable`=`variant` and the further
// environment entries `extra` ("NAME=value"), `beforeEach` run untimed before each spawn;
// the mean resident memory is the counter resident_kb.
inline void timeChildStarts(benchmark::State& state, const char* variable, const char* variant,
                            const std::vector<std::string>& extra = {},
                            const std::function<void()>& beforeEach = {}) {
    long residentTotal = 0;
    for (auto _ : state) {
        if (beforeEach) beforeEach();
        std::string line;
        const double seconds = runChild(variable, variant, extra, line);
        if (seconds < 0) {
            state.SkipWithError("the child did not reach the moment measured");
            return;
        }
        residentTotal += std::atol(line.c_str());
        state.SetIterationTime(seconds);
    }
    state.counters["resident_kb"] = static_cast<double>(residentTotal) / static_cast<double>(state.iterations());
}
