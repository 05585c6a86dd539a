// Whether a top-level window's picture may have changed since it was last seen, without
// reading it (see platform/gdi/PixelsVersion.h for the pixels of memory DCs).
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace platform {

// A number that changes whenever the window's picture may have changed: a picture put,
// a new size, a clear, and any GDI call on a DC of any window's picture. 0 for no top-level.
std::uint64_t GetWindowPictureVersion(Hwnd hwnd);

// The last part of a layered window's picture put over the one shown from another picture
// pixel for pixel (UpdateLayeredWindowIndirect with a dirty rectangle, at full alpha, from a
// memory DC of the window's size at (0, 0)): the area, the source's version then
// (GetDCPixelsVersion) and the window picture's version just before the copy and just after
// it. All 0 when the last picture put was no such part, or for a window without one.
struct LayeredCopy {
    Rect area;
    std::uint64_t source = 0, before = 0, after = 0;
};
LayeredCopy GetLastLayeredCopy(Hwnd hwnd);

}  // namespace platform
