// WAV, FLAC, Ogg Vorbis, AIFF and the other formats libsndfile reads, from our byte source.
#include <cstdio>

#include "platform/audio/AudioLibraries.h"
#include "platform/audio/Decoder.h"

namespace platform::audio {
namespace {

// A sound still arriving without an announced length is taken as long as the largest
// WAV: the reader then trusts the lengths its header gives, and reading stops where the
// bytes end.
constexpr sf_count_t kUnknownLength = 0xFFFFFFFFLL;

sf_count_t lengthCallback(void* user) {
    const std::int64_t size = static_cast<ByteSource*>(user)->size();
    return size >= 0 ? size : kUnknownLength;
}
sf_count_t seekCallback(sf_count_t offset, int whence, void* user) {
    return static_cast<ByteSource*>(user)->seek(offset, whence);
}
sf_count_t readCallback(void* buffer, sf_count_t count, void* user) {
    if (count <= 0) return 0;
    return static_cast<sf_count_t>(static_cast<ByteSource*>(user)->read(buffer, static_cast<std::size_t>(count)));
}
sf_count_t writeCallback(const void*, sf_count_t, void*) { return 0; }
sf_count_t tellCallback(void* user) { return static_cast<ByteSource*>(user)->tell(); }

SF_VIRTUAL_IO virtualIo = {lengthCallback, seekCallback, readCallback, writeCallback, tellCallback};

class SndfileDecoder final : public Decoder {
public:
    SndfileDecoder(const SndfileFunctions& lib, std::unique_ptr<ByteSource> source)
        : lib_(lib), source_(std::move(source)) {}
    ~SndfileDecoder() override {
        if (file_ != nullptr) lib_.close(file_);
    }
    SndfileDecoder(const SndfileDecoder&) = delete;
    SndfileDecoder& operator=(const SndfileDecoder&) = delete;

    bool start() {
        SF_INFO info{};
        file_ = lib_.openVirtual(&virtualIo, SFM_READ, &info, source_.get());
        if (file_ == nullptr) return false;
        if (!isPlayableFormat(info.samplerate, info.channels)) return false;
        rate_ = info.samplerate;
        channels_ = info.channels;
        totalFrames_ = info.frames >= 0 ? static_cast<std::int64_t>(info.frames) : -1;
        seekable_ = info.seekable != 0;
        return true;
    }

    std::size_t read(float* out, std::size_t frameCount) override {
        const sf_count_t got = lib_.readfFloat(file_, out, static_cast<sf_count_t>(frameCount));
        return got > 0 ? static_cast<std::size_t>(got) : 0;
    }

    bool seek(std::int64_t frame) override {
        return seekable_ && lib_.seek(file_, static_cast<sf_count_t>(frame), SEEK_SET) >= 0;
    }

    std::unique_ptr<ByteSource> takeSource() {
        if (file_ != nullptr) lib_.close(file_);
        file_ = nullptr;
        return std::move(source_);
    }

private:
    const SndfileFunctions& lib_;
    std::unique_ptr<ByteSource> source_;
    SNDFILE* file_ = nullptr;
    bool seekable_ = false;
};

}  // namespace

std::unique_ptr<Decoder> openSndfileDecoder(std::unique_ptr<ByteSource>& source) {
    // Without the library no WAV plays: the sound ends as an unplayable one does.
    const SndfileFunctions* lib = sndfile();
    if (lib == nullptr) return nullptr;
    auto decoder = std::make_unique<SndfileDecoder>(*lib, std::move(source));
    if (decoder->start()) return decoder;
    source = decoder->takeSource();
    return nullptr;
}

}  // namespace platform::audio
