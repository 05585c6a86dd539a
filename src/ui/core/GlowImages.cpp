/*
 * Renders a glow in two passes and returns it as encoded bytes. A gradient that fades from the
 * centre colour to transparent is first painted on a small source bitmap, which is then stretched
 * over a larger result with a square hole clipped out of its middle. Both bitmaps belong to the
 * function until the end, where the result is either disposed of or handed to the caller.
 */
#include "ui/core/GlowImages.h"

#include "platform/gdiplus/gdiplus.h"
#include "ui/draw/Canvas.h"
#include "ui/draw/ImageEncoding.h"

namespace sonivex {

using namespace platform;

namespace {

constexpr int kHoleSize = 8;

// Stride 0 with no pixel buffer makes GDI+ allocate the pixels itself; a failed creation leaves
// the pointer null, which the caller tests.
GpBitmap* newArgbBitmap(int size) {
    GpBitmap* bitmap = nullptr;
    GdipCreateBitmapFromScan0(size, size, 0, PixelFormat32bppARGB, nullptr, &bitmap);
    return bitmap;
}

}  // namespace

void addRoundedSquarePath(GpPath*& path, float x, float y, float width, float height, float d) {
    if (!path) GdipCreatePath(FillMode::Alternate, &path);
    if (!path) return;
    // Each arc is given by its bounding box of d by d, so the corner radius is d / 2. With d equal
    // to width and height the four arcs form a circle.
    GdipAddPathArc(path, x, y, d, d, 180, 90);
    GdipAddPathArc(path, x + width - d, y, d, d, 270, 90);
    GdipAddPathArc(path, x + width - d, y + height - d, d, d, 0, 90);
    GdipAddPathArc(path, x, y + height - d, d, d, 90, 90);
    GdipAddPathLine(path, x, y + height - d / 2, x, y + d / 2);
}

std::string makeGlowImage(Argb centreColour, int side, std::optional<int> cornerDiameter,
                          std::optional<float> focusScale, GpImage** keptImage) {
    // Cleared before any early return, so a failed call never leaves the caller with a stale
    // pointer.
    if (keptImage) *keptImage = nullptr;
    if (side < 1) return {};
    // Side 16 gives 40 pixels. The hole then starts at 16 and ends at 24, centred on 20.
    const int full = 2 * (side + 4);
    GpBitmap* result = newArgbBitmap(full);
    GpBitmap* source = newArgbBitmap(side);
    if (!result || !source) {
        if (result) GdipDisposeImage(result);
        if (source) GdipDisposeImage(source);
        return {};
    }
    const float s = static_cast<float>(side);
    const float d = static_cast<float>(cornerDiameter.value_or(side));
    const float f = focusScale.value_or(0.1f);

    Canvas sourceCanvas;
    sourceCanvas.beginOnImage(source);
    GdipSetSmoothingMode(sourceCanvas.graphics(), SmoothingMode::HighQuality);
    GpPath* outline = nullptr;
    addRoundedSquarePath(outline, 0, 0, s, s, d);
    GpPathGradient* brush = nullptr;
    GdipCreatePathGradientFromPath(outline, &brush);
    GdipSetPathGradientCenterColor(brush, centreColour);
    GdipSetPathGradientFocusScales(brush, f, f);
    const Argb transparent(0);
    // The count is passed by pointer because GDI+ writes back to it; one colour serves the whole
    // outline.
    int surroundCount = 1;
    GdipSetPathGradientSurroundColorsWithCount(brush, &transparent, &surroundCount);
    GpPath* fill = nullptr;
    addRoundedSquarePath(fill, 0, 0, s - 0.5f, s - 0.5f, d);
    sourceCanvas.fillPath(brush, fill);
    GdipDeleteBrush(brush);
    GdipDeletePath(outline);
    GdipDeletePath(fill);

    Canvas resultCanvas;
    resultCanvas.beginOnImage(result);
    GdipSetInterpolationMode(resultCanvas.graphics(), InterpolationMode::HighQualityBilinear);
    GdipSetClipRect(resultCanvas.graphics(), s, s, kHoleSize, kHoleSize, CombineMode::Exclude);
    GdipDrawImageRectRect(resultCanvas.graphics(), source, 0, 0, static_cast<float>(full), static_cast<float>(full),
                          0, 0, s, s, GpUnit::Pixel, nullptr, nullptr, nullptr);
    GdipDisposeImage(source);
    sourceCanvas.end();
    resultCanvas.end();
    std::string bytes = imageToBytes(result);
    // The bytes are already encoded here, so disposal cannot affect them.
    if (keptImage) {
        *keptImage = result;
    } else {
        GdipDisposeImage(result);
    }
    return bytes;
}

}  // namespace sonivex
