// The engine against a private sound server (support/PulseServer.h) that stops answering
// (kill -STOP) or is not there at all, on PulseAudio and on PipeWire's PulseAudio service
// alike. The calls a program makes on its main thread answer at once whatever the server
// does, a sound asked for meanwhile plays or is dropped within the engine's own time-out,
// and once the server answers again the next sound reaches its sink. Where the server
// cannot start, every test here is skipped.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <atomic>
#include <functional>
#include <future>
#include <iostream>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio/AudioEngine.h"
#include "platform/audio/DeviceKeeper.h"
#include "platform/audio/PulseBackend.h"
#include "platform/audio/audio_fixtures.h"
#include "support/EnvVar.h"
#include "support/PulseSuite.h"
#include "support/RecordedSound.h"

namespace platform {
namespace {

using sxtest::PulseServer;
using sxtest::soundSpan;
using sxtest::waitFor;

constexpr int kRate = PulseServer::kRate;
// The engine's time-out on the server's answers, shortened (libpulse's own is 30 s).
constexpr auto kServerTime = std::chrono::milliseconds(1500);
// Far more than a display frame on a loaded machine, less than the server's time-out.
constexpr auto kAnswerBound = std::chrono::milliseconds(1000);

// How long the process as a whole was held up: a thread that takes a lock and notes the
// time every few milliseconds. A loaded machine that does not run the process for a while,
// or ThreadSanitizer's runtime stopping every thread while it resets its state (for seconds
// on a loaded machine), shows as a gap between two notes; a call that waits for the server
// holds up only its own thread.
class ProcessStalls {
public:
    ProcessStalls() : thread_([this] { note(); }) {}
    ~ProcessStalls() {
        stop_ = true;
        thread_.join();
    }
    // The longest gap between two notes from `from` to now.
    std::chrono::steady_clock::duration longestSince(std::chrono::steady_clock::time_point from) {
        std::lock_guard<std::mutex> guard(mutex_);
        auto longest = std::chrono::steady_clock::duration::zero();
        auto before = from;
        for (const auto at : notes_) {
            if (at <= from) continue;
            longest = std::max(longest, at - before);
            before = at;
        }
        return std::max(longest, std::chrono::steady_clock::now() - before);
    }

private:
    void note() {
        while (!stop_) {
            {
                std::lock_guard<std::mutex> guard(mutex_);
                const auto now = std::chrono::steady_clock::now();
                notes_.erase(notes_.begin(), std::find_if(notes_.begin(), notes_.end(), [&](auto at) {
                                 return now - at < std::chrono::minutes(1);
                             }));
                notes_.push_back(now);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    std::mutex mutex_;
    std::vector<std::chrono::steady_clock::time_point> notes_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

template <class On>
class PulseStoppedTest : public sxtest::ServerSuiteTest<On> {
protected:
    using sxtest::ServerSuiteTest<On>::server_;
    using sxtest::ServerSuiteTest<On>::started_;

    void SetUp() override {
        audio::setQuietSpell(std::chrono::hours(1));
        audio::setAnswerTime(kServerTime);
        if (!started_) GTEST_SKIP() << "no private sound server: " << server_->why();
        if (!server_->list("sinks").empty() || server_->start()) return;
        GTEST_SKIP() << "the sound server did not come back: " << server_->why();
    }
    void TearDown() override {
        if (server_ != nullptr) server_->thaw();
        for (AudioHandle handle : handles_) AudioDestroy(handle);
        audio::setQuietSpell(audio::kQuietSpell);
        audio::setAnswerTime(audio::kAnswerTime);
    }

    // An engine that plays on the ASCII sink, where the recordings listen.
    AudioHandle engine() {
        const AudioHandle handle = AudioCreate(Hwnd{}, 0, 0, 0, 0);
        EXPECT_GE(handle, 1);
        handles_.push_back(handle);
        AudioSetConfig(handle, AUDIO_OPTION_DEVICE, PulseServer::kAsciiDescription);
        return handle;
    }
    std::string wav(const std::string& name, int frames, std::int16_t level = 8192) {
        return folder_.write(name, sxtest::wavBytes(kRate, 2, sxtest::markedWave(frames * 2, level)));
    }
    static bool ended(AudioHandle handle, int timeoutMs) {
        return waitFor([&] { return AudioGetState(handle) == AUDIO_STATE_READY; }, timeoutMs);
    }

    // The calls a program makes on its main thread while the server does not answer, each
    // on a thread of its own. One that answers late is let pass only when the whole process
    // was held up as long meanwhile; one that waited for the server is reported, and waited
    // for once the server is thawed (the test's end). Each holds its own copies of what it
    // is given: one left waiting outlives this call.
    void expectCallsAnswer(AudioHandle handle, const std::string& sound) {
        const std::vector<std::pair<const char*, std::function<void()>>> calls = {
            {"a sound", [=] { AudioOpen(handle, sound); }},
            {"the next sound", [=] { AudioOpen(handle, sound); }},
            {"the state", [=] { AudioGetState(handle); }},
            {"the device list", [=] { AudioGetConfig(handle, AUDIO_OPTION_DEVICE_LIST); }},
            {"a device chosen", [=] { AudioSetConfig(handle, AUDIO_OPTION_DEVICE, "Studio-Three"); }},
            {"the first device again",
             [=] { AudioSetConfig(handle, AUDIO_OPTION_DEVICE, PulseServer::kAsciiDescription); }},
        };
        ProcessStalls stalls;
        for (const auto& [what, call] : calls) {
            const auto askedAt = std::chrono::steady_clock::now();
            auto answered = std::async(std::launch::async, call);
            if (answered.wait_for(kAnswerBound) == std::future_status::ready) continue;
            // A call that waits for the server answers once the engine's time-out on it runs
            // out, or at the thaw.
            const bool later = answered.wait_for(4 * kServerTime) == std::future_status::ready;
            const auto took = std::chrono::steady_clock::now() - askedAt;
            const auto heldUp = stalls.longestSince(askedAt);
            const auto ms = [](auto d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); };
            if (later && took <= kAnswerBound + heldUp) {
                std::cerr << what << " answered after " << ms(took) << " ms, the process held up " << ms(heldUp)
                          << " ms meanwhile\n";
                continue;
            }
            ADD_FAILURE() << what << " waited for the stopped server: "
                          << (later ? "it answered after " : "no answer yet after ") << ms(took)
                          << " ms, the process held up " << ms(heldUp) << " ms at the most meanwhile";
            waiting_ = std::move(answered);
            return;
        }
    }

    // Once the sounds before have played or been dropped, a fifth of a second opened now
    // reaches the ASCII sink whole (as a loaded server allows: RecordedSound.h). The graph
    // records on PipeWire, where a recording client loses the cycles a loaded machine
    // wakes it late for; it starts once the sink has played out the sounds before.
    ::testing::AssertionResult nextSoundComesWhole(AudioHandle handle) {
        if (waiting_.valid()) waiting_.wait();
        if (!ended(handle, static_cast<int>(6 * kServerTime.count())))
            return ::testing::AssertionFailure() << "the sounds before did not end";
        PulseServer::Recording recording(*server_, PulseServer::kAsciiSink, PulseServer::Recorder::Graph);
        if (!recording.started()) return ::testing::AssertionFailure() << "the recorder did not start";
        if (!recording.startOnceQuiet(std::chrono::milliseconds(200)))
            return ::testing::AssertionFailure() << "the sink played on after the sounds before ended";
        // A server just thawed works through what its clients asked meanwhile before it
        // answers again, and a device the engine cannot find in time falls back on the
        // default one.
        if (!waitFor([&] { return !server_->list("sinks").empty(); }, 5000))
            return ::testing::AssertionFailure() << "the server did not answer again";
        const auto sound = sxtest::markedWave(kRate / 5 * 2, 8192);
        const std::string file = folder_.write("next.wav", sxtest::wavBytes(kRate, 2, sound));
        if (AudioOpen(handle, file) != 0) return ::testing::AssertionFailure() << "the sound was refused";
        if (!ended(handle, 8000)) {
            const AudioPlaybackStats stats = AudioGetPlaybackStats(handle);
            return ::testing::AssertionFailure()
                   << "the sound did not play to its end in 8 s: state " << AudioGetState(handle) << ", at "
                   << AudioGetPosition(handle) << " ms on " << stats.deviceName;
        }
        if (!recording.listenOn(std::chrono::milliseconds(150)))
            return ::testing::AssertionFailure() << "the recorder takes nothing";
        auto heard = sxtest::heardWhole(recording.finish(), sound, 1.0f, server_->loss());
        if (!heard)
            heard << " on " << AudioGetPlaybackStats(handle).deviceName << " of "
                  << AudioGetVersion(handle).value_or("");
        return heard;
    }

    sxtest::TempFolder folder_;
    std::vector<AudioHandle> handles_;
    std::future<void> waiting_;
};

TYPED_TEST_SUITE(PulseStoppedTest, sxtest::BothServers, sxtest::ServerKindNames);

// Stopped before the engine's first sound: the sound system's start itself waits for it.
TYPED_TEST(PulseStoppedTest, StoppedBeforeTheStartTheCallsAnswerAndTheNextSoundPlaysOnceItAnswers) {
    this->server_->freeze();
    const AudioHandle handle = this->engine();
    this->expectCallsAnswer(handle, this->wav("frozen.wav", kRate / 5));
    this->server_->thaw();
    EXPECT_TRUE(this->nextSoundComesWhole(handle));
}

// Stopped while idle, with no device open: the sounds asked for meanwhile are dropped
// within the engine's own time-out, not libpulse's half a minute.
TYPED_TEST(PulseStoppedTest, StoppedWhileIdleTheSoundsMeanwhileEndWithinTheEnginesTimeOut) {
    audio::setQuietSpell(std::chrono::milliseconds(50));
    const AudioHandle handle = this->engine();
    ASSERT_TRUE(this->nextSoundComesWhole(handle));
    ASSERT_TRUE(waitFor([&] { return this->server_->list("sink-inputs").empty(); }, 5000));
    this->server_->freeze();
    const auto frozenAt = std::chrono::steady_clock::now();
    this->expectCallsAnswer(handle, this->wav("frozen.wav", kRate / 5));
    // Each of the two sounds waits at most for a stream on the device it asked for and one
    // on the default device; the first is stopped by the second meanwhile.
    EXPECT_TRUE(this->ended(handle, static_cast<int>(6 * kServerTime.count())));
    EXPECT_LT(std::chrono::steady_clock::now() - frozenAt, 6 * kServerTime);
    this->server_->thaw();
    EXPECT_TRUE(this->nextSoundComesWhole(handle));
}

// A board started while no server runs plays through SDL's fallback, which has no output
// here; the first sound after the server is back asks for it again and is heard.
TYPED_TEST(PulseStoppedTest, SoundAfterTheServerCameBackUsesItThoughTheStartFellBack) {
    // As most desktops start the program: no driver named, SDL free to choose.
    testutil::EnvVar driver("SDL_AUDIODRIVER", "");
    this->server_->stop();
    const AudioHandle handle = this->engine();
    ASSERT_EQ(AudioOpen(handle, this->wav("alone.wav", kRate / 5)), 0);
    // SDL tries its drivers in turn first, slowly under a sanitizer.
    ASSERT_TRUE(this->ended(handle, 30000));
    ASSERT_TRUE(this->server_->start()) << this->server_->why();
    EXPECT_TRUE(this->nextSoundComesWhole(handle));
}

}  // namespace
}  // namespace platform
