// The single instance through the built program on a private X server: callers of the
// board's call channel that hang up at once, and a real second start that gives up while
// the board is stopped, leave the board running and answering; the channel's socket file
// goes when the board ends, by whichever road it ends.
#include "program_desktop.h"

#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>

#include <cstring>
#include <future>

#include "platform/kernel/process.h"
#include "support/EnvVar.h"

namespace sonivex {
namespace {

using namespace launchtest;

class ProgramInstanceTest : public ProgramDesktop {
protected:
    fs::path callSocket() const { return root_ / "runtime" / "Sonivex.call"; }

    // The board started, its main window shown and its call channel open; the window.
    ::Window startBoard() {
        startProgram();
        const ::Window main = waitForMainWindow();
        EXPECT_NE(main, 0u) << "the main window did not show";
        EXPECT_TRUE(sxtest::waitFor([&] { return fs::exists(callSocket()); }, 10000)) << "no call channel";
        return main;
    }
    // A caller that connects, says 's' and hangs up at once, as a start killed mid-call does.
    void callAndHangUp() {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = callSocket().string();
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const timeval patience{5, 0};  // a board that is gone or stuck keeps no connect for ever
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
            ::send(fd, "s", 1, MSG_NOSIGNAL) != 1)
            ADD_FAILURE() << "the call could not be made";
        ::close(fd);
    }
    // A caller that connects and hangs up without waiting for room in the board's queue:
    // false when the queue of calls not yet taken is full.
    bool queueAndHangUp() {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = callSocket().string();
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        const bool queued = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        return queued;
    }
    // A later start's call, made from here: true when the board answered.
    bool boardAnswers() {
        const testutil::EnvVar runtime("XDG_RUNTIME_DIR", (root_ / "runtime").string());
        return platform::InstanceLock::callHolder("Sonivex", 10000);
    }
    // Whether the board still runs; its wait status goes to status_ once it ended.
    bool running() {
        if (pid_ <= 0) return false;
        if (::waitpid(pid_, &status_, WNOHANG) == 0) return true;
        pid_ = -1;
        return false;
    }
    int status_ = 0;
};

TEST_F(ProgramInstanceTest, TheBoardOutlivesFiftyCallersThatHangUpAtOnce) {
    ASSERT_NE(startBoard(), 0u);
    for (int n = 0; n < 50; ++n) callAndHangUp();
    EXPECT_TRUE(boardAnswers()) << "the board no longer answers a later start";
    EXPECT_TRUE(running()) << "the board ended, wait status " << status_;
}

// A burst of callers that hang up has filled the board's queue while it was busy: a later
// start made then waits for room and is answered once the board takes the queue.
TEST_F(ProgramInstanceTest, ALaterStartIsAnsweredAfterABurstFilledTheQueue) {
    ASSERT_NE(startBoard(), 0u);
    const pid_t board = pid_;
    ASSERT_EQ(::kill(board, SIGSTOP), 0);
    int queued = 0;
    while (queued < 1000 && queueAndHangUp()) ++queued;
    ASSERT_GT(queued, 0);
    ASSERT_LT(queued, 1000) << "the queue of calls never filled";
    const testutil::EnvVar runtime("XDG_RUNTIME_DIR", (root_ / "runtime").string());
    std::future<bool> later = std::async(std::launch::async, [] {
        return platform::InstanceLock::callHolder("Sonivex", 10000);
    });
    const bool gaveUpAtOnce = later.wait_for(std::chrono::milliseconds(300)) == std::future_status::ready;
    ASSERT_EQ(::kill(board, SIGCONT), 0);
    EXPECT_FALSE(gaveUpAtOnce) << "the later start gave up while the board was busy";
    EXPECT_TRUE(later.get()) << "the later start was not answered";
    EXPECT_TRUE(running()) << "the board ended, wait status " << status_;
}

// The second start gives up waiting for an answer while the board is stopped; the board
// answers it once it runs again, to a caller that is gone.
TEST_F(ProgramInstanceTest, TheBoardOutlivesASecondStartThatGaveUpWhileItWasStopped) {
    ASSERT_NE(startBoard(), 0u);
    const pid_t board = pid_;
    ASSERT_EQ(::kill(board, SIGSTOP), 0);
    startProgram();
    const pid_t second = pid_;
    const int secondStatus = waitForExit(30000);
    if (secondStatus == -1) {
        ::kill(second, SIGKILL);
        ::waitpid(second, nullptr, 0);
    }
    pid_ = board;
    ASSERT_EQ(::kill(board, SIGCONT), 0);
    ASSERT_NE(secondStatus, -1) << "the second start did not give up";
    EXPECT_TRUE(WIFEXITED(secondStatus) && WEXITSTATUS(secondStatus) == 0) << "wait status " << secondStatus;
    EXPECT_TRUE(boardAnswers()) << "the board no longer answers a later start";
    EXPECT_TRUE(running()) << "the board ended, wait status " << status_;
}

TEST_F(ProgramInstanceTest, TheCallSocketGoesWhenTheBoardEnds) {
    const struct {
        const char* road;
        int signal;  // 0: the close button
    } roads[] = {{"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"the close button", 0}};
    for (const auto& road : roads) {
        const ::Window main = startBoard();
        ASSERT_NE(main, 0u) << road.road;
        if (road.signal != 0) {
            ::kill(pid_, road.signal);
        } else {
            const Box at = onScreen(main);
            clickAt(at.left + kCloseX, at.top + kCloseY);
        }
        const int status = waitForExit(20000);
        ASSERT_NE(status, -1) << road.road << ": the board did not end";
        EXPECT_TRUE(WIFEXITED(status)) << road.road << ": wait status " << status;
        EXPECT_FALSE(fs::exists(callSocket())) << road.road << ": the socket file stayed";
    }
}

}  // namespace
}  // namespace sonivex
