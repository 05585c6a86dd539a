#include "platform/audio/DecoderWarmUp.h"

#include <atomic>
#include <string>
#include <vector>

#include "platform/audio/AudioLibraries.h"
#include "platform/audio/ByteSource.h"
#include "platform/audio/Decoder.h"
#include "platform/audio/OutputDevice.h"
#include "platform/win/FirstPicture.h"
#include "platform/win/win.h"

namespace platform::audio {
namespace {

// The longest the warm-up waits for the start to settle once the main thread waits for work,
// should the window system never show a picture (a test of the engine alone): it is readied
// all the same.
constexpr std::uint32_t kMostPictureWaitMs = 2000;

std::atomic<bool> started{false};
std::atomic<int> framesDecoded{0};
std::atomic<bool> done{false};
std::atomic<bool> hurried{false};

void decodeSilence() {
    auto decoder = openDecoder(makeMemorySource(silentMp3(6)));
    if (!decoder) return;
    std::vector<float> samples(1152 * static_cast<std::size_t>(decoder->channels()));
    std::size_t got = 0;
    while ((got = decoder->read(samples.data(), 1152)) > 0) framesDecoded.fetch_add(static_cast<int>(got));
}

// After the first picture, once the start has nothing more to do at once, when the process
// shows windows: the libraries' loading and the sound server's answers would otherwise
// hold it up.
void warmUp(bool showsWindows) {
    if (showsWindows) waitForSettledStart(kMostPictureWaitMs, &hurried);
    readyAudioSystem();
    decodeSilence();
    sndfile();
    // The resampler of sounds in another format than the device's (FormatConverter.h): an
    // audio system other than SDL has not loaded it.
    sdl();
    done = true;
}

}  // namespace

std::thread startDecoderWarmUp() {
    if (started.exchange(true)) return {};
    return std::thread(warmUp, WindowSystemReady());
}

void hurryDecoderWarmUp() {
    hurried = true;
    wakeStartWaiters();
}

int decoderWarmUpFrames() { return framesDecoded.load(); }

bool decoderWarmUpDone() { return done.load(); }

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

}  // namespace platform::audio
