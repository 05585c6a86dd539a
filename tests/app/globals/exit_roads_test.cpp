// The program's own exit with workers still running: the settings and list files are
// written whole and the process ends at once with code 0, however the workers stand (one
// waits on the network and never looks at its stop flag, one keeps replacing a file), and
// no thread object's end calls std::terminate.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "app/core/SoundBoardFile.h"
#include "app/windows/ExitSave.h"
#include "app/main/MainWindowState.h"
#include "app/support/MainWindowScene.h"
#include "app/board/ListFiles.h"
#include "base/Threads.h"
#include "platform/kernel/files.h"

namespace sonivex {
namespace {

using sonivex::testing::MainWindowScene;

class ExitRoadsTest : public MainWindowScene {};

TEST_F(ExitRoadsTest, TheOwnExitWithRunningWorkersEndsPromptlyWithCompleteFiles) {
    const int categories = g().soundGroupList.getGroupCount();
    ASSERT_GT(categories, 0);
    const std::string workerFile = runDirectory() + "\\worker.bin";
    const std::string whole(1 << 20, 'w');
    ASSERT_TRUE(platform::writeWholeFile(workerFile, whole));

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        static std::atomic<int> running{0};
        static std::string payload;
        payload = whole;
        startThread([](std::intptr_t) -> std::intptr_t {
            ++running;
            for (;;) std::this_thread::sleep_for(std::chrono::milliseconds(5));  // a read that never returns
        }, 0);
        static std::string target;
        target = workerFile;
        startThread([](std::intptr_t) -> std::intptr_t {
            ++running;
            for (;;) platform::writeWholeFile(target, payload);
        }, 0);
        while (running < 2) std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        saveAndExit();
        ::_exit(99);  // saveAndExit returned: no exit took place
    }
    // The first worker never ends: an exit that waited for it would never end either, so the
    // bound only keeps a failing run from hanging and can be as wide as a loaded machine needs.
    int status = 0;
    bool ended = false;
    for (int waited = 0; waited < 60000 && !ended; waited += 10) {
        ended = ::waitpid(child, &status, WNOHANG) == child;
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!ended) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
    ASSERT_TRUE(ended) << "the exit waited for its workers";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);

    const SoundBoardParse board = readSoundBoardFile(soundBoardFilePath());
    EXPECT_TRUE(board.skipped.empty());
    EXPECT_EQ(static_cast<int>(board.categories.size()), categories);
    EXPECT_FALSE(readSetting("yinxia0", "fenlei").empty());
    EXPECT_EQ(platform::readWholeFile(workerFile).value_or(""), whole) << "the worker's file was left half written";
}

}  // namespace
}  // namespace sonivex
