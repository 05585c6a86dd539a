#include "platform/audio/OutputDevice.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

#include "platform/audio/AudioLibraries.h"
#include "platform/audio/FormatConverter.h"
#include "platform/audio/PulseBackend.h"

namespace platform::audio {
namespace {

// Every call loads SDL if it is not yet loaded; without it there are no devices and
// nothing opens.
class SdlBackend final : public AudioBackend {
public:
    bool startSystem() override {
        const SdlFunctions* f = sdl();
        if (f == nullptr) return false;
        // SDL would take SIGINT and SIGTERM for an event queue nobody reads, and the program
        // could then no longer be ended by a signal.
        f->setHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        return f->initSubSystem(SDL_INIT_AUDIO) == 0;
    }
    void stopSystem() override {
        if (const SdlFunctions* f = sdl()) f->quitSubSystem(SDL_INIT_AUDIO);
    }

    std::vector<std::string> deviceNames() override {
        std::vector<std::string> names;
        const SdlFunctions* f = sdl();
        if (f == nullptr) return names;
        const int count = f->getNumAudioDevices(0);
        for (int i = 0; i < count; ++i) {
            if (const char* name = f->getAudioDeviceName(i, 0)) names.emplace_back(name);
        }
        return names;
    }

    // From the device list alone: SDL's own answer for the default device reads a name its
    // hot-plug thread frees and replaces whenever the server changes. The default device is
    // one of those listed, so when they all run in one format, so does it.
    bool nativeFormat(const char* name, int& rate, int& channels) override {
        rate = 0;
        channels = 0;
        const SdlFunctions* f = sdl();
        if (f == nullptr) return false;
        const int count = f->getNumAudioDevices(0);
        for (int index = 0; index < count; ++index) {
            const char* listed = f->getAudioDeviceName(index, 0);
            if (name != nullptr && (listed == nullptr || std::strcmp(listed, name) != 0)) continue;
            SDL_AudioSpec deviceFormat{};
            if (f->getAudioDeviceSpec(index, 0, &deviceFormat) != 0 || deviceFormat.freq <= 0 ||
                deviceFormat.channels == 0) {
                return false;
            }
            if (rate != 0 && (deviceFormat.freq != rate || deviceFormat.channels != channels)) return false;
            rate = deviceFormat.freq;
            channels = deviceFormat.channels;
            if (name != nullptr) break;
        }
        return rate > 0;
    }

    unsigned openDevice(const char* name, int rate, int channels, int& period, Callback callback,
                        void* user) override {
        const SdlFunctions* f = sdl();
        if (f == nullptr) return 0;
        SDL_AudioSpec wanted{};
        wanted.freq = rate;
        wanted.format = AUDIO_F32SYS;
        wanted.channels = static_cast<Uint8>(channels);
        wanted.samples = static_cast<Uint16>(period);
        wanted.callback = callback;
        wanted.userdata = user;
        SDL_AudioSpec obtained{};
        // No changes allowed: SDL converts to what the hardware takes, so the sink always
        // writes the decoder's own format.
        const SDL_AudioDeviceID id = f->openAudioDevice(name, 0, &wanted, &obtained, 0);
        if (id != 0) period = obtained.samples;
        return id;
    }

    // A device id exists only once SDL was loaded and opened it.
    void resumeDevice(unsigned id) override { sdl()->pauseAudioDevice(id, 0); }
    void pauseDevice(unsigned id) override { sdl()->pauseAudioDevice(id, 1); }
    bool deviceStopped(unsigned id) override { return sdl()->getAudioDeviceStatus(id) == SDL_AUDIO_STOPPED; }
    void closeDevice(unsigned id) override { sdl()->closeAudioDevice(id); }

    std::string version() override {
        const SdlFunctions* f = sdl();
        if (f == nullptr) return "SDL not loaded";
        SDL_version linked{};
        f->getVersion(&linked);
        return "SDL " + std::to_string(linked.major) + "." + std::to_string(linked.minor) + "." +
               std::to_string(linked.patch);
    }
};

SdlBackend sdlBackend;

// Where SDL's driver choice leaves it to the system or names PulseAudio, and a PulseAudio
// server answers at the start, our own client of it (PulseBackend.h); SDL for the rest.
// The choice is made at each start of the system, when no device of it is open. A system
// that fell back to SDL because no server answered asks the server again at each open
// that finds no device open (OutputDevice::open), so that a server that comes back is
// used; SDL goes on serving, untouched, while none answers.
//
// SDL's start and end take seconds on a loaded machine (its drivers tried in turn, its
// threads waited for): the sound that finds the server back plays on it at once, and SDL
// ends on a thread of its own meanwhile; the next call into SDL waits for that end.
class SystemBackend final : public AudioBackend {
public:
    ~SystemBackend() override { waitForFallbackEnd(); }

    bool startSystem() override {
        waitForFallbackEnd();
        if (serverWanted() && server_->startSystem()) {
            chosen_.store(server_);
            state_.store(State::AsChosen);
            return true;
        }
        chosen_.store(fallback_);
        state_.store(serverWanted() ? State::FellBack : State::AsChosen);
        return fallback_->startSystem();
    }
    void stopSystem() override {
        chosen_.load()->stopSystem();
        if (state_.load() == State::ServerBack) server_->stopSystem();
        waitForFallbackEnd();
        state_.store(State::AsChosen);
    }
    // Under the open lock, while SDL serves for want of a server: whether the server
    // answers now. Its client then stays started for the switch (askServerAgain).
    bool serverAnswers() {
        if (!fellBack() || !serverWanted()) return false;
        if (state_.load() == State::FellBack && server_->startSystem()) state_.store(State::ServerBack);
        return state_.load() == State::ServerBack;
    }
    // Under the open lock, with no device of the fallback open or closing: the server's
    // client serves from now on when the server answers now; else nothing changes.
    void askServerAgain() {
        if (!serverAnswers()) return;
        chosen_.store(server_);
        state_.store(State::FallbackEnding);
        fallbackEnd_ = std::thread([ending = fallback_] { ending->stopSystem(); });
    }
    // Only while no device is open and the system is stopped (setSystemBackends).
    void useBackends(AudioBackend* server, AudioBackend* fallback) {
        waitForFallbackEnd();
        server_ = server != nullptr ? server : &pulseClient();
        fallback_ = fallback != nullptr ? fallback : &sdlBackend;
        chosen_.store(fallback_);
        state_.store(State::AsChosen);
    }
    std::vector<std::string> deviceNames() override { return chosen_.load()->deviceNames(); }
    bool namesAtHand() override { return chosen_.load()->namesAtHand(); }
    bool nativeFormat(const char* name, int& rate, int& channels) override {
        return chosen_.load()->nativeFormat(name, rate, channels);
    }
    unsigned openDevice(const char* name, int rate, int channels, int& period, Callback callback,
                        void* user) override {
        return chosen_.load()->openDevice(name, rate, channels, period, callback, user);
    }
    void resumeDevice(unsigned id) override { chosen_.load()->resumeDevice(id); }
    void pauseDevice(unsigned id) override { chosen_.load()->pauseDevice(id); }
    bool deviceStopped(unsigned id) override { return chosen_.load()->deviceStopped(id); }
    void closeDevice(unsigned id) override { chosen_.load()->closeDevice(id); }
    std::string version() override { return chosen_.load()->version(); }
    // SDL serves because the server did not answer at the start: final under the open
    // lock, a quick look without it.
    bool fellBack() const {
        const State now = state_.load();
        return now == State::FellBack || now == State::ServerBack;
    }

private:
    // Where the system stands between its choice at the start and its stop; changed under
    // the open lock.
    enum class State {
        AsChosen,        // the backend chosen at the start serves, nothing under way
        FellBack,        // SDL serves, the server did not answer at the start
        ServerBack,      // SDL serves still; the server answered since, its client started
        FallbackEnding,  // the server came back and serves; SDL ends on fallbackEnd_
    };

    // A system whose fallback ends waits for that end before it changes again.
    void waitForFallbackEnd() {
        if (state_.load() != State::FallbackEnding) return;
        fallbackEnd_.join();
        state_.store(State::AsChosen);
    }

    static bool serverWanted() {
        const char* driver = std::getenv("SDL_AUDIODRIVER");
        return driver == nullptr || *driver == '\0' || std::strcmp(driver, "pulseaudio") == 0 ||
               std::strcmp(driver, "pulse") == 0;
    }
    // Never destroyed: its main loop's thread may outlive the program's static objects.
    static PulseBackend& pulseClient() {
        static PulseBackend* const made = new PulseBackend();
        return *made;
    }

    AudioBackend* server_ = &pulseClient();  // changed and read under the open lock
    AudioBackend* fallback_ = &sdlBackend;
    std::atomic<AudioBackend*> chosen_{&sdlBackend};
    std::atomic<State> state_{State::AsChosen};
    std::thread fallbackEnd_;  // runs in FallbackEnding only
};

SystemBackend systemBackend;

// Held by the calls that may wait for the audio system's server: the system's start and
// stop, the device list, a device's format and its open. They run one at a time (the
// system's device ids), and a caller that must not wait for a server (the main thread)
// never takes this lock. Taken before deviceMutex, never after it.
std::mutex openMutex;
// Guards the short calls into the backend (a device's start, pause and watch), the backend
// choice, the subsystem count, the devices open and the closes under way. Never held while
// a server is waited for.
std::mutex deviceMutex;
AudioBackend* backend = &systemBackend;  // changed under both locks
int systemUsers = 0;
bool systemStarted = false;  // under the open lock
int devicesOpen = 0;
int closesUnderWay = 0;
std::condition_variable closesEnded;

// Runs under the device lock, which it lets go while it waits.
void waitForCloses(std::unique_lock<std::mutex>& lock) {
    closesEnded.wait(lock, [] { return closesUnderWay == 0; });
}

// Runs under the open lock. The system starts at the first call that needs it while an
// engine uses it, not when the engine is made: a program's engine is made before its first
// picture, which loading the sound libraries and asking the sound server would hold up.
// A start that fails is tried again at the next call (the server may be back by then).
void startWhenUsed() {
    if (systemStarted) return;
    {
        std::lock_guard<std::mutex> guard(deviceMutex);
        if (systemUsers == 0) return;
    }
    systemStarted = backend->startSystem();
}

// Runs under the open lock, before an open or a listing: a system that fell back to SDL
// for want of a server answer is started afresh when none of its devices is open or
// closing, so that each opening asks the server again. With devices open their system
// stays.
bool serverToAskAgain() {
    if (!systemStarted || backend != &systemBackend || !systemBackend.fellBack()) return false;
    std::lock_guard<std::mutex> guard(deviceMutex);
    return devicesOpen == 0 && closesUnderWay == 0;
}
void askServerAgain() {
    if (serverToAskAgain()) systemBackend.askServerAgain();
}

// The device names as last listed, and the listing that runs in the background for a
// caller that waits only a bounded time. Never destroyed: a listing may still wait for a
// server when the program ends.
struct ListedNames {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> names;
    std::uint64_t listings = 0;
    bool listing = false;
};
ListedNames& listedNames() {
    static auto* listed = new ListedNames;
    return *listed;
}

void rememberNames(const std::vector<std::string>& names) {
    ListedNames& listed = listedNames();
    {
        std::lock_guard<std::mutex> guard(listed.mutex);
        listed.names = names;
        ++listed.listings;
    }
    listed.changed.notify_all();
}

}  // namespace

// One small period (about 10 ms) keeps the time from open to sound short.
int periodFor(int rate) {
    int frames = 256;
    while (frames < rate / 100) frames *= 2;
    return frames;
}

struct OutputDevice::Feed {
    mutable std::mutex mutex;
    SampleSink* sink = nullptr;
    std::size_t channels = 0;
    std::unique_ptr<FormatConverter> converter;  // while the sink's format is not the device's
};

OutputDevice::OutputDevice() : feed_(std::make_unique<Feed>()) {}

void setAudioBackend(AudioBackend* replacement) {
    std::lock_guard<std::mutex> opening(openMutex);
    std::unique_lock<std::mutex> lock(deviceMutex);
    waitForCloses(lock);
    backend = replacement != nullptr ? replacement : &systemBackend;
}

void setSystemBackends(AudioBackend* server, AudioBackend* fallback) {
    std::lock_guard<std::mutex> opening(openMutex);
    std::unique_lock<std::mutex> lock(deviceMutex);
    waitForCloses(lock);
    systemBackend.useBackends(server, fallback);
}

void OutputDevice::callback(void* user, unsigned char* stream, int length) {
    auto* feed = static_cast<Feed*>(user);
    auto* out = reinterpret_cast<float*>(stream);
    const auto samples = static_cast<std::size_t>(length) / sizeof(float);
    std::lock_guard<std::mutex> guard(feed->mutex);
    if (feed->sink == nullptr || feed->channels == 0) {
        std::fill(out, out + samples, 0.0f);
        return;
    }
    feed->sink->deviceCall();
    if (feed->converter) {
        feed->converter->fill(*feed->sink, out, samples);
    } else {
        feed->sink->fill(out, samples / feed->channels);
    }
}

// Runs under the open lock.
bool OutputDevice::openDevice(const char* name, int rate, int channels) {
    int nativeRate = 0;
    int nativeChannels = 0;
    converts_ = backend->nativeFormat(name, nativeRate, nativeChannels);
    if (converts_) {
        rate = nativeRate;
        // The server spreads two channels over more as it would for any stereo sound.
        channels = std::min(nativeChannels, 2);
    }
    int period = periodFor(rate);
    id_ = backend->openDevice(name, rate, channels, period, &OutputDevice::callback, feed_.get());
    if (id_ == 0) return false;
    rate_ = rate;
    channels_ = channels;
    feed_->channels = static_cast<std::size_t>(channels);
    periodFrames_ = period;
    name_ = name != nullptr ? name : "";
    return true;
}

// Runs under the open lock.
bool OutputDevice::openNamedOrDefault(const std::string& utf8Name, int rate, int channels) {
    if (!utf8Name.empty()) {
        const auto names = backend->deviceNames();
        if (std::find(names.begin(), names.end(), utf8Name) != names.end() &&
            openDevice(utf8Name.c_str(), rate, channels)) {
            return true;
        }
    }
    return openDevice(nullptr, rate, channels);
}

std::shared_ptr<OutputDevice> OutputDevice::open(const std::string& utf8Name, int rate, int channels) {
    std::shared_ptr<OutputDevice> device(new OutputDevice());
    device->requestedName_ = utf8Name;
    std::lock_guard<std::mutex> opening(openMutex);
    askServerAgain();
    startWhenUsed();
    device->onFallback_ = backend == &systemBackend && systemBackend.fellBack();
    bool opened = device->openNamedOrDefault(utf8Name, rate, channels);
    std::unique_lock<std::mutex> lock(deviceMutex);
    // A driver with a single device (SDL's dummy and disk drivers) refuses a second one
    // until the one closing is gone.
    if (!opened && closesUnderWay > 0) {
        waitForCloses(lock);
        lock.unlock();
        opened = device->openNamedOrDefault(utf8Name, rate, channels);
        lock.lock();
    }
    if (!opened) return nullptr;
    ++devicesOpen;
    return device;
}

OutputDevice::~OutputDevice() { close(); }

// SDL's close waits for the device thread, which lets a closing device drain for two
// periods after the one it sleeps in: tens of milliseconds in which opens of other
// devices, and a sound that comes meanwhile, need not wait.
void OutputDevice::close() {
    unsigned id = 0;
    AudioBackend* closing = nullptr;
    {
        std::lock_guard<std::mutex> guard(deviceMutex);
        if (id_ == 0) return;
        id = std::exchange(id_, 0);
        running_.store(false);
        closing = backend;
        --devicesOpen;
        ++closesUnderWay;
    }
    closing->closeDevice(id);
    {
        std::lock_guard<std::mutex> guard(deviceMutex);
        --closesUnderWay;
    }
    closesEnded.notify_all();
}

bool OutputDevice::setSink(SampleSink* sink, int rate, int channels) {
    // Only the keeper changes the sink, so the converter is read here without the lock;
    // a new one is made before the device thread is held off.
    const bool convert = sink != nullptr && (rate != rate_ || channels != channels_);
    std::unique_ptr<FormatConverter> made;
    if (convert && !(feed_->converter && feed_->converter->converts(rate, channels))) {
        made = FormatConverter::make(rate, channels, rate_, channels_, periodFrames_);
        if (!made) return false;
    }
    std::lock_guard<std::mutex> guard(feed_->mutex);
    feed_->sink = sink;
    if (!convert) {
        feed_->converter.reset();
    } else if (made) {
        feed_->converter = std::move(made);
    } else {
        feed_->converter->clear();
    }
    return true;
}

std::unique_lock<std::mutex> OutputDevice::holdOff() const {
    std::unique_lock<std::mutex> lock(feed_->mutex);
    if (feed_->converter) feed_->converter->clear();
    return lock;
}

void OutputDevice::detach(const SampleSink& sink) {
    std::lock_guard<std::mutex> guard(feed_->mutex);
    if (feed_->sink == &sink) feed_->sink = nullptr;
}

bool OutputDevice::feeds(const SampleSink& sink) const {
    std::lock_guard<std::mutex> guard(feed_->mutex);
    return feed_->sink == &sink;
}

void OutputDevice::start() {
    if (running_.load()) return;
    std::lock_guard<std::mutex> guard(deviceMutex);
    if (id_ == 0 || running_.load()) return;
    backend->resumeDevice(id_);
    running_.store(true);
}

void OutputDevice::pause() {
    std::lock_guard<std::mutex> guard(deviceMutex);
    if (id_ == 0 || !running_.load()) return;
    backend->pauseDevice(id_);
    running_.store(false);
}

bool OutputDevice::lost() const {
    std::lock_guard<std::mutex> guard(deviceMutex);
    return id_ == 0 || backend->deviceStopped(id_);
}

bool serverAnswersAgain() {
    if (!systemBackend.fellBack()) return false;
    std::lock_guard<std::mutex> opening(openMutex);
    return backend == &systemBackend && systemStarted && systemBackend.serverAnswers();
}

bool startAudioSystem() {
    std::lock_guard<std::mutex> guard(deviceMutex);
    ++systemUsers;
    return true;
}

void stopAudioSystem() {
    std::lock_guard<std::mutex> opening(openMutex);
    {
        std::unique_lock<std::mutex> lock(deviceMutex);
        if (systemUsers == 0 || --systemUsers > 0) return;
        if (systemStarted) waitForCloses(lock);
    }
    if (systemStarted) backend->stopSystem();
    systemStarted = false;
    // The names were the stopped system's.
    rememberNames({});
}

void readyAudioSystem() {
    std::lock_guard<std::mutex> opening(openMutex);
    startWhenUsed();
}

// The names are remembered under the open lock, so that a listing never leaves those of a
// system stopped after it.
std::vector<std::string> outputDeviceNames() {
    std::lock_guard<std::mutex> opening(openMutex);
    askServerAgain();
    startWhenUsed();
    std::vector<std::string> names = backend->deviceNames();
    rememberNames(names);
    return names;
}

std::vector<std::string> listedDeviceNames(std::chrono::milliseconds wait) {
    {
        // The started system's own list, when it has it at hand and no call waits for a
        // server meanwhile.
        std::unique_lock<std::mutex> opening(openMutex, std::try_to_lock);
        if (opening.owns_lock() && systemStarted && !serverToAskAgain() && backend->namesAtHand()) {
            std::vector<std::string> names = backend->deviceNames();
            rememberNames(names);
            return names;
        }
    }
    ListedNames& listed = listedNames();
    std::unique_lock<std::mutex> lock(listed.mutex);
    const std::uint64_t before = listed.listings;
    if (!listed.listing) {
        listed.listing = true;
        std::thread([] {
            outputDeviceNames();
            std::lock_guard<std::mutex> guard(listedNames().mutex);
            listedNames().listing = false;
        }).detach();
    }
    listed.changed.wait_for(lock, wait, [&] { return listed.listings != before; });
    return listed.names;
}

std::string audioSystemVersion() {
    std::lock_guard<std::mutex> guard(deviceMutex);
    return backend->version();
}

}  // namespace platform::audio
