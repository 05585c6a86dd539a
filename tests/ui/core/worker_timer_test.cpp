// The worker timer: its GUI-thread modes on the virtual clock, its thread mode with a
// cooperative stop, and the pumping delays.
#include <atomic>
#include <thread>
#include <vector>

#include "platform/win/win.h"
#include "ui/core/WorkerTimer.h"
#include "ui/support/UiDesktop.h"
#include "virtual_time.h"

namespace sonivex::testing {
namespace {

using namespace platform;

class WorkerTimerTest : public UiDesktop {
protected:
    void run(std::uint64_t ms) { runFor(clock_, ms); }
};

// Yields until the condition holds; the thread tests wait on what happened, never on time.
template <class Condition>
bool eventually(Condition condition) {
    for (int i = 0; i < 20000; ++i) {
        if (condition()) return true;
        std::this_thread::yield();
        RealClock().sleepMs(1);
    }
    return condition();
}

TEST_F(WorkerTimerTest, TimerModeCallsTheRoutineItselfAsTheTimerProcedure) {
    std::vector<std::intptr_t> ids;
    const TIMERPROC routine = MakeTimerProc([&](Hwnd h, UINT msg, std::intptr_t id, DWORD) {
        EXPECT_FALSE(h);
        EXPECT_EQ(msg, static_cast<UINT>(WM_TIMER));
        ids.push_back(id);
    });
    WorkerTimer timer;
    EXPECT_EQ(timer.start({7, 50, routine, 0, 0, 0}), 1);
    EXPECT_TRUE(timer.running());
    EXPECT_EQ(timer.settings().timerId, 1);  // an id of 0 is kept as 1
    run(160);
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_EQ(ids[0], timer.timerHandle());  // the id SetTimer gave, not the requested one
    EXPECT_EQ(timer.stop(), 1);
    EXPECT_EQ(timer.stop(), 0);
    run(200);
    EXPECT_EQ(ids.size(), 3u);
    ReleaseCallable(routine);
}

TEST_F(WorkerTimerTest, WaitModeRestsOneFullIntervalAfterEachCall) {
    std::vector<std::uint64_t> callTimes;
    std::vector<std::vector<std::intptr_t>> arguments;
    const std::intptr_t routine = RegisterCallable(
        [&](const std::intptr_t* args, int count) {
            callTimes.push_back(clock_->nowMs());
            arguments.emplace_back(args, args + count);
            clock_->advance(70);  // the routine takes longer than the interval
            return std::intptr_t{0};
        },
        2);
    WorkerTimer timer;
    const std::uint64_t t0 = clock_->nowMs();
    ASSERT_EQ(timer.start({42, 50, routine, 1, 0, 9}), 1);
    run(300);
    ASSERT_GE(callTimes.size(), 2u);
    EXPECT_EQ(callTimes[0], t0 + 50);
    EXPECT_EQ(callTimes[1], t0 + 50 + 70 + 50);
    EXPECT_EQ(arguments[0], (std::vector<std::intptr_t>{42, 9}));
    timer.stop();
    ReleaseCallable(routine);
}

TEST_F(WorkerTimerTest, IntervalZeroAndUnknownModesStopAndAnswerZero) {
    int calls = 0;
    const std::intptr_t routine = RegisterCallable([&](const std::intptr_t*, int) { return ++calls, 0; }, 2);
    WorkerTimer timer;
    ASSERT_EQ(timer.start({0, 20, routine, 1, 0, 3}), 1);
    EXPECT_EQ(timer.start({0, 0, routine, 1, 0, 3}), 0);
    EXPECT_FALSE(timer.running());
    EXPECT_EQ(timer.getInterval(), 0);
    run(100);
    EXPECT_EQ(calls, 0);

    struct Row {
        const char* name;
        int waitMode, threadMode;
    } rows[] = {{"wait mode 2", 2, 0}, {"thread mode 2", 0, 2}, {"thread mode -1", 1, -1}};
    for (const Row& row : rows) {
        EXPECT_EQ(timer.start({0, 20, routine, row.waitMode, row.threadMode, 0}), 0) << row.name;
        EXPECT_FALSE(timer.running()) << row.name;
        EXPECT_EQ(timer.settings().routine, 0) << row.name;
    }
    ReleaseCallable(routine);
}

TEST_F(WorkerTimerTest, ARoutineThatStopsItsOwnTimerIsNotRearmed) {
    WorkerTimer timer;
    int calls = 0;
    const std::intptr_t routine = RegisterCallable([&](const std::intptr_t*, int) {
        ++calls;
        timer.stop();
        return std::intptr_t{0};
    }, 2);
    ASSERT_EQ(timer.start({0, 20, routine, 1, 0, 0}), 1);
    run(200);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(timer.running());
    ReleaseCallable(routine);
}

TEST_F(WorkerTimerTest, ThreadModeRunsOnOtherThreadsWithParameterZero) {
    std::atomic<int> runs{0};
    std::atomic<std::intptr_t> parameter{-1};
    std::atomic<bool> offMainThread{true};
    const std::intptr_t routine = RegisterCallable(
        [&](const std::intptr_t* args, int) {
            parameter = args[0];
            if (IsMainThread()) offMainThread = false;
            ++runs;
            return std::intptr_t{0};
        },
        1);
    WorkerTimer timer;
    ASSERT_EQ(timer.start({5, 10, routine, 1, 1, 0}), 1);
    EXPECT_TRUE(eventually([&] { return runs >= 3; }));
    EXPECT_EQ(timer.stop(), 1);
    EXPECT_EQ(parameter, 0);
    EXPECT_TRUE(offMainThread);
    ReleaseCallable(routine);
}

TEST_F(WorkerTimerTest, ThreadModeWithoutRoutineEndsItsLoopAfterTheFirstInterval) {
    WorkerTimer timer;
    ASSERT_EQ(timer.start({0, 10, 0, 1, 1, 0}), 1);
    EXPECT_TRUE(timer.running());
    EXPECT_EQ(timer.stop(), 1);
}

// Stopping asks, never kills: a run in progress ends normally, and no run starts after
// stop returned. Under the sanitizer build this doubles as the race check.
TEST_F(WorkerTimerTest, StoppingNeverKillsARunAndNoRunStartsAfterwards) {
    for (int round = 0; round < 40; ++round) {
        std::atomic<int> started{0}, finished{0};
        std::atomic<bool> release{false};
        const std::intptr_t routine = RegisterCallable(
            [&](const std::intptr_t*, int) {
                ++started;
                while (!release) std::this_thread::yield();
                ++finished;
                return std::intptr_t{0};
            },
            1);
        {
            WorkerTimer timer;
            ASSERT_EQ(timer.start({0, 1, routine, round % 2, 1, 0}), 1);
            ASSERT_TRUE(eventually([&] { return started >= 1; }));
            EXPECT_EQ(timer.stop(), 1);
            release = true;
            ASSERT_TRUE(eventually([&] { return finished == started.load(); }));
            // The loop saw the stop under its lock: whatever had started has ended, and
            // nothing new starts, also not when the timer object goes away.
            EXPECT_FALSE(timer.running());
        }  // destroyed while its loop may still be waiting
        ASSERT_TRUE(eventually([&] { return finished == started.load(); }));
        ReleaseCallable(routine);
    }
}

TEST_F(WorkerTimerTest, DelaysHandleMessagesUnlessTheyBlock) {
    const Hwnd w = plainWindow({0, 0, 10, 10});
    int seen = 0;
    const std::intptr_t proc = MakeTimerProc([&](Hwnd, UINT, std::intptr_t, DWORD) { ++seen; });
    SetTimer(Hwnd(), 0, 10, proc);
    const std::uint64_t t0 = clock_->nowMs();
    EXPECT_EQ(pumpingDelay(10, 4), 1);
    EXPECT_GE(clock_->nowMs(), t0 + 10);
    EXPECT_GE(seen, 1);
    const int before = seen;
    delayMs(50, 1);  // Sleep: the timer is due but nothing is dispatched
    EXPECT_EQ(seen, before);
    const std::uint64_t t1 = clock_->nowMs();
    EXPECT_EQ(pumpingDelay(2, 1), 1);
    EXPECT_GE(clock_->nowMs(), t1 + 2000);
    EXPECT_GT(seen, before);
    DestroyWindow(w);
}

}  // namespace
}  // namespace sonivex::testing
