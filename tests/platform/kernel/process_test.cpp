#include "platform/kernel/folders.h"
#include "platform/kernel/process.h"
#include "platform/kernel/usertime.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "platform/kernel/temp_folder.h"
#include "support/EnvVar.h"
#include "support/SmallFileSystem.h"

namespace platform {
namespace {

using testutil::EnvVar;

// A user's time written in digits: a 32-bit clock's value in 1 to 10 digits, else none.
TEST(UserTime, DigitsGiveATimeOfTheDesktopsClock) {
    const struct {
        const char* digits;
        std::uint32_t time;
    } rows[] = {{"1234", 1234},  {"0", 0},          {"0000000042", 42}, {"4294967295", 4294967295u},
                {"4294967296", 0}, {"00000000001", 0}, {"", 0},          {"12x", 0},
                {"-5", 0},         {" 7", 0}};
    for (const auto& row : rows) EXPECT_EQ(userTimeFromDigits(row.digits), row.time) << '"' << row.digits << '"';
}

// After survivePeerHangUps a write to a pipe nobody reads fails instead of ending the
// process, on any thread; a program it starts gets the signal's default action back.
TEST(Process, APeerThatHungUpEndsNoWriteYetStartedProgramsKeepTheSignal) {
    const pid_t writer = ::fork();
    if (writer == 0) {
        survivePeerHangUps();
        int fds[2];
        if (::pipe(fds) != 0) ::_exit(2);
        ::close(fds[0]);
        int error = 0;
        std::thread([&] { error = ::write(fds[1], "x", 1) < 0 ? errno : 0; }).join();
        ::_exit(error == EPIPE ? 0 : 1);
    }
    const pid_t started = ::fork();
    if (started == 0) {
        survivePeerHangUps();
        ::execl("/bin/sh", "sh", "-c", "kill -PIPE $$; exit 0", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    ASSERT_EQ(::waitpid(started, &status, 0), started);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << "status " << status;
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
    // The child runs until the test lets it go (closes the pipe's writing end), however
    // slowly a loaded machine runs the test.
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const pid_t sleeper = ::fork();
    if (sleeper == 0) {
        ::close(pipeEnds[1]);
        char byte;
        while (::read(pipeEnds[0], &byte, 1) < 0 && errno == EINTR) {
        }
        ::_exit(0);
    }
    ::close(pipeEnds[0]);
    ASSERT_GT(sleeper, 0);
    EXPECT_FALSE(waitForProcessEnd(sleeper, 50)) << "still sleeping";
    ::close(pipeEnds[1]);
    EXPECT_TRUE(waitForProcessEnd(sleeper, 5000)) << "ended, not yet collected";
    int status = 0;
    ::waitpid(sleeper, &status, 0);
    EXPECT_TRUE(waitForProcessEnd(sleeper, 0)) << "collected";
    EXPECT_FALSE(waitForProcessEnd(::getpid(), 0)) << "never waits for itself";
    EXPECT_FALSE(waitForProcessEnd(0, 0));
}

}  // namespace
}  // namespace platform
