// How far the glyphs of a font may ink around their origins: what a partial repaint of text
// must clear and draw again. Not a GDI+ call; made in fonts.cpp, beside the font lookup.
#pragma once

#include "platform/gdiplus/gptypes.h"

namespace platform {

// Where any glyph of the font may leave ink, in pixels from the glyph's origin on the
// baseline (y grows down): the bounding box of the face that draws the font, at the font's
// size, widened for the slant and the weight a face without the style is drawn with, and by
// the pixels smoothing and grid fitting may add. Empty when the face has no such box.
RectF fontInkBounds(const GpFont& font);

}  // namespace platform
