#include "platform/kernel/folders.h"
#include "platform/kernel/process.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "platform/kernel/temp_folder.h"
#include "support/EnvVar.h"

namespace platform {
namespace {

using testutil::EnvVar;

TEST(InstanceLock, SecondHolderIsRefusedUntilTheFirstGoes) {
    testutil::TempFolder runtime;
    EnvVar xdg("XDG_RUNTIME_DIR", runtime.path());
    auto first = std::make_unique<InstanceLock>("声效板/x");
    ASSERT_TRUE(first->acquired());
    EXPECT_EQ(first->path().rfind(runtime.path() + "/", 0), 0u);
    EXPECT_EQ(first->path().find('/', runtime.path().size() + 1), std::string::npos);  // one file name
    InstanceLock second("声效板/x");
    EXPECT_FALSE(second.acquired());
    first.reset();
    EXPECT_TRUE(InstanceLock("声效板/x").acquired());
}

TEST(InstanceLock, FallsBackToTmpWithTheUserId) {
    EnvVar xdg("XDG_RUNTIME_DIR", "");
    InstanceLock lock("sxtest-lock");
    EXPECT_TRUE(lock.acquired());
    EXPECT_EQ(lock.path(), "/tmp/sxtest-lock-" + std::to_string(::getuid()) + ".lock");
    ::unlink(lock.path().c_str());
}

// A later start calls the holder through the channel beside the lock: the holder sees the
// call, the caller its answer; with no holder listening, or a file of that name that is not
// the user's socket, the call reaches nobody and no channel is made over it.
TEST(InstanceLock, ALaterStartCallsTheHolder) {
    testutil::TempFolder runtime;
    EnvVar xdg("XDG_RUNTIME_DIR", runtime.path());
    EXPECT_FALSE(InstanceLock::callHolder("sxcall", 100)) << "nobody holds the lock";
    {
        InstanceLock holder("sxcall");
        ASSERT_TRUE(holder.acquired());
        EXPECT_FALSE(InstanceLock::callHolder("sxcall", 100)) << "no channel yet";
        EXPECT_EQ(InstanceLock("sxcall").callChannel(), -1) << "only the holder opens the channel";
        ASSERT_GE(holder.callChannel(), 0);
        EXPECT_FALSE(holder.takeCalls()) << "no call yet";
        // The caller waits for its answer while the holder takes the call.
        const pid_t caller = ::fork();
        if (caller == 0) ::_exit(InstanceLock::callHolder("sxcall", 5000) ? 0 : 1);
        bool called = false;
        for (int n = 0; n < 500 && !called; ++n) {
            called = holder.takeCalls();
            if (!called) ::usleep(10000);
        }
        EXPECT_TRUE(called);
        int status = 0;
        ASSERT_EQ(::waitpid(caller, &status, 0), caller);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the caller got no answer";
    }
    EXPECT_FALSE(std::ifstream(runtime.path() + "/sxcall.call").good()) << "the channel outlived its holder";
    std::ofstream(runtime.path() + "/sxcall.call") << "not a socket";
    InstanceLock holder("sxcall");
    EXPECT_EQ(holder.callChannel(), -1);
    EXPECT_FALSE(InstanceLock::callHolder("sxcall", 100));
}

TEST(Heap, BlocksAreZeroedAndLimitsFail) {
    EXPECT_EQ(heapAlloc(0), nullptr);
    auto* block = static_cast<unsigned char*>(heapAlloc(64));
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(std::all_of(block, block + 64, [](unsigned char b) { return b == 0; }));
    heapFree(block);
    setHeapLimitForTesting(16);
    EXPECT_EQ(heapAlloc(17), nullptr);
    setHeapLimitForTesting(0);
}

// The VmFlags of the mapping that holds an address ("hg": large pages asked for, "nh": not).
std::string mappingFlags(const void* at) {
    std::ifstream maps("/proc/self/smaps");
    const auto address = reinterpret_cast<std::uintptr_t>(at);
    bool inside = false;
    for (std::string line; std::getline(maps, line);) {
        unsigned long from = 0, to = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx ", &from, &to) == 2) inside = address >= from && address < to;
        if (inside && line.starts_with("VmFlags:")) return line + " ";
    }
    return {};
}

bool largePagesOnRequest() {
    std::ifstream mode("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string text;
    std::getline(mode, text);
    return text.find("[madvise]") != std::string::npos || text.find("[always]") != std::string::npos;
}

long minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// In a process of its own (the test run again alone), as the program starts: a dozen
// window-sized pictures are taken from the start heap, which asks for large pages, and fault
// in far fewer times than they have pages; freed and taken again they fault no more; the
// first heap compaction ends the large pages.
TEST(Heap, TheStartHeapHoldsPicturesInLargePages) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers keep a heap of their own";
#endif
    // A kernel built without large pages refuses the request, and the start heap is not made.
    if (!std::filesystem::exists("/sys/kernel/mm/transparent_hugepage/enabled")) GTEST_SKIP() << "no large pages here";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    constexpr std::size_t kPictures = 12, kPicture = 650 * 520 * 4, kPage = 4096;
    constexpr std::size_t kPages = kPictures * ((kPicture + kPage - 1) / kPage);
    const auto fail = [](const char* what) {
        std::fprintf(stderr, "failed: %s\n", what);
        std::exit(1);
    };
    // Faults of one round of pictures taken, drawn whole, read back and freed.
    const auto drawPictures = [&](const HeapRange& heap, int value) {
        const long before = minorFaults();
        std::vector<unsigned char*> pictures;
        for (std::size_t n = 0; n < kPictures; ++n) {
            auto* picture = static_cast<unsigned char*>(std::malloc(kPicture));
            const auto at = reinterpret_cast<std::uintptr_t>(picture);
            const auto from = reinterpret_cast<std::uintptr_t>(heap.from);
            if (at < from || at + kPicture > from + heap.bytes) fail("a picture is not on the start heap");
            std::memset(picture, value, kPicture);
            pictures.push_back(picture);
        }
        // Read back, so that the compiler keeps the writes to blocks it sees freed.
        std::size_t sum = 0;
        for (unsigned char* picture : pictures)
            for (std::size_t i = 0; i < kPicture; i += kPage) sum += picture[i];
        if (sum != value * kPages) fail("a picture lost its pixels");
        for (unsigned char* picture : pictures) std::free(picture);
        return minorFaults() - before;
    };
    const auto run = [&] {
        prepareStartHeap();
        const HeapRange heap = startHeapRange();
        if (heap.bytes < kPictures * kPicture) fail("no start heap");
        if (mappingFlags(heap.from).find(" hg ") == std::string::npos) fail("no large pages asked for");
        if (largePagesOnRequest() && drawPictures(heap, 1) > static_cast<long>(kPages / 2)) fail("a page fault per page");
        if (drawPictures(heap, 2) > 16) fail("pictures made again faulted again");
        heapCompact();
        if (startHeapRange().bytes != 0) fail("the start heap outlived the compaction");
        if (mappingFlags(heap.from).find(" nh ") == std::string::npos) fail("large pages still asked for");
        std::exit(0);
    };
    EXPECT_EXIT(run(), testing::ExitedWithCode(0), "");
}

TEST(Process, ExitNowSkipsExitHandlers) {
    testutil::TempFolder dir;
    const std::string marker = dir / "marker";
    EXPECT_EXIT(
        {
            static std::string path;
            path = marker;
            std::atexit([] { std::ofstream(path) << "ran"; });
            exitProcessNow(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_FALSE(std::filesystem::exists(marker));
    EXPECT_FALSE(terminateProcess(0));
}

TEST(Folders, WellKnownFolders) {
    testutil::TempFolder home;
    EnvVar homeVar("HOME", home.path());
    EnvVar config("XDG_CONFIG_HOME", home / "cfg");
    EXPECT_EQ(desktopFolder(), home / "Desktop");
    std::filesystem::create_directories(home / "cfg");
    std::ofstream(home / "cfg/user-dirs.dirs") << "# x\nXDG_DESKTOP_DIR=\"$HOME/" << reinterpret_cast<const char*>(u8"桌面") << "\"\n";
    EXPECT_EQ(desktopFolder(), home.path() + "/桌面");
    {
        EnvVar tmp("TMPDIR", home.path());
        EXPECT_EQ(tempFolder(), home.path() + "/");
    }
    EXPECT_FALSE(runDirectory().empty());
    EXPECT_EQ(runDirectory() + "/" + executablePath().substr(runDirectory().size() + 1), executablePath());
    setRunDirectoryForTesting(home.path());
    EXPECT_EQ(runDirectory(), home.path());
    setRunDirectoryForTesting("");
    const std::string before = currentDirectory();
    ASSERT_TRUE(setCurrentDirectory(home.path() + "\\cfg"));
    EXPECT_EQ(currentDirectory(), home.path() + "/cfg");
    EXPECT_FALSE(setCurrentDirectory(home.path() + "\\missing"));
    ASSERT_TRUE(setCurrentDirectory(before));
}

// A process is waited for by its id; one that has ended but was not yet collected by its
// parent counts as ended, so a helper never waits out its time on a zombie.
TEST(Process, WaitForProcessEndSeesARunningAnExitedAndAnUncollectedChild) {
    const pid_t sleeper = ::fork();
    if (sleeper == 0) {
        ::usleep(300 * 1000);
        ::_exit(0);
    }
    ASSERT_GT(sleeper, 0);
    EXPECT_FALSE(waitForProcessEnd(sleeper, 50)) << "still sleeping";
    EXPECT_TRUE(waitForProcessEnd(sleeper, 5000)) << "ended, not yet collected";
    int status = 0;
    ::waitpid(sleeper, &status, 0);
    EXPECT_TRUE(waitForProcessEnd(sleeper, 0)) << "collected";
    EXPECT_FALSE(waitForProcessEnd(::getpid(), 0)) << "never waits for itself";
    EXPECT_FALSE(waitForProcessEnd(0, 0));
}

}  // namespace
}  // namespace platform
