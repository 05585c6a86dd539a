// An element's one-colour picture (its record's `solid`, Records.h) drawn and read without
// a buffer of its own: blended over a DC inside the DC's clip, as a buffer of that colour
// (its band of edge pixels included) would blend, and read pixel by pixel. The element
// turns it into a buffer when one is asked for; the host's composition blends it.
// Also the rectangle intersection these and the composition clip with.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace sonivex {

struct SolidPicture;

// 1 and the intersection when A and B overlap in a non-empty rectangle; 0 otherwise.
int intersectRectangles(const platform::Rect& a, const platform::Rect& b, platform::Rect& out);
// Blends a picture of one premultiplied colour over the DC's area, inside its clip: what
// alphaBlend gives from a buffer of that colour, without the buffer.
void blendPixel(platform::Hdc dc, const platform::Rect& area, std::uint32_t pixel);
// The same for an element's one-colour picture (with its band, if any) whose top left
// lies at `at`, inside `target` and the DC's clip.
void blendSolidPicture(platform::Hdc dc, platform::Point at, const SolidPicture& picture,
                       const platform::Rect& target);
// The pixel of a one-colour picture at (x, y) of it; 0 outside it.
std::uint32_t solidPixelAt(const SolidPicture& picture, int x, int y);

}  // namespace sonivex
