// How the engine opens, shares and closes output devices, watched through a stand-in of
// the audio system (output_standin.h).
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <future>

#include "platform/audio/AudioEngine.h"
#include "platform/audio/DeviceKeeper.h"
#include "platform/audio/audio_fixtures.h"
#include "platform/audio/http_test_server.h"
#include "platform/audio/output_standin.h"
#include "support/EnvVar.h"

namespace platform {
namespace {

using sxtest::waitFor;

class OutputDeviceTest : public ::testing::Test {
protected:
    // A quiet spell no loaded machine outlasts, unless a test shortens it.
    void SetUp() override {
        audio::setAudioBackend(&standIn_);
        audio::setQuietSpell(std::chrono::hours(1));
    }
    void TearDown() override {
        for (AudioHandle handle : handles_) AudioDestroy(handle);
        audio::setAudioBackend(nullptr);
        audio::setQuietSpell(audio::kQuietSpell);
    }

    AudioHandle engine() {
        const AudioHandle handle = AudioCreate(Hwnd{}, 0, 0, 0, 0);
        EXPECT_GE(handle, 1);
        handles_.push_back(handle);
        return handle;
    }
    std::string wav(const std::string& name, int rate, int frames, std::int16_t level = 16384) {
        return folder_.write(name, sxtest::wavBytes(rate, 1, sxtest::squareWave(frames, level)));
    }
    bool allEnded() {
        for (AudioHandle handle : handles_) {
            if (AudioGetState(handle) != AUDIO_STATE_READY) return false;
        }
        return true;
    }

    sxtest::OutputStandIn standIn_;
    sxtest::TempFolder folder_;
    std::vector<AudioHandle> handles_;
};

// Several engines opened and closed from the main thread as fast as it can, in two
// formats so that devices are closed and opened again, with short sounds that often end
// on their own first. Opens and closes happen on the sounds' workers, all at once.
TEST_F(OutputDeviceTest, OpensAndClosesFromManyWorkersNeverOverlap) {
    const std::array<std::string, 2> sounds = {wav("low.wav", 8000, 120), wav("high.wav", 11025, 160)};
    std::array<AudioHandle, 4> engines{};
    for (AudioHandle& handle : engines) handle = engine();
    for (int round = 0; round < 80; ++round) {
        for (std::size_t e = 0; e < engines.size(); ++e) {
            if ((round + static_cast<int>(e)) % 5 == 4) {
                AudioClose(engines[e]);
            } else {
                AudioOpen(engines[e], sounds[(static_cast<std::size_t>(round) + e) % 2]);
            }
        }
        if (round % 7 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(waitFor([&] { return allEnded(); }));
    for (AudioHandle handle : handles_) AudioDestroy(handle);
    handles_.clear();

    EXPECT_GT(standIn_.opens(), 10);
    EXPECT_EQ(standIn_.overlappingCalls(), 0);
    EXPECT_EQ(standIn_.sharedIds(), 0);
    EXPECT_EQ(standIn_.callsOnClosing(), 0);
    EXPECT_EQ(standIn_.devicesOpen(), 0u);
}

TEST_F(OutputDeviceTest, NextSoundOfTheSameFormatIsFedIntoTheOpenDevice) {
    const AudioHandle handle = engine();
    const std::string longer = wav("long.wav", 8000, 8000 * 30);
    ASSERT_EQ(AudioOpen(handle, longer), 0);
    ASSERT_TRUE(waitFor([&] { return AudioGetPosition(handle) > 0; }));
    // Taken over while it runs: never paused in between, whichever worker comes first.
    for (int round = 0; round < 20; ++round) {
        ASSERT_EQ(AudioOpen(handle, longer), 0);
        std::this_thread::sleep_for(std::chrono::microseconds(300 * (round % 4)));
    }
    ASSERT_TRUE(waitFor([&] { return AudioGetPlaybackStats(handle).openToFirstOutputUs >= 0; }));
    EXPECT_EQ(standIn_.opens(), 1);
    EXPECT_EQ(standIn_.devicesOpen(), 1u);
    EXPECT_EQ(standIn_.pauses(), 0);

    // A close then an open, as a second click does, keeps it too.
    AudioClose(handle);
    ASSERT_EQ(AudioOpen(handle, longer), 0);
    ASSERT_TRUE(waitFor([&] { return AudioGetPlaybackStats(handle).openToFirstOutputUs >= 0; }));
    EXPECT_EQ(standIn_.opens(), 1);

    // Another format needs a device of its own; the one before is closed first.
    ASSERT_EQ(AudioOpen(handle, wav("other.wav", 11025, 11025 * 30)), 0);
    ASSERT_TRUE(waitFor([&] { return AudioGetPlaybackStats(handle).openToFirstOutputUs >= 0; }));
    EXPECT_EQ(standIn_.opens(), 2);
    EXPECT_EQ(standIn_.devicesOpen(), 1u);
}

// Between sounds the device stays open but paused: it takes nothing (no silence fed by
// us, no samples left over from a stopped sound), and the next sound resumes it.
TEST_F(OutputDeviceTest, DeviceWaitsPausedBetweenSoundsAndClosesWithTheEngine) {
    const AudioHandle handle = engine();
    ASSERT_EQ(AudioOpen(handle, wav("short.wav", 8000, 400)), 0);
    ASSERT_TRUE(waitFor([&] { return AudioGetState(handle) == AUDIO_STATE_READY; }));
    EXPECT_EQ(standIn_.devicesOpen(), 1u) << "a sound that played to its end leaves its device open";
    EXPECT_EQ(standIn_.devicesRunning(), 0u) << "and paused";

    // A sound stopped halfway leaves the rest of its samples behind in its ring.
    ASSERT_EQ(AudioOpen(handle, wav("long.wav", 8000, 8000 * 30)), 0);
    ASSERT_TRUE(waitFor([&] { return AudioGetPosition(handle) > 0; }));
    AudioClose(handle);
    ASSERT_TRUE(waitFor([&] { return standIn_.devicesRunning() == 0; }));
    standIn_.record();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(standIn_.recorded().empty()) << "a paused device takes nothing";

    ASSERT_EQ(AudioOpen(handle, wav("next.wav", 8000, 400, 8192)), 0);
    ASSERT_TRUE(waitFor([&] { return AudioGetState(handle) == AUDIO_STATE_READY; }));
    EXPECT_EQ(standIn_.opens(), 1) << "the sound after a quiet moment opens no device";
    const auto span = sxtest::soundSpan(standIn_.recorded());
    EXPECT_EQ(span.count, 400u);
    EXPECT_FLOAT_EQ(span.peak, 0.25f) << "nothing of the stopped sound comes out";

    AudioDestroy(handle);
    handles_.clear();
    EXPECT_EQ(standIn_.devicesOpen(), 0u) << "the engine's release closes it";
}

// A device left idle for the quiet spell closes, so that a program playing nothing spends
// nothing; a sound within the spell keeps it, and the next sound after it opens a device
// again and plays whole.
TEST_F(OutputDeviceTest, IdleDeviceClosesAfterTheQuietSpellAndTheNextSoundOpensOne) {
    const AudioHandle handle = engine();
    const std::string sound = wav("short.wav", 8000, 400);
    audio::setQuietSpell(std::chrono::milliseconds(30));
    ASSERT_EQ(AudioOpen(handle, sound), 0);
    ASSERT_TRUE(waitFor([&] { return AudioGetState(handle) == AUDIO_STATE_READY; }));
    ASSERT_TRUE(waitFor([&] { return standIn_.devicesOpen() == 0; })) << "the idle device stays open";
    EXPECT_EQ(standIn_.opens(), 1);

    // A long spell: the sound right after the next one finds the device still open.
    audio::setQuietSpell(std::chrono::hours(1));
    standIn_.record();
    ASSERT_EQ(AudioOpen(handle, wav("next.wav", 8000, 400, 8192)), 0);
    ASSERT_TRUE(waitFor([&] { return AudioGetState(handle) == AUDIO_STATE_READY; }));
    EXPECT_EQ(standIn_.opens(), 2) << "a closed device is opened again";
    const auto span = sxtest::soundSpan(standIn_.recorded());
    EXPECT_EQ(span.count, 400u);
    EXPECT_FLOAT_EQ(span.peak, 0.25f);
    ASSERT_EQ(AudioOpen(handle, sound), 0);
    ASSERT_TRUE(waitFor([&] { return AudioGetState(handle) == AUDIO_STATE_READY; }));
    EXPECT_EQ(standIn_.opens(), 2) << "within the spell the device is kept";
    EXPECT_EQ(standIn_.devicesOpen(), 1u);
}

// The idle device's close at the end of its quiet spell waits for the device to drain
// (the stand-in holds it until let go). A sound that comes meanwhile is opened at once,
// opens a device beside the closing one and plays whole; where the driver has a single
// device it waits for the close on its worker and then plays whole.
TEST_F(OutputDeviceTest, SoundThatComesWhileTheIdleDeviceClosesPlaysWhole) {
    const AudioHandle handle = engine();
    const std::string sound = wav("short.wav", 8000, 400);
    const std::string next = wav("next.wav", 8000, 400, 8192);
    for (const bool oneDevice : {false, true}) {
        SCOPED_TRACE(oneDevice ? "a driver of one device" : "a driver of many devices");
        if (oneDevice) standIn_.oneDeviceOnly();
        audio::setQuietSpell(std::chrono::milliseconds(20));
        standIn_.holdCloses();
        ASSERT_EQ(AudioOpen(handle, sound), 0);
        ASSERT_TRUE(waitFor([&] { return standIn_.closesHeld() == 1; })) << "the idle device never closed";

        audio::setQuietSpell(std::chrono::hours(1));
        standIn_.record();
        const int opensBefore = standIn_.opens();
        const std::size_t recordedBefore = standIn_.recorded().size();
        // On a helper thread, so that an open held up by the close fails the test rather
        // than hang it; nothing else calls the engine meanwhile.
        auto opened = std::async(std::launch::async, [&] { return AudioOpen(handle, next); });
        const bool returned =
            waitFor([&] { return opened.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
        EXPECT_TRUE(returned) << "the open waited for the closing device";
        if (!returned) {
            standIn_.letClosesGo();
            opened.wait();
        }
        ASSERT_EQ(opened.get(), 0);
        if (oneDevice) {
            EXPECT_TRUE(waitFor([&] { return standIn_.opensRefused() > 0; }));
            EXPECT_NE(AudioGetState(handle), AUDIO_STATE_READY) << "played on a second device of a driver of one";
        } else {
            EXPECT_TRUE(waitFor([&] { return AudioGetState(handle) == AUDIO_STATE_READY; }))
                << "the sound waited for the closing device";
            EXPECT_EQ(standIn_.opensRefused(), 0);
        }
        standIn_.letClosesGo();
        ASSERT_TRUE(waitFor([&] { return AudioGetState(handle) == AUDIO_STATE_READY; }));
        const auto samples = standIn_.recorded();
        const auto span = sxtest::soundSpan({samples.begin() + static_cast<std::ptrdiff_t>(recordedBefore), samples.end()});
        EXPECT_EQ(span.count, 400u);
        EXPECT_FLOAT_EQ(span.peak, 0.25f);
        EXPECT_EQ(standIn_.opens(), opensBefore + 1);
        EXPECT_TRUE(waitFor([&] { return standIn_.devicesOpen() == 1; }));
    }
    EXPECT_EQ(standIn_.callsOnClosing(), 0);
}

// Where the system tells the format it mixes in, the device runs in it and every sound
// plays on that one device: one in that rate passes unchanged (mono spread over both
// channels), one in another rate is resampled into it.
TEST_F(OutputDeviceTest, SoundsOfEveryFormatPlayOnTheDeviceInTheSystemsFormat) {
    standIn_.mixAt(8000, 2);
    standIn_.record();
    const AudioHandle handle = engine();
    ASSERT_EQ(AudioOpen(handle, wav("same.wav", 8000, 400)), 0);
    ASSERT_TRUE(waitFor([&] { return AudioGetState(handle) == AUDIO_STATE_READY; }));
    const auto same = sxtest::soundSpan(standIn_.recorded());
    EXPECT_EQ(same.count, 800u);
    EXPECT_FLOAT_EQ(same.peak, 0.5f);

    const std::string other =
        folder_.write("other.wav", sxtest::wavBytes(16000, 1, sxtest::squareWave(1600, 8192, 160)));
    ASSERT_EQ(AudioOpen(handle, other), 0);
    ASSERT_TRUE(waitFor([&] { return AudioGetState(handle) == AUDIO_STATE_READY; }));
    EXPECT_EQ(AudioGetPosition(handle), 100);
    const auto samples = standIn_.recorded();
    const auto resampled = sxtest::soundSpan({samples.begin() + static_cast<std::ptrdiff_t>(same.last), samples.end()}, 0.05f);
    EXPECT_NEAR(static_cast<double>(resampled.last - resampled.first), 1600.0, 24.0) << "0.1 s of two channels at 8000 Hz";
    EXPECT_NEAR(resampled.peak, 0.25f, 0.04f);
    EXPECT_EQ(standIn_.opens(), 1);
}

TEST_F(OutputDeviceTest, ChoosingAnotherDeviceClosesTheKeptOne) {
    const AudioHandle handle = engine();
    const std::string shorter = wav("short.wav", 8000, 400);
    ASSERT_EQ(AudioSetConfig(handle, AUDIO_OPTION_DEVICE, "Stand-in one"), 0);
    ASSERT_EQ(AudioOpen(handle, shorter), 0);
    ASSERT_TRUE(waitFor([&] { return AudioGetState(handle) == AUDIO_STATE_READY; }));
    ASSERT_EQ(AudioSetConfig(handle, AUDIO_OPTION_DEVICE, "Stand-in one"), 0);
    EXPECT_EQ(standIn_.devicesOpen(), 1u) << "the same choice again keeps it";
    ASSERT_EQ(AudioSetConfig(handle, AUDIO_OPTION_DEVICE, "Stand-in two"), 0);
    EXPECT_EQ(standIn_.devicesOpen(), 0u) << "an idle device of the old choice closes at once";

    // A playing sound keeps its device until it is done.
    ASSERT_EQ(AudioOpen(handle, wav("long.wav", 8000, 8000 * 30)), 0);
    ASSERT_TRUE(waitFor([&] { return AudioGetPosition(handle) > 0; }));
    ASSERT_EQ(AudioSetConfig(handle, AUDIO_OPTION_DEVICE, ""), 0);
    EXPECT_EQ(standIn_.devicesOpen(), 1u);
    AudioClose(handle);
    EXPECT_TRUE(waitFor([&] { return standIn_.devicesOpen() == 0; }));
    EXPECT_EQ(standIn_.opens(), 2);
}

// A sound file opened while another plays is made the running device's sink before the
// open returns: its first samples never wait for a worker to wake. An address (its fetch)
// and a file that does not decode still start on the worker, and the open returns at once;
// so does a file that needs a device opened for its format.
TEST_F(OutputDeviceTest, SoundFileOpenedWhileAnotherPlaysIsTheDevicesSinkWhenTheOpenReturns) {
    sxtest::HttpTestServer server;
    const AudioHandle handle = engine();
    const std::string playing = wav("long.wav", 8000, 8000 * 30);
    struct Row {
        const char* what;
        std::string target;
        bool sinkAtReturn;
        bool fetched = false;  // asked of the server, before the next sound replaces it
    };
    const std::vector<Row> rows = {
        {"a file in the running device's format", wav("same.wav", 8000, 8000 * 30, 8192), true},
        {"an address", server.address("/silent"), false, true},
        {"a file that does not decode", folder_.write("noise.wav", std::string(4096, 'x')), false},
        {"a file that needs a device of its own", wav("other.wav", 11025, 11025 * 30), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_EQ(AudioOpen(handle, playing), 0);
        ASSERT_TRUE(waitFor([&] { return AudioGetPosition(handle) > 0; }));
        const int opensBefore = standIn_.opens();
        ASSERT_EQ(AudioOpen(handle, row.target), 0);
        // The last row's device opens on the worker, which may (rarely) be done by now.
        if (&row != &rows.back()) {
            EXPECT_EQ(AudioGetPlaybackStats(handle).openToSinkUs >= 0, row.sinkAtReturn);
        }
        if (row.sinkAtReturn) {
            EXPECT_EQ(standIn_.opens(), opensBefore);
            EXPECT_TRUE(waitFor([&] { return AudioGetPosition(handle) >= 100; })) << "it plays on";
        }
        // The fetch runs on the worker: on a loaded machine the next sound could replace the
        // address before the worker asked for it.
        if (row.fetched) {
            EXPECT_TRUE(waitFor([&] { return server.requests() == 1; })) << "never asked for";
        }
    }
    EXPECT_EQ(server.requests(), 1);
    EXPECT_TRUE(waitFor([&] { return AudioGetPlaybackStats(handle).openToSinkUs >= 0; }));
    EXPECT_EQ(standIn_.opens(), 2) << "one device for each format";
}

// A hotkey's sound may start on a thread of its own while the main thread polls the
// sound for its progress bar, and a sound may be replaced while it is read. Under the
// thread sanitizer a call that touches the instance unheld shows as a race.
TEST_F(OutputDeviceTest, EngineCalledFromTwoThreadsAtOnceAnswersSoundly) {
    const AudioHandle handle = engine();
    const std::string sound = wav("short.wav", 8000, 200);  // 25 ms
    std::atomic<bool> done{false};
    std::thread opener([&] {
        for (int round = 0; round < 200; ++round) {
            AudioOpen(handle, sound);
            if (round % 3 == 0) AudioClose(handle);
        }
        AudioOpen(handle, sound);
        done.store(true);
    });
    int polls = 0;
    while (!done.load() || polls == 0) {
        const int state = AudioGetState(handle);
        EXPECT_TRUE(state == AUDIO_STATE_READY || state == AUDIO_STATE_PLAYING) << state;
        EXPECT_LE(AudioGetPosition(handle), 25);
        EXPECT_GE(AudioGetPlaybackStats(handle).openToFirstOutputUs, -1);
        ++polls;
    }
    opener.join();
    ASSERT_TRUE(waitFor([&] { return AudioGetState(handle) == AUDIO_STATE_READY; }));
    EXPECT_EQ(AudioGetDuration(handle), 25);
    EXPECT_EQ(AudioGetPosition(handle), 25);
}

// A sound server that stops answering holds a device's open, and the device list, for as
// long as it is stopped. The engine's calls, made on the main thread, answer meanwhile
// (a sound's, the list's, a device choice's); the sound asked for last plays once the
// system answers again, and the one it replaced is not heard.
TEST_F(OutputDeviceTest, CallsAnswerWhileAnOpenWaitsForTheSystem) {
    const AudioHandle handle = engine();
    const std::string first = wav("first.wav", 8000, 800);
    const std::string second = wav("second.wav", 8000, 800, 8192);
    standIn_.holdOpens();
    ASSERT_EQ(AudioOpen(handle, first), 0);
    ASSERT_TRUE(waitFor([&] { return standIn_.opensHeld() == 1; }));

    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"a new sound", [&] { AudioOpen(handle, second); }},
        {"the state", [&] { AudioGetState(handle); }},
        {"the device list", [&] { AudioGetConfig(handle, AUDIO_OPTION_DEVICE_LIST); }},
        {"a device chosen", [&] { AudioSetConfig(handle, AUDIO_OPTION_DEVICE, "Stand-in two"); }},
        {"the version", [&] { AudioGetVersion(handle); }},
    };
    // Each call on a thread of its own, given far more than a frame on a loaded machine;
    // one left waiting keeps those after it from running, and ends once the open goes on.
    std::future<void> waiting;
    for (const auto& [what, call] : calls) {
        auto answered = std::async(std::launch::async, call);
        if (answered.wait_for(std::chrono::seconds(2)) != std::future_status::ready) {
            ADD_FAILURE() << what << " waited for the held open";
            waiting = std::move(answered);
            break;
        }
    }
    standIn_.record();
    standIn_.letOpensGo();
    if (waiting.valid()) waiting.wait();
    ASSERT_TRUE(waitFor([&] { return AudioGetState(handle) == AUDIO_STATE_READY; }));
    const auto heard = sxtest::soundSpan(standIn_.recorded());
    EXPECT_EQ(heard.count, 800u);
    EXPECT_FLOAT_EQ(heard.peak, 0.25f);
}

TEST_F(OutputDeviceTest, StoppedSoundNeverOpensADevice) {
    ASSERT_TRUE(audio::startAudioSystem());
    {
        audio::DeviceKeeper keeper;
        struct Silent : audio::SampleSink {
            void fill(float* out, std::size_t frames) override { std::fill(out, out + frames, 0.0f); }
        } sound;
        std::atomic<bool> stop{true};
        EXPECT_EQ(keeper.claim("", 8000, 1, sound, stop), nullptr);
        EXPECT_EQ(standIn_.opens(), 0);
        stop.store(false);
        EXPECT_NE(keeper.claim("", 8000, 1, sound, stop), nullptr);
        EXPECT_EQ(standIn_.opens(), 1);
    }
    EXPECT_EQ(standIn_.devicesOpen(), 0u) << "the keeper closes its device with it";
    audio::stopAudioSystem();
}

// The system's own choice between its client of a sound server and SDL, with stand-ins
// for both: the server is not there at the start, so the system falls back on SDL.
class SystemFallbackTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        audio::setQuietSpell(std::chrono::hours(1));
        server_.refuseStarts(true);
        if (!GetParam()) fallback_.refuseOpens();
        audio::setSystemBackends(&server_, &fallback_);
        handle_ = AudioCreate(Hwnd{}, 0, 0, 0, 0);
        ASSERT_GE(handle_, 1);
    }
    void TearDown() override {
        fallback_.letStopsGo();
        if (handle_ > 0) AudioDestroy(handle_);
        audio::setSystemBackends(nullptr, nullptr);
        audio::setQuietSpell(audio::kQuietSpell);
    }
    bool played() {
        return AudioOpen(handle_, sound_) == 0 &&
               waitFor([&] { return AudioGetState(handle_) == AUDIO_STATE_READY; }, 10000);
    }

    // As most desktops start the program: no driver named, SDL free to choose.
    testutil::EnvVar driver_{"SDL_AUDIODRIVER", ""};
    sxtest::OutputStandIn server_;
    sxtest::OutputStandIn fallback_;
    sxtest::TempFolder folder_;
    const std::string sound_ = folder_.write("s.wav", sxtest::wavBytes(8000, 1, sxtest::squareWave(400, 8192)));
    AudioHandle handle_ = 0;
};

// While no server answers, each sound asks it again and SDL goes on serving as it was
// (with its device kept, or with no device where it has none). The first sound once the
// server answers plays on it, whole, without waiting for SDL's end, which takes seconds on
// a loaded machine (held here until the sound has played).
TEST_P(SystemFallbackTest, TheFirstSoundOnceTheServerAnswersPlaysOnItWhileTheFallbackEnds) {
    const bool fallbackPlays = GetParam();
    for (int sound = 1; sound <= 2; ++sound) {
        ASSERT_TRUE(played()) << sound;
        EXPECT_EQ(fallback_.opens(), fallbackPlays ? 1 : 0) << sound;
    }
    EXPECT_EQ(fallback_.starts(), 1) << "SDL started anew while no server answered";
    EXPECT_EQ(fallback_.stops(), 0);
    server_.refuseStarts(false);
    server_.record();
    fallback_.holdStops();
    ASSERT_TRUE(played()) << "the sound waited for SDL's end";
    EXPECT_EQ(server_.opens(), 1);
    EXPECT_EQ(sxtest::soundSpan(server_.recorded()).count, 400u);
    fallback_.letStopsGo();
    EXPECT_TRUE(waitFor([&] { return fallback_.stops() == 1; }, 5000));
    EXPECT_EQ(fallback_.devicesOpen(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Fallback, SystemFallbackTest, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "KeepsADevice" : "OpensNoDevice");
});

}  // namespace
}  // namespace platform
