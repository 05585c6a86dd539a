// A sound hotkey of the real program pressed through XTest, to the first samples heard at
// the private PulseAudio server's null sink (its monitor read as it plays,
// support/live_monitor.h): the first press right after the hotkey was set through the
// input box, later presses, and the first press after each new start. The program runs on
// a private Xvfb with openbox and a tray (support/real_program.h). Counters in ms:
// after_setting, later_median and later_worst, after_start_median and after_start_worst; a
// press that goes unheard within 3 s ends the run with an error.
// SX_HOTKEY_STARTS sets the starts (5), SX_HOTKEY_GAP_MS the time from the end of the sound
// before (the sink silent) to a later press (2500: longer than the engine's quiet spell, so
// each of them opens the device again), SX_HOTKEY_START_WAIT_MS the time from the main
// window's showing to the first press (1000). A press while the sound before still plays
// stops it, as a second press of a tile's hotkey does: counted from the press before, the
// gap left a loaded machine's sound of 2 s still playing now and then.
#include <benchmark/benchmark.h>

#include <X11/keysym.h>

#include <algorithm>
#include <string>

#include "support/live_monitor.h"
#include "support/real_program.h"

namespace {

using namespace realprogram;

const std::vector<KeySym> kHotkey = {XK_Control_L, XK_Alt_L, XK_j};

// Ms from the press to the first sound heard; -1 when nothing came within 3 s.
double pressToSound(RealProgram& program, LiveMonitor& monitor) {
    monitor.arm();
    const auto pressed = LiveMonitor::Clock::now();
    program.pressKeys(kHotkey);
    const double seconds = monitor.heardAfter(pressed, 3000);
    return seconds < 0 ? -1 : seconds * 1000;
}

// The times of presses as a line, "unheard" for a press nobody heard.
std::string heardList(const std::vector<double>& ms) {
    std::string out;
    for (const double m : ms) {
        if (!out.empty()) out += ' ';
        out += m < 0 ? "unheard" : std::to_string(static_cast<long>(m + 0.5));
    }
    return out;
}

double median(std::vector<double> values) {
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void BM_HotkeyPressToSink(benchmark::State& state) {
    const int starts = fromEnvironment("SX_HOTKEY_STARTS", 5);
    const int gapMs = fromEnvironment("SX_HOTKEY_GAP_MS", 2500);
    const int startWaitMs = fromEnvironment("SX_HOTKEY_START_WAIT_MS", 1000);
    for (auto _ : state) {
        RealProgram program;
        if (!program.start()) {
            state.SkipWithError(program.why().c_str());
            return;
        }
        LiveMonitor monitor(sxtest::PulseServer::kChineseSink);
        if (!sxtest::waitFor([&] { return monitor.flowing(); }, 5000)) {
            state.SkipWithError("the sink's monitor delivers nothing");
            return;
        }
        pause(2000);
        program.showPage(kLocalPage);
        pause(1000);
        if (!program.setTileHotkey(0, [&] { program.pressKeys(kHotkey); })) {
            state.SkipWithError(("the hotkey could not be set: " + program.why()).c_str());
            return;
        }
        program.pointerAway();
        const double afterSetting = pressToSound(program, monitor);
        std::vector<double> later;
        for (int i = 0; i < 6; ++i) {
            if (!monitor.quietFor(200, 30000)) {
                state.SkipWithError("the sound before never ended");
                return;
            }
            pause(gapMs);
            later.push_back(pressToSound(program, monitor));
        }
        std::vector<double> afterStart;
        for (int i = 0; i < starts; ++i) {
            pause(gapMs);
            if (!program.closeProgram() || !program.startProgram()) {
                state.SkipWithError("the program did not start again");
                return;
            }
            pause(startWaitMs);
            afterStart.push_back(pressToSound(program, monitor));
        }
        const auto missed = [](const std::vector<double>& v) { return std::count(v.begin(), v.end(), -1.0); };
        state.counters["after_setting"] = afterSetting;
        state.counters["later_median"] = median(later);
        state.counters["later_worst"] = *std::max_element(later.begin(), later.end());
        state.counters["after_start_median"] = median(afterStart);
        state.counters["after_start_worst"] = *std::max_element(afterStart.begin(), afterStart.end());
        state.counters["after_start_best"] = *std::min_element(afterStart.begin(), afterStart.end());
        const long unheard = missed(later) + missed(afterStart) + (afterSetting < 0);
        state.counters["unheard"] = static_cast<double>(unheard);
        // A press nobody heard is a fault of the program, not a slow press: the run fails, and
        // says which presses were heard when, in order.
        if (unheard > 0)
            state.SkipWithError(("the run did not hear every press: " + std::to_string(unheard) +
                                 " unheard; ms after setting: " + heardList({afterSetting}) +
                                 "; later: " + heardList(later) + "; after each start: " + heardList(afterStart))
                                    .c_str());
    }
}
BENCHMARK(BM_HotkeyPressToSink)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
