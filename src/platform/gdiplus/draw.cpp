// Outline and fill primitives. Each builds a path in world space and strokes or fills
// it; the integer forms convert their coordinates and share the float code.
#include <algorithm>
#include <vector>

#include "platform/gdiplus/DrawPass.h"
#include "platform/gdiplus/coverage.h"
#include "platform/gdiplus/graphics.h"
#include "platform/gdiplus/objects.h"

namespace platform {

namespace {

// Whether the path holds Bézier segments: only such shapes go through the kept coverage
// (coverage.h); Cairo fills and strokes straight edges fast enough on its own.
bool curved(const GpPath& path) {
    // The type byte can carry flags beside the kind of point, such as the mark that closes a
    // figure, so it is masked before the comparison. A closing Bézier point therefore still
    // counts, and an empty path gives false.
    return std::any_of(path.types.begin(), path.types.end(),
                       [](std::uint8_t t) { return (t & PathPointTypeMask) == PathPointTypeBezier; });
}

}  // namespace

// The GdipDraw functions end here once they have a path. Null graphics and pens are refused here
// too, which GdipDrawPath relies on, as it tests its path alone.
GpStatus strokePath(GpGraphics* graphics, GpPen* pen, const GpPath& path) {
    if (!graphics || !pen) return GpStatus::InvalidParameter;
    DrawPass pass(graphics);
    // Having nothing to draw on, or nothing to draw, counts as success: a path without points
    // returns Ok and leaves the target as it was.
    if (!pass.ok() || path.points.empty()) return GpStatus::Ok;
    // The world transform has to be in place before the path is appended. Cairo turns points into
    // device coordinates as they arrive, so a transform set afterwards would no longer move them.
    pass.useWorld(pass.pixelShift());
    appendPath(pass.cr(), path);
    // The flag passes on whether the path has curves, the condition for trying the kept coverage,
    // since the stroke itself is made inside the pass.
    pass.strokeWithPen(*pen, curved(path));
    return GpStatus::Ok;
}

// The fill counterpart of strokePath, used by the fills below except GdipFillRegion. The overlap
// rule travels in path.fillMode, so callers set it on the path before they call.
GpStatus fillPath(GpGraphics* graphics, GpBrush* brush, const GpPath& path) {
    if (!graphics || !brush) return GpStatus::InvalidParameter;
    DrawPass pass(graphics);
    if (!pass.ok() || path.points.empty()) return GpStatus::Ok;
    cairo_t* cr = pass.cr();
    pass.useWorld(pass.pixelShift());
    appendPath(cr, path);
    // The rule must be on the context before the kept coverage is tried, because it is read back
    // from there as part of the key that finds a mask. A mode other than Winding fills even-odd.
    cairo_set_fill_rule(cr, path.fillMode == FillMode::Winding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    // This also has to come before the kept coverage, which takes its colour or pattern from the
    // context and turns down opaque solid colours.
    pass.setBrushSource(*brush);
    pass.prepareToCover(false);
    // Straight-edged paths go directly to cover. A curved one tries a kept mask first: on true it
    // is already painted and its path cleared, so cover must not run as well. On false the path
    // and transform are still there for cover to use. An opaque colour, a null clip box or a new
    // 300 by 300 pixel shape (90000 pixels against a limit of 65536) all take that second way.
    if (!curved(path) || !paintThroughKeptCoverage(cr, false, pass.clipBox())) pass.cover(false);
    return GpStatus::Ok;
}

namespace {

// The integer entry points convert before anything is validated, so null has to be accepted here;
// it gives an empty vector, as does a count of zero or less. A float holds whole numbers exactly
// up to 16777216, and larger coordinates may be rounded.
std::vector<PointF> toFloat(const Point* points, int count) {
    std::vector<PointF> out;
    if (!points) return out;
    for (int i = 0; i < count; ++i) out.push_back({float(points[i].x), float(points[i].y)});
    return out;
}

// Keeps a null argument null, so that the float form still reports InvalidParameter; an empty
// vector's data() need not be null. The result points into the vector, which the caller must keep
// alive until its call returns.
const PointF* pointsOf(const std::vector<PointF>& v, const Point* original) { return original ? v.data() : nullptr; }

// Null and counts are treated as for points. Position and size are converted as they are, without
// working out right or bottom edges.
std::vector<RectF> toFloat(const RectI* rects, int count) {
    std::vector<RectF> out;
    if (!rects) return out;
    for (int i = 0; i < count; ++i)
        out.push_back({float(rects[i].x), float(rects[i].y), float(rects[i].w), float(rects[i].h)});
    return out;
}

// Puts all the rectangles into one path, so they are painted in a single operation: where two
// overlap, a half-transparent colour is laid down once, not twice.
GpPath rectanglePath(const RectF* rects, int count) {
    GpPath path;
    for (int i = 0; i < count; ++i) GdipAddPathRectangle(&path, rects[i].x, rects[i].y, rects[i].w, rects[i].h);
    return path;
}

// Reads points[0] untested, so callers must first rule out null and a count below one. With closed
// set, an edge runs from the last point back to the first, which need not be repeated: three
// points give three edges closed and two open.
GpPath linesPath(const PointF* points, int count, bool closed) {
    GpPath path;
    path.lineTo(points[0]);
    for (int i = 1; i < count; ++i) path.addPoint(points[i], PathPointTypeLine);
    if (closed) path.closeFigure();
    return path;
}

}  // namespace

// ---- outlines -----------------------------------------------------------------------------

GpStatus GdipDrawLine(GpGraphics* graphics, GpPen* pen, REAL x1, REAL y1, REAL x2, REAL y2) {
    const PointF points[2] = {{x1, y1}, {x2, y2}};
    // Null arguments are left to GdipDrawLines; the array lives on the stack just long enough for
    // that call.
    return GdipDrawLines(graphics, pen, points, 2);
}

GpStatus GdipDrawLineI(GpGraphics* graphics, GpPen* pen, int x1, int y1, int x2, int y2) {
    return GdipDrawLine(graphics, pen, float(x1), float(y1), float(x2), float(y2));
}

GpStatus GdipDrawLines(GpGraphics* graphics, GpPen* pen, const PointF* points, int count) {
    // A line needs two points, and this test also protects the unchecked read of the first point
    // in linesPath.
    if (!graphics || !pen || !points || count < 2) return GpStatus::InvalidParameter;
    return strokePath(graphics, pen, linesPath(points, count, false));
}

GpStatus GdipDrawLinesI(GpGraphics* graphics, GpPen* pen, const Point* points, int count) {
    // Null points become an empty vector here and turn back into null on the next line, so the
    // check in GdipDrawLines answers for both forms. The other integer forms that take arrays work
    // the same way.
    const auto converted = toFloat(points, count);
    return GdipDrawLines(graphics, pen, pointsOf(converted, points), count);
}

GpStatus GdipDrawArc(GpGraphics* graphics, GpPen* pen, REAL x, REAL y, REAL width, REAL height, REAL startAngle,
                     REAL sweepAngle) {
    // No status is taken from addArc, so an empty or negative size is refused here, before a path
    // is built.
    if (!graphics || !pen || width <= 0 || height <= 0) return GpStatus::InvalidParameter;
    GpPath path;
    addArc(path, x, y, width, height, startAngle, sweepAngle, false);
    return strokePath(graphics, pen, path);
}

GpStatus GdipDrawArcI(GpGraphics* graphics, GpPen* pen, int x, int y, int width, int height, REAL startAngle,
                      REAL sweepAngle) {
    return GdipDrawArc(graphics, pen, float(x), float(y), float(width), float(height), startAngle, sweepAngle);
}

GpStatus GdipDrawBezier(GpGraphics* graphics, GpPen* pen, REAL x1, REAL y1, REAL x2, REAL y2, REAL x3, REAL y3,
                        REAL x4, REAL y4) {
    const PointF points[4] = {{x1, y1}, {x2, y2}, {x3, y3}, {x4, y4}};
    return GdipDrawBeziers(graphics, pen, points, 4);
}

GpStatus GdipDrawBezierI(GpGraphics* graphics, GpPen* pen, int x1, int y1, int x2, int y2, int x3, int y3, int x4,
                         int y4) {
    return GdipDrawBezier(graphics, pen, float(x1), float(y1), float(x2), float(y2), float(x3), float(y3), float(x4),
                          float(y4));
}

GpStatus GdipDrawBeziers(GpGraphics* graphics, GpPen* pen, const PointF* points, int count) {
    if (!graphics || !pen) return GpStatus::InvalidParameter;
    GpPath path;
    // Points and count are judged by the path builder, and its status goes back to the caller
    // unchanged. On failure no DrawPass has been opened, so the graphics is untouched. In GDI+ a
    // chain of n curves takes 3n + 1 points: 4, 7, 10.
    const GpStatus status = GdipAddPathBeziers(&path, points, count);
    return status == GpStatus::Ok ? strokePath(graphics, pen, path) : status;
}

GpStatus GdipDrawBeziersI(GpGraphics* graphics, GpPen* pen, const Point* points, int count) {
    const auto converted = toFloat(points, count);
    return GdipDrawBeziers(graphics, pen, pointsOf(converted, points), count);
}

GpStatus GdipDrawRectangle(GpGraphics* graphics, GpPen* pen, REAL x, REAL y, REAL width, REAL height) {
    const RectF rect{x, y, width, height};
    return GdipDrawRectangles(graphics, pen, &rect, 1);
}

GpStatus GdipDrawRectangleI(GpGraphics* graphics, GpPen* pen, int x, int y, int width, int height) {
    return GdipDrawRectangle(graphics, pen, float(x), float(y), float(width), float(height));
}

GpStatus GdipDrawRectangles(GpGraphics* graphics, GpPen* pen, const RectF* rects, int count) {
    if (!graphics || !pen || !rects || count <= 0) return GpStatus::InvalidParameter;
    return strokePath(graphics, pen, rectanglePath(rects, count));
}

GpStatus GdipDrawRectanglesI(GpGraphics* graphics, GpPen* pen, const RectI* rects, int count) {
    const auto converted = toFloat(rects, count);
    // Does for rectangles what pointsOf does for points: null stays null and is refused by the
    // float form.
    return GdipDrawRectangles(graphics, pen, rects ? converted.data() : nullptr, count);
}

GpStatus GdipDrawEllipse(GpGraphics* graphics, GpPen* pen, REAL x, REAL y, REAL width, REAL height) {
    if (!graphics || !pen) return GpStatus::InvalidParameter;
    GpPath path;
    // The size is not tested here. Should no points be added, strokePath finds an empty path and
    // returns Ok without drawing.
    GdipAddPathEllipse(&path, x, y, width, height);
    return strokePath(graphics, pen, path);
}

GpStatus GdipDrawEllipseI(GpGraphics* graphics, GpPen* pen, int x, int y, int width, int height) {
    return GdipDrawEllipse(graphics, pen, float(x), float(y), float(width), float(height));
}

GpStatus GdipDrawPie(GpGraphics* graphics, GpPen* pen, REAL x, REAL y, REAL width, REAL height, REAL startAngle,
                     REAL sweepAngle) {
    if (!graphics || !pen) return GpStatus::InvalidParameter;
    GpPath path;
    const GpStatus status = GdipAddPathPie(&path, x, y, width, height, startAngle, sweepAngle);
    return status == GpStatus::Ok ? strokePath(graphics, pen, path) : status;
}

GpStatus GdipDrawPieI(GpGraphics* graphics, GpPen* pen, int x, int y, int width, int height, REAL startAngle,
                      REAL sweepAngle) {
    return GdipDrawPie(graphics, pen, float(x), float(y), float(width), float(height), startAngle, sweepAngle);
}

GpStatus GdipDrawPolygon(GpGraphics* graphics, GpPen* pen, const PointF* points, int count) {
    // Two points are accepted, unlike in GdipFillPolygon: the outline then runs along the line and
    // back, which a pen can draw though there is no area to fill.
    if (!graphics || !pen || !points || count < 2) return GpStatus::InvalidParameter;
    return strokePath(graphics, pen, linesPath(points, count, true));
}

GpStatus GdipDrawPolygonI(GpGraphics* graphics, GpPen* pen, const Point* points, int count) {
    const auto converted = toFloat(points, count);
    return GdipDrawPolygon(graphics, pen, pointsOf(converted, points), count);
}

GpStatus GdipDrawPath(GpGraphics* graphics, GpPen* pen, GpPath* path) {
    if (!path) return GpStatus::InvalidParameter;
    return strokePath(graphics, pen, *path);
}

GpStatus GdipDrawCurve3(GpGraphics* graphics, GpPen* pen, const PointF* points, int count, int offset,
                        int numberOfSegments, REAL tension) {
    if (!graphics || !pen) return GpStatus::InvalidParameter;
    GpPath path;
    // The offset and the number of segments choose which part of the curve is added; their ranges
    // are left to the path builder, whose failure is returned without drawing.
    const GpStatus status = GdipAddPathCurve3(&path, points, count, offset, numberOfSegments, tension);
    return status == GpStatus::Ok ? strokePath(graphics, pen, path) : status;
}

GpStatus GdipDrawCurve3I(GpGraphics* graphics, GpPen* pen, const Point* points, int count, int offset,
                         int numberOfSegments, REAL tension) {
    const auto converted = toFloat(points, count);
    return GdipDrawCurve3(graphics, pen, pointsOf(converted, points), count, offset, numberOfSegments, tension);
}

GpStatus GdipDrawCurve2(GpGraphics* graphics, GpPen* pen, const PointF* points, int count, REAL tension) {
    // Takes the whole curve: n points are joined by n - 1 segments, so 5 points give offset 0 and
    // 4 segments. A count of 0 passes on -1, for the path builder to judge.
    return GdipDrawCurve3(graphics, pen, points, count, 0, count - 1, tension);
}

GpStatus GdipDrawCurve2I(GpGraphics* graphics, GpPen* pen, const Point* points, int count, REAL tension) {
    // Goes to the integer form of GdipDrawCurve3, so the points are converted once, there.
    return GdipDrawCurve3I(graphics, pen, points, count, 0, count - 1, tension);
}

GpStatus GdipDrawCurve(GpGraphics* graphics, GpPen* pen, const PointF* points, int count) {
    // 0.5 is GDI+'s default tension; the closed curves below use the same value.
    return GdipDrawCurve2(graphics, pen, points, count, 0.5f);
}

GpStatus GdipDrawCurveI(GpGraphics* graphics, GpPen* pen, const Point* points, int count) {
    return GdipDrawCurve2I(graphics, pen, points, count, 0.5f);
}

GpStatus GdipDrawClosedCurve2(GpGraphics* graphics, GpPen* pen, const PointF* points, int count, REAL tension) {
    if (!graphics || !pen) return GpStatus::InvalidParameter;
    GpPath path;
    const GpStatus status = GdipAddPathClosedCurve2(&path, points, count, tension);
    return status == GpStatus::Ok ? strokePath(graphics, pen, path) : status;
}

GpStatus GdipDrawClosedCurve2I(GpGraphics* graphics, GpPen* pen, const Point* points, int count, REAL tension) {
    const auto converted = toFloat(points, count);
    return GdipDrawClosedCurve2(graphics, pen, pointsOf(converted, points), count, tension);
}

GpStatus GdipDrawClosedCurve(GpGraphics* graphics, GpPen* pen, const PointF* points, int count) {
    return GdipDrawClosedCurve2(graphics, pen, points, count, 0.5f);
}

GpStatus GdipDrawClosedCurveI(GpGraphics* graphics, GpPen* pen, const Point* points, int count) {
    return GdipDrawClosedCurve2I(graphics, pen, points, count, 0.5f);
}

// ---- fills --------------------------------------------------------------------------------

GpStatus GdipFillRectangle(GpGraphics* graphics, GpBrush* brush, REAL x, REAL y, REAL width, REAL height) {
    const RectF rect{x, y, width, height};
    return GdipFillRectangles(graphics, brush, &rect, 1);
}

GpStatus GdipFillRectangleI(GpGraphics* graphics, GpBrush* brush, int x, int y, int width, int height) {
    return GdipFillRectangle(graphics, brush, float(x), float(y), float(width), float(height));
}

GpStatus GdipFillRectangles(GpGraphics* graphics, GpBrush* brush, const RectF* rects, int count) {
    if (!graphics || !brush || !rects || count <= 0) return GpStatus::InvalidParameter;
    GpPath path = rectanglePath(rects, count);
    // Overlapping rectangles must fill as their union. For 10 by 10 squares at (0, 0) and (5, 5),
    // the shared 5 by 5 square has a winding count of 2 and is filled; the alternate rule would
    // leave it as a hole.
    path.fillMode = FillMode::Winding;
    return fillPath(graphics, brush, path);
}

GpStatus GdipFillRectanglesI(GpGraphics* graphics, GpBrush* brush, const RectI* rects, int count) {
    const auto converted = toFloat(rects, count);
    return GdipFillRectangles(graphics, brush, rects ? converted.data() : nullptr, count);
}

GpStatus GdipFillPolygon(GpGraphics* graphics, GpBrush* brush, const PointF* points, int count, FillMode mode) {
    // The order of the two tests sets the status: a count of 0 is an error, 1 or 2 points succeed
    // without drawing, and filling starts at 3.
    if (!graphics || !brush || !points || count <= 0) return GpStatus::InvalidParameter;
    if (count < 3) return GpStatus::Ok;  // nothing to fill
    GpPath path = linesPath(points, count, true);
    // The mode matters when edges cross: a five-pointed star drawn in one line keeps an empty
    // centre with Alternate and a filled one with Winding.
    path.fillMode = mode;
    return fillPath(graphics, brush, path);
}

GpStatus GdipFillPolygonI(GpGraphics* graphics, GpBrush* brush, const Point* points, int count, FillMode mode) {
    const auto converted = toFloat(points, count);
    return GdipFillPolygon(graphics, brush, pointsOf(converted, points), count, mode);
}

GpStatus GdipFillPolygon2(GpGraphics* graphics, GpBrush* brush, const PointF* points, int count) {
    return GdipFillPolygon(graphics, brush, points, count, FillMode::Alternate);
}

GpStatus GdipFillPolygon2I(GpGraphics* graphics, GpBrush* brush, const Point* points, int count) {
    return GdipFillPolygonI(graphics, brush, points, count, FillMode::Alternate);
}

GpStatus GdipFillEllipse(GpGraphics* graphics, GpBrush* brush, REAL x, REAL y, REAL width, REAL height) {
    if (!graphics || !brush) return GpStatus::InvalidParameter;
    GpPath path;
    GdipAddPathEllipse(&path, x, y, width, height);
    return fillPath(graphics, brush, path);
}

GpStatus GdipFillEllipseI(GpGraphics* graphics, GpBrush* brush, int x, int y, int width, int height) {
    return GdipFillEllipse(graphics, brush, float(x), float(y), float(width), float(height));
}

GpStatus GdipFillPie(GpGraphics* graphics, GpBrush* brush, REAL x, REAL y, REAL width, REAL height,
                     REAL startAngle, REAL sweepAngle) {
    if (!graphics || !brush) return GpStatus::InvalidParameter;
    GpPath path;
    const GpStatus status = GdipAddPathPie(&path, x, y, width, height, startAngle, sweepAngle);
    return status == GpStatus::Ok ? fillPath(graphics, brush, path) : status;
}

GpStatus GdipFillPieI(GpGraphics* graphics, GpBrush* brush, int x, int y, int width, int height, REAL startAngle,
                      REAL sweepAngle) {
    return GdipFillPie(graphics, brush, float(x), float(y), float(width), float(height), startAngle, sweepAngle);
}

GpStatus GdipFillPath(GpGraphics* graphics, GpBrush* brush, GpPath* path) {
    if (!path) return GpStatus::InvalidParameter;
    // The path's own fill mode applies here, as the caller passes none.
    return fillPath(graphics, brush, *path);
}

GpStatus GdipFillClosedCurve2(GpGraphics* graphics, GpBrush* brush, const PointF* points, int count, REAL tension,
                              FillMode mode) {
    if (!graphics || !brush) return GpStatus::InvalidParameter;
    GpPath path;
    // A closed curve can cross itself, and fillPath learns the rule from the path alone, so the
    // mode is stored there.
    path.fillMode = mode;
    const GpStatus status = GdipAddPathClosedCurve2(&path, points, count, tension);
    return status == GpStatus::Ok ? fillPath(graphics, brush, path) : status;
}

GpStatus GdipFillClosedCurve2I(GpGraphics* graphics, GpBrush* brush, const Point* points, int count, REAL tension,
                               FillMode mode) {
    const auto converted = toFloat(points, count);
    return GdipFillClosedCurve2(graphics, brush, pointsOf(converted, points), count, tension, mode);
}

GpStatus GdipFillClosedCurve(GpGraphics* graphics, GpBrush* brush, const PointF* points, int count) {
    return GdipFillClosedCurve2(graphics, brush, points, count, 0.5f, FillMode::Alternate);
}

GpStatus GdipFillClosedCurveI(GpGraphics* graphics, GpBrush* brush, const Point* points, int count) {
    return GdipFillClosedCurve2I(graphics, brush, points, count, 0.5f, FillMode::Alternate);
}

// A region is filled pixel by pixel, as GDI+ fills it: no anti-aliasing.
GpStatus GdipFillRegion(GpGraphics* graphics, GpBrush* brush, GpRegion* region) {
    if (!graphics || !brush || !region) return GpStatus::InvalidParameter;
    DrawPass pass(graphics);
    if (!pass.ok()) return GpStatus::Ok;
    cairo_t* cr = pass.cr();
    // The region becomes whole device pixels here, with the world transform already applied to it.
    const Region pixels = rasterizeRegion(*region->root, graphics->settings.world);
    // The rectangles below are in device pixels, so the world transform must be off or it would
    // apply twice. The clip extents also come back in the current user space, so this has to
    // precede them.
    pass.useDevice();
    double x1, y1, x2, y2;
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    // Conversion to int cuts towards zero, so the box is widened by a pixel on each side to be
    // sure to hold the whole clip: a right edge of 99.5 becomes 99, then 100, and a left edge of
    // -0.5 becomes 0, then -1. The excess does not show, as Cairo still clips the fill.
    const Region visible(Rect{int(x1) - 1, int(y1) - 1, int(x2) + 1, int(y2) + 1});
    Region area = pixels;
    // A region can reach far beyond the surface. Cutting it to the visible box first keeps the
    // rectangles few and their coordinates within what Cairo can hold. If nothing is left, the
    // fill below has an empty path and paints nothing.
    area.intersect(visible);
    for (Rect r : area.rects()) cairo_rectangle(cr, r.left, r.top, r.width(), r.height());
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    pass.setBrushSource(*brush);
    cairo_fill(cr);
    return GpStatus::Ok;
}

}  // namespace platform
