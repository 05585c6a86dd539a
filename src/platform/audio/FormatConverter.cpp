#include "platform/audio/FormatConverter.h"

#include <algorithm>

#include "platform/audio/AudioLibraries.h"
#include "platform/audio/SampleSink.h"

namespace platform::audio {
namespace {

// Taken from the sink beyond what a request needs, so that the resampler's own delay
// never leaves a request short and the sink is asked once per request.
constexpr std::size_t kSpareFrames = 64;

}  // namespace

struct FormatConverter::Stream {
    const SdlFunctions* lib = audio::sdl();  // nullptr: SDL cannot be loaded, and nothing converts
    SDL_AudioStream* stream = nullptr;
};

std::unique_ptr<FormatConverter> FormatConverter::make(int fromRate, int fromChannels, int toRate, int toChannels,
                                                       int periodFrames) {
    std::unique_ptr<FormatConverter> converter(
        new FormatConverter(fromRate, fromChannels, toRate, toChannels, periodFrames));
    if (converter->stream_->stream == nullptr) return nullptr;
    return converter;
}

FormatConverter::FormatConverter(int fromRate, int fromChannels, int toRate, int toChannels, int periodFrames)
    : stream_(new Stream),
      fromRate_(fromRate),
      fromChannels_(fromChannels),
      toRate_(toRate),
      toChannels_(toChannels) {
    if (stream_->lib != nullptr) {
        stream_->stream = stream_->lib->newAudioStream(AUDIO_F32SYS, static_cast<Uint8>(fromChannels), fromRate,
                                                    AUDIO_F32SYS, static_cast<Uint8>(toChannels), toRate);
    }
    const auto frames = static_cast<std::size_t>(periodFrames) * static_cast<std::size_t>(fromRate) /
                            static_cast<std::size_t>(toRate) + 2 * kSpareFrames;
    scratch_.assign(frames * static_cast<std::size_t>(fromChannels), 0.0f);
}

FormatConverter::~FormatConverter() {
    if (stream_->stream != nullptr) stream_->lib->freeAudioStream(stream_->stream);
    delete stream_;
}

// Only a converter with a stream is ever made, so SDL is loaded here.
void FormatConverter::clear() {
    stream_->lib->audioStreamClear(stream_->stream);
    flushed_ = false;
    reported_ = false;
}

void FormatConverter::fill(SampleSink& sink, float* out, std::size_t sampleCount) {
    const int wanted = static_cast<int>(sampleCount * sizeof(float));
    const auto fromChannels = static_cast<std::size_t>(fromChannels_);
    const std::size_t most = scratch_.size() / fromChannels;
    const SdlFunctions& lib = *stream_->lib;
    // The sink always hands over every frame asked for (silence past its end), so each
    // pass adds to what the stream holds.
    for (int available = lib.audioStreamAvailable(stream_->stream); available < wanted && !flushed_;
         available = lib.audioStreamAvailable(stream_->stream)) {
        if (sink.givenAll()) {
            lib.audioStreamFlush(stream_->stream);
            flushed_ = true;
            break;
        }
        const auto missing = static_cast<std::size_t>(wanted - available) / sizeof(float) /
                             static_cast<std::size_t>(toChannels_);
        const std::size_t frames = std::min(
            missing * static_cast<std::size_t>(fromRate_) / static_cast<std::size_t>(toRate_) + kSpareFrames, most);
        sink.fill(scratch_.data(), frames);
        if (lib.audioStreamPut(stream_->stream, scratch_.data(), static_cast<int>(frames * fromChannels * sizeof(float))) !=
            0) {
            break;
        }
    }
    const int got = std::max(lib.audioStreamGet(stream_->stream, out, wanted), 0);
    std::fill(out + static_cast<std::size_t>(got) / sizeof(float), out + sampleCount, 0.0f);
    if (flushed_ && !reported_ && lib.audioStreamAvailable(stream_->stream) == 0) {
        reported_ = true;
        sink.convertedOut();
    }
}

}  // namespace platform::audio
