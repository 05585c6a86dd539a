#include "platform/kernel/callchannel.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/kernel/flipped_name.h"
#include "platform/kernel/folders.h"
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

}  // namespace
}  // namespace platform
