/*
 * Starts, restarts or stops a Windows timer through a PlayTimer record, whose period is above 0
 * only after a successful SetTimer.
 */
#include "app/board/PlayTimer.h"

#include "app/globals/AppGlobals.h"
#include "platform/win/win.h"

namespace sonivex {

using namespace platform;

void setPlayTimer(PlayTimer& timer, int periodMs) {
    if (timer.period > 0) KillTimer(timer.window, timer.made);
    timer.period = 0;
    if (periodMs <= 0) return;
    timer.window = globalsBuilt() ? globals().mainFrame.getHwnd() : Hwnd();
    timer.made = SetTimer(timer.window, timer.id, static_cast<UINT>(periodMs), timer.routine);
    // SetTimer gives 0 on failure, so the period then stays 0.
    if (timer.made != 0) timer.period = periodMs;
}

bool soundEnded(PlayerEngine& engine) { return engine.state() == PLAYER_STATE_READY; }

}  // namespace sonivex
