// Whether pixels may have changed since they were last seen, without reading them: a
// bitmap's pixels carry a version that changes with every call that may write them, so a
// picture kept as a copy of them can be trusted while the version stays.
#pragma once

#include <cstdint>

#include "platform/gdi/Surface.h"
#include "platform/types.h"

namespace platform {

// A number never given before (never 0).
std::uint64_t newPixelsVersion();

// The pixels a DC draws into, for reading only: unlike GetDCSurface, which hands them out
// to draw on, this leaves their version as it is. nullptr for an unknown DC.
const Surface* GetDCPixels(Hdc dc, Point* origin = nullptr);

// The version of a memory DC's pixels (its selected bitmap's): a new one whenever any GDI
// call reaches them (a drawing, a read, GetDCSurface) or they are made. 0 when it tells
// nothing: an unknown DC, a DC of a window's picture, or a bitmap whose pixels' address went
// out (CreateDIBSection's bits, GetObject's bmBits, GetBitmapSurface), which may be written
// at any time.
std::uint64_t GetDCPixelsVersion(Hdc dc);

// How many times a DC of a window's picture was reached by a GDI call (drawn on or read).
std::uint64_t WindowDCCalls();

}  // namespace platform
