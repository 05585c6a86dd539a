// Sound bytes from outside (a sound file, or an address's answer): the whole input is the
// sound. The decoder is chosen by its first bytes and read for a bounded number of frames,
// with a seek into the middle; and the byte sources a decoder pulls from (memory, file and
// arriving stream) are seeked and read with offsets taken from the input's first 40 bytes.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "FuzzFields.h"
#include "TempFile.h"
#include "platform/audio/ByteSource.h"
#include "platform/audio/Decoder.h"
#include "platform/audio/StreamBuffer.h"

namespace {

using namespace platform::audio;

constexpr std::size_t kFramesPerInput = 1 << 15;

// Seeks with the offsets and origins the input gives: a source must answer -1 or a position
// it then reports, and reading anywhere must be safe.
void probeSeeks(ByteSource& source, std::string_view bytes) {
    char chunk[64];
    for (std::size_t i = 0; i < 4; ++i) {
        const auto offset = static_cast<std::int64_t>(fuzz::readLe(bytes, 8 * i, 8));
        const int whence = static_cast<int>(fuzz::readLe(bytes, 32 + i, 1) % 3);  // SEEK_SET, SEEK_CUR, SEEK_END
        const std::int64_t at = source.seek(offset, whence);
        fuzz::check(at >= -1, "a seek gave a negative position");
        if (at >= 0) fuzz::check(source.tell() == at, "tell() differs from the position the seek gave");
        (void)source.read(chunk, sizeof chunk);
    }
    (void)peekBytes(source, 16);
    (void)readWhole(source, 1 << 20);
}

void decode(std::unique_ptr<ByteSource> source) {
    std::unique_ptr<Decoder> decoder = openDecoder(std::move(source));
    if (!decoder) return;
    fuzz::check(isPlayableFormat(decoder->sampleRate(), decoder->channels()), "a decoder opened an unplayable format");
    std::vector<float> samples(1024 * static_cast<std::size_t>(decoder->channels()));
    std::size_t frames = 0;
    auto readSome = [&](std::size_t limit) {
        while (frames < limit) {
            const std::size_t got = decoder->read(samples.data(), 1024);
            if (got == 0) break;
            fuzz::check(got <= 1024, "a decoder gave more frames than asked");
            frames += got;
        }
    };
    readSome(kFramesPerInput / 2);
    if (decoder->totalFrames() > 0) decoder->seek(decoder->totalFrames() / 2);
    decoder->seek(decoder->totalFrames() + 1);
    decoder->seek(0);
    readSome(kFramesPerInput);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // The decoder first, so that a fault in the seeks cannot hide one behind it.
    decode(makeMemorySource(bytes));

    probeSeeks(*makeMemorySource(bytes), bytes);
    if (auto file = openFileSource(fuzz::scratchFile(bytes, ".snd"))) probeSeeks(*file, bytes);
    auto arrived = std::make_shared<StreamBuffer>();
    arrived->setExpectedSize(static_cast<std::int64_t>(size));
    arrived->append(bytes.data(), bytes.size());
    arrived->finish(true);
    const std::atomic<bool> stop{false};
    probeSeeks(*makeStreamSource(arrived, stop), bytes);
    return 0;
}
