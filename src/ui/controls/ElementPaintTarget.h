// The drawing target every control paint shares.
#pragma once

#include "platform/types.h"
#include "ui/core/ElementBase.h"
#include "ui/draw/Canvas.h"
#include "ui/draw/GlowText.h"

namespace sonivex {

// The target of one control paint: the element's fresh buffer DC, through the canvas and
// the element's draw hook, or, while the element's capture cell holds a snapshot request,
// a 32-bit ARGB bitmap of the element's size whose PNG bytes then go into the cell and
// which is never presented.
class ElementPaintTarget {
public:
    // False when the canvas could not begin (nothing is drawn then).
    bool begin(Canvas& canvas, ElementBase& element, platform::Hdc paintDc);
    // Stores the snapshot, or hands the drawing to the host layer; ends the canvas either
    // way. True when the drawing went to the host layer.
    bool finish(Canvas& canvas, ElementBase& element, platform::Hdc paintDc);

private:
    OwnedImage snapshot_;
};

}  // namespace sonivex
