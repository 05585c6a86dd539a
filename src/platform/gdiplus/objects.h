// GDI+ flat API of our stand-in: matrices, pens, brushes, paths and regions.
#pragma once

#include "platform/gdiplus/gptypes.h"

namespace platform {

// Matrices: [m11 m12 m21 m22 dx dy], points transform as x' = m11 x + m21 y + dx.
GpStatus GdipCreateMatrix(GpMatrix** matrix);
// The six values follow the layout above. For example 2, 0, 0, 3, 10, 20 takes the point (1, 1) to
// (12, 23): x' = 2*1 + 0*1 + 10 and y' = 0*1 + 3*1 + 20.
GpStatus GdipCreateMatrix2(REAL m11, REAL m12, REAL m21, REAL m22, REAL dx, REAL dy, GpMatrix** matrix);
GpStatus GdipCloneMatrix(const GpMatrix* matrix, GpMatrix** clone);
GpStatus GdipDeleteMatrix(GpMatrix* matrix);
GpStatus GdipSetMatrixElements(GpMatrix* matrix, REAL m11, REAL m12, REAL m21, REAL m22, REAL dx, REAL dy);
// No count is passed, so the caller must provide room for six values, in the order m11, m12, m21,
// m22, dx, dy.
GpStatus GdipGetMatrixElements(const GpMatrix* matrix, REAL* elements /* 6 */);
// The order decides which step a point meets first. On a matrix that scales by 2, a prepended
// translation of 10 takes x = 1 to (1 + 10) * 2 = 22, while an appended one takes it to 1 * 2 + 10
// = 12.
GpStatus GdipTranslateMatrix(GpMatrix* matrix, REAL dx, REAL dy, MatrixOrder order);
GpStatus GdipScaleMatrix(GpMatrix* matrix, REAL sx, REAL sy, MatrixOrder order);
GpStatus GdipRotateMatrix(GpMatrix* matrix, REAL angle, MatrixOrder order);
GpStatus GdipMultiplyMatrix(GpMatrix* matrix, const GpMatrix* other, MatrixOrder order);
// A matrix whose m11 * m22 - m12 * m21 is zero flattens the plane to a line or a point, so it has
// no inverse. Check the status before using the matrix.
GpStatus GdipInvertMatrix(GpMatrix* matrix);
// The points are replaced in place, so keep a copy if the untransformed ones are still needed.
GpStatus GdipTransformMatrixPoints(const GpMatrix* matrix, PointF* points, int count);

// Pens. A pen of unit World scales with the world transform; a pen of unit Pixel keeps
// its width in device pixels.
GpStatus GdipCreatePen1(Argb color, REAL width, GpUnit unit, GpPen** pen);
GpStatus GdipCreatePen2(GpBrush* brush, REAL width, GpUnit unit, GpPen** pen);
GpStatus GdipClonePen(GpPen* pen, GpPen** clone);
GpStatus GdipDeletePen(GpPen* pen);
GpStatus GdipSetPenWidth(GpPen* pen, REAL width);
GpStatus GdipGetPenWidth(GpPen* pen, REAL* width);
GpStatus GdipSetPenColor(GpPen* pen, Argb color);
GpStatus GdipGetPenColor(GpPen* pen, Argb* color);
GpStatus GdipSetPenBrushFill(GpPen* pen, GpBrush* brush);
GpStatus GdipGetPenUnit(GpPen* pen, GpUnit* unit);
GpStatus GdipSetPenDashStyle(GpPen* pen, DashStyle style);
GpStatus GdipGetPenDashStyle(GpPen* pen, DashStyle* style);
GpStatus GdipSetPenDashArray(GpPen* pen, const REAL* dashes, int count);
GpStatus GdipSetPenDashOffset(GpPen* pen, REAL offset);
// Sets in one call what the three cap setters below set one at a time.
GpStatus GdipSetPenLineCap197819(GpPen* pen, LineCap start, LineCap end, DashCap dash);
GpStatus GdipSetPenStartCap(GpPen* pen, LineCap cap);
GpStatus GdipSetPenEndCap(GpPen* pen, LineCap cap);
GpStatus GdipSetPenDashCap197819(GpPen* pen, DashCap cap);
GpStatus GdipSetPenLineJoin(GpPen* pen, LineJoin join);
GpStatus GdipGetPenLineJoin(GpPen* pen, LineJoin* join);
GpStatus GdipSetPenMiterLimit(GpPen* pen, REAL limit);

// Brushes.
GpStatus GdipGetBrushType(GpBrush* brush, BrushType* type);
GpStatus GdipCloneBrush(GpBrush* brush, GpBrush** clone);
GpStatus GdipDeleteBrush(GpBrush* brush);

GpStatus GdipCreateSolidFill(Argb color, GpSolidFill** brush);
GpStatus GdipSetSolidFillColor(GpSolidFill* brush, Argb color);
GpStatus GdipGetSolidFillColor(GpSolidFill* brush, Argb* color);

// The style selects an 8x8 pattern whose set bits show the foreground and whose clear bits show
// the background. Both colours keep their alpha, so a translucent background lets the drawing
// below show through. A style with no pattern of its own is drawn as Percent50.
GpStatus GdipCreateHatchBrush(HatchStyle style, Argb foreground, Argb background, GpHatch** brush);
GpStatus GdipGetHatchStyle(GpHatch* brush, HatchStyle* style);
GpStatus GdipGetHatchForegroundColor(GpHatch* brush, Argb* color);
GpStatus GdipGetHatchBackgroundColor(GpHatch* brush, Argb* color);

// A texture keeps its own copy of the image (or of the given part of it).
GpStatus GdipCreateTexture(GpImage* image, WrapMode wrap, GpTexture** brush);
GpStatus GdipCreateTexture2(GpImage* image, WrapMode wrap, REAL x, REAL y, REAL width, REAL height,
                            GpTexture** brush);
GpStatus GdipCreateTexture2I(GpImage* image, WrapMode wrap, int x, int y, int width, int height, GpTexture** brush);
GpStatus GdipCreateTextureIA(GpImage* image, const GpImageAttributes* attributes, REAL x, REAL y, REAL width,
                             REAL height, GpTexture** brush);
GpStatus GdipTranslateTextureTransform(GpTexture* brush, REAL dx, REAL dy, MatrixOrder order);
GpStatus GdipScaleTextureTransform(GpTexture* brush, REAL sx, REAL sy, MatrixOrder order);
GpStatus GdipRotateTextureTransform(GpTexture* brush, REAL angle, MatrixOrder order);
GpStatus GdipResetTextureTransform(GpTexture* brush);
GpStatus GdipSetTextureTransform(GpTexture* brush, const GpMatrix* matrix);
GpStatus GdipGetTextureTransform(GpTexture* brush, GpMatrix* matrix);
GpStatus GdipSetTextureWrapMode(GpTexture* brush, WrapMode wrap);
GpStatus GdipGetTextureWrapMode(GpTexture* brush, WrapMode* wrap);

GpStatus GdipCreateLineBrush(const PointF* point1, const PointF* point2, Argb color1, Argb color2, WrapMode wrap,
                             GpLineGradient** brush);
GpStatus GdipCreateLineBrushI(const Point* point1, const Point* point2, Argb color1, Argb color2, WrapMode wrap,
                              GpLineGradient** brush);
GpStatus GdipCreateLineBrushFromRect(const RectF* rect, Argb color1, Argb color2, LinearGradientMode mode,
                                     WrapMode wrap, GpLineGradient** brush);
GpStatus GdipCreateLineBrushFromRectI(const RectI* rect, Argb color1, Argb color2, LinearGradientMode mode,
                                      WrapMode wrap, GpLineGradient** brush);
GpStatus GdipCreateLineBrushFromRectWithAngle(const RectF* rect, Argb color1, Argb color2, REAL angle,
                                              BOOL isAngleScalable, WrapMode wrap, GpLineGradient** brush);
GpStatus GdipSetLineColors(GpLineGradient* brush, Argb color1, Argb color2);
// No count is passed, so the caller must provide room for two colours.
GpStatus GdipGetLineColors(GpLineGradient* brush, Argb* colors /* 2 */);
GpStatus GdipSetLineWrapMode(GpLineGradient* brush, WrapMode wrap);
// One count covers both arrays, so factors and positions must each hold at least that many values;
// a factor belongs to the position at the same index.
GpStatus GdipSetLineBlend(GpLineGradient* brush, const REAL* factors, const REAL* positions, int count);
GpStatus GdipSetLinePresetBlend(GpLineGradient* brush, const Argb* colors, const REAL* positions, int count);
GpStatus GdipSetLineLinearBlend(GpLineGradient* brush, REAL focus, REAL scale);
GpStatus GdipSetLineGammaCorrection(GpLineGradient* brush, BOOL useGammaCorrection);
GpStatus GdipTranslateLineTransform(GpLineGradient* brush, REAL dx, REAL dy, MatrixOrder order);

// When the brush is rendered the boundary is treated as closed: the last point is joined back to
// the first, so the first need not be repeated.
GpStatus GdipCreatePathGradient(const PointF* points, int count, WrapMode wrap, GpPathGradient** brush);
GpStatus GdipCreatePathGradientI(const Point* points, int count, WrapMode wrap, GpPathGradient** brush);
GpStatus GdipCreatePathGradientFromPath(const GpPath* path, GpPathGradient** brush);
// This colour is painted at the centre point and throughout the area given by the focus scales;
// from there it blends out to the surround colours.
GpStatus GdipSetPathGradientCenterColor(GpPathGradient* brush, Argb color);
GpStatus GdipGetPathGradientCenterColor(GpPathGradient* brush, Argb* color);
// Rendering casts a ray from this point through each pixel to the boundary, so moving the centre
// changes the blend of the whole shape and not just of the pixels around it.
GpStatus GdipSetPathGradientCenterPoint(GpPathGradient* brush, const PointF* point);
GpStatus GdipGetPathGradientCenterPoint(GpPathGradient* brush, PointF* point);
GpStatus GdipGetPathGradientPointCount(GpPathGradient* brush, int* count);
// count in: the colours given; out: the colours taken. More colours than points fail.
GpStatus GdipSetPathGradientSurroundColorsWithCount(GpPathGradient* brush, const Argb* colors, int* count);
GpStatus GdipGetPathGradientSurroundColorsWithCount(GpPathGradient* brush, Argb* colors, int* count);
GpStatus GdipGetPathGradientSurroundColorCount(GpPathGradient* brush, int* count);
// The scales are fractions of the way from the centre to the boundary. With 0 and 0 the blend runs
// all the way in to the centre; with 0.5 and 0.5 the inner half is filled with the plain centre
// colour.
GpStatus GdipSetPathGradientFocusScales(GpPathGradient* brush, REAL xScale, REAL yScale);
GpStatus GdipGetPathGradientFocusScales(GpPathGradient* brush, REAL* xScale, REAL* yScale);
GpStatus GdipSetPathGradientLinearBlend(GpPathGradient* brush, REAL focus, REAL scale);
GpStatus GdipSetPathGradientSigmaBlend(GpPathGradient* brush, REAL focus, REAL scale);
GpStatus GdipSetPathGradientWrapMode(GpPathGradient* brush, WrapMode wrap);
GpStatus GdipSetPathGradientGammaCorrection(GpPathGradient* brush, BOOL useGammaCorrection);

// Paths. Arcs, ellipses and curves are stored as Bézier segments, as GDI+ stores them.
GpStatus GdipCreatePath(FillMode mode, GpPath** path);
// The clone has its own points, types, fill mode and open-figure state, so later changes to one
// path don't show in the other. The caller deletes it with GdipDeletePath.
GpStatus GdipClonePath(GpPath* path, GpPath** clone);
GpStatus GdipDeletePath(GpPath* path);
// Drops the points but keeps the fill mode.
GpStatus GdipResetPath(GpPath* path);
// Counts stored points, Bézier control points included: an ellipse comes to 13, a start and four
// segments of three. Use it to size the buffers for the two calls below.
GpStatus GdipGetPointCount(GpPath* path, int* count);
// A buffer shorter than the path fails with InsufficientBuffer and nothing is written. A count of
// zero is an invalid parameter, even for an empty path.
GpStatus GdipGetPathPoints(GpPath* path, PointF* points, int count);
// There is one byte per point, at the same index as in GdipGetPathPoints: the kind of point, with
// the close flag added on the last point of a closed figure.
GpStatus GdipGetPathTypes(GpPath* path, std::uint8_t* types, int count);
GpStatus GdipGetPathFillMode(GpPath* path, FillMode* mode);
GpStatus GdipSetPathFillMode(GpPath* path, FillMode mode);
// Leaves the current figure open; it just makes the next added point begin a new one.
GpStatus GdipStartPathFigure(GpPath* path);
GpStatus GdipClosePathFigure(GpPath* path);
GpStatus GdipClosePathFigures(GpPath* path);
// Continues an open figure. If the figure already ends at the line's first point, that point isn't
// stored twice; otherwise a connecting line is added.
GpStatus GdipAddPathLine(GpPath* path, REAL x1, REAL y1, REAL x2, REAL y2);
GpStatus GdipAddPathLineI(GpPath* path, int x1, int y1, int x2, int y2);
GpStatus GdipAddPathLine2(GpPath* path, const PointF* points, int count);
GpStatus GdipAddPathLine2I(GpPath* path, const Point* points, int count);
// Angles are in degrees, and a positive sweep runs from the x axis towards the y axis. The sweep
// is limited to one turn either way. An open figure is joined to the arc's start by a line.
GpStatus GdipAddPathArc(GpPath* path, REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle);
GpStatus GdipAddPathArcI(GpPath* path, int x, int y, int width, int height, REAL startAngle, REAL sweepAngle);
GpStatus GdipAddPathBezier(GpPath* path, REAL x1, REAL y1, REAL x2, REAL y2, REAL x3, REAL y3, REAL x4, REAL y4);
GpStatus GdipAddPathBezierI(GpPath* path, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
// The count must be 1 + 3n with n at least 1 (4, 7, 10 and so on), as each segment starts where
// the one before it ended.
GpStatus GdipAddPathBeziers(GpPath* path, const PointF* points, int count);
GpStatus GdipAddPathBeziersI(GpPath* path, const Point* points, int count);
// Uses a tension of 0.5. A tension of 0 in the variants below gives straight segments.
GpStatus GdipAddPathCurve(GpPath* path, const PointF* points, int count);
GpStatus GdipAddPathCurveI(GpPath* path, const Point* points, int count);
GpStatus GdipAddPathCurve2(GpPath* path, const PointF* points, int count, REAL tension);
GpStatus GdipAddPathCurve2I(GpPath* path, const Point* points, int count, REAL tension);
// Draws a part of the spline: offset is the index of the first point drawn and offset +
// numberOfSegments that of the last, which must be below count. Points outside the drawn part
// still shape its ends.
GpStatus GdipAddPathCurve3(GpPath* path, const PointF* points, int count, int offset, int numberOfSegments,
                           REAL tension);
GpStatus GdipAddPathClosedCurve(GpPath* path, const PointF* points, int count);
GpStatus GdipAddPathClosedCurveI(GpPath* path, const Point* points, int count);
GpStatus GdipAddPathClosedCurve2(GpPath* path, const PointF* points, int count, REAL tension);
GpStatus GdipAddPathClosedCurve2I(GpPath* path, const Point* points, int count, REAL tension);
// A rectangle without a positive width and height adds nothing and still returns Ok. Ellipses
// behave the same, whereas arcs and pies of such a size fail.
GpStatus GdipAddPathRectangle(GpPath* path, REAL x, REAL y, REAL width, REAL height);
GpStatus GdipAddPathRectangleI(GpPath* path, int x, int y, int width, int height);
GpStatus GdipAddPathRectangles(GpPath* path, const RectF* rects, int count);
GpStatus GdipAddPathRectanglesI(GpPath* path, const RectI* rects, int count);
GpStatus GdipAddPathEllipse(GpPath* path, REAL x, REAL y, REAL width, REAL height);
GpStatus GdipAddPathEllipseI(GpPath* path, int x, int y, int width, int height);
GpStatus GdipAddPathPie(GpPath* path, REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle);
GpStatus GdipAddPathPieI(GpPath* path, int x, int y, int width, int height, REAL startAngle, REAL sweepAngle);
GpStatus GdipAddPathPolygon(GpPath* path, const PointF* points, int count);
GpStatus GdipAddPathPolygonI(GpPath* path, const Point* points, int count);
// With connect set, the first added figure continues the open figure of this path, if there is
// one. Later figures stay separate.
GpStatus GdipAddPathPath(GpPath* path, const GpPath* adding, BOOL connect);
GpStatus GdipTransformPath(GpPath* path, const GpMatrix* matrix);
// Measures the curves themselves, not their control points. Both matrix and pen may be null; a pen
// widens the result by half its width on every side, counting at least one unit of width.
GpStatus GdipGetPathWorldBounds(GpPath* path, RectF* bounds, const GpMatrix* matrix, const GpPen* pen);
// Rounds outward, so the whole-number rectangle covers the fractional one.
GpStatus GdipGetPathWorldBoundsI(GpPath* path, RectI* bounds, const GpMatrix* matrix, const GpPen* pen);
// The path's fill mode decides about overlapping figures, and open figures are tested as if
// closed. The graphics argument has no influence on the result.
GpStatus GdipIsVisiblePathPoint(GpPath* path, REAL x, REAL y, GpGraphics* graphics, BOOL* result);
GpStatus GdipIsVisiblePathPointI(GpPath* path, int x, int y, GpGraphics* graphics, BOOL* result);

// Regions. A region is kept as the shapes it was made of and turned into pixels when it
// is asked about, drawn or used as a clip (aliased, as GDI+ regions are).
GpStatus GdipCreateRegion(GpRegion** region);  // infinite
GpStatus GdipCreateRegionRect(const RectF* rect, GpRegion** region);
GpStatus GdipCreateRegionRectI(const RectI* rect, GpRegion** region);
GpStatus GdipCreateRegionPath(GpPath* path, GpRegion** region);
GpStatus GdipCloneRegion(GpRegion* region, GpRegion** clone);
GpStatus GdipDeleteRegion(GpRegion* region);
GpStatus GdipSetInfinite(GpRegion* region);
GpStatus GdipSetEmpty(GpRegion* region);
GpStatus GdipCombineRegionRect(GpRegion* region, const RectF* rect, CombineMode mode);
GpStatus GdipCombineRegionRectI(GpRegion* region, const RectI* rect, CombineMode mode);
GpStatus GdipCombineRegionPath(GpRegion* region, GpPath* path, CombineMode mode);
GpStatus GdipCombineRegionRegion(GpRegion* region, GpRegion* other, CombineMode mode);
GpStatus GdipTranslateRegion(GpRegion* region, REAL dx, REAL dy);
GpStatus GdipTranslateRegionI(GpRegion* region, int dx, int dy);
GpStatus GdipTransformRegion(GpRegion* region, GpMatrix* matrix);
GpStatus GdipGetRegionBounds(GpRegion* region, GpGraphics* graphics, RectF* bounds);
GpStatus GdipGetRegionBoundsI(GpRegion* region, GpGraphics* graphics, RectI* bounds);
GpStatus GdipIsEmptyRegion(GpRegion* region, GpGraphics* graphics, BOOL* result);
GpStatus GdipIsInfiniteRegion(GpRegion* region, GpGraphics* graphics, BOOL* result);
GpStatus GdipIsVisibleRegionPoint(GpRegion* region, REAL x, REAL y, GpGraphics* graphics, BOOL* result);
GpStatus GdipIsVisibleRegionPointI(GpRegion* region, int x, int y, GpGraphics* graphics, BOOL* result);
// The region's pixels as rectangles (rows of equal spans merged).
GpStatus GdipGetRegionScansCount(GpRegion* region, std::uint32_t* count, const GpMatrix* matrix);
// The matrix takes part in turning the region into pixels, so the number of rectangles depends on
// it. Ask for the count with the same matrix that is passed here.
GpStatus GdipGetRegionScansI(GpRegion* region, RectI* rects, int* count, const GpMatrix* matrix);
GpStatus GdipGetRegionScans(GpRegion* region, RectF* rects, int* count, const GpMatrix* matrix);
// A GDI region of the same pixels (the caller deletes it with DeleteObject); an
// infinite region gives no region (0), as GDI+ does.
GpStatus GdipGetRegionHRgn(GpRegion* region, GpGraphics* graphics, Hrgn* hrgn);

}  // namespace platform
