#include "platform/audio/Decoder.h"

#include <array>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::audio {

namespace {

bool looksLikeSndfileContainer(std::string_view head) {
    static constexpr std::array<std::string_view, 12> kMagics = {
        "RIFF", "RIFX", "RF64", "riff", "FORM", "fLaC", "OggS", ".snd", "caff", "wvpk", "Creative Voice", "NIST_1A"};
    for (std::string_view magic : kMagics) {
        if (head.substr(0, magic.size()) == magic) return true;
    }
    return false;
}

}  // namespace

std::unique_ptr<Decoder> openDecoder(std::unique_ptr<ByteSource> source) {
    if (!source) return nullptr;
    // For a sound still arriving this waits for its first bytes (or the fetch's end).
    const std::string head = peekBytes(*source, 12);
    if (head.empty()) return nullptr;
    // Each opener takes the source only when it succeeds and hands it back otherwise.
    if (looksLikeSndfileContainer(head)) return openSndfileDecoder(source);
    // Everything else is MP3 or nothing: libsndfile's own MPEG reader is not asked, so a
    // damaged MP3 is judged once, by libmpg123.
    return openMp3Decoder(source);
}

bool holdsSound(std::unique_ptr<ByteSource> source) {
    const std::unique_ptr<Decoder> decoder = openDecoder(std::move(source));
    if (!decoder) return false;
    std::vector<float> frame(static_cast<std::size_t>(decoder->channels()));
    return decoder->read(frame.data(), 1) == 1;
}

}  // namespace platform::audio
