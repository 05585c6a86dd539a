#include "platform/audio/OutputDevice.h"

#include <SDL.h>

#include <algorithm>
#include <mutex>

namespace platform::audio {
namespace {

// One small period (about 10 ms) keeps the time from open to sound short.
int periodFor(int rate) {
    int frames = 256;
    while (frames < rate / 100) frames *= 2;
    return frames;
}

std::mutex systemMutex;
int systemUsers = 0;

}  // namespace

void OutputDevice::callback(void* user, unsigned char* stream, int length) {
    auto* device = static_cast<OutputDevice*>(user);
    const auto samples = static_cast<std::size_t>(length) / sizeof(float);
    device->sink_->fill(reinterpret_cast<float*>(stream), samples / static_cast<std::size_t>(device->channels_));
}

bool OutputDevice::openDevice(const char* sdlName, int rate, int channels) {
    SDL_AudioSpec wanted{};
    wanted.freq = rate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = static_cast<Uint8>(channels);
    wanted.samples = static_cast<Uint16>(periodFor(rate));
    wanted.callback = &OutputDevice::callback;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to what the hardware takes, so the sink always
    // writes the decoder's own format.
    id_ = SDL_OpenAudioDevice(sdlName, 0, &wanted, &obtained, 0);
    if (id_ == 0) return false;
    periodFrames_ = obtained.samples;
    name_ = sdlName != nullptr ? sdlName : "";
    return true;
}

std::unique_ptr<OutputDevice> OutputDevice::open(const std::string& utf8Name, int rate, int channels,
                                                 SampleSink& sink) {
    std::unique_ptr<OutputDevice> device(new OutputDevice());
    device->sink_ = &sink;
    device->channels_ = channels;
    if (!utf8Name.empty()) {
        const auto names = outputDeviceNames();
        if (std::find(names.begin(), names.end(), utf8Name) != names.end() &&
            device->openDevice(utf8Name.c_str(), rate, channels)) {
            return device;
        }
    }
    if (device->openDevice(nullptr, rate, channels)) return device;
    return nullptr;
}

OutputDevice::~OutputDevice() {
    if (id_ != 0) SDL_CloseAudioDevice(id_);
}

void OutputDevice::start() { SDL_PauseAudioDevice(id_, 0); }
void OutputDevice::lock() { SDL_LockAudioDevice(id_); }
void OutputDevice::unlock() { SDL_UnlockAudioDevice(id_); }
bool OutputDevice::lost() const { return SDL_GetAudioDeviceStatus(id_) == SDL_AUDIO_STOPPED; }

bool startAudioSystem() {
    std::lock_guard<std::mutex> guard(systemMutex);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    ++systemUsers;
    return true;
}

void stopAudioSystem() {
    std::lock_guard<std::mutex> guard(systemMutex);
    if (systemUsers == 0) return;
    --systemUsers;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::vector<std::string> outputDeviceNames() {
    std::vector<std::string> names;
    const int count = SDL_GetNumAudioDevices(0);
    for (int i = 0; i < count; ++i) {
        if (const char* name = SDL_GetAudioDeviceName(i, 0)) names.emplace_back(name);
    }
    return names;
}

std::string audioSystemVersion() {
    SDL_version linked{};
    SDL_GetVersion(&linked);
    return "SDL " + std::to_string(linked.major) + "." + std::to_string(linked.minor) + "." +
           std::to_string(linked.patch);
}

}  // namespace platform::audio
