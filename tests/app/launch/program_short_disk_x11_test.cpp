// A first start on a data disk too small for the shipped sounds (a 300 KB RAM disk, which
// lists a folder's newest file first), killed once its window shows, then a start after the
// disk got room: the board holds every shipped sound, in the shipped order (by name), and
// the sounds the first start could not copy have joined it.
#include <sys/mount.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "app/core/SoundBoardFile.h"
#include "platform/kernel/codepage.h"
#include "program_desktop.h"

namespace sonivex {
namespace {

using namespace launchtest;

class ProgramShortDiskTest : public ProgramDesktop {
protected:
    void SetUp() override {
        ProgramDesktop::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (::geteuid() != 0) GTEST_SKIP() << "a RAM disk of the test's own needs root";
        fs::create_directories(disk());
        ASSERT_EQ(::mount("tmpfs", disk().c_str(), "tmpfs", 0, "size=300k"), 0) << std::strerror(errno);
        mounted_ = true;
    }
    void TearDown() override {
        // Detached first, while the program may still hold its files: the session's folder,
        // the mount point in it, then goes whole.
        if (mounted_) ::umount2(disk().c_str(), MNT_DETACH);
        ProgramDesktop::TearDown();
    }
    fs::path disk() const { return root_ / "data"; }
    fs::path soundFolder() const { return dataFolder() / "mp3cf"; }

    // The program started, its window shown (the start's install done), then killed.
    void startAndKill() {
        startProgram();
        ASSERT_TRUE(waitForMainWindow()) << "the main window never showed";
        ::kill(pid_, SIGKILL);
        ASSERT_NE(waitForExit(15000), -1);
    }
    static std::vector<std::string> mp3Names(const fs::path& folder) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().extension() == ".mp3") names.push_back(entry.path().filename().string());
        return names;
    }

    // The sounds' paths, readable in a failure's message.
    static std::vector<std::string> paths(const std::vector<SoundRecord>& sounds) {
        std::vector<std::string> out;
        for (const SoundRecord& sound : sounds) out.push_back(platform::gbkToUtf8(sound.text + " " + sound.path));
        return out;
    }

    bool mounted_ = false;
};

TEST_F(ProgramShortDiskTest, TheShippedSoundsJoinTheBoardInTheirOrderOnceThereIsRoom) {
    // The shipped order: by name, in character order (UTF-8's byte order).
    std::vector<std::string> shipped = mp3Names(fs::path(SX_SOURCE_DIR) / "assets" / "sounds");
    std::sort(shipped.begin(), shipped.end());
    ASSERT_GE(shipped.size(), 12u);

    ASSERT_NO_FATAL_FAILURE(startAndKill());
    const std::size_t copiedFirst = mp3Names(soundFolder()).size();
    ASSERT_GT(copiedFirst, 0u);
    ASSERT_LT(copiedFirst, shipped.size()) << "the disk had room for every shipped sound";

    ASSERT_EQ(::mount("tmpfs", disk().c_str(), "tmpfs", MS_REMOUNT, "size=16m"), 0) << std::strerror(errno);
    ASSERT_NO_FATAL_FAILURE(startAndKill());
    ASSERT_EQ(mp3Names(soundFolder()).size(), shipped.size()) << "the start with room copied what was missing";

    const SoundBoardParse board = readSoundBoardFile((dataFolder() / "datlieb1.dll").string());
    ASSERT_FALSE(board.categories.empty()) << "no board was written";
    std::vector<std::string> held;
    for (const SoundRecord& sound : board.categories[0].sounds) {
        const std::string path = platform::gbkToUtf8(sound.path);
        held.push_back(path.substr(path.rfind('/') + 1));
        EXPECT_EQ(fs::path(path).parent_path(), soundFolder()) << path;
    }
    EXPECT_EQ(held, shipped) << "the first start copied " << copiedFirst;
    EXPECT_EQ(board.categories[0].title, "默认音效(" + std::to_string(shipped.size()) + ")");
}

// What the user did to the board after a first start on a full disk stays as the user left
// it once the disk has room: a shipped sound deleted stays deleted, one moved to a category
// of the user's stands there only, the user's order of category 1 is kept, and the sounds
// the first start could not copy join it once, at their shipped places, and never again.
TEST_F(ProgramShortDiskTest, OnlyTheSoundsMissingAtTheFirstStartJoinAndTheUsersBoardStays) {
    // Room for part of the sounds and for the board and the settings beside them.
    ASSERT_EQ(::mount("tmpfs", disk().c_str(), "tmpfs", MS_REMOUNT, "size=320k"), 0) << std::strerror(errno);
    ASSERT_NO_FATAL_FAILURE(startAndKill());
    const fs::path boardFile = dataFolder() / "datlieb1.dll";
    const std::vector<std::string> copiedFirst = mp3Names(soundFolder());
    SoundBoardParse first = readSoundBoardFile(boardFile.string());
    ASSERT_EQ(first.categories.size(), 1u);
    std::vector<SoundRecord> board = first.categories[0].sounds;
    ASSERT_GE(board.size(), 3u) << "the first start copied too few sounds to play the user";
    ASSERT_LT(board.size(), mp3Names(fs::path(SX_SOURCE_DIR) / "assets" / "sounds").size())
        << "the disk had room for every shipped sound";

    // The user deletes the first sound, moves the second to a category of their own and puts
    // a sound of their own at the head of category 1.
    const SoundRecord deleted = board[0], moved = board[1];
    std::vector<SoundRecord> kept(board.begin() + 2, board.end());
    kept.insert(kept.begin(), SoundRecord{"我的", "/nowhere/我的.mp3"});
    ASSERT_TRUE(writeSoundBoardFile(boardFile.string(), {{"默认音效(" + std::to_string(kept.size()) + ")", kept},
                                                         {"我的(1)", {moved}}}));

    ASSERT_EQ(::mount("tmpfs", disk().c_str(), "tmpfs", MS_REMOUNT, "size=16m"), 0) << std::strerror(errno);
    for (const char* start : {"the start with room", "the start after it"}) {
        SCOPED_TRACE(start);
        ASSERT_NO_FATAL_FAILURE(startAndKill());
        const SoundBoardParse after = readSoundBoardFile(boardFile.string());
        ASSERT_EQ(after.categories.size(), 2u);
        const std::vector<SoundRecord>& defaults = after.categories[0].sounds;
        EXPECT_EQ(paths(after.categories[1].sounds), paths({moved})) << "the moved sound's category";
        std::vector<SoundRecord> userKept, joined;
        for (const SoundRecord& sound : defaults) {
            EXPECT_NE(sound.path, deleted.path) << "the deleted sound came back";
            EXPECT_NE(sound.path, moved.path) << "the moved sound stands twice";
            const std::string name = platform::gbkToUtf8(sound.path).substr(platform::gbkToUtf8(sound.path).rfind('/') + 1);
            const bool copiedLater = std::find(copiedFirst.begin(), copiedFirst.end(), name) == copiedFirst.end();
            (copiedLater && sound.path != kept[0].path ? joined : userKept).push_back(sound);
        }
        EXPECT_EQ(paths(userKept), paths(kept)) << "the user's category 1, in the user's order";
        EXPECT_EQ(joined.size() + copiedFirst.size(), mp3Names(soundFolder()).size())
            << "each sound the first start could not copy joined once";
        // The shipped sounds of category 1 stand in their shipped order (by name).
        std::vector<std::string> shippedHeld;
        for (const SoundRecord& sound : defaults)
            if (sound.path != kept[0].path) shippedHeld.push_back(platform::gbkToUtf8(sound.path));
        EXPECT_TRUE(std::is_sorted(shippedHeld.begin(), shippedHeld.end()));
        EXPECT_EQ(after.categories[0].title, "默认音效(" + std::to_string(defaults.size()) + ")");
    }
}

}  // namespace
}  // namespace sonivex
