// What the engine's first sound costs: the very first one of the process (a second after
// the engine was made, as a first press comes after the window shows), one after a quiet
// spell (the idle device has closed, so the sound opens one again), and one after a short
// pause (the device is still open), from AudioOpen to the first samples handed to the
// device, through a private PulseAudio server (support/PulseServer.h). Counters are ratios
// to the player's goal, twice libmpg123's first frame plus one device period (1.0 is the
// goal): first_vs_goal, after_quiet_mean/worst_vs_goal, kept_mean/worst_vs_goal. Run it
// alone: the first sound is the process's first only in a fresh process.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <thread>

#include "platform/audio/AudioEngine.h"
#include "platform/audio/DeviceKeeper.h"
#include "support/sound_timing.h"

namespace {

using namespace soundbench;

// Seconds from the open to the first samples, or -1.
double openToFirstSamples(platform::AudioHandle handle, const std::string& path, platform::AudioPlaybackStats& stats) {
    const auto start = std::chrono::steady_clock::now();
    platform::AudioOpen(handle, path);
    while ((stats = platform::AudioGetPlaybackStats(handle)).openToFirstOutputUs < 0 && secondsSince(start) < 3)
        std::this_thread::yield();
    return stats.openToFirstOutputUs < 0 ? -1 : static_cast<double>(stats.openToFirstOutputUs) / 1e6;
}

void waitUntilEnded(platform::AudioHandle handle) {
    const auto start = std::chrono::steady_clock::now();
    while (platform::AudioGetState(handle) != platform::AUDIO_STATE_READY && secondsSince(start) < 3)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

void BM_FirstSounds(benchmark::State& state) {
    if (!pulseServer(state)) return;
    const std::string path = fixturePath();
    for (auto _ : state) {
        const platform::AudioHandle handle = platform::AudioCreate(platform::Hwnd{}, 0, 0, 0, 0);
        // As in the program, whose first press comes after its window shows.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        platform::AudioPlaybackStats stats;
        const double first = openToFirstSamples(handle, path, stats);
        if (handle < 1 || first < 0) {
            state.SkipWithError("no sound came out");
            return;
        }
        double quietTotal = 0, quietWorst = 0, keptTotal = 0, keptWorst = 0, firstFrames = 0;
        constexpr int kRounds = 8;
        for (int round = 0; round < 2 * kRounds; ++round) {
            const bool quiet = round % 2 == 0;
            waitUntilEnded(handle);
            std::this_thread::sleep_for(quiet ? platform::audio::kQuietSpell + std::chrono::milliseconds(500)
                                              : std::chrono::milliseconds(300));
            const double seconds = openToFirstSamples(handle, path, stats);
            (quiet ? quietTotal : keptTotal) += seconds;
            double& worst = quiet ? quietWorst : keptWorst;
            worst = std::max(worst, seconds);
            firstFrames += firstFrameSeconds(path);
        }
        platform::AudioDestroy(handle);
        const double period = stats.deviceRate > 0 ? double(stats.devicePeriodFrames) / stats.deviceRate : 0;
        const double goal = 2 * firstFrames / (2 * kRounds) + period;
        state.counters["goal_us"] = goal * 1e6;
        state.counters["first_vs_goal"] = first / goal;
        state.counters["after_quiet_mean_vs_goal"] = quietTotal / kRounds / goal;
        state.counters["after_quiet_worst_vs_goal"] = quietWorst / goal;
        state.counters["kept_mean_vs_goal"] = keptTotal / kRounds / goal;
        state.counters["kept_worst_vs_goal"] = keptWorst / goal;
    }
}
BENCHMARK(BM_FirstSounds)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
