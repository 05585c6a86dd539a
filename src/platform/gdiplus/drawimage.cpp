// Drawing images: a source rectangle mapped onto a destination parallelogram. Images
// are not shifted by the pixel offset, so an unscaled image at an integer point lands
// on the pixels exactly.
#include <algorithm>
#include <cmath>

#include "platform/gdi/blend.h"
#include "platform/gdi/gdi.h"
#include "platform/gdiplus/DrawPass.h"
#include "platform/kernel/cpu.h"
#include "platform/gdiplus/graphics.h"
#include "platform/gdiplus/image.h"

namespace platform {

namespace {

// Reduces the interpolation modes to three Cairo filters. Bicubic and the high-quality modes share
// the best one, and any value not listed falls to GOOD. drawSurface asks for this only when the
// final matrix is not pixel-exact; otherwise it takes NEAREST whatever the mode.
cairo_filter_t filterFor(InterpolationMode mode) {
    switch (mode) {
        case InterpolationMode::NearestNeighbor: return CAIRO_FILTER_NEAREST;
        case InterpolationMode::HighQualityBicubic:
        case InterpolationMode::HighQualityBilinear:
        case InterpolationMode::HighQuality:
        case InterpolationMode::Bicubic: return CAIRO_FILTER_BEST;
        default: return CAIRO_FILTER_GOOD;
    }
}

// True when the matrix is a pure shift by whole pixels. The scale and shear terms are compared
// exactly, while the shift may be off by less than a millionth, so that rounding left by the
// matrix arithmetic does not count: a shift of 12.0000001 passes and one of 12.5 does not.
bool isPixelExact(const cairo_matrix_t& m) {
    auto whole = [](double v) { return std::fabs(v - std::round(v)) < 1e-6; };
    return m.xx == 1 && m.yy == 1 && m.xy == 0 && m.yx == 0 && whole(m.x0) && whole(m.y0);
}

// Copies a rectangle of pixels (inside the surface) so that scaling never samples
// the neighbours of the source rectangle (frames of a strip, cells of a nine-grid).
Surface copyArea(const Surface& source, Rect r) {
    // The rectangle must lie inside the source, since the row pointers are not checked here;
    // drawSurface clamps it to the picture first.
    Surface out(r.width(), r.height());
    for (int y = 0; y < r.height(); ++y) std::copy_n(source.row(r.top + y) + r.left, r.width(), out.row(y));
    return out;
}

// Copies the rectangle into the thread's scratch surface, which is kept between draws:
// an image drawn with colour adjustments gets no fresh, zero-filled picture each time.
Surface& scratchCopyOfArea(const Surface& source, Rect r) {
    // One surface per thread, so the reference returned is good until the next call on the same
    // thread, which overwrites it. drawImageCore uses it up within a single draw.
    thread_local Surface scratch;
    scratch.width = r.width();
    scratch.height = r.height();
    // Clearing keeps the allocated memory, and the rows are then appended, so pixels are written
    // once instead of being zeroed first. Width and height are set by hand and must match the
    // number of pixels appended.
    scratch.pixels.clear();
    for (int y = 0; y < r.height(); ++y) {
        const std::uint32_t* row = source.row(r.top + y) + r.left;
        scratch.pixels.insert(scratch.pixels.end(), row, row + r.width());
    }
    return scratch;
}

// The common route of the image calls. It checks the arguments, converts the source rectangle to
// pixels and decides whether drawSurface can read the image's own pixels or needs a copy. The
// three points are the destinations of the source's top left, top right and bottom left corners;
// the fourth follows from them.
GpStatus drawImageCore(GpGraphics* graphics, GpImage* image, const PointF* p, RectF source, GpUnit unit,
                       const GpImageAttributes* attributes) {
    if (!graphics || !image || !p) return GpStatus::InvalidParameter;
    if (int(unit) < 0 || int(unit) > int(GpUnit::Millimeter)) return GpStatus::InvalidParameter;
    const double scale = unitToPixels(unit);
    source = {float(source.x * scale), float(source.y * scale), float(source.w * scale), float(source.h * scale)};
    // Without adjustments, and with another target than the image itself, the pixels are read
    // where they are and nothing is copied here.
    if (!attributes && graphics->image != image) return drawSurface(graphics, image->pixels, p, source);
    // Colour adjustments work on the pixels the draw reads (and drawing an image onto
    // itself reads a copy).
    const double x0 = std::min(source.x, source.x + source.w), x1 = std::max(source.x, source.x + source.w);
    // Width and height may be negative, which mirrors the picture, so the edges are sorted before
    // the area is formed.
    const double y0 = std::min(source.y, source.y + source.h), y1 = std::max(source.y, source.y + source.h);
    // Rounded outwards to whole pixels and cut to the image. A source from 2.5 to 5.5 needs
    // columns 2 up to 6, so that the partly covered pixels are in the copy as well.
    Rect area{std::max(0, toPixel(std::floor(x0))), std::max(0, toPixel(std::floor(y0))),
              std::min(image->width(), toPixel(std::ceil(x1))), std::min(image->height(), toPixel(std::ceil(y1)))};
    if (area.empty()) return GpStatus::Ok;
    Surface& pixels = scratchCopyOfArea(image->pixels, area);
    // The adjustments overwrite the pixels they are given, so they must run on the scratch copy;
    // on image->pixels they would change the image for good.
    if (attributes) applyImageAttributesInPlace(attributes, pixels);
    // The copy starts at area.left, so the source moves with it: 2.5 becomes 0.5 when the area
    // starts at 2. A source starting at -2 has area.left 0 and stays at -2; drawSurface cuts that
    // part off later without disturbing the scale.
    source.x -= float(area.left);
    source.y -= float(area.top);
    return drawSurface(graphics, pixels, p, source);
}

GpStatus drawImageRect(GpGraphics* graphics, GpImage* image, RectF dest, RectF source, GpUnit unit,
                       const GpImageAttributes* attributes) {
    // Top right and bottom left are derived from the signed size, so a negative width mirrors: x
    // 50 and width -20 give the points 50 and 30, and the matrix in drawSurface gets a negative
    // xx.
    const PointF p[3] = {{dest.x, dest.y}, {dest.x + dest.w, dest.y}, {dest.x, dest.y + dest.h}};
    return drawImageCore(graphics, image, p, source, unit, attributes);
}

// Reads the image unchecked, so each caller tests it for null beforehand.
RectF wholeImage(const GpImage* image) { return {0, 0, float(image->width()), float(image->height())}; }

// An unscaled picture at whole pixels, drawn over or copied: its pixels go straight onto
// the target, within the DC's and the graphics' clips, with no Cairo context. Cairo's
// nearest-neighbour fill of the same rectangle puts the same pixels there (pixman's OVER,
// which overPixels matches), at many times the cost for an icon. False when the draw is
// not of that kind; `inner` is the source rectangle, inside the picture.
bool drawPixelExact(GpGraphics* graphics, const Surface& pixels, const cairo_matrix_t& toWorld, const Rect& inner) {
    const GraphicsSettings& s = graphics->settings;
    // Blending over the target is done here only with AVX2; without it Cairo does the work. A
    // plain copy needs no such support and goes on.
    if (s.compositing == CompositingMode::SourceOver && !hasAvx2()) return false;
    cairo_matrix_t toDevice;
    // Cairo applies the first factor first: source pixels go to world space, then through the
    // world transform. A scaled world therefore fails the next test even if the image itself is
    // drawn at its own size.
    cairo_matrix_multiply(&toDevice, &toWorld, &s.world);
    if (!isPixelExact(toDevice)) return false;
    Point origin;
    Surface* target = graphics->image ? &graphics->image->pixels : GetDCSurface(graphics->dc, &origin);
    // Source and target sharing one pixel buffer are refused, as the loop below would read pixels
    // it had already written.
    if (!target || target->empty() || target->pixels.data() == pixels.pixels.data()) return false;
    // The whole-pixel distance from a source pixel to its target pixel, the DC's origin on its
    // surface included.
    const int dx = toPixel(std::round(toDevice.x0)) + origin.x, dy = toPixel(std::round(toDevice.y0)) + origin.y;
    // The source rectangle moved onto the target and cut to its edges, so the row pointers below
    // stay within the surface. Anything outside may leave this empty, and the loop then draws
    // nothing but the draw still counts as done.
    Region area(Rect{std::max(inner.left + dx, 0), std::max(inner.top + dy, 0),
                     std::min(inner.right + dx, target->width), std::min(inner.bottom + dy, target->height)});
    std::vector<Rect> dcRects;
    // The DC's clip applies only when the DC is the target; an image target has none.
    if (!graphics->image && GetDCClipRects(graphics->dc, dcRects)) area.intersect(Region::fromRects(dcRects));
    if (s.clip) {
        // The clip is copied before it is shifted by the origin, because the settings must keep
        // theirs unshifted for later draws.
        Region clip(*s.clip);
        clip.translate(origin.x, origin.y);
        area.intersect(clip);
    }
    const bool copy = s.compositing == CompositingMode::SourceCopy;
    for (const Rect& r : area.rects()) {
        for (int y = r.top; y < r.bottom; ++y) {
            // Goes back from target to source coordinates. With dx 10, a source starting at column
            // 4 lands at column 14; if the clip begins at 16, reading starts at column 6.
            const std::uint32_t* from = pixels.row(y - dy) + (r.left - dx);
            std::uint32_t* to = target->row(y) + r.left;
            if (copy) std::copy_n(from, r.width(), to);
            else overPixels(from, to, static_cast<std::size_t>(r.width()));
        }
    }
    return true;
}

}  // namespace

// Draws the source rectangle of a surface onto the parallelogram given by three points, either
// straight onto the target or through Cairo. An empty picture, a zero-sized source or a flat
// destination is no error: nothing is drawn and Ok is returned. The points are in world space.
GpStatus drawSurface(GpGraphics* graphics, const Surface& pixels, const PointF* p, RectF source) {
    if (pixels.empty() || source.w == 0 || source.h == 0) return GpStatus::Ok;
    // One infinite or NaN coordinate makes the whole sum infinite or NaN, so a single test covers
    // all ten numbers. Finite floats cannot overflow a double here.
    double sum = double(source.x) + source.y + source.w + source.h;
    for (int i = 0; i < 3; ++i) sum += double(p[i].x) + p[i].y;
    if (!std::isfinite(sum)) return GpStatus::Ok;  // nothing sensible to draw
    // The part of the source rectangle that lies on the image.
    const double x0 = std::max<double>(std::min(source.x, source.x + source.w), 0);
    const double x1 = std::min<double>(std::max(source.x, source.x + source.w), pixels.width);
    const double y0 = std::max<double>(std::min(source.y, source.y + source.h), 0);
    const double y1 = std::min<double>(std::max(source.y, source.y + source.h), pixels.height);
    if (x1 <= x0 || y1 <= y0) return GpStatus::Ok;
    // Source pixel space to world: the rectangle's corners go to the three points.
    cairo_matrix_t toWorld;
    // The matrix is built from the full source rectangle, not from the part on the image, so
    // cutting does not stretch the rest. A source 20 wide drawn 40 wide has xx 2; if the image is
    // only 10 wide, it fills the first 20 units.
    toWorld.xx = (p[1].x - p[0].x) / source.w;
    toWorld.yx = (p[1].y - p[0].y) / source.w;
    toWorld.xy = (p[2].x - p[0].x) / source.h;
    toWorld.yy = (p[2].y - p[0].y) / source.h;
    // Chosen so that the source's own corner lands on p[0]. With source.x 10, p[0].x 100, xx 2 and
    // no shear, x0 is 80, and source column 10 comes out at 100.
    toWorld.x0 = p[0].x - toWorld.xx * source.x - toWorld.xy * source.y;
    toWorld.y0 = p[0].y - toWorld.yx * source.x - toWorld.yy * source.y;
    // cairo_matrix_invert overwrites its argument, so the test is made on a copy.
    cairo_matrix_t check = toWorld;
    if (cairo_matrix_invert(&check) != CAIRO_STATUS_SUCCESS) return GpStatus::Ok;  // a flat destination
    const auto wholeNumber = [](double v) { return v == std::floor(v); };
    // The direct route copies entire pixels, so a source with a fractional edge must go through
    // Cairo, which can cover a pixel partly.
    if (wholeNumber(x0) && wholeNumber(x1) && wholeNumber(y0) && wholeNumber(y1) &&
        drawPixelExact(graphics, pixels, toWorld, {toPixel(x0), toPixel(y0), toPixel(x1), toPixel(y1)}))
        return GpStatus::Ok;
    DrawPass pass(graphics);
    if (!pass.ok()) return GpStatus::Ok;
    cairo_t* cr = pass.cr();
    pass.useWorld(false);
    // Prepended to the matrix cr already has, so from here on paths and the source pattern are
    // given in source pixels.
    cairo_transform(cr, &toWorld);
    // Outside the source rectangle nothing is read: an inner rectangle is copied out.
    const Rect inner{toPixel(std::floor(x0)), toPixel(std::floor(y0)), toPixel(std::ceil(x1)), toPixel(std::ceil(y1))};
    // The copy is skipped when the whole picture is used, as there are no neighbours to keep out.
    const bool whole = inner == Rect{0, 0, pixels.width, pixels.height};
    Surface cut;
    if (!whole) cut = copyArea(pixels, inner);
    const Surface& drawn = whole ? pixels : cut;
    // Cairo does not copy these pixels, so drawn must outlive the surface. The cast only satisfies
    // Cairo's signature, as the surface serves purely as a source. The stride of width times four
    // relies on rows stored without gaps.
    cairo_surface_t* image = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(drawn.pixels.data())), CAIRO_FORMAT_ARGB32,
        drawn.width, drawn.height, drawn.width * 4);
    // The offset puts a cut-out back at its place, so source coordinates hold for the copy as they
    // do for the whole picture.
    cairo_set_source_surface(cr, image, inner.left, inner.top);
    cairo_pattern_t* pattern = cairo_get_source(cr);
    // Filters reach past the picture's edge; repeating the edge pixels keeps a scaled image from
    // fading into transparency there.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_matrix_t full;
    cairo_get_matrix(cr, &full);
    // Tested on the complete matrix, the world transform included. An unscaled image at whole
    // pixels is taken pixel by pixel, without the softening another filter could bring.
    cairo_pattern_set_filter(pattern, isPixelExact(full) ? CAIRO_FILTER_NEAREST
                                                         : filterFor(graphics->settings.interpolation));
    cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    pass.prepareToCover(false, &drawn);
    pass.cover(false);
    cairo_set_source_rgba(cr, 0, 0, 0, 0);  // lets go of the image before its pixels go
    cairo_surface_destroy(image);
    return GpStatus::Ok;
}

// The destination has the image's size in pixels, so the image's own scale is 1 and only the world
// transform or a fractional point keeps it from the direct copy.
GpStatus GdipDrawImage(GpGraphics* graphics, GpImage* image, REAL x, REAL y) {
    if (!image) return GpStatus::InvalidParameter;
    const RectF whole = wholeImage(image);
    return drawImageRect(graphics, image, {x, y, whole.w, whole.h}, whole, GpUnit::Pixel, nullptr);
}

GpStatus GdipDrawImageI(GpGraphics* graphics, GpImage* image, int x, int y) {
    return GdipDrawImage(graphics, image, float(x), float(y));
}

GpStatus GdipDrawImageRect(GpGraphics* graphics, GpImage* image, REAL x, REAL y, REAL width, REAL height) {
    if (!image) return GpStatus::InvalidParameter;
    return drawImageRect(graphics, image, {x, y, width, height}, wholeImage(image), GpUnit::Pixel, nullptr);
}

GpStatus GdipDrawImageRectI(GpGraphics* graphics, GpImage* image, int x, int y, int width, int height) {
    return GdipDrawImageRect(graphics, image, float(x), float(y), float(width), float(height));
}

GpStatus GdipDrawImagePoints(GpGraphics* graphics, GpImage* image, const PointF* points, int count) {
    // The image is tested here because wholeImage reads it. Exactly three points are accepted.
    if (!image || !points || count != 3) return GpStatus::InvalidParameter;
    return drawImageCore(graphics, image, points, wholeImage(image), GpUnit::Pixel, nullptr);
}

GpStatus GdipDrawImagePointsI(GpGraphics* graphics, GpImage* image, const Point* points, int count) {
    // Tested before the conversion below reads the points; the image is left to the call that
    // follows.
    if (!points || count != 3) return GpStatus::InvalidParameter;
    const PointF p[3] = {{float(points[0].x), float(points[0].y)},
                         {float(points[1].x), float(points[1].y)},
                         {float(points[2].x), float(points[2].y)}};
    return GdipDrawImagePoints(graphics, image, p, 3);
}

GpStatus GdipDrawImagePointRect(GpGraphics* graphics, GpImage* image, REAL x, REAL y, REAL srcx, REAL srcy,
                                REAL srcwidth, REAL srcheight, GpUnit srcUnit) {
    // The destination takes the source's size in pixels, while the source is passed on unconverted
    // because drawImageCore applies the same factor. With a factor of 2, a source 10 wide becomes
    // 20 pixels drawn 20 wide, so nothing is scaled.
    const double scale = unitToPixels(srcUnit);
    const RectF dest{x, y, float(srcwidth * scale), float(srcheight * scale)};
    return drawImageRect(graphics, image, dest, {srcx, srcy, srcwidth, srcheight}, srcUnit, nullptr);
}

GpStatus GdipDrawImagePointRectI(GpGraphics* graphics, GpImage* image, int x, int y, int srcx, int srcy,
                                 int srcwidth, int srcheight, GpUnit srcUnit) {
    return GdipDrawImagePointRect(graphics, image, float(x), float(y), float(srcx), float(srcy), float(srcwidth),
                                  float(srcheight), srcUnit);
}

GpStatus GdipDrawImageRectRect(GpGraphics* graphics, GpImage* image, REAL dstx, REAL dsty, REAL dstwidth,
                               REAL dstheight, REAL srcx, REAL srcy, REAL srcwidth, REAL srcheight, GpUnit srcUnit,
                               const GpImageAttributes* attributes, DrawImageAbort, void*) {
    // The abort callback and its data are accepted but not used: a draw runs to its end.
    return drawImageRect(graphics, image, {dstx, dsty, dstwidth, dstheight}, {srcx, srcy, srcwidth, srcheight},
                         srcUnit, attributes);
}

GpStatus GdipDrawImageRectRectI(GpGraphics* graphics, GpImage* image, int dstx, int dsty, int dstwidth,
                                int dstheight, int srcx, int srcy, int srcwidth, int srcheight, GpUnit srcUnit,
                                const GpImageAttributes* attributes, DrawImageAbort callback, void* callbackData) {
    return GdipDrawImageRectRect(graphics, image, float(dstx), float(dsty), float(dstwidth), float(dstheight),
                                 float(srcx), float(srcy), float(srcwidth), float(srcheight), srcUnit, attributes,
                                 callback, callbackData);
}

GpStatus GdipDrawImagePointsRect(GpGraphics* graphics, GpImage* image, const PointF* points, int count, REAL srcx,
                                 REAL srcy, REAL srcwidth, REAL srcheight, GpUnit srcUnit,
                                 const GpImageAttributes* attributes, DrawImageAbort, void*) {
    if (!points || count != 3) return GpStatus::InvalidParameter;
    return drawImageCore(graphics, image, points, {srcx, srcy, srcwidth, srcheight}, srcUnit, attributes);
}

GpStatus GdipDrawImagePointsRectI(GpGraphics* graphics, GpImage* image, const Point* points, int count, int srcx,
                                  int srcy, int srcwidth, int srcheight, GpUnit srcUnit,
                                  const GpImageAttributes* attributes, DrawImageAbort callback, void* callbackData) {
    if (!points || count != 3) return GpStatus::InvalidParameter;
    const PointF p[3] = {{float(points[0].x), float(points[0].y)},
                         {float(points[1].x), float(points[1].y)},
                         {float(points[2].x), float(points[2].y)}};
    return GdipDrawImagePointsRect(graphics, image, p, 3, float(srcx), float(srcy), float(srcwidth),
                                   float(srcheight), srcUnit, attributes, callback, callbackData);
}

// ---- cached bitmaps -----------------------------------------------------------------------

GpStatus GdipCreateCachedBitmap(GpBitmap* bitmap, GpGraphics* graphics, GpCachedBitmap** cached) {
    // The graphics is required but not otherwise used. The caller owns the result and releases it
    // with GdipDeleteCachedBitmap.
    if (!bitmap || !graphics || !cached) return GpStatus::InvalidParameter;
    *cached = new GpCachedBitmap{bitmap->pixels};
    return GpStatus::Ok;
}

GpStatus GdipDeleteCachedBitmap(GpCachedBitmap* cached) {
    if (!cached) return GpStatus::InvalidParameter;
    delete cached;
    return GpStatus::Ok;
}

// A cached bitmap is drawn unscaled; of the world transform only the translation counts.
GpStatus GdipDrawCachedBitmap(GpGraphics* graphics, GpCachedBitmap* cached, int x, int y) {
    if (!graphics || !cached) return GpStatus::InvalidParameter;
    const cairo_matrix_t& w = graphics->settings.world;
    // Worked out while the world transform is still in place: w is a reference into the settings,
    // which are reset below. With x 10 and a translation of 5 the left edge is 15, whatever the
    // scale or rotation.
    const float left = float(x + w.x0), top = float(y + w.y0);
    const float width = float(cached->pixels.width), height = float(cached->pixels.height);
    // A copy, needed because w itself changes on the next line. drawSurface reads the transform
    // from the settings, so they must hold the identity during the call and be given back
    // afterwards.
    const cairo_matrix_t saved = w;
    cairo_matrix_init_identity(&graphics->settings.world);
    const PointF p[3] = {{left, top}, {left + width, top}, {left, top + height}};
    const GpStatus status = drawSurface(graphics, cached->pixels, p, {0, 0, width, height});
    graphics->settings.world = saved;
    return status;
}

}  // namespace platform
