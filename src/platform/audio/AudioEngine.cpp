#include "platform/audio/AudioEngine.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio/ByteSource.h"
#include "platform/audio/Decoder.h"
#include "platform/audio/DecoderWarmUp.h"
#include "platform/audio/EngineWindow.h"
#include "platform/audio/OutputDevice.h"
#include "platform/audio/PlaybackSession.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/paths.h"

namespace platform {
namespace {

using audio::EngineOutput;
using audio::PlaybackSession;

// The workers are declared first, so that they outlive every session.
struct EngineInstance {
    audio::SessionWorkers workers;
    // Held by every call on the instance: a hotkey's sound may start off the main thread.
    std::mutex mutex;
    bool destroyed = false;
    Hwnd window;
    std::shared_ptr<EngineOutput> output = std::make_shared<EngineOutput>();
    std::map<int, std::string> options;
    std::unique_ptr<PlaybackSession> current;
    // Sessions told to stop whose workers may still be winding down (a fetch in flight).
    std::vector<std::unique_ptr<PlaybackSession>> stopping;
    std::string lastTarget;  // what Play starts again after a sound has ended
    std::thread warmUp;      // the process's first engine readies decoding
};

std::mutex tableMutex;

// The engines by handle, never destroyed: an exit that runs the static objects' destructors
// (a library's exit(), Xlib's at a lost display among them) leaves the engines given back
// by no AudioDestroy to the process's end, as it leaves every other worker. Destroying one
// there would end in std::terminate at its warm-up's joinable thread, or join its sessions'
// workers and close its device under static objects that may be gone already.
std::map<AudioHandle, std::shared_ptr<EngineInstance>>& engineTable() {
    static auto* table = new std::map<AudioHandle, std::shared_ptr<EngineInstance>>;
    return *table;
}
AudioHandle nextHandle = 1;

// At exit() the engines stay (above), but their warm-ups end first: a warm-up left running
// would read decoders' tables as the static objects go, and one finished but never joined is
// a thread the process leaves joinable. An engine whose call is on the stack of the thread
// that exits keeps its warm-up as it is.
void endWarmUpsAtExit() {
    std::vector<std::shared_ptr<EngineInstance>> engines;
    {
        std::unique_lock<std::mutex> guard(tableMutex, std::try_to_lock);
        if (!guard.owns_lock()) return;
        for (const auto& [handle, engine] : engineTable()) engines.push_back(engine);
    }
    for (const auto& engine : engines) {
        std::unique_lock<std::mutex> held(engine->mutex, std::try_to_lock);
        if (!held.owns_lock() || !engine->warmUp.joinable()) continue;
        audio::hurryDecoderWarmUp();
        engine->warmUp.join();
    }
}

std::mutex limitsMutex;
AudioFetchLimits fetchLimits;

// An engine instance held for one call; empty for an unknown (or destroyed) handle.
class HeldEngine {
public:
    explicit HeldEngine(AudioHandle handle) {
        {
            std::lock_guard<std::mutex> guard(tableMutex);
            auto it = engineTable().find(handle);
            if (it == engineTable().end()) return;
            engine_ = it->second;
        }
        lock_ = std::unique_lock<std::mutex>(engine_->mutex);
        if (engine_->destroyed) engine_.reset();
    }
    explicit operator bool() const { return engine_ != nullptr; }
    EngineInstance* operator->() const { return engine_.get(); }
    EngineInstance& operator*() const { return *engine_; }

private:
    std::shared_ptr<EngineInstance> engine_;
    std::unique_lock<std::mutex> lock_;
};

void reapStopped(EngineInstance& engine) {
    auto& list = engine.stopping;
    list.erase(std::remove_if(list.begin(), list.end(), [](auto& session) { return session->finished(); }),
               list.end());
}

void stopCurrent(EngineInstance& engine) {
    reapStopped(engine);
    if (!engine.current) return;
    engine.current->requestStop();
    engine.stopping.push_back(std::move(engine.current));
}

// A device name as option 10 lists it: program text, and no ";" since that separates
// the names.
std::string listedName(const std::string& utf8Name) {
    std::string gbk = utf8ToGbk(utf8Name);
    std::replace(gbk.begin(), gbk.end(), ';', ',');
    return gbk;
}

// The longest a call waits for the device list, which may wait for a sound server: well
// under a display frame, since the main thread makes it.
constexpr auto kListWait = std::chrono::milliseconds(4);

std::string deviceListText() {
    std::string text;
    for (const std::string& name : audio::listedDeviceNames(kListWait)) {
        if (!text.empty()) text += ';';
        text += listedName(name);
    }
    return text;
}

// A device name as option 10 lists it, matched back to the system's own name; empty (the
// default device) when none is listed by it.
std::string systemName(const std::string& gbkListed, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        if (listedName(name) == gbkListed) return name;
    }
    return {};
}

// The device the option names, when the list at hand says which; nothing when the list
// did not come in time (a server that does not answer).
std::optional<std::string> deviceForOpen(const EngineInstance& engine) {
    auto it = engine.options.find(AUDIO_OPTION_DEVICE);
    if (it == engine.options.end() || it->second.empty()) return std::string();
    const std::vector<std::string> names = audio::listedDeviceNames(kListWait);
    const std::string name = systemName(it->second, names);
    if (name.empty() && names.empty()) return std::nullopt;
    return name;
}

void resolveDevice(const EngineInstance& engine, audio::OpenRequest& request) {
    if (const auto name = deviceForOpen(engine)) {
        request.deviceName = *name;
        return;
    }
    // The worker asks for the list, for as long as the server takes.
    request.resolveDevice = [listed = engine.options.at(AUDIO_OPTION_DEVICE)] {
        return systemName(listed, audio::outputDeviceNames());
    };
}

// The sound that follows takes the device over from the one it replaces: announced before
// that one is stopped, it finds the device still running.
void replaceCurrent(EngineInstance& engine, const std::string& gbkTarget,
                    std::chrono::steady_clock::time_point openedAt) {
    engine.output->keeper.expectSound();
    stopCurrent(engine);
    audio::OpenRequest request;
    request.announced = true;
    request.gbkTarget = gbkTarget;
    resolveDevice(engine, request);
    request.limits = AudioGetFetchLimits();
    request.openedAt = openedAt;
    engine.current = std::make_unique<PlaybackSession>(std::move(request), engine.output);
    engine.current->start(engine.workers);
}

}  // namespace

AudioHandle AudioCreate(Hwnd parent, int x, int y, int width, int height,
                        const std::array<std::int32_t, 8>& extra) {
    (void)extra;
    if (!audio::startAudioSystem()) return 0;
    const auto window = audio::createEngineWindow(parent, x, y, width, height);
    if (!window) {
        audio::stopAudioSystem();
        return 0;
    }
    auto engine = std::make_shared<EngineInstance>();
    engine->window = *window;
    engine->warmUp = audio::startDecoderWarmUp();
    static const bool endsWarmUpsAtExit = std::atexit(endWarmUpsAtExit) == 0;
    (void)endsWarmUpsAtExit;
    std::lock_guard<std::mutex> guard(tableMutex);
    const AudioHandle handle = nextHandle++;
    engineTable().emplace(handle, std::move(engine));
    return handle;
}

bool AudioDestroy(AudioHandle handle) {
    std::shared_ptr<EngineInstance> engine;
    {
        std::lock_guard<std::mutex> guard(tableMutex);
        auto it = engineTable().find(handle);
        if (it == engineTable().end()) return false;
        engine = std::move(it->second);
        engineTable().erase(it);
    }
    // A call on another thread that found the instance first ends before, and one that
    // waits for it finds it destroyed.
    std::lock_guard<std::mutex> held(engine->mutex);
    engine->destroyed = true;
    if (engine->warmUp.joinable()) {
        // An engine given back before the start settled does not wait for it.
        audio::hurryDecoderWarmUp();
        engine->warmUp.join();
    }
    stopCurrent(*engine);
    // Workers end cooperatively (a fetch is cancelled through its progress check).
    engine->stopping.clear();
    engine->output->keeper.closeDevice();
    audio::destroyEngineWindow(engine->window);
    audio::stopAudioSystem();
    return true;
}

int AudioOpen(AudioHandle handle, std::string_view gbkPathOrAddress) {
    const auto openedAt = std::chrono::steady_clock::now();
    HeldEngine engine(handle);
    if (!engine) return -1;
    engine->lastTarget = std::string(gbkPathOrAddress);
    if (engine->lastTarget.empty()) {
        stopCurrent(*engine);
        return -1;
    }
    replaceCurrent(*engine, engine->lastTarget, openedAt);
    return 0;
}

bool AudioFileIsSound(std::string_view gbkPath) {
    const auto path = systemPath(gbkPath);
    return path && audio::holdsSound(audio::openFileSource(*path));
}

int AudioClose(AudioHandle handle) {
    HeldEngine engine(handle);
    if (!engine) return -1;
    stopCurrent(*engine);
    engine->lastTarget.clear();
    return 0;
}

int AudioPlay(AudioHandle handle) {
    HeldEngine engine(handle);
    if (!engine) return -1;
    if (engine->current && !engine->current->finished()) {
        engine->current->setPaused(false);
        return 0;
    }
    if (engine->lastTarget.empty()) return -1;
    // Play after the end starts the same sound again.
    replaceCurrent(*engine, engine->lastTarget, std::chrono::steady_clock::now());
    return 0;
}

int AudioPause(AudioHandle handle) {
    HeldEngine engine(handle);
    if (!engine || !engine->current) return -1;
    engine->current->setPaused(true);
    return 0;
}

std::optional<std::string> AudioGetVersion(AudioHandle handle) {
    if (!HeldEngine(handle)) return std::nullopt;
    return "Sonivex sound engine 1.0 (" + audio::audioSystemVersion() + ")";
}

int AudioSetCustomLogo(AudioHandle handle, std::intptr_t bitmapOrIcon) {
    (void)bitmapOrIcon;
    return HeldEngine(handle) ? 0 : -1;
}

int AudioGetState(AudioHandle handle) {
    HeldEngine engine(handle);
    if (!engine || !engine->current) return AUDIO_STATE_READY;
    return engine->current->state();
}

int AudioGetDuration(AudioHandle handle) {
    HeldEngine engine(handle);
    return (!engine || !engine->current) ? 0 : engine->current->durationMs();
}

int AudioGetPosition(AudioHandle handle) {
    HeldEngine engine(handle);
    return (!engine || !engine->current) ? 0 : engine->current->positionMs();
}

int AudioSetPosition(AudioHandle handle, int ms) {
    HeldEngine engine(handle);
    if (!engine || !engine->current) return -1;
    engine->current->seek(ms);
    return 0;
}

int AudioGetVolume(AudioHandle handle) {
    HeldEngine engine(handle);
    return !engine ? 0 : engine->output->volume.load();
}

int AudioSetVolume(AudioHandle handle, int volume) {
    HeldEngine engine(handle);
    if (!engine) return -1;
    engine->output->volume.store(std::clamp(volume, 0, 100));
    return 0;
}

int AudioIsSeeking(AudioHandle handle) {
    HeldEngine engine(handle);
    return (engine && engine->current && engine->current->seeking()) ? 1 : 0;
}

int AudioGetBufferProgress(AudioHandle handle) {
    HeldEngine engine(handle);
    return (!engine || !engine->current) ? 0 : engine->current->bufferPercent();
}

std::optional<std::string> AudioGetConfig(AudioHandle handle, int id) {
    HeldEngine engine(handle);
    if (!engine) return std::nullopt;
    if (id == AUDIO_OPTION_DEVICE_LIST) return deviceListText();
    if (id == AUDIO_OPTION_SOUND_ON) return engine->output->soundOn.load() ? "1" : "0";
    auto it = engine->options.find(id);
    if (it == engine->options.end()) return std::nullopt;
    return it->second;
}

int AudioSetConfig(AudioHandle handle, int id, std::string_view gbkText) {
    HeldEngine engine(handle);
    if (!engine || id == AUDIO_OPTION_DEVICE_LIST) return -1;
    if (id == AUDIO_OPTION_SOUND_ON) {
        engine->output->soundOn.store(gbkText != "0");
        return 0;
    }
    std::string& option = engine->options[id];
    const bool deviceChanged = id == AUDIO_OPTION_DEVICE && option != gbkText;
    option = std::string(gbkText);
    // The kept device is given up for the new choice (callers set the option before every
    // open, mostly to what it was). A name the list at hand cannot tell is left to the next
    // open, whose device takes the kept one's place.
    if (!deviceChanged) return 0;
    if (const auto name = deviceForOpen(*engine)) engine->output->keeper.useDevice(*name);
    return 0;
}

Hwnd AudioGetWindow(AudioHandle handle) {
    HeldEngine engine(handle);
    return !engine ? Hwnd{} : engine->window;
}

void AudioSetFetchLimits(const AudioFetchLimits& limits) {
    std::lock_guard<std::mutex> guard(limitsMutex);
    fetchLimits = limits;
}

AudioFetchLimits AudioGetFetchLimits() {
    std::lock_guard<std::mutex> guard(limitsMutex);
    return fetchLimits;
}

AudioPlaybackStats AudioGetPlaybackStats(AudioHandle handle) {
    HeldEngine engine(handle);
    if (!engine || !engine->current) return {};
    return engine->current->stats();
}

}  // namespace platform
