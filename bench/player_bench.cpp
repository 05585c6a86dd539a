// The sound engine's start-up latency and memory.
//
// OpenToFirstOutput: time from AudioOpen to the first decoded samples handed to the
// device, against what libmpg123 alone needs to open the same file and decode its first
// frame, measured in the same run. Target: at most twice that plus one device period
// (counters mean_vs_target and worst_vs_target: 1.0 is the target). The time to the sound
// made the device's sink (its first samples decoded) splits that: worst_sink_vs_target is
// the longest of them, sink_of_worst_vs_target the one of the worst open; the rest of an
// open's time is the wait for the device's next request, and longest_wait_vs_period the
// longest such wait in device periods (above 1: the device's request came late);
// open_call_us and worst_open_call_us are what AudioOpen itself took on the calling thread
// (the main thread's or the hotkey reader's share). Once on SDL's dummy
// driver, once through a private PulseAudio server (support/PulseServer.h): for a sound
// after a quiet moment (its device closed), for the worst of 40 opens while another sound
// plays, and for a sound that comes as the idle device closes.
// BufferedOnServer: what the server holds of a playing sound ahead of the speaker.
// EngineMemory: resident memory of an idle engine and of one playing a sound.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>

#include "platform/audio/AudioEngine.h"
#include "platform/audio/DeviceKeeper.h"
#include "support/once.h"
#include "support/sound_timing.h"

namespace {

using namespace soundbench;

long residentKb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return resident * 4;  // 4 KiB pages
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

double cpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Waits for the first samples of the sound just opened; its open-to-output time, or -1.
// The device thread stamps that time itself, so the wait sleeps between looks: a look in a
// loop would hold a processor the device thread may need, on a loaded machine.
double waitForFirstOutput(platform::AudioHandle handle, platform::AudioPlaybackStats& stats) {
    const auto start = std::chrono::steady_clock::now();
    while ((stats = platform::AudioGetPlaybackStats(handle)).openToFirstOutputUs < 0 && secondsSince(start) < 2) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return stats.openToFirstOutputUs < 0 ? -1 : static_cast<double>(stats.openToFirstOutputUs) / 1e6;
}

void waitUntilEnded(platform::AudioHandle handle) {
    const auto start = std::chrono::steady_clock::now();
    while (platform::AudioGetState(handle) != platform::AUDIO_STATE_READY && secondsSince(start) < 2) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Arg 0: a sound started after a quiet moment longer than the engine keeps an idle
// device (kQuietSpell) and the close that ends it: the sound before played to its end,
// its device closed, and the sound opens one again (a first sound, untimed, opened the
// first). Arg 1: the open comes while another sound plays, as a second click does, and
// takes over the running device. Arg 2: the open comes as the quiet spell ends, while the
// idle device closes. The open lands at a random point of the device's period, as a click
// would, rather than right after a device call. Counters: idle_cpu_pct is the process's
// processor time during the quiet (what the paused device, then the closed one, costs), in
// percent of one core.
enum class OpenAfter { Quiet, Playing, SpellEnd };

std::chrono::milliseconds quietBefore(OpenAfter when) {
    return when == OpenAfter::Quiet ? platform::audio::kQuietSpell + std::chrono::milliseconds(500)
                                    : platform::audio::kQuietSpell;
}

void measureOpens(benchmark::State& state, const std::function<long()>& streamsOpened) {
    const auto when = static_cast<OpenAfter>(state.range(0));
    const bool whilePlaying = when == OpenAfter::Playing;
    const std::string path = fixturePath();
    const platform::AudioHandle handle = platform::AudioCreate(platform::Hwnd{}, 0, 0, 0, 0);
    platform::AudioPlaybackStats stats;
    if (handle < 1 || platform::AudioOpen(handle, path) != 0 || waitForFirstOutput(handle, stats) < 0) {
        state.SkipWithError("no sound came out");
        if (handle >= 1) platform::AudioDestroy(handle);
        return;
    }
    const long streamsBefore = streamsOpened();
    std::mt19937 random(12345);
    double worst = 0;
    double worstSink = 0;     // the longest time to the sound made the device's sink
    double sinkOfWorst = 0;   // that time for the worst open
    double longestWait = 0;   // from the sound made the sink to its first samples taken
    double callTotal = 0;     // AudioOpen's own time on the calling thread
    double worstCall = 0;
    double total = 0;
    double firstFrameTotal = 0;
    double periodSeconds = stats.deviceRate > 0 ? double(stats.devicePeriodFrames) / stats.deviceRate : 0;
    double idleCpu = 0;
    double idleWall = 0;
    for (auto _ : state) {
        if (whilePlaying) {
            const auto phase = std::uniform_real_distribution<double>(0, periodSeconds)(random);
            std::this_thread::sleep_for(std::chrono::duration<double>(phase));
        } else {
            waitUntilEnded(handle);
            const double cpuBefore = cpuSeconds();
            std::this_thread::sleep_for(quietBefore(when));
            idleCpu += cpuSeconds() - cpuBefore;
            idleWall += std::chrono::duration<double>(quietBefore(when)).count();
        }
        const auto called = std::chrono::steady_clock::now();
        platform::AudioOpen(handle, path);
        const double call = secondsSince(called);
        callTotal += call;
        worstCall = std::max(worstCall, call);
        const double seconds = waitForFirstOutput(handle, stats);
        if (seconds < 0) {
            state.SkipWithError("no sound came out");
            break;
        }
        periodSeconds = stats.deviceRate > 0 ? double(stats.devicePeriodFrames) / stats.deviceRate : 0;
        state.SetIterationTime(seconds);
        total += seconds;
        const double sink = static_cast<double>(stats.openToSinkUs) / 1e6;
        worstSink = std::max(worstSink, sink);
        longestWait = std::max(longestWait, seconds - sink);
        if (seconds > worst) sinkOfWorst = sink;
        worst = std::max(worst, seconds);
        firstFrameTotal += firstFrameSeconds(path);
    }
    const long reopened = streamsBefore < 0 ? -1 : streamsOpened() - streamsBefore;
    platform::AudioDestroy(handle);
    const double iterations = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    const double firstFrame = firstFrameTotal / iterations;
    const double target = 2 * firstFrame + periodSeconds;
    state.counters["mpg123_first_frame_us"] = firstFrame * 1e6;
    state.counters["device_period_us"] = periodSeconds * 1e6;
    state.counters["mean_vs_target"] = total / iterations / target;
    state.counters["worst_vs_target"] = worst / target;
    state.counters["worst_sink_vs_target"] = worstSink / target;
    state.counters["sink_of_worst_vs_target"] = sinkOfWorst / target;
    if (periodSeconds > 0) state.counters["longest_wait_vs_period"] = longestWait / periodSeconds;
    state.counters["open_call_us"] = callTotal / iterations * 1e6;
    state.counters["worst_open_call_us"] = worstCall * 1e6;
    if (reopened >= 0) state.counters["devices_reopened"] = static_cast<double>(reopened);
    if (idleWall > 0) state.counters["idle_cpu_pct"] = 100 * idleCpu / idleWall;
}

// On SDL's dummy driver: the engine's own share of the time.
void BM_OpenToFirstOutput(benchmark::State& state) {
    DummyDriver driver;
    measureOpens(state, [] { return -1L; });
}
BENCHMARK(BM_OpenToFirstOutput)->Arg(0)->Iterations(rounds(8))->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenToFirstOutput)->Arg(1)->Iterations(rounds(40))->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenToFirstOutput)->Arg(2)->Iterations(rounds(8))->UseManualTime()->Unit(benchmark::kMicrosecond);

// Through a private PulseAudio server (a null sink): the samples are handed to the
// server's stream as the device takes them, and opening a device is a round trip to it.
// devices_reopened: streams the engine opened after the first sound (0: none).
void BM_OpenToFirstOutputOnServer(benchmark::State& state) {
    sxtest::PulseServer* server = pulseServer(state);
    if (!server) return;
    // The server numbers each new stream one higher: the newest number counts the opens.
    measureOpens(state, [server] {
        long newest = 0;
        for (const std::string& line : server->list("sink-inputs")) newest = std::max(newest, std::atol(line.c_str()));
        return newest;
    });
}
BENCHMARK(BM_OpenToFirstOutputOnServer)->Arg(0)->Iterations(rounds(8))->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenToFirstOutputOnServer)->Arg(1)->Iterations(rounds(40))->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenToFirstOutputOnServer)->Arg(2)->Iterations(rounds(8))->UseManualTime()->Unit(benchmark::kMicrosecond);

// The number after a label of `pactl list sink-inputs` (microseconds), or -1.
double reportedUs(const std::string& report, const std::string& label) {
    const std::size_t at = report.find(label);
    return at == std::string::npos ? -1 : std::atof(report.c_str() + at + label.size());
}

// What the server reports of the engine's stream while a sound plays, 100 ms into it
// (mean of the rounds): buffer_latency_us, the stream's own queue on the server;
// sink_latency_us, the sink's share. Through SDL's driver its thread also holds up to one
// period it has mixed and not yet written, which the server does not see.
void BM_BufferedOnServer(benchmark::State& state) {
    sxtest::PulseServer* server = pulseServer(state);
    if (!server) return;
    const std::string path = fixturePath();
    const platform::AudioHandle handle = platform::AudioCreate(platform::Hwnd{}, 0, 0, 0, 0);
    double buffered = 0;
    double sink = 0;
    double rounds = 0;
    for (auto _ : state) {
        platform::AudioPlaybackStats stats;
        if (platform::AudioOpen(handle, path) != 0 || waitForFirstOutput(handle, stats) < 0) {
            state.SkipWithError("no sound came out");
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const std::string report = server->run({"pactl", "list", "sink-inputs"});
        const double bufferUs = reportedUs(report, "Buffer Latency: ");
        const double sinkUs = reportedUs(report, "Sink Latency: ");
        if (bufferUs < 0 || sinkUs < 0) continue;
        buffered += bufferUs;
        sink += sinkUs;
        ++rounds;
        waitUntilEnded(handle);
    }
    platform::AudioDestroy(handle);
    if (rounds == 0) return;
    state.counters["buffer_latency_us"] = buffered / rounds;
    state.counters["sink_latency_us"] = sink / rounds;
}
BENCHMARK(BM_BufferedOnServer)->Iterations(rounds(10))->Unit(benchmark::kMillisecond);

}  // namespace
