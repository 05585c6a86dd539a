// A save that dies part-way: a child process writes a file and is stopped and killed at
// each of its system calls in turn, from the first to the last. Whatever step it dies at,
// the file holds either the old or the new content, never a mix or nothing, and what the
// kill left beside it goes at the next start.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "app/core/SaveLeftovers.h"
#include "app/core/SettingsFile.h"
#include "app/core/SoundBoardFile.h"
#include "platform/kernel/files.h"
#include "platform/kernel/temp_folder.h"
#include "support/KillAtSystemCall.h"

namespace sonivex {
namespace {

using sxtest::KillOutcome;
using sxtest::runAndKillAt;

std::string bigBoardName(char fill) { return std::string(256 << 10, fill); }

TEST(SaveInterrupted, LeavesTheOldOrTheNewFileAtEveryStep) {
    testutil::TempFolder folder;
    const std::string boardPath = folder.path() + std::string(kSoundBoardFileName);
    const std::string settingsPath = folder.path() + "/qvdat.dll";
    const std::vector<CategoryRecord> oldBoard{{"旧", {{bigBoardName('a'), "D:\\a.mp3"}}}};
    const std::vector<CategoryRecord> newBoard{CategoryRecord{"新", {SoundRecord{bigBoardName('b'), "D:\\b.mp3"}}},
                                               CategoryRecord{"二", {}}};
    const SettingsFile settings(settingsPath);

    const struct {
        const char* name;
        std::string path;
        std::function<bool()> writeOld;
        std::function<bool()> writeNew;
    } saves[] = {
        {"category file", boardPath, [&] { return writeSoundBoardFile(boardPath, oldBoard); },
         [&] { return writeSoundBoardFile(boardPath, newBoard); }},
        // The file a killed child left is this program's own: read first, so that the next
        // write does not keep it as another program's version.
        {"settings key", settingsPath,
         [&] {
             settings.read(settings::kSearchSummary);
             return settings.write(settings::kSearchSummary, bigBoardName('o'));
         },
         [&] { return settings.write(settings::kSearchSummary, bigBoardName('n')); }},
    };
    for (const auto& save : saves) {
        SCOPED_TRACE(save.name);
        ASSERT_TRUE(save.writeNew());
        const auto newBytes = platform::readWholeFile(save.path);
        ASSERT_TRUE(save.writeOld());
        const auto oldBytes = platform::readWholeFile(save.path);
        ASSERT_TRUE(oldBytes && newBytes && *oldBytes != *newBytes);

        int killedWithOld = 0;
        KillOutcome outcome = KillOutcome::Killed;
        for (int stop = 0; outcome == KillOutcome::Killed; ++stop) {
            outcome = runAndKillAt(save.writeNew, stop);
            ASSERT_NE(outcome, KillOutcome::Failed) << "stop " << stop;
            const auto now = platform::readWholeFile(save.path);
            ASSERT_TRUE(now == oldBytes || now == newBytes) << "stop " << stop;
            // What the kill left beside the file goes at the next start, and only that.
            removeSaveLeftovers(folder.path(), folder / "sonivex");
            std::size_t files = 0;
            for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
                const std::string name = entry.path().filename().string();
                EXPECT_TRUE(name == "qvdat.dll" || name == "datlieb1.dll") << "stop " << stop << ": " << name;
                ++files;
            }
            ASSERT_LE(files, 2u) << "stop " << stop;
            if (now == oldBytes) {
                ++killedWithOld;
            } else if (outcome == KillOutcome::Killed) {
                ASSERT_TRUE(save.writeOld());  // the next run starts from the old file again
            }
        }
        // The kills landed before the rename at least once, and the last run finished it.
        EXPECT_GT(killedWithOld, 1);
        EXPECT_EQ(outcome, KillOutcome::Finished);
        EXPECT_EQ(platform::readWholeFile(save.path), newBytes);
    }
}

}  // namespace
}  // namespace sonivex
