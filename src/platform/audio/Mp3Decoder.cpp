// MP3 through libmpg123, reading from our byte source.
#include <cstdio>

#include "platform/audio/AudioLibraries.h"
#include "platform/audio/Decoder.h"

namespace platform::audio {
namespace {

ssize_t readCallback(void* handle, void* buffer, size_t count) {
    return static_cast<ssize_t>(static_cast<ByteSource*>(handle)->read(buffer, count));
}

off_t seekCallback(void* handle, off_t offset, int whence) {
    return static_cast<off_t>(static_cast<ByteSource*>(handle)->seek(offset, whence));
}

class Mp3Decoder final : public Decoder {
public:
    Mp3Decoder(const Mpg123Functions& lib, mpg123_handle* mh, std::unique_ptr<ByteSource> source)
        : lib_(lib), mh_(mh), source_(std::move(source)) {}
    ~Mp3Decoder() override {
        lib_.close(mh_);
        lib_.destroy(mh_);
    }
    Mp3Decoder(const Mp3Decoder&) = delete;
    Mp3Decoder& operator=(const Mp3Decoder&) = delete;

    // Reads the first frame's format; false when no MP3 frame is found.
    bool start() {
        long rate = 0;
        int channels = 0;
        int encoding = 0;
        streaming_ = !source_->complete();
        if (streaming_) {
            // A sound still arriving: no peek at its end for a tag (that would wait for the
            // whole body), and seeking kept, since our source waits for the bytes sought.
            lib_.param(mh_, MPG123_ADD_FLAGS, MPG123_NO_PEEK_END | MPG123_FORCE_SEEKABLE, 0.0);
        }
        if (lib_.openHandle(mh_, source_.get()) != MPG123_OK) return false;
        if (streaming_ && source_->size() > 0) lib_.setFilesize(mh_, static_cast<off_t>(source_->size()));
        if (lib_.getformat(mh_, &rate, &channels, &encoding) != MPG123_OK) return false;
        if (encoding != MPG123_ENC_FLOAT_32 || !isPlayableFormat(static_cast<int>(rate), channels)) return false;
        // The format stays fixed for the whole stream: the device is opened for it.
        lib_.formatNone(mh_);
        lib_.format(mh_, rate, channels, MPG123_ENC_FLOAT_32);
        rate_ = static_cast<int>(rate);
        channels_ = channels;
        updateLength();
        return true;
    }

    // The length of a sound still arriving is an estimate from its announced size, or
    // unknown; once all of it is there it is measured like a file's.
    void updateLength() {
        if (streaming_ && source_->complete()) {
            streaming_ = false;
            lib_.setFilesize(mh_, static_cast<off_t>(source_->size()));
        }
        const off_t length = lib_.length(mh_);
        totalFrames_ = length > 0 ? static_cast<std::int64_t>(length) : -1;
    }

    // libmpg123's length is an estimate from the first frame's bitrate and the file size
    // unless a Xing or LAME frame gives it; a scan of every frame header makes it exact.
    // An address is scanned only once all of it is there.
    void measureLength() override {
        if (streaming_ && source_->complete()) updateLength();
        if (streaming_ || measured_) return;
        measured_ = true;
        if (lib_.scan(mh_) == MPG123_OK) updateLength();
    }

    std::size_t read(float* out, std::size_t frameCount) override {
        const std::size_t wanted = frameCount * static_cast<std::size_t>(channels_) * sizeof(float);
        std::size_t filled = 0;
        while (filled < wanted && !finished_) {
            size_t done = 0;
            const int result = lib_.read(mh_, reinterpret_cast<unsigned char*>(out) + filled, wanted - filled, &done);
            filled += done;
            if (result == MPG123_NEW_FORMAT) continue;
            // A damaged stream ends here: what was decoded so far still plays.
            if (result != MPG123_OK) finished_ = true;
            if (done == 0 && result == MPG123_OK) finished_ = true;
        }
        if (streaming_) updateLength();
        return filled / (static_cast<std::size_t>(channels_) * sizeof(float));
    }

    bool seek(std::int64_t frame) override {
        finished_ = false;
        return lib_.seek(mh_, static_cast<off_t>(frame), SEEK_SET) >= 0;
    }

    std::unique_ptr<ByteSource> takeSource() {
        lib_.close(mh_);
        return std::move(source_);
    }

private:
    const Mpg123Functions& lib_;
    mpg123_handle* mh_;
    std::unique_ptr<ByteSource> source_;
    bool finished_ = false;
    bool streaming_ = false;
    bool measured_ = false;
};

}  // namespace

std::unique_ptr<Decoder> openMp3Decoder(std::unique_ptr<ByteSource>& source) {
    // Without the library no MP3 plays: the sound ends as an unplayable one does.
    const Mpg123Functions* loaded = mpg123();
    if (loaded == nullptr) return nullptr;
    const Mpg123Functions& lib = *loaded;
    mpg123_handle* mh = lib.create(nullptr, nullptr);
    if (mh == nullptr) return nullptr;
    lib.param(mh, MPG123_VERBOSE, 0, 0.0);
    lib.param(mh, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0.0);
    lib.formatNone(mh);
    const long* rates = nullptr;
    size_t rateCount = 0;
    lib.rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i) {
        lib.format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
    }
    if (lib.replaceReaderHandle(mh, readCallback, seekCallback, nullptr) != MPG123_OK) {
        lib.destroy(mh);
        return nullptr;
    }
    auto decoder = std::make_unique<Mp3Decoder>(lib, mh, std::move(source));
    if (decoder->start()) return decoder;
    // Hand the source back for another decoder to try.
    source = decoder->takeSource();
    return nullptr;
}

}  // namespace platform::audio
