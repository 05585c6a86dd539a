#include "platform/kernel/callchannel.h"
#include "platform/kernel/folders.h"
#include "platform/kernel/instancelock.h"
#include "platform/kernel/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <grp.h>
#include <poll.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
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
    // `dataFolder`, with the user's time `userTime` (`inTheChild` run first), while `holder` takes the call: whether
    // the holder was called (the time it carried in `userTime` then) and the child answered.
    static bool callFrom(InstanceLock& holder, const std::string& name, const std::string& runtimeFolder,
                         const std::string& dataFolder, std::uint32_t* userTime = nullptr,
                         const std::function<void()>& inTheChild = nullptr) {
        const pid_t caller = ::fork();
        if (caller == 0) {
            if (inTheChild) inTheChild();
            ::setenv("XDG_RUNTIME_DIR", runtimeFolder.c_str(), 1);
            if (runtimeFolder.empty()) ::unsetenv("XDG_RUNTIME_DIR");
            setRunDirectory(dataFolder);
            ::_exit(callHolder(name, 5000, userTime != nullptr ? *userTime : 0) ? 0 : 1);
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

// The address of a socket file.
socklen_t channelAddressOf(const std::string& path, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), std::min(path.size(), sizeof address.sun_path - 1));
    return static_cast<socklen_t>(sizeof address);
}

// A process of this user that listens at a socket file.
int listenAt(const std::string& path) {
    sockaddr_un address{};
    const socklen_t size = channelAddressOf(path, address);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), size) != 0 || ::listen(fd, 1) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A plain caller of the holder's channel, connected and not yet speaking.
int connectCaller(const std::string& name) {
    sockaddr_un address{};
    const socklen_t size = channelAddressOf(callChannelPath(name), address);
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
        EXPECT_FALSE(callHolder("sxfolder", 100)) << folder;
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
        const std::string otherChannel = callChannelPath("sxtwo");
        setRunDirectory(data);
        ASSERT_TRUE(other.acquired()) << mode << ": " << other.failure();
        ASSERT_GE(other.callChannel(), 0) << mode;
        EXPECT_NE(otherChannel, callChannelPath("sxtwo")) << mode;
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
// call reaches nobody.
TEST_F(InstanceLockTest, ALaterStartCallsTheHolder) {
    EXPECT_FALSE(callHolder("sxcall", 100)) << "nobody holds the lock";
    {
        InstanceLock holder("sxcall");
        ASSERT_TRUE(holder.acquired());
        EXPECT_FALSE(callHolder("sxcall", 100)) << "no channel yet";
        EXPECT_EQ(InstanceLock("sxcall").callChannel(), -1) << "only the holder opens the channel";
        ASSERT_GE(holder.callChannel(), 0);
        EXPECT_FALSE(holder.takeCalls()) << "no call yet";
        for (const std::uint32_t time : {4242u, 0u, 0xFFFFFFFFu}) {
            std::uint32_t carried = time;
            EXPECT_TRUE(callFrom(holder, "sxcall", runtime, data, &carried)) << time << ": the caller got no answer";
            EXPECT_EQ(carried, time);
        }
    }
    EXPECT_FALSE(callHolder("sxcall", 100)) << "a holder that ended";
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
    for (int n = 0; n < CallChannel::kMostHeldCalls + kExtra; ++n)
        silent.push_back(connectCaller("sxsilent"));
    ASSERT_TRUE(std::all_of(silent.begin(), silent.end(), [](int fd) { return fd >= 0; }));
    const auto before = std::chrono::steady_clock::now();
    EXPECT_FALSE(holder.takeCalls());
    const auto tookMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - before).count();
    EXPECT_LT(tookMs, CallChannel::kCallWaitMs) << "takeCalls waited for callers that say nothing";
    for (int n = 0; n < static_cast<int>(silent.size()); ++n)
        EXPECT_EQ(closedByHolder(silent[n]), n < kExtra) << "silent caller " << n;

    // A caller that asks among them is answered.
    const pid_t caller = ::fork();
    if (caller == 0) ::_exit(callHolder("sxsilent", 5000) ? 0 : 1);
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
// holder's channel answering; once the holder ends, its socket file goes.
TEST_F(InstanceLockTest, TheChannelStaysWithTheHolderWhileItRuns) {
    std::string channel;
    {
        InstanceLock holder("sxexit");
        ASSERT_GE(holder.callChannel(), 0);
        channel = callChannelPath("sxexit");
        const pid_t child = ::fork();
        if (child == 0) exitProcessNow(0);
        ASSERT_EQ(::waitpid(child, nullptr, 0), child);
        EXPECT_TRUE(callFrom(holder, "sxexit", runtime, data)) << "a forked child took the channel with it";
    }
    EXPECT_FALSE(std::filesystem::exists(channel)) << "the channel's socket file outlived its holder";
}

// A holder that ends answers no call from the start of its exit: the calls it holds are hung
// up on, its socket file goes, the descriptor its loop watches stays quiet (a loop of the exit
// that watches it must not spin), and a lock taken again during the exit opens no channel. The
// lock itself stays held.
TEST_F(InstanceLockTest, AHolderThatEndsAnswersNoCall) {
    InstanceLock holder("sxending");
    const int channel = holder.callChannel();
    ASSERT_GE(channel, 0);
    const int silent = connectCaller("sxending");
    ASSERT_GE(silent, 0);
    EXPECT_FALSE(holder.takeCalls());
    const int asking = connectCaller("sxending");  // not taken yet
    ASSERT_GE(asking, 0);
    ASSERT_EQ(::send(asking, "s", 1, 0), 1);
    holder.closeChannel();
    EXPECT_FALSE(std::filesystem::exists(callChannelPath("sxending")));
    EXPECT_TRUE(closedByHolder(silent)) << "a held call was kept";
    char answer = 0;
    EXPECT_LE(::recv(asking, &answer, 1, 0), 0) << "a call waiting to be taken was answered";
    pollfd wait{channel, POLLIN, 0};
    EXPECT_EQ(::poll(&wait, 1, CallChannel::kCallWaitMs + 200), 0) << "the channel's descriptor woke the loop";
    EXPECT_FALSE(holder.takeCalls());
    EXPECT_FALSE(callHolder("sxending", 200));
    // The lock file replaced while the exit runs: the lock is taken again, the channel is not.
    ::unlink((data + "/sxending.lock").c_str());
    EXPECT_TRUE(holder.holdsFolder()) << holder.failure();
    EXPECT_TRUE(InstanceLock("sxending").heldElsewhere());
    EXPECT_FALSE(std::filesystem::exists(callChannelPath("sxending"))) << "the exit opened the channel again";
    EXPECT_FALSE(callHolder("sxending", 200));
    ::close(silent);
    ::close(asking);
}

// An exit that closed the channel and then did not end the holder (an update that could not
// be handed over): the channel answers again on the descriptor its loop watches, and follows
// the lock where it is taken again. A lock lost meanwhile opens none until it is held again.
TEST_F(InstanceLockTest, AnExitThatDoesNotEndTheHolderAnswersCallsAgain) {
    InstanceLock holder("sxresumed");
    const int channel = holder.callChannel();
    ASSERT_GE(channel, 0);
    holder.closeChannel();
    ASSERT_FALSE(callHolder("sxresumed", 200));
    holder.reopenChannel();
    EXPECT_EQ(holder.callChannel(), channel) << "the loop watches another descriptor";
    EXPECT_TRUE(holder.channelFailure().empty()) << holder.channelFailure();
    pollfd wait{channel, POLLIN, 0};
    const int caller = connectCaller("sxresumed");
    ASSERT_GE(caller, 0);
    EXPECT_EQ(::poll(&wait, 1, 5000), 1) << "a call does not wake the loop";
    ::close(caller);
    EXPECT_TRUE(callFrom(holder, "sxresumed", runtime, data)) << "the call was not answered";
    // The lock file replaced: the lock and the channel are taken again where it stands.
    ::unlink((data + "/sxresumed.lock").c_str());
    ASSERT_TRUE(holder.holdsFolder()) << holder.failure();
    EXPECT_TRUE(callFrom(holder, "sxresumed", runtime, data)) << "the channel did not follow the lock";

    // Closed for an exit, then the lock lost to another holder: nothing listens until this
    // holder has the folder again.
    holder.closeChannel();
    ::unlink((data + "/sxresumed.lock").c_str());
    {
        InstanceLock other("sxresumed");
        ASSERT_TRUE(other.acquired());
        EXPECT_FALSE(holder.holdsFolder());
        holder.reopenChannel();
        EXPECT_FALSE(std::filesystem::exists(callChannelPath("sxresumed"))) << "a holder without the lock listens";
    }
    ASSERT_TRUE(holder.holdsFolder()) << holder.failure();
    EXPECT_TRUE(callFrom(holder, "sxresumed", runtime, data)) << "the channel did not come back with the lock";
}

// A socket file made as a board made it and left when it was killed: bound, then closed.
bool leaveSocketFile(const std::string& path) {
    const int fd = listenAt(path);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

// What stands at the channel's name: a socket file of this user's that a killed board left is
// replaced by the lock's holder; a link, another user's file or a file of another kind is never
// followed or removed: the holder goes without a channel and says why, and a later start that
// finds it there says so too rather than calling it.
TEST_F(InstanceLockTest, WhatStandsAtTheChannelsNameIsReplacedOnlyWhenItIsALeftSocketOfTheUsers) {
    ::chmod(data.c_str(), 0777);
    const std::string channel = data + "/sxname.call", target = root / "target.sock";
    ASSERT_TRUE(leaveSocketFile(target));
    const struct {
        const char* name;
        std::function<bool()> plant;  // false: not possible here
        const char* refused;          // nullptr: replaced
    } rows[] = {
        {"a socket file a killed board left", [&] { return leaveSocketFile(channel); }, nullptr},
        {"a link to a socket of this user's", [&] { return ::symlink(target.c_str(), channel.c_str()) == 0; },
         " is a link"},
        {"a file of this user's", [&] { return static_cast<bool>(std::ofstream(channel) << "kept"); }, " is not a socket"},
        // Only the superuser can give a file away.
        {"another user's socket",
         [&] { return leaveSocketFile(channel) && ::getuid() == 0 && ::lchown(channel.c_str(), 65534, 65534) == 0; },
         " belongs to another user"},
    };
    for (const auto& row : rows) {
        ::unlink(channel.c_str());
        if (!row.plant()) continue;
        struct stat before {};
        ASSERT_EQ(::lstat(channel.c_str(), &before), 0) << row.name;
        InstanceLock holder("sxname");
        ASSERT_TRUE(holder.acquired()) << row.name << ": " << holder.failure();
        if (row.refused == nullptr) {
            ASSERT_GE(holder.callChannel(), 0) << row.name << ": " << holder.channelFailure();
            EXPECT_TRUE(callFrom(holder, "sxname", runtime, data)) << row.name << ": the call went nowhere";
            struct stat made {};
            ASSERT_EQ(::lstat(channel.c_str(), &made), 0);
            EXPECT_EQ(made.st_mode & 07777, 0600u) << row.name << ": others may connect";
            continue;
        }
        EXPECT_EQ(holder.callChannel(), -1) << row.name;
        EXPECT_NE(holder.channelFailure().find(channel + row.refused), std::string::npos) << holder.channelFailure();
        HolderCall later("sxname");
        EXPECT_FALSE(later.answered(100)) << row.name;
        EXPECT_NE(later.why().find(channel + row.refused), std::string::npos) << later.why();
        struct stat after {};
        ASSERT_EQ(::lstat(channel.c_str(), &after), 0) << row.name << ": removed";
        EXPECT_EQ(after.st_ino, before.st_ino) << row.name << ": replaced";
    }
    EXPECT_TRUE(std::filesystem::exists(target)) << "the link was followed";
}

// A holder whose exit has begun tells each call that it ends, rather than being shown (a start
// shown by a loop of the exit would end and leave no board): the later start hears it and
// waits. An exit that does not end the holder after all shows it to later starts again.
TEST_F(InstanceLockTest, AHolderThatEndsTellsItsCallersSo) {
    InstanceLock holder("sxtold");
    ASSERT_GE(holder.callChannel(), 0);
    holder.answerEnding();
    const int caller = connectCaller("sxtold");
    ASSERT_GE(caller, 0);
    ASSERT_EQ(::send(caller, "s123", 4, 0), 4);
    std::uint32_t userTime = 7;
    EXPECT_FALSE(holder.takeCalls(&userTime)) << "the ending holder took the call to show itself";
    EXPECT_EQ(userTime, 0u);
    char answer = 0;
    EXPECT_EQ(::recv(caller, &answer, 1, 0), 1);
    EXPECT_EQ(answer, 'e');
    ::close(caller);
    // A later start's call, made until it hears the holder ends (or is shown it, which fails).
    const pid_t later = ::fork();
    if (later == 0) {
        HolderCall call("sxtold");
        for (int n = 0; n < 100; ++n) {
            if (call.answered(200)) ::_exit(2);
            if (call.heardEnding()) ::_exit(call.why().find("ending") != std::string::npos ? 0 : 3);
        }
        ::_exit(1);
    }
    int status = 0;
    while (::waitpid(later, &status, WNOHANG) == 0) {
        EXPECT_FALSE(holder.takeCalls());
        ::usleep(5000);
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "wait status " << status << " (1: it never heard, 2: it was shown, 3: not told why)";
    holder.reopenChannel();
    EXPECT_TRUE(callFrom(holder, "sxtold", runtime, data)) << "the holder that went on was not shown";
}

// The holder's socket file taken away while it runs (a tidy-up of the data folder removed it,
// or something else was put at its name): the holder makes it again where the name is free or
// only a socket nobody listens at stands there, and later starts reach it. A link, a file or a
// socket another process listens at is left as it is, never followed or removed, until the
// name is free again.
TEST_F(InstanceLockTest, ASocketFileTakenFromTheHolderIsMadeAgainWhereTheNameIsFree) {
    const std::string channel = data + "/sxtidy.call", target = root / "target.sock";
    ASSERT_TRUE(leaveSocketFile(target));
    int listening = -1;
    std::string kept;
    const auto accepts = [&] {
        const int call = connectCaller("sxtidy");
        pollfd come{listening, POLLIN, 0};
        const int taken = call >= 0 && ::poll(&come, 1, 5000) == 1 ? ::accept(listening, nullptr, nullptr) : -1;
        if (taken >= 0) ::close(taken);
        if (call >= 0) ::close(call);
        return taken >= 0;
    };
    const struct {
        const char* name;
        std::function<bool()> plant;
        std::function<bool()> left;  // nullptr: replaced; else whether what was put there is as it was
    } rows[] = {
        {"removed", [] { return true; }, nullptr},
        {"replaced by a socket file nobody listens at", [&] { return leaveSocketFile(channel); }, nullptr},
        {"replaced by a socket another process of the user's listens at",
         [&] { return (listening = listenAt(channel)) >= 0; }, accepts},
        {"replaced by a file of the user's", [&] { return static_cast<bool>(std::ofstream(channel) << "kept"); },
         [&] { return std::getline(std::ifstream(channel), kept) && kept == "kept"; }},
        {"replaced by a link to a socket", [&] { return ::symlink(target.c_str(), channel.c_str()) == 0; },
         [&] { return std::filesystem::is_symlink(channel); }},
    };
    for (const auto& row : rows) {
        InstanceLock holder("sxtidy");
        ASSERT_GE(holder.callChannel(), 0) << row.name << ": " << holder.channelFailure();
        ASSERT_EQ(::unlink(channel.c_str()), 0) << row.name;
        ASSERT_TRUE(row.plant()) << row.name;
        EXPECT_FALSE(holder.takeCalls()) << row.name;
        if (row.left) {
            EXPECT_TRUE(row.left()) << row.name << ": not left as it was";
            EXPECT_NE(holder.channelFailure().find(channel), std::string::npos) << row.name << ": "
                                                                                 << holder.channelFailure();
            if (listening >= 0) ::close(listening);
            listening = -1;
            ASSERT_EQ(::unlink(channel.c_str()), 0) << row.name;  // the name is free again
            EXPECT_FALSE(holder.takeCalls()) << row.name;
        }
        EXPECT_TRUE(callFrom(holder, "sxtidy", runtime, data)) << row.name << ": the call went nowhere";
        EXPECT_TRUE(holder.channelFailure().empty()) << row.name << ": " << holder.channelFailure();
    }
    struct stat st {};
    EXPECT_TRUE(::lstat(target.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) << "the link was followed";

    // The lock file taken by a board that started since, which made its socket file: left to it.
    InstanceLock holder("sxtidy");
    ASSERT_GE(holder.callChannel(), 0);
    ::unlink((data + "/sxtidy.lock").c_str());
    InstanceLock later("sxtidy");
    ASSERT_TRUE(later.acquired());
    ASSERT_GE(later.callChannel(), 0) << later.channelFailure();
    EXPECT_FALSE(holder.takeCalls());
    EXPECT_TRUE(callFrom(later, "sxtidy", runtime, data)) << "the later board's socket file was taken from it";
}

// A later start reaches the holder from another network namespace (as some sandboxes start
// programs: abstract socket names belong to one), and through a data folder whose path is
// longer than a socket's address holds.
TEST_F(InstanceLockTest, TheHolderIsCalledFromAnotherNetworkAndThroughALongPath) {
    std::string deep = data;
    while (deep.size() < 2 * sizeof(sockaddr_un::sun_path)) deep += "/a-folder-deep-in-the-tree";
    std::filesystem::create_directories(deep);
    const struct {
        const char* name;
        std::string folder;
        std::function<void()> inTheChild;
    } rows[] = {
        {"a later start in another network namespace", data,
         [] {
             if (::unshare(CLONE_NEWNET) != 0) ::_exit(3);
         }},
        {"a data folder with a long path", deep, nullptr},
    };
    for (const auto& row : rows) {
        setRunDirectory(row.folder);
        InstanceLock holder("sxreach");
        ASSERT_TRUE(holder.acquired()) << row.name << ": " << holder.failure();
        ASSERT_GE(holder.callChannel(), 0) << row.name << ": " << holder.channelFailure();
        EXPECT_TRUE(callFrom(holder, "sxreach", runtime, row.folder, nullptr, row.inTheChild))
            << row.name << ": the call went nowhere";
    }
    setRunDirectory(data);
}

// A data folder on a file system mounted read-only: its lock file, made before, is locked as
// it stands (a second holder still refused). No channel can be made there: the holder says
// why, and a later start's call says there is none rather than nothing.
TEST_F(InstanceLockTest, AReadOnlyDataFolderIsLockedAsItsFileStands) {
    testutil::SmallFileSystem disk(64);
    if (!disk.mounted()) GTEST_SKIP() << "no right to mount a file system";
    const std::string folder = disk.path() + "/sonivex";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    setRunDirectory(folder);
    ASSERT_TRUE(InstanceLock("sxro").acquired());
    ASSERT_TRUE(disk.setReadOnly(true));
    {
        InstanceLock holder("sxro");
        EXPECT_TRUE(holder.acquired()) << holder.failure();
        EXPECT_TRUE(InstanceLock("sxro").heldElsewhere());
        EXPECT_EQ(holder.callChannel(), -1);
        EXPECT_NE(holder.channelFailure().find(std::strerror(EROFS)), std::string::npos) << holder.channelFailure();
        HolderCall later("sxro");
        EXPECT_FALSE(later.answered(100));
        EXPECT_NE(later.why().find("no call channel"), std::string::npos) << later.why();
        EXPECT_TRUE(holder.holdsFolder());
    }
    // A lock file that was never made cannot be made now: said so, not taken for a holder.
    InstanceLock other("sxother");
    EXPECT_FALSE(other.acquired());
    EXPECT_FALSE(other.heldElsewhere());
    EXPECT_NE(other.failure().find(std::strerror(EROFS)), std::string::npos) << other.failure();
    EXPECT_TRUE(disk.setReadOnly(false));
    setRunDirectory(data);
}

// How this process holds the file at `path` open: the access mode (O_RDONLY, O_WRONLY,
// O_RDWR) of a descriptor open on it; -1 when none is.
int accessModeOf(const std::string& path) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        if (std::filesystem::read_symlink(entry.path(), error) != path) continue;
        const int flags = ::fcntl(std::stoi(entry.path().filename().string()), F_GETFL);
        if (flags >= 0) return flags & O_ACCMODE;
    }
    return -1;
}

// The lock file is held open for writing, as a network file system needs for an exclusive
// flock (its flock is a lock on the whole file, which a descriptor open for reading only
// cannot take); open for reading only where the file system or the file refuses writing:
// then the lock is still held and a second holder refused. A user's file made read-only is
// played by another user (the superuser writes any file).
TEST_F(InstanceLockTest, TheLockFileIsOpenForWritingWhereItCanBe) {
    testutil::SmallFileSystem disk(64);
    const std::string mounted = disk.path() + "/sonivex", readOnlyFile = root / "read-only-file";
    const uid_t other = ::getuid() == 0 ? 65534 : ::getuid();
    const struct {
        const char* name;
        std::function<bool()> prepare;  // false: not possible here
        std::string folder;
        uid_t user;
        int mode;
    } rows[] = {
        {"a data folder that can be written", [] { return true; }, data, ::getuid(), O_RDWR},
        {"a lock file its user made read-only",
         [&] {
             const std::string file = readOnlyFile + "/sxmode.lock";
             return ::chmod(root.path().c_str(), 0711) == 0 && ::mkdir(readOnlyFile.c_str(), 0700) == 0 &&
                    static_cast<bool>(std::ofstream(file)) && ::chmod(file.c_str(), 0400) == 0 &&
                    ::chown(readOnlyFile.c_str(), other, other) == 0 && ::chown(file.c_str(), other, other) == 0;
         },
         readOnlyFile, other, O_RDONLY},
        {"a data folder mounted read-only",
         [&] {
             if (!disk.mounted() || ::mkdir(mounted.c_str(), 0700) != 0) return false;
             // Closed before the file system turns read-only, which a file open for writing keeps.
             if (!std::ofstream(mounted + "/sxmode.lock")) return false;
             return disk.setReadOnly(true);
         },
         mounted, ::getuid(), O_RDONLY},
    };
    for (const auto& row : rows) {
        if (!row.prepare()) {
            std::printf("skipped: %s\n", row.name);
            continue;
        }
        const pid_t holder = ::fork();
        if (holder == 0) {
            if (row.user != ::getuid() && (::setgroups(0, nullptr) != 0 || ::setgid(row.user) != 0 || ::setuid(row.user) != 0))
                ::_exit(90);
            setRunDirectory(row.folder);
            InstanceLock lock("sxmode");
            if (!lock.acquired()) ::_exit(91);
            if (!InstanceLock("sxmode").heldElsewhere()) ::_exit(92);
            ::_exit(10 + accessModeOf(lock.path()));
        }
        int status = 0;
        ASSERT_EQ(::waitpid(holder, &status, 0), holder) << row.name;
        ASSERT_TRUE(WIFEXITED(status)) << row.name << ": wait status " << status;
        EXPECT_NE(WEXITSTATUS(status), 91) << row.name << ": the lock was not taken";
        EXPECT_NE(WEXITSTATUS(status), 92) << row.name << ": a second holder was let in";
        EXPECT_EQ(WEXITSTATUS(status), 10 + row.mode) << row.name << " (" << 10 + O_RDONLY << ": read-only, "
                                                      << 10 + O_RDWR << ": for writing)";
    }
    disk.setReadOnly(false);
}

// Before it writes, the holder checks that the file it locks is still the data folder's lock
// file. Removed, or the folder moved away: the folder's lock is taken again where it now
// stands, and later starts call the holder there. Replaced by the lock of a board that started
// meanwhile: nothing of the folder is the holder's to write until that board has ended.
TEST_F(InstanceLockTest, TheHolderChecksItsLockIsStillTheFoldersBeforeItWrites) {
    const std::string lockFile = data + "/sxkeep.lock";
    enum Change { Nothing, Removed, FolderMoved, TakenByAnother };
    const struct {
        const char* name;
        Change change;
    } rows[] = {
        {"nothing changed", Nothing},
        {"the lock file removed", Removed},
        {"the data folder moved away", FolderMoved},
        {"a board started on the folder meanwhile", TakenByAnother},
    };
    for (const auto& row : rows) {
        std::filesystem::remove_all(root / "moved");
        ::mkdir(data.c_str(), 0700);
        InstanceLock holder("sxkeep");
        ASSERT_TRUE(holder.acquired()) << row.name;
        ASSERT_GE(holder.callChannel(), 0) << row.name;
        std::unique_ptr<InstanceLock> other;
        if (row.change == Removed) ::unlink(lockFile.c_str());
        if (row.change == FolderMoved) {
            ASSERT_EQ(::rename(data.c_str(), (root / "moved").c_str()), 0);
            ASSERT_EQ(::mkdir(data.c_str(), 0700), 0);
        }
        if (row.change == TakenByAnother) {
            ::unlink(lockFile.c_str());
            other = std::make_unique<InstanceLock>("sxkeep");
            ASSERT_TRUE(other->acquired()) << "the later board took no lock";
        }
        if (row.change != TakenByAnother) {
            EXPECT_TRUE(holder.holdsFolder()) << row.name << ": " << holder.failure();
            EXPECT_TRUE(InstanceLock("sxkeep").heldElsewhere()) << row.name << ": the folder's lock is not held";
            EXPECT_TRUE(callFrom(holder, "sxkeep", runtime, data)) << row.name << ": the call went nowhere";
            continue;
        }
        EXPECT_FALSE(holder.holdsFolder()) << row.name;
        EXPECT_TRUE(holder.heldElsewhere()) << row.name << ": " << holder.failure();
        EXPECT_FALSE(holder.holdsFolder()) << row.name << ": asked again";
        other.reset();
        EXPECT_TRUE(holder.holdsFolder()) << row.name << ": the folder's lock was not taken again once free";
        EXPECT_TRUE(callFrom(holder, "sxkeep", runtime, data)) << row.name << ": the call went nowhere";
    }
}

}  // namespace
}  // namespace platform
