// Pictures the X11 desktop shows for the program: cursors of its own (XRender ARGB
// cursors) and window icons (_NET_WM_ICON).
#pragma once

#include <vector>

#include "platform/gdi/Surface.h"
#include "platform/types.h"

#include <X11/Xlib.h>

namespace platform::detail {

// An ARGB cursor from a premultiplied picture, the hot spot kept inside it; None where the
// server has no XRender.
::Cursor makePictureCursor(Display* dpy, ::Window root, const Surface& picture, Point hotSpot);

// The _NET_WM_ICON value of the pictures: for each, width, height, then its pixels as
// straight (not premultiplied) ARGB, one CARDINAL each.
std::vector<unsigned long> netWmIcon(const std::vector<const Surface*>& pictures);

}  // namespace platform::detail
