// The category titles the start leaves, on the whole main window: the first start's file
// (written before its exit, for a start that never reaches it) and a file whose counts
// are behind its sounds both give the titles the board shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/board/ListFiles.h"
#include "app/core/DefaultSounds.h"
#include "app/core/SoundBoardFile.h"
#include "base/TextUtils.h"
#include "app/support/MainWindowScene.h"
#include "platform/kernel/files.h"

namespace sonivex {
namespace {

using testing::MainWindowScene;

std::vector<std::string> categoryRows() {
    const ListViewElement& rows = globals().soundLists[2];
    std::vector<std::string> texts;
    for (int row = 1; row <= rows.getItemCount(); ++row) texts.push_back(rows.getCellText(row));
    return texts;
}

// A first start killed before its exit: the file it wrote at once is all the next start
// has, and its title counts the sounds the screen shows.
class FirstStartFileTest : public MainWindowScene {};

TEST_F(FirstStartFileTest, TheFileWrittenAtOnceCountsTheInstalledSounds) {
    const int shown = g().soundLists[0].getItemCount();
    ASSERT_GT(shown, 0) << "the shipped sounds are installed";
    const SoundBoardParse written = readSoundBoardFile(soundBoardFilePath());
    ASSERT_EQ(written.categories.size(), 1u);
    EXPECT_EQ(written.categories[0].sounds.size(), static_cast<std::size_t>(shown));
    EXPECT_EQ(written.categories[0].title, "默认音效(" + std::to_string(shown) + ")");
    EXPECT_EQ(categoryRows(), std::vector<std::string>{written.categories[0].title}) << "the screen reads the same";
}

// A later start from a file whose titles lag behind their sounds (as such a first start
// left it): each title counts what its category holds, "(空)" for none; a title without
// a count in brackets stays as it was.
class StaleCountsTest : public MainWindowScene {
protected:
    void prepare() override {
        ASSERT_TRUE(platform::writeWholeFile(settingsPath(), "[shifou]\r\nshouci=2016\r\n"));
        ASSERT_TRUE(writeSoundBoardFile(soundBoardFilePath(), {{"默认音效(0)", {{"a", "/s/a.mp3"}, {"b", "/s/b.mp3"}}},
                                                               {"片头(4)", {}},
                                                               {"铃声(空)", {{"c", "/s/c.mp3"}}},
                                                               {"游戏-[1]", {{"d", "/s/d.mp3"}}}}));
    }
};

TEST_F(StaleCountsTest, TitlesCountTheSoundsTheFileHolds) {
    const std::vector<std::string> expected{"默认音效(2)", "片头(空)", "铃声(1)", "游戏-[1]"};
    std::vector<std::string> captions;
    for (int group = 1; group <= g().soundGroupList.getGroupCount(); ++group)
        captions.push_back(g().soundGroupList.groupCaption(group));
    EXPECT_EQ(captions, expected);
    EXPECT_EQ(categoryRows(), expected);
}

// A later start after a first one that could not copy every shipped sound, once the
// shipped sounds are there (the start copies them): only those the first start lacked join
// category 1, once each, and only while it is the category the board's shipped sounds are in.
struct Waiting {
    const char* name;
    bool userCategoryFirst;  // category 1 is one of the user's own: no shipped sound in it
    bool userPutItElsewhere;  // the sound waited for stands in the user's own category
    std::size_t joinAt;       // its place in category 1 once joined (npos: it does not join)
};

class ShippedSoundsWaitingTest : public MainWindowScene, public ::testing::WithParamInterface<Waiting> {
protected:
    void prepare() override {
        const std::vector<std::string> names = shippedSoundNames(shippedSoundFolder());
        ASSERT_GE(names.size(), 3u);
        const std::string folder = runDirectory() + "/mp3cf/";
        first_ = {fileNameFromPath(names[0]), folder + names[0]};
        waited_ = {fileNameFromPath(names[1]), folder + names[1]};
        const SoundRecord mine{"我的", "/m/我的.mp3"};
        const SoundRecord third{fileNameFromPath(names[2]), folder + names[2]};
        std::vector<CategoryRecord> board;
        if (!GetParam().userCategoryFirst) board.push_back({"默认音效(3)", {mine, first_, third}});
        board.push_back({"我的(1)", {mine}});
        if (GetParam().userPutItElsewhere) board.back().sounds.push_back(waited_);
        ASSERT_TRUE(writeSoundBoardFile(soundBoardFilePath(), board));
        ASSERT_TRUE(platform::writeWholeFile(settingsPath(),
                                             "[shifou]\r\nshouci=2016+\r\nqueshao=" + names[1] + "\r\n"));
    }

    SoundRecord first_, waited_;
};

TEST_P(ShippedSoundsWaitingTest, OnlyTheSoundsMissingAtTheFirstStartJoinOnce) {
    const SoundBoardParse board = readSoundBoardFile(soundBoardFilePath());
    std::size_t held = 0, at = std::string::npos;
    for (const CategoryRecord& category : board.categories)
        for (std::size_t i = 0; i < category.sounds.size(); ++i) {
            if (category.sounds[i].path != waited_.path) continue;
            ++held;
            if (&category == &board.categories[0] && !GetParam().userCategoryFirst) at = i;
        }
    EXPECT_EQ(held, GetParam().userCategoryFirst && !GetParam().userPutItElsewhere ? 0u : 1u);
    EXPECT_EQ(at, GetParam().joinAt);
    EXPECT_EQ(readSetting("shifou", "shouci"), "2016") << "nothing waits any more";
    EXPECT_EQ(readSetting("shifou", "queshao"), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, ShippedSoundsWaitingTest,
                         ::testing::Values(Waiting{"joins", false, false, 2},
                                           Waiting{"put elsewhere", false, true, std::string::npos},
                                           Waiting{"user category first", true, false, std::string::npos}),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

}  // namespace
}  // namespace sonivex
