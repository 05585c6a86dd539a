#include "platform/audio/DeviceKeeper.h"

#include <algorithm>
#include <vector>

namespace platform::audio {
namespace {

// Every keeper, so that one whose open is refused can ask the others for their idle
// devices: drivers with a single device (SDL's dummy and disk drivers) refuse a second one.
std::mutex registryMutex;
std::vector<DeviceKeeper*> keepers;

// Long enough for the open that follows a close (a second click), short enough that an
// idle device does not hold a sound server's stream for long.
constexpr auto kIdleLinger = std::chrono::milliseconds(1500);

}  // namespace

DeviceKeeper::DeviceKeeper() : janitor_([this] { closeWhenLeftIdle(); }) {
    std::lock_guard<std::mutex> guard(registryMutex);
    keepers.push_back(this);
}

DeviceKeeper::~DeviceKeeper() {
    {
        std::lock_guard<std::mutex> guard(registryMutex);
        keepers.erase(std::remove(keepers.begin(), keepers.end(), this), keepers.end());
    }
    {
        std::lock_guard<std::mutex> guard(mutex_);
        quitting_ = true;
    }
    changed_.notify_all();
    janitor_.join();
    closeDevice();
}

void DeviceKeeper::closeWhenLeftIdle() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!quitting_) {
        if (!idleUntil_) {
            changed_.wait(lock);
        } else if (std::chrono::steady_clock::now() < *idleUntil_) {
            changed_.wait_until(lock, *idleUntil_);
        } else {
            idleUntil_.reset();
            if (device_ && claimant_ == nullptr) device_->close();
            device_.reset();
        }
    }
}

std::shared_ptr<OutputDevice> DeviceKeeper::claim(const std::string& utf8Name, int rate, int channels,
                                                  const SampleSink& sound, const std::atomic<bool>& stop) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (stop.load()) return nullptr;
    if (device_ && !(device_->serves(utf8Name, rate, channels) && !device_->lost())) {
        // The sound still on it (if any) has been told to stop: it sees the device lost.
        device_->close();
        device_.reset();
    }
    if (!device_) device_ = openDevice(utf8Name, rate, channels, stop);
    if (!device_) return nullptr;
    claimant_ = &sound;
    idleUntil_.reset();
    return device_;
}

std::shared_ptr<OutputDevice> DeviceKeeper::openDevice(const std::string& utf8Name, int rate, int channels,
                                                       const std::atomic<bool>& stop) {
    auto device = OutputDevice::open(utf8Name, rate, channels);
    if (device || stop.load()) return device;
    bool freed = false;
    {
        std::lock_guard<std::mutex> guard(registryMutex);
        for (DeviceKeeper* other : keepers) {
            if (other != this) freed = other->closeIfIdle() || freed;
        }
    }
    return freed ? OutputDevice::open(utf8Name, rate, channels) : nullptr;
}

bool DeviceKeeper::feed(const std::shared_ptr<OutputDevice>& device, SampleSink& sound) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (claimant_ != &sound || device_ != device) return false;
    device->setSink(&sound);
    device->start();
    return true;
}

void DeviceKeeper::release(const SampleSink& sound, bool playedToEnd) {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        if (device_) device_->detach(sound);
        if (claimant_ != &sound) return;
        claimant_ = nullptr;
        if (!playedToEnd) {
            idleUntil_ = std::chrono::steady_clock::now() + kIdleLinger;
        } else if (device_) {
            device_->close();
            device_.reset();
        }
    }
    changed_.notify_all();
}

void DeviceKeeper::closeDevice() {
    std::lock_guard<std::mutex> guard(mutex_);
    if (device_) device_->close();
    device_.reset();
    claimant_ = nullptr;
    idleUntil_.reset();
}

// Never waits for a keeper busy with a device of its own.
bool DeviceKeeper::closeIfIdle() {
    std::unique_lock<std::mutex> lock(mutex_, std::try_to_lock);
    if (!lock.owns_lock() || !device_ || claimant_ != nullptr) return false;
    device_->close();
    device_.reset();
    idleUntil_.reset();
    return true;
}

}  // namespace platform::audio
