#include "platform/audio/DeviceKeeper.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace platform::audio {
namespace {

// Every keeper, so that one whose open is refused can ask the others for their idle
// devices: drivers with a single device (SDL's dummy and disk drivers) refuse a second one.
// The registry is never destroyed: a keeper that is still alive when the process ends
// (an engine left open) leaves it during the static destructors, in whatever order they run.
std::mutex& registryMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}
std::vector<DeviceKeeper*>& keepers() {
    static auto* all = new std::vector<DeviceKeeper*>;
    return *all;
}

std::atomic<std::int64_t> quietSpellMs{kQuietSpell.count()};

}  // namespace

void setQuietSpell(std::chrono::milliseconds spell) { quietSpellMs.store(spell.count()); }

DeviceKeeper::DeviceKeeper() {
    std::lock_guard<std::mutex> guard(registryMutex());
    keepers().push_back(this);
}

DeviceKeeper::~DeviceKeeper() {
    {
        std::lock_guard<std::mutex> guard(registryMutex());
        std::vector<DeviceKeeper*>& all = keepers();
        all.erase(std::remove(all.begin(), all.end(), this), all.end());
    }
    {
        std::lock_guard<std::mutex> guard(mutex_);
        ending_ = true;
    }
    quietChanged_.notify_all();
    if (closer_.joinable()) closer_.join();
    closeDevice();
}

void DeviceKeeper::expectSound() {
    std::lock_guard<std::mutex> guard(mutex_);
    ++expected_;
}

void DeviceKeeper::withdraw() {
    std::lock_guard<std::mutex> guard(mutex_);
    expected_ = std::max(expected_ - 1, 0);
    pauseIfIdle();
}

std::shared_ptr<OutputDevice> DeviceKeeper::claim(const std::string& utf8Name, int rate, int channels,
                                                  const SampleSink& sound, const std::atomic<bool>& stop,
                                                  bool expected) {
    // Asked before the lock: it may wait for the server.
    const bool serverBack = serverAnswersAgain();
    std::unique_lock<std::mutex> lock(mutex_);
    if (expected) expected_ = std::max(expected_ - 1, 0);
    // One open at a time: a sound that comes meanwhile may want the device it opens. The
    // stop is looked at now and then, since nothing wakes the wait for it.
    while (opening_ && !stop.load()) opened_.wait_for(lock, std::chrono::milliseconds(20));
    if (stop.load()) {
        pauseIfIdle();
        return nullptr;
    }
    if (device_ && (!(device_->serves(utf8Name, rate, channels) && !device_->lost()) ||
                    (serverBack && device_->onFallback()))) {
        // The sound still on it (if any) has been told to stop: it sees the device lost.
        device_->close();
        device_.reset();
    }
    if (!device_) {
        // The open may wait for a sound server: the lock is let go meanwhile, so that the
        // engine's calls from the main thread never wait for it.
        const std::uint64_t closes = closes_;
        opening_ = true;
        lock.unlock();
        std::shared_ptr<OutputDevice> opened = openDevice(utf8Name, rate, channels, stop);
        lock.lock();
        opening_ = false;
        opened_.notify_all();
        if (opened && closes != closes_) opened->close();  // the keeper was closed meanwhile
        if (!opened || closes != closes_) return nullptr;
        device_ = std::move(opened);
    }
    holdFor(sound);
    return device_;
}

std::shared_ptr<OutputDevice> DeviceKeeper::claimKept(const std::string& utf8Name, int rate, int channels,
                                                      const SampleSink& sound, bool expected) {
    std::lock_guard<std::mutex> guard(mutex_);
    // A device of the fallback is claimed on the worker, which asks the server first.
    if (!device_ || !device_->serves(utf8Name, rate, channels) || device_->lost() || device_->onFallback())
        return nullptr;
    if (expected) expected_ = std::max(expected_ - 1, 0);
    holdFor(sound);
    return device_;
}

void DeviceKeeper::holdFor(const SampleSink& sound) {
    claimant_ = &sound;
    quietEnds_.reset();
}

std::shared_ptr<OutputDevice> DeviceKeeper::openDevice(const std::string& utf8Name, int rate, int channels,
                                                       const std::atomic<bool>& stop) {
    auto device = OutputDevice::open(utf8Name, rate, channels);
    if (device || stop.load()) return device;
    bool freed = false;
    {
        std::lock_guard<std::mutex> guard(registryMutex());
        for (DeviceKeeper* other : keepers()) {
            if (other != this) freed = other->closeIfIdle() || freed;
        }
    }
    return freed ? OutputDevice::open(utf8Name, rate, channels) : nullptr;
}

bool DeviceKeeper::feed(const std::shared_ptr<OutputDevice>& device, SampleSink& sound, int rate, int channels) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (claimant_ != &sound || device_ != device || !device->setSink(&sound, rate, channels)) return false;
    device->start();
    return true;
}

void DeviceKeeper::release(const SampleSink& sound) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (device_) device_->detach(sound);
    if (claimant_ != &sound) return;
    claimant_ = nullptr;
    if (device_ && !keeps(*device_)) {
        device_->close();
        device_.reset();
    }
    pauseIfIdle();
}

// Pausing never cuts a sound's end: what the device already took plays out. The quiet
// spell starts.
void DeviceKeeper::pauseIfIdle() {
    if (!idle()) return;
    device_->pause();
    quietEnds_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(quietSpellMs.load());
    if (!closer_.joinable()) closer_ = std::thread([this] { closeAfterQuiet(); });
    quietChanged_.notify_all();
}

// The closer's thread: sleeps until a quiet spell ends, closes the device if nothing
// claimed it meanwhile, then sleeps until the next spell begins. The close takes up to
// three device periods (OutputDevice::close); a sound that comes meanwhile opens a
// device of its own rather than wait for it.
void DeviceKeeper::closeAfterQuiet() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!ending_) {
        if (!quietEnds_) {
            quietChanged_.wait(lock);
        } else if (std::chrono::steady_clock::now() < *quietEnds_) {
            quietChanged_.wait_until(lock, *quietEnds_);
        } else {
            quietEnds_.reset();
            if (!idle()) continue;
            const std::shared_ptr<OutputDevice> closing = std::move(device_);
            device_.reset();
            closing_ = true;
            lock.unlock();
            closing->close();
            lock.lock();
            closing_ = false;
            quietChanged_.notify_all();
        }
    }
}

bool DeviceKeeper::holdsDevice() {
    std::lock_guard<std::mutex> guard(mutex_);
    return device_ != nullptr;
}

void DeviceKeeper::useDevice(const std::string& utf8Name) {
    std::lock_guard<std::mutex> guard(mutex_);
    wantedName_ = utf8Name;
    if (device_ && claimant_ == nullptr && !keeps(*device_)) {
        device_->close();
        device_.reset();
    }
}

// The format is the next sound's to decide; only the option can rule a device out now.
bool DeviceKeeper::keeps(const OutputDevice& device) const {
    return !wantedName_ || *wantedName_ == device.requestedName();
}

void DeviceKeeper::closeDevice() {
    std::unique_lock<std::mutex> lock(mutex_);
    quietChanged_.wait(lock, [this] { return !closing_; });
    ++closes_;
    if (device_) device_->close();
    device_.reset();
    claimant_ = nullptr;
    expected_ = 0;
    quietEnds_.reset();
}

// Never waits for a keeper busy with a device of its own.
bool DeviceKeeper::closeIfIdle() {
    std::unique_lock<std::mutex> lock(mutex_, std::try_to_lock);
    if (!lock.owns_lock() || !device_ || claimant_ != nullptr) return false;
    device_->close();
    device_.reset();
    return true;
}

}  // namespace platform::audio
