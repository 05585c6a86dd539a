/*
 * Builds GDI+ paths and paints paths and rectangles on a Canvas in solid colours, gradients or
 * one-pixel outlines. Each paint call creates its own brush or pen, draws, and frees it on return
 * through a smart pointer. An object that GDI+ could not create stays null and the drawing is
 * skipped, so a failure leaves a gap in the picture instead of a crash. The last function loads a
 * glyph image and turns it.
 */
#include "ui/controls/scroll_gdip.h"

#include "ui/controls/CheckFaces.h"

#include <cmath>

#include "ui/draw/Canvas.h"

namespace sonivex {

using namespace platform;

namespace {

struct BrushDeleter {
    void operator()(GpBrush* brush) const { GdipDeleteBrush(brush); }
};
using BrushPtr = std::unique_ptr<GpBrush, BrushDeleter>;

struct PenDeleter {
    void operator()(GpPen* pen) const { GdipDeletePen(pen); }
};
using PenPtr = std::unique_ptr<GpPen, PenDeleter>;

BrushPtr solidBrush(Argb colour) {
    GpSolidFill* brush = nullptr;
    GdipCreateSolidFill(colour, &brush);
    return BrushPtr(brush);
}

// The colours run from one point to the other and repeat beyond them. With a gradient from y 0 to
// y 20, row 25 of a taller shape gets the colour of row 5, so the points should span the whole
// shape.
BrushPtr gradientBrush(PointF from, PointF to, Argb start, Argb end) {
    GpLineGradient* brush = nullptr;
    GdipCreateLineBrush(&from, &to, start, end, WrapMode::Tile, &brush);
    return BrushPtr(brush);
}

PenPtr onePixelPen(Argb colour) {
    GpPen* pen = nullptr;
    GdipCreatePen1(colour, 1, GpUnit::Pixel, &pen);
    return PenPtr(pen);
}

}  // namespace

PathPtr newPath() {
    GpPath* path = nullptr;
    GdipCreatePath(FillMode::Alternate, &path);
    return PathPtr(path);
}

PathPtr rectanglePath(float x, float y, float width, float height) {
    PathPtr path = newPath();
    if (path) GdipAddPathRectangle(path.get(), x, y, width, height);
    return path;
}

// Angles run clockwise from the right, so the first arc is the bottom half and the second the top;
// GDI+ joins them with the left side and closing the figure adds the right. For width 8.5 and
// height 40, d is 8: the arc boxes cover y to y + 8 and y + 32 to y + 40.
PathPtr verticalCapsulePath(float x, float y, float width, float height) {
    PathPtr path = newPath();
    if (!path) return path;
    const float d = std::trunc(width);
    GdipAddPathArc(path.get(), x, y + height - d, width, d, 0, 180);
    GdipAddPathArc(path.get(), x, y, width, d, 180, 180);
    GdipClosePathFigure(path.get());
    return path;
}

PathPtr horizontalCapsulePath(float x, float y, float width, float height) {
    PathPtr path = newPath();
    if (path) addCapsulePath(path.get(), x, y, width, height);
    return path;
}

void fillPathSolid(Canvas& canvas, GpPath* path, Argb colour) {
    const BrushPtr brush = solidBrush(colour);
    if (brush && path) canvas.fillPath(brush.get(), path);
}

void fillPathGradient(Canvas& canvas, GpPath* path, PointF from, PointF to, Argb start, Argb end) {
    const BrushPtr brush = gradientBrush(from, to, start, end);
    if (brush && path) canvas.fillPath(brush.get(), path);
}

void strokePath(Canvas& canvas, GpPath* path, Argb colour) {
    const PenPtr pen = onePixelPen(colour);
    if (pen && path) canvas.drawPath(pen.get(), path);
}

void fillRectSolid(Canvas& canvas, float x, float y, float width, float height, Argb colour) {
    const BrushPtr brush = solidBrush(colour);
    if (brush) canvas.fillRectangle(brush.get(), x, y, width, height);
}

void fillRectGradient(Canvas& canvas, float x, float y, float width, float height, PointF from, PointF to,
                      Argb start, Argb end) {
    const BrushPtr brush = gradientBrush(from, to, start, end);
    if (brush) canvas.fillRectangle(brush.get(), x, y, width, height);
}

void strokeRect(Canvas& canvas, float x, float y, float width, float height, Argb colour) {
    const PenPtr pen = onePixelPen(colour);
    if (pen) canvas.drawRectangle(pen.get(), x, y, width, height);
}

}  // namespace sonivex

#include "ui/draw/GdiImage.h"

namespace sonivex {

// Empty bytes are refused before image is touched; bytes that do not decode show up as a null
// handle. rotateFlip is a GDI+ rotate-flip code: 0 leaves the picture alone, 1 turns it 90 degrees
// clockwise in place.
bool loadTurnedGlyph(GdiImage& image, const std::string& pngBytes, int rotateFlip) {
    if (pngBytes.empty()) return false;
    image.loadFromBytes(pngBytes);
    if (image.handle() == nullptr) return false;
    if (rotateFlip != 0) platform::GdipImageRotateFlip(image.handle(), rotateFlip);
    return true;
}

}  // namespace sonivex
