// The sound engine's start-up latency and memory.
//
// OpenToFirstOutput: time from AudioOpen to the first decoded samples handed to the
// device, against what libmpg123 alone needs to open the same file and decode its first
// frame. Target: at most twice that plus one device period (counter within_target).
// EngineMemory: resident memory of an idle engine and of one playing a sound.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "platform/audio/AudioEngine.h"
#include "platform/audio/Decoder.h"

namespace {

std::string fixturePath() {
    std::string here = __FILE__;
    here.erase(here.rfind('/') + 1);
    return here + "../tests/data/audio/sine440_400ms.mp3";
}

long residentKb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return resident * 4;  // 4 KiB pages
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// libmpg123 alone: open the file and decode the first frame.
double firstFrameSeconds(const std::string& path) {
    const auto start = std::chrono::steady_clock::now();
    auto decoder = platform::audio::openDecoder(platform::audio::openFileSource(path));
    float frame[1152 * 2];
    if (!decoder || decoder->read(frame, 1152 / decoder->channels()) == 0) return -1;
    return secondsSince(start);
}

class DummyDriver {
public:
    DummyDriver() { ::setenv("SDL_AUDIODRIVER", "dummy", 1); }
};

// First, while nothing of the engine has been loaded or touched yet.
void BM_EngineMemory(benchmark::State& state) {
    DummyDriver driver;
    const std::string path = fixturePath();
    for (auto _ : state) {
        const long before = residentKb();
        const platform::AudioHandle handle = platform::AudioCreate(platform::Hwnd{}, 0, 0, 0, 0);
        const long idle = residentKb();
        platform::AudioOpen(handle, path);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        const long playing = residentKb();
        platform::AudioDestroy(handle);
        state.counters["idle_kb"] = static_cast<double>(idle - before);
        state.counters["playing_kb"] = static_cast<double>(playing - before);
    }
}
BENCHMARK(BM_EngineMemory)->Iterations(1)->Unit(benchmark::kMillisecond);


void BM_Mpg123FirstFrame(benchmark::State& state) {
    const std::string path = fixturePath();
    for (auto _ : state) {
        const double seconds = firstFrameSeconds(path);
        if (seconds < 0) {
            state.SkipWithError("the fixture does not decode");
            return;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_Mpg123FirstFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Arg 0: the engine is idle at the open (the sound before has ended). Arg 1: the open
// follows the close of a playing sound, as a second click does; drivers with a single
// device (SDL's dummy and disk drivers) then wait for the closed sound's device.
void BM_OpenToFirstOutput(benchmark::State& state) {
    DummyDriver driver;
    const bool afterClose = state.range(0) != 0;
    const std::string path = fixturePath();
    const platform::AudioHandle handle = platform::AudioCreate(platform::Hwnd{}, 0, 0, 0, 0);
    if (handle < 1) {
        state.SkipWithError("no engine");
        return;
    }
    double worstRatio = 0;
    double firstFrameTotal = 0;
    double periodSeconds = 0;
    for (auto _ : state) {
        platform::AudioOpen(handle, path);
        const auto start = std::chrono::steady_clock::now();
        platform::AudioPlaybackStats stats;
        while ((stats = platform::AudioGetPlaybackStats(handle)).openToFirstOutputUs < 0 && secondsSince(start) < 2) {
            std::this_thread::yield();
        }
        if (stats.openToFirstOutputUs < 0) {
            state.SkipWithError("no sound came out");
            break;
        }
        if (!afterClose) platform::AudioClose(handle);
        const double firstFrame = firstFrameSeconds(path);
        // Let the closed sound give its device back before the next idle open.
        if (!afterClose) std::this_thread::sleep_for(std::chrono::milliseconds(60));
        const double seconds = static_cast<double>(stats.openToFirstOutputUs) / 1e6;
        periodSeconds = stats.sampleRate > 0 ? double(stats.devicePeriodFrames) / stats.sampleRate : 0;
        firstFrameTotal += firstFrame;
        state.SetIterationTime(seconds);
        worstRatio = std::max(worstRatio, seconds / (2 * firstFrame + periodSeconds));
    }
    platform::AudioDestroy(handle);
    const double iterations = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["mpg123_first_frame_us"] = firstFrameTotal / iterations * 1e6;
    state.counters["device_period_us"] = periodSeconds * 1e6;
    state.counters["worst_vs_target"] = worstRatio;
    state.counters["within_target"] = worstRatio <= 1.0 ? 1 : 0;
}
BENCHMARK(BM_OpenToFirstOutput)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(30);

}  // namespace
