// Threads, waits that keep handling messages, and cooperative ends.
#include "base/Threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <set>
#include <thread>

#include "platform/win/win.h"

namespace sonivex {
namespace {

using namespace platform;

class Threads : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(InitWindowSystem(BackendKind::Headless));
        WNDCLASSEX wc;
        wc.lpszClassName = "ThreadsTest";
        wc.lpfnWndProc = MakeWndProc([this](Hwnd h, UINT m, WPARAM wp, LPARAM lp) {
            if (m == WM_USER) ++handled;
            return DefWindowProc(h, m, wp, lp);
        });
        proc = wc.lpfnWndProc;
        RegisterClassEx(wc);
        window = CreateWindowEx(0, "ThreadsTest", "box", WS_POPUP, 0, 0, 10, 10, Hwnd(), 0, Hmodule(), 0);
    }
    void TearDown() override {
        ShutdownWindowSystem();
        ReleaseCallable(proc);
    }
    Hwnd window;
    WNDPROC proc = 0;
    int handled = 0;
};

TEST_F(Threads, WaitReturnsWhenTheThreadEndsAndHandlesMessagesMeanwhile) {
    std::atomic<bool> go{false};
    Hwnd target = window;
    DWORD id = 0;
    Hthread t = startThread(
        [&, target](std::intptr_t arg) -> std::intptr_t {
            PostMessage(target, WM_USER, 0, 0);
            while (!go) std::this_thread::yield();
            return arg * 2;
        },
        21, &id);
    ASSERT_TRUE(t);
    EXPECT_NE(id, 0u);
    // The worker waits for a message the main thread handles inside the wait.
    SetTimer(window, 1, 10, MakeTimerProc([&](Hwnd, UINT, std::intptr_t, DWORD) {
                 if (handled) go = true;
             }));
    EXPECT_TRUE(waitThreadPumping(t));
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(threadExitCode(t), 42);
    EXPECT_TRUE(waitThreadPumping(t));  // already ended: true at once
}

TEST_F(Threads, WaitTimesOutOnVirtualTimeWhileTheThreadRunsOn) {
    ScopedVirtualClock clock;
    std::atomic<bool> stop{false};
    Hthread t = startThread([&](std::intptr_t) -> std::intptr_t {
        while (!stop && !threadCancelled()) std::this_thread::yield();
        return 0;
    }, 0);
    std::uint64_t start = clock->nowMs();
    PostMessage(window, WM_USER, 0, 0);
    EXPECT_FALSE(waitThreadPumping(t, 1000));
    EXPECT_GE(clock->nowMs() - start, 1000u);
    EXPECT_LE(clock->nowMs() - start, 2000u);
    EXPECT_EQ(handled, 1);
    // Ending asks the worker to stop; it is not killed and runs to its own end.
    endThread(t);
    EXPECT_TRUE(waitThreadPumping(t));
    EXPECT_TRUE(threadEnded(t));
}

// A virtual clock stands for a machine on which a worker's work takes no time: a worker
// running in real time does not let the wait jump to a timer due seconds later. A worker
// that needs that timer still gets it once it has had its moment.
TEST_F(Threads, AVirtualWaitGivesTheWorkerItsMomentBeforeMeetingTimers) {
    ScopedVirtualClock clock;
    int ticks = 0;
    SetTimer(window, 7, 3000, MakeTimerProc([&](Hwnd, UINT, std::intptr_t, DWORD) { ++ticks; }));
    const std::uint64_t start = clock->nowMs();
    Hthread quick = startThread([](std::intptr_t) -> std::intptr_t {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return 0;
    }, 0);
    ASSERT_TRUE(quick);
    EXPECT_TRUE(waitThreadPumping(quick));
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(clock->nowMs(), start);

    std::atomic<bool> ticked{false};
    KillTimer(window, 7);
    SetTimer(window, 8, 3000, MakeTimerProc([&](Hwnd h, UINT, std::intptr_t id, DWORD) {
                 KillTimer(h, id);
                 ticked = true;
             }));
    Hthread waiting = startThread([&](std::intptr_t) -> std::intptr_t {
        while (!ticked) std::this_thread::yield();
        return 0;
    }, 0);
    ASSERT_TRUE(waiting);
    EXPECT_TRUE(waitThreadPumping(waiting));
    EXPECT_EQ(clock->nowMs(), start + 3000);
}

// An ended thread leaves no record behind: only the last 64 keep their exit code, and every
// handle ever given answers "ended" for good, since none is given twice.
TEST_F(Threads, EndedThreadsLeaveNoRecordAndTheirHandlesStayEnded) {
    const int runningBefore = runningThreadCount();
    std::vector<Hthread> handles;
    for (int i = 1; i <= 100; ++i) {
        Hthread t = startThread([](std::intptr_t arg) -> std::intptr_t { return arg; }, i);
        ASSERT_TRUE(t);
        ASSERT_TRUE(waitThreadPumping(t));
        handles.push_back(t);
    }
    EXPECT_EQ(runningThreadCount(), runningBefore);
    std::set<std::int32_t> distinct;
    for (Hthread t : handles) {
        distinct.insert(t.value);
        endThread(t);  // harmless on an ended thread
        EXPECT_TRUE(threadEnded(t));
        EXPECT_TRUE(waitThreadPumping(t, 10));
    }
    EXPECT_EQ(distinct.size(), handles.size());
    EXPECT_EQ(threadExitCode(handles.back()), 100);
    EXPECT_EQ(threadExitCode(handles[100 - 64]), 100 - 64 + 1);
    EXPECT_EQ(threadExitCode(handles.front()), 0);  // ended too long ago to keep its code
}

TEST_F(Threads, DelaysAndWindowWaitsRunOnTheClock) {
    ScopedVirtualClock clock;
    struct Case {
        const char* name;
        std::int64_t amount, unit;
        std::uint64_t ms;
    };
    const Case cases[] = {{"50 ms", 50, 0, 50}, {"2 s", 2, 1, 2000}, {"1 min", 1, 2, 60000}, {"x 7", 3, 7, 21}};
    for (const Case& c : cases) {
        std::uint64_t start = clock->nowMs();
        EXPECT_TRUE(delayPumping(c.amount, c.unit));
        EXPECT_EQ(clock->nowMs() - start, c.ms) << c.name;
    }
    EXPECT_TRUE(waitWindowGone("never", "Existed", 0));
    std::uint64_t start = clock->nowMs();
    EXPECT_FALSE(waitWindowGone("box", "ThreadsTest", 200));
    EXPECT_GE(clock->nowMs() - start, 200u);
    // A window destroyed by a handler running inside the wait ends it there and then, not
    // at the next look 50 ms on.
    SetTimer(Hwnd(), 0, 120, MakeTimerProc([&](Hwnd, UINT, std::intptr_t, DWORD) { DestroyWindow(window); }));
    start = clock->nowMs();
    EXPECT_TRUE(waitWindowGone("box", "ThreadsTest", 5000));
    EXPECT_FALSE(isWindow(window));
    EXPECT_EQ(clock->nowMs() - start, 120u);
}

TEST_F(Threads, PumpMessagesHandlesWhatIsWaitingAndLeavesQuit) {
    PostMessage(window, WM_USER, 0, 0);
    PostMessage(window, WM_USER, 0, 0);
    PostQuitMessage(3);
    pumpMessages();
    EXPECT_EQ(handled, 2);
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, Hwnd(), 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(findChildWindow(Hwnd(), Hwnd(), "ThreadsTest", "box"), window);
    ShowWindow(window, SW_SHOWMINIMIZED);
    EXPECT_TRUE(restoreWindow(window));
    EXPECT_FALSE(IsIconic(window));
}

// Behind a pending quit nothing more is handled (timers and input come after it), so a wait
// that went on would only spin until its time-out: it ends at once and leaves the quit.
TEST_F(Threads, PendingQuitEndsEveryWaitAtOnceAndStaysQueued) {
    std::atomic<bool> release{false};
    Hthread t = startThread([&](std::intptr_t) -> std::intptr_t {
        while (!release) std::this_thread::yield();
        return 0;
    }, 0);
    struct Wait {
        const char* name;
        std::function<bool()> run;
        bool result;
    };
    const Wait waits[] = {
        {"thread", [&] { return waitThreadPumping(t, 3000); }, false},
        {"delay", [] { return delayPumping(3, 1); }, true},
        {"window", [] { return waitWindowGone("box", "ThreadsTest", 3000); }, false},
    };
    for (const Wait& w : waits) {
        PostQuitMessage(9);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(w.run(), w.result) << w.name;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500)) << w.name;
        MSG m{};
        EXPECT_TRUE(PeekMessage(&m, Hwnd(), 0, 0, PM_REMOVE)) << w.name;
        EXPECT_EQ(m.message, WM_QUIT) << w.name;
        EXPECT_EQ(m.wParam, 9) << w.name;
    }
    release = true;
    EXPECT_TRUE(waitThreadPumping(t));

    // A delay whose length overflows 64 bits (2^62 x 4 wraps to 0) lasts until something
    // ends it, here a quit posted by a timer.
    ScopedVirtualClock clock;
    const std::intptr_t timer = SetTimer(Hwnd(), 0, 100, MakeTimerProc([](Hwnd, UINT, std::intptr_t, DWORD) {
                                             PostQuitMessage(0);
                                         }));
    const std::uint64_t start = clock->nowMs();
    EXPECT_TRUE(delayPumping(std::int64_t{1} << 62, 4));
    EXPECT_EQ(clock->nowMs() - start, 100u);
    KillTimer(Hwnd(), timer);
}

}  // namespace
}  // namespace sonivex

namespace sonivex {
namespace {

TEST(ThreadsOffTheMainThread, WaitsWorkOnAThreadWithoutWindows) {
    // A worker that waits for another worker, with no window system on its thread.
    std::atomic<bool> release{false};
    platform::Hthread inner = startThread([&](std::intptr_t) -> std::intptr_t {
        while (!release) std::this_thread::yield();
        return 5;
    }, 0);
    bool timedOut = true, ended = false;
    std::thread outer([&] {
        timedOut = !waitThreadPumping(inner, 20);
        release = true;
        ended = waitThreadPumping(inner);
        delayPumping(5, 0);
        pumpMessages();
    });
    outer.join();
    EXPECT_TRUE(timedOut);
    EXPECT_TRUE(ended);
    EXPECT_EQ(threadExitCode(inner), 5);
}

}  // namespace
}  // namespace sonivex

namespace sonivex {
namespace {

// The exit road asks every worker to stop, waits a bounded time for them and lets no new
// one start. It ends the program's threads for good, so it runs in a child process; the
// exit code carries one bit per observation.
TEST(ThreadsAtExit, StopAllAsksEveryWorkerWaitsAndRefusesNewOnes) {
    enum : int { kTimedOut = 1, kRefused = 2, kCancelSeen = 4, kLaterAllEnded = 8 };
    EXPECT_EXIT(
        {
            std::atomic<bool> cancelSeen{false};
            std::atomic<bool> release{false};
            startThread([&](std::intptr_t) -> std::intptr_t {
                while (!threadCancelled()) std::this_thread::yield();
                cancelSeen = true;
                return 0;
            }, 0);
            platform::Hthread stubborn = startThread([&](std::intptr_t) -> std::intptr_t {
                while (!release) std::this_thread::yield();
                return 0;
            }, 0);
            int seen = stopAllThreads(20) ? 0 : kTimedOut;
            if (!startThread([](std::intptr_t) -> std::intptr_t { return 0; }, 0)) seen |= kRefused;
            release = true;
            if (stopAllThreads(10000) && threadEnded(stubborn) && runningThreadCount() == 0) seen |= kLaterAllEnded;
            if (cancelSeen) seen |= kCancelSeen;
            std::_Exit(seen);
        },
        ::testing::ExitedWithCode(kTimedOut | kRefused | kCancelSeen | kLaterAllEnded), "");
}

}  // namespace
}  // namespace sonivex
