// The calls a device of the audio system makes into the system that plays it: SDL, our own
// PulseAudio client (PulseBackend.h), or a test's stand-in (OutputDevice.h chooses).
#pragma once

#include <string>
#include <vector>

namespace platform::audio {

// The calls into the audio system. The system's start and stop, the device list, a format
// and an open run one at a time under the process-wide open lock; a device's resume,
// pause and watch, and the version, run one at a time under the device lock, beside an
// open of another device. A close may run beside them all, on a device no other call
// names. Tests put a stand-in in place of the system's own.
class AudioBackend {
public:
    using Callback = void (*)(void* user, unsigned char* stream, int length);

    virtual ~AudioBackend() = default;
    virtual bool startSystem() = 0;
    virtual void stopSystem() = 0;
    virtual std::vector<std::string> deviceNames() = 0;  // UTF-8
    // deviceNames would answer without waiting for a server (asked under the open lock).
    virtual bool namesAtHand() { return true; }
    // The rate and channel count the system mixes the device in (name nullptr: the default
    // device), when it tells; false when it does not.
    virtual bool nativeFormat(const char* name, int& rate, int& channels) = 0;
    // A paused device of 32-bit float frames (name nullptr: the default device), or 0. Once
    // resumed its thread calls callback(user, ...) until it is closed; close returns only
    // after the last call has returned. period: wanted, then obtained, in frames.
    virtual unsigned openDevice(const char* name, int rate, int channels, int& period, Callback callback,
                                void* user) = 0;
    virtual void resumeDevice(unsigned id) = 0;
    // A paused device takes no samples from its callback: the system plays silence.
    virtual void pauseDevice(unsigned id) = 0;
    virtual bool deviceStopped(unsigned id) = 0;  // the device went away (unplugged, its server died)
    virtual void closeDevice(unsigned id) = 0;
    virtual std::string version() = 0;
};

}  // namespace platform::audio
