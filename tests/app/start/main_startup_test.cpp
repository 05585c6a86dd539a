// The start-up's single-instance check across real processes (a second start gives way at
// once with exit code 0; a killed holder blocks nothing; a lock that cannot be made ends
// the start with its reason) and the per-user data folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "app/core/DataFolderLock.h"
#include "app/frame/AppLook.h"
#include "app/start/MainStartup.h"
#include "app/settings/StartupConfig.h"
#include "platform/kernel/folders.h"
#include "platform/kernel/instancelock.h"
#include "platform/kernel/process.h"
#include "platform/kernel/profile.h"
#include "support/EnvVar.h"

namespace sonivex {
namespace {

namespace fs = std::filesystem;

using ScopedEnv = testutil::EnvVar;

class MainStartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("sx-startup-" + std::to_string(::getpid()));
        fs::create_directories(root_ / "runtime");
        ::chmod((root_ / "runtime").c_str(), 0700);
        runtime_ = std::make_unique<ScopedEnv>("XDG_RUNTIME_DIR", (root_ / "runtime").string());
        // The data folder, which the lock guards.
        fs::create_directories(root_ / "run");
        ::chmod((root_ / "run").c_str(), 0700);
        platform::setRunDirectory((root_ / "run").string());
        cwd_ = fs::current_path();
    }
    void TearDown() override {
        releaseSingleInstance();
        platform::setRunDirectory("");
        fs::current_path(cwd_);
        runtime_.reset();
        fs::remove_all(root_);
    }

    const std::string name_ = "SonivexTest";
    fs::path root_;
    fs::path cwd_;
    std::unique_ptr<ScopedEnv> runtime_;
};

// A child process that runs the check and reports how it ended: its exit code, or 99 when
// the check returned and the start would have gone on.
// "At once": the lock's short wait and the exit. A sanitizer build also checks the whole
// forked test process for leaks on its way out, which alone can take a second on a busy
// machine.
#if defined(__SANITIZE_ADDRESS__)
constexpr long kGivesWayWithinMs = 5000;
#else
constexpr long kGivesWayWithinMs = 1000;
#endif

// What the child wrote to its standard error goes to `errors` when given; `eachTurn` runs in
// each turn of the running instance's loop.
int secondStart(const std::string& name, long* elapsedMs, const fs::path& errors = {},
                const std::function<void()>& eachTurn = nullptr) {
    const auto started = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        if (!errors.empty() && !std::freopen(errors.c_str(), "w", stderr)) ::_exit(98);
        // A new start holds nothing: drop the copy of the parent's lock that fork gave
        // (the parent's own hold stays, as its descriptor still refers to the lock).
        releaseSingleInstance();
        ensureSingleInstance(name);
        ::_exit(99);
    }
    // The running instance answers the call meanwhile, as its loop does.
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        takeLaterStartCalls(nullptr);
        if (eachTurn) eachTurn();
        ::usleep(5000);
    }
    *elapsedMs = static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(MainStartupTest, ASecondStartGivesWayAtOnceWithExitCodeZero) {
    ASSERT_TRUE(acquireSingleInstance(name_));
    std::string failure;
    ASSERT_GE(openLaterStartsChannel(failure), 0) << failure;
    long elapsed = 0;
    EXPECT_EQ(secondStart(name_, &elapsed), 0);
    EXPECT_GE(elapsed, kInstanceLockWaitMs);
    EXPECT_LT(elapsed, kGivesWayWithinMs);
    EXPECT_TRUE(acquireSingleInstance(name_)) << "the running instance keeps its lock";
    EXPECT_TRUE(platform::InstanceLock(name_).heldElsewhere());

    releaseSingleInstance();
    EXPECT_EQ(secondStart(name_, &elapsed), 99) << "with no instance running the start goes on";
}

// A start made while the running instance ends (its exit's box may stand for long) is told
// so: it neither gives way to an instance about to be gone nor gives up, but waits and goes
// on as the board once the instance has ended and its lock is free.
TEST_F(MainStartupTest, AStartMadeWhileTheInstanceEndsGoesOnOnceItHasEnded) {
    ASSERT_TRUE(acquireSingleInstance(name_));
    std::string failure;
    ASSERT_GE(openLaterStartsChannel(failure), 0) << failure;
    tellLaterStartsBoardEnds();
    const fs::path errors = root_ / "later.err";
    const auto told = [&] {
        std::ifstream in(errors);
        return std::string(std::istreambuf_iterator<char>(in), {}).find("the board is ending: waiting for it to end") !=
               std::string::npos;
    };
    long elapsed = 0;
    bool wasTold = false;
    const int status = secondStart(name_, &elapsed, errors, [&] {
        if (wasTold || !(wasTold = told())) return;
        EXPECT_TRUE(platform::InstanceLock(name_).heldElsewhere()) << "the instance's lock went before its end";
        releaseSingleInstance();  // the instance has ended
    });
    EXPECT_TRUE(wasTold) << "the start was not told that the instance ends";
    EXPECT_EQ(status, 99) << "the start did not go on as the board";
}

TEST_F(MainStartupTest, AKilledInstanceDoesNotBlockTheNextStart) {
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        const char held = acquireSingleInstance(name_) ? 'y' : 'n';
        (void)!::write(pipeFds[1], &held, 1);
        for (;;) ::pause();
    }
    char held = 0;
    ASSERT_EQ(::read(pipeFds[0], &held, 1), 1);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    EXPECT_EQ(held, 'y');
    EXPECT_FALSE(acquireSingleInstance(name_));
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    EXPECT_TRUE(acquireSingleInstance(name_));
}

// A start that can have no lock does not run beside an instance it cannot see: it says why
// and ends with code 1, whether the lock's name is taken by a folder or by a link that another
// user may have put in a data folder everyone can write.
TEST_F(MainStartupTest, AStartWithoutALockSaysWhyAndEnds) {
    const struct {
        const char* name;
        std::function<void()> plant;
        const char* reason;
    } rows[] = {
        {"a folder at the lock's name", [&] { fs::create_directories(root_ / "run" / (name_ + ".lock")); },
         "cannot be opened"},
        {"a link at the lock's name in a data folder others can write",
         [&] {
             fs::remove(root_ / "run" / (name_ + ".lock"));
             ::chmod((root_ / "run").c_str(), 0777);
             fs::create_symlink(root_ / "elsewhere", root_ / "run" / (name_ + ".lock"));
         },
         "is a link, not a file of this user's"},
    };
    for (const auto& row : rows) {
        row.plant();
        long elapsed = 0;
        EXPECT_EQ(secondStart(name_, &elapsed, root_ / "errors.txt"), 1) << row.name;
        std::ifstream in(root_ / "errors.txt");
        const std::string errors((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(errors.find("single-instance lock"), std::string::npos) << row.name << ": " << errors;
        EXPECT_NE(errors.find(row.reason), std::string::npos) << row.name << ": " << errors;
    }
}

TEST_F(MainStartupTest, TheDataFolderIsMadeAndBecomesTheRunDirectory) {
    const ScopedEnv home("HOME", (root_ / "home").string());
    const struct {
        const char* name;
        std::string dataHome;
        fs::path expected;
    } rows[] = {
        {"data home set", (root_ / "data").string(), root_ / "data" / "sonivex"},
        {"trailing separator", (root_ / "data2").string() + "/", root_ / "data2" / "sonivex"},
        {"relative data home", "relative/data", root_ / "home" / ".local" / "share" / "sonivex"},
        {"empty data home", "", root_ / "home" / ".local" / "share" / "sonivex"},
    };
    for (const auto& row : rows) {
        const ScopedEnv dataHome("XDG_DATA_HOME", row.dataHome);
        const std::string folder = prepareDataFolder();
        EXPECT_EQ(folder, row.expected.string()) << row.name;
        EXPECT_TRUE(fs::is_directory(row.expected)) << row.name;
        EXPECT_EQ(platform::runDirectory(), row.expected.string()) << row.name;
        EXPECT_EQ(fs::current_path(), row.expected) << row.name;
        EXPECT_EQ(prepareDataFolder(), folder) << row.name << ": a later start finds it";
    }
}

TEST_F(MainStartupTest, AFolderThatCannotBeMadeLeavesTheRunDirectory) {
    const std::string before = platform::runDirectory();
    std::ofstream(root_ / "file") << "x";
    const ScopedEnv dataHome("XDG_DATA_HOME", (root_ / "file").string());
    EXPECT_EQ(prepareDataFolder(), "");
    EXPECT_EQ(platform::runDirectory(), before);
}

TEST(SkinColourSetting, TheStoredNumberOrTheDefaultSkin) {
    const struct {
        const char* stored;
        std::uint32_t colour;
    } rows[] = {
        {"", 0xF25845},         {"255", 0x0000FF},         {"15882309", 0xF25845}, {"+4096", 0x001000},
        {"12abc", 12},          {"abc", 0xF25845},         {"-1", 0xF25845},       {"16777215", 0xFFFFFF},
        {"16777216", 0xF25845}, {"99999999999999999999", 0xF25845},
    };
    for (const auto& row : rows) EXPECT_EQ(parseSkinColour(row.stored).value, row.colour) << row.stored;
}

TEST_F(MainStartupTest, SettingsGiveTheSkinAndTheSoundFolderOrTheirDefaults) {
    const std::string run = (root_ / "run").string();
    fs::create_directories(run);
    platform::setRunDirectory(run);
    const std::string settings = run + "\\qvdat.dll";
    const struct {
        const char* name;
        const char* skin;    // nullptr: no key
        const char* folder;  // nullptr: no key
        std::uint32_t colour;
        std::string soundFolder;
    } rows[] = {
        {"empty skin, no folder", "", nullptr, 0xF25845, run + "/mp3cf/"},
        {"red skin, stored folder", "255", "D:\\音效\\", 0x0000FF, "D:/音效/"},
        {"no skin, empty folder", nullptr, "", 0xF25845, run + "/mp3cf/"},
    };
    for (const auto& row : rows) {
        fs::remove(root_ / "run" / "qvdat.dll");
        platform::WritePrivateProfileString("other", "x", "1", settings);
        if (row.skin) platform::WritePrivateProfileString("ysz", "zhi", row.skin, settings);
        if (row.folder) platform::WritePrivateProfileString("yinxiao", "mulu", row.folder, settings);
        appLook() = AppLook{};
        appLook().skinColour = platform::ColorRef(1);
        loadStartupSettings();
        EXPECT_EQ(startupConfig().settingsPath, settings) << row.name;
        EXPECT_EQ(appLook().skinColour.value, row.colour) << row.name;
        EXPECT_EQ(startupConfig().soundFolder, row.soundFolder) << row.name;
        EXPECT_EQ(appLook().textColour.value, 0x515151u) << row.name;
    }
    appLook() = AppLook{};
}

}  // namespace
}  // namespace sonivex
