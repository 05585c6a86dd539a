// The play-progress timers of the main window: one follows a sound of the board (every
// 10 ms, SoundPlayback.h), one the preview of an online result (every 20 ms,
// ResultPreview.h). Each stops itself once the engine reports that nothing plays.
#pragma once

#include <cstdint>

#include "platform/types.h"
#include "platform/win/Callables.h"

namespace sonivex {

class PlayerEngine;

struct PlayTimer {
    std::intptr_t id;             // the main window's timer number
    platform::TIMERPROC routine;  // the tick
    platform::Hwnd window{};
    std::intptr_t made = 0;  // the number SetTimer gave: the system's own for a thread timer
    int period = 0;
};

// A period starts (or restarts) the timer, 0 stops it. Without the main window it is a
// thread timer.
void setPlayTimer(PlayTimer& timer, int periodMs);

// The engine has nothing playing any more: the sound reached its end, or it was closed or
// failed on the way, whatever the position says.
bool soundEnded(PlayerEngine& engine);

}  // namespace sonivex
