// Canvas: image primitives (whole, scaled, aspect-kept, cut, parallelogram, with an
// opacity) and arrows.
#include <cmath>

#include "platform/gdiplus/gdiplus.h"
#include "ui/draw/Canvas.h"
#include "ui/draw/canvas_internal.h"

namespace sonivex {

using namespace canvas_detail;
using platform::GpImage;
using platform::GpImageAttributes;
using platform::Point;
using platform::PointF;

namespace {

// The image's size in pixels, held as signed integers so that it fits the integer records and
// calls directly.
struct ImageSize {
    int width = 0;
    int height = 0;
};

// A missing image reads as 0 x 0; GDI+ then refuses the drawing itself.
ImageSize imageSize(GpImage* image) {
    platform::UINT width = 0;
    platform::UINT height = 0;
    // The statuses are dropped on purpose of order: lastGdipStatus is left for the drawing call
    // that follows.
    platform::GdipGetImageWidth(image, &width);
    platform::GdipGetImageHeight(image, &height);
    return {static_cast<int>(width), static_cast<int>(height)};
}

// A size computed from an empty image or a zero side is no number at all; it draws
// nothing rather than handing GDI+ an undefined value.
double finiteOrZero(double v) { return std::isfinite(v) ? v : 0.0; }

// Width and height drawn when only one side is given: the other follows the image's
// aspect, computed through a percentage as the library always has.
std::pair<double, double> aspectKept(ImageSize image, std::optional<double> width, std::optional<double> height) {
    const double w = image.width;
    const double h = image.height;
    // With neither side given the image keeps its own size; with both given they are used as they
    // are, and the aspect is not kept.
    if (!width && !height) return {w, h};
    if (width && height) return {*width, *height};
    if (height) {
        // For a 200 x 100 image and height 50, r is 200 and the width becomes 100. A height of 0
        // makes r infinite and the width 0.
        const double r = (h / *height) * 100.0;
        return {finiteOrZero((w / r) * 100.0), *height};
    }
    // The same the other way round: 200 x 100 with width 50 gives r 400 and height 25.
    const double r = (w / *width) * 100.0;
    return {*width, finiteOrZero((h / r) * 100.0)};
}

// The identity colour matrix with the alpha scaled by the truncated opacity / 255, set
// on the attributes for bitmaps.
platform::GpStatus setAlphaMatrix(GpImageAttributes* attributes, float opacity) {
    platform::ColorMatrix matrix;
    for (int i = 0; i < 5; ++i) matrix.m[i][i] = 1.0f;
    // Row 3, column 3 scales alpha alone, so the colours stay as they are. 255 leaves the image
    // unchanged, 0 hides it, and 127.9 is cut to 127, about 0.498. The value is not clamped, so
    // the caller keeps it within 0 to 255.
    matrix.m[3][3] = static_cast<float>(truncated(opacity)) / 255.0f;
    return platform::GdipSetImageAttributesColorMatrix(attributes, platform::ColorAdjustTypeBitmap, 1, &matrix,
                                                       nullptr, platform::ColorMatrixFlagsDefault);
}

}  // namespace

// --- whole images ---

bool Canvas::drawImageRect(GpImage* image, float x, float y, int unit, GpImageAttributes* attributes) {
    // The image's pixel size serves as both the source and the destination, so the image's stored
    // resolution does not affect the size drawn.
    const ImageSize size = imageSize(image);
    const auto w = static_cast<float>(size.width);
    const auto h = static_cast<float>(size.height);
    QuadF record{x, y, w, h};
    if (hookFound() &&
        offer(DrawOp::DRAW_OP_IMAGE_RECT, addressOf(record), handle(image), unit, handle(attributes))) {
        return statusOk();
    }
    // Drawn from the parameters and not from the record, so only a takeover by the hook changes
    // the outcome.
    lastGdipStatus = platform::GdipDrawImageRectRect(drawGraphics_, image, x, y, w, h, 0, 0, w, h, unitOf(unit),
                                                     attributes, nullptr, nullptr);
    return statusOk();
}

bool Canvas::drawImageRectI(GpImage* image, int x, int y, int unit, GpImageAttributes* attributes) {
    const ImageSize size = imageSize(image);
    // Integer record for the integer opcode; a hook must not read it as floats.
    QuadI record{x, y, size.width, size.height};
    if (hookFound() &&
        offer(DrawOp::DRAW_OP_IMAGE_RECT_I, addressOf(record), handle(image), unit, handle(attributes))) {
        return statusOk();
    }
    lastGdipStatus = platform::GdipDrawImageRectRectI(drawGraphics_, image, x, y, size.width, size.height, 0, 0,
                                                      size.width, size.height, unitOf(unit), attributes, nullptr,
                                                      nullptr);
    return statusOk();
}

bool Canvas::drawImageAt(GpImage* image, float x, float y) {
    // The position goes to the hook as whole numbers, so 10.9 is reported as 10, while GDI+ draws
    // at 10.9.
    if (hookFound() && offer(DrawOp::DRAW_OP_IMAGE_AT, truncated(x), truncated(y), handle(image))) {
        return statusOk();
    }
    lastGdipStatus = platform::GdipDrawImage(drawGraphics_, image, x, y);
    return statusOk();
}

bool Canvas::drawImageAtI(GpImage* image, int x, int y) {
    if (hookFound() && offer(DrawOp::DRAW_OP_IMAGE_AT_I, x, y, handle(image))) return statusOk();
    // No size is given, so GDI+ derives it from the image's resolution and that of the target. An
    // image whose resolution differs from the target's is scaled, unlike in drawImageRectI.
    lastGdipStatus = platform::GdipDrawImageI(drawGraphics_, image, x, y);
    return statusOk();
}

bool Canvas::drawCachedBitmap(platform::GpCachedBitmap* bitmap, float x, float y) {
    // GDI+ places cached bitmaps at whole pixels only, so here the hook and the drawing get the
    // same truncated position.
    const int ix = truncated(x);
    const int iy = truncated(y);
    if (hookFound() && offer(DrawOp::DRAW_OP_CACHED_BITMAP, ix, iy, handle(bitmap))) return statusOk();
    lastGdipStatus = platform::GdipDrawCachedBitmap(drawGraphics_, bitmap, ix, iy);
    return statusOk();
}

// --- scaled and aspect-kept ---

bool Canvas::drawImageScaled(GpImage* image, float x, float y, std::optional<float> width,
                             std::optional<float> height, int unit, GpImageAttributes* attributes) {
    const ImageSize size = imageSize(image);
    const auto w = static_cast<float>(size.width);
    const auto h = static_cast<float>(size.height);
    // Each missing side falls back to the image's own, independently of the other: a 200 x 100
    // image with only width 50 is drawn 50 x 100. drawImageSized would draw it 50 x 25.
    const float drawnWidth = width.value_or(w);
    const float drawnHeight = height.value_or(h);
    // The hook gets a copy to read; what it writes there does not change the drawing.
    QuadF record{x, y, drawnWidth, drawnHeight};
    if (hookFound() &&
        offer(DrawOp::DRAW_OP_IMAGE_SCALED, addressOf(record), handle(image), unit, handle(attributes))) {
        return statusOk();
    }
    lastGdipStatus = platform::GdipDrawImageRectRect(drawGraphics_, image, x, y, drawnWidth, drawnHeight, 0, 0, w,
                                                     h, unitOf(unit), attributes, nullptr, nullptr);
    return statusOk();
}

bool Canvas::drawImageScaledI(GpImage* image, int x, int y, std::optional<int> width, std::optional<int> height,
                              int unit, GpImageAttributes* attributes) {
    const ImageSize size = imageSize(image);
    // The same fallback per side as in drawImageScaled, without any rounding since everything is
    // an integer.
    const int drawnWidth = width.value_or(size.width);
    const int drawnHeight = height.value_or(size.height);
    QuadI record{x, y, drawnWidth, drawnHeight};
    if (hookFound() &&
        offer(DrawOp::DRAW_OP_IMAGE_SCALED_I, addressOf(record), handle(image), unit, handle(attributes))) {
        return statusOk();
    }
    lastGdipStatus = platform::GdipDrawImageRectRectI(drawGraphics_, image, x, y, drawnWidth, drawnHeight, 0, 0,
                                                      size.width, size.height, unitOf(unit), attributes, nullptr,
                                                      nullptr);
    return statusOk();
}

bool Canvas::drawImageSized(GpImage* image, float x, float y, std::optional<float> width,
                            std::optional<float> height, int unit, GpImageAttributes* attributes) {
    const ImageSize size = imageSize(image);
    // Kept as doubles until the GDI+ call, so the computed side is narrowed only once.
    const auto [drawnWidth, drawnHeight] = aspectKept(size, width, height);
    const auto w = static_cast<float>(size.width);
    const auto h = static_cast<float>(size.height);
    // The hook is told the image's own size, not the size drawn.
    QuadF record{x, y, w, h};
    if (hookFound() &&
        offer(DrawOp::DRAW_OP_IMAGE_SIZED, addressOf(record), handle(image), unit, handle(attributes))) {
        return statusOk();
    }
    lastGdipStatus = platform::GdipDrawImageRectRect(drawGraphics_, image, x, y, static_cast<float>(drawnWidth),
                                                     static_cast<float>(drawnHeight), 0, 0, w, h, unitOf(unit),
                                                     attributes, nullptr, nullptr);
    return statusOk();
}

bool Canvas::drawImageSizedI(GpImage* image, int x, int y, std::optional<int> width, std::optional<int> height,
                             int unit, GpImageAttributes* attributes) {
    const ImageSize size = imageSize(image);
    const auto [drawnWidth, drawnHeight] = aspectKept(size, width, height);
    // As in drawImageSized, the record holds the image's own size, so a hook that takes over does
    // not learn the requested one from it.
    QuadI record{x, y, size.width, size.height};
    if (hookFound() &&
        offer(DrawOp::DRAW_OP_IMAGE_SIZED_I, addressOf(record), handle(image), unit, handle(attributes))) {
        return statusOk();
    }
    // The computed side is cut, not rounded: a 300 x 200 image with width 100 works out at 66.67
    // high and is drawn 66 high.
    lastGdipStatus = platform::GdipDrawImageRectRectI(drawGraphics_, image, x, y, truncated(drawnWidth),
                                                      truncated(drawnHeight), 0, 0, size.width, size.height,
                                                      unitOf(unit), attributes, nullptr, nullptr);
    return statusOk();
}

// --- parallelograms ---

bool Canvas::drawImagePoints(GpImage* image, float x1, float y1, float x2, float y2, float x3, float y3, int unit,
                             GpImageAttributes* attributes) {
    const ImageSize size = imageSize(image);
    // The corners are upper left, upper right and lower left of the drawn image. GDI+ derives the
    // fourth: (0, 0), (10, 0) and (2, 5) give (12, 5).
    std::array<PointF, 3> corners{{{x1, y1}, {x2, y2}, {x3, y3}}};
    if (hookFound() &&
        offer(DrawOp::DRAW_OP_IMAGE_POINTS, addressOf(corners), handle(image), unit, handle(attributes))) {
        return statusOk();
    }
    // GDI+ reads the same array the hook was given, so corners changed by a hook that declines do
    // take effect, unlike the records of the rectangle methods. The source is the whole image.
    lastGdipStatus = platform::GdipDrawImagePointsRect(
        drawGraphics_, image, corners.data(), 3, 0, 0, static_cast<float>(size.width),
        static_cast<float>(size.height), unitOf(unit), attributes, nullptr, nullptr);
    return statusOk();
}

bool Canvas::drawImagePointsI(GpImage* image, int x1, int y1, int x2, int y2, int x3, int y3, int unit,
                              GpImageAttributes* attributes) {
    const ImageSize size = imageSize(image);
    // The corner order is that of drawImagePoints, and this array too is shared between the hook
    // and the drawing.
    std::array<Point, 3> corners{{{x1, y1}, {x2, y2}, {x3, y3}}};
    if (hookFound() &&
        offer(DrawOp::DRAW_OP_IMAGE_POINTS_I, addressOf(corners), handle(image), unit, handle(attributes))) {
        return statusOk();
    }
    lastGdipStatus = platform::GdipDrawImagePointsRectI(drawGraphics_, image, corners.data(), 3, 0, 0, size.width,
                                                        size.height, unitOf(unit), attributes, nullptr, nullptr);
    return statusOk();
}

bool Canvas::drawImagePointsRect(GpImage* image, float x1, float y1, float x2, float y2, float x3, float y3,
                                 float srcX, float srcY, float srcWidth, float srcHeight, int unit,
                                 GpImageAttributes* attributes) {
    // The image size is not needed here because the caller names the source rectangle.
    std::array<PointF, 3> corners{{{x1, y1}, {x2, y2}, {x3, y3}}};
    QuadF source{srcX, srcY, srcWidth, srcHeight};
    if (hookFound() && offer(DrawOp::DRAW_OP_IMAGE_POINTS_RECT, addressOf(corners), addressOf(source),
                             handle(image), unit, handle(attributes))) {
        return statusOk();
    }
    // The corners come from the array the hook saw, but the source comes from the parameters, so
    // changes to the source record are ignored.
    lastGdipStatus = platform::GdipDrawImagePointsRect(drawGraphics_, image, corners.data(), 3, srcX, srcY, srcWidth,
                                                       srcHeight, unitOf(unit), attributes, nullptr, nullptr);
    return statusOk();
}

bool Canvas::drawImagePointsRectI(GpImage* image, int x1, int y1, int x2, int y2, int x3, int y3, int srcX,
                                  int srcY, int srcWidth, int srcHeight, int unit, GpImageAttributes* attributes) {
    std::array<Point, 3> corners{{{x1, y1}, {x2, y2}, {x3, y3}}};
    // Source rectangle in integers, again only a copy for the hook to read.
    QuadI source{srcX, srcY, srcWidth, srcHeight};
    if (hookFound() && offer(DrawOp::DRAW_OP_IMAGE_POINTS_RECT_I, addressOf(corners), addressOf(source),
                             handle(image), unit, handle(attributes))) {
        return statusOk();
    }
    lastGdipStatus = platform::GdipDrawImagePointsRectI(drawGraphics_, image, corners.data(), 3, srcX, srcY,
                                                        srcWidth, srcHeight, unitOf(unit), attributes, nullptr,
                                                        nullptr);
    return statusOk();
}

// --- cut out of a source rectangle ---

bool Canvas::drawImagePointRect(GpImage* image, float x, float y, float srcX, float srcY, float srcWidth,
                                float srcHeight, int unit) {
    // The record is the source rectangle this time; the target is just a point and travels in the
    // last two values, truncated.
    QuadF source{srcX, srcY, srcWidth, srcHeight};
    if (hookFound() && offer(DrawOp::DRAW_OP_IMAGE_POINT_RECT, addressOf(source), handle(image), unit, truncated(x),
                             truncated(y))) {
        return statusOk();
    }
    lastGdipStatus = platform::GdipDrawImagePointRect(drawGraphics_, image, x, y, srcX, srcY, srcWidth, srcHeight,
                                                      unitOf(unit));
    return statusOk();
}

bool Canvas::drawImagePointRectI(GpImage* image, int x, int y, int srcX, int srcY, int srcWidth, int srcHeight,
                                 int unit) {
    QuadI source{srcX, srcY, srcWidth, srcHeight};
    if (hookFound() && offer(DrawOp::DRAW_OP_IMAGE_POINT_RECT_I, addressOf(source), handle(image), unit, x, y)) {
        return statusOk();
    }
    // There is no destination size and no attributes argument in this call: the part is drawn at
    // its natural size and without colour changes.
    lastGdipStatus = platform::GdipDrawImagePointRectI(drawGraphics_, image, x, y, srcX, srcY, srcWidth,
                                                       srcHeight, unitOf(unit));
    return statusOk();
}

bool Canvas::drawImageRectRect(GpImage* image, float x, float y, float srcX, float srcY, float srcWidth,
                               float srcHeight, int unit, GpImageAttributes* attributes) {
    QuadF source{srcX, srcY, srcWidth, srcHeight};
    // Only one slot is left for the position, so x goes into the low 16 bits and y into the high
    // 16: 10 and 20 become 1310730. Coordinates that do not fit 16 bits are cut for the hook but
    // not for the drawing, and negative ones must be read back as signed halves.
    if (hookFound() && offer(DrawOp::DRAW_OP_IMAGE_RECT_RECT, addressOf(source), handle(image), unit,
                             handle(attributes), platform::MAKELPARAM(truncated(x), truncated(y)))) {
        return statusOk();
    }
    // The source size is also the destination size, so the part is not stretched when unit is
    // pixels.
    lastGdipStatus = platform::GdipDrawImageRectRect(drawGraphics_, image, x, y, srcWidth, srcHeight, srcX, srcY,
                                                     srcWidth, srcHeight, unitOf(unit), attributes, nullptr, nullptr);
    return statusOk();
}

bool Canvas::drawImageRectRectI(GpImage* image, int x, int y, int srcX, int srcY, int srcWidth, int srcHeight,
                                int unit, GpImageAttributes* attributes) {
    QuadI source{srcX, srcY, srcWidth, srcHeight};
    // The position is packed as in drawImageRectRect, though here it is whole already.
    if (hookFound() && offer(DrawOp::DRAW_OP_IMAGE_RECT_RECT_I, addressOf(source), handle(image), unit,
                             handle(attributes), platform::MAKELPARAM(x, y))) {
        return statusOk();
    }
    lastGdipStatus = platform::GdipDrawImageRectRectI(drawGraphics_, image, x, y, srcWidth, srcHeight, srcX, srcY,
                                                      srcWidth, srcHeight, unitOf(unit), attributes, nullptr,
                                                      nullptr);
    return statusOk();
}

bool Canvas::drawImageRects(GpImage* image, float x, float y, float width, float height, float srcX, float srcY,
                            float srcWidth, float srcHeight, int unit, GpImageAttributes* attributes) {
    // The most general form: source and destination have separate sizes, so the part is stretched
    // or shrunk to fit. The hook gets both rectangles as copies.
    QuadF destination{x, y, width, height};
    QuadF source{srcX, srcY, srcWidth, srcHeight};
    if (hookFound() && offer(DrawOp::DRAW_OP_IMAGE_RECTS, addressOf(destination), addressOf(source), handle(image),
                             unit, handle(attributes))) {
        return statusOk();
    }
    lastGdipStatus = platform::GdipDrawImageRectRect(drawGraphics_, image, x, y, width, height, srcX, srcY,
                                                     srcWidth, srcHeight, unitOf(unit), attributes, nullptr, nullptr);
    return statusOk();
}

bool Canvas::drawImageRectsI(GpImage* image, int x, int y, int width, int height, int srcX, int srcY,
                             int srcWidth, int srcHeight, int unit, GpImageAttributes* attributes) {
    QuadI destination{x, y, width, height};
    QuadI source{srcX, srcY, srcWidth, srcHeight};
    if (hookFound() && offer(DrawOp::DRAW_OP_IMAGE_RECTS_I, addressOf(destination), addressOf(source),
                             handle(image), unit, handle(attributes))) {
        return statusOk();
    }
    // Drawn from the parameters, so neither record feeds back into the call.
    lastGdipStatus = platform::GdipDrawImageRectRectI(drawGraphics_, image, x, y, width, height, srcX, srcY,
                                                      srcWidth, srcHeight, unitOf(unit), attributes, nullptr,
                                                      nullptr);
    return statusOk();
}

// --- opacity ---

void Canvas::drawImageAlpha(GpImage* image, float x, float y, float width, float height, float srcX, float srcY,
                            float srcWidth, float srcHeight, float opacity) {
    QuadF destination{x, y, width, height};
    QuadF source{srcX, srcY, srcWidth, srcHeight};
    // The hook gets the opacity as a whole number on the 0 to 255 scale and no attributes, since
    // these are created only once the hook has declined.
    if (hookFound() && offer(DrawOp::DRAW_OP_IMAGE_ALPHA, addressOf(destination), addressOf(source), handle(image),
                             truncated(opacity))) {
        return;
    }
    GpImageAttributes* attributes = nullptr;
    // Without attributes the opacity could not be applied, so nothing is drawn. The method returns
    // no result and does not store this status in lastGdipStatus.
    if (platform::GdipCreateImageAttributes(&attributes) != platform::GpStatus::Ok) return;
    setAlphaMatrix(attributes, opacity);
    // The source is always measured in pixels, as this method takes no unit.
    platform::GdipDrawImageRectRect(drawGraphics_, image, x, y, width, height, srcX, srcY, srcWidth, srcHeight,
                                    platform::GpUnit::Pixel, attributes, nullptr, nullptr);
    // Created here and therefore released here, after the drawing that uses them.
    platform::GdipDisposeImageAttributes(attributes);
}

}  // namespace sonivex
