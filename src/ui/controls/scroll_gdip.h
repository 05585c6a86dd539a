// Short-lived GDI+ objects for the scroll bar and spin button painters: every brush, pen
// and path is made for one primitive and gone right after it, so nothing outlives a
// paint. Fills and outlines go through the Canvas, so the draw hook sees each of them.
#pragma once

#include <memory>
#include <string>

#include "platform/gdiplus/gdiplus.h"
#include "platform/types.h"

namespace sonivex {

class Canvas;

struct GdipPathDeleter {
    void operator()(platform::GpPath* path) const { platform::GdipDeletePath(path); }
};
using PathPtr = std::unique_ptr<platform::GpPath, GdipPathDeleter>;

PathPtr newPath();
// A rectangle figure.
PathPtr rectanglePath(float x, float y, float width, float height);
// Capsules: vertical ends are half-ellipses as wide as the box; horizontal ends are
// half-circles as high as the box.
PathPtr verticalCapsulePath(float x, float y, float width, float height);
PathPtr horizontalCapsulePath(float x, float y, float width, float height);

void fillPathSolid(Canvas& canvas, platform::GpPath* path, platform::Argb colour);
// A line gradient (tile wrap) from `from` to `to`.
void fillPathGradient(Canvas& canvas, platform::GpPath* path, platform::PointF from, platform::PointF to,
                      platform::Argb start, platform::Argb end);
void strokePath(Canvas& canvas, platform::GpPath* path, platform::Argb colour);
void fillRectSolid(Canvas& canvas, float x, float y, float width, float height, platform::Argb colour);
void fillRectGradient(Canvas& canvas, float x, float y, float width, float height, platform::PointF from,
                      platform::PointF to, platform::Argb start, platform::Argb end);
void strokeRect(Canvas& canvas, float x, float y, float width, float height, platform::Argb colour);

}  // namespace sonivex

namespace sonivex {

class GdiImage;

// Loads a built-in glyph from its PNG bytes and turns it (GDI+ rotate-flip type: 1 = 90,
// 2 = 180, 3 = 270 degrees clockwise; 0 none). False when the bytes give no image.
bool loadTurnedGlyph(GdiImage& image, const std::string& pngBytes, int rotateFlip);

}  // namespace sonivex
