// A sound whose every piece tells where in it it lies, and the check of what a sink's
// monitor recorded of it.
//
// The check holds the recording to the sound: the sound's head sample for sample, the rest
// in order and at the sound's level, its tail too, and nothing else. Silence is left out
// wherever it lies (before and after the sound, and a busy server's gaps inside it, which
// only delay the sound). A server may also drop whole cycles of its graph from a sound when
// it misses one (PipeWire, on a loaded machine; the sound's last, shorter one with them):
// given the length of its cycle, the check lets a few of those pass; any other piece
// missing fails, the head's first frames above all.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "support/PulseServer.h"

namespace sxtest {

// Samples at plus or minus `level` whose signs follow a maximal 16-bit shift register: any
// 16 samples in a row occur once in 65,535, so a piece of the sound shows where it came
// from. As loud throughout as a square wave of that level.
inline std::vector<std::int16_t> markedWave(int samples, std::int16_t level) {
    std::vector<std::int16_t> out(static_cast<std::size_t>(samples));
    std::uint16_t bits = 0xACE1u;
    for (std::int16_t& sample : out) {
        const unsigned next = (bits ^ (bits >> 2) ^ (bits >> 3) ^ (bits >> 5)) & 1u;
        bits = static_cast<std::uint16_t>((bits >> 1) | (next << 15));
        sample = (bits & 1u) ? level : static_cast<std::int16_t>(-level);
    }
    return out;
}

// `recorded`: stereo floats from a sink's monitor; `source`: the sound's stereo 16-bit
// samples, heard at `gain` (1: as they are).
inline ::testing::AssertionResult heardWhole(const std::vector<float>& recorded,
                                             const std::vector<std::int16_t>& source, float gain = 1.0f,
                                             CycleLoss loss = {}) {
    constexpr std::size_t kChannels = 2;
    constexpr std::size_t kMark = 16;  // frames that place a piece of the sound
    const std::size_t length = source.size() / kChannels;
    const auto same = [&](std::size_t heard, std::size_t at) {
        for (std::size_t c = 0; c < kChannels; ++c) {
            const float want = gain * static_cast<float>(source[at * kChannels + c]) / 32768.0f;
            if (std::fabs(recorded[heard * kChannels + c] - want) > 1e-6f) return false;
        }
        return true;
    };
    std::vector<std::size_t> sounding;  // the recorded frames that are not silence
    for (std::size_t f = 0; f < recorded.size() / kChannels; ++f) {
        if (std::fabs(recorded[f * kChannels]) > 1e-4f || std::fabs(recorded[f * kChannels + 1]) > 1e-4f)
            sounding.push_back(f);
    }
    // The piece of the sound from `at` on is what is heard from sounding[i] on.
    const auto placed = [&](std::size_t i, std::size_t at) {
        for (std::size_t k = 0; k < kMark && i + k < sounding.size(); ++k) {
            if (at + k >= length || !same(sounding[i + k], at + k)) return false;
        }
        return true;
    };
    if (sounding.empty()) return ::testing::AssertionFailure() << "nothing heard";
    std::size_t at = 0;  // the sound's frame the next one heard must be
    while (at < length && !placed(0, at)) ++at;
    if (at != 0 && (loss.quantum == 0 || at % loss.quantum != 0)) {
        return ::testing::AssertionFailure() << "the sound's head is not heard: what is heard begins at its frame "
                                             << at << " of " << length << " (" << sounding.size() << " heard)";
    }
    int lost = at == 0 ? 0 : static_cast<int>(at / loss.quantum);
    for (std::size_t i = 0; i < sounding.size(); ++i) {
        if (at < length && same(sounding[i], at)) {
            ++at;
            continue;
        }
        if (at == length)
            return ::testing::AssertionFailure() << "more than the sound heard: " << sounding.size() << " frames";
        std::size_t skip = 0;
        if (loss.quantum > 0) {
            for (std::size_t gap = loss.quantum; at + gap < length && skip == 0; gap += loss.quantum) {
                if (placed(i, at + gap)) skip = gap;
            }
        }
        if (skip == 0) {
            return ::testing::AssertionFailure()
                   << "recorded frame " << sounding[i] << " is not the sound's frame " << at << " of " << length
                   << "; " << sounding.size() << " frames heard";
        }
        lost += static_cast<int>(skip / loss.quantum);
        at += skip + 1;
    }
    // The cycles the server takes a sound in start at its first frame: the tail lost with
    // them starts at a cycle's start, the last, short cycle with it.
    if (at != length && (loss.quantum == 0 || at % loss.quantum != 0))
        return ::testing::AssertionFailure() << "only " << at << " of the sound's " << length << " frames heard";
    if (at != length) lost += static_cast<int>((length - at + loss.quantum - 1) / loss.quantum);
    if (lost > loss.mostCycles)
        return ::testing::AssertionFailure() << lost << " cycles of " << loss.quantum << " frames missing";
    return ::testing::AssertionSuccess();
}

}  // namespace sxtest
