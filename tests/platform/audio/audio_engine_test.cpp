#include "platform/audio/AudioEngine.h"
#include "platform/audio/DecoderWarmUp.h"
#include "platform/audio/OutputDevice.h"
#include "platform/win/win.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>

#include "platform/audio/audio_fixtures.h"

namespace platform {
namespace {

using sxtest::soundSpan;
using sxtest::waitFor;

constexpr int kRate = 8000;
constexpr std::int16_t kHalfScale = 16384;  // 0.5 as a float sample

// Each test plays on SDL's disk driver into a file of its own and reads the samples back.
class AudioEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        output_ = folder_.file("out.raw");
        sxtest::useDiskDriver(output_);
        handle_ = AudioCreate(Hwnd{}, 0, 0, 0, 0);
        ASSERT_GE(handle_, 1);
    }
    void TearDown() override { AudioDestroy(handle_); }

    std::string wavFile(const std::string& name, int frames, int channels = 1) {
        return folder_.write(name, sxtest::wavBytes(kRate, channels, sxtest::squareWave(frames * channels, kHalfScale)));
    }
    bool waitUntilEnded(int timeoutMs = 5000) {
        return waitFor([&] { return AudioGetState(handle_) == AUDIO_STATE_READY; }, timeoutMs);
    }
    std::vector<float> output() const { return sxtest::diskOutput(output_); }

    sxtest::TempFolder folder_;
    std::string output_;
    AudioHandle handle_ = 0;
};

TEST_F(AudioEngineTest, WavComesOutWholeAtItsLevelThenStateIsReady) {
    const std::string path = wavFile("square.wav", 2400);  // 300 ms
    ASSERT_EQ(AudioOpen(handle_, path), 0);
    EXPECT_EQ(AudioGetState(handle_), AUDIO_STATE_PLAYING);
    ASSERT_TRUE(waitFor([&] { return AudioGetPosition(handle_) > 0; }));
    EXPECT_EQ(AudioGetDuration(handle_), 300);
    EXPECT_LE(AudioGetPosition(handle_), 300);
    ASSERT_TRUE(waitUntilEnded());
    EXPECT_EQ(AudioGetPosition(handle_), 300);

    const auto span = soundSpan(output());
    // SDL writes silence for a device that is open but not yet started; on a busy machine
    // its thread may get one such period in before the start. No more than that: the
    // device is started on sound, not left to underrun while the worker decodes.
    EXPECT_LE(span.first, 256u * 2);
    EXPECT_EQ(span.count, 2400u);
    EXPECT_FLOAT_EQ(span.peak, 0.5f);
}

TEST_F(AudioEngineTest, Mp3ComesOutAtItsLengthAndLevel) {
    const std::string path = folder_.write("sine.mp3", sxtest::shippedMp3());
    ASSERT_EQ(AudioOpen(handle_, path), 0);
    ASSERT_TRUE(waitFor([&] { return AudioGetDuration(handle_) > 0; }));
    EXPECT_EQ(AudioGetDuration(handle_), 400);
    ASSERT_TRUE(waitUntilEnded());
    const auto samples = output();
    const auto span = soundSpan(samples, 0.02f);
    // Runs of exact silence inside the sound can only be underruns of a busy machine, not
    // sound: they are left out of its length.
    std::size_t length = 0;
    double energy = 0;
    for (std::size_t i = span.first; i < span.last;) {
        std::size_t run = 0;
        while (i + run < span.last && samples[i + run] == 0.0f) ++run;
        if (run >= 32) {
            i += run;
            continue;
        }
        energy += double(samples[i]) * samples[i];
        ++length;
        ++i;
    }
    // The encoder's delay and padding are cut (gapless), so the sound keeps its length.
    EXPECT_NEAR(static_cast<double>(length), sxtest::kShippedMp3Frames, 60.0);
    EXPECT_NEAR(std::sqrt(energy / static_cast<double>(length)), 0.5 / std::sqrt(2.0), 0.02);
    EXPECT_NEAR(span.peak, 0.5, 0.05);
}

TEST_F(AudioEngineTest, VolumeSetBeforeTheOpenHalvesTheAmplitude) {
    ASSERT_EQ(AudioSetVolume(handle_, 50), 0);
    EXPECT_EQ(AudioGetVolume(handle_), 50);
    ASSERT_EQ(AudioOpen(handle_, wavFile("square.wav", 1600)), 0);
    ASSERT_TRUE(waitUntilEnded());
    const auto span = soundSpan(output());
    EXPECT_EQ(span.count, 1600u);
    EXPECT_FLOAT_EQ(span.peak, 0.25f);
    EXPECT_EQ(AudioGetVolume(handle_), 50) << "the volume stays for the next sound";
}

TEST_F(AudioEngineTest, SoundSwitchOffSilencesAndReadsBack) {
    EXPECT_EQ(AudioGetConfig(handle_, AUDIO_OPTION_SOUND_ON), "1");
    ASSERT_EQ(AudioSetConfig(handle_, AUDIO_OPTION_SOUND_ON, "0"), 0);
    EXPECT_EQ(AudioGetConfig(handle_, AUDIO_OPTION_SOUND_ON), "0");
    ASSERT_EQ(AudioOpen(handle_, wavFile("square.wav", 800)), 0);
    ASSERT_TRUE(waitUntilEnded());
    EXPECT_EQ(AudioGetPosition(handle_), 100) << "muted sound still runs its course";
    EXPECT_EQ(soundSpan(output()).count, 0u);
}

TEST_F(AudioEngineTest, SeekMovesThePositionAndSkipsTheSound) {
    ASSERT_EQ(AudioOpen(handle_, wavFile("square.wav", 8000)), 0);  // 1 s
    ASSERT_EQ(AudioSetPosition(handle_, 700), 0);
    EXPECT_GE(AudioGetPosition(handle_), 700);
    ASSERT_TRUE(waitFor([&] { return AudioIsSeeking(handle_) == 0; }));
    EXPECT_GE(AudioGetPosition(handle_), 700);
    ASSERT_TRUE(waitUntilEnded());
    EXPECT_EQ(AudioGetPosition(handle_), 1000);
    const auto span = soundSpan(output());
    // What played before the seek took hold, then the last 300 ms.
    EXPECT_GE(span.count, 2400u);
    EXPECT_LE(span.count, 2400u + 1600u);
}

TEST_F(AudioEngineTest, SeekAfterTheEndIsNotLeftPending) {
    ASSERT_EQ(AudioOpen(handle_, wavFile("square.wav", 400)), 0);  // 50 ms
    ASSERT_TRUE(waitUntilEnded());
    AudioSetPosition(handle_, 20);
    EXPECT_EQ(AudioIsSeeking(handle_), 0) << "no sound is left to seek in";
    EXPECT_EQ(AudioGetPosition(handle_), 50);
    EXPECT_EQ(AudioGetState(handle_), AUDIO_STATE_READY);
}

TEST_F(AudioEngineTest, CloseStopsTheOutputAtOnce) {
    ASSERT_EQ(AudioOpen(handle_, wavFile("square.wav", 16000)), 0);  // 2 s
    ASSERT_TRUE(waitFor([&] { return AudioGetPosition(handle_) >= 100; }));
    ASSERT_EQ(AudioClose(handle_), 0);
    EXPECT_EQ(AudioGetState(handle_), AUDIO_STATE_READY);
    // The disk driver writes what it already took from us a little later on a loaded
    // machine, so let it settle before comparing.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::size_t soonAfter = soundSpan(output()).count;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(soundSpan(output()).count, soonAfter) << "nothing more comes out after the close";
    EXPECT_LT(soonAfter, 8000u) << "the close cut the 2 s sound short";
}

TEST_F(AudioEngineTest, PauseHoldsThePositionAndPlayResumes) {
    ASSERT_EQ(AudioOpen(handle_, wavFile("square.wav", 2400)), 0);
    ASSERT_TRUE(waitFor([&] { return AudioGetPosition(handle_) >= 50; }));
    ASSERT_EQ(AudioPause(handle_), 0);
    EXPECT_EQ(AudioGetState(handle_), AUDIO_STATE_PAUSED);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    const int held = AudioGetPosition(handle_);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(AudioGetPosition(handle_), held);
    ASSERT_EQ(AudioPlay(handle_), 0);
    ASSERT_TRUE(waitUntilEnded());
    EXPECT_EQ(soundSpan(output()).count, 2400u);
}

// The list waits for the audio system only a moment (the main thread asks for it): it
// names the devices once the system has answered.
TEST_F(AudioEngineTest, DeviceListIsWhatSdlReportsAndUnknownDevicePlaysOnDefault) {
    std::optional<std::string> list;
    ASSERT_TRUE(waitFor([&] { return !(list = AudioGetConfig(handle_, AUDIO_OPTION_DEVICE_LIST)).value_or("").empty(); }));
    std::string reported;
    for (const std::string& name : audio::outputDeviceNames()) reported += (reported.empty() ? "" : ";") + name;
    EXPECT_FALSE(reported.empty());
    EXPECT_EQ(*list, reported);
    EXPECT_EQ(AudioSetConfig(handle_, AUDIO_OPTION_DEVICE_LIST, "x"), -1) << "the list is read only";

    ASSERT_EQ(AudioSetConfig(handle_, AUDIO_OPTION_DEVICE, "no such device"), 0);
    EXPECT_EQ(AudioGetConfig(handle_, AUDIO_OPTION_DEVICE), "no such device");
    ASSERT_EQ(AudioOpen(handle_, wavFile("square.wav", 800)), 0);
    ASSERT_TRUE(waitUntilEnded());
    EXPECT_EQ(soundSpan(output()).count, 800u);
    EXPECT_EQ(AudioGetPlaybackStats(handle_).deviceName, "");
}

TEST_F(AudioEngineTest, ListedDeviceIsOpenedByName) {
    std::string first;
    ASSERT_TRUE(waitFor([&] { return !(first = AudioGetConfig(handle_, AUDIO_OPTION_DEVICE_LIST).value_or("")).empty(); }));
    const std::string name = first.substr(0, first.find(';'));
    AudioSetConfig(handle_, AUDIO_OPTION_DEVICE, name);
    ASSERT_EQ(AudioOpen(handle_, wavFile("square.wav", 400)), 0);
    ASSERT_TRUE(waitUntilEnded());
    EXPECT_EQ(soundSpan(output()).count, 400u);
    EXPECT_EQ(AudioGetPlaybackStats(handle_).deviceName, name);
}

TEST_F(AudioEngineTest, OtherOptionsAreStoredAndEchoed) {
    EXPECT_FALSE(AudioGetConfig(handle_, 1104).has_value());
    ASSERT_EQ(AudioSetConfig(handle_, 1104, "abc"), 0);
    EXPECT_EQ(AudioGetConfig(handle_, 1104), "abc");
    ASSERT_EQ(AudioSetConfig(handle_, 1104, ""), 0);
    EXPECT_EQ(AudioGetConfig(handle_, 1104), "");
}

TEST_F(AudioEngineTest, DeviceThatDisappearsWhilePlayingEndsTheSound) {
    // The disk driver reports its device lost when a write fails.
    sxtest::useDiskDriver("/dev/full");
    ASSERT_EQ(AudioOpen(handle_, wavFile("square.wav", 16000)), 0);
    ASSERT_TRUE(waitUntilEnded(3000));
    EXPECT_LT(AudioGetPosition(handle_), 2000);
}

TEST_F(AudioEngineTest, PlayAfterTheEndStartsAgainAndCloseForgetsTheSound) {
    ASSERT_EQ(AudioOpen(handle_, wavFile("square.wav", 400)), 0);
    ASSERT_TRUE(waitUntilEnded());
    ASSERT_EQ(AudioPlay(handle_), 0);
    EXPECT_EQ(AudioGetState(handle_), AUDIO_STATE_PLAYING);
    ASSERT_TRUE(waitUntilEnded());
    ASSERT_EQ(AudioClose(handle_), 0);
    EXPECT_EQ(AudioPlay(handle_), -1);
    EXPECT_EQ(AudioGetState(handle_), AUDIO_STATE_READY);
}

// The engine's worker waits for the next sound once a sound has ended: each open after
// such a quiet moment wakes it and plays whole.
TEST_F(AudioEngineTest, OpensAfterTheWorkerWaitedIdleEachPlayWhole) {
    const std::string path = wavFile("square.wav", 400);
    for (std::size_t round = 1; round <= 3; ++round) {
        ASSERT_EQ(AudioOpen(handle_, path), 0);
        ASSERT_TRUE(waitUntilEnded()) << "round " << round;
        // Time for the worker to go back to waiting (nothing shows when it has).
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(soundSpan(output()).count, 400u * round) << "round " << round;
    }
}

// Opens in a row, faster than the sounds they replace wind down: the last one plays whole,
// and of those before it at most their first moments come out.
TEST_F(AudioEngineTest, ManyOpensInARowPlayTheLastWhole) {
    const std::string replaced = folder_.write("long.wav", sxtest::wavBytes(kRate, 1, sxtest::squareWave(16000, 8192)));
    for (int i = 0; i < 24; ++i) ASSERT_EQ(AudioOpen(handle_, replaced), 0);
    ASSERT_EQ(AudioOpen(handle_, wavFile("last.wav", 800)), 0);
    ASSERT_TRUE(waitUntilEnded());
    EXPECT_EQ(AudioGetDuration(handle_), 100);
    const auto samples = output();
    const auto last = std::count_if(samples.begin(), samples.end(), [](float v) { return std::fabs(v) > 0.4f; });
    EXPECT_EQ(last, 800) << "the last sound, whole";
    EXPECT_LT(soundSpan(samples).count - 800u, 16000u) << "none of the sounds replaced played to its end";
}

// An engine destroyed right after opens, while its worker has not yet started (or has just
// started) the sound: the destruction neither hangs nor leaves a thread touching the freed
// engine (the sanitizer runs see that).
TEST(AudioEngine, DestroyedWhileAnOpenIsPendingEndsCleanly) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    sxtest::TempFolder folder;
    const std::string path = folder.write("square.wav", sxtest::wavBytes(kRate, 1, sxtest::squareWave(8000, kHalfScale)));
    for (int round = 0; round < 8; ++round) {
        const AudioHandle handle = AudioCreate(Hwnd{}, 0, 0, 0, 0);
        ASSERT_GE(handle, 1);
        for (int open = 0; open <= round % 3; ++open) ASSERT_EQ(AudioOpen(handle, path), 0);
        EXPECT_TRUE(AudioDestroy(handle));
        EXPECT_EQ(AudioGetState(handle), AUDIO_STATE_READY);
    }
}

struct BadInput {
    const char* name;
    std::function<std::string(const sxtest::TempFolder&)> make;  // returns the path to open
};

// Test names in listings show the row name, not the bytes of the row.
void PrintTo(const BadInput& row, std::ostream* out) { *out << row.name; }

class AudioEngineBadInputTest : public AudioEngineTest, public ::testing::WithParamInterface<BadInput> {};

TEST_P(AudioEngineBadInputTest, EndsInReadyWithoutHanging) {
    const std::string path = GetParam().make(folder_);
    AudioOpen(handle_, path);
    ASSERT_TRUE(waitUntilEnded(3000));
    EXPECT_EQ(AudioGetState(handle_), AUDIO_STATE_READY);
    // The engine is still usable afterwards.
    ASSERT_EQ(AudioOpen(handle_, wavFile("after.wav", 400)), 0);
    ASSERT_TRUE(waitUntilEnded());
    EXPECT_EQ(soundSpan(output()).count, 400u);
}

std::string truncatedMp3(const sxtest::TempFolder& folder) {
    const std::string mp3 = sxtest::shippedMp3();
    return folder.write("cut.mp3", mp3.substr(0, mp3.size() / 3));
}

std::string corruptMp3(const sxtest::TempFolder& folder) {
    std::string mp3 = sxtest::shippedMp3();
    std::uint32_t seed = 12345;
    for (std::size_t i = 200; i < mp3.size(); i += 3) {
        seed = seed * 1103515245u + 12345u;
        mp3[i] = static_cast<char>(seed >> 24);
    }
    return folder.write("corrupt.mp3", mp3);
}

const BadInput kBadInputs[] = {
    {"MissingFile", [](const sxtest::TempFolder& f) { return f.file("missing.mp3"); }},
    {"TruncatedMp3", truncatedMp3},
    {"CorruptMp3", corruptMp3},
    {"EmptyWavFile", [](const sxtest::TempFolder& f) { return f.write("empty.wav", ""); }},
    {"WavWithoutSamples", [](const sxtest::TempFolder& f) { return f.write("none.wav", sxtest::wavBytes(8000, 1, {})); }},
    {"TextNamedMp3", [](const sxtest::TempFolder& f) { return f.write("notes.mp3", std::string(3000, 'a') + "\nhello\n"); }},
    {"Folder", [](const sxtest::TempFolder& f) { return f.file(""); }},
    {"Fifo", [](const sxtest::TempFolder& f) {
         ::mkfifo(f.file("pipe.mp3").c_str(), 0600);
         return f.file("pipe.mp3");
     }},
    {"PlaylistOfMissingFiles", [](const sxtest::TempFolder& f) {
         return f.write("list.m3u8", "#EXTM3U\r\nnowhere.mp3\r\n/also/nowhere.wav\r\n#EXT-X-ENDLIST");
     }},
};

INSTANTIATE_TEST_SUITE_P(Files, AudioEngineBadInputTest, ::testing::ValuesIn(kBadInputs),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AudioEngineTest, PlaylistPlaysItsEntriesInOrder) {
    wavFile("one.wav", 400);
    wavFile("two.wav", 800);
    const std::string list =
        folder_.write("list.m3u8", "#EXTM3U\r\n#EXTINF:1,\r\none.wav\r\n" + folder_.file("two.wav") + "\r\n#EXT-X-ENDLIST");
    ASSERT_EQ(AudioOpen(handle_, list), 0);
    ASSERT_TRUE(waitUntilEnded());
    // Both entries play on the one device, first the shorter.
    const auto samples = output();
    const auto span = soundSpan(samples);
    EXPECT_EQ(span.count, 1200u);
    EXPECT_EQ(soundSpan({samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(span.first + 400)}).count, 400u);
    EXPECT_EQ(AudioGetDuration(handle_), 100);
}

TEST(AudioEngine, UnknownHandleAnswersWithNothing) {
    EXPECT_EQ(AudioOpen(0, "x.mp3"), -1);
    EXPECT_EQ(AudioGetState(0), AUDIO_STATE_READY);
    EXPECT_FALSE(AudioGetConfig(0, 10).has_value());
    EXPECT_FALSE(AudioGetVersion(0).has_value());
    EXPECT_EQ(AudioSetVolume(0, 10), -1);
    EXPECT_FALSE(AudioDestroy(0));
}

TEST(AudioEngine, CreateFailsForAParentThatIsNoWindow) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_EQ(AudioCreate(Hwnd(987654), 0, 0, 0, 0), 0);
    ASSERT_TRUE(InitWindowSystem(BackendKind::Headless));
    EXPECT_EQ(AudioCreate(Hwnd(987654), 0, 0, 0, 0), 0);
    // With no parent the window is a hidden top-level one.
    const AudioHandle handle = AudioCreate(Hwnd{}, 0, 0, 0, 0);
    ASSERT_GE(handle, 1);
    const Hwnd window = AudioGetWindow(handle);
    EXPECT_TRUE(IsWindow(window));
    EXPECT_FALSE(IsWindowVisible(window));
    AudioDestroy(handle);
    EXPECT_FALSE(IsWindow(window));
    ShutdownWindowSystem();
}

// The first sound of a process must not pay for the MP3 library's first use: creating an
// engine has decoding readied beforehand, on frames of silence of its own, and no sound
// comes of it.
TEST(AudioEngine, CreatingAnEngineReadiesDecodingWithoutASound) {
    const AudioHandle handle = AudioCreate(Hwnd{}, 0, 0, 0, 0);
    ASSERT_GE(handle, 1);
    EXPECT_TRUE(sxtest::waitFor([] { return audio::decoderWarmUpFrames() >= 4 * 1152; }))
        << audio::decoderWarmUpFrames() << " frames of silence decoded";
    EXPECT_EQ(AudioGetState(handle), AUDIO_STATE_READY);
    EXPECT_TRUE(AudioDestroy(handle));
}

// The audio system starts with the first sound that needs it, not with the engine (made
// before the program's first picture). One that cannot start then plays nothing: the sound
// ends as one without a device does, and a later sound plays once the system can start.
// Holds only while no other instance keeps the audio system running.
TEST(AudioEngine, AnAudioSystemThatCannotStartPlaysNothingUntilItCan) {
    sxtest::TempFolder folder;
    const std::string path =
        folder.write("square.wav", sxtest::wavBytes(kRate, 1, sxtest::squareWave(800, kHalfScale)));
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    const AudioHandle handle = AudioCreate(Hwnd{}, 0, 0, 0, 0);
    ASSERT_GE(handle, 1);
    EXPECT_TRUE(AudioGetVersion(handle).has_value());
    EXPECT_EQ(AudioGetConfig(handle, AUDIO_OPTION_DEVICE_LIST), "");
    ASSERT_EQ(AudioOpen(handle, path), 0);
    EXPECT_TRUE(waitFor([&] { return AudioGetState(handle) == AUDIO_STATE_READY; }));
    EXPECT_LT(AudioGetPlaybackStats(handle).openToFirstOutputUs, 0) << "nothing reached a device";

    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(AudioOpen(handle, path), 0);
    EXPECT_TRUE(waitFor([&] { return AudioGetPlaybackStats(handle).openToFirstOutputUs >= 0; }))
        << "the sound did not play once the system could start";
    EXPECT_TRUE(AudioDestroy(handle));
}

// An exit that runs the static objects' destructors with an engine never given back (Xlib's
// exit at a lost X server was one) ends the process with the code it asked for: no engine's
// thread is destroyed joinable there, which would end it in std::terminate. The engine is the
// process's first, whose warm-up thread has run to its end.
TEST(AudioEngineExit, AnExitWithAnEngineLeftEndsWithItsCode) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ::setenv("SDL_AUDIODRIVER", "dummy", 1);
            if (AudioCreate(Hwnd{}, 0, 0, 0, 0) < 1) std::_Exit(3);
            if (!waitFor([] { return audio::decoderWarmUpDone(); }, 10000)) std::_Exit(4);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace platform
