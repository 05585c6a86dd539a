// The Cairo context of one drawing call, and how pens and brushes become Cairo state.
#include "platform/gdiplus/DrawPass.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "platform/gdi/fresh_pages.h"
#include "platform/gdi/gdi.h"
#include "platform/gdiplus/coverage.h"

namespace platform {

namespace {

// Keeps rectangles inside what Cairo's fixed-point coordinates hold.
void addClipRect(cairo_t* cr, Rect r, int width, int height) {
    r.left = std::max(r.left, 0), r.top = std::max(r.top, 0);
    r.right = std::min(r.right, width), r.bottom = std::min(r.bottom, height);
    if (r.empty()) return;
    cairo_rectangle(cr, r.left, r.top, r.width(), r.height());
}

void clipToRects(cairo_t* cr, const std::vector<Rect>& rects, int width, int height) {
    cairo_new_path(cr);
    for (Rect r : rects) addClipRect(cr, r, width, height);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_clip(cr);  // an empty path clips everything away
}

cairo_extend_t extendFor(WrapMode wrap) {
    switch (wrap) {
        case WrapMode::Tile: return CAIRO_EXTEND_REPEAT;
        case WrapMode::Clamp: return CAIRO_EXTEND_NONE;
        default: return CAIRO_EXTEND_REFLECT;
    }
}

void addStop(cairo_pattern_t* pattern, double offset, Argb c) {
    cairo_pattern_add_color_stop_rgba(pattern, offset, c.r() / 255.0, c.g() / 255.0, c.b() / 255.0, c.a() / 255.0);
}

Argb mix(Argb a, Argb b, double t) {
    auto channel = [t](int x, int y) { return std::uint32_t(std::lround(x + (y - x) * t)); };
    return Argb((channel(a.a(), b.a()) << 24) | (channel(a.r(), b.r()) << 16) | (channel(a.g(), b.g()) << 8) |
                channel(a.b(), b.b()));
}

cairo_pattern_t* makeLinearPattern(const GpBrush& brush) {
    cairo_pattern_t* pattern =
        cairo_pattern_create_linear(brush.point1.x, brush.point1.y, brush.point2.x, brush.point2.y);
    const auto& positions = brush.blendPositions;
    if (!brush.presetColors.empty()) {
        for (std::size_t i = 0; i < positions.size(); ++i) addStop(pattern, positions[i], brush.presetColors[i]);
    } else if (!brush.blendFactors.empty()) {
        for (std::size_t i = 0; i < positions.size(); ++i)
            addStop(pattern, positions[i], mix(brush.colors[0], brush.colors[1], brush.blendFactors[i]));
    } else {
        addStop(pattern, 0, brush.colors[0]);
        addStop(pattern, 1, brush.colors[1]);
    }
    cairo_pattern_set_extend(pattern, extendFor(brush.wrap));
    cairo_matrix_t toPattern = brush.transform;
    if (cairo_matrix_invert(&toPattern) == CAIRO_STATUS_SUCCESS) cairo_pattern_set_matrix(pattern, &toPattern);
    return pattern;
}

cairo_pattern_t* makeTexturePattern(const GpBrush& brush) {
    const Surface& t = brush.texture;
    cairo_surface_t* image = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(t.pixels.data())), CAIRO_FORMAT_ARGB32, t.width,
        t.height, t.width * 4);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(image);
    cairo_surface_destroy(image);  // the pattern holds it; the pixels live in the brush
    cairo_pattern_set_extend(pattern, extendFor(brush.wrap));
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
    cairo_matrix_t toPattern = brush.transform;
    if (cairo_matrix_invert(&toPattern) == CAIRO_STATUS_SUCCESS) cairo_pattern_set_matrix(pattern, &toPattern);
    return pattern;
}

}  // namespace

void setColorSource(cairo_t* cr, Argb c) {
    cairo_set_source_rgba(cr, c.r() / 255.0, c.g() / 255.0, c.b() / 255.0, c.a() / 255.0);
}

// The context a graphics keeps between its drawing calls: made on the pixels behind it, with
// the DC's clip, the graphics' clip and the DC's origin, and saved in that state, which
// each call restores. Creating a Cairo surface and context and clipping them costs more
// than most of the small fills and outlines of a control's paint.
struct KeptContext {
    const std::uint32_t* pixels = nullptr;
    int width = 0, height = 0;
    Point origin;
    bool dcClipped = false;
    std::vector<Rect> dcRects;
    std::optional<Region> clip;
    std::optional<Region> area;  // what the two clips leave, in device pixels; none when neither clips
    std::optional<Rect> clipBox;
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    bool inUse = false;  // a call that draws while another is drawing makes its own
    bool pagesAsked = false;  // whether the pixels' pages were asked about (prepareToCover)

    ~KeptContext() {
        if (cr) cairo_destroy(cr);
        if (surface) cairo_surface_destroy(surface);
    }
    bool onPixelsOf(const Surface& target) const {
        return pixels == target.pixels.data() && width == target.width && height == target.height;
    }
    bool fits(const Surface& target, Point at, bool dcClip, const std::vector<Rect>& dcClipRects,
              const std::optional<Region>& graphicsClip) const {
        if (!onPixelsOf(target)) return false;
        if (origin.x != at.x || origin.y != at.y || dcClipped != dcClip || dcRects != dcClipRects) return false;
        if (clip.has_value() != graphicsClip.has_value()) return false;
        return !clip || clip->equals(*graphicsClip);
    }
};

void KeptContextDeleter::operator()(KeptContext* kept) const { delete kept; }

namespace {

// The pixels the DC's clip and the graphics' clip both leave, in device pixels; none when
// neither clips. Cairo is given the two as one region: Cairo 1.16, given two clips of
// several rectangles each one after the other, draws outside both.
std::optional<Region> clipArea(bool dcClipped, const std::vector<Rect>& dcRects, const std::optional<Region>& clip,
                               Point origin) {
    std::optional<Region> area;
    if (dcClipped) area = Region::fromRects(dcRects);
    if (clip) {
        Region moved(*clip);
        moved.translate(origin.x, origin.y);
        if (area) area->intersect(moved);
        else area = std::move(moved);
    }
    return area;
}

// Puts the clip and the origin in place on a context in its base state.
void placeClip(cairo_t* cr, const std::optional<Region>& area, Point origin, int width, int height) {
    cairo_reset_clip(cr);
    cairo_identity_matrix(cr);
    if (area) clipToRects(cr, area->rects(), width, height);
    cairo_translate(cr, origin.x, origin.y);
}

// A context on the target's pixels with the clip and origin in place.
cairo_t* createContext(cairo_surface_t* surface, const std::optional<Region>& area, Point origin, int width,
                       int height) {
    cairo_t* cr = cairo_create(surface);
    placeClip(cr, area, origin, width, height);
    return cr;
}

Rect intersection(Rect a, Rect b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

// The one rectangle of the target that the clip area leaves, in device pixels; none when it
// leaves another shape.
std::optional<Rect> clipBoxOf(const std::optional<Region>& area, int width, int height) {
    const Rect box{0, 0, width, height};
    if (!area) return box;
    if (area->type() == COMPLEXREGION) return std::nullopt;
    return area->empty() ? Rect{} : intersection(box, area->extents());
}

cairo_surface_t* surfaceOn(Surface& target) {
    return cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(target.pixels.data()),
                                               CAIRO_FORMAT_ARGB32, target.width, target.height, target.width * 4);
}

}  // namespace

DrawPass::DrawPass(GpGraphics* graphics) : graphics_(graphics) {
    Surface* target = nullptr;
    Point origin;
    if (graphics->image) target = &graphics->image->pixels;
    else target = GetDCSurface(graphics->dc, &origin);
    if (!target || target->empty()) return;
    const int width = target->width, height = target->height;
    std::vector<Rect> dcRects;
    const bool dcClipped = !graphics->image && GetDCClipRects(graphics->dc, dcRects);
    const GraphicsSettings& s = graphics->settings;
    KeptContext* kept = graphics->kept.get();
    if (kept && kept->inUse) {
        ownArea_ = clipArea(dcClipped, dcRects, s.clip, origin);
        surface_ = surfaceOn(*target);
        cr_ = createContext(surface_, ownArea_, origin, width, height);
        clipBox_ = clipBoxOf(ownArea_, width, height);
        if (ownArea_) area_ = &*ownArea_;
    } else {
        const bool fits = kept && kept->fits(*target, origin, dcClipped, dcRects, s.clip);
        if (kept && kept->onPixelsOf(*target)) {
            // The pixels may have been drawn on outside Cairo since the last call.
            cairo_surface_mark_dirty(kept->surface);
            cairo_restore(kept->cr);
            cairo_new_path(kept->cr);
        } else {
            graphics->kept.reset(kept = new KeptContext);
            kept->pixels = target->pixels.data();
            kept->width = width, kept->height = height;
            kept->surface = surfaceOn(*target);
            kept->cr = cairo_create(kept->surface);
        }
        if (!fits) {
            // A painter sets a clip for each row it draws: the context on the same pixels
            // takes the new clips and origin instead of being made again.
            kept->origin = origin;
            kept->dcClipped = dcClipped, kept->dcRects = std::move(dcRects), kept->clip = s.clip;
            kept->area = clipArea(kept->dcClipped, kept->dcRects, kept->clip, origin);
            placeClip(kept->cr, kept->area, origin, width, height);
            kept->clipBox = clipBoxOf(kept->area, width, height);
        }
        clipBox_ = kept->clipBox;
        if (kept->area) area_ = &*kept->area;
        cairo_save(kept->cr);
        kept->inUse = true;
        kept_ = kept;
        surface_ = kept->surface;
        cr_ = kept->cr;
    }
    cairo_get_matrix(cr_, &base_);
    cairo_set_antialias(cr_, isAntialiased(s.smoothing) ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    cairo_set_operator(cr_, s.compositing == CompositingMode::SourceCopy ? CAIRO_OPERATOR_SOURCE
                                                                         : CAIRO_OPERATOR_OVER);
}

DrawPass::~DrawPass() {
    if (kept_) {
        cairo_surface_flush(surface_);
        kept_->inUse = false;
        return;
    }
    if (cr_) cairo_destroy(cr_);
    if (surface_) {
        cairo_surface_flush(surface_);
        cairo_surface_destroy(surface_);
    }
}

bool DrawPass::pixelShift() const { return !isHalfPixelOffset(graphics_->settings.pixelOffset); }

void DrawPass::useDevice() { cairo_set_matrix(cr_, &base_); }

cairo_matrix_t DrawPass::worldToDevice(bool shifted) const {
    cairo_matrix_t m = graphics_->settings.world;
    if (shifted) {
        m.x0 += 0.5;
        m.y0 += 0.5;
    }
    return m;
}

void DrawPass::useWorld(bool shifted) {
    cairo_matrix_t m = worldToDevice(shifted);
    cairo_matrix_t full;
    cairo_matrix_multiply(&full, &m, &base_);
    cairo_set_matrix(cr_, &full);
}

void DrawPass::setBrushSource(const GpBrush& brush) {
    switch (brush.type) {
        case BrushType::SolidColor: setColorSource(cr_, brush.color); return;
        case BrushType::HatchFill: {
            // Hatches are aligned to the device, whatever the world transform.
            useDevice();
            cairo_pattern_t* pattern = makeHatchPattern(brush);
            cairo_set_source(cr_, pattern);
            cairo_pattern_destroy(pattern);
            return;
        }
        case BrushType::TextureFill:
        case BrushType::LinearGradient: {
            useWorld(false);
            cairo_pattern_t* pattern =
                brush.type == BrushType::TextureFill ? makeTexturePattern(brush) : makeLinearPattern(brush);
            cairo_set_source(cr_, pattern);
            cairo_pattern_destroy(pattern);
            return;
        }
        case BrushType::PathGradient: {
            double x1, y1, x2, y2;
            useDevice();
            cairo_clip_extents(cr_, &x1, &y1, &x2, &y2);
            // The gradient covers only its own boundary: limit the pixels computed to it.
            cairo_matrix_t toDevice = worldToDevice(pixelShift());
            double bx1 = 1e9, by1 = 1e9, bx2 = -1e9, by2 = -1e9;
            for (PointF p : brush.boundary) {
                const PointF d = transformPoint(toDevice, transformPoint(brush.transform, p));
                bx1 = std::min<double>(bx1, d.x), by1 = std::min<double>(by1, d.y);
                bx2 = std::max<double>(bx2, d.x), by2 = std::max<double>(by2, d.y);
            }
            const int left = toPixel(std::floor(std::max(x1, bx1))), top = toPixel(std::floor(std::max(y1, by1)));
            const int right = toPixel(std::ceil(std::min(x2, bx2))), bottom = toPixel(std::ceil(std::min(y2, by2)));
            if (right <= left || bottom <= top) {
                cairo_set_source_rgba(cr_, 0, 0, 0, 0);
                return;
            }
            cairo_matrix_t deviceToBrush;
            cairo_matrix_multiply(&deviceToBrush, &brush.transform, &toDevice);
            cairo_matrix_invert(&deviceToBrush);
            cairo_surface_t* image = renderPathGradient(brush, deviceToBrush, left, top, right - left, bottom - top);
            cairo_set_source_surface(cr_, image, left, top);
            cairo_surface_destroy(image);
            return;
        }
    }
}

namespace {

bool allOpaque(const Surface& image) {
    std::uint32_t alphaAnd = 0xFF000000u;
    for (std::uint32_t p : image.pixels) alphaAnd &= p;
    return alphaAnd == 0xFF000000u;
}

}  // namespace

void DrawPass::prepareToCover(bool outline, const Surface* image) {
    const int width = cairo_image_surface_get_width(surface_), height = cairo_image_surface_get_height(surface_);
    const std::size_t bytes = static_cast<std::size_t>(cairo_image_surface_get_stride(surface_)) * height;
    // Asked once for each kept context: a question costs a system call, and a target drawn
    // on whole once has its pages.
    if (!kept_ || kept_->pagesAsked || !clipBox_ || !(*clipBox_ == Rect{0, 0, width, height})) return;
    double red = 0, green = 0, blue = 0, alpha = 0;
    const bool colour = cairo_pattern_get_rgba(cairo_get_source(cr_), &red, &green, &blue, &alpha) == CAIRO_STATUS_SUCCESS;
    const bool source = cairo_get_operator(cr_) == CAIRO_OPERATOR_SOURCE;
    if (!source && (colour ? alpha <= 0 : image == nullptr)) return;
    // A closed outline that spans the picture crosses every row, and a page holds a whole
    // row's length of pixels, so every page gets some of them; a dashed one leaves gaps.
    if (outline && (bytes / height > pageBytes() || cairo_get_dash_count(cr_) > 0)) return;
    cairo_matrix_t m;
    cairo_get_matrix(cr_, &m);
    if (m.xy != 0 || m.yx != 0) return;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cairo_path_extents(cr_, &x1, &y1, &x2, &y2);
    cairo_user_to_device(cr_, &x1, &y1);
    cairo_user_to_device(cr_, &x2, &y2);
    // Within a pixel of each edge: at most a row or a column left, whose pages are the
    // neighbours' of written ones.
    const double reach = 1 + (outline ? cairo_get_line_width(cr_) / 2 * std::max(std::fabs(m.xx), std::fabs(m.yy)) : 0);
    if (std::min(x1, x2) > reach || std::min(y1, y2) > reach || std::max(x1, x2) < width - reach ||
        std::max(y1, y2) < height - reach)
        return;
    kept_->pagesAsked = true;
    unsigned char* pixels = cairo_image_surface_get_data(surface_);
    // Only now the picture is read through: a target drawn on before stops at the page check.
    if (mostlyAbsent(pixels, bytes) && (source || colour || allOpaque(*image))) prepareForWriting(pixels, bytes);
}

namespace {

// Whether one rectangle of the region holds the whole of `r`: Cairo then draws through the
// region as it draws without it.
bool withinOneRectangle(const Region& region, const Rect& r) {
    int count = 0;
    const pixman_box32_t* boxes = pixman_region32_rectangles(const_cast<pixman_region32_t*>(region.raw()), &count);
    for (int i = 0; i < count; ++i)
        if (boxes[i].x1 <= r.left && boxes[i].y1 <= r.top && boxes[i].x2 >= r.right && boxes[i].y2 >= r.bottom)
            return true;
    return false;
}

// Whether the current path, on the device, is of lines along the pixel rows and columns
// only: without anti-aliasing Cairo fills such a shape as boxes, which a clip cuts at whole
// pixels (smoothed, a box's edge pixels may come out a level apart).
bool alongPixelAxes(cairo_t* cr) {
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    cairo_identity_matrix(cr);
    cairo_path_t* path = cairo_copy_path(cr);
    cairo_set_matrix(cr, &ctm);
    bool straight = path->status == CAIRO_STATUS_SUCCESS;
    double x = 0, y = 0, startX = 0, startY = 0;
    for (int i = 0; straight && i < path->num_data; i += path->data[i].header.length) {
        const cairo_path_data_t* d = &path->data[i];
        switch (d->header.type) {
            case CAIRO_PATH_MOVE_TO: startX = x = d[1].point.x, startY = y = d[1].point.y; break;
            case CAIRO_PATH_LINE_TO:
                straight = d[1].point.x == x || d[1].point.y == y;
                x = d[1].point.x, y = d[1].point.y;
                break;
            case CAIRO_PATH_CLOSE_PATH:
                straight = startX == x || startY == y;
                x = startX, y = startY;
                break;
            default: straight = false; break;
        }
    }
    cairo_path_destroy(path);
    return straight;
}

}  // namespace

Rect DrawPass::reachOnDevice(bool outline) const {
    cairo_matrix_t ctm;
    cairo_get_matrix(cr_, &ctm);
    cairo_identity_matrix(cr_);
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cairo_path_extents(cr_, &x1, &y1, &x2, &y2);
    cairo_set_matrix(cr_, &ctm);
    // Beyond its points a stroke reaches at most a mitred join out (Cairo measures its
    // extents by the same bound), the pen transformed at most by the sum of the squares.
    double reach = 1;
    if (outline) {
        const double scale = std::sqrt(ctm.xx * ctm.xx + ctm.yx * ctm.yx + ctm.xy * ctm.xy + ctm.yy * ctm.yy);
        reach += cairo_get_line_width(cr_) * std::max(M_SQRT2 * cairo_get_miter_limit(cr_), 1.0) * scale;
    }
    const double width = cairo_image_surface_get_width(surface_), height = cairo_image_surface_get_height(surface_);
    const auto within = [](double v, double limit) { return toPixel(std::clamp(v, 0.0, limit)); };
    return {within(std::floor(x1 - reach), width), within(std::floor(y1 - reach), height),
            within(std::ceil(x2 + reach), width), within(std::ceil(y2 + reach), height)};
}

void DrawPass::cover(bool outline) {
    const auto draw = [this, outline] { outline ? cairo_stroke(cr_) : cairo_fill(cr_); };
    const bool boxes = !outline && cairo_get_antialias(cr_) == CAIRO_ANTIALIAS_NONE && alongPixelAxes(cr_);
    const Rect reach = area_ && !boxes ? reachOnDevice(outline) : Rect{};
    if (reach.empty() || withinOneRectangle(*area_, reach)) {
        draw();
        return;
    }
    // Cairo draws through a clip by other steps than without one, and not only by a rounding:
    // it cuts a shape drawn without anti-aliasing to the clip's rectangles before scan
    // converting it (which moves whole pixels on its edge), composes a picture rectangle by
    // rectangle (each rounding the sample positions by its own offset), leaves out dashes of a
    // smoothed outline that a clip's edge comes near, and fills a smoothed polygon that crosses
    // several of the clip's rectangles with other coverage. So the shape is drawn as it is
    // drawn unclipped, over its reach only, and the pixels of the reach outside the clips put
    // back: the clipped drawing is the unclipped one cut to the clips, so a repaint of a part
    // shows what a whole paint shows there.
    Region outside(reach);
    outside.subtract(*area_);
    thread_local std::vector<std::uint32_t> kept;
    kept.clear();
    cairo_surface_flush(surface_);
    auto* pixels = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface_));
    const int stride = cairo_image_surface_get_stride(surface_) / 4;
    const std::vector<Rect> rects = outside.rects();
    for (const Rect& r : rects)
        for (int y = r.top; y < r.bottom; ++y) {
            const std::uint32_t* row = pixels + std::ptrdiff_t(y) * stride;
            kept.insert(kept.end(), row + r.left, row + r.right);
        }
    cairo_save(cr_);
    cairo_reset_clip(cr_);
    draw();
    cairo_restore(cr_);
    cairo_surface_flush(surface_);
    const std::uint32_t* from = kept.data();
    for (const Rect& r : rects)
        for (int y = r.top; y < r.bottom; ++y, from += r.width())
            std::copy_n(from, r.width(), pixels + std::ptrdiff_t(y) * stride + r.left);
    cairo_surface_mark_dirty_rectangle(surface_, reach.left, reach.top, reach.width(), reach.height());
}

void DrawPass::strokeWithPen(const GpPen& pen, bool curved) {
    if (pen.brush) setBrushSource(*pen.brush);
    else setColorSource(cr_, pen.color);
    // A world-unit pen scales with the transform; a pixel pen does not. Anything
    // thinner than a pixel is drawn one pixel wide, as GDI+ draws it.
    const cairo_matrix_t& w = graphics_->settings.world;
    const double scale = std::sqrt(std::fabs(w.xx * w.yy - w.xy * w.yx));
    const double unitScale = unitToPixels(pen.unit);
    const double deviceWidth = pen.unit == GpUnit::World ? pen.width * scale : pen.width * unitScale;
    const bool inDevice = pen.unit != GpUnit::World || deviceWidth < 1;
    const double width = inDevice ? std::max(deviceWidth, 1.0) : pen.width;
    if (inDevice) cairo_identity_matrix(cr_);
    else useWorld(false);
    cairo_set_line_width(cr_, width);
    auto capOf = [](LineCap cap) {
        switch (cap) {
            case LineCap::Square: case LineCap::SquareAnchor: return CAIRO_LINE_CAP_SQUARE;
            case LineCap::Round: case LineCap::RoundAnchor: return CAIRO_LINE_CAP_ROUND;
            default: return CAIRO_LINE_CAP_BUTT;
        }
    };
    cairo_set_line_cap(cr_, capOf(pen.startCap == pen.endCap ? pen.startCap : pen.endCap));
    switch (pen.join) {
        case LineJoin::Bevel: cairo_set_line_join(cr_, CAIRO_LINE_JOIN_BEVEL); break;
        case LineJoin::Round: cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND); break;
        default: cairo_set_line_join(cr_, CAIRO_LINE_JOIN_MITER); break;
    }
    cairo_set_miter_limit(cr_, pen.miterLimit);
    if (pen.dash != DashStyle::Solid && !pen.dashArray.empty()) {
        std::vector<double> dashes;
        for (float d : pen.dashArray) dashes.push_back(std::max(d * width, 0.01));
        cairo_set_dash(cr_, dashes.data(), int(dashes.size()), pen.dashOffset * width);
    }
    prepareToCover(true);
    if (!curved || !paintThroughKeptCoverage(cr_, true, clipBox())) cover(true);
}

}  // namespace platform
