// What the user changes reaches its file soon after, without an exit: the marks of many
// commands make one write kAutosaveDelayMs after the first (the clock is moved, not waited
// for), the write has the bytes the exit writes and leaves a file that holds them alone,
// and the first start writes its board at once.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/core/SoundBoardFile.h"
#include "app/board/Autosave.h"
#include "app/main/MainWindowState.h"
#include "app/board/SoundStore.h"
#include "app/support/MainWindowScene.h"
#include "app/board/SoundDrops.h"
#include "app/board/ListFiles.h"
#include "platform/audio/audio_fixtures.h"
#include "platform/kernel/files.h"

namespace sonivex {
namespace {

using namespace platform;
using testing::MainWindowScene;

class AutosaveTest : public MainWindowScene {
protected:
    void TearDown() override {
        setFileSaverForTesting(nullptr);
        MainWindowScene::TearDown();
    }
    void advance(std::uint64_t ms) {
        clock_->advance(ms);
        pump();
    }
    std::string boardPath() const { return runDirectory() + std::string(kSoundBoardFileName); }
    std::string boardBytes() const { return readWholeFile(boardPath()).value_or(""); }
    // The file's identity: a replacement gives it a new one.
    ino_t inode(const std::string& path) const {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
    }
    std::string droppedSound() const {
        const std::string path = runDirectory() + "/dropped.mp3";
        // A sound (a short WAV under an MP3's name): a file that plays nothing is refused.
        writeWholeFile(path, sxtest::wavBytes(8000, 1, sxtest::squareWave(80, 8192)));
        return path;
    }
};

TEST_F(AutosaveTest, MarksWithinTheDelayMakeOneWriteAtTheDelayAfterTheFirst) {
    std::vector<unsigned> writes;
    setFileSaverForTesting([&](unsigned files) { writes.push_back(files); });
    advance(kAutosaveDelayMs);  // whatever the start-up marked is written first
    writes.clear();

    markFilesChanged(SAVED_BOARD);
    advance(300);
    markFilesChanged(SAVED_RESULTS);
    markFilesChanged(SAVED_BOARD);
    advance(kAutosaveDelayMs - 301);
    EXPECT_TRUE(writes.empty()) << "written before the delay";
    EXPECT_EQ(changedFiles(), SAVED_BOARD | SAVED_RESULTS);
    advance(1);
    EXPECT_EQ(writes, (std::vector<unsigned>{SAVED_BOARD | SAVED_RESULTS}));
    EXPECT_EQ(changedFiles(), 0u);

    // Nothing marked: no write however long; the next mark waits its own delay.
    advance(10 * kAutosaveDelayMs);
    EXPECT_EQ(writes.size(), 1u);
    markFilesChanged(SAVED_SETTINGS);
    advance(kAutosaveDelayMs - 1);
    EXPECT_EQ(writes.size(), 1u);
    advance(1);
    EXPECT_EQ(writes, (std::vector<unsigned>{SAVED_BOARD | SAVED_RESULTS, SAVED_SETTINGS}));
}

// The first start (no settings file) installs the built-in sounds and writes the board at
// once: a start killed after its window shows leaves the next one a board, not an empty one.
TEST_F(AutosaveTest, TheFirstStartWritesItsBoardAtOnce) {
    const std::string bytes = boardBytes();
    const SoundBoardParse board = parseSoundBoard(bytes);
    ASSERT_FALSE(board.categories.empty()) << "no category file after the first start";
    EXPECT_EQ(static_cast<int>(board.categories[0].sounds.size()), g().soundGroupList.getItemCount(1));
    EXPECT_GT(g().soundGroupList.getItemCount(1), 0);
}

// A drop is in the category file a delay later, byte for byte as the exit writes it; a mark
// with nothing changed replaces no file.
TEST_F(AutosaveTest, ADropIsWrittenSoonWithTheExitsBytes) {
    advance(kAutosaveDelayMs);
    const std::string before = boardBytes();
    onSoundFilesDropped(droppedSound());
    advance(kAutosaveDelayMs - 1);
    EXPECT_EQ(boardBytes(), before) << "written before the delay";
    advance(1);
    const std::string written = boardBytes();
    EXPECT_NE(written.find("dropped.mp3"), std::string::npos) << "the drop was not written";
    ASSERT_TRUE(saveCategories());
    EXPECT_EQ(boardBytes(), written) << "not the exit's bytes";

    const ino_t kept = inode(boardPath());
    markFilesChanged(SAVED_ALL);
    advance(kAutosaveDelayMs);
    EXPECT_EQ(inode(boardPath()), kept) << "a file that held the bytes was replaced";
}

// The exit's settings (here the category shown) are written soon after they change, all in
// one replacement.
TEST_F(AutosaveTest, TheCategoryShownIsWrittenSoon) {
    g().soundGroupList.insertGroup(newCategoryTitle("two"), 0, {}, 0);
    advance(kAutosaveDelayMs);
    ASSERT_NE(readSetting("yinxia0", "fenlei"), "2");
    g().values.currentCategory = 2;
    showCategorySounds(2);
    advance(kAutosaveDelayMs);
    EXPECT_EQ(readSetting("yinxia0", "fenlei"), "2");
}

}  // namespace
}  // namespace sonivex
