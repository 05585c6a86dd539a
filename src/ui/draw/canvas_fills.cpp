// Canvas: fills (with the host's brush mode) and text drawing and measuring.
#include <string_view>

#include "platform/gdiplus/gdiplus.h"
#include "platform/kernel/codepage.h"
#include "platform/win/win.h"
#include "ui/draw/Canvas.h"
#include "ui/draw/canvas_internal.h"

namespace sonivex {

using namespace canvas_detail;
using platform::Argb;
using platform::GpBrush;
using platform::Point;
using platform::PointF;

namespace {

using Values = std::array<std::intptr_t, 4>;

// The colour a flattened brush keeps; nothing for a brush that has no main colour.
std::optional<Argb> mainColour(GpBrush* brush, platform::BrushType type) {
    Argb colour;
    switch (type) {
        case platform::BrushType::HatchFill:
            platform::GdipGetHatchForegroundColor(brush, &colour);
            return colour;
        case platform::BrushType::LinearGradient: {
            Argb colours[2];
            platform::GdipGetLineColors(brush, colours);
            // The first colour wins unless all its bits, alpha included, are zero. A transparent
            // white of 0x00FFFFFF therefore still counts as a colour.
            return colours[0].value != 0 ? colours[0] : colours[1];
        }
        case platform::BrushType::PathGradient: {
            // The centre colour is preferred, then the first surround colour that is not zero.
            platform::GdipGetPathGradientCenterColor(brush, &colour);
            if (colour.value != 0) return colour;
            int surroundCount = 0;
            platform::GdipGetPathGradientSurroundColorCount(brush, &surroundCount);
            // Argb(0) is a colour, unlike nullopt: effectiveBrush goes on to make a fully
            // transparent brush from it instead of dropping the fill.
            if (surroundCount < 1) return Argb(0);
            std::vector<Argb> surround(static_cast<std::size_t>(surroundCount));
            // The count goes in as the room in the buffer and comes back as the number of colours
            // written, so the vector must already have that size.
            platform::GdipGetPathGradientSurroundColorsWithCount(brush, surround.data(), &surroundCount);
            for (const Argb c : surround) {
                if (c.value != 0) return c;
            }
            return Argb(0);
        }
        // Solid brushes are sorted out before this call, so what lands here is a kind such as a
        // texture, and its fill is dropped when flattening is asked for.
        default:
            return std::nullopt;
    }
}

// Texts end at their first zero, as the zero-terminated texts of the library do.
std::u16string wideText(const std::string& text) { return platform::gbkToUtf16(std::string_view(text.c_str())); }

// Counts UTF-16 units up to the first zero, even when the string holds more: "ab", a zero and "cd"
// count as 2. The W methods rely on this, since their text has not been cut by wideText.
int wideLength(const std::u16string& text) { return count(std::u16string_view(text.c_str()).size()); }

}  // namespace

// --- brush choice ---

GpBrush* Canvas::effectiveBrush(GpBrush* brush, int& created, int& type) const {
    // Picks the brush a fill really uses: the caller's own, a new solid one, or nullptr for no
    // fill at all. created is 1 when the caller must delete the result, and type is always the
    // kind of the brush passed in, even when a solid one replaces it. The preset SolidColor means
    // that a brush whose type cannot be read is handed back unchanged.
    platform::BrushType brushType = platform::BrushType::SolidColor;
    platform::GdipGetBrushType(brush, &brushType);
    type = static_cast<int>(brushType);
    created = 0;
    if (brushType == platform::BrushType::SolidColor) return brush;
    const DrawHookRegistry& registry = drawHookRegistry();
    // The brush mode belongs to a host with a live window; without one the brush is used as it is.
    if (!platform::IsWindow(targetWindow_)) return brush;
    // Host numbers count from 1, so 0 and anything above hostCount mean that no host applies.
    if (hostIndex_ < 1 || hostIndex_ > registry.hostCount()) return brush;
    const int mode = registry.brushMode(hostIndex_);
    // Mode 0 keeps the brush, mode 1 suppresses fills that are not solid, and any other value
    // flattens the brush to its main colour.
    if (mode == 0) return brush;
    if (mode == 1) return nullptr;
    const std::optional<Argb> colour = mainColour(brush, brushType);
    if (!colour) return nullptr;
    // Set before the brush exists. If creation fails the caller sees created 1 together with
    // nullptr, so it has to test the pointer before it thinks of deleting.
    created = 1;
    platform::GpSolidFill* solid = nullptr;
    if (platform::GdipCreateSolidFill(*colour, &solid) != platform::GpStatus::Ok) return nullptr;
    return solid;
}

// The common path of all the fills: choose the brush, offer the operation to a hook, draw if
// nobody took it, then release a substitute brush. v4 is the address or handle describing the
// shape, values builds the four remaining hook values, and draw makes the GDI+ call with the
// chosen brush.
template <typename MakeValues, typename Draw>
bool Canvas::runFill(GpBrush* brush, DrawOp opcode, std::intptr_t v4, MakeValues values, Draw draw) {
    int created = 0;
    int type = 0;
    GpBrush* used = effectiveBrush(brush, created, type);
    // A suppressed fill returns false without a hook call and without setting lastGdipStatus, so
    // the status then still belongs to an earlier operation.
    if (used == nullptr) return false;
    bool tookOver = false;
    if (hookFound()) {
        // Built only when there is a hook, and from the brush after substitution, so the hook sees
        // the handle that would be drawn with.
        const Values v = values(used, static_cast<std::intptr_t>(type));
        tookOver = offer(opcode, v4, v[0], v[1], v[2], v[3]);
    }
    // After a takeover no GDI+ call is made here, so the result rests on the status already
    // stored.
    if (!tookOver) lastGdipStatus = draw(used);
    // Deleted only now because both the hook and the drawing may have used it. The caller's own
    // brush is never deleted.
    if (created == 1) platform::GdipDeleteBrush(used);
    return statusOk();
}

namespace {

// Hook values 5-8 of the fills that hand (brush, type) and nothing more.
Values brushAndType(GpBrush* brush, std::intptr_t type) { return {handle(brush), type, 0, 0}; }

}  // namespace

// --- fills ---

bool Canvas::fillRectangle(GpBrush* brush, float x, float y, float width, float height) {
    // The hook reads this local copy, which lives only until the method returns. Drawing uses the
    // parameters, so a change to the record has no effect on it.
    QuadF record{x, y, width, height};
    return runFill(brush, DrawOp::DRAW_OP_FILL_RECTANGLE, addressOf(record), brushAndType, [&](GpBrush* b) {
        return platform::GdipFillRectangle(drawGraphics_, b, x, y, width, height);
    });
}

bool Canvas::fillRectangleI(GpBrush* brush, int x, int y, int width, int height) {
    // Integer twin of fillRectangle, with its own opcode so that a hook knows to read the record
    // as integers.
    QuadI record{x, y, width, height};
    return runFill(brush, DrawOp::DRAW_OP_FILL_RECTANGLE_I, addressOf(record), brushAndType, [&](GpBrush* b) {
        return platform::GdipFillRectangleI(drawGraphics_, b, x, y, width, height);
    });
}

bool Canvas::fillRectangles(GpBrush* brush, std::vector<platform::RectF>& rects) {
    // The hook gets the address of the vector object, not of its first element, and the count as a
    // separate value. The lambdas capture by reference, so the drawing uses whatever the vector
    // holds after the offer.
    const auto values = [&](GpBrush* b, std::intptr_t t) { return Values{handle(b), t, count(rects.size()), 0}; };
    return runFill(brush, DrawOp::DRAW_OP_FILL_RECTANGLES, addressOf(rects), values, [&](GpBrush* b) {
        return platform::GdipFillRectangles(drawGraphics_, b, rects.data(), count(rects.size()));
    });
}

// Same flow as fillRectangles. The element type differs, so the hook must go by the opcode before
// reading the vector.
bool Canvas::fillRectanglesI(GpBrush* brush, std::vector<platform::RectI>& rects) {
    const auto values = [&](GpBrush* b, std::intptr_t t) { return Values{handle(b), t, count(rects.size()), 0}; };
    return runFill(brush, DrawOp::DRAW_OP_FILL_RECTANGLES_I, addressOf(rects), values, [&](GpBrush* b) {
        return platform::GdipFillRectanglesI(drawGraphics_, b, rects.data(), count(rects.size()));
    });
}

// fillMode is a GDI+ fill mode, 0 for alternate and 1 for winding. It matters only where the
// outline crosses or overlaps itself. A five-point polygon with mode 1 reaches the hook as brush,
// type, 5, 1.
bool Canvas::fillPolygon(GpBrush* brush, std::vector<PointF>& points, int fillMode) {
    const auto values = [&](GpBrush* b, std::intptr_t t) {
        return Values{handle(b), t, count(points.size()), fillMode};
    };
    return runFill(brush, DrawOp::DRAW_OP_FILL_POLYGON, addressOf(points), values, [&](GpBrush* b) {
        return platform::GdipFillPolygon(drawGraphics_, b, points.data(), count(points.size()),
                                         static_cast<platform::FillMode>(fillMode));
    });
}

// The points are integers here; the value order is the same as for fillPolygon.
bool Canvas::fillPolygonI(GpBrush* brush, std::vector<Point>& points, int fillMode) {
    const auto values = [&](GpBrush* b, std::intptr_t t) {
        return Values{handle(b), t, count(points.size()), fillMode};
    };
    return runFill(brush, DrawOp::DRAW_OP_FILL_POLYGON_I, addressOf(points), values, [&](GpBrush* b) {
        return platform::GdipFillPolygonI(drawGraphics_, b, points.data(), count(points.size()),
                                          static_cast<platform::FillMode>(fillMode));
    });
}

// Goes through the ellipse, so a hook sees the ellipse opcode with two equal sides and cannot tell
// that a circle was asked for.
bool Canvas::fillCircle(GpBrush* brush, float x, float y, float size) { return fillEllipse(brush, x, y, size, size); }

bool Canvas::fillCircleI(GpBrush* brush, int x, int y, float size) {
    // Cut once and used for both sides, which keeps them equal: a size of 10.9 draws a circle 10
    // across. x and y are the corner of the surrounding square, not the centre.
    const int side = truncated(size);
    return fillEllipseI(brush, x, y, side, side);
}

bool Canvas::fillEllipse(GpBrush* brush, float x, float y, float width, float height) {
    QuadF record{x, y, width, height};
    return runFill(brush, DrawOp::DRAW_OP_FILL_ELLIPSE, addressOf(record), brushAndType, [&](GpBrush* b) {
        return platform::GdipFillEllipse(drawGraphics_, b, x, y, width, height);
    });
}

bool Canvas::fillEllipseI(GpBrush* brush, int x, int y, int width, int height) {
    QuadI record{x, y, width, height};
    return runFill(brush, DrawOp::DRAW_OP_FILL_ELLIPSE_I, addressOf(record), brushAndType, [&](GpBrush* b) {
        return platform::GdipFillEllipseI(drawGraphics_, b, x, y, width, height);
    });
}

bool Canvas::fillPie(GpBrush* brush, float x, float y, float width, float height, float startAngle,
                     float sweepAngle) {
    QuadF record{x, y, width, height};
    // The order differs from the other fills: the angles come first, then brush and type. The hook
    // gets whole degrees, so 22.5 arrives as 22, while GDI+ draws with the full value.
    const auto values = [&](GpBrush* b, std::intptr_t t) {
        return Values{truncated(startAngle), truncated(sweepAngle), handle(b), t};
    };
    return runFill(brush, DrawOp::DRAW_OP_FILL_PIE, addressOf(record), values, [&](GpBrush* b) {
        return platform::GdipFillPie(drawGraphics_, b, x, y, width, height, startAngle, sweepAngle);
    });
}

bool Canvas::fillPieI(GpBrush* brush, int x, int y, int width, int height, float startAngle, float sweepAngle) {
    QuadI record{x, y, width, height};
    // Only the rectangle is integer in this variant. The angles stay floats for GDI+ and are
    // truncated for the hook, as in fillPie.
    const auto values = [&](GpBrush* b, std::intptr_t t) {
        return Values{truncated(startAngle), truncated(sweepAngle), handle(b), t};
    };
    return runFill(brush, DrawOp::DRAW_OP_FILL_PIE_I, addressOf(record), values, [&](GpBrush* b) {
        return platform::GdipFillPieI(drawGraphics_, b, x, y, width, height, startAngle, sweepAngle);
    });
}

// The path's handle takes the place of a record address, so the hook has to query the path itself
// for its shape.
bool Canvas::fillPath(GpBrush* brush, platform::GpPath* path) {
    return runFill(brush, DrawOp::DRAW_OP_FILL_PATH, handle(path), brushAndType,
                   [&](GpBrush* b) { return platform::GdipFillPath(drawGraphics_, b, path); });
}

// No tension is passed, so GDI+ uses its default one and its alternate fill mode. GDI+ closes the
// curve from the last point back to the first.
bool Canvas::fillClosedCurve(GpBrush* brush, std::vector<PointF>& points) {
    const auto values = [&](GpBrush* b, std::intptr_t t) { return Values{handle(b), t, count(points.size()), 0}; };
    return runFill(brush, DrawOp::DRAW_OP_FILL_CLOSED_CURVE, addressOf(points), values, [&](GpBrush* b) {
        return platform::GdipFillClosedCurve(drawGraphics_, b, points.data(), count(points.size()));
    });
}

bool Canvas::fillClosedCurveI(GpBrush* brush, std::vector<Point>& points) {
    const auto values = [&](GpBrush* b, std::intptr_t t) { return Values{handle(b), t, count(points.size()), 0}; };
    return runFill(brush, DrawOp::DRAW_OP_FILL_CLOSED_CURVE_I, addressOf(points), values, [&](GpBrush* b) {
        return platform::GdipFillClosedCurveI(drawGraphics_, b, points.data(), count(points.size()));
    });
}

// With both a tension and a fill mode there is no slot left for the brush type, so it is not
// passed on. The order is brush, tension, mode, count. A tension of 0.5 reaches the hook as 0 but
// is drawn as 0.5.
bool Canvas::fillClosedCurve2(GpBrush* brush, std::vector<PointF>& points, float tension, int fillMode) {
    const auto values = [&](GpBrush* b, std::intptr_t) {
        return Values{handle(b), truncated(tension), fillMode, count(points.size())};
    };
    return runFill(brush, DrawOp::DRAW_OP_FILL_CLOSED_CURVE2, addressOf(points), values, [&](GpBrush* b) {
        return platform::GdipFillClosedCurve2(drawGraphics_, b, points.data(), count(points.size()), tension,
                                              static_cast<platform::FillMode>(fillMode));
    });
}

// The value order matches fillClosedCurve2, again without the brush type.
bool Canvas::fillClosedCurve2I(GpBrush* brush, std::vector<Point>& points, float tension, int fillMode) {
    const auto values = [&](GpBrush* b, std::intptr_t) {
        return Values{handle(b), truncated(tension), fillMode, count(points.size())};
    };
    return runFill(brush, DrawOp::DRAW_OP_FILL_CLOSED_CURVE2_I, addressOf(points), values, [&](GpBrush* b) {
        return platform::GdipFillClosedCurve2I(drawGraphics_, b, points.data(), count(points.size()), tension,
                                               static_cast<platform::FillMode>(fillMode));
    });
}

// Like fillPath, this hands the hook the region's handle instead of the address of a record.
bool Canvas::fillRegion(GpBrush* brush, platform::GpRegion* region) {
    return runFill(brush, DrawOp::DRAW_OP_FILL_REGION, handle(region), brushAndType,
                   [&](GpBrush* b) { return platform::GdipFillRegion(drawGraphics_, b, region); });
}

// --- text ---

bool Canvas::drawString(const std::string& text, platform::GpFont* font, GpBrush* brush,
                        const platform::RectF& layout, platform::GpStringFormat* format) {
    const bool found = hookFound();
    // Converted before the offer, so GDI+ draws the text as it stood then, whatever the hook does
    // with the narrow string.
    const std::u16string wide = wideText(text);
    if (found && offer(DrawOp::DRAW_OP_STRING, addressOf(layout), addressOf(text), handle(brush), handle(font),
                       handle(format))) {
        return statusOk();
    }
    // The brush goes straight to GDI+ without effectiveBrush, so the host's brush mode does not
    // apply to text.
    lastGdipStatus =
        platform::GdipDrawString(drawGraphics_, wide.c_str(), wideLength(wide), font, &layout, format, brush);
    return statusOk();
}

bool Canvas::drawStringW(const std::u16string& text, platform::GpFont* font, GpBrush* brush,
                         const platform::RectF& layout, platform::GpStringFormat* format) {
    // The hook gets the address of a UTF-16 string here and of a narrow one in drawString; the
    // opcode tells them apart.
    if (hookFound() && offer(DrawOp::DRAW_OP_STRING_W, addressOf(layout), addressOf(text), handle(brush),
                             handle(font), handle(format))) {
        return statusOk();
    }
    lastGdipStatus =
        platform::GdipDrawString(drawGraphics_, text.c_str(), wideLength(text), font, &layout, format, brush);
    return statusOk();
}

// Cut and converted like the text in drawString, so measuring and drawing agree on where the text
// ends.
bool Canvas::measureString(const std::string& text, platform::GpFont* font, const platform::RectF& layout,
                           platform::GpStringFormat* format, platform::RectF& bounds) {
    return measureStringW(wideText(text), font, layout, format, bounds);
}

bool Canvas::measureStringW(const std::u16string& text, platform::GpFont* font, const platform::RectF& layout,
                            platform::GpStringFormat* format, platform::RectF& bounds) {
    // Measuring is not offered to a hook. The two null arguments decline the counts of characters
    // and lines that fitted. bounds is not reset here, so a caller that reads it after a failure
    // must have set it first, as measureOnScratch does.
    lastGdipStatus = platform::GdipMeasureString(drawGraphics_, text.c_str(), wideLength(text), font, &layout,
                                                 format, &bounds, nullptr, nullptr);
    return statusOk();
}

bool Canvas::measureCharacterRanges(const std::string& text, platform::GpFont* font, const platform::RectF& layout,
                                    platform::GpStringFormat* format, int regionCount,
                                    std::vector<platform::GpRegion*>& regions) {
    return measureCharacterRangesW(wideText(text), font, layout, format, regionCount, regions);
}

// Fills the vector with one new region per character range set on the format. The regions belong
// to the caller, who deletes them even after a false return.
bool Canvas::measureCharacterRangesW(const std::u16string& text, platform::GpFont* font,
                                     const platform::RectF& layout, platform::GpStringFormat* format,
                                     int regionCount, std::vector<platform::GpRegion*>& regions) {
    // Refused before the cast to an unsigned size, which would turn -1 into an enormous count.
    if (regionCount < 1) {
        lastGdipStatus = platform::GpStatus::InvalidParameter;
        return false;
    }
    // Handles already in the vector are overwritten, not deleted. The nulls mark what was not
    // created: if the second of three regions fails, the caller finds one region and two nulls.
    regions.assign(static_cast<std::size_t>(regionCount), nullptr);
    for (platform::GpRegion*& region : regions) {
        const platform::GpStatus status = platform::GdipCreateRegion(&region);
        if (status != platform::GpStatus::Ok) {
            lastGdipStatus = status;
            return false;
        }
    }
    lastGdipStatus = platform::GdipMeasureCharacterRanges(drawGraphics_, text.c_str(), wideLength(text), font,
                                                          &layout, format, regionCount, regions.data());
    return statusOk();
}

bool Canvas::drawDriverString(const std::string& text, platform::GpFont* font, GpBrush* brush,
                              std::vector<PointF>& positions, int flags, platform::GpMatrix* matrix) {
    const bool found = hookFound();
    const std::u16string wide = wideText(text);
    // The flags have no slot among the hook values, so the hook sees positions, text, brush, font
    // and matrix only.
    if (found && offer(DrawOp::DRAW_OP_DRIVER_STRING, addressOf(positions), addressOf(text), handle(brush),
                       handle(font), handle(matrix))) {
        return statusOk();
    }
    return drawDriverGlyphs(wide, font, brush, positions, flags, matrix);
}

bool Canvas::drawDriverStringW(const std::u16string& text, platform::GpFont* font, GpBrush* brush,
                               std::vector<PointF>& positions, int flags, platform::GpMatrix* matrix) {
    if (hookFound() && offer(DrawOp::DRAW_OP_DRIVER_STRING_W, addressOf(positions), addressOf(text), handle(brush),
                             handle(font), handle(matrix))) {
        return statusOk();
    }
    // The positions are checked after the offer, so the check covers the vector as the hook left
    // it.
    return drawDriverGlyphs(text, font, brush, positions, flags, matrix);
}

bool Canvas::drawDriverGlyphs(const std::u16string& text, platform::GpFont* font, GpBrush* brush,
                              const std::vector<PointF>& positions, int flags, platform::GpMatrix* matrix) {
    // A character outside the basic plane counts as two units here and so asks for two positions.
    const int length = wideLength(text);
    // Every glyph needs its own position unless the font's advances place the rest; a
    // shorter array would be read past its end.
    const std::size_t needed =
        (flags & platform::DriverStringOptionsRealizedAdvance) != 0 ? (length > 0 ? 1 : 0) : std::size_t(length);
    // Five units need five positions, or one with the realized-advance flag; an empty text needs
    // none.
    if (positions.size() < needed) {
        lastGdipStatus = platform::GpStatus::InvalidParameter;
        return false;
    }
    // The cast changes only the type, as both are 16 bits wide. Whether the units are characters
    // or glyph indices depends on the cmap-lookup bit in flags.
    lastGdipStatus = platform::GdipDrawDriverString(drawGraphics_, reinterpret_cast<const std::uint16_t*>(text.c_str()),
                                                    length, font, brush, positions.data(), flags, matrix);
    return statusOk();
}

}  // namespace sonivex
