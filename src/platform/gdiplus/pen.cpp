// Pens.
#include "platform/gdiplus/GpObjects.h"
#include "platform/gdiplus/objects.h"

namespace platform {

namespace {
// Creates, copies, changes and frees pens, the objects that say how a line is stroked. A pen's
// paint is held in two places, a plain colour and an optional brush of its own, and the functions
// that set either one keep the two in step so that the colour can be read back. The dash style and
// the dash array are paired in the same way. Arguments are checked before the pen is touched, so a
// refused call leaves the pen and the caller's output as they were. The unit is fixed at creation
// and limited to the range tested here, less Display.
bool validUnit(GpUnit unit) { return int(unit) >= 0 && int(unit) <= int(GpUnit::Millimeter); }
}  // namespace

GpStatus GdipCreatePen1(Argb color, REAL width, GpUnit unit, GpPen** pen) {
    if (!pen || !validUnit(unit) || unit == GpUnit::Display) return GpStatus::InvalidParameter;
    auto* made = new GpPen;
    made->color = color;
    made->width = width;
    made->unit = unit;
    *pen = made;
    return GpStatus::Ok;
}

// The brush is copied, so the pen never holds the caller's pointer.
GpStatus GdipCreatePen2(GpBrush* brush, REAL width, GpUnit unit, GpPen** pen) {
    if (!brush || !pen || !validUnit(unit) || unit == GpUnit::Display) return GpStatus::InvalidParameter;
    auto* made = new GpPen;
    made->width = width;
    made->unit = unit;
    made->brush = std::make_unique<GpBrush>(*brush);
    // A solid brush also sets the plain colour, because GdipGetPenColor reads that field and not
    // the brush.
    if (brush->type == BrushType::SolidColor) made->color = brush->color;
    *pen = made;
    return GpStatus::Ok;
}

// Copies field by field, so a field added to GpPen has to be added here too. The brush is
// duplicated rather than shared: changing or deleting one pen leaves the other's brush alone.
GpStatus GdipClonePen(GpPen* pen, GpPen** clone) {
    if (!pen || !clone) return GpStatus::InvalidParameter;
    auto* made = new GpPen;
    made->color = pen->color;
    made->width = pen->width;
    made->unit = pen->unit;
    made->dash = pen->dash;
    made->dashArray = pen->dashArray;
    made->dashOffset = pen->dashOffset;
    made->startCap = pen->startCap;
    made->endCap = pen->endCap;
    made->dashCap = pen->dashCap;
    made->join = pen->join;
    made->miterLimit = pen->miterLimit;
    if (pen->brush) made->brush = std::make_unique<GpBrush>(*pen->brush);
    *clone = made;
    return GpStatus::Ok;
}

GpStatus GdipDeletePen(GpPen* pen) {
    if (!pen) return GpStatus::InvalidParameter;
    delete pen;
    return GpStatus::Ok;
}

GpStatus GdipSetPenWidth(GpPen* pen, REAL width) {
    if (!pen) return GpStatus::InvalidParameter;
    pen->width = width;
    return GpStatus::Ok;
}

GpStatus GdipGetPenWidth(GpPen* pen, REAL* width) {
    if (!pen || !width) return GpStatus::InvalidParameter;
    *width = pen->width;
    return GpStatus::Ok;
}

GpStatus GdipSetPenColor(GpPen* pen, Argb color) {
    if (!pen) return GpStatus::InvalidParameter;
    pen->color = color;
    // The brush has to go, or GdipGetPenColor would go on refusing a pen that once had, say, a
    // gradient brush.
    pen->brush.reset();
    return GpStatus::Ok;
}

GpStatus GdipGetPenColor(GpPen* pen, Argb* color) {
    if (!pen || !color) return GpStatus::InvalidParameter;
    // With a brush that is not solid no single colour describes the pen, and the stored one may be
    // left from an earlier setting.
    if (pen->brush && pen->brush->type != BrushType::SolidColor) return GpStatus::InvalidParameter;
    *color = pen->color;
    return GpStatus::Ok;
}

// Replaces the pen's brush with a copy. A brush that is not solid leaves the old colour stored,
// but GdipGetPenColor will not report it.
GpStatus GdipSetPenBrushFill(GpPen* pen, GpBrush* brush) {
    if (!pen || !brush) return GpStatus::InvalidParameter;
    pen->brush = std::make_unique<GpBrush>(*brush);
    if (brush->type == BrushType::SolidColor) pen->color = brush->color;
    return GpStatus::Ok;
}

GpStatus GdipGetPenUnit(GpPen* pen, GpUnit* unit) {
    if (!pen || !unit) return GpStatus::InvalidParameter;
    *unit = pen->unit;
    return GpStatus::Ok;
}

// Each named style brings its own array of alternating dash and gap lengths, replacing one set
// through GdipSetPenDashArray.
GpStatus GdipSetPenDashStyle(GpPen* pen, DashStyle style) {
    if (!pen || int(style) < 0 || int(style) > int(DashStyle::Custom)) return GpStatus::InvalidParameter;
    pen->dash = style;
    switch (style) {
        case DashStyle::Dash: pen->dashArray = {3, 1}; break;
        case DashStyle::Dot: pen->dashArray = {1, 1}; break;
        case DashStyle::DashDot: pen->dashArray = {3, 1, 1, 1}; break;
        case DashStyle::DashDotDot: pen->dashArray = {3, 1, 1, 1, 1, 1}; break;
        case DashStyle::Solid: pen->dashArray.clear(); break;
        // Custom keeps the array already there: after Dash it stays {3, 1}. After Solid, which
        // empties it, {1, 1} is filled in so that a custom pen has a pattern.
        case DashStyle::Custom: if (pen->dashArray.empty()) pen->dashArray = {1, 1}; break;
    }
    return GpStatus::Ok;
}

GpStatus GdipGetPenDashStyle(GpPen* pen, DashStyle* style) {
    if (!pen || !style) return GpStatus::InvalidParameter;
    *style = pen->dash;
    return GpStatus::Ok;
}

GpStatus GdipSetPenDashArray(GpPen* pen, const REAL* dashes, int count) {
    if (!pen || !dashes || count <= 0) return GpStatus::InvalidParameter;
    float sum = 0;
    for (int i = 0; i < count; ++i) {
        if (dashes[i] < 0) return GpStatus::InvalidParameter;
        sum += dashes[i];
    }
    // Single zeros are accepted, but the pattern must have some length: {0, 2} passes with a sum
    // of 2, {0, 0} is refused.
    if (sum <= 0) return GpStatus::InvalidParameter;
    pen->dashArray.assign(dashes, dashes + count);
    // The array no longer matches a named style, so the style becomes Custom whatever it was
    // before.
    pen->dash = DashStyle::Custom;
    return GpStatus::Ok;
}

GpStatus GdipSetPenDashOffset(GpPen* pen, REAL offset) {
    if (!pen) return GpStatus::InvalidParameter;
    pen->dashOffset = offset;
    return GpStatus::Ok;
}

GpStatus GdipSetPenLineCap197819(GpPen* pen, LineCap start, LineCap end, DashCap dash) {
    if (!pen) return GpStatus::InvalidParameter;
    pen->startCap = start;
    pen->endCap = end;
    pen->dashCap = dash;
    return GpStatus::Ok;
}

GpStatus GdipSetPenStartCap(GpPen* pen, LineCap cap) {
    if (!pen) return GpStatus::InvalidParameter;
    pen->startCap = cap;
    return GpStatus::Ok;
}

GpStatus GdipSetPenEndCap(GpPen* pen, LineCap cap) {
    if (!pen) return GpStatus::InvalidParameter;
    pen->endCap = cap;
    return GpStatus::Ok;
}

GpStatus GdipSetPenDashCap197819(GpPen* pen, DashCap cap) {
    if (!pen) return GpStatus::InvalidParameter;
    pen->dashCap = cap;
    return GpStatus::Ok;
}

GpStatus GdipSetPenLineJoin(GpPen* pen, LineJoin join) {
    if (!pen) return GpStatus::InvalidParameter;
    pen->join = join;
    return GpStatus::Ok;
}

GpStatus GdipGetPenLineJoin(GpPen* pen, LineJoin* join) {
    if (!pen || !join) return GpStatus::InvalidParameter;
    *join = pen->join;
    return GpStatus::Ok;
}

GpStatus GdipSetPenMiterLimit(GpPen* pen, REAL limit) {
    if (!pen) return GpStatus::InvalidParameter;
    // Limits below 1 are raised instead of refused: 0.5 is stored as 1 and the call still returns
    // Ok.
    pen->miterLimit = limit < 1 ? 1 : limit;
    return GpStatus::Ok;
}

}  // namespace platform
