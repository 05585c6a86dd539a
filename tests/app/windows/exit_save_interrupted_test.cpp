// The save at exit killed at each of its system calls in turn, on the whole main window:
// whatever step it dies at, each list file is the old or the new one as a whole, the
// settings file is whole with the exit's keys all old or all new, and what the kill
// left beside the files goes at the next start.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/board/Autosave.h"
#include "app/core/ResultListFile.h"
#include "app/core/SaveLeftovers.h"
#include "app/core/SettingsFile.h"
#include "app/core/SoundBoardFile.h"
#include "app/main/Navigation.h"
#include "app/windows/ExitSave.h"
#include "app/online/ResultRows.h"
#include "app/settings/StartupConfig.h"
#include "app/support/MainWindowScene.h"
#include "platform/kernel/files.h"
#include "support/KillAtSystemCall.h"

namespace sonivex {
namespace {

class ExitSaveInterruptedTest : public testing::MainWindowScene {
protected:
    std::string boardPath() const { return runDirectory() + std::string(kSoundBoardFileName); }
    std::string resultsPath() const { return runDirectory() + std::string(kResultListFileName); }
    std::set<std::string> names() const {
        std::set<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(runDirectory()))
            found.insert(entry.path().filename().string());
        return found;
    }
    // The list files' bytes and the exit keys' values as saved now.
    struct Saved {
        std::optional<std::string> board, results;
        std::map<std::string, std::string> keys;
    };
    Saved saved() const {
        Saved now{platform::readWholeFile(boardPath()), platform::readWholeFile(resultsPath()), {}};
        for (const SettingsKey& key : {settings::kCurrentCategory, settings::kExitPage, settings::kSoundFolder})
            now.keys[std::string(key.section) + "/" + std::string(key.key)] = appSettings().read(key);
        return now;
    }
    void restore(const Saved& files, const std::string& settingsBytes) const {
        ASSERT_TRUE(platform::writeWholeFile(boardPath(), *files.board));
        ASSERT_TRUE(platform::writeWholeFile(resultsPath(), *files.results));
        ASSERT_TRUE(platform::writeWholeFile(settingsPath(), settingsBytes));
    }
};

TEST_F(ExitSaveInterruptedTest, AKillAtAnySystemCallLeavesEveryFileOldOrNew) {
    const ResultRowPictures pictures = ResultRowPictures::load();
    g().values.currentCategory = 1;
    showNavigationPage(2);
    addResultRow({"1", "旧音效", "http://old.test/1.mp3"}, pictures);
    markFilesChanged(SAVED_ALL);  // as the commands that change them mark them
    saveBeforeExit();
    const Saved before = saved();
    const std::string settingsBefore = platform::readWholeFile(settingsPath()).value_or("");
    ASSERT_TRUE(before.board && before.results && !settingsBefore.empty());

    g().values.currentCategory = 2;
    showNavigationPage(3);
    for (int n = 2; n <= 40; ++n) addResultRow({std::to_string(n), "新音效", "http://new.test/x.mp3"}, pictures);
    g().soundGroupList.insertGroup("新分类");
    markFilesChanged(SAVED_ALL);
    const auto save = [] {
        saveBeforeExit();
        return true;
    };
    ASSERT_EQ(sxtest::runAndKillAt(save, 1 << 30), sxtest::KillOutcome::Finished);
    const Saved after = saved();
    ASSERT_TRUE(after.board != before.board && after.results != before.results);
    ASSERT_NE(after.keys, before.keys);
    restore(before, settingsBefore);
    const std::set<std::string> files = names();

    sxtest::KillOutcome outcome = sxtest::KillOutcome::Killed;
    int stop = 0;
    for (; outcome == sxtest::KillOutcome::Killed; ++stop) {
        outcome = sxtest::runAndKillAt(save, stop);
        ASSERT_NE(outcome, sxtest::KillOutcome::Failed) << "stop " << stop;
        const Saved now = saved();
        EXPECT_TRUE(now.board == before.board || now.board == after.board) << "stop " << stop;
        EXPECT_TRUE(now.results == before.results || now.results == after.results) << "stop " << stop;
        // The exit's keys are one replacement of the settings file: never some old, some new.
        EXPECT_TRUE(now.keys == before.keys || now.keys == after.keys) << "stop " << stop;
        removeSaveLeftovers(runDirectory(), platform::executablePath());
        ASSERT_EQ(names(), files) << "stop " << stop << ": only the program's files are left";
        restore(before, settingsBefore);
    }
    EXPECT_EQ(outcome, sxtest::KillOutcome::Finished);
    EXPECT_GT(stop, 20) << "the kills went through the save's system calls";
}

}  // namespace
}  // namespace sonivex
