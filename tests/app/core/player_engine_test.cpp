/*
 * Tests the wrapper around an audio engine: sounds, temporary playlist files, options, the stored
 * rectangle and the engine's window, then two free functions for time texts and picture bytes. A
 * copy of the wrapper shares the engine's handle but has its own rectangle and looks after its own
 * playlist file. Sound tests write to a file and wait for the ready state before counting what
 * came out; window tests run on a headless desktop with a dummy sound driver.
 */
#include "app/core/PlayerEngine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "platform/audio/AudioEngine.h"
#include "platform/win/win.h"
#include "platform/audio/audio_fixtures.h"

namespace sonivex {
namespace {

using sxtest::waitFor;

class PlayerEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        sxtest::useDiskDriver(folder_.file("out.raw"));
        // Without a parent window create returns 0; with one it returns the parent's raw value, as
        // the window tests show.
        ASSERT_EQ(engine_.create(platform::Hwnd{}, 0, 0, 0, 0), 0);
        ASSERT_GE(engine_.handle(), 1);
    }
    // The program never destroys its engine; a test does, so that no worker outlives it.
    void TearDown() override { platform::AudioDestroy(engine_.handle()); }

    std::string wavFile(const std::string& name, int frames) {
        // At 8000 frames a second, 8 frames last one millisecond, so 1600 frames are 200 ms. The
        // level 16384 is half of 32768, the 16-bit full scale.
        return folder_.write(name, sxtest::wavBytes(8000, 1, sxtest::squareWave(frames, 16384)));
    }
    bool waitUntilEnded() {
        // Ready is also the state before the first open and after close, so this tells the end of
        // a sound only once open has succeeded.
        return waitFor([&] { return engine_.state() == PLAYER_STATE_READY; });
    }
    std::size_t soundOut() const { return sxtest::soundSpan(sxtest::diskOutput(folder_.file("out.raw"))).count; }

    sxtest::TempFolder folder_;
    PlayerEngine engine_;
};

TEST_F(PlayerEngineTest, OpenPlaysAtTheSetVolumeUntilReady) {
    ASSERT_EQ(engine_.setVolume(50), 0);
    EXPECT_EQ(engine_.volume(), 50);
    EXPECT_EQ(engine_.volume2(), 50);
    EXPECT_EQ(engine_.volume3(), 50);
    ASSERT_EQ(engine_.open(wavFile("a.wav", 1600)), 0);
    EXPECT_EQ(engine_.state(), PLAYER_STATE_PLAYING);
    // The duration may become known only after open has returned, so it is waited for.
    ASSERT_TRUE(waitFor([&] { return engine_.duration() > 0; }));
    EXPECT_EQ(engine_.duration(), 200);
    EXPECT_EQ(engine_.durationText(), "0:0:0");
    ASSERT_TRUE(waitUntilEnded());
    EXPECT_EQ(engine_.position(), 200);
    const auto span = sxtest::soundSpan(sxtest::diskOutput(folder_.file("out.raw")));
    EXPECT_EQ(span.count, 1600u);
    // Half of full scale at volume 50: 0.5 * 0.5 = 0.25.
    EXPECT_FLOAT_EQ(span.peak, 0.25f);
}

TEST_F(PlayerEngineTest, OnePlaylistEntryWithoutDurationHasNoInfoLine) {
    EXPECT_EQ(PlayerEngine::playlistText({{0, "C:\\声音\\a.mp3"}}),
              "#EXTM3U\r\nC:\\声音\\a.mp3\r\n#EXT-X-ENDLIST");
    // An info line needs a duration above 0: 3 gets one, 0 and -1 do not. No line break follows
    // the end mark.
    EXPECT_EQ(PlayerEngine::playlistText({{3, "a.mp3"}, {-1, "http://h/b.mp3"}}),
              "#EXTM3U\r\n#EXTINF:3,\r\na.mp3\r\nhttp://h/b.mp3\r\n#EXT-X-ENDLIST");
    EXPECT_EQ(PlayerEngine::playlistText({}), "#EXTM3U\r\n#EXT-X-ENDLIST");
}

TEST_F(PlayerEngineTest, OpenPlaylistPlaysItsEntryFromAFreshTemporaryFile) {
    sxtest::TempFolder tmp;
    ::setenv("TMPDIR", tmp.file("").c_str(), 1);
    // The sounds lie in folder_, so whatever appears in tmp is a playlist. The 1 goes into the
    // info line; the sound itself runs 100 ms, and its 800 frames must all come out.
    ASSERT_EQ(engine_.openPlaylist({{1, wavFile("a.wav", 800)}}), 0);
    EXPECT_EQ(engine_.state(), PLAYER_STATE_PLAYING);
    ASSERT_TRUE(waitUntilEnded());
    EXPECT_EQ(soundOut(), 800u);
    ASSERT_EQ(engine_.openPlaylist({{0, wavFile("b.wav", 80)}}), 0);
    ::unsetenv("TMPDIR");
    ASSERT_TRUE(waitUntilEnded());
    // One file holds the playlist now playing; the one before is gone.
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(tmp.file(""))) left.push_back(entry.path().string());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(sxtest::readFile(left[0]), "#EXTM3U\r\n" + folder_.file("b.wav") + "\r\n#EXT-X-ENDLIST");
}

TEST_F(PlayerEngineTest, ACopyLeavesTheOriginalsPlaylistFileToIt) {
    sxtest::TempFolder tmp;
    ::setenv("TMPDIR", tmp.file("").c_str(), 1);
    // A set, since directory entries come in no fixed order and the first file is later looked up
    // by name.
    const auto files = [&] {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(tmp.file(""))) names.insert(entry.path().string());
        return names;
    };
    ASSERT_EQ(engine_.openPlaylist({{0, wavFile("a.wav", 80)}}), 0);
    const auto first = files();
    ASSERT_EQ(first.size(), 1u);
    PlayerEngine twin = engine_.copy();
    // The copy drives the same engine but has written no file yet, so it must not delete the one
    // engine_ wrote.
    ASSERT_EQ(twin.openPlaylist({{0, wavFile("b.wav", 80)}}), 0);
    EXPECT_EQ(files().size(), 2u) << "the copy removed a file it did not write";
    ASSERT_EQ(engine_.openPlaylist({{0, wavFile("c.wav", 80)}}), 0);
    ::unsetenv("TMPDIR");
    EXPECT_EQ(files().count(*first.begin()), 0u) << "the original removes its own at its next playlist";
    ASSERT_TRUE(waitUntilEnded());
}

TEST_F(PlayerEngineTest, CloseAndDestroyRemoveTheLastTemporaryPlaylist) {
    sxtest::TempFolder tmp;
    ::setenv("TMPDIR", tmp.file("").c_str(), 1);
    const auto left = [&] {
        return std::distance(std::filesystem::directory_iterator(tmp.file("")), std::filesystem::directory_iterator());
    };
    ASSERT_EQ(engine_.openPlaylist({{0, wavFile("a.wav", 80)}}), 0);
    ASSERT_TRUE(waitUntilEnded());
    EXPECT_EQ(soundOut(), 80u);
    EXPECT_EQ(left(), 1);
    ASSERT_EQ(engine_.close(), 0);
    EXPECT_EQ(left(), 0) << "closed: the playlist has served";
    ASSERT_EQ(engine_.openPlaylist({{0, wavFile("b.wav", 80)}}), 0);
    ::unsetenv("TMPDIR");
    ASSERT_TRUE(waitUntilEnded());
    // Removal must not depend on close: here the sound has ended by itself and destroy alone
    // clears the file.
    engine_.destroy();
    EXPECT_EQ(left(), 0);
}

TEST_F(PlayerEngineTest, CloseEndsTheSound) {
    // 16000 frames are 2 seconds, so close should meet a sound still playing. The state is read
    // without a wait: close must have ended it on return.
    ASSERT_EQ(engine_.open(wavFile("long.wav", 16000)), 0);
    ASSERT_EQ(engine_.close(), 0);
    EXPECT_EQ(engine_.state(), PLAYER_STATE_READY);
}

TEST_F(PlayerEngineTest, ConfigRatioReadsOptionsFiveAndTwentyNine) {
    EXPECT_EQ(engine_.configRatio(), 0.0) << "no option 5: no ratio rather than a division by zero";
    engine_.setConfig(5, "50");
    engine_.setConfig(29, "-2");
    // The ratio is 100 * |option 29| / |option 5|: 100 * 2 / 50 = 4. Below, 100 * 1.5 / 50 = 3, as
    // the x after the number is ignored.
    EXPECT_DOUBLE_EQ(engine_.configRatio(), 4.0);
    engine_.setConfig(29, "1.5x");
    EXPECT_DOUBLE_EQ(engine_.configRatio(), 3.0);
    // Words are no numbers, whatever a number parser makes of them.
    engine_.setConfig(29, "inf");
    EXPECT_EQ(engine_.configRatio(), 0.0);
    engine_.setConfig(5, "nan");
    engine_.setConfig(29, "2");
    EXPECT_EQ(engine_.configRatio(), 0.0);
    // A leading blank, a sign and a missing 0 are accepted: with option 29 still at 2, 100 * 2 /
    // 0.5 = 400.
    engine_.setConfig(5, " -.5");
    EXPECT_DOUBLE_EQ(engine_.configRatio(), 400.0);
}

TEST_F(PlayerEngineTest, TextsTheEngineHasNoneOfAreEmpty) {
    EXPECT_FALSE(engine_.version().empty());
    EXPECT_EQ(engine_.getConfig(777), "");
    // Never created, so there is no engine behind it: texts are empty, the state is ready and open
    // reports -1.
    PlayerEngine never;
    EXPECT_EQ(never.version(), "");
    EXPECT_EQ(never.getConfig(10), "");
    EXPECT_EQ(never.state(), PLAYER_STATE_READY);
    EXPECT_EQ(never.open("x.mp3"), -1);
}

TEST_F(PlayerEngineTest, RectangleAccessorsStoreOnlyWhatIsGiven) {
    engine_.setRect(1, 2, 3, 4);
    // The second argument tells whether the first is a value: the 0 is ignored here and the stored
    // 3 comes back.
    EXPECT_EQ(engine_.accessWidth(0, false), 3);
    EXPECT_EQ(engine_.accessX(9, true), 9);
    EXPECT_EQ(engine_.accessY(0, false), 2);
    EXPECT_EQ(engine_.accessHeight(7, true), 7);
    EXPECT_EQ(engine_.rect(), (PlayerRect{9, 2, 3, 7}));
    // Zeros are taken as given: the whole rectangle is replaced, so the old 3 and 7 do not
    // survive.
    engine_.reparent(platform::Hwnd{}, 5, 6, 0, 0);
    EXPECT_EQ(engine_.rect(), (PlayerRect{5, 6, 0, 0}));

    PlayerEngine twin = engine_.copy();
    EXPECT_EQ(twin.handle(), engine_.handle());
    twin.setRect(0, 0, 1, 1);
    EXPECT_EQ(engine_.rect(), (PlayerRect{5, 6, 0, 0})) << "the copy has a rectangle of its own";
    twin.destroy();
    EXPECT_EQ(engine_.state(), PLAYER_STATE_READY) << "destroying a wrapper leaves the engine alone";
    EXPECT_GE(engine_.setVolume(10), 0);
}

TEST(PlayerEngineCreate, FailureGivesMinusOneKeepsTheHandleAndRecordsTheRectangle) {
    // A parent that is no window makes the engine refuse to start.
    const platform::Hwnd noWindow(987654);
    PlayerEngine engine;
    EXPECT_EQ(engine.create(noWindow, 3, 4, 5, 6), -1);
    EXPECT_EQ(engine.handle(), 0);
    EXPECT_EQ(engine.rect(), (PlayerRect{3, 4, 5, 6}));

    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(engine.create(platform::Hwnd{}, 0, 0, 0, 0), 0);
    // Kept to compare after the failing create below, and to destroy the engine, as no fixture
    // does it here.
    const std::int32_t first = engine.handle();
    ASSERT_GE(first, 1);
    EXPECT_EQ(engine.create(noWindow, 7, 8, 9, 10), -1);
    EXPECT_EQ(engine.handle(), first) << "a failure never overwrites a good handle";
    EXPECT_EQ(engine.rect(), (PlayerRect{7, 8, 9, 10}));
    platform::AudioDestroy(first);
}

// The engine window on the headless desktop: a hidden child that the wrapper moves,
// reparents and shows.
class PlayerEngineWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(platform::InitWindowSystem(platform::BackendKind::Headless));
        platform::WNDCLASSEX wc;
        wc.lpfnWndProc = platform::WndProcFromFunction(&platform::DefWindowProc);
        wc.hInstance = platform::GetModuleHandle(nullptr);
        wc.lpszClassName = "PlayerEngineTestParent";
        // The class must be registered before makeParent can create windows of it.
        platform::RegisterClassEx(wc);
        first_ = makeParent(10, 20);
        second_ = makeParent(300, 400);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    void TearDown() override {
        // The engine has a child window, so it goes before the window system does.
        platform::AudioDestroy(engine_.handle());
        platform::ShutdownWindowSystem();
    }
    static platform::Hwnd makeParent(int x, int y) {
        return platform::CreateWindowEx(0, "PlayerEngineTestParent", "", platform::WS_POPUP | platform::WS_VISIBLE, x, y,
                                        200, 200, platform::Hwnd{}, 0, platform::GetModuleHandle(nullptr), 0);
    }
    platform::Rect windowRect() const {
        platform::Rect rect;
        platform::GetWindowRect(engine_.window(), &rect);
        return rect;
    }

    platform::Hwnd first_;
    platform::Hwnd second_;
    PlayerEngine engine_;
};

TEST_F(PlayerEngineWindowTest, EngineWindowIsAHiddenChildOfTheParent) {
    ASSERT_EQ(engine_.create(first_, 0, 0, 0, 0), first_.raw());
    const platform::Hwnd window = engine_.window();
    ASSERT_TRUE(platform::IsWindow(window));
    EXPECT_EQ(platform::GetParent(window), first_);
    EXPECT_EQ(engine_.showWindow(0, false), 0);
    platform::AudioDestroy(engine_.handle());
    EXPECT_FALSE(platform::IsWindow(window)) << "the engine takes its window with it";
}

TEST_F(PlayerEngineWindowTest, AccessorWithoutAValueStillMovesTheWindowToTheStoredRectangle) {
    ASSERT_EQ(engine_.create(first_, 0, 0, 0, 0), first_.raw());
    engine_.setRect(1, 2, 3, 4);
    // The rectangle is relative to the parent at 10, 20, while windowRect gives edges on the
    // screen: left 10 + 1, top 20 + 2, right 11 + 3, bottom 22 + 4.
    EXPECT_EQ(windowRect(), (platform::Rect{11, 22, 14, 26}));
    // Moves the window behind the wrapper's back; its stored rectangle stays 1, 2, 3, 4, and the
    // mere reading below must put the window back there.
    platform::MoveWindow(engine_.window(), 50, 50, 5, 5, 1);
    EXPECT_EQ(engine_.accessWidth(0, false), 3);
    EXPECT_EQ(windowRect(), (platform::Rect{11, 22, 14, 26}));
    EXPECT_EQ(engine_.accessX(6, true), 6);
    EXPECT_EQ(windowRect(), (platform::Rect{16, 22, 19, 26}));
}

TEST_F(PlayerEngineWindowTest, ReparentAndShow) {
    ASSERT_EQ(engine_.create(first_, 0, 0, 0, 0), first_.raw());
    engine_.reparent(second_, 5, 6, 7, 8);
    EXPECT_EQ(platform::GetParent(engine_.window()), second_);
    // Now counted from the second parent at 300, 400: 305 + 7 = 312 and 406 + 8 = 414.
    EXPECT_EQ(windowRect(), (platform::Rect{305, 406, 312, 414}));
    EXPECT_NE(engine_.showWindow(0, true), 0);
    EXPECT_NE(engine_.showWindow(0, false), 0) << "not given: only reports";
    EXPECT_EQ(engine_.showWindow(1, true), 0);
}

// GoogleTest builds the test names from name, so it must be unique and free of blanks.
struct HmsCase {
    const char* name;
    int ms;
    const char* text;
};

// Test names in listings show the row name, not the bytes of the row.
void PrintTo(const HmsCase& row, std::ostream* out) { *out << row.name; }

class MillisecondsToHmsTest : public ::testing::TestWithParam<HmsCase> {};

// Hours are not wrapped at a day, and parts of a second are dropped: 3725000 ms is 3725 s, that is
// 1 hour and 125 s, so 1:2:5.
TEST_P(MillisecondsToHmsTest, HoursMinutesSecondsWithoutLeadingZeros) {
    EXPECT_EQ(millisecondsToHms(GetParam().ms), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Values, MillisecondsToHmsTest,
                         ::testing::Values(HmsCase{"Zero", 0, "0:0:0"}, HmsCase{"JustUnderAMinute", 59999, "0:0:59"},
                                           HmsCase{"OneHourTwoMinutesFive", 3725000, "1:2:5"},
                                           HmsCase{"OneHour", 3600000, "1:0:0"},
                                           HmsCase{"HundredHours", 360000000, "100:0:0"},
                                           HmsCase{"NegativeCutsTowardZero", -1500, "0:0:-1"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LoadOlePicture, PictureBytesGiveAHandleAndAnythingElseZero) {
    // The length is passed because the bytes hold zeros; a std::string made from the literal alone
    // would end at the first one.
    const std::string png(
        "\x89\x50\x4E\x47\x0D\x0A\x1A\x0A\x00\x00\x00\x0D\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00\x02\x08\x06"
        "\x00\x00\x00\x72\xB6\x0D\x24\x00\x00\x00\x11\x49\x44\x41\x54\x78\x9C\x63\xF8\xCF\xC0\xF0\x1F\x84\x41\x08"
        "\x0C\x01\x45\xCC\x07\xF9\xCA\x27\x19\xCF\x00\x00\x00\x00\x49\x45\x4E\x44\xAE\x42\x60\x82",
        74);
    EXPECT_NE(loadOlePicture(png), 0);
    EXPECT_EQ(loadOlePicture(""), 0);
    EXPECT_EQ(loadOlePicture("not a picture at all"), 0);
    // The start of a real picture, cut after 30 of its 74 bytes, must fail as well.
    EXPECT_EQ(loadOlePicture(png.substr(0, 30)), 0);
}

}  // namespace
}  // namespace sonivex
