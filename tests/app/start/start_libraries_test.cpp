// The program's start maps none of the sound libraries (SDL, libmpg123, libsndfile), not
// gdk-pixbuf (with its libjpeg) and, unless it sorts (a first run sorts the built-in
// sounds), not ICU before its first picture: they are loaded at their first use, or the
// sound libraries soon after the picture on a thread of their own. The first sound then
// plays, with them loaded. Each suite runs in a process of its own, so nothing before it
// has loaded them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/core/SettingsFile.h"
#include "app/board/SoundPlayback.h"
#include "app/support/MainWindowScene.h"
#include "platform/audio/AudioEngine.h"
#include "platform/win/FirstPicture.h"
#include "support/WaitFor.h"

namespace sonivex {
namespace {

const std::vector<std::string> kSoundLibraries = {"libSDL2-2.0.so", "libmpg123.so", "libsndfile.so"};
const std::vector<std::string> kCollationLibraries = {"libicuuc.so", "libicui18n.so"};
const std::vector<std::string> kImageLibraries = {"libgdk_pixbuf-2.0.so", "libjpeg.so"};

// Those of the libraries named that the process has mapped.
std::vector<std::string> mapped(const std::vector<std::string>& names) {
    std::ifstream maps("/proc/self/maps");
    const std::string all((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
    std::vector<std::string> found;
    for (const std::string& name : names)
        if (all.find("/" + name) != std::string::npos) found.push_back(name);
    return found;
}

// What the process had mapped of both lists as its first picture went out.
class StartLibrariesTest : public testing::MainWindowScene {
protected:
    void prepare() override {
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
        freshProcess_ = !platform::firstPictureShown() && mapped(kSoundLibraries).empty();
        platform::setFirstPictureWatcherForTesting([this] {
            soundAtPicture_ = mapped(kSoundLibraries);
            collationAtPicture_ = mapped(kCollationLibraries);
            imageAtPicture_ = mapped(kImageLibraries);
            watched_ = true;
        });
    }
    void TearDown() override {
        platform::setFirstPictureWatcherForTesting(nullptr);
        MainWindowScene::TearDown();
    }
    // False (the test skipped) where an earlier test of the process showed a picture.
    bool firstPictureWatched() {
        if (!freshProcess_) return false;
        EXPECT_TRUE(watched_) << "the start showed no picture";
        return watched_;
    }

    bool freshProcess_ = false;
    bool watched_ = false;
    std::vector<std::string> soundAtPicture_;
    std::vector<std::string> collationAtPicture_;
    std::vector<std::string> imageAtPicture_;
};

// A first run: its board holds the built-in sounds.
TEST_F(StartLibrariesTest, TheFirstPictureComesWithoutTheSoundLibrariesAndTheFirstSoundPlaysWithThem) {
    if (!firstPictureWatched()) GTEST_SKIP() << "an earlier test of this process showed a picture";
    EXPECT_EQ(soundAtPicture_, std::vector<std::string>{}) << "mapped before the first picture";
    EXPECT_EQ(imageAtPicture_, std::vector<std::string>{}) << "mapped before the first picture";

    ASSERT_GT(g().soundLists[0].getItemCount(), 0) << "the built-in sounds are on the board";
    playSoundRow(1);
    const platform::AudioHandle engine = g().playerEngine.handle();
    EXPECT_TRUE(sxtest::waitFor([&] { return platform::AudioGetPlaybackStats(engine).openToFirstOutputUs >= 0; }))
        << "the first sound did not play";
    EXPECT_TRUE(sxtest::waitFor([] { return mapped(kSoundLibraries) == kSoundLibraries; }))
        << mapped(kSoundLibraries).size() << " of the libraries loaded";
    g().playerEngine.close();
}

// A later start sorts nothing before its first picture.
class OrdinaryStartLibrariesTest : public StartLibrariesTest {
protected:
    void prepare() override {
        writeSetting(std::string(settings::kFirstRunMark.section).c_str(),
                     std::string(settings::kFirstRunMark.key).c_str(), "2016");
        StartLibrariesTest::prepare();
    }
};

TEST_F(OrdinaryStartLibrariesTest, TheFirstPictureComesWithoutTheSoundCollationOrImageLibraries) {
    if (!firstPictureWatched()) GTEST_SKIP() << "an earlier test of this process showed a picture";
    EXPECT_EQ(soundAtPicture_, std::vector<std::string>{}) << "mapped before the first picture";
    EXPECT_EQ(collationAtPicture_, std::vector<std::string>{}) << "mapped before the first picture";
    EXPECT_EQ(imageAtPicture_, std::vector<std::string>{}) << "mapped before the first picture";
}

}  // namespace
}  // namespace sonivex
