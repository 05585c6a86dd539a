// The category titles the start leaves, on the whole main window: the first start's file
// (written before its exit, for a start that never reaches it) and a file whose counts
// are behind its sounds both give the titles the board shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/board/ListFiles.h"
#include "app/core/SoundBoardFile.h"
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

}  // namespace
}  // namespace sonivex
