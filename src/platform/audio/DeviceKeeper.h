// The output device of one engine instance, kept open from sound to sound.
//
// Opening a device costs a sound server round trip or two, more than decoding a first
// frame. So the device stays open for a quiet spell after a sound, paused, and a sound
// that asks for the same device within it resumes it with no call to the server. Through
// SDL2 a paused device still has its thread hand the server silence every period (a few
// percent of a core); through our PulseAudio client (PulseBackend.h) it is corked, but the
// server's stream stays open either way. So once the spell is over the device closes: a program that plays nothing spends nothing, and the next sound opens a
// device afresh, with its first samples decoded before the open so that the new device
// starts on them at once. The close itself takes a few periods; a sound that comes during
// it opens its own device beside the closing one (on a driver of a single device it waits
// for the close). Where the system tells the
// format it mixes the device in, the device runs in that format and plays sounds of every
// format (FormatConverter.h); elsewhere a sound in another format closes it and opens its
// own. A change of the device option closes an idle device at once, a playing one when
// its sound is done. The engine's release closes it.
//
// A sound claims the device, fills its ring, then makes itself the device's sink; the
// sound it replaces has been told to stop and plays silence until then. The engine says
// when a sound is on its way, so that the sound it replaces leaves the device running for
// it: a running device is taken over by the sink change alone, with no call into the
// audio system (no pause and resume, no wait behind another instance's open or close),
// and takes the new sound's samples at its next request.
#pragma once

#include <atomic>
// <thread> and <condition_variable> bring the clocks; <chrono> itself holds a "µs" literal
// that has no GBK form.
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/audio/OutputDevice.h"

namespace platform::audio {

// How long an idle device stays open for the next sound.
inline constexpr std::chrono::milliseconds kQuietSpell{2000};
// Changes the spell for every keeper from the next idle moment on (tests shorten it).
void setQuietSpell(std::chrono::milliseconds spell);

class DeviceKeeper {
public:
    DeviceKeeper();
    ~DeviceKeeper();
    DeviceKeeper(const DeviceKeeper&) = delete;
    DeviceKeeper& operator=(const DeviceKeeper&) = delete;

    // A sound is on its way: until it claims the device or withdraws, a sound that lets go
    // of the device leaves it running.
    void expectSound();
    void withdraw();
    // The device for a sound: the kept one when it serves this name and format and still
    // plays (and, when it was opened on SDL for want of a sound server, no server answers
    // now), else a newly opened one. Nothing when stop is set (a stopped sound never
    // opens a device) or no device opens. expected: the sound was announced. The open runs
    // outside the keeper's lock: the other calls, made on the main thread, never wait for
    // the audio system's server; a second claim meanwhile waits for the open to end.
    std::shared_ptr<OutputDevice> claim(const std::string& utf8Name, int rate, int channels, const SampleSink& sound,
                                        const std::atomic<bool>& stop, bool expected = false);
    // The kept device when it serves this name and format, is not lost and was not opened
    // on SDL for want of a sound server, claimed for the sound; else nothing, and nothing
    // changes (the sound stays expected). Never opens or
    // closes a device, so it never waits for the audio system's server.
    std::shared_ptr<OutputDevice> claimKept(const std::string& utf8Name, int rate, int channels,
                                            const SampleSink& sound, bool expected);
    // Makes the sound (frames of this rate and channel count) the device's sink and starts
    // the device, once its ring is filled; false when a newer sound has claimed the device
    // meanwhile (or it was closed).
    bool feed(const std::shared_ptr<OutputDevice>& device, SampleSink& sound, int rate, int channels);
    // The sound is done with the device: it stops feeding it, and the device pauses for
    // the next sound (unless a newer one has claimed it already).
    void release(const SampleSink& sound);
    // The device the engine's option names now (UTF-8; empty: the default device). A kept
    // device for another one closes: at once when idle, else when its sound is done.
    void useDevice(const std::string& utf8Name);
    // Closes the device now, once a close at the end of a quiet spell has ended.
    void closeDevice();
    // A device is open (running, or paused within its quiet spell).
    bool holdsDevice();

private:
    bool closeIfIdle();
    void holdFor(const SampleSink& sound);
    bool idle() const { return device_ && claimant_ == nullptr && expected_ == 0; }
    void closeAfterQuiet();
    std::shared_ptr<OutputDevice> openDevice(const std::string& utf8Name, int rate, int channels,
                                             const std::atomic<bool>& stop);
    bool keeps(const OutputDevice& device) const;
    void pauseIfIdle();

    std::mutex mutex_;
    std::shared_ptr<OutputDevice> device_;
    const SampleSink* claimant_ = nullptr;
    int expected_ = 0;  // sounds announced that have not claimed the device yet
    std::optional<std::string> wantedName_;  // none until the option is first given
    // The closer waits for the end of a quiet spell; started at the first one.
    std::condition_variable quietChanged_;
    std::optional<std::chrono::steady_clock::time_point> quietEnds_;
    bool closing_ = false;  // the closer closes an idle device, outside the lock
    // A sound's claim opens a device outside the lock; a close of the keeper meanwhile
    // (counted) has it close that device at once.
    bool opening_ = false;
    std::condition_variable opened_;
    std::uint64_t closes_ = 0;
    bool ending_ = false;
    std::thread closer_;
};

}  // namespace platform::audio
