// One opened sound: a worker thread decodes it into a ring (an address while its fetch
// still runs on a thread of its own) and feeds an output device opened for it. The main
// thread reads its state and sends it requests (stop, pause, seek) through atomics; the
// worker never touches windows, and the device thread only reads the ring and the levels.
#pragma once

#include <atomic>
#include <condition_variable>
// <thread> brings the clocks; <chrono> itself holds a "µs" literal that has no GBK form.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/audio/AudioEngine.h"
#include "platform/audio/Decoder.h"
#include "platform/audio/OutputDevice.h"
#include "platform/audio/SampleRing.h"

namespace platform::audio {

// Volume and the sound switch of an engine instance, shared with its sessions so that a
// change is heard at once, and the count of devices its sessions hold: drivers with a
// single device refuse a second open while a closed sound still gives its device back.
struct Levels {
    std::atomic<int> volume{100};
    std::atomic<bool> soundOn{true};
    std::mutex deviceMutex;
    std::condition_variable deviceReleased;
    int devicesOpen = 0;
};

struct OpenRequest {
    std::string gbkTarget;   // path or address as the program gave it
    std::string deviceName;  // UTF-8; empty: default device
    AudioFetchLimits limits;
    std::chrono::steady_clock::time_point openedAt;
};

class PlaybackSession final : public SampleSink {
public:
    PlaybackSession(OpenRequest request, std::shared_ptr<Levels> levels);
    ~PlaybackSession() override;
    PlaybackSession(const PlaybackSession&) = delete;
    PlaybackSession& operator=(const PlaybackSession&) = delete;

    void start();
    // Silences the output at once and lets the worker wind down; never waits.
    void requestStop();
    bool finished() const { return phase_.load() == Phase::Ended; }
    void join();

    int state() const;
    int durationMs() const;
    int positionMs() const;
    void seek(int ms);
    // A seek that came too late for a sound that has ended is no longer pending.
    bool seeking() const { return !finished() && seekTargetMs_.load() >= 0; }
    int bufferPercent() const { return bufferPercent_.load(); }
    void setPaused(bool paused) { paused_.store(paused); }
    bool paused() const { return paused_.load(); }
    AudioPlaybackStats stats() const;

    void fill(float* out, std::size_t frameCount) override;

private:
    enum class Phase { Opening, Playing, Ended };

    void run();
    void playTarget(const std::string& gbkTarget, bool allowPlaylist);
    void playAddress(const std::string& gbkAddress, bool allowPlaylist);
    void playSource(std::unique_ptr<ByteSource> source, const std::string& utf8Name, const std::string& gbkFolder,
                    bool allowPlaylist);
    void playPlaylist(const std::string& text, const std::string& gbkFolder);
    void playDecoded(Decoder& decoder);
    std::unique_ptr<OutputDevice> openDevice(int rate, int channels);
    void releaseDevice(std::unique_ptr<OutputDevice> device);
    bool decodeAhead(Decoder& decoder);
    void applySeek(Decoder& decoder);
    void waitBriefly();

    OpenRequest request_;
    std::shared_ptr<Levels> levels_;
    std::thread thread_;

    std::atomic<Phase> phase_{Phase::Opening};
    std::atomic<bool> stop_{false};
    std::atomic<bool> paused_{false};
    std::atomic<int> rate_{0};
    std::atomic<int> channels_{0};
    std::atomic<std::int64_t> totalFrames_{-1};
    std::atomic<std::int64_t> baseFrame_{0};
    std::atomic<std::int64_t> playedFrames_{0};
    std::atomic<std::int64_t> seekTargetMs_{-1};
    std::atomic<int> bufferPercent_{0};
    std::atomic<bool> endOfStream_{false};
    std::atomic<bool> drained_{false};
    std::atomic<std::int64_t> firstOutputUs_{-1};
    std::atomic<int> periodFrames_{0};

    mutable std::mutex statsMutex_;
    std::string deviceName_;

    SampleRing ring_;
    std::vector<float> scratch_;
};

}  // namespace platform::audio
