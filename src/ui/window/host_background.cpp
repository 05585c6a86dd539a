// HostWindow: the background image and its placement. A host keeps the image's bytes
// and the image drawn into a DC of its own size (the background picture the skin painter
// blends). On a window without per-pixel alpha an unmarked image placed at a top corner
// gives the window its colour: the colour the image averages to, with the image's right
// (or left) and bottom bands faded into it so that it ends softly.
#include <string>

#include "platform/gdiplus/graphics.h"
#include "platform/gdiplus/image.h"
#include "platform/gdiplus/objects.h"
#include "ui/draw/DrawHelpers.h"
#include "ui/draw/GdiImage.h"
#include "ui/draw/ImageEncoding.h"
#include "ui/draw/NineGrid.h"
#include "ui/window/HostWindow.h"

namespace sonivex {

using namespace platform;

namespace {

// A new 32-bit ARGB bitmap of the size with the image drawn over it.
GpBitmap* drawnBitmap(GpImage* image, int w, int h, InterpolationMode mode) {
    GpBitmap* bitmap = nullptr;
    if (GdipCreateBitmapFromScan0(w, h, 0, PixelFormat32bppARGB, nullptr, &bitmap) != GpStatus::Ok) return nullptr;
    GpGraphics* g = nullptr;
    GdipGetImageGraphicsContext(bitmap, &g);
    GdipSetInterpolationMode(g, mode);
    GdipSetCompositingQuality(g, CompositingQuality::GammaCorrected);
    GdipDrawImageRectI(g, image, 0, 0, w, h);
    GdipDeleteGraphics(g);
    return bitmap;
}

void fillGradient(GpGraphics* g, RectF area, PointF from, PointF to, Argb a, Argb b) {
    GpLineGradient* brush = nullptr;
    GdipCreateLineBrush(&from, &to, a, b, WrapMode::Tile, &brush);
    GdipFillRectangle(g, reinterpret_cast<GpBrush*>(brush), area.x, area.y, area.w, area.h);
    GdipDeleteBrush(reinterpret_cast<GpBrush*>(brush));
}

}  // namespace

std::int32_t imageSampleColor(const std::string& imageBytes) {
    GdiImage image;
    if (image.loadFromBytes(imageBytes) != 0) return 0;
    return imageSampleColor(image.handle());
}

std::int32_t imageSampleColor(GpImage* image) {
    GpBitmap* pixel = drawnBitmap(image, 1, 1, InterpolationMode::NearestNeighbor);
    Argb colour{};
    if (pixel) GdipBitmapGetPixel(pixel, 0, 0, &colour);
    GdipDisposeImage(pixel);
    // COLORREF: red and blue change places, the alpha goes.
    const std::uint32_t v = colour.value;
    return static_cast<std::int32_t>(((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF));
}

GpBitmap* fadeImageEdges(GdiImage& image, std::int32_t colour, bool leftSide) {
    GpImage* source = image.handle();
    if (source == nullptr) return nullptr;
    const int w = source->width();
    const int h = source->height();
    int format = 0;
    UINT frames = 0;
    GdipGetImagePixelFormat(source, &format);
    GdipImageGetFrameCount(source, &FrameDimensionTime, &frames);
    // Drawn whole over a new transparent bitmap a single ARGB picture comes out as it
    // is, so its own pixels are faded instead of a copy of them.
    GpBitmap* bitmap = format == PixelFormat32bppARGB && frames <= 1
                           ? image.release()
                           : drawnBitmap(source, w, h, InterpolationMode::Default);
    if (!bitmap) return nullptr;
    GpGraphics* g = nullptr;
    GdipGetImageGraphicsContext(bitmap, &g);
    const int band = static_cast<int>(w * 0.3);
    const ColorRef c(static_cast<std::uint32_t>(colour));
    const Argb solid = argbFromRgb(c, 255);
    const Argb clear(0x00FFFFFF);
    const auto fw = static_cast<float>(w), fh = static_cast<float>(h), fb = static_cast<float>(band);
    if (leftSide) {
        fillGradient(g, {0, 0, fb, fh}, {0, 0}, {fb, 0}, solid, clear);
    } else {
        fillGradient(g, {fw - fb + 1, 0, fb, fh}, {fw - fb, 0}, {fw, 0}, clear, solid);
    }
    fillGradient(g, {0, fh - fb + 1, fw, fb}, {0, fh - fb}, {0, fh}, argbFromRgb(c, 0), solid);
    GdipDeleteGraphics(g);
    return bitmap;
}

// ---- The host's background picture ---------------------------------------------------

void HostWindow::setBackgroundMode(std::optional<int> mode, std::optional<int> redraw) {
    backgroundMode_ = mode.value_or(0);
    if (redraw.value_or(0) != 0) this->redraw(1);
}

}  // namespace sonivex
