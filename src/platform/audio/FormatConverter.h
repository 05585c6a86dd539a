// Converts a sound's float frames into the format its output device runs at (another
// rate, another channel count), as the device asks for them. The device is opened in the
// format the sound system mixes in, so every sound plays on the one device: a sound
// already in that format passes unchanged, any other is resampled once, here instead of
// in the server. Used on the device thread; made and cleared with the device held off.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace platform::audio {

class SampleSink;

class FormatConverter {
public:
    // Nothing when the formats cannot be converted. periodFrames: the device's frames per
    // request.
    static std::unique_ptr<FormatConverter> make(int fromRate, int fromChannels, int toRate, int toChannels,
                                                 int periodFrames);
    ~FormatConverter();
    FormatConverter(const FormatConverter&) = delete;
    FormatConverter& operator=(const FormatConverter&) = delete;

    bool converts(int fromRate, int fromChannels) const {
        return fromRate == fromRate_ && fromChannels == fromChannels_;
    }
    // Drops what it holds of the sound before.
    void clear();
    // Fills sampleCount samples of the device's format from the sink. Once the sink has
    // given all, what the converter still holds is let out, and the sink hears in which
    // call the last of it went.
    void fill(SampleSink& sink, float* out, std::size_t sampleCount);

private:
    struct Stream;
    FormatConverter(int fromRate, int fromChannels, int toRate, int toChannels, int periodFrames);

    Stream* stream_ = nullptr;
    int fromRate_;
    int fromChannels_;
    int toRate_;
    int toChannels_;
    std::vector<float> scratch_;  // the sink's frames for one pass
    bool flushed_ = false;        // the sink had given all: nothing more is put in
    bool reported_ = false;
};

}  // namespace platform::audio
