// Disabling a window for a modal run, counted: each run that holds a window gives it back
// with ReleaseModalHold, and the window is enabled again when the last of them has, in
// whatever order nested runs end. HoldForModal answers false for a window that was
// disabled by something else: that run does not hold it and must not give it back.
#pragma once

#include "platform/types.h"

namespace platform {

bool HoldForModal(Hwnd window);
void ReleaseModalHold(Hwnd window);

}  // namespace platform
