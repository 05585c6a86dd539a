// Sound files dropped onto the main window join the current category.
#include <gtest/gtest.h>

#include "app/board/SoundDrops.h"
#include "app/support/DialogAnswers.h"
#include "app/support/HandlersScene.h"
#include "ui/containers/MessageDialog.h"

namespace sonivex {
namespace {

using namespace platform;
using namespace testing;

using SoundDropsTest = HandlersScene;

// The test creates none of the files a, b and c, so a path with nothing behind it still joins by
// its extension.
TEST_F(SoundDropsTest, DroppedSoundsJoinTheCurrentCategory) {
    // A folder whose name ends like a sound file: the extension alone must not let it in.
    std::filesystem::create_directory(folder_.file("pack.mp3"));
    // The mixed cases check that .WAV and .MP3 count the same as .mp3.
    const std::string a = "C:\\下载\\a.mp3", b = "C:\\下载\\b.WAV", c = "C:\\下载\\c.MP3";
    // Three of the eight entries join. The others are the folder, a wrong extension, no extension,
    // a path that ends in its separator and an empty entry.
    onSoundFilesDropped(joined({a, b, folder_.file("pack.mp3"), "C:\\下载\\文档.txt", "C:\\下载\\无扩展名",
                                "C:\\下载\\", "", c}));
    // Stops the test here on a wrong count, as the loop below reads rows 3 to 5.
    ASSERT_EQ(soundList().getItemCount(), 5) << "two sounds there, three dropped ones added";
    ASSERT_EQ(soundStore().getItemCount(1), 5);
    const struct {
        int row;
        std::string text, data, tip;
    } rows[] = {{3, "a", "a", a}, {4, "b", "b", b}, {5, "c", "c", c}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.tip);
        EXPECT_EQ(soundList().getCellText(r.row), r.text);
        EXPECT_EQ(soundList().getItemData(r.row), r.data);
        EXPECT_EQ(soundList().getCellTip(r.row), r.tip);
        EXPECT_EQ(soundList().getItemIcon(r.row), appAssetBytes("sound_tile.png"));
        // The store holds the name as text and the path as item data, while the list holds the
        // name as item data and the path as its tip.
        EXPECT_EQ(soundStore().getText(1, r.row), r.data);
        EXPECT_EQ(soundStore().getItemData(1, r.row), r.tip);
    }
    // The count is part of the caption, 2 + 3 = 5, and has to change in the shown list and in the
    // store alike.
    EXPECT_EQ(categoryList().getCellText(1), "默认音效(5)");
    EXPECT_EQ(soundStore().groupCaption(1), "默认音效(5)");
    EXPECT_EQ(soundStore().getItemCount(2), 0) << "other categories untouched";
    EXPECT_EQ(categoryList().getCellText(2), "铃声(空)");
}

TEST_F(SoundDropsTest, ARowShowsFourCharactersOfTheName) {
    switchToCategory(2);
    // The name has six characters of three UTF-8 bytes each, so a cut by bytes instead of
    // characters would show up in the tile's text.
    const std::string path = "D:\\素材\\我的音效文件.mp3";
    onSoundFilesDropped(path);
    onSoundFilesDropped(path);
    ASSERT_EQ(soundList().getItemCount(), 2) << "no duplicate test";
    EXPECT_EQ(soundList().getCellText(1), "我的音效");
    EXPECT_EQ(soundList().getItemData(1), "我的音效文件");
    EXPECT_EQ(soundList().getCellTip(1), path);
    EXPECT_EQ(categoryList().getCellText(2), "铃声(2)");
    EXPECT_EQ(soundStore().groupCaption(2), "铃声(2)");
    EXPECT_EQ(categoryList().getCellText(1), "默认音效(2)");
}

TEST_F(SoundDropsTest, NothingJoinsWithoutACurrentCategoryOrASoundFile) {
    const struct {
        const char* name;
        int category;
        // Near misses: another extension, .mp3 that is not the last extension, and a name "mp3"
        // without a dot.
        std::string paths;
    } rows[] = {{"no category", 0, "C:\\a.mp3"},
                {"a category that is gone", 3, "C:\\a.mp3"},
                {"no sound file", 1, "C:\\a.mp4\r\nC:\\b.mp3.txt\r\nC:\\mp3"}};
    for (const auto& row : rows) {
        // Only the number changes, the board is not switched, so the list still shows the first
        // category's two sounds in each round.
        globals().values.currentCategory = row.category;
        onSoundFilesDropped(row.paths);
        EXPECT_EQ(soundList().getItemCount(), 2) << row.name;
        EXPECT_EQ(soundStore().getItemCount(1) + soundStore().getItemCount(2), 2) << row.name;
        EXPECT_EQ(categoryList().getCellText(1), "默认音效(2)") << row.name;
    }
}

// A drop anywhere on the main window reaches the handler as one text of paths.
TEST_F(SoundDropsTest, AFileDroppedOnTheMainWindowJoins) {
    headless::dropFiles({300, 300}, {"C:\\下载\\鼓声.mp3", "C:\\下载\\说明.txt", "C:\\下载\\号角.wav"});
    // The drop has to be handled before the list is read.
    pump();
    ASSERT_EQ(soundList().getItemCount(), 4);
    EXPECT_EQ(soundList().getCellTip(3), "C:\\下载\\鼓声.mp3");
    // The text file between the two sounds leaves no gap: they take rows 3 and 4.
    EXPECT_EQ(soundList().getCellTip(4), "C:\\下载\\号角.wav");
    EXPECT_EQ(categoryList().getCellText(1), "默认音效(4)");
}

// Dropped files that are there but play nothing stay off the board and are told in one
// box, by name; the sound dropped with them joins.
TEST_F(SoundDropsTest, FilesThatPlayNothingAreRefusedInOneBox) {
    buildMessageDialogs();
    const std::string sound = wav("drum.wav", 800);
    const std::string empty = folder_.write("empty.mp3", "");
    // The extension fits but the content is a web page, so the refusal has to come from reading
    // the file.
    const std::string page = folder_.write("page.wav", "<html><body>not found</body></html>");
    {
        DialogAnswers boxes;
        onSoundFilesDropped(joined({empty, sound, page}));
        // A vector of one element also proves that a single box was shown. The names stand without
        // their folder, in the order of the drop.
        EXPECT_EQ(boxes.messages, std::vector<std::string>{std::string(kSoundsRefusedMessage) + "\r\nempty.mp3\r\npage.wav"});
    }
    freeMessageDialogs();
    ASSERT_EQ(soundList().getItemCount(), 3);
    EXPECT_EQ(soundList().getCellTip(3), sound);
    EXPECT_EQ(soundStore().getItemCount(1), 3);
    EXPECT_EQ(categoryList().getCellText(1), "默认音效(3)");
}

}  // namespace
}  // namespace sonivex
