// What the sound benchmarks share: the test sound (an MP3 of 0.4 s), a clock reading,
// the floor every sound stands on (libmpg123 alone opening the file and decoding its first
// frame), and the private PulseAudio server they play through.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "platform/audio/Decoder.h"
#include "support/PulseServer.h"

namespace soundbench {

// The sound the benchmarks play, from the source folder.
inline std::string fixturePath() { return SX_SOURCE_DIR "/tests/data/audio/sine440_400ms.mp3"; }

inline double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// libmpg123 alone: open the file and decode the first frame; -1 when it does not decode.
inline double firstFrameSeconds(const std::string& path) {
    const auto start = std::chrono::steady_clock::now();
    auto decoder = platform::audio::openDecoder(platform::audio::openFileSource(path));
    float frame[1152 * 2];
    if (!decoder || decoder->read(frame, 1152 / decoder->channels()) == 0) return -1;
    return secondsSince(start);
}

// The private server, started once for the program, with SDL pointed at it; null (and the
// benchmark skipped with the reason) when it cannot run here.
inline sxtest::PulseServer* pulseServer(benchmark::State& state) {
    static sxtest::PulseServer server;
    static const bool started = server.start();
    if (!started) {
        state.SkipWithError(("no private sound server: " + server.why()).c_str());
        return nullptr;
    }
    ::setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
    return &server;
}

}  // namespace soundbench
