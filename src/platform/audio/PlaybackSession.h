// One opened sound: a worker of the engine instance (SessionWorkers.h) decodes it into a ring (an address while its fetch
// still runs on a thread of its own) and feeds the engine instance's output device. The main
// thread reads its state and sends it requests (stop, pause, seek) through atomics; the
// worker never touches windows, and the device thread only reads the ring and the levels.
// While the engine keeps a device open, a local sound file starts on the thread that opens
// it: its first samples are decoded there and the device is taken over there when it plays
// that format, so a sound opened while another plays is the device's sink when the open
// returns; the worker then decodes ahead. An address, a playlist, and a sound that needs a
// device opened start on the worker.
#pragma once

#include <atomic>
// <thread> brings the clocks; <chrono> itself holds a "µs" literal that has no GBK form.
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/audio/AudioTypes.h"
#include "platform/audio/Decoder.h"
#include "platform/audio/DeviceKeeper.h"
#include "platform/audio/OutputDevice.h"
#include "platform/audio/SampleRing.h"
#include "platform/audio/SessionWorkers.h"

namespace platform::audio {

// What an engine instance shares with its sessions: the volume and the sound switch,
// so that a change is heard at once, and the output device kept from sound to sound.
struct EngineOutput {
    std::atomic<int> volume{100};
    std::atomic<bool> soundOn{true};
    DeviceKeeper keeper;
};

struct OpenRequest {
    std::string gbkTarget;   // path or address as the program gave it
    std::string deviceName;  // UTF-8; empty: default device
    // Set when the device name could not be told on the caller's thread: the worker tells it.
    std::function<std::string()> resolveDevice;
    AudioFetchLimits limits;
    std::chrono::steady_clock::time_point openedAt;
    bool announced = false;  // the device keeper expects this sound
};

class PlaybackSession final : public SampleSink {
public:
    PlaybackSession(OpenRequest request, std::shared_ptr<EngineOutput> output);
    ~PlaybackSession() override;
    PlaybackSession(const PlaybackSession&) = delete;
    PlaybackSession& operator=(const PlaybackSession&) = delete;

    // Hands the sound to a worker of the instance, which must outlive the session.
    void start(SessionWorkers& workers);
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

    void deviceCall() override { deviceCalls_.fetch_add(1); }
    void fill(float* out, std::size_t frameCount) override;
    bool givenAll() const override { return givenAll_.load(); }
    void convertedOut() override { markDrained(); }

private:
    enum class Phase { Opening, Playing, Ended };

    void openOnCaller();
    void run();
    void playOpened();
    void playTarget(const std::string& gbkTarget, bool allowPlaylist);
    void playAddress(const std::string& gbkAddress, bool allowPlaylist);
    void playSource(std::unique_ptr<ByteSource> source, const std::string& utf8Name, const std::string& gbkFolder,
                    bool allowPlaylist);
    void playPlaylist(const std::string& text, const std::string& gbkFolder, bool fromAddress);
    void beginDecoded(Decoder& decoder);
    void playDecoded(Decoder& decoder);
    void claimAndPlay(Decoder& decoder);
    bool startOn(const std::shared_ptr<OutputDevice>& device, Decoder& decoder);
    void playOn(const std::shared_ptr<OutputDevice>& device, Decoder& decoder);
    void prefill(Decoder& decoder, int periodFrames);
    void decodeUntil(Decoder& decoder, std::size_t frames);
    bool decodeAhead(Decoder& decoder);
    void applySeek(Decoder& decoder);
    void waitBriefly();
    void givenEverything();
    void markDrained();
    std::int64_t usSinceOpen() const;

    OpenRequest request_;
    std::shared_ptr<EngineOutput> output_;
    std::future<void> worked_;  // ready once the worker is done with the session

    std::atomic<Phase> phase_{Phase::Opening};
    std::atomic<bool> stop_{false};
    std::atomic<bool> paused_{false};
    std::atomic<int> rate_{0};
    std::atomic<int> channels_{0};
    std::atomic<std::int64_t> totalFrames_{-1};
    std::atomic<std::int64_t> baseFrame_{0};
    // Set on the caller's thread before the worker is handed the sound, then the worker's.
    std::int64_t decodedFrame_ = 0;    // the frame the decoder reads next
    bool announced_ = false;           // expected by the keeper, not yet claimed
    bool triedOnCaller_ = false;       // a local sound file: its decoder was opened (or failed) there
    std::unique_ptr<Decoder> decoder_;       // opened on the caller
    std::shared_ptr<OutputDevice> device_;   // the kept device taken over on the caller
    bool fed_ = false;                       // and the sound made its sink there
    std::atomic<std::int64_t> playedFrames_{0};
    std::atomic<std::int64_t> seekTargetMs_{-1};
    std::atomic<int> bufferPercent_{0};
    std::atomic<bool> endOfStream_{false};
    std::atomic<std::int64_t> deviceCalls_{0};    // device requests so far
    std::atomic<bool> givenAll_{false};           // the ring found empty at the end
    std::atomic<bool> converted_{false};          // the device converts the sound
    std::atomic<std::int64_t> drainedAt_{-1};     // the call that handed the last samples over
    std::atomic<std::int64_t> firstOutputUs_{-1};
    std::atomic<std::int64_t> sinkUs_{-1};
    std::atomic<int> periodFrames_{0};
    std::atomic<int> deviceRate_{0};

    mutable std::mutex statsMutex_;
    std::string deviceName_;

    SampleRing ring_;
    std::vector<float> scratch_;
};

}  // namespace platform::audio
