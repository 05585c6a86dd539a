// Canvas: points and outlines. Each primitive offers itself to the target's draw hook
// and draws with its GDI+ twin unless the hook took it over; then the status of the
// canvas's previous GDI+ call stands.
#include "platform/gdiplus/gdiplus.h"
#include "ui/draw/Canvas.h"
#include "ui/draw/canvas_internal.h"

namespace sonivex {

using namespace canvas_detail;
using platform::GpPen;
using platform::Point;
using platform::PointF;

namespace {

struct PenLook {
    std::intptr_t width = 0;
    std::intptr_t colour = 0;
};

PenLook penLook(GpPen* pen) {
    float width = 0;
    platform::Argb colour;
    platform::GdipGetPenWidth(pen, &width);
    platform::GdipGetPenColor(pen, &colour);
    return {truncated(width), colourValue(colour)};
}

std::intptr_t penColour(GpPen* pen) {
    platform::Argb colour;
    platform::GdipGetPenColor(pen, &colour);
    return colourValue(colour);
}

}  // namespace

bool Canvas::offerPen(DrawOp opcode, GpPen* pen, std::intptr_t v4, std::intptr_t v8) {
    if (!hookFound()) return false;
    const PenLook look = penLook(pen);
    return offer(opcode, v4, handle(pen), look.width, look.colour, v8);
}

// --- points ---

// The dot is a filled ellipse in a box a little wider than the pen, starting at the
// point rather than centred on it.
bool Canvas::drawPoint(GpPen* pen, float x, float y) {
    const bool found = hookFound();
    const PenLook look = penLook(pen);
    platform::GpSolidFill* dotBrush = nullptr;
    platform::GdipCreateSolidFill(platform::Argb(static_cast<std::uint32_t>(look.colour)), &dotBrush);
    const float side = static_cast<float>(look.width) + 0.4f;
    QuadF box{x, y, side, side};
    bool result = false;
    if (!found || !offer(DrawOp::DRAW_OP_POINT, addressOf(box), handle(dotBrush), look.width, look.colour)) {
        result = fillEllipse(dotBrush, box[0], box[1], box[2], box[3]);
    }
    if (dotBrush != nullptr) platform::GdipDeleteBrush(dotBrush);
    return result;
}

bool Canvas::drawPointI(GpPen* pen, int x, int y) {
    const bool found = hookFound();
    const PenLook look = penLook(pen);
    platform::GpSolidFill* dotBrush = nullptr;
    platform::GdipCreateSolidFill(platform::Argb(static_cast<std::uint32_t>(look.colour)), &dotBrush);
    const std::int32_t side = truncated(static_cast<double>(look.width) + 0.4);
    QuadI box{x, y, side, side};
    bool result = false;
    if (!found || !offer(DrawOp::DRAW_OP_POINT_I, addressOf(box), handle(dotBrush), look.width, look.colour)) {
        result = fillEllipse(dotBrush, static_cast<float>(box[0]), static_cast<float>(box[1]),
                             static_cast<float>(box[2]), static_cast<float>(box[3]));
    }
    if (dotBrush != nullptr) platform::GdipDeleteBrush(dotBrush);
    return result;
}

// --- lines ---

bool Canvas::drawLine(GpPen* pen, float x1, float y1, float x2, float y2) {
    QuadF record{x1, y1, x2, y2};
    if (offerPen(DrawOp::DRAW_OP_LINE, pen, addressOf(record))) return statusOk();
    lastGdipStatus = platform::GdipDrawLine(drawGraphics_, pen, x1, y1, x2, y2);
    return statusOk();
}

bool Canvas::drawLineI(GpPen* pen, int x1, int y1, int x2, int y2) {
    QuadI record{x1, y1, x2, y2};
    if (offerPen(DrawOp::DRAW_OP_LINE_I, pen, addressOf(record))) return statusOk();
    lastGdipStatus = platform::GdipDrawLineI(drawGraphics_, pen, x1, y1, x2, y2);
    return statusOk();
}

bool Canvas::drawLines(GpPen* pen, std::vector<PointF>& points) {
    if (offerPen(DrawOp::DRAW_OP_LINES, pen, addressOf(points), count(points.size()))) return statusOk();
    lastGdipStatus = platform::GdipDrawLines(drawGraphics_, pen, points.data(), count(points.size()));
    return statusOk();
}

bool Canvas::drawLinesI(GpPen* pen, std::vector<Point>& points) {
    if (offerPen(DrawOp::DRAW_OP_LINES_I, pen, addressOf(points), count(points.size()))) return statusOk();
    lastGdipStatus = platform::GdipDrawLinesI(drawGraphics_, pen, points.data(), count(points.size()));
    return statusOk();
}

// --- arcs and pies: only the pen's colour goes to the hook ---

bool Canvas::drawArc(GpPen* pen, float x, float y, float width, float height, float startAngle, float sweepAngle) {
    QuadF record{x, y, width, height};
    if (hookFound() && offer(DrawOp::DRAW_OP_ARC, addressOf(record), truncated(startAngle), truncated(sweepAngle),
                             handle(pen), penColour(pen))) {
        return statusOk();
    }
    lastGdipStatus = platform::GdipDrawArc(drawGraphics_, pen, x, y, width, height, startAngle, sweepAngle);
    return statusOk();
}

bool Canvas::drawArcI(GpPen* pen, int x, int y, int width, int height, float startAngle, float sweepAngle) {
    QuadI record{x, y, width, height};
    if (hookFound() && offer(DrawOp::DRAW_OP_ARC_I, addressOf(record), truncated(startAngle), truncated(sweepAngle),
                             handle(pen), penColour(pen))) {
        return statusOk();
    }
    lastGdipStatus = platform::GdipDrawArcI(drawGraphics_, pen, x, y, width, height, startAngle, sweepAngle);
    return statusOk();
}

bool Canvas::drawPie(GpPen* pen, float x, float y, float width, float height, float startAngle, float sweepAngle) {
    QuadF record{x, y, width, height};
    if (hookFound() && offer(DrawOp::DRAW_OP_PIE, addressOf(record), truncated(startAngle), truncated(sweepAngle),
                             handle(pen), penColour(pen))) {
        return statusOk();
    }
    lastGdipStatus = platform::GdipDrawPie(drawGraphics_, pen, x, y, width, height, startAngle, sweepAngle);
    return statusOk();
}

bool Canvas::drawPieI(GpPen* pen, int x, int y, int width, int height, float startAngle, float sweepAngle) {
    QuadI record{x, y, width, height};
    if (hookFound() && offer(DrawOp::DRAW_OP_PIE_I, addressOf(record), truncated(startAngle), truncated(sweepAngle),
                             handle(pen), penColour(pen))) {
        return statusOk();
    }
    lastGdipStatus = platform::GdipDrawPieI(drawGraphics_, pen, x, y, width, height, startAngle, sweepAngle);
    return statusOk();
}

// --- Bézier curves ---

bool Canvas::drawBezier(GpPen* pen, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                        float y4) {
    QuadF first{x1, y1, x2, y2};
    QuadF second{x3, y3, x4, y4};
    if (hookFound()) {
        const PenLook look = penLook(pen);
        if (offer(DrawOp::DRAW_OP_BEZIER, addressOf(first), addressOf(second), handle(pen), look.width, look.colour)) {
            return statusOk();
        }
    }
    lastGdipStatus = platform::GdipDrawBezier(drawGraphics_, pen, x1, y1, x2, y2, x3, y3, x4, y4);
    return statusOk();
}

bool Canvas::drawBezierI(GpPen* pen, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    QuadI first{x1, y1, x2, y2};
    QuadI second{x3, y3, x4, y4};
    if (hookFound()) {
        const PenLook look = penLook(pen);
        if (offer(DrawOp::DRAW_OP_BEZIER_I, addressOf(first), addressOf(second), handle(pen), look.width, look.colour)) {
            return statusOk();
        }
    }
    lastGdipStatus = platform::GdipDrawBezierI(drawGraphics_, pen, x1, y1, x2, y2, x3, y3, x4, y4);
    return statusOk();
}

bool Canvas::drawBeziers(GpPen* pen, std::vector<PointF>& points) {
    if (offerPen(DrawOp::DRAW_OP_BEZIERS, pen, addressOf(points), count(points.size()))) return statusOk();
    lastGdipStatus = platform::GdipDrawBeziers(drawGraphics_, pen, points.data(), count(points.size()));
    return statusOk();
}

bool Canvas::drawBeziersI(GpPen* pen, std::vector<Point>& points) {
    if (offerPen(DrawOp::DRAW_OP_BEZIERS_I, pen, addressOf(points), count(points.size()))) return statusOk();
    lastGdipStatus = platform::GdipDrawBeziersI(drawGraphics_, pen, points.data(), count(points.size()));
    return statusOk();
}

// --- rectangles, ellipses, polygons, paths ---

bool Canvas::drawRectangle(GpPen* pen, float x, float y, float width, float height) {
    QuadF record{x, y, width, height};
    if (offerPen(DrawOp::DRAW_OP_RECTANGLE, pen, addressOf(record))) return statusOk();
    lastGdipStatus = platform::GdipDrawRectangle(drawGraphics_, pen, x, y, width, height);
    return statusOk();
}

bool Canvas::drawRectangleI(GpPen* pen, int x, int y, int width, int height) {
    QuadI record{x, y, width, height};
    if (offerPen(DrawOp::DRAW_OP_RECTANGLE_I, pen, addressOf(record))) return statusOk();
    lastGdipStatus = platform::GdipDrawRectangleI(drawGraphics_, pen, x, y, width, height);
    return statusOk();
}

bool Canvas::drawRectangles(GpPen* pen, std::vector<platform::RectF>& rects) {
    if (offerPen(DrawOp::DRAW_OP_RECTANGLES, pen, addressOf(rects), count(rects.size()))) return statusOk();
    lastGdipStatus = platform::GdipDrawRectangles(drawGraphics_, pen, rects.data(), count(rects.size()));
    return statusOk();
}

bool Canvas::drawRectanglesI(GpPen* pen, std::vector<platform::RectI>& rects) {
    if (offerPen(DrawOp::DRAW_OP_RECTANGLES_I, pen, addressOf(rects), count(rects.size()))) return statusOk();
    lastGdipStatus = platform::GdipDrawRectanglesI(drawGraphics_, pen, rects.data(), count(rects.size()));
    return statusOk();
}

bool Canvas::drawCircle(GpPen* pen, float x, float y, float size) { return drawEllipse(pen, x, y, size, size); }

bool Canvas::drawCircleI(GpPen* pen, int x, int y, float size) {
    const int side = truncated(size);
    return drawEllipseI(pen, x, y, side, side);
}

bool Canvas::drawEllipse(GpPen* pen, float x, float y, float width, float height) {
    QuadF record{x, y, width, height};
    if (offerPen(DrawOp::DRAW_OP_ELLIPSE, pen, addressOf(record))) return statusOk();
    lastGdipStatus = platform::GdipDrawEllipse(drawGraphics_, pen, x, y, width, height);
    return statusOk();
}

bool Canvas::drawEllipseI(GpPen* pen, int x, int y, int width, int height) {
    QuadI record{x, y, width, height};
    if (offerPen(DrawOp::DRAW_OP_ELLIPSE_I, pen, addressOf(record))) return statusOk();
    lastGdipStatus = platform::GdipDrawEllipseI(drawGraphics_, pen, x, y, width, height);
    return statusOk();
}

bool Canvas::drawPolygon(GpPen* pen, std::vector<PointF>& points) {
    if (offerPen(DrawOp::DRAW_OP_POLYGON, pen, addressOf(points), count(points.size()))) return statusOk();
    lastGdipStatus = platform::GdipDrawPolygon(drawGraphics_, pen, points.data(), count(points.size()));
    return statusOk();
}

bool Canvas::drawPolygonI(GpPen* pen, std::vector<Point>& points) {
    if (offerPen(DrawOp::DRAW_OP_POLYGON_I, pen, addressOf(points), count(points.size()))) return statusOk();
    lastGdipStatus = platform::GdipDrawPolygonI(drawGraphics_, pen, points.data(), count(points.size()));
    return statusOk();
}

bool Canvas::drawPath(GpPen* pen, platform::GpPath* path) {
    if (offerPen(DrawOp::DRAW_OP_PATH, pen, handle(path))) return statusOk();
    lastGdipStatus = platform::GdipDrawPath(drawGraphics_, pen, path);
    return statusOk();
}

// --- cardinal curves ---

bool Canvas::drawCurve(GpPen* pen, std::vector<PointF>& points) {
    if (offerPen(DrawOp::DRAW_OP_CURVE, pen, addressOf(points), count(points.size()))) return statusOk();
    lastGdipStatus = platform::GdipDrawCurve(drawGraphics_, pen, points.data(), count(points.size()));
    return statusOk();
}

bool Canvas::drawCurveI(GpPen* pen, std::vector<Point>& points) {
    if (offerPen(DrawOp::DRAW_OP_CURVE_I, pen, addressOf(points), count(points.size()))) return statusOk();
    lastGdipStatus = platform::GdipDrawCurveI(drawGraphics_, pen, points.data(), count(points.size()));
    return statusOk();
}

bool Canvas::drawCurve2(GpPen* pen, std::vector<PointF>& points, float tension) {
    if (offerPen(DrawOp::DRAW_OP_CURVE2, pen, addressOf(points), truncated(tension))) return statusOk();
    lastGdipStatus = platform::GdipDrawCurve2(drawGraphics_, pen, points.data(), count(points.size()), tension);
    return statusOk();
}

bool Canvas::drawCurve2I(GpPen* pen, std::vector<Point>& points, float tension) {
    if (offerPen(DrawOp::DRAW_OP_CURVE2_I, pen, addressOf(points), truncated(tension))) return statusOk();
    lastGdipStatus = platform::GdipDrawCurve2I(drawGraphics_, pen, points.data(), count(points.size()), tension);
    return statusOk();
}

bool Canvas::drawCurve3(GpPen* pen, std::vector<PointF>& points, int offset, int numberOfSegments, float tension) {
    if (hookFound() && offer(DrawOp::DRAW_OP_CURVE3, addressOf(points), numberOfSegments, truncated(tension), handle(pen),
                             penColour(pen))) {
        return statusOk();
    }
    lastGdipStatus = platform::GdipDrawCurve3(drawGraphics_, pen, points.data(), count(points.size()), offset,
                                              numberOfSegments, tension);
    return statusOk();
}

bool Canvas::drawCurve3I(GpPen* pen, std::vector<Point>& points, int offset, int numberOfSegments, float tension) {
    if (hookFound() && offer(DrawOp::DRAW_OP_CURVE3_I, addressOf(points), numberOfSegments, truncated(tension),
                             handle(pen), penColour(pen))) {
        return statusOk();
    }
    lastGdipStatus = platform::GdipDrawCurve3I(drawGraphics_, pen, points.data(), count(points.size()), offset,
                                               numberOfSegments, tension);
    return statusOk();
}

bool Canvas::drawClosedCurve(GpPen* pen, std::vector<PointF>& points) {
    if (offerPen(DrawOp::DRAW_OP_CLOSED_CURVE, pen, addressOf(points), count(points.size()))) return statusOk();
    lastGdipStatus = platform::GdipDrawClosedCurve(drawGraphics_, pen, points.data(), count(points.size()));
    return statusOk();
}

bool Canvas::drawClosedCurveI(GpPen* pen, std::vector<Point>& points) {
    if (offerPen(DrawOp::DRAW_OP_CLOSED_CURVE_I, pen, addressOf(points), count(points.size()))) return statusOk();
    lastGdipStatus = platform::GdipDrawClosedCurveI(drawGraphics_, pen, points.data(), count(points.size()));
    return statusOk();
}

bool Canvas::drawClosedCurve2(GpPen* pen, std::vector<PointF>& points, float tension) {
    if (offerPen(DrawOp::DRAW_OP_CLOSED_CURVE2, pen, addressOf(points), truncated(tension))) return statusOk();
    lastGdipStatus =
        platform::GdipDrawClosedCurve2(drawGraphics_, pen, points.data(), count(points.size()), tension);
    return statusOk();
}

bool Canvas::drawClosedCurve2I(GpPen* pen, std::vector<Point>& points, float tension) {
    if (offerPen(DrawOp::DRAW_OP_CLOSED_CURVE2_I, pen, addressOf(points), truncated(tension))) return statusOk();
    lastGdipStatus =
        platform::GdipDrawClosedCurve2I(drawGraphics_, pen, points.data(), count(points.size()), tension);
    return statusOk();
}

}  // namespace sonivex
