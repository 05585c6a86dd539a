// The exit's save on a disk that has no room: the box that names what could not be written
// shows before the exit goes on, every file it failed to write named, one told while the
// program ran as well (what it holds is lost now); an exit whose files are written says
// nothing, nor one whose files the user made read-only while they hold what the board
// holds. An ending signal's exit says the same on the standard error and shows no box.
#include "app/windows/ExitSave.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/board/Autosave.h"
#include "app/core/DataFolderLock.h"
#include "app/core/ResultListFile.h"
#include "app/core/SaveFailures.h"
#include "app/core/SoundBoardFile.h"
#include "app/online/ResultRows.h"
#include "app/support/DialogAnswers.h"
#include "app/support/MainWindowScene.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/files.h"
#include "platform/kernel/instancelock.h"
#include "platform/kernel/paths.h"

namespace sonivex {
namespace {

class ExitSaveTest : public testing::MainWindowScene {
protected:
    void SetUp() override {
        forgetSaveFailuresForTesting();  // what tests before left untold
        MainWindowScene::SetUp();
        dialogs_.emplace();
    }
    void TearDown() override {
        platform::setFileCommitFailureForTesting(nullptr);
        dialogs_.reset();
        forgetSaveFailuresForTesting();
        MainWindowScene::TearDown();
    }
    void failFiles(std::set<std::string> names) {
        platform::setFileCommitFailureForTesting([names](const std::string& path) {
            for (const std::string& name : names)
                if (path.ends_with("/" + name)) return ENOSPC;
            return 0;
        });
    }
    std::string fullDiskLine(std::string_view name) const {
        return runDirectory() + std::string(name) + ": " + std::strerror(ENOSPC);
    }
    std::optional<testing::DialogAnswers> dialogs_;
};

TEST_F(ExitSaveTest, AnExitThatCannotWriteSaysSoBeforeItEnds) {
    failFiles({"datlieb1.dll"});
    g().soundGroupList.insertGroup("新分类");
    markFilesChanged(SAVED_BOARD);
    clock_->advance(kAutosaveDelayMs);
    pump();
    clock_->advance(10);
    pump();
    ASSERT_EQ(dialogs_->messages.size(), 1u) << "the failure while running was not told";

    failFiles({"datlieb1.dll", "datlieb2.dll"});
    addResultRow({"1", "掌声", "http://site.test/1.mp3"}, ResultRowPictures::load());
    markFilesChanged(SAVED_RESULTS);
    saveBeforeExit();
    ASSERT_EQ(dialogs_->messages.size(), 2u) << "the exit's failure was not told before it ended";
    EXPECT_EQ(dialogs_->messages[1],
              saveFailureMessage({fullDiskLine(kSoundBoardFileName), fullDiskLine(kResultListFileName)}, true));
    EXPECT_FALSE(platform::readWholeFile(runDirectory() + std::string(kSoundBoardFileName)).value_or("").find("新分类") != std::string::npos);

    platform::setFileCommitFailureForTesting(nullptr);
    saveBeforeExit();
    EXPECT_EQ(dialogs_->messages.size(), 2u) << "an exit whose files were written said something";
    EXPECT_TRUE(platform::readWholeFile(runDirectory() + std::string(kSoundBoardFileName)).value_or("").find("新分类") != std::string::npos);
}

TEST_F(ExitSaveTest, ReadOnlyFilesThatHoldTheBoardAreNoFailure) {
    g().soundGroupList.insertGroup("新分类");
    addResultRow({"1", "掌声", "http://site.test/1.mp3"}, ResultRowPictures::load());
    markFilesChanged(SAVED_ALL);
    saveBeforeExit();
    ASSERT_TRUE(dialogs_->messages.empty());
    std::vector<std::string> files;
    for (const std::string& file : {settingsPath(), runDirectory() + std::string(kSoundBoardFileName),
                                    runDirectory() + std::string(kResultListFileName)})
        files.push_back(platform::systemPath(file).value_or(file));
    for (const std::string& file : files) ASSERT_EQ(::chmod(file.c_str(), 0444), 0) << file;
    for (const ExitRoad road : {ExitRoad::Close, ExitRoad::EndSignal}) {
        ::testing::internal::CaptureStderr();
        saveBeforeExit(road);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        EXPECT_TRUE(dialogs_->messages.empty()) << "an exit with nothing changed told " << dialogs_->messages.front();
    }
    for (const std::string& file : files) ::chmod(file.c_str(), 0644);
}

TEST_F(ExitSaveTest, AnEndingSignalsExitNamesWhatItCouldNotWriteWithoutABox) {
    failFiles({"datlieb1.dll"});
    g().soundGroupList.insertGroup("新分类");
    markFilesChanged(SAVED_BOARD);
    ::testing::internal::CaptureStderr();
    saveBeforeExit(ExitRoad::EndSignal);
    const std::string errors = ::testing::internal::GetCapturedStderr();
    // The failure's notice asked for its box from the loop: it finds nothing left to tell.
    clock_->advance(10);
    pump();
    EXPECT_TRUE(dialogs_->messages.empty()) << "the ending signal's exit waits on a box";
    EXPECT_NE(errors.find(platform::gbkToUtf8(saveFailureMessage({fullDiskLine(kSoundBoardFileName)}, true))),
              std::string::npos)
        << errors;
}

// Another board took the data folder while this one ran: the exit names the files whose
// changes it holds and could not write, and only those. A command that marks every file to be
// saved (any menu's) changed no list by that alone.
struct TakenFolderCase {
    const char* name;
    std::function<void()> change;
    std::vector<std::string_view> lost;  // the files named
    bool autosavedFirst = true;           // the autosave met the taken folder before the exit
};

void PrintTo(const TakenFolderCase& row, std::ostream* out) { *out << row.name; }

constexpr std::string_view kSettings = "qvdat.dll", kResults = "datlieb2.dll", kBoard = "datlieb1.dll";

void addResult() { addResultRow({"1", "掌声", "http://site.test/1.mp3"}, ResultRowPictures::load()); }
void addCategory() { globals().soundGroupList.insertGroup("新分类"); }

const TakenFolderCase kTakenFolderCases[] = {
    {"ACommandThatChangedNothing", [] { markFilesChanged(SAVED_ALL); }, {}},
    {"AResultRow",
     [] {
         addResult();
         markFilesChanged(SAVED_RESULTS);
     },
     {kResults}},
    {"ACategory",
     [] {
         addCategory();
         markFilesChanged(SAVED_BOARD);
     },
     {kBoard}},
    {"ACategoryWithACommandThatMarksEveryFile",
     [] {
         addCategory();
         markFilesChanged(SAVED_ALL);
     },
     {kBoard}},
    {"TheCategoryShown",
     [] {
         addCategory();
         globals().values.currentCategory = 2;
         markFilesChanged(SAVED_ALL);
     },
     {kBoard, kSettings}},
    {"AResultRowJustBeforeTheExit",
     [] {
         addResult();
         markFilesChanged(SAVED_ALL);
     },
     {kResults},
     false},
    {"ACategoryJustBeforeTheExit",
     [] {
         addCategory();
         markFilesChanged(SAVED_ALL);
     },
     {kBoard},
     false},
};

class ExitSaveOnATakenFolderTest : public ExitSaveTest, public ::testing::WithParamInterface<TakenFolderCase> {
protected:
    void TearDown() override {
        releaseDataFolderLock();
        ExitSaveTest::TearDown();
    }
};

TEST_P(ExitSaveOnATakenFolderTest, NamesOnlyTheFilesWhoseChangesAreLost) {
    // What the start marked, and the exit's settings, are written while the board holds its
    // folder: the files hold the board.
    clock_->advance(kAutosaveDelayMs);
    pump();
    ASSERT_TRUE(appSettings().writeChanged(exitSettings()));
    auto lock = std::make_unique<platform::InstanceLock>("sxexittaken");
    ASSERT_TRUE(lock->acquired()) << lock->failure();
    const std::string lockPath = lock->path();
    holdDataFolderLock(std::move(lock));
    std::filesystem::remove(lockPath);
    const platform::InstanceLock other("sxexittaken");
    ASSERT_TRUE(other.acquired()) << other.failure();

    GetParam().change();
    if (GetParam().autosavedFirst) {
        clock_->advance(kAutosaveDelayMs);
        pump();
    }
    ::testing::internal::CaptureStderr();
    saveBeforeExit(ExitRoad::EndSignal);
    const std::string errors = ::testing::internal::GetCapturedStderr();
    for (const std::string_view name : {kSettings, kResults, kBoard}) {
        const std::string line = platform::gbkToUtf8(platform::toSlashes(runDirectory() + "/" + std::string(name)) +
                                                     ": " + kFolderTakenReason);
        const bool lost = std::find(GetParam().lost.begin(), GetParam().lost.end(), name) != GetParam().lost.end();
        EXPECT_EQ(errors.find(line) != std::string::npos, lost) << name << " in:\n" << errors;
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, ExitSaveOnATakenFolderTest, ::testing::ValuesIn(kTakenFolderCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sonivex
