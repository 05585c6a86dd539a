// What the real program spends while nobody uses it, once it has settled: wake-ups (the
// times its threads were switched out, from /proc) and processor ticks (user and system)
// over an idle spell on each of the five pages, with the pointer away from its windows,
// first before any sound has played, then after one sound (a click on the board's first
// tile) has played and ended. The goal is none at all. The program runs on a private Xvfb
// with openbox and a tray, its sound going to a private PulseAudio server
// (support/real_program.h).
// Each page first gets SX_IDLE_SETTLE_MS (12000) to settle: what showing it started ends,
// and so does the one-off release of the window's layers 10 s after its last paint. That
// settling is counted on its own (settle_wakeups_*, settle_ticks_*), the spell after it
// (SX_IDLE_SECONDS, 30 s by default) in wakeups_pN_* and ticks_pN_*, with their sums. The
// sound gets SX_IDLE_SOUND_MS (8000) to play to its end.
// BM_IdleWakeupsPlanted shows that a periodic wake-up would be counted: it sends the main
// window a client message every 100 ms over a spell of the settled program, and fails
// unless the wake-ups it counts reach half of the messages.
#include <benchmark/benchmark.h>

#include "support/real_program.h"

namespace {

using namespace realprogram;

// The program's wake-ups and ticks so far.
struct Spent {
    long wakeups = -1, ticks = -1;
    bool known() const { return wakeups >= 0 && ticks >= 0; }
};
Spent spentBy(pid_t pid) { return {contextSwitches(pid), cpuTicks(pid)}; }

// What a spell added, as counters named `name`_wakeups and `name`_ticks; false when the
// program ended.
bool count(benchmark::State& state, const std::string& name, const Spent& from, const Spent& to, Spent& sum) {
    if (!from.known() || !to.known()) return false;
    state.counters[name + "_wakeups"] = static_cast<double>(to.wakeups - from.wakeups);
    state.counters[name + "_ticks"] = static_cast<double>(to.ticks - from.ticks);
    sum.wakeups += to.wakeups - from.wakeups;
    sum.ticks += to.ticks - from.ticks;
    return true;
}

struct Sums {
    Spent settle{0, 0}, idle{0, 0};
};

// Every page in turn: shown, settled (counted apart), then counted over `seconds`.
bool idlePages(RealProgram& program, benchmark::State& state, const char* when, int seconds, int settleMs,
               Sums& sums) {
    for (int page = 1; page <= kPages; ++page) {
        const Spent shown = spentBy(program.pid());
        program.showPage(page);
        program.pointerAway();
        pause(settleMs);
        const Spent settled = spentBy(program.pid());
        pause(seconds * 1000);
        const Spent after = spentBy(program.pid());
        const std::string name = "p" + std::to_string(page) + "_" + when;
        Spent ignored;
        if (!count(state, "settle_" + name, shown, settled, ignored) || !count(state, name, settled, after, sums.idle))
            return false;
        sums.settle.wakeups += settled.wakeups - shown.wakeups;
        sums.settle.ticks += settled.ticks - shown.ticks;
    }
    return true;
}

void report(benchmark::State& state, const char* when, const Sums& sums) {
    const std::string w = when;
    state.counters["settle_wakeups_all_" + w] = static_cast<double>(sums.settle.wakeups);
    state.counters["settle_ticks_all_" + w] = static_cast<double>(sums.settle.ticks);
    state.counters["wakeups_all_" + w] = static_cast<double>(sums.idle.wakeups);
    state.counters["ticks_all_" + w] = static_cast<double>(sums.idle.ticks);
}

void BM_IdleTicks(benchmark::State& state) {
    const int seconds = fromEnvironment("SX_IDLE_SECONDS", 30);
    const int settleMs = fromEnvironment("SX_IDLE_SETTLE_MS", 12000);
    for (auto _ : state) {
        RealProgram program;
        if (!program.start()) {
            state.SkipWithError(program.why().c_str());
            return;
        }
        pause(settleMs);
        Sums before, after;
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
        report(state, "before", before);
        report(state, "after", after);
        state.counters["ticks_per_second"] = static_cast<double>(sysconf(_SC_CLK_TCK));
    }
}
BENCHMARK(BM_IdleTicks)->Iterations(1)->Unit(benchmark::kSecond);

// A client message the program does not know, to its main window.
void poke(Display* dpy, ::Window window, Atom type) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = type;
    e.xclient.format = 32;
    XSendEvent(dpy, window, False, NoEventMask, &e);
    XFlush(dpy);
}

void BM_IdleWakeupsPlanted(benchmark::State& state) {
    const int seconds = fromEnvironment("SX_IDLE_SECONDS", 30);
    const int settleMs = fromEnvironment("SX_IDLE_SETTLE_MS", 12000);
    for (auto _ : state) {
        RealProgram program;
        if (!program.start()) {
            state.SkipWithError(program.why().c_str());
            return;
        }
        program.pointerAway();
        pause(settleMs);
        const Atom type = XInternAtom(program.display(), "SX_BENCH_WAKE_UP", False);
        const Spent from = spentBy(program.pid());
        const int messages = seconds * 10;
        for (int i = 0; i < messages; ++i) {
            poke(program.display(), program.mainWindow(), type);
            pause(100);
        }
        const Spent to = spentBy(program.pid());
        Spent sum{0, 0};
        if (!count(state, "planted", from, to, sum)) {
            state.SkipWithError("the program ended");
            return;
        }
        state.counters["messages"] = messages;
        if (sum.wakeups * 2 < messages) state.SkipWithError("the run did not count the planted wake-ups");
    }
}
BENCHMARK(BM_IdleWakeupsPlanted)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
