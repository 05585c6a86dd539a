// One opened output device of the SDL audio subsystem, fed by a sink from the device's
// own thread. The engine opens one per sound.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace platform::audio {

class SampleSink {
public:
    virtual ~SampleSink() = default;
    // Called on the device thread: fill frameCount interleaved float frames.
    virtual void fill(float* out, std::size_t frameCount) = 0;
};

class OutputDevice {
public:
    // Opens the named device (UTF-8; empty or not listed: the default device; a listed
    // device that fails to open falls back to the default too), paused, in 32-bit float at
    // the given rate and channel count. Nothing when no device opens.
    static std::unique_ptr<OutputDevice> open(const std::string& utf8Name, int rate, int channels,
                                              SampleSink& sink);
    ~OutputDevice();
    OutputDevice(const OutputDevice&) = delete;
    OutputDevice& operator=(const OutputDevice&) = delete;

    void start();
    // Holds the device thread off while the sink's data are reset.
    void lock();
    void unlock();
    // The device went away (unplugged, its sink failed).
    bool lost() const;
    int periodFrames() const { return periodFrames_; }
    const std::string& name() const { return name_; }

private:
    OutputDevice() = default;
    static void callback(void* user, unsigned char* stream, int length);
    bool openDevice(const char* sdlName, int rate, int channels);

    SampleSink* sink_ = nullptr;
    int channels_ = 0;
    unsigned id_ = 0;
    int periodFrames_ = 0;
    std::string name_;
};

// Starts and stops the audio subsystem (counted: each start needs one stop).
bool startAudioSystem();
void stopAudioSystem();

// The output device names the audio subsystem reports, UTF-8.
std::vector<std::string> outputDeviceNames();
std::string audioSystemVersion();

}  // namespace platform::audio
