// Output devices of the audio system (our own PulseAudio client where a server answers,
// PulseBackend.h; SDL elsewhere), fed by a sink from the device's own thread.
//
// The audio system picks a device id when an open begins and records the device only when
// it ends, so two opens at once can be given one id, and closing one then closes the
// other. Every call that may wait for a sound server (the system's start, the device list,
// an open) therefore runs under one process-wide open lock; the short calls that start,
// pause or watch a device run under a second lock, never held while a server is waited
// for, so that they never wait behind an open of another device. A close runs outside both
// (it waits for the device's thread to drain, tens of milliseconds): its device keeps its
// id until the close ends, and is never named by another call once its close began. A device outlives the sounds it plays
// (DeviceKeeper.h): a sound hands itself to the device as its sink and takes itself back,
// and the device is paused between sounds.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
// <thread> brings the clocks; <chrono> itself holds a "µs" literal that has no GBK form.
#include <thread>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/SampleSink.h"

namespace platform::audio {

// Puts a stand-in in place of the audio system (nullptr: the system's own again), once the
// closes under way have ended. Only while no engine instance exists.
void setAudioBackend(AudioBackend* backend);
// Puts stand-ins in place of the system's own parts, its client of a sound server and the
// SDL it falls back on, between which it chooses as it does between its own (nullptr:
// its own again). Only while no engine instance exists.
void setSystemBackends(AudioBackend* server, AudioBackend* fallback);

// The frames a device of this rate asks for at each request.
int periodFor(int rate);

class OutputDevice {
public:
    // Opens the named device (UTF-8; empty or not listed: the default device; a listed
    // device that fails to open falls back to the default too), paused, in 32-bit float,
    // with no sink. It runs in the system's own format for that device when the system
    // tells it (at most two channels; sounds in any format are converted into it), else
    // at the given rate and channel count. An open refused while a device still closes is
    // tried again once that close has ended. Nothing when no device opens.
    static std::shared_ptr<OutputDevice> open(const std::string& utf8Name, int rate, int channels);
    ~OutputDevice();
    OutputDevice(const OutputDevice&) = delete;
    OutputDevice& operator=(const OutputDevice&) = delete;

    // After it returns the device thread is gone; calls on a closed device do nothing.
    // Other devices open, start and close meanwhile.
    void close();
    // The sink the device thread reads from (nullptr: silence), with the rate and channel
    // count of its frames. Once it returns, the sink before is never called again and
    // nothing of its samples is left to play. False when its format cannot be converted.
    bool setSink(SampleSink* sink, int rate, int channels);
    // Takes the sink away only while it is still this one.
    void detach(const SampleSink& sink);
    bool feeds(const SampleSink& sink) const;
    // Holds the device thread off while the sink's data are reset; what the device still
    // held of them to convert is dropped.
    std::unique_lock<std::mutex> holdOff() const;

    // Resumes the device; nothing when it already runs. A running device is taken over
    // by setting its sink alone, with no call into the audio system.
    void start();
    // Leaves it open but taking nothing, for the next sound.
    void pause();
    bool running() const { return running_.load(); }
    // Closed, or the system stopped it (unplugged, its sink failed).
    bool lost() const;
    // Opened for this request (the name as asked for, not the one it fell back to), and
    // plays this format (any, on a device in the system's own format).
    bool serves(const std::string& utf8Name, int rate, int channels) const {
        return utf8Name == requestedName_ && (converts_ || (rate == rate_ && channels == channels_));
    }
    const std::string& requestedName() const { return requestedName_; }
    // Opened on SDL while the system had fallen back on it for want of a sound server.
    bool onFallback() const { return onFallback_; }
    // The device's own format and frames per request.
    int rate() const { return rate_; }
    int channels() const { return channels_; }
    int periodFrames() const { return periodFrames_; }
    const std::string& name() const { return name_; }

private:
    // The callback's user data: the device thread reaches the sink only through it, and it
    // is freed only after the device is closed.
    struct Feed;

    OutputDevice();
    static void callback(void* user, unsigned char* stream, int length);
    bool openNamedOrDefault(const std::string& utf8Name, int rate, int channels);
    bool openDevice(const char* name, int rate, int channels);

    std::unique_ptr<Feed> feed_;
    unsigned id_ = 0;  // under the device lock; 0 once closed
    std::atomic<bool> running_{false};  // changed only under the device lock
    std::string requestedName_;
    bool converts_ = false;  // in the system's own format: plays any sound
    bool onFallback_ = false;
    int rate_ = 0;
    int channels_ = 0;
    int periodFrames_ = 0;
    std::string name_;
};

// Counts a user of the audio subsystem, and the end of one (each start needs one stop).
// The subsystem itself starts at the first call that needs it while it has users (a
// device's open, the device list) or at readyAudioSystem, and stops with its last user,
// once the closes under way have ended.
// The start always counts: a system that cannot start shows later, as no device.
bool startAudioSystem();
void stopAudioSystem();
// Starts the subsystem now, while it has users, so that the first sound does not wait for
// it; off the main thread.
void readyAudioSystem();

// The system serves on SDL for want of a sound server, and the server answers now: a
// device kept open on SDL should make way, so that the next open plays on the server. May
// wait for the server (kAnswerTime at most): never on the main thread.
bool serverAnswersAgain();

// The output device names the audio subsystem reports, UTF-8. May wait for a sound server
// (kAnswerTime at most, PulseBackend.h): never on the main thread.
std::vector<std::string> outputDeviceNames();
// For a caller that must not wait for a server: the names as the last listing found them
// (none before the first), after waiting at most `wait` for a listing it starts in the
// background (one at a time).
std::vector<std::string> listedDeviceNames(std::chrono::milliseconds wait);
std::string audioSystemVersion();

}  // namespace platform::audio
