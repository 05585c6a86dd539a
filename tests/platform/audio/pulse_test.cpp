// The engine against a real sound server: a private PulseAudio with two null sinks
// (support/PulseServer.h), and for the choice of a sink and a stream kept over a quiet
// moment PipeWire's PulseAudio service too. What reached a sink is recorded from its
// monitor. Where the server cannot start, every test here says so and is skipped.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/audio/AudioEngine.h"
#include "platform/audio/DeviceKeeper.h"
#include "platform/audio/audio_fixtures.h"
#include "platform/kernel/codepage.h"
#include "support/PulseSuite.h"
#include "support/RecordedSound.h"

namespace platform {
namespace {

using sxtest::PulseServer;
using sxtest::soundSpan;
using sxtest::waitFor;

constexpr int kRate = PulseServer::kRate;

template <class On>
class PulseTestOn : public sxtest::ServerSuiteTest<On> {
protected:
    using sxtest::ServerSuiteTest<On>::server_;
    using sxtest::ServerSuiteTest<On>::started_;

    // A quiet spell no loaded machine outlasts, unless a test shortens it.
    void SetUp() override {
        audio::setQuietSpell(std::chrono::hours(1));
        if (!started_) GTEST_SKIP() << "no private sound server: " << server_->why();
        // The server-restart test may have left it stopped.
        if (!server_->list("sinks").empty() || server_->start()) return;
        GTEST_SKIP() << "the sound server did not come back: " << server_->why();
    }
    void TearDown() override {
        for (AudioHandle handle : handles_) AudioDestroy(handle);
        audio::setQuietSpell(audio::kQuietSpell);
    }

    AudioHandle engine() {
        const AudioHandle handle = AudioCreate(Hwnd{}, 0, 0, 0, 0);
        EXPECT_GE(handle, 1);
        handles_.push_back(handle);
        return handle;
    }
    // A marked wave at the sinks' own rate and layout, so it reaches them unchanged.
    static std::vector<std::int16_t> sound(int frames, std::int16_t level = 16384) {
        return sxtest::markedWave(frames * 2, level);
    }
    std::string wav(const std::string& name, const std::vector<std::int16_t>& samples) {
        return folder_.write(name, sxtest::wavBytes(kRate, 2, samples));
    }
    std::string wav(const std::string& name, int frames) { return wav(name, sound(frames)); }
    static bool ended(AudioHandle handle, int timeoutMs = 5000) {
        return waitFor([&] { return AudioGetState(handle) == AUDIO_STATE_READY; }, timeoutMs);
    }
    // What the server has of ours: its playback streams.
    static std::size_t streams() { return server_->list("sink-inputs").size(); }
    // The last samples pass through the server to the recorder.
    static void settle(const PulseServer::Recording& recording) {
        EXPECT_TRUE(recording.listenOn(std::chrono::milliseconds(150))) << "the recorder takes nothing";
    }
    // A fifth of a second at a quarter of full scale, opened now, reaches the ASCII sink
    // whole and alone (as a loaded server allows: RecordedSound.h).
    ::testing::AssertionResult nextSoundComesWhole(AudioHandle handle) {
        PulseServer::Recording recording(*server_, PulseServer::kAsciiSink);
        if (!recording.started()) return ::testing::AssertionFailure() << "the recorder did not start";
        const auto samples = sound(kRate / 5, 8192);
        if (AudioOpen(handle, wav("next.wav", samples)) != 0 || !ended(handle))
            return ::testing::AssertionFailure() << "the sound did not play to its end";
        settle(recording);
        return sxtest::heardWhole(recording.finish(), samples, 1.0f, server_->loss());
    }

    sxtest::TempFolder folder_;
    std::vector<AudioHandle> handles_;
};

using PulseTest = PulseTestOn<sxtest::OnPulseAudio>;

// The list waits for the server only a moment (the main thread asks for it): it names the
// sinks once the server has answered.
TEST_F(PulseTest, DeviceListNamesTheServersSinks) {
    const AudioHandle handle = engine();
    std::string list;
    const auto listed = [&](const std::string& name) {
        std::vector<std::string> names;
        for (std::size_t start = 0; start <= list.size();) {
            const std::size_t end = std::min(list.find(';', start), list.size());
            names.push_back(list.substr(start, end - start));
            start = end + 1;
        }
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    EXPECT_TRUE(waitFor([&] {
        list = AudioGetConfig(handle, AUDIO_OPTION_DEVICE_LIST).value_or("");
        return listed(PulseServer::kAsciiDescription);
    })) << list;
    EXPECT_TRUE(listed(utf8ToGbk(PulseServer::chineseDescription()))) << list;
}

struct SinkChoice {
    const char* name;
    std::string (*device)();  // option 11, program text
    const char* heard;        // the sink that must get the sound
    const char* silent;       // the sink that must get none
};

const SinkChoice kSinkChoices[] = {
    {"Ascii", [] { return std::string(PulseServer::kAsciiDescription); }, PulseServer::kAsciiSink,
     PulseServer::kChineseSink},
    {"Chinese", [] { return utf8ToGbk(PulseServer::chineseDescription()); }, PulseServer::kChineseSink,
     PulseServer::kAsciiSink},
};

// On PulseAudio and on PipeWire's PulseAudio service.
template <class On>
class PulseSinkTest : public PulseTestOn<On> {};
TYPED_TEST_SUITE(PulseSinkTest, sxtest::BothServers, sxtest::ServerKindNames);

TYPED_TEST(PulseSinkTest, ChosenSinkGetsTheWholeSoundAndTheOtherNothing) {
    const AudioHandle handle = this->engine();
    for (const SinkChoice& row : kSinkChoices) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(AudioSetConfig(handle, AUDIO_OPTION_DEVICE, row.device()), 0);
        PulseServer::Recording heard(*this->server_, row.heard);
        PulseServer::Recording silent(*this->server_, row.silent);
        ASSERT_TRUE(heard.started() && silent.started());
        const auto samples = this->sound(kRate / 4);
        ASSERT_EQ(AudioOpen(handle, this->wav("marked.wav", samples)), 0);
        ASSERT_TRUE(this->ended(handle));
        this->settle(heard);
        this->settle(silent);
        EXPECT_TRUE(sxtest::heardWhole(heard.finish(), samples, 1.0f, this->server_->loss()));
        EXPECT_EQ(soundSpan(silent.finish()).count, 0u);
    }
}

// The shipped MP3 (22,050 Hz mono) reaches the sink resampled and on both channels: its
// length and loudness are what count.
TEST_F(PulseTest, Mp3ReachesTheSinkWholeAtItsLevel) {
    const AudioHandle handle = engine();
    AudioSetConfig(handle, AUDIO_OPTION_DEVICE, PulseServer::kAsciiDescription);
    PulseServer::Recording recording(*server_, PulseServer::kAsciiSink);
    ASSERT_EQ(AudioOpen(handle, folder_.write("sine.mp3", sxtest::shippedMp3())), 0);
    ASSERT_TRUE(ended(handle));
    settle(recording);
    // Exact zeros are gaps of a busy machine (underruns), not sound: the sine is never
    // exactly 0 at the sinks' 16 bits.
    const auto samples = recording.finish();
    const auto sound = soundSpan(samples, 0.0f);
    EXPECT_NEAR(static_cast<double>(sound.count) / 2 / kRate, 0.4, 0.02);
    double energy = 0;
    for (float sample : samples) energy += double(sample) * sample;
    EXPECT_NEAR(std::sqrt(energy / double(sound.count)), 0.5 / std::sqrt(2.0), 0.02);
    EXPECT_NEAR(sound.peak, 0.5, 0.05);
}

TEST_F(PulseTest, VolumeAndTheSoundSwitchActOnWhatTheServerGets) {
    const AudioHandle handle = engine();
    AudioSetConfig(handle, AUDIO_OPTION_DEVICE, PulseServer::kAsciiDescription);
    const std::string file = wav("marked.wav", kRate / 5);
    {
        PulseServer::Recording recording(*server_, PulseServer::kAsciiSink);
        AudioSetVolume(handle, 50);
        ASSERT_EQ(AudioOpen(handle, file), 0);
        ASSERT_TRUE(ended(handle));
        settle(recording);
        const auto span = soundSpan(recording.finish());
        EXPECT_EQ(span.count, static_cast<std::size_t>(kRate / 5 * 2));
        EXPECT_NEAR(span.peak, 0.25f, 1e-4f);
    }
    PulseServer::Recording recording(*server_, PulseServer::kAsciiSink);
    AudioSetConfig(handle, AUDIO_OPTION_SOUND_ON, "0");
    ASSERT_EQ(AudioOpen(handle, file), 0);
    ASSERT_TRUE(ended(handle));
    EXPECT_EQ(AudioGetPosition(handle), 200) << "a muted sound still runs its course";
    settle(recording);
    EXPECT_EQ(soundSpan(recording.finish()).count, 0u);
}

// Between sounds the engine's stream stays on the server, paused: the sink gets nothing
// from it, and the next sound plays on the same stream, whole and with nothing of the
// sound before it.
// A stream kept over a quiet moment, on PulseAudio and on PipeWire's PulseAudio service,
// whose read position runs on past a drained stream's end.
template <class On>
class PulseKeptStreamTest : public PulseTestOn<On> {};
TYPED_TEST_SUITE(PulseKeptStreamTest, sxtest::BothServers, sxtest::ServerKindNames);

TYPED_TEST(PulseKeptStreamTest, QuietMomentKeepsTheStreamAndTheSinkGetsOnlyTheNextSound) {
    const AudioHandle handle = this->engine();
    AudioSetConfig(handle, AUDIO_OPTION_DEVICE, PulseServer::kAsciiDescription);
    ASSERT_EQ(AudioOpen(handle, this->wav("long.wav", kRate * 2)), 0);
    ASSERT_TRUE(waitFor([&] { return AudioGetPosition(handle) > 100; }));
    const auto before = this->server_->list("sink-inputs");
    ASSERT_EQ(before.size(), 1u);
    AudioClose(handle);
    // The engine corks its stream once the server has played out what it held.
    ASSERT_TRUE(waitFor([&] {
        return this->server_->run({"pactl", "list", "sink-inputs"}).find("Corked: yes") != std::string::npos;
    })) << "the stream is not paused";
    {
        PulseServer::Recording quiet(*this->server_, PulseServer::kAsciiSink);
        ASSERT_TRUE(quiet.started());
        EXPECT_TRUE(quiet.listenOn(std::chrono::milliseconds(300)));
        EXPECT_EQ(soundSpan(quiet.finish()).count, 0u) << "a paused stream plays nothing";
    }
    EXPECT_TRUE(this->nextSoundComesWhole(handle)) << "nothing of the stopped sound";

    // A sound in another format (22,050 Hz mono) plays on the same stream too.
    ASSERT_EQ(AudioOpen(handle, this->folder_.write("sine.mp3", sxtest::shippedMp3())), 0);
    ASSERT_TRUE(this->ended(handle));
    EXPECT_EQ(this->server_->list("sink-inputs"), before) << "the same stream, not a new one";
}

// Once the quiet spell is over the server has no stream of ours left (nothing is sent to
// it while nothing plays), and the next sound opens one and reaches the sink whole.
TEST_F(PulseTest, QuietSpellEndsTheStreamAndTheNextSoundOpensOne) {
    const AudioHandle handle = engine();
    AudioSetConfig(handle, AUDIO_OPTION_DEVICE, PulseServer::kAsciiDescription);
    audio::setQuietSpell(std::chrono::milliseconds(50));
    ASSERT_EQ(AudioOpen(handle, wav("short.wav", kRate / 10)), 0);
    ASSERT_TRUE(ended(handle));
    EXPECT_TRUE(waitFor([&] { return streams() == 0; })) << "the stream stays open after the quiet spell";

    audio::setQuietSpell(std::chrono::hours(1));
    EXPECT_TRUE(nextSoundComesWhole(handle));
    EXPECT_EQ(streams(), 1u);
}

TEST_F(PulseTest, TwoEnginesAndRapidReopeningLeaveNoStreamBehind) {
    const AudioHandle first = engine();
    const AudioHandle second = engine();
    const std::string longer = wav("long.wav", kRate * 2);
    const std::string shorter = wav("short.wav", kRate / 10);
    ASSERT_EQ(AudioOpen(first, longer), 0);
    ASSERT_EQ(AudioOpen(second, longer), 0);
    ASSERT_TRUE(waitFor([&] { return AudioGetPosition(first) > 0 && AudioGetPosition(second) > 0; }));
    EXPECT_EQ(streams(), 2u) << "one stream for each engine";

    // A click on a sound while one plays: close, then open, a hundred times.
    for (int round = 0; round < 100; ++round) {
        AudioClose(first);
        ASSERT_EQ(AudioOpen(first, round % 2 ? shorter : longer), 0);
    }
    ASSERT_TRUE(waitFor([&] { return AudioGetPosition(first) > 0; }));
    EXPECT_LE(streams(), 2u) << "the device is kept, not opened again for every sound";
    AudioClose(first);
    AudioClose(second);
    for (AudioHandle handle : handles_) AudioDestroy(handle);
    handles_.clear();
    EXPECT_TRUE(waitFor([&] { return streams() == 0 && server_->list("clients").empty(); }, 3000))
        << "left on the server: " << server_->run({"pactl", "list", "short", "clients"});
}

TEST_F(PulseTest, ServerGoneWhilePlayingEndsTheSoundAndTheNextOpenWorksOnceItIsBack) {
    const AudioHandle handle = engine();
    AudioSetConfig(handle, AUDIO_OPTION_DEVICE, PulseServer::kAsciiDescription);
    ASSERT_EQ(AudioOpen(handle, wav("long.wav", kRate * 5)), 0);
    ASSERT_TRUE(waitFor([&] { return AudioGetPosition(handle) > 0; }));
    server_->stop();
    ASSERT_TRUE(ended(handle, 4000));
    EXPECT_LT(AudioGetPosition(handle), 4000);

    ASSERT_TRUE(server_->start()) << server_->why();
    PulseServer::Recording recording(*server_, PulseServer::kAsciiSink);
    ASSERT_EQ(AudioOpen(handle, wav("after.wav", kRate / 5)), 0);
    ASSERT_TRUE(ended(handle));
    settle(recording);
    EXPECT_EQ(soundSpan(recording.finish()).count, static_cast<std::size_t>(kRate / 5 * 2));
}

}  // namespace
}  // namespace platform
