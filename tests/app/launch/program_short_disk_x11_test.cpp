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
        ProgramDesktop::TearDown();
        if (mounted_) ::umount2(disk().c_str(), MNT_DETACH);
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

}  // namespace
}  // namespace sonivex
