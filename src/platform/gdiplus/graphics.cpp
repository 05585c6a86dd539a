// Graphics objects: their targets, settings, transform and clip.
#include <algorithm>
#include <cmath>

#include "platform/gdi/gdi.h"
#include "platform/gdiplus/DrawPass.h"
#include "platform/gdiplus/graphics.h"

namespace platform {

namespace {

// Keeps the drawing state of graphics objects, each of which targets a device context or an image,
// and clears the target. The setters check their arguments, then change graphics->settings, which
// holds the modes, the world matrix and the clip; save and restore copy it whole. Clip rectangles,
// paths and regions arrive in world coordinates, become device pixels through the matrix of that
// moment and are merged in combineClip. Clip queries go the other way, through the inverse matrix,
// which is why the transform functions refuse a matrix that cannot be inverted.
constexpr int kInfinite = 4194304;  // GDI+'s bound of an infinite region

// The concrete operand for a clip that is unset. Its sides are 8388608 pixels long, which still
// fits an int.
Region infiniteRegion() { return Region(Rect{-kInfinite, -kInfinite, kInfinite, kInfinite}); }


// The mode comes from the caller as any integer, so the cast values are compared; this relies on
// Complement being the last enumerator.
bool validCombine(CombineMode mode) { return int(mode) >= 0 && int(mode) <= int(CombineMode::Complement); }

// The shape must already be in device pixels. A bad mode is refused before the clip is touched.
GpStatus combineClip(GpGraphics* graphics, const Region& shape, CombineMode mode) {
    if (!validCombine(mode)) return GpStatus::InvalidParameter;
    auto& clip = graphics->settings.clip;
    // An unset clip counts as everything, so intersecting with it yields the shape itself, and
    // excluding a shape leaves a hole in the infinite rectangle.
    Region current = clip ? *clip : infiniteRegion();
    combineRegion(current, shape, mode);
    // From here the clip counts as set, even if it covers everything, and GdipGetClip then
    // describes it by its rectangles instead of as infinite.
    clip = std::move(current);
    return GpStatus::Ok;
}

// The device area the graphics draws on (DC coordinates), for clip bounds.
Rect targetArea(GpGraphics* graphics) {
    if (graphics->image) return {0, 0, graphics->image->width(), graphics->image->height()};
    Point origin;
    Surface* surface = GetDCSurface(graphics->dc, &origin);
    // Without a surface the area is empty, so clip bounds come out with zero size instead of an
    // error.
    if (!surface) return {};
    // The origin is where DC point (0, 0) lies on the surface. A 200 by 100 surface with origin
    // (30, 20) spans -30, -20 to 170, 80.
    return {-origin.x, -origin.y, surface->width - origin.x, surface->height - origin.y};
}

// The callers pass either a DC or an image, never both; targetArea tells the two kinds apart by
// the image pointer.
GpStatus newGraphics(GpGraphics** graphics, Hdc dc, GpImage* image) {
    auto* made = new GpGraphics;
    made->dc = dc;
    made->image = image;
    *graphics = made;
    return GpStatus::Ok;
}

}  // namespace

// ---- life cycle -------------------------------------------------------------------------

GpStatus GdipCreateFromHDC(Hdc dc, GpGraphics** graphics) {
    if (!graphics) return GpStatus::InvalidParameter;
    // The surface found here is not kept: targetArea looks it up from the DC again on each call.
    if (!dc || !GetDCSurface(dc)) return GpStatus::OutOfMemory;  // GDI+'s answer for a bad DC
    return newGraphics(graphics, dc, nullptr);
}

GpStatus GdipCreateFromHDC2(Hdc dc, std::intptr_t, GpGraphics** graphics) { return GdipCreateFromHDC(dc, graphics); }

GpStatus GdipGetImageGraphicsContext(GpImage* image, GpGraphics** graphics) {
    if (!image || !graphics) return GpStatus::InvalidParameter;
    return newGraphics(graphics, Hdc(), image);
}

GpStatus GdipDeleteGraphics(GpGraphics* graphics) {
    if (!graphics) return GpStatus::InvalidParameter;
    delete graphics;
    return GpStatus::Ok;
}

// ---- settings ---------------------------------------------------------------------------

#define SX_SETTING(Name, Type, field, valid)                                   \
    GpStatus GdipSet##Name(GpGraphics* graphics, Type value) {                 \
        if (!graphics || !(valid)) return GpStatus::InvalidParameter;          \
        graphics->settings.field = value;                                      \
        return GpStatus::Ok;                                                   \
    }                                                                          \
    GpStatus GdipGet##Name(GpGraphics* graphics, Type* value) {                \
        if (!graphics || !value) return GpStatus::InvalidParameter;            \
        *value = graphics->settings.field;                                     \
        return GpStatus::Ok;                                                   \
    }

// The last argument is pasted into the generated setter, where `value` names its parameter.
// Smoothing takes 0 to 5, so -1 or 6 gives InvalidParameter and keeps the old mode. A new
// enumerator needs its upper bound raised here.
SX_SETTING(SmoothingMode, SmoothingMode, smoothing, int(value) >= 0 && int(value) <= 5)
SX_SETTING(TextRenderingHint, TextRenderingHint, textHint, int(value) >= 0 && int(value) <= 5)
SX_SETTING(InterpolationMode, InterpolationMode, interpolation, int(value) >= 0 && int(value) <= 7)
SX_SETTING(PixelOffsetMode, PixelOffsetMode, pixelOffset, int(value) >= 0 && int(value) <= 4)
SX_SETTING(CompositingMode, CompositingMode, compositing, int(value) >= 0 && int(value) <= 1)
SX_SETTING(CompositingQuality, CompositingQuality, compositingQuality, int(value) >= 0 && int(value) <= 4)
#undef SX_SETTING

GpStatus GdipSaveGraphics(GpGraphics* graphics, GraphicsState* state) {
    if (!graphics || !state) return GpStatus::InvalidParameter;
    *state = graphics->nextState++;
    // The token is the key GdipRestoreGraphics searches for. Restoring does not set the counter
    // back, so an old token does not match a state saved later.
    graphics->saved.emplace_back(*state, graphics->settings);
    return GpStatus::Ok;
}

GpStatus GdipRestoreGraphics(GpGraphics* graphics, GraphicsState state) {
    if (!graphics) return GpStatus::InvalidParameter;
    auto& saved = graphics->saved;
    auto it = std::find_if(saved.begin(), saved.end(), [state](auto& entry) { return entry.first == state; });
    if (it == saved.end()) return GpStatus::Ok;  // an unknown state changes nothing, as in GDI+
    graphics->settings = it->second;
    // Drops the restored state and those saved after it: with 1, 2 and 3 saved, restoring 2 leaves
    // 1. The settings must be copied out first, since this destroys the entry.
    saved.erase(it, saved.end());
    return GpStatus::Ok;
}

// ---- world transform --------------------------------------------------------------------

GpStatus GdipTranslateWorldTransform(GpGraphics* graphics, REAL dx, REAL dy, MatrixOrder order) {
    // A NaN or infinity would spread through each later multiplication of the world matrix.
    if (!graphics || !std::isfinite(dx) || !std::isfinite(dy)) return GpStatus::InvalidParameter;
    cairo_matrix_t t;
    cairo_matrix_init_translate(&t, dx, dy);
    matrixMultiply(graphics->settings.world, t, order);
    return GpStatus::Ok;
}

GpStatus GdipRotateWorldTransform(GpGraphics* graphics, REAL angle, MatrixOrder order) {
    if (!graphics || !std::isfinite(angle)) return GpStatus::InvalidParameter;
    cairo_matrix_t t;
    // Cairo wants radians: 90 degrees become about 1.5708 and turn (1, 0) into (0, 1), clockwise
    // where y grows downward.
    cairo_matrix_init_rotate(&t, angle * M_PI / 180.0);
    matrixMultiply(graphics->settings.world, t, order);
    return GpStatus::Ok;
}

GpStatus GdipScaleWorldTransform(GpGraphics* graphics, REAL sx, REAL sy, MatrixOrder order) {
    if (!graphics || sx == 0 || sy == 0 || !std::isfinite(sx) || !std::isfinite(sy))
        return GpStatus::InvalidParameter;
    cairo_matrix_t t;
    cairo_matrix_init_scale(&t, sx, sy);
    matrixMultiply(graphics->settings.world, t, order);
    return GpStatus::Ok;
}

GpStatus GdipMultiplyWorldTransform(GpGraphics* graphics, const GpMatrix* matrix, MatrixOrder order) {
    if (!graphics || !matrix) return GpStatus::InvalidParameter;
    // Inverting overwrites its argument, so it is tried on a copy. The inverse is thrown away;
    // just the status matters.
    cairo_matrix_t check = matrix->m;
    if (!isFinite(check) || cairo_matrix_invert(&check) != CAIRO_STATUS_SUCCESS) return GpStatus::InvalidParameter;
    matrixMultiply(graphics->settings.world, matrix->m, order);
    return GpStatus::Ok;
}

GpStatus GdipResetWorldTransform(GpGraphics* graphics) {
    if (!graphics) return GpStatus::InvalidParameter;
    cairo_matrix_init_identity(&graphics->settings.world);
    return GpStatus::Ok;
}

GpStatus GdipSetWorldTransform(GpGraphics* graphics, const GpMatrix* matrix) {
    if (!graphics || !matrix) return GpStatus::InvalidParameter;
    cairo_matrix_t check = matrix->m;
    if (!isFinite(check) || cairo_matrix_invert(&check) != CAIRO_STATUS_SUCCESS) return GpStatus::InvalidParameter;
    graphics->settings.world = matrix->m;
    return GpStatus::Ok;
}

GpStatus GdipGetWorldTransform(GpGraphics* graphics, GpMatrix* matrix) {
    if (!graphics || !matrix) return GpStatus::InvalidParameter;
    matrix->m = graphics->settings.world;
    return GpStatus::Ok;
}

// ---- clip -------------------------------------------------------------------------------

GpStatus GdipSetClipRect(GpGraphics* graphics, REAL x, REAL y, REAL width, REAL height, CombineMode mode) {
    if (!graphics) return GpStatus::InvalidParameter;
    // The current matrix is applied now: under a scale of 2, the rectangle (5, 5, 10, 10) covers
    // device pixels 10 to 30 on both axes.
    return combineClip(graphics, rasterizeRect({x, y, width, height}, graphics->settings.world), mode);
}

// Floats hold integers exactly up to 16777216; larger coordinates may be rounded.
GpStatus GdipSetClipRectI(GpGraphics* graphics, int x, int y, int width, int height, CombineMode mode) {
    return GdipSetClipRect(graphics, float(x), float(y), float(width), float(height), mode);
}

GpStatus GdipSetClipPath(GpGraphics* graphics, GpPath* path, CombineMode mode) {
    if (!graphics || !path) return GpStatus::InvalidParameter;
    return combineClip(graphics, rasterizePath(*path, graphics->settings.world), mode);
}

GpStatus GdipSetClipRegion(GpGraphics* graphics, GpRegion* region, CombineMode mode) {
    if (!graphics || !region) return GpStatus::InvalidParameter;
    return combineClip(graphics, rasterizeRegion(*region->root, graphics->settings.world), mode);
}

GpStatus GdipSetClipHrgn(GpGraphics* graphics, Hrgn region, CombineMode mode) {
    std::vector<Rect> rects;
    if (!graphics || !GetRegionRects(region, rects)) return GpStatus::InvalidParameter;
    // No world matrix here: the rectangles are device pixels already.
    return combineClip(graphics, Region::fromRects(rects), mode);
}

GpStatus GdipSetClipGraphics(GpGraphics* graphics, GpGraphics* source, CombineMode mode) {
    if (!graphics || !source) return GpStatus::InvalidParameter;
    // The source's clip is copied before combining, so a graphics may be its own source.
    return combineClip(graphics, source->settings.clip ? *source->settings.clip : infiniteRegion(), mode);
}

GpStatus GdipResetClip(GpGraphics* graphics) {
    if (!graphics) return GpStatus::InvalidParameter;
    graphics->settings.clip.reset();
    return GpStatus::Ok;
}

GpStatus GdipGetClipBounds(GpGraphics* graphics, RectF* bounds) {
    if (!graphics || !bounds) return GpStatus::InvalidParameter;
    Region area(targetArea(graphics));
    if (graphics->settings.clip) area.intersect(*graphics->settings.clip);
    // An empty area becomes a zero box at the device origin, which the inverse matrix may still
    // move: after a translation of (10, 0) the result has x = -10 and width 0.
    const Rect box = area.empty() ? Rect{} : area.extents();
    // Back to world coordinates: the box of the device box's corners.
    cairo_matrix_t toWorld = graphics->settings.world;
    if (cairo_matrix_invert(&toWorld) != CAIRO_STATUS_SUCCESS) return GpStatus::InvalidParameter;
    double x = box.left, y = box.top, w = box.width(), h = box.height();
    // Rewrites the four values in place. A 200 by 100 image without a clip, under a scale of 2,
    // reports (0, 0, 100, 50); under a rotation the box is larger than the area itself.
    transformBox(toWorld, x, y, w, h);
    *bounds = {float(x), float(y), float(w), float(h)};
    return GpStatus::Ok;
}

GpStatus GdipGetClipBoundsI(GpGraphics* graphics, RectI* bounds) {
    if (!bounds) return GpStatus::InvalidParameter;
    RectF r;
    const GpStatus status = GdipGetClipBounds(graphics, &r);
    if (status == GpStatus::Ok)
        *bounds = {toPixel(std::round(r.x)), toPixel(std::round(r.y)), toPixel(std::round(r.w)),
                   toPixel(std::round(r.h))};
    return status;
}

GpStatus GdipIsClipEmpty(GpGraphics* graphics, BOOL* empty) {
    if (!graphics || !empty) return GpStatus::InvalidParameter;
    *empty = graphics->settings.clip && graphics->settings.clip->empty();
    return GpStatus::Ok;
}

GpStatus GdipGetClip(GpGraphics* graphics, GpRegion* region) {
    if (!graphics || !region) return GpStatus::InvalidParameter;
    // Built aside and moved in at the end, so a failure leaves the caller's region as it was.
    auto node = std::make_unique<RegionNode>();
    if (!graphics->settings.clip) {
        node->kind = RegionNode::Kind::Infinite;
    } else if (graphics->settings.clip->empty()) {
        node->kind = RegionNode::Kind::Empty;
    } else {
        // The clip's pixels as a path of rectangles, back in world coordinates.
        cairo_matrix_t toWorld = graphics->settings.world;
        if (cairo_matrix_invert(&toWorld) != CAIRO_STATUS_SUCCESS) return GpStatus::InvalidParameter;
        node->kind = RegionNode::Kind::Path;
        // The rectangles all run the same way round, so their windings add up and cannot cancel
        // each other.
        node->path.fillMode = FillMode::Winding;
        for (Rect r : graphics->settings.clip->rects()) {
            const PointF corners[4] = {{float(r.left), float(r.top)}, {float(r.right), float(r.top)},
                                       {float(r.right), float(r.bottom)}, {float(r.left), float(r.bottom)}};
            node->path.startNew = true;
            // Each corner is transformed by itself, because under a rotation the result is a
            // tilted quadrilateral and not a rectangle.
            for (PointF c : corners) node->path.lineTo(transformPoint(toWorld, c));
            node->path.closeFigure();
        }
    }
    region->root = std::move(node);
    return GpStatus::Ok;
}

GpStatus GdipGraphicsClear(GpGraphics* graphics, Argb color) {
    if (!graphics) return GpStatus::InvalidParameter;
    DrawPass pass(graphics);
    // A pass that cannot draw leaves the target alone, and the call still succeeds.
    if (!pass.ok()) return GpStatus::Ok;
    // Replaces pixels, alpha included. Cairo's default operator would blend, and clearing with a
    // transparent colour would then change nothing.
    cairo_set_operator(pass.cr(), CAIRO_OPERATOR_SOURCE);
    setColorSource(pass.cr(), color);
    cairo_paint(pass.cr());
    return GpStatus::Ok;
}

}  // namespace platform
