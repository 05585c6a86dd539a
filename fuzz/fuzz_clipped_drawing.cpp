// Drawing through a device context's clip region and a graphics' own clip, against the same
// drawing unclipped: the clipped picture must be the unclipped one inside both clips (their
// intersection, as the path that copies unscaled pictures straight onto the pixels computes
// it) and the untouched background everywhere else. Inside, a shape drawn without smoothing
// and a picture sampled at the nearest pixel must be the very pixels of the unclipped
// drawing; smoothed shapes and filtered pictures may round a channel by a few levels. Fills,
// strokes, text and stretched pictures go through Cairo; a picture laid 1:1 at whole pixels
// is copied by that path.
// Input, byte by byte: the drawing (0 a fill, 1 strokes, 2 text, 3 a stretched picture, 4 a
// picture laid 1:1), flags (1 smoothing, 2 copying instead of blending, 4 shapes on pixel
// edges), the DC's origin in the surface (x, y), the drawing's box (x, y, width, height),
// then the DC's clip and the graphics' clip: each a count of rectangles and, for each, a
// way to combine it with those before (0 or, 1 and, 2 xor, 3 cut out; the first is taken as
// it is) and its x, y, width and height in device pixels. Two bytes may follow (0 when
// missing): more flags (1 pictures sampled at the nearest pixel, 2 curves: the fill adds a
// polygon, the strokes a Bézier, an arc and an ellipse's outline) and a turn of the world
// transform about the surface's middle, in 256ths of a full turn.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

#include "FuzzFields.h"
#include "platform/gdi/Region.h"
#include "platform/gdi/Surface.h"
#include "platform/gdi/gdi.h"
#include "platform/gdiplus/gdiplus.h"
#include "platform/gdiplus/text.h"

namespace {

using namespace platform;

constexpr int kSize = 64;
constexpr std::uint32_t kBackground = 0xFF102030;
constexpr int kRounding = 8;

class Bytes {
public:
    explicit Bytes(std::string_view data) : data_(data) {}
    int next(int modulo) {
        const int value = at_ < data_.size() ? static_cast<unsigned char>(data_[at_]) : 0;
        ++at_;
        return value % modulo;
    }

private:
    std::string_view data_;
    std::size_t at_ = 0;
};

Region clipOf(Bytes& bytes) {
    Region region;
    const int count = 1 + bytes.next(8);
    for (int i = 0; i < count; ++i) {
        const int how = bytes.next(4);
        const int x = bytes.next(kSize) - 8, y = bytes.next(kSize) - 8;
        const Region part(Rect{x, y, x + 1 + bytes.next(kSize), y + 1 + bytes.next(kSize)});
        if (i == 0 || how == 0) region.unite(part);
        else if (how == 1) region.intersect(part);
        else if (how == 2) region.exclusiveOr(part);
        else region.subtract(part);
    }
    return region;
}

Hrgn handleOf(const Region& region) {
    const Hrgn handle = CreateRectRgn(0, 0, 0, 0);
    for (const Rect& r : region.rects()) {
        const Hrgn part = CreateRectRgnIndirect(r);
        CombineRgn(handle, handle, part, RGN_OR);
        DeleteObject(part);
    }
    return handle;
}

struct Drawing {
    int kind = 0, flags = 0, more = 0, turn = 0;
    Rect box;
};

constexpr int kSmoothed = 1, kCopied = 2, kOnPixelEdges = 4;
constexpr int kNearest = 1, kCurves = 2;

// Whether the clipped drawing must have exactly the unclipped pixels inside the clips: text
// is left out, since Cairo shows a glyph that a clip cuts through by another way than one the
// clip holds whole.
bool exactInside(const Drawing& d) {
    if (d.kind == 0 || d.kind == 1) return !(d.flags & kSmoothed);
    return (d.kind == 3 || d.kind == 4) && (d.more & kNearest);
}

void draw(GpGraphics* g, const Drawing& d) {
    const Rect& b = d.box;
    if (d.kind == 0 || d.kind == 1 || d.kind == 2) {
        GpSolidFill* brush = nullptr;
        GdipCreateSolidFill(Argb(0xC0E04010), &brush);
        if (d.kind == 0) GdipFillEllipseI(g, brush, b.left, b.top, b.width(), b.height());
        if (d.kind == 0 && (d.more & kCurves)) {
            const Point corners[4] = {{b.left, b.top + b.height() / 3}, {b.right, b.top},
                                      {b.left + b.width() / 2, b.bottom}, {b.right, b.bottom - 1}};
            GdipFillPolygonI(g, brush, corners, 4, FillMode::Alternate);
        }
        if (d.kind == 2) {
            GpFontFamily* family = nullptr;
            GpFont* font = nullptr;
            GdipCreateFontFamilyFromName(u"宋体", nullptr, &family);
            GdipCreateFont(family, float(std::max(b.height() / 3, 6)), 0, GpUnit::Pixel, &font);
            const RectF layout{float(b.left), float(b.top), float(b.width()), float(b.height())};
            GdipDrawString(g, u"默认音效 sound 默认音效 sound", -1, font, &layout, nullptr, brush);
            GdipDeleteFont(font);
            GdipDeleteFontFamily(family);
        }
        GdipDeleteBrush(brush);
        if (d.kind == 1) {
            GpPen* pen = nullptr;
            GdipCreatePen1(Argb(0xFF20C040), 1.0f + float(b.width() % 7), GpUnit::Pixel, &pen);
            GdipDrawLineI(g, pen, b.left, b.top, b.right, b.bottom);
            GdipDrawRectangleI(g, pen, b.left, b.top, b.width(), b.height());
            if (d.more & kCurves) {
                GdipDrawBezierI(g, pen, b.left, b.bottom, b.left + b.width() / 4, b.top, b.right,
                                b.top + b.height() / 2, b.right, b.bottom);
                GdipDrawArcI(g, pen, b.left, b.top, b.width(), b.height(), 20, 250);
                GdipDrawEllipse(g, pen, b.left + 0.5f, b.top + 0.5f, b.width() / 2.0f, b.height() / 2.0f);
            }
            GdipDeletePen(pen);
        }
        return;
    }
    GpImage picture;
    const int w = d.kind == 3 ? 3 : b.width(), h = d.kind == 3 ? 2 : b.height();
    picture.pixels.resize(w, h);
    for (std::size_t i = 0; i < picture.pixels.pixels.size(); ++i)
        picture.pixels.pixels[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u >> 8);
    GdipDrawImageRectI(g, &picture, b.left, b.top, b.width(), b.height());
}

// Whether two pixels differ by at most a rounding in each channel.
bool nearly(std::uint32_t a, std::uint32_t b) {
    for (int shift = 0; shift < 32; shift += 8) {
        const int difference = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        if (difference > kRounding || difference < -kRounding) return false;
    }
    return true;
}

// The drawing on a surface of the background through a DC at `origin`, with the clips when
// given.
Surface drawn(const Drawing& d, Point origin, const Region* dcClip, const Region* graphicsClip) {
    Surface surface(kSize, kSize);
    std::fill(surface.pixels.begin(), surface.pixels.end(), kBackground);
    const Hdc dc = CreateSurfaceDC(&surface, origin, Rect{0, 0, kSize, kSize});
    if (dcClip) {
        const Hrgn handle = handleOf(*dcClip);
        SelectClipRgn(dc, handle);
        DeleteObject(handle);
    }
    GpGraphics* g = nullptr;
    if (GdipCreateFromHDC(dc, &g) == GpStatus::Ok) {
        GdipSetSmoothingMode(g, d.flags & kSmoothed ? SmoothingMode::AntiAlias : SmoothingMode::None);
        GdipSetCompositingMode(g, d.flags & kCopied ? CompositingMode::SourceCopy : CompositingMode::SourceOver);
        GdipSetPixelOffsetMode(g, d.flags & kOnPixelEdges ? PixelOffsetMode::Half : PixelOffsetMode::Default);
        if (d.more & kNearest) GdipSetInterpolationMode(g, InterpolationMode::NearestNeighbor);
        if (d.turn != 0) {
            const float middle = kSize / 2.0f;
            GdipTranslateWorldTransform(g, middle, middle, MatrixOrder::Prepend);
            GdipRotateWorldTransform(g, float(d.turn) * 360.0f / 256.0f, MatrixOrder::Prepend);
            GdipTranslateWorldTransform(g, -middle, -middle, MatrixOrder::Prepend);
        }
        if (graphicsClip) {
            const Hrgn handle = handleOf(*graphicsClip);
            GdipSetClipHrgn(g, handle, CombineMode::Replace);
            DeleteObject(handle);
        }
        draw(g, d);
        GdipDeleteGraphics(g);
    }
    DeleteDC(dc);
    return surface;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Bytes bytes(std::string_view(reinterpret_cast<const char*>(data), size));
    Drawing d;
    d.kind = bytes.next(5);
    d.flags = bytes.next(8);
    const Point origin{bytes.next(16), bytes.next(16)};
    const int x = bytes.next(kSize) - 8, y = bytes.next(kSize) - 8;
    d.box = {x, y, x + 1 + bytes.next(kSize), y + 1 + bytes.next(kSize)};
    const Region dcClip = clipOf(bytes), graphicsClip = clipOf(bytes);
    d.more = bytes.next(4);
    d.turn = bytes.next(256);
    const Surface clipped = drawn(d, origin, &dcClip, &graphicsClip);
    const Surface whole = drawn(d, origin, nullptr, nullptr);
    Region both(dcClip);
    both.intersect(graphicsClip);
    both.translate(origin.x, origin.y);
    // Inside, a smoothed shape or a filtered picture goes through a clip by other steps of
    // Cairo's than without one (a copy blends the old pixel and the new one by the clip),
    // which round a channel by a few levels.
    const bool exact = exactInside(d);
    for (int py = 0; py < kSize; ++py) {
        for (int px = 0; px < kSize; ++px) {
            if (!both.contains({px, py})) fuzz::check(clipped.at(px, py) == kBackground, "nothing drawn outside both clips");
            else if (exact)
                fuzz::check(clipped.at(px, py) == whole.at(px, py), "inside both clips, exactly the unclipped pixels");
            else if (d.kind != 2) fuzz::check(nearly(clipped.at(px, py), whole.at(px, py)), "inside both clips, the unclipped pixels");
        }
    }
    return 0;
}
