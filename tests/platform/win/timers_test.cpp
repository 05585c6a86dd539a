// Window and thread timers on the virtual clock.
#include "WinFixture.h"

namespace wintest {
namespace {

using Strings = std::vector<std::string>;

class Timers : public WinFixture {
protected:
    // Runs the loop for `ms` of virtual time.
    void run(std::uint64_t ms) {
        std::uint64_t end = clock_->nowMs() + ms;
        while (clock_->nowMs() < end) {
            MsgWaitForCondition(nullptr, static_cast<DWORD>(end - clock_->nowMs()));
            pump();
        }
        pump();
    }
};

TEST_F(Timers, WindowTimerFiresEveryIntervalAndTheSameIdReplaces) {
    Hwnd w = make("w", {0, 0, 10, 10});
    std::vector<std::uint64_t> at;
    react = [&](Hwnd, UINT m, WPARAM wp, LPARAM, LRESULT*) {
        if (m == WM_TIMER && wp == 768) at.push_back(clock_->nowMs());
        return false;
    };
    std::uint64_t t0 = clock_->nowMs();
    EXPECT_EQ(SetTimer(w, 768, 60, 0), 768);
    run(130);
    EXPECT_EQ(at, (std::vector<std::uint64_t>{t0 + 60, t0 + 120}));
    at.clear();
    std::uint64_t t1 = clock_->nowMs();
    EXPECT_EQ(SetTimer(w, 768, 25, 0), 768);  // replaces: new interval, counted from now
    run(60);
    EXPECT_EQ(at, (std::vector<std::uint64_t>{t1 + 25, t1 + 50}));
    EXPECT_TRUE(KillTimer(w, 768));
    EXPECT_FALSE(KillTimer(w, 768));
    at.clear();
    run(100);
    EXPECT_TRUE(at.empty());
}

TEST_F(Timers, ThreadTimersGetFreshIdsAndCallTheirRoutineWithWindowZero) {
    struct Call {
        std::intptr_t hwnd;
        UINT msg;
        std::intptr_t id;
        DWORD tick;
    };
    std::vector<Call> calls;
    TIMERPROC proc = MakeTimerProc([&](Hwnd h, UINT m, std::intptr_t id, DWORD tick) { calls.push_back({h.raw(), m, id, tick}); });
    std::intptr_t a = SetTimer(Hwnd(), 5, 10, proc);
    std::intptr_t b = SetTimer(Hwnd(), 5, 10, proc);  // 5 names no thread timer: a fresh id
    EXPECT_NE(a, 0);
    EXPECT_NE(b, 0);
    EXPECT_NE(a, b);
    KillTimer(Hwnd(), b);
    run(10);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].hwnd, 0);
    EXPECT_EQ(calls[0].msg, WM_TIMER);
    EXPECT_EQ(calls[0].id, a);
    EXPECT_EQ(calls[0].tick, GetTickCount());
    // Asking for the id of a running thread timer starts another one beside it: elements
    // pass their index there, which must not take over another element's timer.
    std::vector<std::intptr_t> otherIds;
    TIMERPROC other = MakeTimerProc([&](Hwnd, UINT, std::intptr_t id, DWORD) { otherIds.push_back(id); });
    std::intptr_t d = SetTimer(Hwnd(), a, 10, other);
    EXPECT_NE(d, a);
    calls.clear();
    run(10);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].id, a);
    EXPECT_EQ(otherIds, (std::vector<std::intptr_t>{d}));
    // Thread-timer ids never meet the small numbers used as window-timer ids.
    EXPECT_FALSE(KillTimer(Hwnd(), 768));
    EXPECT_GT(std::min({a, b, d}), 768);
    KillTimer(Hwnd(), d);
    ReleaseCallable(other);
    KillTimer(Hwnd(), a);
    std::intptr_t c = SetTimer(Hwnd(), 0, 10, proc);
    EXPECT_NE(c, a);  // never handed out twice
    EXPECT_NE(c, b);
    ReleaseCallable(proc);
}

TEST_F(Timers, TimerMessagesComeOnlyWhenTheQueueIsOtherwiseEmptyAndNeverPileUp) {
    Hwnd w = make("w", {0, 0, 10, 10});
    SetTimer(w, 1, 10, 0);
    clock_->advance(100);  // ten intervals pass without the loop running
    PostMessage(w, WM_USER, 0, 0);
    PostMessage(w, WM_USER + 1, 0, 0);
    clearLog();
    pump();
    EXPECT_EQ(seen(), (Strings{"w:USER", "w:USER1", "w:TIMER"}));
}

TEST_F(Timers, ATimerFiresInsideANestedLoopAndAKilledTimerCallsNothing) {
    Hwnd w = make("w", {0, 0, 10, 10});
    int ticks = 0;
    react = [&](Hwnd h, UINT m, WPARAM, LPARAM, LRESULT*) {
        if (m == WM_USER) {
            // A handler that waits with messages processed, as a fade or a dialog does.
            std::uint64_t end = clock_->nowMs() + 35;
            while (clock_->nowMs() < end) {
                MsgWaitForCondition(nullptr, static_cast<DWORD>(end - clock_->nowMs()));
                pump();
            }
            return true;
        }
        if (m == WM_TIMER) {
            if (++ticks == 3) KillTimer(h, 9);
            return true;
        }
        return false;
    };
    SetTimer(w, 9, 10, 0);
    SendMessage(w, WM_USER, 0, 0);
    EXPECT_EQ(ticks, 3);

    // A timer message taken from the queue and then killed before dispatch calls nothing.
    SetTimer(w, 9, 10, 0);
    clock_->advance(10);
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, Hwnd(), 0, 0, PM_REMOVE));
    ASSERT_EQ(m.message, WM_TIMER);
    KillTimer(w, 9);
    DispatchMessage(&m);
    EXPECT_EQ(ticks, 3);
}

TEST_F(Timers, DestroyingAWindowEndsItsTimers) {
    Hwnd w = make("w", {0, 0, 10, 10});
    SetTimer(w, 1, 10, 0);
    DestroyWindow(w);
    clearLog();
    clock_->advance(50);
    EXPECT_EQ(pump(), 0);
    EXPECT_FALSE(KillTimer(w, 1));
}

}  // namespace
}  // namespace wintest
