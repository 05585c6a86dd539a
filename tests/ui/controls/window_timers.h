// How many timers the window system holds right now: what an element left running.
#pragma once

#include <cstddef>

#include "platform/win/internal.h"

namespace sonivex::testing {

inline std::size_t liveTimers() { return platform::detail::state().timers.size(); }

}  // namespace sonivex::testing
