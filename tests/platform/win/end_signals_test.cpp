// The signals that ask the program to end reach its main loop as a message, however busy or
// idle the loop is; once given back, they end a process as they always do. A descriptor the
// loop watches wakes it and runs its reader there.
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "WinFixture.h"
#include "platform/win/ModalHold.h"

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

// Input that holds the signal back can bring no message at all: a click on the board while
// a message box has disabled it, the pointer leaving for another program's window. The loop
// that then finds nothing to do must still come back for the signal when the hold ends,
// whichever loop it is, and not sleep on until something else wakes it (here a timer a
// minute away, as a page's timer did).
struct HeldCase {
    const char* name;
    // The loop, run until `ended` says the end message was handled; that handling also
    // destroys `box`, a window of its own the loop may run over the board.
    std::function<void(Hwnd board, Hwnd box, const std::function<bool()>& ended)> run;
    // The input that comes with the signal and brings no message in that loop.
    std::function<void()> input;
    // A modal run disabled the board before (a message box shows over it).
    bool boardDisabled;
};

void clickOnTheBoard() { platform::headless::click({40, 40}); }
void pointerLeaves() { platform::headless::pointerLeftDesktop(); }

const HeldCase kHeldCases[] = {
    {"MessageBoxOverTheBoard",
     [](Hwnd board, Hwnd, const std::function<bool()>& ended) { RunOwnedModal(board, ended); }, clickOnTheBoard,
     true},
    {"ModalWindow", [](Hwnd, Hwnd box, const std::function<bool()>&) { RunModalLoop(box); }, clickOnTheBoard, true},
    {"MainLoop",
     [](Hwnd, Hwnd, const std::function<bool()>& ended) {
         MSG m;
         while (!ended() && GetMessage(&m, Hwnd(), 0, 0) > 0) {
             TranslateMessage(&m);
             DispatchMessage(&m);
         }
     },
     pointerLeaves, false},
    {"WaitForAThread",
     [](Hwnd, Hwnd, const std::function<bool()>& ended) {
         MSG m;
         while (!ended()) {
             MsgWaitForCondition(ended, INFINITE);
             while (PeekMessage(&m, Hwnd(), 0, 0, PM_REMOVE)) DispatchMessage(&m);
         }
     },
     pointerLeaves, false},
};

class HeldEndSignal : public EndSignals, public ::testing::WithParamInterface<HeldCase> {};

TEST_P(HeldEndSignal, ComesWithinItsHoldWhenTheInputBringsNothing) {
    const Hwnd board = make("board", {0, 0, 200, 200});
    const Hwnd box = make("box", {300, 300, 350, 350});
    PostEndSignalsTo(board, kEndMessage);
    const bool held = GetParam().boardDisabled && HoldForModal(board);
    pump();
    constexpr UINT kMinuteMs = 60000;
    SetTimer(board, 1, kMinuteMs, 0);
    std::uint64_t endedAt = 0;
    react = [&](Hwnd, UINT msg, WPARAM, LPARAM, LRESULT*) {
        if (msg == kEndMessage && endedAt == 0) {
            endedAt = clock_->nowMs();
            DestroyWindow(box);
        }
        return false;
    };
    GetParam().input();
    const std::uint64_t raisedAt = clock_->nowMs();
    ::raise(SIGTERM);
    // An animation's pause inside a message's handling takes the loop's wake-up with the
    // input, as a wait that wakes for both at once does: the loop itself then finds the
    // signal held and nothing else to do.
    Sleep(1);
    GetParam().run(board, box, [&] { return endedAt != 0; });
    EXPECT_EQ(endMessages(), (std::vector<WPARAM>{SIGTERM}));
    EXPECT_LE(endedAt - raisedAt, 500u) << "the end message came " << endedAt - raisedAt << " ms after the signal";
    if (held) ReleaseModalHold(board);
}

INSTANTIATE_TEST_SUITE_P(Loops, HeldEndSignal, ::testing::ValuesIn(kHeldCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A loop that takes only some messages leaves the input waiting as long as it runs: the
// signal is held back by it for the hold's length, no longer.
TEST_F(EndSignals, InputTheLoopLeavesWaitingHoldsItNoLongerThanTheHold) {
    const Hwnd main = make("main", {0, 0, 100, 100});
    PostEndSignalsTo(main, kEndMessage);
    SetTimer(main, 1, 60000, 0);
    platform::headless::click({40, 40});
    const std::uint64_t raisedAt = clock_->nowMs();
    ::raise(SIGTERM);
    MSG m;
    ASSERT_GT(GetMessage(&m, Hwnd(), kEndMessage, kEndMessage), 0);
    EXPECT_EQ(m.message, kEndMessage);
    EXPECT_LE(clock_->nowMs() - raisedAt, 500u);
    // The click is still there for the loop that takes it, after the signal's message.
    EXPECT_GT(PeekMessage(&m, Hwnd(), WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE), 0);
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

// A program started with an ending signal ignored (`nohup`, a shell's background job for
// SIGINT) keeps it ignored while it runs and after it gave the signals back; SIGTERM, which
// every stop sends, ends it through its exit road all the same.
struct IgnoredAtStart {
    const char* name;
    int number;
    bool staysIgnored;
};

const IgnoredAtStart kIgnoredAtStart[] = {
    {"Hangup", SIGHUP, true},
    {"Interrupt", SIGINT, true},
    {"Terminate", SIGTERM, false},
};

void PrintTo(const IgnoredAtStart& row, std::ostream* out) { *out << row.name; }

class EndSignalIgnoredAtStart : public EndSignals, public ::testing::WithParamInterface<IgnoredAtStart> {
protected:
    void TearDown() override {
        EndSignals::TearDown();
        struct sigaction byDefault {};
        byDefault.sa_handler = SIG_DFL;
        ::sigaction(GetParam().number, &byDefault, nullptr);
    }
    static bool ignored(int number) {
        struct sigaction current {};
        return ::sigaction(number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
    }
};

TEST_P(EndSignalIgnoredAtStart, StaysIgnoredUnlessItIsTheStopSignal) {
    const int number = GetParam().number;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(number, &ignore, nullptr), 0);
    const Hwnd main = make("main", {0, 0, 100, 100});
    PostEndSignalsTo(main, kEndMessage);
    EXPECT_EQ(ignored(number), GetParam().staysIgnored);
    log_.clear();
    ::raise(number);  // a caught signal's handler has run when raise returns
    pump();
    const std::vector<WPARAM> expected =
        GetParam().staysIgnored ? std::vector<WPARAM>{} : std::vector<WPARAM>{static_cast<WPARAM>(number)};
    EXPECT_EQ(endMessages(), expected);
    PostEndSignalsTo(Hwnd(), 0);
    EXPECT_EQ(ignored(number), GetParam().staysIgnored) << "given back";
}

INSTANTIATE_TEST_SUITE_P(Signals, EndSignalIgnoredAtStart, ::testing::ValuesIn(kIgnoredAtStart),
                         [](const auto& info) { return std::string(info.param.name); });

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
