// The rounds of a benchmark that runs a fixed count of them: that count, or one in the
// one-iteration run of every benchmark (SX_BENCH_ONCE set, as the bench_once tests set
// it), which only shows that each benchmark still does the work it names.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>

inline bool benchOnce() {
    const char* once = std::getenv("SX_BENCH_ONCE");
    return once && *once && *once != '0';
}

inline benchmark::IterationCount rounds(benchmark::IterationCount count) { return benchOnce() ? 1 : count; }
