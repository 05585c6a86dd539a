// Drawing through a device context's clip region and a graphics' own clip, against the same
// drawing unclipped: the clipped picture must be the unclipped one inside both clips (their
// intersection, as the path that copies unscaled pictures straight onto the pixels computes
// it) and the untouched background everywhere else. Inside, every shape and picture, smoothed
// or not, must be the very pixels of the unclipped drawing: a partial repaint shows no seam
// where a whole paint shows none. Text is left out (Cairo shows a glyph that a clip cuts
// through by another way than one the clip holds whole). Fills, strokes, text and stretched
// pictures go through Cairo; a picture laid 1:1 at whole pixels is copied by that path.
// Input, byte by byte: the drawing (0 a fill, 1 strokes, 2 text, 3 a stretched picture, 4 a
// picture laid 1:1), flags (1 smoothing, 2 copying instead of blending, 4 shapes on pixel
// edges), the DC's origin in the surface (x, y; signed, modulo 16), the drawing's box (x, y,
// width, height), then the DC's clip and the graphics' clip: each a count of rectangles and,
// for each, a way to combine it with those before (0 or, 1 and, 2 xor, 3 cut out; the first
// is taken as it is) and its x, y, width and height in device pixels. The bytes after those
// may be missing, each then 0, which leaves the drawing as it was without it: more flags (1
// pictures sampled at the nearest pixel, 2 curves: the fill adds a polygon, the strokes a
// Bézier, an arc and an ellipse's outline); a turn of the world transform about the
// surface's middle in 256ths of a full turn; the pen's width in quarter pixels (0: 1 more
// than the box's width modulo 7); the pen's style (bits 0-2 its dashes, modulo 5: solid,
// dash, dot, dash-dot, dash-dot-dot; bits 3-4 its joins, modulo 3: mitre, bevel, round; 32
// the strokes are the outline of the fill's polygon alone; 64 the fill is the box alone; 128
// the strokes are the box's outline alone); the world transform's linear part after the
// turn, each of xx, yx, xy, yy as the identity's plus a signed byte in 64ths, and its move
// (x, y) in signed quarter pixels; the surface's width and height (0: 64); the background
// and the drawing's colour (four bytes each, alpha first; 0: the usual); and which clip's
// first rectangle is the ellipse inside it (1 the DC's, 2 the graphics').
#include <algorithm>
#include <array>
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

class Bytes {
public:
    explicit Bytes(std::string_view data) : data_(data) {}
    int next(int modulo) { return byte() % modulo; }
    int byte() {
        const int value = at_ < data_.size() ? static_cast<unsigned char>(data_[at_]) : 0;
        ++at_;
        return value;
    }
    int signedByte() { return static_cast<signed char>(byte()); }
    std::uint32_t colour() {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) value = value << 8 | static_cast<std::uint32_t>(byte());
        return value;
    }

private:
    std::string_view data_;
    std::size_t at_ = 0;
};

// A clip as read: rectangles, each combined with those before.
struct ClipParts {
    struct Part {
        int how;
        Rect rect;
    };
    std::vector<Part> parts;
};

ClipParts clipPartsOf(Bytes& bytes) {
    ClipParts clip;
    const int count = 1 + bytes.next(8);
    for (int i = 0; i < count; ++i) {
        const int how = bytes.next(4);
        const int x = bytes.next(kSize) - 8, y = bytes.next(kSize) - 8;
        clip.parts.push_back({how, Rect{x, y, x + 1 + bytes.next(kSize), y + 1 + bytes.next(kSize)}});
    }
    return clip;
}

// The clip's region; with `elliptic`, its first rectangle is the ellipse inside it.
Region regionOf(const ClipParts& clip, bool elliptic) {
    Region region;
    for (std::size_t i = 0; i < clip.parts.size(); ++i) {
        const auto& [how, r] = clip.parts[i];
        Region part(r);
        if (i == 0 && elliptic) {
            const Hrgn ellipse = CreateEllipticRgn(r.left, r.top, r.right, r.bottom);
            std::vector<Rect> rects;
            GetRegionRects(ellipse, rects);
            DeleteObject(ellipse);
            part = Region::fromRects(rects);
        }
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
    int penQuarters = 0, penStyle = 0;
    float linear[4] = {1, 0, 0, 1}, move[2] = {0, 0};
    int width = kSize, height = kSize;
    std::uint32_t background = kBackground, fillColour = 0xC0E04010, penColour = 0xFF20C040;
};

constexpr int kSmoothed = 1, kCopied = 2, kOnPixelEdges = 4;
constexpr int kNearest = 1, kCurves = 2;
constexpr int kPolygonOutlineAlone = 32, kBoxFillAlone = 64, kBoxOutlineAlone = 128;

// The fill's crossed polygon.
std::array<Point, 4> cornersOf(const Rect& b) {
    return {{{b.left, b.top + b.height() / 3}, {b.right, b.top}, {b.left + b.width() / 2, b.bottom}, {b.right, b.bottom - 1}}};
}

void fill(GpGraphics* g, const Drawing& d) {
    const Rect& b = d.box;
    GpSolidFill* brush = nullptr;
    GdipCreateSolidFill(Argb(d.fillColour), &brush);
    if (d.kind == 0 && (d.penStyle & kBoxFillAlone)) {
        GdipFillRectangleI(g, brush, b.left, b.top, b.width(), b.height());
    } else if (d.kind == 0) {
        GdipFillEllipseI(g, brush, b.left, b.top, b.width(), b.height());
        if (d.more & kCurves) GdipFillPolygonI(g, brush, cornersOf(b).data(), 4, FillMode::Alternate);
    } else {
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
}

void stroke(GpGraphics* g, const Drawing& d) {
    const Rect& b = d.box;
    GpPen* pen = nullptr;
    const float width = d.penQuarters ? d.penQuarters / 4.0f : 1.0f + float(b.width() % 7);
    GdipCreatePen1(Argb(d.penColour), width, GpUnit::Pixel, &pen);
    GdipSetPenDashStyle(pen, static_cast<DashStyle>((d.penStyle & 7) % 5));
    GdipSetPenLineJoin(pen, static_cast<LineJoin>((d.penStyle >> 3 & 3) % 3));
    if (d.penStyle & kPolygonOutlineAlone) {
        GdipDrawPolygonI(g, pen, cornersOf(b).data(), 4);
    } else if (d.penStyle & kBoxOutlineAlone) {
        GdipDrawRectangleI(g, pen, b.left, b.top, b.width(), b.height());
    } else {
        GdipDrawLineI(g, pen, b.left, b.top, b.right, b.bottom);
        GdipDrawRectangleI(g, pen, b.left, b.top, b.width(), b.height());
        if (d.more & kCurves) {
            GdipDrawBezierI(g, pen, b.left, b.bottom, b.left + b.width() / 4, b.top, b.right,
                            b.top + b.height() / 2, b.right, b.bottom);
            GdipDrawArcI(g, pen, b.left, b.top, b.width(), b.height(), 20, 250);
            GdipDrawEllipse(g, pen, b.left + 0.5f, b.top + 0.5f, b.width() / 2.0f, b.height() / 2.0f);
        }
    }
    GdipDeletePen(pen);
}

void draw(GpGraphics* g, const Drawing& d) {
    if (d.kind == 0 || d.kind == 2) return fill(g, d);
    if (d.kind == 1) return stroke(g, d);
    const Rect& b = d.box;
    GpImage picture;
    const int w = d.kind == 3 ? 3 : b.width(), h = d.kind == 3 ? 2 : b.height();
    picture.pixels.resize(w, h);
    for (std::size_t i = 0; i < picture.pixels.pixels.size(); ++i)
        picture.pixels.pixels[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u >> 8);
    GdipDrawImageRectI(g, &picture, b.left, b.top, b.width(), b.height());
}

void transform(GpGraphics* g, const Drawing& d) {
    if (d.turn != 0) {
        const float middle = kSize / 2.0f;
        GdipTranslateWorldTransform(g, middle, middle, MatrixOrder::Prepend);
        GdipRotateWorldTransform(g, float(d.turn) * 360.0f / 256.0f, MatrixOrder::Prepend);
        GdipTranslateWorldTransform(g, -middle, -middle, MatrixOrder::Prepend);
    }
    GpMatrix* matrix = nullptr;
    GdipCreateMatrix2(d.linear[0], d.linear[1], d.linear[2], d.linear[3], d.move[0], d.move[1], &matrix);
    GdipMultiplyWorldTransform(g, matrix, MatrixOrder::Append);
    GdipDeleteMatrix(matrix);
}

// The drawing on a surface of the background through a DC at `origin`, with the clips when
// given.
Surface drawn(const Drawing& d, Point origin, const Region* dcClip, const Region* graphicsClip) {
    Surface surface(d.width, d.height);
    std::fill(surface.pixels.begin(), surface.pixels.end(), d.background);
    const Hdc dc = CreateSurfaceDC(&surface, origin, Rect{0, 0, d.width, d.height});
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
        transform(g, d);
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

// The bytes after the clips (see the top of the file).
void readMore(Bytes& bytes, Drawing& d) {
    d.more = bytes.next(4);
    d.turn = bytes.next(256);
    d.penQuarters = bytes.byte();
    d.penStyle = bytes.byte();
    for (int i = 0; i < 4; ++i) d.linear[i] += float(bytes.signedByte()) / 64.0f;
    for (float& m : d.move) m = float(bytes.signedByte()) / 4.0f;
    if (const int w = bytes.byte()) d.width = w;
    if (const int h = bytes.byte()) d.height = h;
    if (const std::uint32_t c = bytes.colour()) d.background = c;
    if (const std::uint32_t c = bytes.colour()) d.fillColour = d.penColour = c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Bytes bytes(std::string_view(reinterpret_cast<const char*>(data), size));
    Drawing d;
    d.kind = bytes.next(5);
    d.flags = bytes.next(8);
    const int originX = bytes.signedByte() % 16;
    const Point origin{originX, bytes.signedByte() % 16};
    const int x = bytes.next(kSize) - 8, y = bytes.next(kSize) - 8;
    d.box = {x, y, x + 1 + bytes.next(kSize), y + 1 + bytes.next(kSize)};
    const ClipParts dcParts = clipPartsOf(bytes), graphicsParts = clipPartsOf(bytes);
    readMore(bytes, d);
    const int elliptic = bytes.byte();
    const Region dcClip = regionOf(dcParts, elliptic & 1), graphicsClip = regionOf(graphicsParts, elliptic & 2);
    const Surface clipped = drawn(d, origin, &dcClip, &graphicsClip);
    const Surface whole = drawn(d, origin, nullptr, nullptr);
    Region both(dcClip);
    both.intersect(graphicsClip);
    both.translate(origin.x, origin.y);
    for (int py = 0; py < d.height; ++py) {
        for (int px = 0; px < d.width; ++px) {
            if (!both.contains({px, py})) fuzz::check(clipped.at(px, py) == d.background, "nothing drawn outside both clips");
            else if (d.kind != 2)
                fuzz::check(clipped.at(px, py) == whole.at(px, py), "inside both clips, exactly the unclipped pixels");
        }
    }
    return 0;
}
