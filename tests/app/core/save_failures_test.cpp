// A file that cannot be saved is told once, naming the file and the system's reason, and
// told again only after a save of it went through; a read-only file is named as such.
#include "app/core/SaveFailures.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/kernel/files.h"
#include "platform/kernel/temp_folder.h"

namespace sonivex {
namespace {

class SaveFailuresTest : public ::testing::Test {
protected:
    void SetUp() override {
        forgetSaveFailuresForTesting();
        setSaveFailureNotice([this] { ++notices; });
    }
    void TearDown() override {
        setSaveFailureNotice(nullptr);
        forgetSaveFailuresForTesting();
    }
    testutil::TempFolder folder;
    int notices = 0;
};

TEST_F(SaveFailuresTest, AFailingFileIsToldOnceUntilASaveGoesThrough) {
    const std::string board = folder.path() + "\\datlieb1.dll";
    const std::string shown = folder.path() + "/datlieb1.dll: " + std::strerror(ENOSPC);

    noteFileSave(board, false, ENOSPC);
    EXPECT_EQ(notices, 1);
    EXPECT_TRUE(fileSaveFailing(board));
    EXPECT_EQ(takeUntoldSaveFailures(), std::vector<std::string>{shown});
    // The retries fail too: nothing new to tell.
    noteFileSave(board, false, ENOSPC);
    noteFileSave(board, false, ENOSPC);
    EXPECT_EQ(notices, 1);
    EXPECT_TRUE(takeUntoldSaveFailures().empty());
    EXPECT_EQ(failingSaves({board}), std::vector<std::string>{shown}) << "the exit names it all the same";
    EXPECT_TRUE(failingSaves({folder.path() + "\\qvdat.dll"}).empty()) << "the exit names only its own files";

    noteFileSave(board, true);
    EXPECT_FALSE(fileSaveFailing(board));
    EXPECT_TRUE(failingSaves({board}).empty());
    noteFileSave(board, false, EROFS);
    EXPECT_EQ(notices, 2) << "a new failure after a save that went through";
    EXPECT_EQ(takeUntoldSaveFailures(), std::vector<std::string>{folder.path() + "/datlieb1.dll: " + std::strerror(EROFS)});
}

// Two files failing before the box shows are one box, in the order they failed; a file told
// before is not named again among them.
TEST_F(SaveFailuresTest, FailuresNotToldYetShareOneBox) {
    const std::string settings = folder.path() + "\\qvdat.dll";
    const std::string results = folder.path() + "/datlieb2.dll";
    noteFileSave(settings, false, ENOSPC);
    ASSERT_EQ(takeUntoldSaveFailures().size(), 1u);
    noteFileSave(results, false, EIO);
    noteFileSave(settings, false, ENOSPC);
    noteFileSave(folder.path() + "/datlieb1.dll", false, EDQUOT);
    EXPECT_EQ(takeUntoldSaveFailures(), (std::vector<std::string>{results + ": " + std::strerror(EIO),
                                                                  folder.path() + "/datlieb1.dll: " + std::strerror(EDQUOT)}));
    const std::vector<std::string> all = failingSaves({settings, results, folder.path() + "/datlieb1.dll"});
    ASSERT_EQ(all.size(), 3u);
    const std::string message = saveFailureMessage(all, false);
    EXPECT_EQ(message.find("以下文件未能保存:\n" + folder.path() + "/qvdat.dll: "), 0u) << message;
    EXPECT_NE(message.find("下次更改或退出时会再次保存"), std::string::npos) << message;
    EXPECT_NE(saveFailureMessage(all, true).find("程序退出后,这些更改将会丢失"), std::string::npos);
}

// A file the user made read-only is named as such, whatever error the write gave.
TEST_F(SaveFailuresTest, AReadOnlyFileIsNamedAsSuch) {
    const std::string board = folder.path() + "/datlieb1.dll";
    ASSERT_TRUE(platform::writeWholeFile(board, "stored"));
    ASSERT_EQ(::chmod(board.c_str(), 0444), 0);
    ASSERT_FALSE(platform::writeWholeFile(board, "changed"));
    noteFileSave(board, false);
    EXPECT_EQ(takeUntoldSaveFailures(), std::vector<std::string>{board + ": 文件是只读的,程序不会替换它"});
}

// A copy made once is told like a save and then forgotten; nothing writes it again, so the
// exit does not name it.
TEST_F(SaveFailuresTest, ACopyFailureIsForgottenOnceTold) {
    const std::string sounds = folder.path() + "/mp3cf";
    noteCopyFailure(sounds, ENOSPC);
    EXPECT_EQ(notices, 1);
    EXPECT_TRUE(failingSaves({sounds}).empty()) << "the exit names a copy";
    EXPECT_EQ(takeUntoldSaveFailures(), std::vector<std::string>{sounds + ": " + std::strerror(ENOSPC)});
    EXPECT_TRUE(takeUntoldSaveFailures().empty());
    EXPECT_FALSE(fileSaveFailing(sounds));
}

// The box of a copy that failed (the sound folder refused at the start) says no change of
// the user's waits: nothing is kept or tried again. Told with a save that failed, each line
// stands under its own words; a save's box alone keeps its own.
TEST_F(SaveFailuresTest, ACopysBoxPromisesNoLaterSave) {
    const std::string sounds = folder.path() + "/mp3cf";
    const std::string board = folder.path() + "/datlieb1.dll";
    const std::string kept = "你的更改仍保留在程序中,下次更改或退出时会再次保存。";
    const std::string notKept = "这不是你的更改:程序没有保留它,本次运行中也不会自己再试。";
    const std::string soundsLine = sounds + ": " + std::strerror(EACCES);
    const std::string boardLine = board + ": " + std::strerror(ENOSPC);

    noteCopyFailure(sounds, EACCES);
    std::vector<std::string> lines = takeUntoldSaveFailures();
    ASSERT_EQ(lines, std::vector<std::string>{soundsLine});
    EXPECT_EQ(saveFailureMessage(lines, false), "以下位置未能写入:\n" + soundsLine + "\n" + notKept);

    noteCopyFailure(sounds, EACCES);
    noteFileSave(board, false, ENOSPC);
    lines = takeUntoldSaveFailures();
    ASSERT_EQ(lines, (std::vector<std::string>{soundsLine, boardLine}));
    EXPECT_EQ(saveFailureMessage(lines, false),
              "以下文件未能保存:\n" + boardLine + "\n" + kept + "\n以下位置未能写入:\n" + soundsLine + "\n" + notKept);
    EXPECT_EQ(saveFailureMessage({boardLine}, false), "以下文件未能保存:\n" + boardLine + "\n" + kept);
}

// A file that cannot be read is told once, in its own box, until a read of it succeeds; a
// file that is not there is none; it is no failed save, which the exit would name.
TEST_F(SaveFailuresTest, ARefusedReadIsToldOnceInItsOwnBoxUntilAReadSucceeds) {
    const std::string board = folder.path() + "\\datlieb1.dll";
    const std::string shown = folder.path() + "/datlieb1.dll: " + std::strerror(EACCES);

    noteFileRead(folder.path() + "\\missing.dll", false, ENOENT);
    EXPECT_EQ(notices, 0);
    noteFileRead(board, false, EACCES);
    noteFileRead(board, false, EACCES);
    EXPECT_EQ(notices, 1);
    EXPECT_TRUE(hasUntoldSaveFailures());
    EXPECT_TRUE(takeUntoldSaveFailures().empty());
    EXPECT_FALSE(fileSaveFailing(board));
    EXPECT_EQ(takeUntoldRefusedReads(), std::vector<std::string>{shown});
    EXPECT_EQ(refusedReadMessage({shown}), "以下文件未能读取,程序没有载入它们,也不会替换它们:\n" + shown);
    EXPECT_FALSE(hasUntoldSaveFailures());
    noteFileRead(board, false, EACCES);
    EXPECT_EQ(notices, 1) << "told twice";
    EXPECT_TRUE(failingSaves({board}).empty()) << "no save of the exit failed";

    noteFileRead(board, true);
    noteFileRead(board, false, EIO);
    EXPECT_EQ(notices, 2) << "a new refusal after a read that went through";
    EXPECT_EQ(takeUntoldRefusedReads(), std::vector<std::string>{folder.path() + "/datlieb1.dll: " + std::strerror(EIO)});
}

// Something at a list file's name that is no file (a FIFO, a folder) is a refused read told
// as such, whatever error number the refusal came with: one of an earlier call (no file
// there) told nothing, and the board started empty without a word.
TEST_F(SaveFailuresTest, SomethingThatIsNoFileAtTheNameIsARefusedRead) {
    const std::string fifo = folder.path() + "/datlieb1.dll";
    const std::string sub = folder.path() + "/datlieb2.dll";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_TRUE(platform::createFolder(sub));
    for (const int error : {ENOENT, EINVAL}) {
        SCOPED_TRACE(std::strerror(error));
        forgetSaveFailuresForTesting();
        notices = 0;
        noteFileRead(fifo, false, error);
        noteFileRead(sub, false, error);
        EXPECT_EQ(notices, 2);
        EXPECT_EQ(takeUntoldRefusedReads(),
                  (std::vector<std::string>{fifo + ": 这不是普通文件(如管道或设备),程序不会读取它",
                                            sub + ": 这不是普通文件(如管道或设备),程序不会读取它"}));
    }
    noteFileRead(folder.path() + "/qvdat.dll", false, ENOENT);
    EXPECT_EQ(notices, 2) << "a file that is not there was told";
}

}  // namespace
}  // namespace sonivex
