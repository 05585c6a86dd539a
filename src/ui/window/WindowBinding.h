// Window helpers of binding an existing window to a host (HostWindow::attach and
// attachAsChild): the style changes a bound window goes through and its text.
#pragma once

#include <cstdint>
#include <string>

#include "platform/types.h"

namespace sonivex {

// A popup becomes a child window of the parent (WS_POPUP and WS_CLIPCHILDREN go,
// WS_CHILD comes); other windows are left alone.
void makeChildWindow(platform::Hwnd window, platform::Hwnd parent);
// A form's caption and frame styles (six exact styles, or any with a minimise or
// maximise box) become WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_MINIMIZEBOX; the previous
// style, or 0 when the style was left alone.
std::intptr_t stripFormFrameStyle(platform::Hwnd window);
// Adds WS_EX_LAYERED (with click-through also WS_EX_TRANSPARENT) unless the extended style
// has it already (with click-through: either of the two).
void addLayeredExStyle(platform::Hwnd window, bool clickThrough);
// SetWindowLong by kind: 1 ex-style, 2 instance, 3 id, 4 style, 5 procedure, 6 owner,
// 7 user data; 0 for any other kind.
std::intptr_t setWindowLongByKind(platform::Hwnd window, std::intptr_t value, int kind);
// The window's text, asked of the window by message when the stored one is empty.
std::string getWindowTextAny(platform::Hwnd window);

}  // namespace sonivex
