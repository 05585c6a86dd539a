// The press capture of an element, until hosts route capture to elements themselves: the
// host's cursor element (the host sends that element the mouse while a button is held)
// together with the window system's capture of the host window. An element that starts a
// repeat on a press asks, on each tick, whether it still holds both; when another window
// or element has taken the capture, the button-up will never reach it.
#pragma once

#include "platform/types.h"

namespace sonivex {

void takePressCapture(platform::Hwnd host, int elementIndex);
// Releases what the element still holds; a capture taken over by another is left alone.
void releasePressCapture(platform::Hwnd host, int elementIndex);
bool holdsPressCapture(platform::Hwnd host, int elementIndex);

}  // namespace sonivex
