// What the real program spends while nobody uses it: processor ticks (user and system,
// from /proc) over an idle spell on each of the five pages, with the pointer away from
// its windows, first before any sound has played, then after one sound (a click on the
// board's first tile) has played and ended. The goal is none at all. The program runs on
// a private Xvfb with openbox and a tray, its sound going to a private PulseAudio server
// (support/real_program.h). Counters: ticks_pN_before and ticks_pN_after per page, and
// their sums. SX_IDLE_SECONDS sets the spell (30 s by default); each page first gets
// SX_IDLE_SETTLE_MS (3000) to finish what showing it started; the sound gets
// SX_IDLE_SOUND_MS (8000) to play to its end.
#include <benchmark/benchmark.h>


#include "support/real_program.h"

namespace {

using namespace realprogram;

// Ticks of every page in turn, each counted over `seconds` after `settleMs`.
bool idlePages(RealProgram& program, benchmark::State& state, const char* when, int seconds, int settleMs,
               double& sum) {
    for (int page = 1; page <= kPages; ++page) {
        program.showPage(page);
        program.pointerAway();
        pause(settleMs);
        const long before = cpuTicks(program.pid());
        pause(seconds * 1000);
        const long after = cpuTicks(program.pid());
        if (before < 0 || after < 0) return false;
        state.counters["ticks_p" + std::to_string(page) + "_" + when] = static_cast<double>(after - before);
        sum += static_cast<double>(after - before);
    }
    return true;
}

void BM_IdleTicks(benchmark::State& state) {
    const int seconds = fromEnvironment("SX_IDLE_SECONDS", 30);
    const int settleMs = fromEnvironment("SX_IDLE_SETTLE_MS", 3000);
    for (auto _ : state) {
        RealProgram program;
        if (!program.start()) {
            state.SkipWithError(program.why().c_str());
            return;
        }
        pause(settleMs);
        double before = 0, after = 0;
        if (!idlePages(program, state, "before", seconds, settleMs, before)) {
            state.SkipWithError("the program ended");
            return;
        }
        program.showPage(kLocalPage);
        program.clickAt(kFirstTileX, kFirstTileY);
        program.pointerAway();
        pause(fromEnvironment("SX_IDLE_SOUND_MS", 8000));  // the sound plays to its end
        if (!idlePages(program, state, "after", seconds, settleMs, after)) {
            state.SkipWithError("the program ended");
            return;
        }
        state.counters["ticks_all_before"] = before;
        state.counters["ticks_all_after"] = after;
        state.counters["ticks_per_second"] = static_cast<double>(sysconf(_SC_CLK_TCK));
    }
}
BENCHMARK(BM_IdleTicks)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
