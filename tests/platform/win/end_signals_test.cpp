// The signals that ask the program to end reach its main loop as a message, however busy or
// idle the loop is; once given back, they end a process as they always do. A descriptor the
// loop watches wakes it and runs its reader there.
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "WinFixture.h"

namespace wintest {
namespace {

constexpr UINT kEndMessage = 0x8000 + 7;

class EndSignals : public WinFixture {
protected:
    void TearDown() override {
        PostEndSignalsTo(Hwnd(), 0);
        WinFixture::TearDown();
    }
    std::vector<WPARAM> endMessages() {
        std::vector<WPARAM> out;
        for (const Logged& l : log_)
            if (l.msg == kEndMessage) out.push_back(l.wParam);
        return out;
    }
};

TEST_F(EndSignals, EachSignalIsPostedToTheWindowByTheLoop) {
    const Hwnd main = make("main", {0, 0, 100, 100});
    PostEndSignalsTo(main, kEndMessage);
    for (int number : {SIGTERM, SIGHUP, SIGINT}) {
        log_.clear();
        ::raise(number);
        EXPECT_TRUE(endMessages().empty()) << "nothing runs inside the handler";
        // A loop asleep in its wait wakes for the signal.
        MSG m;
        ASSERT_GT(GetMessage(&m, Hwnd(), 0, 0), 0);
        DispatchMessage(&m);
        pump();
        EXPECT_EQ(endMessages(), (std::vector<WPARAM>{static_cast<WPARAM>(number)}));
    }
}

// Files dropped just before the signal (the source was told they were taken) reach the
// window before the signal's message, which would otherwise end the program without them.
TEST_F(EndSignals, InputThatCameFirstIsHandledBeforeTheSignalsMessage) {
    const Hwnd main = make("main", {0, 0, 100, 100});
    DragAcceptFiles(main, 1);
    PostEndSignalsTo(main, kEndMessage);
    log_.clear();
    platform::headless::dropFiles({50, 50}, {"/tmp/a.mp3"});
    platform::headless::click({40, 40});
    ::raise(SIGTERM);
    pump();
    std::vector<UINT> order;
    for (const Logged& l : log_)
        if (l.msg == WM_DROPFILES || l.msg == WM_LBUTTONUP || l.msg == kEndMessage) order.push_back(l.msg);
    EXPECT_EQ(order, (std::vector<UINT>{WM_DROPFILES, WM_LBUTTONUP, kEndMessage}));
}

TEST_F(EndSignals, GivenBackTheyEndTheProcess) {
    const Hwnd main = make("main", {0, 0, 100, 100});
    PostEndSignalsTo(main, kEndMessage);
    PostEndSignalsTo(Hwnd(), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::raise(SIGTERM);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
}

TEST_F(EndSignals, AWatchedDescriptorWakesTheLoopAndRunsItsReader) {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, pair), 0);
    const Hwnd main = make("main", {0, 0, 100, 100});
    pump();
    int reads = 0;
    WatchDescriptor(pair[0], [&] {
        char c;
        while (::read(pair[0], &c, 1) == 1) ++reads;
        PostMessage(main, kEndMessage, 42, 0);
    });
    ASSERT_EQ(::write(pair[1], "x", 1), 1);
    MSG m;
    ASSERT_GT(GetMessage(&m, Hwnd(), 0, 0), 0);
    DispatchMessage(&m);
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(endMessages(), (std::vector<WPARAM>{42}));
    WatchDescriptor(-1, nullptr);
    ::close(pair[0]);
    ::close(pair[1]);
}

}  // namespace
}  // namespace wintest
