#include "platform/audio/DecoderWarmUp.h"

#include <atomic>
#include <string>
#include <vector>

#include "platform/audio/ByteSource.h"
#include "platform/audio/Decoder.h"

namespace platform::audio {
namespace {

std::atomic<bool> started{false};
std::atomic<int> framesDecoded{0};

// Frames of MPEG-1 Layer III, 32 kbit/s, 44.1 kHz, mono, each 104 bytes: the header, then
// side information and main data all zero, which decodes to silence.
std::string silentMp3(int frames) {
    std::string frame(104, '\0');
    frame[0] = static_cast<char>(0xFF);
    frame[1] = static_cast<char>(0xFB);
    frame[2] = static_cast<char>(0x10);
    frame[3] = static_cast<char>(0xC0);
    std::string bytes;
    for (int i = 0; i < frames; ++i) bytes += frame;
    return bytes;
}

void warmUp() {
    auto decoder = openDecoder(makeMemorySource(silentMp3(6)));
    if (!decoder) return;
    std::vector<float> samples(1152 * static_cast<std::size_t>(decoder->channels()));
    std::size_t got = 0;
    while ((got = decoder->read(samples.data(), 1152)) > 0) framesDecoded.fetch_add(static_cast<int>(got));
}

}  // namespace

std::thread startDecoderWarmUp() {
    if (started.exchange(true)) return {};
    return std::thread(warmUp);
}

int decoderWarmUpFrames() { return framesDecoded.load(); }

}  // namespace platform::audio
