#include "platform/gdiplus/coverage.h"

#include <pixman.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace platform {

namespace {

// Larger shapes are drawn directly: their mask would cost more memory than the scan
// conversion it saves.
constexpr double kMaxMaskArea = 256 * 256;
constexpr std::size_t kKeptShapes = 8;

// What decides a shape's coverage, apart from its place.
struct ShapeKey {
    bool stroke = false;
    cairo_fill_rule_t rule = CAIRO_FILL_RULE_WINDING;
    cairo_antialias_t antialias = CAIRO_ANTIALIAS_DEFAULT;
    double tolerance = 0;
    // Strokes: the pen, and the transform's linear part (its translation does not shape
    // the stroke).
    double width = 0, miter = 0;
    cairo_line_cap_t cap = CAIRO_LINE_CAP_BUTT;
    cairo_line_join_t join = CAIRO_LINE_JOIN_MITER;
    double xx = 0, yx = 0, xy = 0, yy = 0;
    // The path: each element's type, then its points relative to the shape's whole pixel.
    std::vector<double> shape;
    bool operator==(const ShapeKey&) const = default;
};

struct KeptShape {
    ShapeKey key;
    cairo_surface_t* mask = nullptr;
    pixman_image_t* maskImage = nullptr;  // the same pixels, for composing solid colours
    int x = 0, y = 0;  // the mask's place relative to the shape's whole pixel
    // The extents of the polygon Cairo fills for the shape, relative to its whole pixel.
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;

    KeptShape() = default;
    KeptShape(KeptShape&& other) noexcept { swap(other); }
    KeptShape& operator=(KeptShape&& other) noexcept {
        swap(other);
        return *this;
    }
    void swap(KeptShape& other) noexcept {
        std::swap(key, other.key), std::swap(mask, other.mask), std::swap(maskImage, other.maskImage);
        std::swap(x, other.x), std::swap(y, other.y);
        std::swap(x1, other.x1), std::swap(y1, other.y1), std::swap(x2, other.x2), std::swap(y2, other.y2);
    }
    ~KeptShape() {
        if (maskImage) pixman_image_unref(maskImage);
        if (mask) cairo_surface_destroy(mask);
    }
};

// The most recently used first.
thread_local std::vector<KeptShape> keptShapes;

ShapeKey keyOf(cairo_t* cr, bool stroke, const cairo_matrix_t& ctm) {
    ShapeKey key;
    key.stroke = stroke;
    key.antialias = cairo_get_antialias(cr);
    key.tolerance = cairo_get_tolerance(cr);
    if (stroke) {
        key.width = cairo_get_line_width(cr);
        key.miter = cairo_get_miter_limit(cr);
        key.cap = cairo_get_line_cap(cr);
        key.join = cairo_get_line_join(cr);
        key.xx = ctm.xx, key.yx = ctm.yx, key.xy = ctm.xy, key.yy = ctm.yy;
    } else {
        key.rule = cairo_get_fill_rule(cr);
    }
    return key;
}

// How far beyond its points a shape may reach, in device pixels.
double reachOf(const ShapeKey& key) {
    if (!key.stroke) return 1;
    const double scale = std::sqrt(std::max(key.xx * key.xx + key.yx * key.yx, key.xy * key.xy + key.yy * key.yy));
    const double half = key.width / 2 * scale;
    return half * std::max(key.miter, 2.0) + 2;
}

// Draws the shape (its points relative to the mask's corner) into a new mask, with the
// extents of its polygon.
void drawMask(KeptShape& kept, int width, int height) {
    const ShapeKey& key = kept.key;
    const double dx = kept.x, dy = kept.y;
    kept.mask = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
    cairo_t* cr = cairo_create(kept.mask);
    const std::vector<double>& s = key.shape;
    for (std::size_t i = 0; i < s.size();) {
        const auto type = static_cast<cairo_path_data_type_t>(s[i++]);
        switch (type) {
            case CAIRO_PATH_MOVE_TO: cairo_move_to(cr, s[i] - dx, s[i + 1] - dy), i += 2; break;
            case CAIRO_PATH_LINE_TO: cairo_line_to(cr, s[i] - dx, s[i + 1] - dy), i += 2; break;
            case CAIRO_PATH_CURVE_TO:
                cairo_curve_to(cr, s[i] - dx, s[i + 1] - dy, s[i + 2] - dx, s[i + 3] - dy, s[i + 4] - dx,
                               s[i + 5] - dy);
                i += 6;
                break;
            case CAIRO_PATH_CLOSE_PATH: cairo_close_path(cr); break;
        }
    }
    cairo_set_antialias(cr, key.antialias);
    cairo_set_tolerance(cr, key.tolerance);
    if (key.stroke) {
        const cairo_matrix_t linear{key.xx, key.yx, key.xy, key.yy, 0, 0};
        cairo_set_matrix(cr, &linear);
        cairo_set_line_width(cr, key.width);
        cairo_set_miter_limit(cr, key.miter);
        cairo_set_line_cap(cr, key.cap);
        cairo_set_line_join(cr, key.join);
    } else {
        cairo_set_fill_rule(cr, key.rule);
    }
    double x1, y1, x2, y2;
    if (key.stroke) cairo_stroke_extents(cr, &x1, &y1, &x2, &y2);
    else cairo_fill_extents(cr, &x1, &y1, &x2, &y2);
    // Strokes measure in their user space: the box round its corners on the device.
    double xs[4] = {x1, x2, x1, x2}, ys[4] = {y1, y1, y2, y2};
    kept.x1 = kept.y1 = 1e300, kept.x2 = kept.y2 = -1e300;
    for (int i = 0; i < 4; ++i) {
        cairo_user_to_device(cr, &xs[i], &ys[i]);
        kept.x1 = std::min(kept.x1, xs[i] + dx), kept.y1 = std::min(kept.y1, ys[i] + dy);
        kept.x2 = std::max(kept.x2, xs[i] + dx), kept.y2 = std::max(kept.y2, ys[i] + dy);
    }
    if (key.stroke) cairo_stroke(cr);
    else cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(kept.mask);
    kept.maskImage = pixman_image_create_bits(PIXMAN_a8, width, height,
                                              reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(kept.mask)),
                                              cairo_image_surface_get_stride(kept.mask));
}

// The kept shape for the key, drawn and kept when it is new; null when too large.
const KeptShape* keptShape(ShapeKey&& key, double x1, double y1, double x2, double y2) {
    auto found = std::find_if(keptShapes.begin(), keptShapes.end(), [&](const KeptShape& k) { return k.key == key; });
    if (found != keptShapes.end()) {
        std::rotate(keptShapes.begin(), found, found + 1);
        return &keptShapes.front();
    }
    const double reach = reachOf(key);
    const int left = static_cast<int>(std::floor(x1 - reach)), top = static_cast<int>(std::floor(y1 - reach));
    const int right = static_cast<int>(std::ceil(x2 + reach)), bottom = static_cast<int>(std::ceil(y2 + reach));
    if (double(right - left) * double(bottom - top) > kMaxMaskArea) return nullptr;
    KeptShape made;
    made.x = left, made.y = top;
    made.key = std::move(key);
    drawMask(made, right - left, bottom - top);
    if (keptShapes.size() == kKeptShapes) keptShapes.pop_back();
    keptShapes.insert(keptShapes.begin(), std::move(made));
    return &keptShapes.front();
}

// The premultiplied pixel Cairo composes a solid colour as (what it paints it as), for the
// last few colours.
std::uint32_t solidPixel(double r, double g, double b, double a) {
    struct Kept {
        double r = -1, g = -1, b = -1, a = -1;
        std::uint32_t pixel = 0;
    };
    thread_local std::array<Kept, 16> kept;
    thread_local std::size_t next = 0;
    for (const Kept& k : kept)
        if (k.r == r && k.g == g && k.b == b && k.a == a) return k.pixel;
    std::uint32_t pixel = 0;
    cairo_surface_t* probe = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(&pixel),
                                                                 CAIRO_FORMAT_ARGB32, 1, 1, 4);
    cairo_t* cr = cairo_create(probe);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, r, g, b, a);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(probe);
    cairo_surface_destroy(probe);
    kept[next] = {r, g, b, a, pixel};
    next = (next + 1) % kept.size();
    return pixel;
}

// Composes a solid source through the mask placed at (x, y) straight onto the target's
// pixels inside the clip box, as Cairo would (over, through an 8-bit mask), without the
// cost of a Cairo operation. False when the source or target is of another kind.
bool composeSolid(cairo_t* cr, const KeptShape& kept, int x, int y, const Rect& clipBox) {
    double r, g, b, a;
    if (cairo_pattern_get_rgba(cairo_get_source(cr), &r, &g, &b, &a) != CAIRO_STATUS_SUCCESS) return false;
    cairo_surface_t* target = cairo_get_group_target(cr);
    double dx, dy;
    cairo_surface_get_device_offset(target, &dx, &dy);
    if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE || dx != 0 || dy != 0 ||
        cairo_image_surface_get_format(target) != CAIRO_FORMAT_ARGB32)
        return false;
    const int width = cairo_image_surface_get_width(target), height = cairo_image_surface_get_height(target);
    const int left = std::max({x, clipBox.left, 0}), top = std::max({y, clipBox.top, 0});
    const int right = std::min({x + cairo_image_surface_get_width(kept.mask), clipBox.right, width});
    const int bottom = std::min({y + cairo_image_surface_get_height(kept.mask), clipBox.bottom, height});
    if (right <= left || bottom <= top) return true;
    const std::uint32_t pixel = solidPixel(r, g, b, a);
    cairo_surface_flush(target);
    const auto wide = [pixel](int shift) { return std::uint16_t(((pixel >> shift) & 0xFF) * 0x101); };
    const pixman_color_t colour{wide(16), wide(8), wide(0), wide(24)};
    pixman_image_t* source = pixman_image_create_solid_fill(&colour);
    pixman_image_t* pixels = pixman_image_create_bits(
        PIXMAN_a8r8g8b8, width, height, reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(target)),
        cairo_image_surface_get_stride(target));
    pixman_image_composite32(PIXMAN_OP_OVER, source, kept.maskImage, pixels, 0, 0, left - x, top - y, left, top,
                             right - left, bottom - top);
    pixman_image_unref(pixels);
    pixman_image_unref(source);
    cairo_surface_mark_dirty_rectangle(target, left, top, right - left, bottom - top);
    return true;
}

// Cairo lays an opaque colour over pixels by its own rounding, which composing through a
// mask matches only mostly (a level apart on some edge pixels): such fills are drawn
// directly.
bool opaqueColour(cairo_t* cr) {
    double r, g, b, a;
    return cairo_pattern_get_rgba(cairo_get_source(cr), &r, &g, &b, &a) == CAIRO_STATUS_SUCCESS && a >= 1.0;
}

// A path read into a key: its points relative to the whole pixel of its first point.
struct ReadShape {
    double ox = 0, oy = 0;  // that whole pixel
    double x1 = 1e300, y1 = 1e300, x2 = -1e300, y2 = -1e300;
    bool usable = false;
};

// Reads the path (device space) into the key; not usable when empty or beyond Cairo's
// coordinates.
ReadShape readShape(const cairo_path_t* path, ShapeKey& key) {
    ReadShape r;
    if (path->status != CAIRO_STATUS_SUCCESS || path->num_data == 0) return r;
    bool first = true, finite = true;
    for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
        const cairo_path_data_t& header = path->data[i];
        key.shape.push_back(header.header.type);
        for (int j = 1; j < header.header.length; ++j) {
            const double x = path->data[i + j].point.x, y = path->data[i + j].point.y;
            finite = finite && std::fabs(x) < 1e6 && std::fabs(y) < 1e6;
            if (first) r.ox = std::floor(x), r.oy = std::floor(y), first = false;
            key.shape.push_back(x - r.ox);
            key.shape.push_back(y - r.oy);
            r.x1 = std::min(r.x1, x - r.ox), r.y1 = std::min(r.y1, y - r.oy);
            r.x2 = std::max(r.x2, x - r.ox), r.y2 = std::max(r.y2, y - r.oy);
        }
    }
    r.usable = !first && finite;
    return r;
}

}  // namespace

bool paintThroughKeptCoverage(cairo_t* cr, bool stroke, const Rect* clipBox) {
    if (!clipBox || cairo_get_operator(cr) != CAIRO_OPERATOR_OVER || (stroke && cairo_get_dash_count(cr) > 0) ||
        opaqueColour(cr))
        return false;
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    cairo_identity_matrix(cr);
    cairo_path_t* path = cairo_copy_path(cr);  // in device space, as Cairo keeps it
    ShapeKey key = keyOf(cr, stroke, ctm);
    const ReadShape shape = readShape(path, key);
    cairo_path_destroy(path);
    const double ox = shape.ox, oy = shape.oy;
    const KeptShape* kept =
        shape.usable ? keptShape(std::move(key), shape.x1, shape.y1, shape.x2, shape.y2) : nullptr;
    // Cairo fills a polygon that crosses the clip's edge clipped to it, which may shade the
    // pixels along the edge a little differently: such shapes are drawn directly.
    const bool inside = kept && ox + kept->x1 >= clipBox->left && oy + kept->y1 >= clipBox->top &&
                        ox + kept->x2 <= clipBox->right && oy + kept->y2 <= clipBox->bottom;
    if (!inside) {
        cairo_set_matrix(cr, &ctm);
        return false;
    }
    cairo_new_path(cr);
    const int x = static_cast<int>(ox) + kept->x, y = static_cast<int>(oy) + kept->y;
    if (!composeSolid(cr, *kept, x, y, *clipBox)) cairo_mask_surface(cr, kept->mask, x, y);
    cairo_set_matrix(cr, &ctm);
    return true;
}

}  // namespace platform
