#include "platform/kernel/callchannel.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <set>
#include <string>

#include "platform/kernel/flipped_name.h"
#include "platform/kernel/folders.h"
#include "platform/kernel/instancelock.h"
#include "platform/kernel/temp_folder.h"
#include "platform/kernel/uniquefd.h"

namespace platform {
namespace {

// A socket of the user's that listens at the path (not blocking: taken calls are counted).
UniqueFd listeningAt(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return {};
    std::memcpy(address.sun_path, path.data(), path.size());
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd || ::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd.get(), 64) != 0)
        return {};
    return fd;
}

// How many calls wait at the listening socket, taken (and hung up on).
int callsTaken(int listener) {
    int taken = 0;
    for (int call; (call = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC)) >= 0; ++taken) ::close(call);
    return taken;
}

class CallChannelTest : public ::testing::Test {
protected:
    ~CallChannelTest() override { setRunDirectory(""); }
    testutil::TempFolder root;
};

// A later start calls the board of a data folder whose name another user flips between a folder
// of theirs and their link to the user's private folder, where a program of the user's listens
// at a socket of the channel's name, thousands of times: no call reaches that socket.
TEST_F(CallChannelTest, ALaterStartNeverCallsThroughALinkSwappedInOnTheDataFoldersWay) {
    if (::geteuid() != 0) GTEST_SKIP() << "only the super-user gives a link or a folder to another user";
    const std::string shared = root / "shared", privateFolder = root / "private";
    ASSERT_EQ(::mkdir(shared.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 0777), 0);
    ASSERT_EQ(::mkdir(privateFolder.c_str(), 0700), 0);
    const UniqueFd privateListener = listeningAt(privateFolder + "/sxcall.call");
    ASSERT_TRUE(privateListener);
    testutil::FlippedName flipped(shared + "/data", privateFolder);
    ASSERT_TRUE(flipped.made());
    setRunDirectory(flipped.path());

    flipped.start();
    int intoPrivate = 0;
    for (int i = 0; i < 5000; ++i) {
        HolderCall call("sxcall");
        call.answered(0);
        intoPrivate += callsTaken(privateListener.get());
    }
    flipped.stop();
    EXPECT_GT(flipped.swaps(), 1000) << "the swap did not run alongside";
    EXPECT_EQ(intoPrivate, 0) << "calls reached the user's private socket through another user's link";
}

// What happens to the names in a folder from now on, as the kernel tells it (inotify): a file
// in it opened, read, made, changed or removed. The folder's own opens are not counted.
class FolderWatch {
public:
    explicit FolderWatch(const std::string& folder) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        constexpr std::uint32_t kEverything = IN_OPEN | IN_ACCESS | IN_CREATE | IN_DELETE | IN_MODIFY | IN_ATTRIB |
                                              IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE;
        watching_ = fd_ >= 0 && ::inotify_add_watch(fd_, folder.c_str(), kEverything) >= 0;
    }
    ~FolderWatch() {
        if (fd_ >= 0) ::close(fd_);
    }
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;
    bool watching() const { return watching_; }
    // The names met since the last ask, each once.
    std::set<std::string> names() {
        std::set<std::string> met;
        alignas(inotify_event) char events[4096];
        for (ssize_t got; (got = ::read(fd_, events, sizeof events)) > 0;) {
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                if (event->len > 0) met.insert(event->name);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return met;
    }

private:
    int fd_;
    bool watching_ = false;
};

// The data folder's name flipped by another user between a folder of theirs and their link to
// the user's private folder, while boards take the lock and open the call channel there and let
// them go, thousands of times: the private folder's lock file is never opened, no lock or
// socket is made there, and the socket a board of the user's left there is not removed.
TEST_F(CallChannelTest, NothingIsOpenedMadeOrRemovedThroughALinkSwappedInOnTheDataFoldersWay) {
    if (::geteuid() != 0) GTEST_SKIP() << "only the super-user gives a link or a folder to another user";
    const std::string shared = root / "shared", privateFolder = root / "private";
    ASSERT_EQ(::mkdir(shared.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 0777), 0);
    ASSERT_EQ(::mkdir(privateFolder.c_str(), 0700), 0);
    std::ofstream(privateFolder + "/sxrace.lock").flush();
    ASSERT_EQ(::chmod((privateFolder + "/sxrace.lock").c_str(), 0600), 0);
    // A socket file nobody listens at: a holder replaces such a one at its name.
    ASSERT_TRUE(listeningAt(privateFolder + "/sxrace.call"));
    const std::set<std::string> before = testutil::namesIn(privateFolder);
    testutil::FlippedName flipped(shared + "/data", privateFolder);
    ASSERT_TRUE(flipped.made());
    setRunDirectory(flipped.path());
    FolderWatch watch(privateFolder);
    ASSERT_TRUE(watch.watching());

    flipped.start();
    int held = 0, listened = 0;
    for (int i = 0; i < 4000; ++i) {
        InstanceLock lock("sxrace");
        if (!lock.acquired()) continue;
        ++held;
        if (i % 4 == 0 && lock.callChannel() >= 0) ++listened;
    }
    flipped.stop();
    EXPECT_GT(flipped.swaps(), 1000) << "the swap did not run alongside";
    EXPECT_GT(held, 0);
    EXPECT_GT(listened, 0);
    EXPECT_EQ(watch.names(), std::set<std::string>{}) << "names of the private folder opened, made or removed";
    EXPECT_EQ(testutil::namesIn(privateFolder), before);
}

}  // namespace
}  // namespace platform
