// What an output device plays from: a sound hands itself to the device as its sink, and
// the device thread (or a format converter between them, FormatConverter.h) asks it for
// frames. On its own so that the converter and the device need only this of each other.
#pragma once

#include <cstddef>

namespace platform::audio {

class SampleSink {
public:
    virtual ~SampleSink() = default;
    // Called on the device thread once for each request of the device, before the fills
    // that serve it (more than one where the sound is converted).
    virtual void deviceCall() {}
    // Called on the device thread: fill frameCount interleaved float frames.
    virtual void fill(float* out, std::size_t frameCount) = 0;
    // True once the sink has given its last samples (silence from then on).
    virtual bool givenAll() const { return false; }
    // A converter between sink and device has handed the last of them over in this call.
    virtual void convertedOut() {}
};

}  // namespace platform::audio
