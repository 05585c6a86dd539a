// Canvas: arrows. A line with an outlined or filled head, or a line with a kite-shaped
// head drawn from five strokes; the geometry snaps as the library always has.
#include <cmath>

#include "platform/gdiplus/gdiplus.h"
#include "ui/draw/Canvas.h"
#include "ui/draw/canvas_internal.h"

namespace sonivex {

using namespace canvas_detail;
using platform::PointF;

namespace {

// Tolerance for treating a value as exactly -1, 0 or 1. It keeps arcSine and arcCosine away from a
// zero root and arrowHeadPoints away from a zero length.
constexpr double kEpsilon = 1e-7;
constexpr double kPi = 3.1415926535;
constexpr double kHalfPi = 1.57079632675;
// Thirty degrees, as the single-precision value the head was always computed with.
constexpr double kHeadHalfAngle = static_cast<double>(0.5235988f);

// Halves away from zero.
int nearest(double v) { return truncated(std::round(v)); }

// The start and the difference are truncated separately, so the head's tip can sit slightly off
// the line's end. From x 10.6 to 20.4 the start becomes 10 and the difference 9, which puts the
// tip at 19.
std::vector<PointF> headPolygon(const PointF& start, const PointF& end, int headLength) {
    const std::array<PointF, 3> head = arrowHeadPoints(truncated(start.x), truncated(start.y),
                                                       truncated(end.x - start.x), truncated(end.y - start.y),
                                                       headLength);
    return {head.begin(), head.end()};
}

}  // namespace

// Built on atan, whose divisor is zero at -1 and 1, hence the two early returns. The argument must
// lie within -1 to 1, as the parts of a unit vector do; further out the root is not a number.
double arcSine(double v) {
    if (std::fabs(v + 1.0) <= kEpsilon) return -kHalfPi;
    if (std::fabs(v - 1.0) <= kEpsilon) return kHalfPi;
    return std::atan(v / std::sqrt(1.0 - v * v));
}

double arcCosine(double v) {
    if (std::fabs(v + 1.0) <= kEpsilon) return kPi;
    if (std::fabs(v - 1.0) <= kEpsilon) return 0.0;
    // The last term is a quarter turn, so 0 gives half of pi.
    return std::atan(-v / std::sqrt(1.0 - v * v)) + 2.0 * std::atan(1.0);
}

// Returns the tip, then the two rear corners, each headLength away from the tip and thirty degrees
// to one side of the shaft before rounding. From (0, 0) with dx 100, dy 0 and headLength 10 the
// direction back is (-1, 0), the offsets -8.66 and 5 round to -9 and 5, and the points are (100,
// 0), (91, 5) and (91, -5).
std::array<PointF, 3> arrowHeadPoints(int x, int y, int dx, int dy, int headLength) {
    const double ddx = dx;
    const double ddy = dy;
    const double length = std::sqrt(ddx * ddx + ddy * ddy);
    double o = 0.0;  // unit vector from the tip back toward the start
    double m = 0.0;
    // With coinciding points the direction stays (0, 0), which avoids dividing by zero.
    if (std::fabs(length) > kEpsilon) {
        o = -ddx / length;
        m = -ddy / length;
    }
    const double a = kHeadHalfAngle;
    const double sineOfM = arcSine(m);
    const double cosineOfO = arcCosine(o);
    // arcSine alone cannot tell left from right, nor arcCosine up from down. The sign of the other
    // component settles it by flipping the offset, so that f and h describe one rear corner and g
    // and l the other in every quadrant.
    const bool oNonNegative = o >= -kEpsilon;
    const bool mNonNegative = m >= -kEpsilon;
    const double h = std::sin(oNonNegative ? sineOfM - a : sineOfM + a);
    const double l = std::sin(oNonNegative ? sineOfM + a : sineOfM - a);
    const double f = std::cos(mNonNegative ? cosineOfO - a : cosineOfO + a);
    const double g = std::cos(mNonNegative ? cosineOfO + a : cosineOfO - a);
    const double tipX = static_cast<double>(x) + dx;
    const double tipY = static_cast<double>(y) + dy;
    const double size = headLength;
    return {{{static_cast<float>(tipX), static_cast<float>(tipY)},
             {static_cast<float>(tipX + nearest(f * size)), static_cast<float>(tipY + nearest(h * size))},
             {static_cast<float>(tipX + nearest(g * size)), static_cast<float>(tipY + nearest(l * size))}}};
}

// angle is in degrees, and the result is not rounded. For start (0, 0), end (100, 0), angle 30,
// length1 20 and length2 15 the points are about (82.7, -10), (85, 0) and (82.7, 10): one side,
// the point on the shaft, the other side.
std::array<PointF, 3> arrowBarbPoints(PointF start, PointF end, double angle, double length1, double length2) {
    const double backX = static_cast<double>(start.x) - end.x;
    const double backY = static_cast<double>(start.y) - end.y;
    // Coinciding points: the shaft is taken to point down the y axis.
    const double phi = (backX == 0.0 && backY == 0.0) ? 90.0 * kPi / 180.0 : std::atan2(backY, backX);
    const double theta = angle * kPi / 180.0;
    const auto at = [&](double direction, double length) {
        return PointF{static_cast<float>(end.x + length * std::cos(direction)),
                      static_cast<float>(end.y + length * std::sin(direction))};
    };
    return {at(phi + theta, length1), at(phi, length2), at(phi - theta, length1)};
}

void Canvas::drawArrowLine(platform::GpPen* pen, PointF& start, PointF& end, int headLength) {
    // The arrow is offered as one operation before anything is drawn. The hook gets the caller's
    // own points, so a hook that declines but has changed them also changes the line and the head
    // below.
    if (hookFound()) {
        float width = 0;
        platform::Argb colour;
        platform::GdipGetPenWidth(pen, &width);
        platform::GdipGetPenColor(pen, &colour);
        if (offer(DrawOp::DRAW_OP_ARROW_LINE, addressOf(start), addressOf(end), handle(pen), truncated(width),
                  colourValue(colour))) {
            return;
        }
    }
    drawLine(pen, start.x, start.y, end.x, end.y);
    std::vector<PointF> head = headPolygon(start, end, headLength);
    drawPolygon(pen, head);
}

void Canvas::drawArrowLineFilled(platform::GpBrush* brush, platform::GpPen* pen, PointF& start, PointF& end,
                                 int headLength) {
    if (hookFound() &&
        offer(DrawOp::DRAW_OP_ARROW_LINE_FILLED, addressOf(start), addressOf(end), handle(brush), handle(pen))) {
        return;
    }
    drawLine(pen, start.x, start.y, end.x, end.y);
    std::vector<PointF> head = headPolygon(start, end, headLength);
    // fillPolygon applies the host's brush mode and makes its own offer, so a hook that declined
    // the arrow can still take the head as a polygon.
    fillPolygon(brush, head, 0);
}

void Canvas::drawArrowBarbs(PointF& start, PointF& end, double angle, double length1, double length2,
                            platform::Argb colour, int penWidth) {
    // The arrow as a whole is not offered to a hook here; it is made up of plain drawLine calls.
    const std::array<PointF, 3> barbs = arrowBarbPoints(start, end, angle, length1, length2);
    const PointF& a = barbs[0];
    const PointF& b = barbs[1];
    const PointF& c = barbs[2];
    platform::GpPen* pen = nullptr;
    platform::GdipCreatePen1(colour, static_cast<float>(penWidth), platform::GpUnit::Pixel, &pen);
    // The shaft stops at b, the rear point of the kite, so it does not cross the inside of the
    // head. The other four strokes run from a to the tip, to c, to b and back to a.
    drawLine(pen, start.x, start.y, b.x, b.y);
    drawLine(pen, a.x, a.y, end.x, end.y);
    drawLine(pen, end.x, end.y, c.x, c.y);
    drawLine(pen, c.x, c.y, b.x, b.y);
    drawLine(pen, b.x, b.y, a.x, a.y);
    if (pen != nullptr) platform::GdipDeletePen(pen);
}

}  // namespace sonivex
