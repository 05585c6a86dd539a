// Element timers are thread timers whose callbacks are thunks the host keeps per element.
// The element does not remember its plain timers (the caller keeps the id), so the library
// notes each one against its host window: a host that goes kills them all, and no callback
// outlives the elements it was made for.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace sonivex {

// Kills every plain element timer started on the host window's elements.
void killElementTimers(platform::Hwnd host);
// How many plain element timers run on the host window's elements.
int elementTimerCount(platform::Hwnd host);

}  // namespace sonivex
