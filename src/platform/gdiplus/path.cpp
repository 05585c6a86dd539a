// Paths: figures of lines and Béziers. Arcs, ellipses and cardinal splines are turned
// into Béziers when they are added, as GDI+ does.
#include <algorithm>
#include <array>
#include <cmath>

#include "platform/gdiplus/GpObjects.h"
#include "platform/gdiplus/objects.h"

namespace platform {

// ---- GpPath ---------------------------------------------------------------------------------

void GpPath::addPoint(PointF p, std::uint8_t type) {
    // Points and types are parallel arrays that readers index together, so a point must go into
    // both. startNew is left alone: a caller that may be at the start of a figure goes through
    // lineTo first.
    points.push_back(p);
    types.push_back(type);
}

// Begins a figure if one is due, otherwise draws a line to p unless the figure already ends there.
// Lines (0,0)-(10,0) and (10,0)-(10,5) added in turn thus give three points, not four. Code that
// clears startNew must have stored a point, as the last point is read here.
void GpPath::lineTo(PointF p) {
    if (startNew) {
        addPoint(p, PathPointTypeStart);
        startNew = false;
    } else if (!(points.back() == p)) {
        addPoint(p, PathPointTypeLine);
    }
}

// The same as lineTo: whether it moves or draws depends on startNew, which the caller sets
// beforehand.
void GpPath::moveOrLineTo(PointF p) { lineTo(p); }

// Stores no starting point: the segment begins at the last point stored, so lineTo or moveOrLineTo
// must come first. The three points must stay together, because appendPath and flattenPath read
// them as a group.
void GpPath::bezierTo(PointF c1, PointF c2, PointF end) {
    addPoint(c1, PathPointTypeBezier);
    addPoint(c2, PathPointTypeBezier);
    addPoint(end, PathPointTypeBezier);
}

void GpPath::closeFigure() {
    // The flag is added to the last point's type and leaves its kind readable through the mask. If
    // no figure is open nothing is marked, so closing twice is harmless.
    if (!types.empty() && !startNew) types.back() |= PathPointTypeCloseSubpath;
    startNew = true;
}

// ---- geometry helpers -----------------------------------------------------------------------

namespace {

// Shifts p by k times the vector between two other points; the spline code uses it to place
// control points.
PointF lerpAdd(PointF p, PointF from, PointF to, float k) {
    return {p.x + k * (to.x - from.x), p.y + k * (to.y - from.y)};
}

// The parametric angle of the point that lies at `angle` (degrees) seen from the centre,
// kept in the same turn as the angle.
double parametricAngle(double degrees, double rx, double ry) {
    const double theta = degrees * M_PI / 180.0;
    // The curve is drawn as (rx cos phi, ry sin phi), so on an ellipse phi differs from the angle
    // seen from the centre. With rx = 2 and ry = 1, 45 degrees becomes about 63.4; on a circle the
    // two agree.
    double phi = std::atan2(rx * std::sin(theta), ry * std::cos(theta));
    // atan2 answers within half a turn of zero, so whole turns are added back. 270 degrees comes
    // out as -90, and one turn added makes it 270 again; without this the span between start and
    // end could be wrong.
    phi += std::round((theta - phi) / (2 * M_PI)) * 2 * M_PI;
    return phi;
}

std::vector<PointF> toFloat(const Point* points, int count) {
    std::vector<PointF> out;
    // A negative count must not reach reserve, which would take it for a huge size. The result is
    // then empty, and the float version that gets the same count rejects it.
    out.reserve(std::max(count, 0));
    for (int i = 0; i < count; ++i) out.push_back({float(points[i].x), float(points[i].y)});
    return out;
}

}  // namespace

namespace {

// What an arc takes from trigonometry, for one start, sweep and pair of radii: the
// cosines and sines at each Bézier segment's ends, and the control points' factor. Faces
// draw the same few corners over and over; the last few arcs are kept per thread.
struct ArcSteps {
    float start = 0, sweep = 0;
    // Negative radii mark an unused slot: the shapes in the flat API require positive sizes, so an
    // empty slot can't match their lookups.
    double rx = -1, ry = -1;
    int segments = 0;
    double k = 0;
    std::array<double, 2> first{};                    // cos and sin of the start
    // A segment spans at most a quarter turn, so a full turn fills four of these.
    std::array<std::array<double, 4>, 5> ends{};  // cos a, sin a, cos b, sin b
};

ArcSteps arcSteps(double rx, double ry, float start, float sweep) {
    ArcSteps s;
    s.start = start, s.sweep = sweep, s.rx = rx, s.ry = ry;
    const double phi0 = parametricAngle(start, rx, ry);
    double phi1 = parametricAngle(double(start) + sweep, rx, ry);
    // A full turn is set outright, so rounding can't shrink it. The two cases after it move the
    // end by a turn if it landed on the wrong side of the start for the sign of the sweep.
    if (std::fabs(sweep) >= 360) phi1 = phi0 + (sweep > 0 ? 2 * M_PI : -2 * M_PI);
    else if (sweep > 0 && phi1 < phi0) phi1 += 2 * M_PI;
    else if (sweep < 0 && phi1 > phi0) phi1 -= 2 * M_PI;
    s.first = {std::cos(phi0), std::sin(phi0)};
    // Divides the span into pieces of at most a quarter turn: 90 degrees of a circle gives one,
    // 100 gives two of 50. The small amount subtracted keeps rounding noise on an exact multiple
    // from costing an extra piece, and the lower limit of 1 gives a zero sweep a segment too.
    s.segments = std::clamp(int(std::ceil(std::fabs(phi1 - phi0) / (M_PI / 2) - 1e-9)), 1, int(s.ends.size()));
    const double step = (phi1 - phi0) / s.segments;
    // The usual Bézier factor for a circular arc, about 0.5523 for a quarter turn. It is negative
    // for a negative sweep, which turns the control points the other way.
    s.k = 4.0 / 3.0 * std::tan(step / 4);
    for (int i = 0; i < s.segments; ++i) {
        const double a = phi0 + i * step, b = a + step;
        s.ends[std::size_t(i)] = {std::cos(a), std::sin(a), std::cos(b), std::sin(b)};
    }
    return s;
}

// Returns a reference into the per-thread store. It holds until later misses come round to the
// same slot, so use it up before asking for more arcs and don't keep it.
const ArcSteps& keptArcSteps(double rx, double ry, float start, float sweep) {
    thread_local std::array<ArcSteps, 8> kept;
    thread_local std::size_t next = 0;
    for (const ArcSteps& s : kept)
        if (s.rx == rx && s.ry == ry && s.start == start && s.sweep == sweep) return s;
    ArcSteps& made = kept[next];
    // Slots are reused in turn, so the oldest entry goes first, however often it was used.
    next = (next + 1) % kept.size();
    made = arcSteps(rx, ry, start, sweep);
    return made;
}

}  // namespace

// The arc lies on the ellipse that fills the box x, y, w, h. The kept steps know nothing of the
// position, so the centre is added here.
void addArc(GpPath& path, float x, float y, float w, float h, float start, float sweep, bool joinFigure) {
    const double rx = w / 2.0, ry = h / 2.0, cx = x + rx, cy = y + ry;
    // The sweep is limited before the lookup, so 400 and 360 degrees share one entry.
    const ArcSteps& s = keptArcSteps(rx, ry, start, std::clamp(sweep, -360.0f, 360.0f));
    auto at = [&](double cosine, double sine) { return PointF{float(cx + rx * cosine), float(cy + ry * sine)}; };
    // Without joining, the arc starts its own figure. With it, moveOrLineTo below draws a line
    // from the open figure's end to the arc's start.
    if (!joinFigure) path.startNew = true;
    path.moveOrLineTo(at(s.first[0], s.first[1]));
    for (int i = 0; i < s.segments; ++i) {
        const auto& [cosA, sinA, cosB, sinB] = s.ends[std::size_t(i)];
        const PointF p0 = at(cosA, sinA), p3 = at(cosB, sinB);
        // The control points lie on the tangents at both ends. For a quarter of a circle of radius
        // 10 around (0, 0), starting at (10, 0), they are (10, 5.52) and (5.52, 10), and the end
        // is (0, 10).
        const PointF c1{float(p0.x - s.k * rx * sinA), float(p0.y + s.k * ry * cosA)};
        const PointF c2{float(p3.x + s.k * rx * sinB), float(p3.y - s.k * ry * cosB)};
        path.bezierTo(c1, c2, p3);
    }
}

// Cardinal spline: the segment from p[i] to p[i+1] is a Bézier whose inner control
// points lie tension/3 of the neighbouring chord away from its ends.
void addCurve(GpPath& path, const PointF* p, int count, int offset, int segments, float tension) {
    // The caller must make sure that offset + segments is below count, as GdipAddPathCurve3 does;
    // p[i + 1] is read without a check.
    const float k = tension / 3.0f;
    path.moveOrLineTo(p[offset]);
    for (int i = offset; i < offset + segments; ++i) {
        // An end point of the array has no neighbour beyond it, so it stands in for its own. For
        // (0,0), (10,0), (10,10) at tension 0.5, k is 1/6 and the first segment's control points
        // are (1.67, 0) and (8.33, -1.67).
        const PointF prev = i > 0 ? p[i - 1] : p[i];
        const PointF next = i + 2 < count ? p[i + 2] : p[i + 1];
        path.bezierTo(lerpAdd(p[i], prev, p[i + 1], k), lerpAdd(p[i + 1], next, p[i], k), p[i + 1]);
    }
}

// Needs at least one point, since the indices wrap by modulo count; the flat API asks for three.
// Here every point has real neighbours, so the curve is smooth all the way round.
void addClosedCurve(GpPath& path, const PointF* p, int count, float tension) {
    const float k = tension / 3.0f;
    path.startNew = true;
    path.moveOrLineTo(p[0]);
    // One segment per point, the last of which returns to p[0]. Three points therefore store 1 + 3
    // * 3 = 10.
    for (int i = 0; i < count; ++i) {
        const PointF prev = p[(i + count - 1) % count], cur = p[i];
        const PointF nxt = p[(i + 1) % count], after = p[(i + 2) % count];
        path.bezierTo(lerpAdd(cur, prev, nxt, k), lerpAdd(nxt, after, cur, k), nxt);
    }
    path.closeFigure();
}

// Adds to whatever path the context already holds and neither clears nor paints it; that is up to
// the caller.
void appendPath(cairo_t* cr, const GpPath& path) {
    const std::size_t n = path.points.size();
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t type = path.types[i] & PathPointTypeMask;
        const PointF p = path.points[i];
        if (type == PathPointTypeStart) {
            cairo_move_to(cr, p.x, p.y);
        } else if (type == PathPointTypeBezier && i + 2 < n) {
            // Takes the two points that follow as well. A Bézier point without two more after it
            // fails the condition above and is drawn as a line, so nothing is read past the end.
            const PointF c2 = path.points[i + 1], e = path.points[i + 2];
            cairo_curve_to(cr, p.x, p.y, c2.x, c2.y, e.x, e.y);
            i += 2;
        } else {
            cairo_line_to(cr, p.x, p.y);
        }
        // This must come after the index has moved past a Bézier group, because the close flag
        // sits on the group's last point.
        if (path.types[i] & PathPointTypeCloseSubpath) cairo_close_path(cr);
    }
}

// Gives one polyline per figure. The close flag is not carried over, so a caller that needs closed
// outlines joins the last point to the first itself.
std::vector<std::vector<PointF>> flattenPath(const GpPath& path, float tolerance) {
    std::vector<std::vector<PointF>> figures;
    const std::size_t n = path.points.size();
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t type = path.types[i] & PathPointTypeMask;
        const PointF p = path.points[i];
        // The first point opens a figure whatever its type, so the branches below can rely on
        // there being a last point.
        if (type == PathPointTypeStart || figures.empty()) {
            figures.emplace_back();
            figures.back().push_back(p);
        } else if (type == PathPointTypeBezier && i + 2 < n) {
            const PointF p0 = figures.back().back(), c2 = path.points[i + 1], e = path.points[i + 2];
            // The length of the control polygon, which is never shorter than the curve and is
            // cheap to compute.
            const double length = std::hypot(p.x - p0.x, p.y - p0.y) + std::hypot(c2.x - p.x, c2.y - p.y) +
                                  std::hypot(e.x - c2.x, e.y - c2.y);
            const double wanted = std::sqrt(length / tolerance);  // NaN for absurd input: 2 steps
            // The number of steps grows with the square root of the length: 100 units at a
            // tolerance of 0.25 give 20 steps. The limits of 2 and 200 keep short curves bent and
            // huge ones affordable.
            const int steps = wanted > 200 ? 200 : wanted > 2 ? int(wanted) : 2;
            // Starts at 1 because the segment's first point is already in the figure. The last
            // step has t = 1 and lands on the end point.
            for (int s = 1; s <= steps; ++s) {
                const double t = double(s) / steps, u = 1 - t;
                const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
                figures.back().push_back({float(a * p0.x + b * p.x + c * c2.x + d * e.x),
                                          float(a * p0.y + b * p.y + c * c2.y + d * e.y)});
            }
            i += 2;
        } else {
            figures.back().push_back(p);
        }
    }
    return figures;
}

RectF pathBounds(const GpPath& path) {
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    // The first point sets all four limits; starting from the zeros would pull the origin into the
    // bounds. A path without points gives an all-zero rectangle.
    bool first = true;
    for (auto& figure : flattenPath(path)) {
        for (PointF p : figure) {
            if (first) {
                minX = maxX = p.x, minY = maxY = p.y, first = false;
            } else {
                minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
                minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
            }
        }
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

// ---- flat API -------------------------------------------------------------------------------

GpStatus GdipCreatePath(FillMode mode, GpPath** path) {
    // The caller owns the new path and releases it with GdipDeletePath.
    if (!path) return GpStatus::InvalidParameter;
    *path = new GpPath;
    (*path)->fillMode = mode;
    return GpStatus::Ok;
}

GpStatus GdipClonePath(GpPath* path, GpPath** clone) {
    if (!path || !clone) return GpStatus::InvalidParameter;
    *clone = new GpPath(*path);
    return GpStatus::Ok;
}

GpStatus GdipDeletePath(GpPath* path) {
    if (!path) return GpStatus::InvalidParameter;
    delete path;
    return GpStatus::Ok;
}

GpStatus GdipResetPath(GpPath* path) {
    if (!path) return GpStatus::InvalidParameter;
    // Saved first, because assigning a fresh path overwrites the fill mode along with the points.
    const FillMode mode = path->fillMode;
    *path = GpPath{};
    path->fillMode = mode;
    return GpStatus::Ok;
}

GpStatus GdipGetPointCount(GpPath* path, int* count) {
    if (!path || !count) return GpStatus::InvalidParameter;
    *count = int(path->points.size());
    return GpStatus::Ok;
}

GpStatus GdipGetPathPoints(GpPath* path, PointF* points, int count) {
    if (!path || !points || count <= 0) return GpStatus::InvalidParameter;
    // The whole path is copied or nothing, so a caller never gets a part of it.
    if (count < int(path->points.size())) return GpStatus::InsufficientBuffer;
    std::copy(path->points.begin(), path->points.end(), points);
    return GpStatus::Ok;
}

GpStatus GdipGetPathTypes(GpPath* path, std::uint8_t* types, int count) {
    if (!path || !types || count <= 0) return GpStatus::InvalidParameter;
    if (count < int(path->types.size())) return GpStatus::InsufficientBuffer;
    std::copy(path->types.begin(), path->types.end(), types);
    return GpStatus::Ok;
}

GpStatus GdipGetPathFillMode(GpPath* path, FillMode* mode) {
    if (!path || !mode) return GpStatus::InvalidParameter;
    *mode = path->fillMode;
    return GpStatus::Ok;
}

GpStatus GdipSetPathFillMode(GpPath* path, FillMode mode) {
    if (!path) return GpStatus::InvalidParameter;
    path->fillMode = mode;
    return GpStatus::Ok;
}

GpStatus GdipStartPathFigure(GpPath* path) {
    if (!path) return GpStatus::InvalidParameter;
    // Stores nothing yet, so calling this repeatedly leaves no empty figures behind.
    path->startNew = true;
    return GpStatus::Ok;
}

GpStatus GdipClosePathFigure(GpPath* path) {
    if (!path) return GpStatus::InvalidParameter;
    path->closeFigure();
    return GpStatus::Ok;
}

GpStatus GdipClosePathFigures(GpPath* path) {
    if (!path) return GpStatus::InvalidParameter;
    // A figure ends where the next point is a start or where the path ends. For start, line,
    // start, line the points at index 1 and 3 get the flag.
    for (std::size_t i = 0; i < path->types.size(); ++i) {
        const bool lastOfFigure =
            i + 1 == path->types.size() || (path->types[i + 1] & PathPointTypeMask) == PathPointTypeStart;
        if (lastOfFigure) path->types[i] |= PathPointTypeCloseSubpath;
    }
    path->startNew = true;
    return GpStatus::Ok;
}

GpStatus GdipAddPathLine(GpPath* path, REAL x1, REAL y1, REAL x2, REAL y2) {
    if (!path) return GpStatus::InvalidParameter;
    path->lineTo({x1, y1});
    // The end point skips lineTo's duplicate test, so a line of zero length is still stored as a
    // line.
    path->addPoint({x2, y2}, PathPointTypeLine);
    return GpStatus::Ok;
}

GpStatus GdipAddPathLineI(GpPath* path, int x1, int y1, int x2, int y2) {
    return GdipAddPathLine(path, float(x1), float(y1), float(x2), float(y2));
}

GpStatus GdipAddPathLine2(GpPath* path, const PointF* points, int count) {
    if (!path || !points || count <= 0) return GpStatus::InvalidParameter;
    path->lineTo(points[0]);
    for (int i = 1; i < count; ++i) path->addPoint(points[i], PathPointTypeLine);
    return GpStatus::Ok;
}

GpStatus GdipAddPathLine2I(GpPath* path, const Point* points, int count) {
    // Tested here because toFloat reads the points before the float version gets to check them.
    // The other integer versions that convert arrays do the same.
    if (!points) return GpStatus::InvalidParameter;
    const auto converted = toFloat(points, count);
    return GdipAddPathLine2(path, converted.data(), count);
}

GpStatus GdipAddPathArc(GpPath* path, REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle) {
    if (!path || width <= 0 || height <= 0) return GpStatus::InvalidParameter;
    addArc(*path, x, y, width, height, startAngle, sweepAngle, true);
    return GpStatus::Ok;
}

GpStatus GdipAddPathArcI(GpPath* path, int x, int y, int width, int height, REAL startAngle, REAL sweepAngle) {
    return GdipAddPathArc(path, float(x), float(y), float(width), float(height), startAngle, sweepAngle);
}

GpStatus GdipAddPathBezier(GpPath* path, REAL x1, REAL y1, REAL x2, REAL y2, REAL x3, REAL y3, REAL x4, REAL y4) {
    if (!path) return GpStatus::InvalidParameter;
    path->lineTo({x1, y1});
    path->bezierTo({x2, y2}, {x3, y3}, {x4, y4});
    return GpStatus::Ok;
}

GpStatus GdipAddPathBezierI(GpPath* path, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    return GdipAddPathBezier(path, float(x1), float(y1), float(x2), float(y2), float(x3), float(y3), float(x4),
                             float(y4));
}

GpStatus GdipAddPathBeziers(GpPath* path, const PointF* points, int count) {
    // One starting point and three more per segment: 7 points make two segments, while 5 or 6 are
    // refused.
    if (!path || !points || count < 4 || (count - 1) % 3 != 0) return GpStatus::InvalidParameter;
    path->lineTo(points[0]);
    for (int i = 1; i + 2 < count; i += 3) path->bezierTo(points[i], points[i + 1], points[i + 2]);
    return GpStatus::Ok;
}

GpStatus GdipAddPathBeziersI(GpPath* path, const Point* points, int count) {
    if (!points) return GpStatus::InvalidParameter;
    const auto converted = toFloat(points, count);
    return GdipAddPathBeziers(path, converted.data(), count);
}

GpStatus GdipAddPathCurve3(GpPath* path, const PointF* points, int count, int offset, int numberOfSegments,
                           REAL tension) {
    // offset + numberOfSegments is the index of the last point drawn. With 5 points and an offset
    // of 1, at most 3 segments fit.
    if (!path || !points || count < 2 || offset < 0 || numberOfSegments < 1 || offset + numberOfSegments >= count)
        return GpStatus::InvalidParameter;
    addCurve(*path, points, count, offset, numberOfSegments, tension);
    return GpStatus::Ok;
}

GpStatus GdipAddPathCurve2(GpPath* path, const PointF* points, int count, REAL tension) {
    // Covers all the points. A single point would mean zero segments, which the call refuses.
    return GdipAddPathCurve3(path, points, count, 0, count - 1, tension);
}

GpStatus GdipAddPathCurve2I(GpPath* path, const Point* points, int count, REAL tension) {
    if (!points) return GpStatus::InvalidParameter;
    const auto converted = toFloat(points, count);
    return GdipAddPathCurve2(path, converted.data(), count, tension);
}

GpStatus GdipAddPathCurve(GpPath* path, const PointF* points, int count) {
    return GdipAddPathCurve2(path, points, count, 0.5f);
}

GpStatus GdipAddPathCurveI(GpPath* path, const Point* points, int count) {
    return GdipAddPathCurve2I(path, points, count, 0.5f);
}

GpStatus GdipAddPathClosedCurve2(GpPath* path, const PointF* points, int count, REAL tension) {
    if (!path || !points || count < 3) return GpStatus::InvalidParameter;
    addClosedCurve(*path, points, count, tension);
    return GpStatus::Ok;
}

GpStatus GdipAddPathClosedCurve2I(GpPath* path, const Point* points, int count, REAL tension) {
    if (!points) return GpStatus::InvalidParameter;
    const auto converted = toFloat(points, count);
    return GdipAddPathClosedCurve2(path, converted.data(), count, tension);
}

GpStatus GdipAddPathClosedCurve(GpPath* path, const PointF* points, int count) {
    return GdipAddPathClosedCurve2(path, points, count, 0.5f);
}

GpStatus GdipAddPathClosedCurveI(GpPath* path, const Point* points, int count) {
    return GdipAddPathClosedCurve2I(path, points, count, 0.5f);
}

GpStatus GdipAddPathRectangle(GpPath* path, REAL x, REAL y, REAL width, REAL height) {
    if (!path) return GpStatus::InvalidParameter;
    if (width <= 0 || height <= 0) return GpStatus::Ok;  // GDI+ adds nothing for an empty rectangle
    // Keeps the rectangle out of any figure still open. Four corners are enough, since the close
    // flag supplies the last side.
    path->startNew = true;
    path->lineTo({x, y});
    path->addPoint({x + width, y}, PathPointTypeLine);
    path->addPoint({x + width, y + height}, PathPointTypeLine);
    path->addPoint({x, y + height}, PathPointTypeLine);
    path->closeFigure();
    return GpStatus::Ok;
}

GpStatus GdipAddPathRectangleI(GpPath* path, int x, int y, int width, int height) {
    return GdipAddPathRectangle(path, float(x), float(y), float(width), float(height));
}

GpStatus GdipAddPathRectangles(GpPath* path, const RectF* rects, int count) {
    if (!path || !rects || count <= 0) return GpStatus::InvalidParameter;
    // Each rectangle becomes its own figure and empty ones are skipped. The result isn't checked
    // because the one failure, a null path, was ruled out above.
    for (int i = 0; i < count; ++i) GdipAddPathRectangle(path, rects[i].x, rects[i].y, rects[i].w, rects[i].h);
    return GpStatus::Ok;
}

GpStatus GdipAddPathRectanglesI(GpPath* path, const RectI* rects, int count) {
    if (!path || !rects || count <= 0) return GpStatus::InvalidParameter;
    for (int i = 0; i < count; ++i) GdipAddPathRectangleI(path, rects[i].x, rects[i].y, rects[i].w, rects[i].h);
    return GpStatus::Ok;
}

GpStatus GdipAddPathEllipse(GpPath* path, REAL x, REAL y, REAL width, REAL height) {
    if (!path) return GpStatus::InvalidParameter;
    if (width <= 0 || height <= 0) return GpStatus::Ok;  // an empty ellipse adds nothing
    // A full turn from angle 0 as its own figure. The arc ends where it began, and closing makes
    // that a proper join and not two loose ends.
    addArc(*path, x, y, width, height, 0, 360, false);
    path->closeFigure();
    return GpStatus::Ok;
}

GpStatus GdipAddPathEllipseI(GpPath* path, int x, int y, int width, int height) {
    return GdipAddPathEllipse(path, float(x), float(y), float(width), float(height));
}

GpStatus GdipAddPathPie(GpPath* path, REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle) {
    if (!path || width <= 0 || height <= 0) return GpStatus::InvalidParameter;
    // The order makes the outline: the centre starts the figure, the joined arc adds the first
    // radius as its connecting line, and closing draws the second radius back to the centre.
    path->startNew = true;
    path->lineTo({x + width / 2, y + height / 2});
    addArc(*path, x, y, width, height, startAngle, sweepAngle, true);
    path->closeFigure();
    return GpStatus::Ok;
}

GpStatus GdipAddPathPieI(GpPath* path, int x, int y, int width, int height, REAL startAngle, REAL sweepAngle) {
    return GdipAddPathPie(path, float(x), float(y), float(width), float(height), startAngle, sweepAngle);
}

GpStatus GdipAddPathPolygon(GpPath* path, const PointF* points, int count) {
    if (!path || !points || count < 3) return GpStatus::InvalidParameter;
    // Starts its own figure, so an open one before it isn't connected. Repeated points after the
    // first are kept as given.
    path->startNew = true;
    path->lineTo(points[0]);
    for (int i = 1; i < count; ++i) path->addPoint(points[i], PathPointTypeLine);
    path->closeFigure();
    return GpStatus::Ok;
}

GpStatus GdipAddPathPolygonI(GpPath* path, const Point* points, int count) {
    if (!points) return GpStatus::InvalidParameter;
    const auto converted = toFloat(points, count);
    return GdipAddPathPolygon(path, converted.data(), count);
}

GpStatus GdipAddPathPath(GpPath* path, const GpPath* adding, BOOL connect) {
    if (!path || !adding) return GpStatus::InvalidParameter;
    for (std::size_t i = 0; i < adding->points.size(); ++i) {
        std::uint8_t type = adding->types[i];
        if (i == 0) {
            // Turning the start into a line joins the two figures; the close flag is kept in case
            // that figure has just one point. Unlike lineTo, this stores the point even if the
            // open figure already ends there.
            if (connect && !path->startNew) type = PathPointTypeLine | (type & PathPointTypeCloseSubpath);
        }
        path->addPoint(adding->points[i], type);
    }
    // Takes over whether the added path's last figure is still open, so later segments continue it
    // or begin anew as they would have there. An empty addition changes nothing.
    if (!adding->points.empty()) path->startNew = adding->startNew;
    return GpStatus::Ok;
}

GpStatus GdipTransformPath(GpPath* path, const GpMatrix* matrix) {
    if (!path) return GpStatus::InvalidParameter;
    if (!matrix) return GpStatus::Ok;
    // Moving the control points along with the ends is enough: an affine map of a Bézier's points
    // gives exactly the mapped curve, so nothing needs flattening.
    for (PointF& p : path->points) p = transformPoint(matrix->m, p);
    return GpStatus::Ok;
}

GpStatus GdipGetPathWorldBounds(GpPath* path, RectF* bounds, const GpMatrix* matrix, const GpPen* pen) {
    if (!path || !bounds) return GpStatus::InvalidParameter;
    // Works on a copy, so the caller's path keeps its own coordinates.
    GpPath copy = *path;
    if (matrix)
        for (PointF& p : copy.points) p = transformPoint(matrix->m, p);
    RectF r = pathBounds(copy);
    if (pen && !copy.points.empty()) {
        // Applied after the matrix, so the pen width isn't scaled by it. A width of 4 turns the
        // bounds 0, 0, 10, 10 into -2, -2, 14, 14, and anything thinner than 1 counts as 1. An
        // empty path isn't widened.
        const float half = std::max(pen->width, 1.0f) / 2;
        r = {r.x - half, r.y - half, r.w + 2 * half, r.h + 2 * half};
    }
    *bounds = r;
    return GpStatus::Ok;
}

GpStatus GdipGetPathWorldBoundsI(GpPath* path, RectI* bounds, const GpMatrix* matrix, const GpPen* pen) {
    if (!bounds) return GpStatus::InvalidParameter;
    RectF r;
    const GpStatus status = GdipGetPathWorldBounds(path, &r, matrix, pen);
    if (status != GpStatus::Ok) return status;
    // The right and bottom edges are rounded up and then made relative to the rounded left and
    // top. For x = 1.2 and a width of 3.5, left is 1, right is ceil(4.7) = 5 and the width 4;
    // rounding the width alone could miss the last pixel.
    const int left = toPixel(std::floor(r.x)), top = toPixel(std::floor(r.y));
    *bounds = {left, top, toPixel(std::ceil(double(r.x) + r.w)) - left, toPixel(std::ceil(double(r.y) + r.h)) - top};
    return GpStatus::Ok;
}

GpStatus GdipIsVisiblePathPoint(GpPath* path, REAL x, REAL y, GpGraphics*, BOOL* result) {
    if (!path || !result) return GpStatus::InvalidParameter;
    // Counts the edges that a ray from the point towards larger x crosses, both in number and by
    // direction, and the fill mode then picks one. Inside two nested squares drawn the same way
    // round the winding is 2, so the point is inside, while the 2 crossings are even and put it
    // outside in the alternate mode.
    int winding = 0, crossings = 0;
    for (auto& figure : flattenPath(*path)) {
        const std::size_t n = figure.size();
        for (std::size_t i = 0; i < n; ++i) {
            // The modulo adds the edge from the last point to the first, so open figures count as
            // closed.
            const PointF a = figure[i], b = figure[(i + 1) % n];
            // One end must be at or above the point's level and the other below it, so a corner on
            // that level isn't counted twice where the outline passes through. Horizontal edges
            // fail the test, which also keeps the division below from being by zero.
            if ((a.y <= y) != (b.y <= y)) {
                const float crossX = a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
                if (crossX > x) {
                    ++crossings;
                    winding += b.y > a.y ? 1 : -1;
                }
            }
        }
    }
    *result = path->fillMode == FillMode::Winding ? winding != 0 : (crossings & 1) != 0;
    return GpStatus::Ok;
}

GpStatus GdipIsVisiblePathPointI(GpPath* path, int x, int y, GpGraphics* graphics, BOOL* result) {
    return GdipIsVisiblePathPoint(path, float(x), float(y), graphics, result);
}

}  // namespace platform
