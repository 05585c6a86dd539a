// The sound engine's start-up latency and memory.
//
// OpenToFirstOutput: time from AudioOpen to the first decoded samples handed to the
// device, against what libmpg123 alone needs to open the same file and decode its first
// frame, measured in the same run. Target: at most twice that plus one device period
// (counters mean_vs_target and worst_vs_target: 1.0 is the target). Once on SDL's dummy
// driver, once through a private PulseAudio server (support/PulseServer.h).
// EngineMemory: resident memory of an idle engine and of one playing a sound.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "platform/audio/AudioEngine.h"
#include "platform/audio/Decoder.h"
#include "support/PulseServer.h"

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

// Arg 0: the first sound after a quiet moment (the sound before has played to its end,
// so its device is closed and a new one opens). Arg 1: the open comes while another
// sound plays, as a second click does: the engine feeds the new sound into the device
// the playing one holds. The open lands at a random point of the device's period, as a
// click would, rather than right after a device call.
void measureOpens(benchmark::State& state) {
    const bool whilePlaying = state.range(0) != 0;
    const std::string path = fixturePath();
    const platform::AudioHandle handle = platform::AudioCreate(platform::Hwnd{}, 0, 0, 0, 0);
    if (handle < 1) {
        state.SkipWithError("no engine");
        return;
    }
    std::mt19937 random(12345);
    double worst = 0;
    double total = 0;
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
        const double seconds = static_cast<double>(stats.openToFirstOutputUs) / 1e6;
        periodSeconds = stats.sampleRate > 0 ? double(stats.devicePeriodFrames) / stats.sampleRate : 0;
        state.SetIterationTime(seconds);
        total += seconds;
        worst = std::max(worst, seconds);
        firstFrameTotal += firstFrameSeconds(path);
        if (whilePlaying) {
            const auto phase = std::uniform_real_distribution<double>(0, periodSeconds)(random);
            std::this_thread::sleep_for(std::chrono::duration<double>(phase));
        } else {
            while (platform::AudioGetState(handle) != platform::AUDIO_STATE_READY && secondsSince(start) < 2) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
    }
    platform::AudioDestroy(handle);
    const double iterations = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    const double firstFrame = firstFrameTotal / iterations;
    const double target = 2 * firstFrame + periodSeconds;
    state.counters["mpg123_first_frame_us"] = firstFrame * 1e6;
    state.counters["device_period_us"] = periodSeconds * 1e6;
    state.counters["mean_vs_target"] = total / iterations / target;
    state.counters["worst_vs_target"] = worst / target;
}

// On SDL's dummy driver: the engine's own share of the time.
void BM_OpenToFirstOutput(benchmark::State& state) {
    DummyDriver driver;
    measureOpens(state);
}
BENCHMARK(BM_OpenToFirstOutput)->Arg(0)->Iterations(8)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenToFirstOutput)->Arg(1)->Iterations(40)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Through a private PulseAudio server (a null sink): the samples are handed to the
// server's stream as the device takes them, and opening a device is a round trip to it.
void BM_OpenToFirstOutputOnServer(benchmark::State& state) {
    static sxtest::PulseServer server;
    static const bool started = server.start();
    if (!started) {
        state.SkipWithError(("no private sound server: " + server.why()).c_str());
        return;
    }
    ::setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
    measureOpens(state);
}
BENCHMARK(BM_OpenToFirstOutputOnServer)->Arg(0)->Iterations(8)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenToFirstOutputOnServer)->Arg(1)->Iterations(40)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
