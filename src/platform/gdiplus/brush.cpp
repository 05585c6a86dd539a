// Brushes: creation, copies and the properties callers read back.
#include <algorithm>
#include <cmath>

#include "platform/gdiplus/GpObjects.h"
#include "platform/gdiplus/image.h"
#include "platform/gdiplus/objects.h"

namespace platform {

namespace {

// Wrap modes arrive as enum values that may hold any integer, so both ends are tested. Clamp is
// the highest accepted value; linear gradients refuse it in their own checks.
bool validWrap(WrapMode wrap) { return int(wrap) >= 0 && int(wrap) <= int(WrapMode::Clamp); }

// Every brush kind is the same GpBrush struct, so the type tag alone tells whether the fields a
// function is about to touch mean anything. Null and a brush of another kind give the same status.
GpStatus checked(GpBrush* brush, BrushType type) {
    if (!brush || brush->type != type) return GpStatus::InvalidParameter;
    return GpStatus::Ok;
}

// The part of the image a texture keeps: a copy, so the image may go away.
bool copyImageArea(const Surface& source, int x, int y, int width, int height, Surface& out) {
    // The area has to lie wholly inside the source; it is refused, not trimmed. In a source 10
    // pixels wide, x = 4 with width 6 fits exactly (4 + 6 = 10), while width 7 fails. On failure
    // the output surface stays untouched.
    if (width <= 0 || height <= 0 || x < 0 || y < 0 || x + width > source.width || y + height > source.height)
        return false;
    out.resize(width, height);
    for (int row = 0; row < height; ++row)
        std::copy_n(source.row(y + row) + x, width, out.row(row));
    return true;
}

// Common end of the four texture creators. The brush is held by a unique_ptr until everything has
// succeeded, so a failing step frees it and the caller's pointer is not written.
GpStatus makeTexture(GpImage* image, WrapMode wrap, const GpImageAttributes* attributes, float x, float y,
                     float width, float height, GpTexture** brush) {
    if (!image || !brush || !validWrap(wrap) || image->pixels.empty()) return GpStatus::InvalidParameter;
    auto made = std::make_unique<GpBrush>();
    made->type = BrushType::TextureFill;
    made->wrap = wrap;
    // The casts cut fractions off towards zero: x = 2.9 with width 5.9 copies 5 pixels starting at
    // column 2. A width of 0.5 becomes 0 and is refused by the area check.
    if (!copyImageArea(image->pixels, int(x), int(y), int(width), int(height), made->texture))
        return GpStatus::InvalidParameter;
    // Applied to the cropped copy, so the adjustment costs work just for the kept area and the
    // image the texture came from keeps its own pixels.
    if (attributes) made->texture = applyImageAttributes(attributes, made->texture);
    *brush = made.release();
    return GpStatus::Ok;
}

// The triangular blend GDI+ makes for a focus and a scale.
void setTriangularBlend(GpBrush& brush, float focus, float scale) {
    // Out-of-range input is pulled to the nearest end, not refused: a focus of 1.4 counts as 1.
    // For a focus of 0.25 and a scale of 0.8 the result is factors 0, 0.8, 0 at positions 0, 0.25,
    // 1.
    focus = std::clamp(focus, 0.0f, 1.0f);
    scale = std::clamp(scale, 0.0f, 1.0f);
    // At either end the peak falls on an outer position, so two points are enough; three would put
    // two different factors at the same position.
    if (focus <= 0) {
        brush.blendFactors = {scale, 0};
        brush.blendPositions = {0, 1};
    } else if (focus >= 1) {
        brush.blendFactors = {0, scale};
        brush.blendPositions = {0, 1};
    } else {
        brush.blendFactors = {0, scale, 0};
        brush.blendPositions = {0, focus, 1};
    }
    // blendPositions is shared by factors and preset colours. Colours left over from an earlier
    // preset blend would be paired with positions that were not made for them.
    brush.presetColors.clear();
}

// Area centroid by the shoelace sums. The variable area gathers twice the signed area, which is
// why the final divisor is 3 * area and not 6. For the square (0,0), (2,0), (2,2), (0,2), area is
// 8 and cx and cy are 24, giving (1, 1). The winding direction does not matter, as the sign
// cancels in the division.
PointF polygonCentroid(const std::vector<PointF>& points) {
    double area = 0, cx = 0, cy = 0;
    const std::size_t n = points.size();
    for (std::size_t i = 0; i < n; ++i) {
        // The modulo joins the last point to the first, so the polygon counts as closed without a
        // repeated point.
        const PointF a = points[i], b = points[(i + 1) % n];
        const double cross = double(a.x) * b.y - double(b.x) * a.y;
        area += cross;
        cx += (a.x + b.x) * cross;
        cy += (a.y + b.y) * cross;
    }
    // Two points, or points on one line, enclose no area and would lead to a division by zero. The
    // plain average of the points stands in: (0,0) and (4,0) give (2,0). An empty list gives a
    // default point.
    if (std::fabs(area) < 1e-9) {
        double sx = 0, sy = 0;
        for (PointF p : points) sx += p.x, sy += p.y;
        return n ? PointF{float(sx / n), float(sy / n)} : PointF{};
    }
    return {float(cx / (3 * area)), float(cy / (3 * area))};
}

// Common end of the path gradient creators. The boundary is taken by value so that it can be moved
// into the brush; callers check the wrap mode before they come here.
GpStatus makePathGradient(std::vector<PointF> boundary, WrapMode wrap, GpPathGradient** brush) {
    if (!brush) return GpStatus::InvalidParameter;
    if (boundary.size() < 2) return GpStatus::OutOfMemory;  // GDI+ answers so for a degenerate path
    auto* made = new GpBrush;
    made->type = BrushType::PathGradient;
    made->wrap = wrap;
    // Has to come before the boundary is moved away below; the centroid and the surround count
    // both read it.
    made->center = polygonCentroid(boundary);
    made->centerColor = Argb{0xFF000000};
    // One white entry per boundary point keeps surround and boundary the same length, while
    // surroundSet = 1 reports them to callers as a single colour.
    made->surround.assign(boundary.size(), Argb{0xFFFFFFFF});
    made->surroundSet = 1;
    made->boundary = std::move(boundary);
    *brush = made;
    return GpStatus::Ok;
}

}  // namespace

GpStatus GdipGetBrushType(GpBrush* brush, BrushType* type) {
    if (!brush || !type) return GpStatus::InvalidParameter;
    *type = brush->type;
    return GpStatus::Ok;
}

// The clone is an object of its own with the same type tag and settings; its owner frees it with a
// separate GdipDeleteBrush.
GpStatus GdipCloneBrush(GpBrush* brush, GpBrush** clone) {
    if (!brush || !clone) return GpStatus::InvalidParameter;
    *clone = new GpBrush(*brush);
    return GpStatus::Ok;
}

// Null is reported as an error instead of being ignored as delete would do. The caller's pointer
// is not cleared and must not be used again.
GpStatus GdipDeleteBrush(GpBrush* brush) {
    if (!brush) return GpStatus::InvalidParameter;
    delete brush;
    return GpStatus::Ok;
}

// ---- solid ------------------------------------------------------------------------------

GpStatus GdipCreateSolidFill(Argb color, GpSolidFill** brush) {
    // The creators write the output pointer as their last step, so after a failure it still holds
    // what the caller had in it. After success the caller owns the brush and frees it with
    // GdipDeleteBrush.
    if (!brush) return GpStatus::InvalidParameter;
    auto* made = new GpBrush;
    made->type = BrushType::SolidColor;
    made->color = color;
    *brush = made;
    return GpStatus::Ok;
}

GpStatus GdipSetSolidFillColor(GpSolidFill* brush, Argb color) {
    if (GpStatus s = checked(brush, BrushType::SolidColor); s != GpStatus::Ok) return s;
    brush->color = color;
    return GpStatus::Ok;
}

GpStatus GdipGetSolidFillColor(GpSolidFill* brush, Argb* color) {
    if (!color) return GpStatus::InvalidParameter;
    if (GpStatus s = checked(brush, BrushType::SolidColor); s != GpStatus::Ok) return s;
    *color = brush->color;
    return GpStatus::Ok;
}

// ---- hatch ------------------------------------------------------------------------------

GpStatus GdipCreateHatchBrush(HatchStyle style, Argb foreground, Argb background, GpHatch** brush) {
    // SolidDiamond is the highest style number accepted; a value beyond it or below zero is
    // refused here, so the stored style stays within the enum's range.
    if (!brush || int(style) < 0 || int(style) > int(HatchStyle::SolidDiamond)) return GpStatus::InvalidParameter;
    auto* made = new GpBrush;
    made->type = BrushType::HatchFill;
    made->hatch = style;
    made->foreground = foreground;
    made->background = background;
    *brush = made;
    return GpStatus::Ok;
}

GpStatus GdipGetHatchStyle(GpHatch* brush, HatchStyle* style) {
    // As in the other getters, the output pointer is tested as well as the brush, and nothing is
    // written unless both pass.
    if (!style) return GpStatus::InvalidParameter;
    if (GpStatus s = checked(brush, BrushType::HatchFill); s != GpStatus::Ok) return s;
    *style = brush->hatch;
    return GpStatus::Ok;
}

GpStatus GdipGetHatchForegroundColor(GpHatch* brush, Argb* color) {
    if (!color) return GpStatus::InvalidParameter;
    if (GpStatus s = checked(brush, BrushType::HatchFill); s != GpStatus::Ok) return s;
    *color = brush->foreground;
    return GpStatus::Ok;
}

GpStatus GdipGetHatchBackgroundColor(GpHatch* brush, Argb* color) {
    if (!color) return GpStatus::InvalidParameter;
    if (GpStatus s = checked(brush, BrushType::HatchFill); s != GpStatus::Ok) return s;
    *color = brush->background;
    return GpStatus::Ok;
}

// ---- texture ----------------------------------------------------------------------------

GpStatus GdipCreateTexture(GpImage* image, WrapMode wrap, GpTexture** brush) {
    // Tested here because the image's size is read before makeTexture gets to its own null test.
    // The size passes through float and back to int, which is exact up to 16,777,216 pixels a
    // side.
    if (!image) return GpStatus::InvalidParameter;
    return makeTexture(image, wrap, nullptr, 0, 0, float(image->width()), float(image->height()), brush);
}

GpStatus GdipCreateTexture2(GpImage* image, WrapMode wrap, REAL x, REAL y, REAL width, REAL height,
                            GpTexture** brush) {
    return makeTexture(image, wrap, nullptr, x, y, width, height, brush);
}

GpStatus GdipCreateTexture2I(GpImage* image, WrapMode wrap, int x, int y, int width, int height, GpTexture** brush) {
    return makeTexture(image, wrap, nullptr, float(x), float(y), float(width), float(height), brush);
}

GpStatus GdipCreateTextureIA(GpImage* image, const GpImageAttributes* attributes, REAL x, REAL y, REAL width,
                             REAL height, GpTexture** brush) {
    WrapMode wrap = attributes ? WrapMode(attributes->wrapMode) : WrapMode::Tile;
    // A wrap mode out of range inside the attributes falls back to Tile, whereas
    // GdipCreateTexture2 refuses one passed directly.
    if (!validWrap(wrap)) wrap = WrapMode::Tile;
    return makeTexture(image, wrap, attributes, x, y, width, height, brush);
}

// The translation is combined with the existing brush-to-world transform, not put in its place;
// order decides on which side it goes, which matters once the brush is scaled or rotated.
GpStatus GdipTranslateTextureTransform(GpTexture* brush, REAL dx, REAL dy, MatrixOrder order) {
    if (GpStatus s = checked(brush, BrushType::TextureFill); s != GpStatus::Ok) return s;
    cairo_matrix_t t;
    cairo_matrix_init_translate(&t, dx, dy);
    matrixMultiply(brush->transform, t, order);
    return GpStatus::Ok;
}

GpStatus GdipScaleTextureTransform(GpTexture* brush, REAL sx, REAL sy, MatrixOrder order) {
    if (GpStatus s = checked(brush, BrushType::TextureFill); s != GpStatus::Ok) return s;
    cairo_matrix_t t;
    cairo_matrix_init_scale(&t, sx, sy);
    matrixMultiply(brush->transform, t, order);
    return GpStatus::Ok;
}

GpStatus GdipRotateTextureTransform(GpTexture* brush, REAL angle, MatrixOrder order) {
    if (GpStatus s = checked(brush, BrushType::TextureFill); s != GpStatus::Ok) return s;
    cairo_matrix_t t;
    // Angles come in degrees and Cairo takes radians, so 90 becomes pi / 2. A positive angle turns
    // the x axis towards the y axis, which is clockwise where y grows downwards.
    cairo_matrix_init_rotate(&t, angle * M_PI / 180.0);
    matrixMultiply(brush->transform, t, order);
    return GpStatus::Ok;
}

// Wrap mode and pixels stay; just the transform goes back to identity, as a new texture has it.
GpStatus GdipResetTextureTransform(GpTexture* brush) {
    if (GpStatus s = checked(brush, BrushType::TextureFill); s != GpStatus::Ok) return s;
    cairo_matrix_init_identity(&brush->transform);
    return GpStatus::Ok;
}

GpStatus GdipSetTextureTransform(GpTexture* brush, const GpMatrix* matrix) {
    if (!matrix) return GpStatus::InvalidParameter;
    if (GpStatus s = checked(brush, BrushType::TextureFill); s != GpStatus::Ok) return s;
    // cairo_matrix_invert overwrites its argument, so the test runs on a copy and the inverse is
    // thrown away. A matrix without an inverse, such as one with a zero scale, is refused and the
    // old transform remains.
    cairo_matrix_t copy = matrix->m;
    if (cairo_matrix_invert(&copy) != CAIRO_STATUS_SUCCESS) return GpStatus::InvalidParameter;
    brush->transform = matrix->m;
    return GpStatus::Ok;
}

GpStatus GdipGetTextureTransform(GpTexture* brush, GpMatrix* matrix) {
    if (!matrix) return GpStatus::InvalidParameter;
    if (GpStatus s = checked(brush, BrushType::TextureFill); s != GpStatus::Ok) return s;
    matrix->m = brush->transform;
    return GpStatus::Ok;
}

GpStatus GdipSetTextureWrapMode(GpTexture* brush, WrapMode wrap) {
    // Clamp is allowed for a texture, unlike for a linear gradient.
    if (!validWrap(wrap)) return GpStatus::InvalidParameter;
    if (GpStatus s = checked(brush, BrushType::TextureFill); s != GpStatus::Ok) return s;
    brush->wrap = wrap;
    return GpStatus::Ok;
}

GpStatus GdipGetTextureWrapMode(GpTexture* brush, WrapMode* wrap) {
    if (!wrap) return GpStatus::InvalidParameter;
    if (GpStatus s = checked(brush, BrushType::TextureFill); s != GpStatus::Ok) return s;
    *wrap = brush->wrap;
    return GpStatus::Ok;
}

// ---- linear gradient --------------------------------------------------------------------

GpStatus GdipCreateLineBrush(const PointF* point1, const PointF* point2, Argb color1, Argb color2, WrapMode wrap,
                             GpLineGradient** brush) {
    // Clamp is refused both here and in GdipSetLineWrapMode, so neither way gives a linear
    // gradient that mode.
    if (!point1 || !point2 || !brush || !validWrap(wrap) || wrap == WrapMode::Clamp)
        return GpStatus::InvalidParameter;
    if (*point1 == *point2) return GpStatus::OutOfMemory;  // GDI+'s answer for a zero-length gradient
    auto* made = new GpBrush;
    made->type = BrushType::LinearGradient;
    made->point1 = *point1;
    made->point2 = *point2;
    made->colors[0] = color1;
    made->colors[1] = color2;
    made->wrap = wrap;
    *brush = made;
    return GpStatus::Ok;
}

GpStatus GdipCreateLineBrushI(const Point* point1, const Point* point2, Argb color1, Argb color2, WrapMode wrap,
                              GpLineGradient** brush) {
    // The points are read on the next line, before GdipCreateLineBrush could reject null ones; the
    // other arguments are left to its checks.
    if (!point1 || !point2) return GpStatus::InvalidParameter;
    const PointF a{float(point1->x), float(point1->y)}, b{float(point2->x), float(point2->y)};
    return GdipCreateLineBrush(&a, &b, color1, color2, wrap, brush);
}

GpStatus GdipCreateLineBrushFromRectWithAngle(const RectF* rect, Argb color1, Argb color2, REAL angle, BOOL,
                                              WrapMode wrap, GpLineGradient** brush) {
    // Just a zero side is refused. Negative sizes pass: the centre formula still holds for them,
    // and the absolute values below keep the gradient's direction set by the angle alone.
    if (!rect || rect->w == 0 || rect->h == 0) return GpStatus::InvalidParameter;
    // The gradient runs along the angle so that the rectangle's first and last corners
    // in that direction get the two colours.
    const double radians = angle * M_PI / 180.0;
    const double ux = std::cos(radians), uy = std::sin(radians);
    // Half the length of the rectangle's shadow on the direction (ux, uy). For 100 by 50 at 0
    // degrees it is 50; at 45 degrees it is (70.7 + 35.4) / 2, about 53.
    const double half = (std::fabs(rect->w * ux) + std::fabs(rect->h * uy)) / 2;
    const double cx = rect->x + rect->w / 2.0, cy = rect->y + rect->h / 2.0;
    // Both ends lie on the line through the centre, half a shadow away from it. For the rectangle
    // (0, 0, 100, 50) at 45 degrees they are (12.5, -12.5) and (87.5, 62.5); the perpendicular
    // through the first passes through the corner (0, 0), and that through the second passes
    // through (100, 50).
    const PointF a{float(cx - ux * half), float(cy - uy * half)};
    const PointF b{float(cx + ux * half), float(cy + uy * half)};
    return GdipCreateLineBrush(&a, &b, color1, color2, wrap, brush);
}

GpStatus GdipCreateLineBrushFromRect(const RectF* rect, Argb color1, Argb color2, LinearGradientMode mode,
                                     WrapMode wrap, GpLineGradient** brush) {
    if (!rect) return GpStatus::InvalidParameter;
    // Indexed by the mode's number, so the order is tied to the enum: mode 2 gives 45 degrees. The
    // range test below has to come before the lookup.
    static constexpr float angles[] = {0, 90, 45, 135};
    if (int(mode) < 0 || int(mode) > 3) return GpStatus::InvalidParameter;
    return GdipCreateLineBrushFromRectWithAngle(rect, color1, color2, angles[int(mode)], 0, wrap, brush);
}

GpStatus GdipCreateLineBrushFromRectI(const RectI* rect, Argb color1, Argb color2, LinearGradientMode mode,
                                      WrapMode wrap, GpLineGradient** brush) {
    if (!rect) return GpStatus::InvalidParameter;
    const RectF r{float(rect->x), float(rect->y), float(rect->w), float(rect->h)};
    return GdipCreateLineBrushFromRect(&r, color1, color2, mode, wrap, brush);
}

// Replaces the two end colours and nothing else; blend factors, positions and preset colours set
// earlier remain.
GpStatus GdipSetLineColors(GpLineGradient* brush, Argb color1, Argb color2) {
    if (GpStatus s = checked(brush, BrushType::LinearGradient); s != GpStatus::Ok) return s;
    brush->colors[0] = color1;
    brush->colors[1] = color2;
    return GpStatus::Ok;
}

// The caller's array needs room for two colours, start colour first.
GpStatus GdipGetLineColors(GpLineGradient* brush, Argb* colors) {
    if (!colors) return GpStatus::InvalidParameter;
    if (GpStatus s = checked(brush, BrushType::LinearGradient); s != GpStatus::Ok) return s;
    colors[0] = brush->colors[0];
    colors[1] = brush->colors[1];
    return GpStatus::Ok;
}

GpStatus GdipSetLineWrapMode(GpLineGradient* brush, WrapMode wrap) {
    if (!validWrap(wrap) || wrap == WrapMode::Clamp) return GpStatus::InvalidParameter;
    if (GpStatus s = checked(brush, BrushType::LinearGradient); s != GpStatus::Ok) return s;
    brush->wrap = wrap;
    return GpStatus::Ok;
}

GpStatus GdipSetLineBlend(GpLineGradient* brush, const REAL* factors, const REAL* positions, int count) {
    // At least two entries are required before the first and last positions are read, and they
    // give the blend a separate start and end.
    if (!factors || !positions || count < 2) return GpStatus::InvalidParameter;
    if (GpStatus s = checked(brush, BrushType::LinearGradient); s != GpStatus::Ok) return s;
    // The ends have to be exactly 0 and 1. Positions 0, 0.3, 1 are accepted; 0, 0.3, 0.9 are
    // refused and the earlier blend stays as it was.
    if (positions[0] != 0 || positions[count - 1] != 1) return GpStatus::InvalidParameter;
    brush->blendFactors.assign(factors, factors + count);
    brush->blendPositions.assign(positions, positions + count);
    // Factors and preset colours exclude each other, since both use blendPositions; whichever
    // setter ran last decides which list is filled.
    brush->presetColors.clear();
    return GpStatus::Ok;
}

GpStatus GdipSetLinePresetBlend(GpLineGradient* brush, const Argb* colors, const REAL* positions, int count) {
    if (!colors || !positions || count < 2) return GpStatus::InvalidParameter;
    if (GpStatus s = checked(brush, BrushType::LinearGradient); s != GpStatus::Ok) return s;
    if (positions[0] != 0 || positions[count - 1] != 1) return GpStatus::InvalidParameter;
    // The mirror of GdipSetLineBlend: explicit colours replace the factors, with the same demands
    // on count and end positions.
    brush->presetColors.assign(colors, colors + count);
    brush->blendPositions.assign(positions, positions + count);
    brush->blendFactors.clear();
    return GpStatus::Ok;
}

GpStatus GdipSetLineLinearBlend(GpLineGradient* brush, REAL focus, REAL scale) {
    if (GpStatus s = checked(brush, BrushType::LinearGradient); s != GpStatus::Ok) return s;
    setTriangularBlend(*brush, focus, scale);
    return GpStatus::Ok;
}

GpStatus GdipSetLineGammaCorrection(GpLineGradient* brush, BOOL) {
    return checked(brush, BrushType::LinearGradient);
}

// Moves the gradient through its brush-to-world transform; point1 and point2 keep their brush
// space values.
GpStatus GdipTranslateLineTransform(GpLineGradient* brush, REAL dx, REAL dy, MatrixOrder order) {
    if (GpStatus s = checked(brush, BrushType::LinearGradient); s != GpStatus::Ok) return s;
    cairo_matrix_t t;
    cairo_matrix_init_translate(&t, dx, dy);
    matrixMultiply(brush->transform, t, order);
    return GpStatus::Ok;
}

// ---- path gradient ----------------------------------------------------------------------

GpStatus GdipCreatePathGradient(const PointF* points, int count, WrapMode wrap, GpPathGradient** brush) {
    // A count of 0 ends here as InvalidParameter, while a single point passes and is answered with
    // OutOfMemory by makePathGradient. The points are copied, so the caller's array may go away
    // afterwards.
    if (!points || count <= 0 || !validWrap(wrap)) return GpStatus::InvalidParameter;
    return makePathGradient(std::vector<PointF>(points, points + count), wrap, brush);
}

GpStatus GdipCreatePathGradientI(const Point* points, int count, WrapMode wrap, GpPathGradient** brush) {
    // Guards the conversion loop; the wrap mode is checked by the float version it hands over to.
    if (!points || count <= 0) return GpStatus::InvalidParameter;
    std::vector<PointF> converted;
    for (int i = 0; i < count; ++i) converted.push_back({float(points[i].x), float(points[i].y)});
    return GdipCreatePathGradient(converted.data(), count, wrap, brush);
}

GpStatus GdipCreatePathGradientFromPath(const GpPath* path, GpPathGradient** brush) {
    if (!path || !brush) return GpStatus::InvalidParameter;
    std::vector<PointF> boundary;
    // All figures are strung together into one boundary in path order, and where one ends and the
    // next begins is not kept: figures of 4 and 3 points give one boundary of 7.
    for (auto& figure : flattenPath(*path)) boundary.insert(boundary.end(), figure.begin(), figure.end());
    // There is no wrap parameter here, so the brush starts with Clamp; GdipSetPathGradientWrapMode
    // can change it.
    return makePathGradient(std::move(boundary), WrapMode::Clamp, brush);
}

GpStatus GdipSetPathGradientCenterColor(GpPathGradient* brush, Argb color) {
    if (GpStatus s = checked(brush, BrushType::PathGradient); s != GpStatus::Ok) return s;
    brush->centerColor = color;
    return GpStatus::Ok;
}

GpStatus GdipGetPathGradientCenterColor(GpPathGradient* brush, Argb* color) {
    if (!color) return GpStatus::InvalidParameter;
    if (GpStatus s = checked(brush, BrushType::PathGradient); s != GpStatus::Ok) return s;
    *color = brush->centerColor;
    return GpStatus::Ok;
}

GpStatus GdipSetPathGradientCenterPoint(GpPathGradient* brush, const PointF* point) {
    if (!point) return GpStatus::InvalidParameter;
    if (GpStatus s = checked(brush, BrushType::PathGradient); s != GpStatus::Ok) return s;
    // Takes the place of the centroid computed at creation. The point is stored as given, without
    // a test that it lies inside the boundary.
    brush->center = *point;
    return GpStatus::Ok;
}

GpStatus GdipGetPathGradientCenterPoint(GpPathGradient* brush, PointF* point) {
    if (!point) return GpStatus::InvalidParameter;
    if (GpStatus s = checked(brush, BrushType::PathGradient); s != GpStatus::Ok) return s;
    *point = brush->center;
    return GpStatus::Ok;
}

GpStatus GdipGetPathGradientPointCount(GpPathGradient* brush, int* count) {
    if (!count) return GpStatus::InvalidParameter;
    if (GpStatus s = checked(brush, BrushType::PathGradient); s != GpStatus::Ok) return s;
    *count = int(brush->boundary.size());
    return GpStatus::Ok;
}

// Here count is just read; the getter below writes it back.
GpStatus GdipSetPathGradientSurroundColorsWithCount(GpPathGradient* brush, const Argb* colors, int* count) {
    if (!colors || !count) return GpStatus::InvalidParameter;
    if (GpStatus s = checked(brush, BrushType::PathGradient); s != GpStatus::Ok) return s;
    const int given = *count;
    // More colours than boundary points are refused, not cut off.
    if (given <= 0 || given > int(brush->boundary.size())) return GpStatus::InvalidParameter;
    // The last given colour fills the rest, so each boundary point has one: 3 colours on 5 points
    // are stored as colours 0, 1, 2, 2, 2.
    for (std::size_t i = 0; i < brush->surround.size(); ++i)
        brush->surround[i] = colors[std::min<int>(int(i), given - 1)];
    // Remembered so that the getters report the 3 colours given, without the repeats.
    brush->surroundSet = given;
    return GpStatus::Ok;
}

GpStatus GdipGetPathGradientSurroundColorsWithCount(GpPathGradient* brush, Argb* colors, int* count) {
    if (!colors || !count) return GpStatus::InvalidParameter;
    if (GpStatus s = checked(brush, BrushType::PathGradient); s != GpStatus::Ok) return s;
    // On entry count is the room in the caller's array, on success the number written. With too
    // little room nothing is copied and count is unchanged; a new brush needs room for one.
    if (*count < brush->surroundSet) return GpStatus::InsufficientBuffer;
    std::copy_n(brush->surround.begin(), brush->surroundSet, colors);
    *count = brush->surroundSet;
    return GpStatus::Ok;
}

// Gives the size to allocate for GdipGetPathGradientSurroundColorsWithCount. It can be smaller
// than the point count.
GpStatus GdipGetPathGradientSurroundColorCount(GpPathGradient* brush, int* count) {
    if (!count) return GpStatus::InvalidParameter;
    if (GpStatus s = checked(brush, BrushType::PathGradient); s != GpStatus::Ok) return s;
    *count = brush->surroundSet;
    return GpStatus::Ok;
}

GpStatus GdipSetPathGradientFocusScales(GpPathGradient* brush, REAL xScale, REAL yScale) {
    if (GpStatus s = checked(brush, BrushType::PathGradient); s != GpStatus::Ok) return s;
    // Scales outside 0 to 1 are pulled to the nearest end and still answer Ok: 1.5 is stored, and
    // read back, as 1.
    brush->focusX = std::clamp(xScale, 0.0f, 1.0f);
    brush->focusY = std::clamp(yScale, 0.0f, 1.0f);
    return GpStatus::Ok;
}

GpStatus GdipGetPathGradientFocusScales(GpPathGradient* brush, REAL* xScale, REAL* yScale) {
    if (!xScale || !yScale) return GpStatus::InvalidParameter;
    if (GpStatus s = checked(brush, BrushType::PathGradient); s != GpStatus::Ok) return s;
    *xScale = brush->focusX;
    *yScale = brush->focusY;
    return GpStatus::Ok;
}

// Shares its helper with GdipSetLineLinearBlend, so focus and scale are clamped in the same way
// and the previous blend is replaced.
GpStatus GdipSetPathGradientLinearBlend(GpPathGradient* brush, REAL focus, REAL scale) {
    if (GpStatus s = checked(brush, BrushType::PathGradient); s != GpStatus::Ok) return s;
    setTriangularBlend(*brush, focus, scale);
    return GpStatus::Ok;
}

// The bell-shaped blend is drawn with the triangular one of the same focus and scale.
GpStatus GdipSetPathGradientSigmaBlend(GpPathGradient* brush, REAL focus, REAL scale) {
    return GdipSetPathGradientLinearBlend(brush, focus, scale);
}

GpStatus GdipSetPathGradientWrapMode(GpPathGradient* brush, WrapMode wrap) {
    // Every mode up to Clamp is accepted, which is also what a brush made from a path starts with.
    if (!validWrap(wrap)) return GpStatus::InvalidParameter;
    if (GpStatus s = checked(brush, BrushType::PathGradient); s != GpStatus::Ok) return s;
    brush->wrap = wrap;
    return GpStatus::Ok;
}

GpStatus GdipSetPathGradientGammaCorrection(GpPathGradient* brush, BOOL) {
    return checked(brush, BrushType::PathGradient);
}

}  // namespace platform
