// The base of the elements that run a frame timer of their own (the animated image and
// the movable text): create with the element defaults, a frame timer whose ticks reach
// the element's onTimer, and one cached callback thunk per own method.
#pragma once

#include <cstdint>

#include "platform/types.h"
#include "ui/controls/scroll_paint_frame.h"

namespace sonivex {

class TimedElementBase : public FramedElement {
public:
    // The existing index when created before; 0 when the window is no library host.
    int createTimed(const ElementCreateArgs& args, int classCode, int takesFocus);
    // A new timer of the interval whose ticks reach onTimer; 0 without a host record.
    std::intptr_t startFrameTimer(int intervalMs);
    void stopFrameTimer(std::intptr_t id) { stopTimer(id); }
    // The thunk of own method m with k stack arguments, made once per element record;
    // 0 for an element that is not created or whose record was released.
    Thunk methodThunk(int m, int k);

protected:
    TimedElementBase() = default;
};

}  // namespace sonivex
