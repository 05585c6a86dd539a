// A decoder turns a byte source into interleaved float samples in [-1, 1].
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/audio/ByteSource.h"

namespace platform::audio {

class Decoder {
public:
    virtual ~Decoder() = default;
    int sampleRate() const { return rate_; }
    int channels() const { return channels_; }
    // Length in frames, or -1 when the stream does not tell (yet: a sound still arriving
    // may learn it while it is read). Headers can be wrong (a VBR MP3 without its Xing
    // frame, a tag after the last frame): measureLength and settleLength correct it.
    std::int64_t totalFrames() const { return settledFrames_ >= 0 ? settledFrames_ : totalFrames_; }
    // Measures the exact length where that needs reading the whole stream (a local MP3);
    // may take a moment on a long file, so it is called once sound is buffered ahead.
    virtual void measureLength() {}
    // The stream ended at this frame: that is its length, whatever the headers said.
    void settleLength(std::int64_t frames) { settledFrames_ = frames; }
    // Up to frameCount frames into out (frameCount x channels floats); 0 at the end or
    // on an error that leaves nothing more to play.
    virtual std::size_t read(float* out, std::size_t frameCount) = 0;
    // Moves to a frame; false when the stream cannot seek there.
    virtual bool seek(std::int64_t frame) = 0;

protected:
    int rate_ = 0;
    int channels_ = 0;
    std::int64_t totalFrames_ = -1;

private:
    std::int64_t settledFrames_ = -1;
};

// Chooses the decoder by the first bytes (RIFF, RF64, FORM, fLaC, OggS ... go to
// libsndfile, the rest to libmpg123); nothing when the chosen one cannot play them.
std::unique_ptr<Decoder> openDecoder(std::unique_ptr<ByteSource> source);

// The bytes hold a sound: a decoder opens them and gives a first frame. False for no bytes,
// bytes cut before their first frame, and bytes no decoder takes.
bool holdsSound(std::unique_ptr<ByteSource> source);

std::unique_ptr<Decoder> openMp3Decoder(std::unique_ptr<ByteSource>& source);
std::unique_ptr<Decoder> openSndfileDecoder(std::unique_ptr<ByteSource>& source);

// Channel counts and rates the output accepts.
inline constexpr int kMaxChannels = 8;
inline bool isPlayableFormat(int rate, int channels) {
    return rate >= 1000 && rate <= 384000 && channels >= 1 && channels <= kMaxChannels;
}

}  // namespace platform::audio
