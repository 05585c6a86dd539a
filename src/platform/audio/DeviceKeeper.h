// The output device of one engine instance, kept open while sounds follow each other.
//
// Opening a device costs tens of milliseconds (a sound server round trip), far more than
// decoding a first frame, so a sound opened while another plays (or just after it was
// stopped) is fed into the device that one played on when it asks for the same device
// and format; a sound in another format closes it and opens its own.
//
// A sound claims the device, fills its ring, then makes itself the device's sink; the
// sound it replaces has been told to stop and plays silence until then. A sound that
// plays to its end closes the device (closing waits until the driver has taken every
// sample), unless a newer sound has claimed it. A device left by a stopped sound plays
// silence until the next sound claims it, or closes when none has come for a moment.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
// <thread> brings the clocks; <chrono> itself holds a literal with no GBK form.
#include <thread>

#include "platform/audio/OutputDevice.h"

namespace platform::audio {

class DeviceKeeper {
public:
    DeviceKeeper();
    ~DeviceKeeper();
    DeviceKeeper(const DeviceKeeper&) = delete;
    DeviceKeeper& operator=(const DeviceKeeper&) = delete;

    // The device for a sound: the kept one when it serves this name and format and still
    // plays, else a newly opened one. Nothing when stop is set (a stopped sound never
    // opens a device) or no device opens.
    std::shared_ptr<OutputDevice> claim(const std::string& utf8Name, int rate, int channels, const SampleSink& sound,
                                        const std::atomic<bool>& stop);
    // Makes the sound the device's sink and starts the device, once its ring is filled;
    // false when a newer sound has claimed the device meanwhile (or it was closed).
    bool feed(const std::shared_ptr<OutputDevice>& device, SampleSink& sound);
    // The sound is done with the device: it stops feeding it. A sound that played to its
    // end closes the device; a stopped one leaves it open for a moment for the next sound.
    void release(const SampleSink& sound, bool playedToEnd);
    // Closes the device now.
    void closeDevice();

private:
    bool closeIfIdle();
    void closeWhenLeftIdle();
    std::shared_ptr<OutputDevice> openDevice(const std::string& utf8Name, int rate, int channels,
                                             const std::atomic<bool>& stop);

    std::mutex mutex_;
    std::condition_variable changed_;
    std::shared_ptr<OutputDevice> device_;
    const SampleSink* claimant_ = nullptr;
    // When a device left idle closes; none while it is claimed or closed.
    std::optional<std::chrono::steady_clock::time_point> idleUntil_;
    bool quitting_ = false;
    std::thread janitor_;
};

}  // namespace platform::audio
