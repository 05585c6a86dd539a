// GDI+ flat API of our stand-in: start-up, graphics objects, their state, clipping and
// every draw and fill primitive. Drawing goes through Cairo onto the premultiplied
// surface behind a device context or an image.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gdiplus/gptypes.h"

namespace platform {

// Start-up. Each call gives a new token; the stand-in needs no shutdown, and the
// program never shuts GDI+ down.
GpStatus GdiplusStartup(std::uintptr_t* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output);
void GdiplusShutdown(std::uintptr_t token);
// As in GDI+, memory from here is given back through GdipFree.
void* GdipAlloc(std::size_t size);
void GdipFree(void* pointer);

// Graphics objects.
GpStatus GdipCreateFromHDC(Hdc dc, GpGraphics** graphics);
// `device` is ignored, so the result is the same as from GdipCreateFromHDC.
GpStatus GdipCreateFromHDC2(Hdc dc, std::intptr_t device, GpGraphics** graphics);
// The graphics has no DC; its drawing area runs from (0, 0) to the image's width and height. Free
// it with GdipDeleteGraphics.
GpStatus GdipGetImageGraphicsContext(GpImage* image, GpGraphics** graphics);
// Null gives InvalidParameter. States still saved go with the object, so they need no restore
// first.
GpStatus GdipDeleteGraphics(GpGraphics* graphics);

// State.
GpStatus GdipSetSmoothingMode(GpGraphics* graphics, SmoothingMode mode);
// Like the other getters below, it writes nothing when either pointer is null.
GpStatus GdipGetSmoothingMode(GpGraphics* graphics, SmoothingMode* mode);
GpStatus GdipSetTextRenderingHint(GpGraphics* graphics, TextRenderingHint hint);
GpStatus GdipGetTextRenderingHint(GpGraphics* graphics, TextRenderingHint* hint);
// Takes 0 to 7 and keeps the value as given: after setting 2, the getter returns 2 and not the
// mode it might stand for.
GpStatus GdipSetInterpolationMode(GpGraphics* graphics, InterpolationMode mode);
GpStatus GdipGetInterpolationMode(GpGraphics* graphics, InterpolationMode* mode);
GpStatus GdipSetPixelOffsetMode(GpGraphics* graphics, PixelOffsetMode mode);
GpStatus GdipGetPixelOffsetMode(GpGraphics* graphics, PixelOffsetMode* mode);
// Takes 0 or 1. GdipGraphicsClear does not depend on it, since it picks its own Cairo operator.
GpStatus GdipSetCompositingMode(GpGraphics* graphics, CompositingMode mode);
GpStatus GdipGetCompositingMode(GpGraphics* graphics, CompositingMode* mode);
GpStatus GdipSetCompositingQuality(GpGraphics* graphics, CompositingQuality quality);
GpStatus GdipGetCompositingQuality(GpGraphics* graphics, CompositingQuality* quality);
// Saves the modes, the world transform and the clip, but no pixels. Calls may be nested; each
// gives its own token for GdipRestoreGraphics.
GpStatus GdipSaveGraphics(GpGraphics* graphics, GraphicsState* state);
// A token works once: restoring it also discards the states saved after it. An unknown or used
// token returns Ok and changes nothing, so the status does not show whether anything was restored.
GpStatus GdipRestoreGraphics(GpGraphics* graphics, GraphicsState state);

// World transform.
GpStatus GdipTranslateWorldTransform(GpGraphics* graphics, REAL dx, REAL dy, MatrixOrder order);
// The angle is in degrees and turns about the world origin. To turn about a point c with prepended
// calls, translate by c, rotate, then translate by -c.
GpStatus GdipRotateWorldTransform(GpGraphics* graphics, REAL angle, MatrixOrder order);
// A factor of 0 is refused because it would leave a transform without an inverse; negative factors
// are accepted and mirror.
GpStatus GdipScaleWorldTransform(GpGraphics* graphics, REAL sx, REAL sy, MatrixOrder order);
// The order matters: under a scale of 2, a prepended translation by 10 moves drawing 20 device
// pixels, an appended one 10. A matrix that is not finite or has no inverse gives InvalidParameter
// and leaves the transform unchanged.
GpStatus GdipMultiplyWorldTransform(GpGraphics* graphics, const GpMatrix* matrix, MatrixOrder order);
GpStatus GdipResetWorldTransform(GpGraphics* graphics);
// Replaces the transform instead of multiplying it. The values are copied, so the matrix may be
// changed or deleted afterwards; a refused matrix leaves the old transform in place.
GpStatus GdipSetWorldTransform(GpGraphics* graphics, const GpMatrix* matrix);
// Hands out a copy: changing it has no effect on the graphics until it is set again.
GpStatus GdipGetWorldTransform(GpGraphics* graphics, GpMatrix* matrix);

// Clipping. The clip lives in device pixels, as GDI+ keeps it: a later transform does
// not move it.
GpStatus GdipSetClipRect(GpGraphics* graphics, REAL x, REAL y, REAL width, REAL height, CombineMode mode);
GpStatus GdipSetClipRectI(GpGraphics* graphics, int x, int y, int width, int height, CombineMode mode);
// The path is turned into pixels under the transform in force at the call, so set the transform
// first. Later changes to the path do not reach the clip.
GpStatus GdipSetClipPath(GpGraphics* graphics, GpPath* path, CombineMode mode);
// The region is in world coordinates, unlike the GDI region below, and must have its root node.
GpStatus GdipSetClipRegion(GpGraphics* graphics, GpRegion* region, CombineMode mode);
// A GDI region, in device pixels.
GpStatus GdipSetClipHrgn(GpGraphics* graphics, Hrgn region, CombineMode mode);
// Copies the source's clip as device pixels, ignoring both world transforms. A source without a
// clip counts as infinite, and later changes to it do not follow.
GpStatus GdipSetClipGraphics(GpGraphics* graphics, GpGraphics* source, CombineMode mode);
// Makes the clip unset, which means no limit; it is not the same as an empty clip, which lets
// nothing through.
GpStatus GdipResetClip(GpGraphics* graphics);
// The answer is in world coordinates and is limited to the target, so even an unset clip gives
// finite bounds.
GpStatus GdipGetClipBounds(GpGraphics* graphics, RectF* bounds);
// Position and size are rounded separately, halves away from zero: x 0.5 with width 1.5 becomes 1
// and 2, putting the right edge at 3 instead of 2. On failure `bounds` is not written.
GpStatus GdipGetClipBoundsI(GpGraphics* graphics, RectI* bounds);
// Asks about the clip alone: one that lies wholly outside the target is not empty here, though
// GdipGetClipBounds then reports zero size. An unset clip is not empty either.
GpStatus GdipIsClipEmpty(GpGraphics* graphics, BOOL* empty);
// Replaces the content of an existing region. A set clip comes back as its pixel rectangles, so a
// round shape returns with stepped edges and not as the original curve.
GpStatus GdipGetClip(GpGraphics* graphics, GpRegion* region);

// Overwrites colour and alpha instead of blending. Ok does not prove that anything was painted.
GpStatus GdipGraphicsClear(GpGraphics* graphics, Argb color);

// Outlines.
GpStatus GdipDrawLine(GpGraphics* graphics, GpPen* pen, REAL x1, REAL y1, REAL x2, REAL y2);
GpStatus GdipDrawLineI(GpGraphics* graphics, GpPen* pen, int x1, int y1, int x2, int y2);
GpStatus GdipDrawLines(GpGraphics* graphics, GpPen* pen, const PointF* points, int count);
GpStatus GdipDrawLinesI(GpGraphics* graphics, GpPen* pen, const Point* points, int count);
GpStatus GdipDrawArc(GpGraphics* graphics, GpPen* pen, REAL x, REAL y, REAL width, REAL height, REAL startAngle,
                     REAL sweepAngle);
GpStatus GdipDrawArcI(GpGraphics* graphics, GpPen* pen, int x, int y, int width, int height, REAL startAngle,
                      REAL sweepAngle);
// The first and last points are the ends of the curve; the two between are its control points.
GpStatus GdipDrawBezier(GpGraphics* graphics, GpPen* pen, REAL x1, REAL y1, REAL x2, REAL y2, REAL x3, REAL y3,
                        REAL x4, REAL y4);
GpStatus GdipDrawBezierI(GpGraphics* graphics, GpPen* pen, int x1, int y1, int x2, int y2, int x3, int y3, int x4,
                         int y4);
// In GDI+ neighbouring curves share an end point, so n curves take 3n + 1 points: 7 points make
// two curves.
GpStatus GdipDrawBeziers(GpGraphics* graphics, GpPen* pen, const PointF* points, int count);
GpStatus GdipDrawBeziersI(GpGraphics* graphics, GpPen* pen, const Point* points, int count);
GpStatus GdipDrawRectangle(GpGraphics* graphics, GpPen* pen, REAL x, REAL y, REAL width, REAL height);
GpStatus GdipDrawRectangleI(GpGraphics* graphics, GpPen* pen, int x, int y, int width, int height);
GpStatus GdipDrawRectangles(GpGraphics* graphics, GpPen* pen, const RectF* rects, int count);
GpStatus GdipDrawRectanglesI(GpGraphics* graphics, GpPen* pen, const RectI* rects, int count);
GpStatus GdipDrawEllipse(GpGraphics* graphics, GpPen* pen, REAL x, REAL y, REAL width, REAL height);
GpStatus GdipDrawEllipseI(GpGraphics* graphics, GpPen* pen, int x, int y, int width, int height);
GpStatus GdipDrawPie(GpGraphics* graphics, GpPen* pen, REAL x, REAL y, REAL width, REAL height, REAL startAngle,
                     REAL sweepAngle);
GpStatus GdipDrawPieI(GpGraphics* graphics, GpPen* pen, int x, int y, int width, int height, REAL startAngle,
                      REAL sweepAngle);
GpStatus GdipDrawPolygon(GpGraphics* graphics, GpPen* pen, const PointF* points, int count);
GpStatus GdipDrawPolygonI(GpGraphics* graphics, GpPen* pen, const Point* points, int count);
GpStatus GdipDrawPath(GpGraphics* graphics, GpPen* pen, GpPath* path);
GpStatus GdipDrawCurve(GpGraphics* graphics, GpPen* pen, const PointF* points, int count);
GpStatus GdipDrawCurveI(GpGraphics* graphics, GpPen* pen, const Point* points, int count);
GpStatus GdipDrawCurve2(GpGraphics* graphics, GpPen* pen, const PointF* points, int count, REAL tension);
GpStatus GdipDrawCurve2I(GpGraphics* graphics, GpPen* pen, const Point* points, int count, REAL tension);
// In GDI+ `offset` is the index of the starting point and the other points still shape the curve:
// with 5 points, offset 1 and 2 segments, it runs from points[1] to points[3].
GpStatus GdipDrawCurve3(GpGraphics* graphics, GpPen* pen, const PointF* points, int count, int offset,
                        int numberOfSegments, REAL tension);
GpStatus GdipDrawCurve3I(GpGraphics* graphics, GpPen* pen, const Point* points, int count, int offset,
                         int numberOfSegments, REAL tension);
GpStatus GdipDrawClosedCurve(GpGraphics* graphics, GpPen* pen, const PointF* points, int count);
GpStatus GdipDrawClosedCurveI(GpGraphics* graphics, GpPen* pen, const Point* points, int count);
GpStatus GdipDrawClosedCurve2(GpGraphics* graphics, GpPen* pen, const PointF* points, int count, REAL tension);
GpStatus GdipDrawClosedCurve2I(GpGraphics* graphics, GpPen* pen, const Point* points, int count, REAL tension);

// Fills.
GpStatus GdipFillRectangle(GpGraphics* graphics, GpBrush* brush, REAL x, REAL y, REAL width, REAL height);
GpStatus GdipFillRectangleI(GpGraphics* graphics, GpBrush* brush, int x, int y, int width, int height);
GpStatus GdipFillRectangles(GpGraphics* graphics, GpBrush* brush, const RectF* rects, int count);
GpStatus GdipFillRectanglesI(GpGraphics* graphics, GpBrush* brush, const RectI* rects, int count);
// The mode matters where the outline crosses itself: for a five-pointed star drawn in one stroke,
// alternate leaves the middle open and winding fills it.
GpStatus GdipFillPolygon(GpGraphics* graphics, GpBrush* brush, const PointF* points, int count, FillMode mode);
GpStatus GdipFillPolygonI(GpGraphics* graphics, GpBrush* brush, const Point* points, int count, FillMode mode);
GpStatus GdipFillPolygon2(GpGraphics* graphics, GpBrush* brush, const PointF* points, int count);
GpStatus GdipFillPolygon2I(GpGraphics* graphics, GpBrush* brush, const Point* points, int count);
GpStatus GdipFillEllipse(GpGraphics* graphics, GpBrush* brush, REAL x, REAL y, REAL width, REAL height);
GpStatus GdipFillEllipseI(GpGraphics* graphics, GpBrush* brush, int x, int y, int width, int height);
GpStatus GdipFillPie(GpGraphics* graphics, GpBrush* brush, REAL x, REAL y, REAL width, REAL height,
                     REAL startAngle, REAL sweepAngle);
GpStatus GdipFillPieI(GpGraphics* graphics, GpBrush* brush, int x, int y, int width, int height, REAL startAngle,
                      REAL sweepAngle);
GpStatus GdipFillPath(GpGraphics* graphics, GpBrush* brush, GpPath* path);
GpStatus GdipFillClosedCurve(GpGraphics* graphics, GpBrush* brush, const PointF* points, int count);
GpStatus GdipFillClosedCurveI(GpGraphics* graphics, GpBrush* brush, const Point* points, int count);
GpStatus GdipFillClosedCurve2(GpGraphics* graphics, GpBrush* brush, const PointF* points, int count, REAL tension,
                              FillMode mode);
GpStatus GdipFillClosedCurve2I(GpGraphics* graphics, GpBrush* brush, const Point* points, int count, REAL tension,
                               FillMode mode);
GpStatus GdipFillRegion(GpGraphics* graphics, GpBrush* brush, GpRegion* region);

// Images. The abort callback is never called (drawing is not interruptible here).
GpStatus GdipDrawImage(GpGraphics* graphics, GpImage* image, REAL x, REAL y);
GpStatus GdipDrawImageI(GpGraphics* graphics, GpImage* image, int x, int y);
GpStatus GdipDrawImageRect(GpGraphics* graphics, GpImage* image, REAL x, REAL y, REAL width, REAL height);
GpStatus GdipDrawImageRectI(GpGraphics* graphics, GpImage* image, int x, int y, int width, int height);
// Three corners fix a parallelogram, the fourth being the second plus the third minus the first:
// (0, 0), (10, 0) and (0, 5) imply (10, 5).
GpStatus GdipDrawImagePoints(GpGraphics* graphics, GpImage* image, const PointF* points, int count);
GpStatus GdipDrawImagePointsI(GpGraphics* graphics, GpImage* image, const Point* points, int count);
GpStatus GdipDrawImagePointRect(GpGraphics* graphics, GpImage* image, REAL x, REAL y, REAL srcx, REAL srcy,
                                REAL srcwidth, REAL srcheight, GpUnit srcUnit);
GpStatus GdipDrawImagePointRectI(GpGraphics* graphics, GpImage* image, int x, int y, int srcx, int srcy,
                                 int srcwidth, int srcheight, GpUnit srcUnit);
// The source rectangle is scaled to the destination: 50 by 50 drawn into 100 by 100 doubles the
// size.
GpStatus GdipDrawImageRectRect(GpGraphics* graphics, GpImage* image, REAL dstx, REAL dsty, REAL dstwidth,
                               REAL dstheight, REAL srcx, REAL srcy, REAL srcwidth, REAL srcheight, GpUnit srcUnit,
                               const GpImageAttributes* attributes, DrawImageAbort callback, void* callbackData);
GpStatus GdipDrawImageRectRectI(GpGraphics* graphics, GpImage* image, int dstx, int dsty, int dstwidth,
                                int dstheight, int srcx, int srcy, int srcwidth, int srcheight, GpUnit srcUnit,
                                const GpImageAttributes* attributes, DrawImageAbort callback, void* callbackData);
// Three points: upper-left, upper-right and lower-left corner of the destination.
GpStatus GdipDrawImagePointsRect(GpGraphics* graphics, GpImage* image, const PointF* points, int count, REAL srcx,
                                 REAL srcy, REAL srcwidth, REAL srcheight, GpUnit srcUnit,
                                 const GpImageAttributes* attributes, DrawImageAbort callback, void* callbackData);
GpStatus GdipDrawImagePointsRectI(GpGraphics* graphics, GpImage* image, const Point* points, int count, int srcx,
                                  int srcy, int srcwidth, int srcheight, GpUnit srcUnit,
                                  const GpImageAttributes* attributes, DrawImageAbort callback, void* callbackData);

// The caller owns the result and releases it with GdipDeleteCachedBitmap.
GpStatus GdipCreateCachedBitmap(GpBitmap* bitmap, GpGraphics* graphics, GpCachedBitmap** cached);
GpStatus GdipDeleteCachedBitmap(GpCachedBitmap* cached);
GpStatus GdipDrawCachedBitmap(GpGraphics* graphics, GpCachedBitmap* cached, int x, int y);

}  // namespace platform
