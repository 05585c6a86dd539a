// Window timers and thread timers. A timer never queues up: its WM_TIMER is made when the
// loop finds nothing else to do and the timer is due, and the next due time counts from then.
#include <algorithm>
#include <limits>

#include "platform/win/internal.h"

namespace platform {
namespace detail {

std::uint64_t nextTimerDeadline() {
    std::uint64_t best = std::numeric_limits<std::uint64_t>::max();
    for (const Timer& t : state().timers) best = std::min(best, t.due);
    return best;
}

bool takeTimerMessage(MSG* out, Hwnd filter) {
    State& s = state();
    std::uint64_t now = clock().nowMs();
    Timer* pick = nullptr;
    for (Timer& t : s.timers) {
        if (t.due > now) continue;
        if (filter && t.hwnd != filter) continue;
        if (t.hwnd && !win(t.hwnd)) continue;
        if (!pick || t.due < pick->due) pick = &t;
    }
    if (!pick) return false;
    pick->due = now + pick->interval;
    *out = stampMessage(pick->hwnd, WM_TIMER, pick->id, pick->proc);
    return true;
}

void dropTimersOf(Hwnd hwnd) {
    std::erase_if(state().timers, [&](const Timer& t) { return t.hwnd == hwnd; });
}

bool timerAlive(Hwnd hwnd, std::intptr_t id) {
    for (const Timer& t : state().timers)
        if (t.hwnd == hwnd && t.id == id) return true;
    return false;
}

}  // namespace detail

using namespace detail;

std::intptr_t SetTimer(Hwnd hwnd, std::intptr_t id, UINT elapseMs, TIMERPROC proc) {
    State& s = state();
    if (!IsMainThread()) return 0;
    if (hwnd && !win(hwnd)) return 0;
    UINT interval = std::max<UINT>(elapseMs, 10);
    std::uint64_t due = clock().nowMs() + interval;
    if (!hwnd) {
        // A thread timer: the id argument is ignored and a fresh id is handed out. Callers
        // pass numbers of their own there (an element passes its index), which must never
        // take over another element's running timer.
        (void)id;
        std::intptr_t fresh = s.nextThreadTimer++;
        s.timers.push_back(Timer{Hwnd(), fresh, interval, proc, due});
        return fresh;
    }
    for (Timer& t : s.timers) {
        if (t.hwnd == hwnd && t.id == id) {
            t.interval = interval, t.proc = proc, t.due = due;
            return id ? id : 1;
        }
    }
    s.timers.push_back(Timer{hwnd, id, interval, proc, due});
    return id ? id : 1;
}

BOOL KillTimer(Hwnd hwnd, std::intptr_t id) {
    State& s = state();
    auto it = std::find_if(s.timers.begin(), s.timers.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (it == s.timers.end()) return 0;
    s.timers.erase(it);
    return 1;
}

}  // namespace platform
