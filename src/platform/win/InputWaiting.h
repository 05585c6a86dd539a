// Whether input that the user waits on is queued, for work on the main thread that runs
// long inside one message (an animation) and can end early to let it through.
#pragma once

namespace platform {

// A hotkey press that reached the program and was not yet handled (the window system reads
// what the desktop has sent first). False off the main thread.
bool HotkeyPressWaiting();

}  // namespace platform
