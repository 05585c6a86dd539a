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

// The address of the channel of that name on the run directory.
socklen_t channelAddressOf(const std::string& channel, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + 1, channel.data(), channel.size());
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + channel.size());
}

// A process that listens at the channel's name before the holder does.
int listenAt(const std::string& channel) {
    sockaddr_un address{};
    const socklen_t size = channelAddressOf(channel, address);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (channel.empty() || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), size) != 0 || ::listen(fd, 1) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A plain caller of the holder's channel, connected and not yet speaking.
int connectCaller(const std::string& name) {
    sockaddr_un address{};
    const socklen_t size = channelAddressOf(InstanceLock::channelName(name), address);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // A holder whose queue is full keeps a connect waiting: not for ever.
    const timeval patience{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), size) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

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

// The lock guards the data folder: it lives there whatever runtime folder a start sees and
// whoever else may write the data folder (as a tmpfs mounted without a mode lets everyone),
// and its holder is called there; with no data folder there is no lock at all, and a reason
// instead of a holder.
TEST_F(InstanceLockTest, TheLockLivesInTheDataFolderWhoeverElseMayWriteIt) {
    const std::string everyone = root / "everyone", file = root / "file";
    ::mkdir(everyone.c_str(), 01777);
    ::chmod(everyone.c_str(), 01777);  // as /tmp is
    std::ofstream(file) << "x";
    const struct {
        const char* name;
        mode_t dataMode;
        std::optional<std::string> runtime;  // nullopt: unset
    } rows[] = {
        {"a private data folder", 0700, runtime},
        {"the user's own group can write it", 0770, std::nullopt},
        {"everyone can write it", 0777, runtime},
        {"everyone can write it, no runtime folder", 0777, std::nullopt},
        {"everyone can write it, a runtime folder everyone can write", 0777, everyone},
        {"a sticky folder everyone can write", 01777, std::nullopt},
    };
    for (const auto& row : rows) {
        ::chmod(data.c_str(), row.dataMode);
        std::optional<EnvVar> xdg;
        if (row.runtime) xdg.emplace("XDG_RUNTIME_DIR", *row.runtime);
        else ::unsetenv("XDG_RUNTIME_DIR");
        InstanceLock lock("sxfolder");
        EXPECT_TRUE(lock.acquired()) << row.name << ": " << lock.failure();
        EXPECT_EQ(lock.path(), data + "/sxfolder.lock") << row.name;
        EXPECT_GE(lock.callChannel(), 0) << row.name;
        EXPECT_TRUE(callFrom(lock, "sxfolder", row.runtime.value_or(""), data)) << row.name << ": the call went nowhere";
    }
    ::chmod(data.c_str(), 0700);
    for (const std::string& folder : {std::string("relative"), root / "missing", file}) {
        setRunDirectory(folder);
        InstanceLock lock("sxfolder");
        EXPECT_FALSE(lock.acquired()) << folder;
        EXPECT_FALSE(lock.heldElsewhere()) << folder;
        EXPECT_NE(lock.failure().find("the data folder (" + folder + ")"), std::string::npos) << lock.failure();
        EXPECT_FALSE(InstanceLock::callHolder("sxfolder", 100)) << folder;
    }
}

// A link or another user's file at the lock's name is neither followed nor locked: in a data
// folder others can write, it would let them hold the board's place. The start is refused
// and told so, and what the link points at is left as it was.
TEST_F(InstanceLockTest, ALockFileThatIsNotTheUsersIsRefused) {
    ::chmod(data.c_str(), 0777);
    const std::string lockFile = data + "/sxforeign.lock", target = root / "target";
    const struct {
        const char* name;
        std::function<bool()> plant;  // false: not possible here
        const char* reason;
    } rows[] = {
        {"a link to a file of this user's",
         [&] {
             std::ofstream(target) << "kept";
             return ::symlink(target.c_str(), lockFile.c_str()) == 0;
         },
         "is a link"},
        {"a link to nowhere", [&] { return ::symlink((root / "nowhere").c_str(), lockFile.c_str()) == 0; },
         "is a link"},
        // Only the superuser can give a file away.
        {"another user's file",
         [&] {
             std::ofstream(lockFile) << "";
             return ::getuid() == 0 && ::chown(lockFile.c_str(), 65534, 65534) == 0;
         },
         "belongs to another user"},
    };
    for (const auto& row : rows) {
        ::unlink(lockFile.c_str());
        if (!row.plant()) continue;
        InstanceLock lock("sxforeign");
        EXPECT_FALSE(lock.acquired()) << row.name;
        EXPECT_FALSE(lock.heldElsewhere()) << row.name;
        EXPECT_TRUE(lock.notTheUsers()) << row.name;
        EXPECT_NE(lock.failure().find(lockFile + " " + row.reason), std::string::npos) << lock.failure();
        EXPECT_EQ(lock.callChannel(), -1) << row.name;
        EXPECT_EQ(InstanceLock::channelName("sxforeign"), "") << row.name << ": a channel named after it";
    }
    std::string kept;
    std::getline(std::ifstream(target), kept);
    EXPECT_EQ(kept, "kept");
    EXPECT_FALSE(std::filesystem::exists(root / "nowhere")) << "the open followed the link";
    // A folder at the name is no lock either, but nothing of another user's.
    ::unlink(lockFile.c_str());
    ::mkdir(lockFile.c_str(), 0700);
    InstanceLock lock("sxforeign");
    EXPECT_FALSE(lock.acquired());
    EXPECT_FALSE(lock.notTheUsers());
    EXPECT_NE(lock.failure().find("cannot be opened"), std::string::npos) << lock.failure();
}

// A data folder on a full disk: the board that holds its lock is still called by later starts,
// since reaching it needs nothing written.
TEST_F(InstanceLockTest, ABoardOnAFullDiskIsCalled) {
    testutil::SmallFileSystem disk(64);
    if (!disk.mounted()) GTEST_SKIP() << "no right to mount a file system";
    const std::string full = disk.path() + "/sonivex";
    ASSERT_EQ(::mkdir(full.c_str(), 0700), 0);
    setRunDirectory(full);
    InstanceLock holder("sxfull");
    ASSERT_TRUE(holder.acquired()) << holder.failure();
    disk.fill();  // the shipped sounds took the rest
    ASSERT_GE(holder.callChannel(), 0) << "no channel on a full disk";
    EXPECT_TRUE(callFrom(holder, "sxfull", runtime, full)) << "the call went nowhere";
    EXPECT_TRUE(callFrom(holder, "sxfull", "", full)) << "the call went nowhere";
    setRunDirectory(data);
}

// Two starts on one data folder that see different runtime folders (a desktop's and a shell's
// without one, or another one) take the same lock: the later one is refused and reaches the
// holder through its channel, whoever else may write the data folder, and for a data folder
// named through a link.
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
        {"a shared data folder, another runtime folder", 0777, other, data},
        {"a shared data folder, a later start without a runtime folder", 0777, "", data},
        {"a shared data folder through a link", 0777, other, link},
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

// Boards of two data folders that share a runtime folder each hold their own lock and channel,
// and each start reaches the board of its own data folder. A board that was killed leaves
// nothing in the way of the next one's channel.
TEST_F(InstanceLockTest, BoardsOfTwoDataFoldersAreCalledApart) {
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
        const std::string otherChannel = InstanceLock::channelName("sxtwo");
        setRunDirectory(data);
        ASSERT_TRUE(other.acquired()) << mode << ": " << other.failure();
        ASSERT_GE(other.callChannel(), 0) << mode;
        EXPECT_NE(otherChannel, InstanceLock::channelName("sxtwo")) << mode;
        EXPECT_TRUE(callFrom(other, "sxtwo", runtime, second)) << mode;
        EXPECT_FALSE(first.takeCalls()) << mode << ": the call reached the other data folder's holder";
        EXPECT_TRUE(callFrom(first, "sxtwo", "", data)) << mode;
        EXPECT_FALSE(other.takeCalls()) << mode << ": the call reached the other data folder's holder";
    }
    ::chmod(data.c_str(), 0700);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t killed = ::fork();
    if (killed == 0) {
        InstanceLock lock("sxkilled");
        const char opened = lock.callChannel() >= 0 ? 'y' : 'n';
        (void)!::write(ready[1], &opened, 1);
        for (;;) ::pause();
    }
    char opened = 0;
    ASSERT_EQ(::read(ready[0], &opened, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    EXPECT_EQ(opened, 'y');
    ::kill(killed, SIGKILL);
    ::waitpid(killed, nullptr, 0);
    InstanceLock holder("sxkilled");
    ASSERT_TRUE(holder.acquired()) << holder.failure();
    ASSERT_GE(holder.callChannel(), 0);
    EXPECT_TRUE(callFrom(holder, "sxkilled", "", data));
}

// A later start calls the holder through its channel: the holder sees the call and the time
// of the user's action that it carries, the caller its answer; with no holder listening the
// call reaches nobody, and where another process listens at the channel's name first the
// holder has no channel and the caller no answer.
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
    EXPECT_FALSE(InstanceLock::callHolder("sxcall", 100)) << "a holder that ended";
    const int squatter = listenAt(InstanceLock::channelName("sxcall"));
    ASSERT_GE(squatter, 0);
    InstanceLock holder("sxcall");
    EXPECT_EQ(holder.callChannel(), -1);
    EXPECT_FALSE(InstanceLock::callHolder("sxcall", 100)) << "the one that listens first does not answer";
    ::close(squatter);
}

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
            const int caller = connectCaller("sxhangup");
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
        silent.push_back(connectCaller("sxsilent"));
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

// A child the holder forked (between fork and exec) that ends by exitProcessNow leaves the
// holder's channel answering; once the holder ends, nothing answers at its name.
TEST_F(InstanceLockTest, TheChannelStaysWithTheHolderWhileItRuns) {
    std::string channel;
    {
        InstanceLock holder("sxexit");
        ASSERT_GE(holder.callChannel(), 0);
        channel = InstanceLock::channelName("sxexit");
        const pid_t child = ::fork();
        if (child == 0) exitProcessNow(0);
        ASSERT_EQ(::waitpid(child, nullptr, 0), child);
        EXPECT_TRUE(callFrom(holder, "sxexit", runtime, data)) << "a forked child took the channel with it";
    }
    const int after = listenAt(channel);
    EXPECT_GE(after, 0) << "the channel outlived its holder";
    ::close(after);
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
