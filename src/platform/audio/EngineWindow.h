// The engine's own window: hidden, a child of the window the engine was created for, so
// that the owner can move, reparent and show it like any child window.
#pragma once

#include <optional>

#include "platform/types.h"

namespace platform::audio {

// The new window (Hwnd{} where no window system runs), or nothing when the parent is no
// window.
std::optional<Hwnd> createEngineWindow(Hwnd parent, int x, int y, int width, int height);
void destroyEngineWindow(Hwnd window);

}  // namespace platform::audio
