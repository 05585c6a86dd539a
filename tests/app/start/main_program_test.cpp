// The built program itself on the headless back end: its data folder in the user's data
// home, one instance at a time (a second start gives way at once with exit code 0), and a
// signal ends it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel/folders.h"
#include "platform/kernel/instancelock.h"
#include "platform/kernel/process.h"
#include "support/EnvVar.h"

namespace sonivex {
namespace {

namespace fs = std::filesystem;

class MainProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("sx-program-" + std::to_string(::getpid()));
        fs::create_directories(root_ / "runtime");
        ::chmod((root_ / "runtime").c_str(), 0700);
        runtime_ = std::make_unique<testutil::EnvVar>("XDG_RUNTIME_DIR", (root_ / "runtime").string());
    }
    void TearDown() override {
        for (pid_t pid : started_) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        runtime_.reset();
        fs::remove_all(root_);
    }

    // Starts the program with no display named (the headless back end) and its own data home.
    pid_t start() {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::unsetenv("DISPLAY");
            ::setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
            ::setenv("SDL_AUDIODRIVER", "dummy", 1);
            ::execl(SX_PROGRAM_PATH, SX_PROGRAM_PATH, static_cast<char*>(nullptr));
            ::_exit(127);
        }
        if (pid > 0) started_.push_back(pid);
        return pid;
    }
    // Waits for the process to end, for up to limitMs; its wait status, or -1 when it still runs.
    int waitFor(pid_t pid, int limitMs, int* elapsedMs = nullptr) {
        for (int waited = 0; waited <= limitMs; waited += 10) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                std::erase(started_, pid);
                if (elapsedMs) *elapsedMs = waited;
                return status;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }
    // Whether the condition comes true within limitMs.
    static bool comesTrue(const std::function<bool()>& condition, int limitMs) {
        for (int waited = 0; waited <= limitMs; waited += 20) {
            if (condition()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    // Whether a start on the program's data folder finds the lock held.
    bool instanceHoldsTheLock() {
        const fs::path data = root_ / "data" / "sonivex";
        if (!fs::is_directory(data)) return false;
        platform::setRunDirectory(data.string());
        const bool held = platform::InstanceLock("Sonivex").heldElsewhere();
        platform::setRunDirectory("");
        return held;
    }
    // Whether the process has its own handler for the signal (its start has come that far).
    static bool catches(pid_t pid, int signal) {
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1;
        return false;
    }

    fs::path root_;
    std::unique_ptr<testutil::EnvVar> runtime_;
    std::vector<pid_t> started_;
};

TEST_F(MainProgramTest, ASecondStartEndsAtOnceWithCodeZeroAndTheFirstRunsOn) {
    const pid_t first = start();
    ASSERT_GT(first, 0);
    ASSERT_TRUE(comesTrue([this] { return instanceHoldsTheLock(); }, 20000))
        << "the first start made its data folder and took the lock";

    const pid_t second = start();
    ASSERT_GT(second, 0);
    int elapsedMs = 0;
    const int status = waitFor(second, 5000, &elapsedMs);
    ASSERT_NE(status, -1) << "the second start did not end";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // About a second at most: the bound leaves room for a loaded machine and a sanitizer build.
    EXPECT_LT(elapsedMs, 3000) << "it gives way at once";

    EXPECT_EQ(waitFor(first, 100), -1) << "the first instance is not disturbed";
    // A signal that comes before the start has put its exit road in place ends it as the
    // system's default does: the test's signal waits for that point.
    ASSERT_TRUE(comesTrue([first] { return catches(first, SIGTERM); }, 20000)) << "the start never took SIGTERM";
    ASSERT_EQ(::kill(first, SIGTERM), 0);
    const int firstStatus = waitFor(first, 5000);
    ASSERT_NE(firstStatus, -1) << "a termination signal ends the program";
    EXPECT_TRUE(WIFEXITED(firstStatus) && WEXITSTATUS(firstStatus) == 0) << "through its own exit road";
}

}  // namespace
}  // namespace sonivex
