// Kept coverage of filled and stroked shapes. A control's paint fills one outline two or
// three times over (a solid colour, an overlay, a gradient) and every button of a size has
// the same outlines in another place; scan-converting a shape costs more than composing a
// source through its coverage. The coverage of the last few shapes (8-bit masks, a few
// kilobytes each) is kept per thread, keyed by the shape's device coordinates as Cairo
// holds them (fixed point) relative to a whole pixel, with the fill rule or the stroke's
// settings: Cairo's scan conversion moves with the shape by whole pixels, so composing
// through a kept mask gives each pixel exactly what filling or stroking gives it.
#pragma once

#include <cairo.h>

#include "platform/types.h"

namespace platform {

// Paints the current source of `cr` through the coverage of its current path, filled with
// its fill rule (`stroke` false) or stroked with its stroke settings and transform, then
// clears the path, as cairo_fill and cairo_stroke do. `clipBox` is the one rectangle (in
// device pixels) the context's clip and surface leave, or null when they leave another
// shape. False, with nothing drawn and the path and transform kept, where that does not
// apply (an operator other than over, dashes, a clip that is no rectangle or that the
// shape crosses, a shape larger than a kept mask may be): then fill or stroke directly.
bool paintThroughKeptCoverage(cairo_t* cr, bool stroke, const Rect* clipBox);

}  // namespace platform
