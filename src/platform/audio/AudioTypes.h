// The values the engine's interface (AudioEngine.h) shares with what plays a sound under
// it: the states, the limits of a fetch and the measurements of a sound. A header of its
// own, so that the sessions, the fetch and the interface all include it and none of them
// includes the interface.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// States reported by AudioGetState. Only READY and PLAYING are relied on by callers.
inline constexpr int AUDIO_STATE_READY = 0;    // nothing open, or the sound has ended
inline constexpr int AUDIO_STATE_PAUSED = 3;   // open and paused
inline constexpr int AUDIO_STATE_PLAYING = 5;  // from the open (also while fetching) to the end

// Limits of fetching an address. Shared by every instance; taken at each open.
struct AudioFetchLimits {
    int connectTimeoutMs = 10000;
    int stallTimeoutMs = 15000;   // no byte for this long ends the fetch
    int totalTimeoutMs = 120000;
    std::int64_t maxBytes = 64LL << 20;
};

// Measurements of the current (or last) sound, for benchmarks and diagnostics.
struct AudioPlaybackStats {
    std::int64_t openToFirstOutputUs = -1;  // open call to the first decoded samples handed to the device
    // Open call to the sound made the device's sink, its first samples decoded: the rest of
    // the time to the first output is the wait for the device's next request.
    std::int64_t openToSinkUs = -1;
    int devicePeriodFrames = 0;  // at the device's own rate
    int deviceRate = 0;
    int sampleRate = 0;
    int channels = 0;
    std::string deviceName;  // UTF-8; empty for the default device
};

}  // namespace platform
