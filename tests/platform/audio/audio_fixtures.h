// Sound fixtures and helpers shared by the engine tests: WAV bytes made on the spot, the
// shipped MP3, the raw output of SDL's disk driver, waiting for a state with a deadline.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/AudioEngine.h"
#include "support/WaitFor.h"

namespace sxtest {

// 16-bit PCM WAV. The square wave never crosses zero, so every frame of it shows in
// the output and its length can be counted exactly.
inline std::string wavBytes(int rate, int channels, const std::vector<std::int16_t>& samples) {
    auto le32 = [](std::string& s, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    auto le16 = [](std::string& s, std::uint16_t v) {
        s += static_cast<char>(v & 0xFF);
        s += static_cast<char>(v >> 8);
    };
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::string out = "RIFF";
    le32(out, 36 + dataBytes);
    out += "WAVEfmt ";
    le32(out, 16);
    le16(out, 1);
    le16(out, static_cast<std::uint16_t>(channels));
    le32(out, static_cast<std::uint32_t>(rate));
    le32(out, static_cast<std::uint32_t>(rate * channels * 2));
    le16(out, static_cast<std::uint16_t>(channels * 2));
    le16(out, 16);
    out += "data";
    le32(out, dataBytes);
    for (std::int16_t v : samples) le16(out, static_cast<std::uint16_t>(v));
    return out;
}

inline std::vector<std::int16_t> squareWave(int frames, std::int16_t level, int period = 16) {
    std::vector<std::int16_t> samples(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) samples[static_cast<std::size_t>(i)] = (i / (period / 2)) % 2 ? -level : level;
    return samples;
}

// A folder of its own for each test, removed at the end.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "sx-audio-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string file(const std::string& name) const { return path_ + "/" + name; }
    std::string write(const std::string& name, const std::string& bytes) const {
        std::ofstream(file(name), std::ios::binary) << bytes;
        return file(name);
    }

private:
    std::string path_;
};

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string shippedMp3() { return readFile(std::string(SX_TEST_DATA) + "/audio/sine440_400ms.mp3"); }
inline constexpr int kShippedMp3Rate = 22050;
inline constexpr int kShippedMp3Frames = 8820;  // 0.4 s of a 440 Hz sine at half scale

// The raw float samples SDL's disk driver wrote.
inline std::vector<float> readFloats(const std::string& path) {
    const std::string bytes = readFile(path);
    std::vector<float> samples(bytes.size() / sizeof(float));
    if (!samples.empty()) std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
}

// What SDL's disk driver has played so far. It writes through a buffered file, and a device
// kept open between sounds goes on writing silence in real time, so once the file has
// grown by more than a buffer everything taken before this call is in it. A file that
// does not grow at all has no device writing it.
inline std::vector<float> diskOutput(const std::string& path) {
    const auto size = [&] {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 ? static_cast<std::size_t>(info.st_size) : 0u;
    };
    const std::size_t before = size();
    if (waitFor([&] { return size() != before; }, 300)) waitFor([&] { return size() >= before + BUFSIZ; }, 1000);
    return readFloats(path);
}

struct Span {
    std::size_t first = 0;  // index of the first sample above the threshold
    std::size_t last = 0;   // one past the last
    std::size_t count = 0;  // samples above the threshold
    float peak = 0;
};

inline Span soundSpan(const std::vector<float>& samples, float threshold = 1e-4f) {
    Span span;
    bool seen = false;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const float magnitude = std::fabs(samples[i]);
        if (magnitude <= threshold) continue;
        if (!seen) span.first = i;
        seen = true;
        span.last = i + 1;
        ++span.count;
        span.peak = std::max(span.peak, magnitude);
    }
    return span;
}


// SDL reads its driver choice when the audio subsystem starts, and the disk file when a
// device opens.
inline void useDiskDriver(const std::string& outputFile) {
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", outputFile.c_str(), 1);
}

// Short fetch limits for one test, so that a failing address fails fast; the engine's
// own limits come back when the test ends.
class QuickFetchLimits {
public:
    QuickFetchLimits(int connectMs, int stallMs, int totalMs) : saved_(platform::AudioGetFetchLimits()) {
        platform::AudioFetchLimits quick;
        quick.connectTimeoutMs = connectMs;
        quick.stallTimeoutMs = stallMs;
        quick.totalTimeoutMs = totalMs;
        quick.maxBytes = 1 << 20;
        platform::AudioSetFetchLimits(quick);
    }
    ~QuickFetchLimits() { platform::AudioSetFetchLimits(saved_); }
    QuickFetchLimits(const QuickFetchLimits&) = delete;
    QuickFetchLimits& operator=(const QuickFetchLimits&) = delete;

private:
    platform::AudioFetchLimits saved_;
};

}  // namespace sxtest
