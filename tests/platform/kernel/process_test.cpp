#include "platform/kernel/folders.h"
#include "platform/kernel/process.h"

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
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>
#include <vector>

#include "platform/kernel/temp_folder.h"
#include "support/EnvVar.h"

namespace platform {
namespace {

using testutil::EnvVar;

// A start's view of the world: the program's data folder (the run directory) and its runtime
// folder, both private folders of the test's own unless a test says otherwise.
class InstanceLockTest : public ::testing::Test {
protected:
    InstanceLockTest() {
        ::mkdir(data.c_str(), 0700);
        ::mkdir(runtime.c_str(), 0700);
        setRunDirectory(data);
    }
    ~InstanceLockTest() override { setRunDirectory(""); }

    // The socket the holder's lock file names, "" when it names none.
    static std::string namedSocket(const InstanceLock& lock) {
        std::ifstream file(lock.path());
        std::string line;
        return std::getline(file, line) ? line : std::string();
    }
    // Calls the holder from a child started as a later start that sees `runtimeFolder` and
    // `dataFolder`, with the user's time `userTime`, while `holder` takes the call: whether
    // the holder was called (the time it carried in `userTime` then) and the child answered.
    static bool callFrom(InstanceLock& holder, const std::string& name, const std::string& runtimeFolder,
                         const std::string& dataFolder, std::uint32_t* userTime = nullptr) {
        const pid_t caller = ::fork();
        if (caller == 0) {
            ::setenv("XDG_RUNTIME_DIR", runtimeFolder.c_str(), 1);
            if (runtimeFolder.empty()) ::unsetenv("XDG_RUNTIME_DIR");
            setRunDirectory(dataFolder);
            ::_exit(InstanceLock::callHolder(name, 5000, userTime != nullptr ? *userTime : 0) ? 0 : 1);
        }
        bool called = false;
        std::uint32_t time = 0;
        for (int n = 0; n < 500 && !called; ++n) {
            called = holder.takeCalls(&time);
            if (!called) ::usleep(10000);
        }
        int status = 0;
        if (::waitpid(caller, &status, 0) != caller) return false;
        if (userTime != nullptr) *userTime = time;
        return called && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    testutil::TempFolder root;
    const std::string data = root / "data", runtime = root / "runtime";
    EnvVar xdg{"XDG_RUNTIME_DIR", runtime};
};

TEST_F(InstanceLockTest, SecondHolderIsRefusedUntilTheFirstGoes) {
    auto first = std::make_unique<InstanceLock>("声效板/x");
    ASSERT_TRUE(first->acquired());
    EXPECT_EQ(first->path().rfind(data + "/", 0), 0u);
    EXPECT_EQ(first->path().find('/', data.size() + 1), std::string::npos);  // one file name
    InstanceLock second("声效板/x");
    EXPECT_FALSE(second.acquired());
    EXPECT_TRUE(second.heldElsewhere());
    first.reset();
    EXPECT_TRUE(InstanceLock("声效板/x").acquired());
}

// The lock guards the data folder: it lives there when the folder is the user's alone,
// whatever the runtime folder is; the channel is in the runtime folder when that one is the
// user's alone, else beside the lock, and the lock file names it. A data folder others can
// write keeps its lock in a private runtime folder, named after the data folder; with
// neither there is no lock at all, and a reason instead of a holder.
TEST_F(InstanceLockTest, GuardsTheDataFolderFromFoldersOfThisUserAlone) {
    const std::string ownGroup = root / "own-group", shared = root / "shared", sticky = root / "sticky",
                      foreign = root / "foreign", readOnly = root / "read-only";
    for (const std::string& folder : {ownGroup, shared, sticky, foreign, readOnly}) ::mkdir(folder.c_str(), 0700);
    ::chmod(ownGroup.c_str(), 0770);  // as a umask of 002 makes it
    ::chmod(shared.c_str(), 0770);
    // Another group's: where this test may give the folder away (else it stays the user's).
    const bool sharedWithOthers = ::chown(shared.c_str(), static_cast<uid_t>(-1), 65534) == 0 && ::getgid() != 65534;
    ::chmod(sticky.c_str(), 01777);  // as /tmp is
    ::chmod(readOnly.c_str(), 0500);
    std::ofstream(root / "file") << "x";
    // Another user's folder: one given away where this test may, else the root folder.
    const std::string othersFolder = ::getuid() == 0 && ::chown(foreign.c_str(), 65534, 65534) == 0 ? foreign : "/";
    const bool rootMayWrite = ::getuid() == 0;  // the superuser may write anywhere
    const std::string none;
    const struct {
        const char* name;
        std::string runtime;
        const std::string& channelFolder;  // none: no private runtime folder
    } rows[] = {
        {"the runtime folder", runtime, runtime},
        {"runtime folder with a trailing slash", runtime + "/", runtime},
        {"unset", "", none},
        {"relative", "runtime", none},
        {"missing", root / "missing", none},
        {"a file", root / "file", none},
        {"the user's own group can write", ownGroup, ownGroup},
        {"another group can write", shared, sharedWithOthers ? none : shared},
        {"everyone can write", sticky, none},
        {"another user's", othersFolder, none},
        {"read-only", readOnly, rootMayWrite ? readOnly : none},
    };
    for (const auto& row : rows) {
        EnvVar xdg("XDG_RUNTIME_DIR", row.runtime);
        InstanceLock lock("sxfolder");
        EXPECT_TRUE(lock.acquired()) << row.name << ": " << lock.failure();
        EXPECT_EQ(lock.path(), data + "/sxfolder.lock") << row.name;
        EXPECT_GE(lock.callChannel(), 0) << row.name;
        const std::string channelFolder = row.channelFolder.empty() ? data : row.channelFolder;
        EXPECT_EQ(namedSocket(lock), channelFolder + "/sxfolder.call") << row.name;
    }

    // The data folder shared with others: the lock goes to the runtime folder, after the data
    // folder; so does the channel.
    ::chmod(data.c_str(), 0777);
    struct stat folder {};
    ASSERT_EQ(::stat(data.c_str(), &folder), 0);
    char key[64];
    std::snprintf(key, sizeof key, "-%llx-%llx", static_cast<unsigned long long>(folder.st_dev),
                  static_cast<unsigned long long>(folder.st_ino));
    {
        InstanceLock lock("sxfolder");
        EXPECT_TRUE(lock.acquired()) << lock.failure();
        EXPECT_EQ(lock.path(), runtime + "/sxfolder" + key + ".lock");
        EXPECT_GE(lock.callChannel(), 0);
        EXPECT_EQ(namedSocket(lock), runtime + "/sxfolder.call");
    }
    EnvVar xdg("XDG_RUNTIME_DIR", sticky);
    InstanceLock lock("sxfolder");
    EXPECT_FALSE(lock.acquired());
    EXPECT_FALSE(lock.heldElsewhere());
    EXPECT_NE(lock.failure().find("the data folder (" + data + ") can be written by other users"), std::string::npos)
        << lock.failure();
    EXPECT_NE(lock.failure().find("XDG_RUNTIME_DIR (" + sticky + ") can be written by other users"),
              std::string::npos)
        << lock.failure();
    EXPECT_FALSE(InstanceLock::callHolder("sxfolder", 100));
}

// Two starts on one data folder that see different runtime folders (a desktop's and a shell's
// without one, or another one) take the same lock: the later one is refused and reaches the
// holder through the channel its lock file names. The same holds for a data folder others
// can write, whose lock is kept in the runtime folder, for starts that share that folder,
// and for a data folder named through a link.
TEST_F(InstanceLockTest, OneDataFolderHasOneHolderWhateverRuntimeFolderEachStartSees) {
    const std::string other = root / "other-runtime", everyone = root / "everyone", link = root / "data-link";
    ::mkdir(other.c_str(), 0700);
    ::mkdir(everyone.c_str(), 01777);
    ::chmod(everyone.c_str(), 01777);
    ASSERT_EQ(::symlink(data.c_str(), link.c_str()), 0);
    const struct {
        const char* name;
        mode_t dataMode;
        std::string laterRuntime, laterData;
    } rows[] = {
        {"a later start without a runtime folder", 0700, "", data},
        {"a later start with another runtime folder", 0700, other, data},
        {"a later start with a runtime folder others can write", 0700, everyone, data},
        {"a later start through a link to the data folder", 0700, "", link},
        {"a shared data folder, one runtime folder", 0777, runtime, data},
        {"a shared data folder through a link", 0777, runtime, link},
    };
    for (const auto& row : rows) {
        ::chmod(data.c_str(), row.dataMode);
        InstanceLock holder("sxone");
        ASSERT_TRUE(holder.acquired()) << row.name << ": " << holder.failure();
        ASSERT_GE(holder.callChannel(), 0) << row.name;
        {
            EnvVar xdg("XDG_RUNTIME_DIR", row.laterRuntime);
            setRunDirectory(row.laterData);
            InstanceLock later("sxone");
            setRunDirectory(data);
            EXPECT_FALSE(later.acquired()) << row.name << ": two holders of one data folder";
            EXPECT_TRUE(later.heldElsewhere()) << row.name << ": " << later.failure();
        }
        EXPECT_TRUE(callFrom(holder, "sxone", row.laterRuntime, row.laterData))
            << row.name << ": the call went nowhere";
    }
}

// Boards of two data folders may share a runtime folder: each holds its own lock, the second
// opens its channel beside the first one's instead of taking it over, and each start reaches
// the board of its own data folder. A socket left there by a board that ended is taken over.
TEST_F(InstanceLockTest, BoardsOfTwoDataFoldersShareARuntimeFolder) {
    const std::string second = root / "second-data";
    ::mkdir(second.c_str(), 0700);
    for (const mode_t mode : {0700, 0777}) {
        ::chmod(data.c_str(), mode);
        ::chmod(second.c_str(), mode);
        InstanceLock first("sxtwo");
        ASSERT_TRUE(first.acquired()) << first.failure();
        ASSERT_GE(first.callChannel(), 0);
        setRunDirectory(second);
        InstanceLock other("sxtwo");
        setRunDirectory(data);
        ASSERT_TRUE(other.acquired()) << mode << ": " << other.failure();
        ASSERT_GE(other.callChannel(), 0) << mode;
        EXPECT_EQ(namedSocket(first), runtime + "/sxtwo.call") << mode;
        EXPECT_NE(namedSocket(other), namedSocket(first)) << mode;
        EXPECT_EQ(namedSocket(other).rfind(runtime + "/sxtwo-", 0), 0u) << namedSocket(other);
        EXPECT_TRUE(callFrom(other, "sxtwo", runtime, second)) << mode;
        EXPECT_FALSE(first.takeCalls()) << mode << ": the call reached the other data folder's holder";
        EXPECT_TRUE(callFrom(first, "sxtwo", runtime, data)) << mode;
        EXPECT_FALSE(other.takeCalls()) << mode << ": the call reached the other data folder's holder";
    }
    // The first board ended without removing its socket (killed): the next one takes it over.
    ::chmod(data.c_str(), 0700);
    const std::string stale = runtime + "/sxstale.call";
    const int left = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, stale.c_str(), stale.size() + 1);
    ASSERT_EQ(::bind(left, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(left);
    InstanceLock holder("sxstale");
    ASSERT_GE(holder.callChannel(), 0);
    EXPECT_EQ(namedSocket(holder), stale);
    EXPECT_TRUE(callFrom(holder, "sxstale", "", data));
}

// A later start calls the holder through the channel its lock file names: the holder sees the
// call and the time of the user's action that it carries, the caller its answer; with no
// holder listening the call reaches nobody, and a file of the channel's name that is not the
// user's socket is left alone.
TEST_F(InstanceLockTest, ALaterStartCallsTheHolder) {
    EXPECT_FALSE(InstanceLock::callHolder("sxcall", 100)) << "nobody holds the lock";
    {
        InstanceLock holder("sxcall");
        ASSERT_TRUE(holder.acquired());
        EXPECT_FALSE(InstanceLock::callHolder("sxcall", 100)) << "no channel yet";
        EXPECT_EQ(InstanceLock("sxcall").callChannel(), -1) << "only the holder opens the channel";
        ASSERT_GE(holder.callChannel(), 0);
        EXPECT_FALSE(holder.takeCalls()) << "no call yet";
        for (const std::uint32_t time : {4242u, 0u, 0xFFFFFFFFu}) {
            std::uint32_t carried = time;
            EXPECT_TRUE(callFrom(holder, "sxcall", runtime, data, &carried)) << time << ": the caller got no answer";
            EXPECT_EQ(carried, time);
        }
    }
    EXPECT_FALSE(std::ifstream(runtime + "/sxcall.call").good()) << "the channel outlived its holder";
    EXPECT_FALSE(InstanceLock::callHolder("sxcall", 100)) << "a lock file that names a holder that ended";
    std::ofstream(runtime + "/sxcall.call") << "not a socket";
    std::string other;
    {
        InstanceLock holder("sxcall");
        ASSERT_GE(holder.callChannel(), 0);
        other = namedSocket(holder);
        EXPECT_NE(other, runtime + "/sxcall.call");
        EXPECT_TRUE(callFrom(holder, "sxcall", runtime, data));
    }
    std::string kept;
    std::getline(std::ifstream(runtime + "/sxcall.call"), kept);
    EXPECT_EQ(kept, "not a socket");
    // With no name left for a socket there is no channel.
    std::ofstream(other) << "not a socket either";
    InstanceLock holder("sxcall");
    EXPECT_EQ(holder.callChannel(), -1);
    EXPECT_FALSE(InstanceLock::callHolder("sxcall", 100));
}

// A plain caller of the channel in that runtime folder, connected and not yet speaking.
int connectCaller(const std::string& runtime, const std::string& name) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = runtime + "/" + name + ".call";
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // A holder whose queue is full keeps a connect waiting: not for ever.
    const timeval patience{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Whether the holder has closed its end of the call.
bool closedByHolder(int fd) {
    char byte = 0;
    return ::recv(fd, &byte, 1, MSG_DONTWAIT) == 0;
}

// Callers that hang up at once, whatever they said, leave the holder running (a write to a
// call whose caller is gone must not end the process); one that asked counts as a call, with
// the user's time that followed its 's' when that is a time of the desktop's 32-bit clock.
TEST_F(InstanceLockTest, CallersThatHangUpAtOnceLeaveTheHolderRunning) {
    InstanceLock holder("sxhangup");
    ASSERT_GE(holder.callChannel(), 0);
    const struct {
        const char* said;
        bool called;
        std::uint32_t time;
    } rows[] = {{"s", true, 0},         {"", false, 0},          {"x", false, 0},
                {"sss", true, 0},       {"s1234", true, 1234},   {"s4294967295", true, 4294967295u},
                {"s4294967296", true, 0}, {"s12x", true, 0},     {"x1234", false, 0},
                {"s-5", true, 0}};
    for (const auto& row : rows) {
        for (int n = 0; n < 5; ++n) {
            const int caller = connectCaller(runtime, "sxhangup");
            ASSERT_GE(caller, 0);
            ASSERT_EQ(::send(caller, row.said, std::strlen(row.said), 0), static_cast<ssize_t>(std::strlen(row.said)));
            ::close(caller);
        }
        std::uint32_t time = 99;
        EXPECT_EQ(holder.takeCalls(&time), row.called) << '"' << row.said << '"';
        EXPECT_EQ(time, row.time) << '"' << row.said << '"';
    }
}

// Silent callers do not hold the holder's thread: takeCalls returns at once and keeps them
// (a bounded number, the oldest dropped first) while a caller that asks is still answered;
// once a held call's time is up the channel's descriptor wakes the loop and it is dropped.
TEST_F(InstanceLockTest, SilentCallersNeitherBlockTheHolderNorCrowdOutACall) {
    InstanceLock holder("sxsilent");
    const int channel = holder.callChannel();
    ASSERT_GE(channel, 0);
    constexpr int kExtra = 3;
    std::vector<int> silent;
    for (int n = 0; n < InstanceLock::kMostHeldCalls + kExtra; ++n)
        silent.push_back(connectCaller(runtime, "sxsilent"));
    ASSERT_TRUE(std::all_of(silent.begin(), silent.end(), [](int fd) { return fd >= 0; }));
    const auto before = std::chrono::steady_clock::now();
    EXPECT_FALSE(holder.takeCalls());
    const auto tookMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - before).count();
    EXPECT_LT(tookMs, InstanceLock::kCallWaitMs) << "takeCalls waited for callers that say nothing";
    for (int n = 0; n < static_cast<int>(silent.size()); ++n)
        EXPECT_EQ(closedByHolder(silent[n]), n < kExtra) << "silent caller " << n;

    // A caller that asks among them is answered.
    const pid_t caller = ::fork();
    if (caller == 0) ::_exit(InstanceLock::callHolder("sxsilent", 5000) ? 0 : 1);
    bool called = false;
    for (int n = 0; n < 100 && !called; ++n) {
        pollfd wait{channel, POLLIN, 0};
        if (::poll(&wait, 1, 100) == 1) called = holder.takeCalls();
    }
    EXPECT_TRUE(called);
    int status = 0;
    ASSERT_EQ(::waitpid(caller, &status, 0), caller);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the caller got no answer";

    // The loop is woken when the held calls are due, and they go.
    for (int n = 0; n < 50 && !std::all_of(silent.begin(), silent.end(), closedByHolder); ++n) {
        pollfd wait{channel, POLLIN, 0};
        if (::poll(&wait, 1, 100) == 1) holder.takeCalls();
    }
    for (int n = 0; n < static_cast<int>(silent.size()); ++n) EXPECT_TRUE(closedByHolder(silent[n])) << n;
    for (int fd : silent) ::close(fd);
}

// The process that made the channel removes its socket file when it ends by exitProcessNow;
// a child it forked that ends so leaves the parent's socket alone.
TEST_F(InstanceLockTest, TheChannelsSocketGoesWithTheProcessThatMadeIt) {
    const std::string socket = runtime + "/sxexit.call";
    const pid_t holder = ::fork();
    if (holder == 0) {
        InstanceLock lock("sxexit");
        if (lock.callChannel() < 0) ::_exit(2);
        const pid_t child = ::fork();
        if (child == 0) exitProcessNow(0);
        ::waitpid(child, nullptr, 0);
        if (!std::filesystem::exists(socket)) ::_exit(3);
        exitProcessNow(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(holder, &status, 0), holder);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 3) << "a forked child removed its parent's socket";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(std::filesystem::exists(socket)) << "the socket outlived its process";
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
