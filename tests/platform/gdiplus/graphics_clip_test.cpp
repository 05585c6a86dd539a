// A graphics on a device context whose clip region and whose own clip both leave more than
// one rectangle: every kind of drawing lands where both clips let it, and nowhere else; and
// inside the clips, drawing smoothed or not lands as it does unclipped.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "graphics_fixture.h"
#include "platform/gdi/Region.h"
#include "platform/gdi/Surface.h"
#include "platform/gdi/gdi.h"
#include "platform/gdiplus/text.h"

namespace platform {
namespace {

using namespace testing_graphics;

constexpr int kSize = 100;
constexpr std::uint32_t kBackground = 0xFF203040;

Hrgn regionOf(const std::vector<Rect>& rects) {
    const Hrgn region = CreateRectRgn(0, 0, 0, 0);
    for (const Rect& r : rects) {
        const Hrgn part = CreateRectRgnIndirect(r);
        CombineRgn(region, region, part, RGN_OR);
        DeleteObject(part);
    }
    return region;
}

using Draw = std::function<void(GpGraphics*)>;

void fillCircle(GpGraphics* g) {
    BrushPtr brush;
    GdipCreateSolidFill(kRed, brush.out());
    GdipFillEllipseI(g, brush.get(), 10, 10, 80, 80);
}

void strokeSlantedLines(GpGraphics* g) {
    PenPtr pen;
    GdipCreatePen1(kGreen, 7, GpUnit::Pixel, pen.out());
    for (int y = -kSize / 2; y < kSize; y += 12) GdipDrawLineI(g, pen.get(), 0, y, kSize, y + kSize / 2);
}

void writeText(GpGraphics* g) {
    FontFamilyPtr family;
    FontPtr font;
    BrushPtr brush;
    GdipCreateFontFamilyFromName(u"宋体", nullptr, family.out());
    GdipCreateFont(family.get(), 16, 0, GpUnit::Pixel, font.out());
    GdipCreateSolidFill(kWhite, brush.out());
    const RectF layout{0, 0, float(kSize), float(kSize)};
    GdipDrawString(g, u"默认音效默认音效默认音效默认音效默认音效默认音效默认音效默认音效默认音效默认音效", -1,
                   font.get(), &layout, nullptr, brush.get());
}

// A picture of a few colours stretched over the target (drawn through Cairo), and one of
// the target's size laid 1:1 (copied straight onto the pixels).
GpImage fourColours() { return makeImage(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}); }

void stretchPicture(GpGraphics* g) {
    GpImage picture = fourColours();
    GdipDrawImageRectI(g, &picture, 0, 0, kSize, kSize);
}

void layPicture(GpGraphics* g) {
    GpImage picture;
    picture.pixels.resize(kSize, kSize);
    for (std::size_t i = 0; i < picture.pixels.pixels.size(); ++i) picture.pixels.pixels[i] = 0xFF000000u | (i * 2654435761u >> 8);
    GdipDrawImageI(g, &picture, 0, 0);
}

struct ClipPair {
    const char* name;
    std::vector<Rect> dc, graphics;
};

// The target after the drawing through a DC clipped to the pair's first clip and a graphics
// clipped to its second.
Surface drawnThrough(const ClipPair& pair, const Draw& draw, SmoothingMode smoothing) {
    Surface surface(kSize, kSize);
    std::fill(surface.pixels.begin(), surface.pixels.end(), kBackground);
    const Hdc dc = CreateSurfaceDC(&surface, {0, 0}, Rect{0, 0, kSize, kSize});
    const Hrgn dcClip = regionOf(pair.dc), graphicsClip = regionOf(pair.graphics);
    SelectClipRgn(dc, dcClip);
    GpGraphics* graphics = nullptr;
    if (GdipCreateFromHDC(dc, &graphics) == GpStatus::Ok) {
        GdipSetSmoothingMode(graphics, smoothing);
        GdipSetClipHrgn(graphics, graphicsClip, CombineMode::Replace);
        draw(graphics);
        GdipDeleteGraphics(graphics);
    }
    DeleteDC(dc);
    DeleteObject(dcClip);
    DeleteObject(graphicsClip);
    return surface;
}

// Cairo 1.16 draws outside two clips of several rectangles each that it is given one after
// the other (in the first two pairs each clip has a part cut out of it), and draws a shape
// without anti-aliasing a pixel here and there outside one such clip (the last pair).
TEST(ClipsOfManyRectangles, DrawingStaysInsideTheDcClipAndTheGraphicsClip) {
    const ClipPair pairs[] = {
        {"a box notched on its right, a box missing its lower left corner",
         {{16, 28, 76, 48}, {16, 48, 52, 80}, {16, 80, 76, 84}},
         {{24, 8, 92, 40}, {52, 40, 92, 48}}},
        {"two boxes missing a corner each", {{8, 16, 24, 52}, {8, 52, 20, 64}}, {{48, 4, 72, 24}, {20, 24, 72, 52}}},
        {"the whole target, a box split by a one-pixel gap", {{0, 0, kSize, kSize}}, {{16, 17, 24, 50}, {25, 17, 84, 50}}},
    };
    const struct {
        const char* name;
        Draw draw;
    } drawings[] = {{"filled circle", fillCircle},
                    {"strokes", strokeSlantedLines},
                    {"text", writeText},
                    {"stretched picture", stretchPicture},
                    {"picture laid 1:1", layPicture}};
    for (const ClipPair& pair : pairs) {
        Region both = Region::fromRects(pair.dc);
        both.intersect(Region::fromRects(pair.graphics));
        for (const auto& drawing : drawings) {
            for (SmoothingMode smoothing : {SmoothingMode::AntiAlias, SmoothingMode::None}) {
                SCOPED_TRACE(std::string(pair.name) + ", " + drawing.name +
                             (smoothing == SmoothingMode::None ? ", not smoothed" : ", smoothed"));
                const Surface surface = drawnThrough(pair, drawing.draw, smoothing);
                int outside = 0, inside = 0;
                for (int y = 0; y < kSize; ++y)
                    for (int x = 0; x < kSize; ++x) {
                        const bool drawn = surface.at(x, y) != kBackground;
                        if (both.contains({x, y})) inside += drawn ? 1 : 0;
                        else outside += drawn ? 1 : 0;
                    }
                EXPECT_EQ(outside, 0) << "pixels drawn outside the clips";
                EXPECT_GT(inside, 0) << "pixels drawn inside both";
            }
        }
    }
}

constexpr Argb kOutline{0xFF20C040};
constexpr Argb kFill{0xFFE04010};

using Transform = std::array<float, 6>;
constexpr Transform kNone{1, 0, 0, 1, 0, 0};
// A sixteenth of a turn, scaled a little and moved off the pixel grid.
constexpr Transform kTurned{0.92f, 0.38f, -0.38f, 0.92f, 6.3f, -4.6f};

void ellipseOutline(GpGraphics* g) {
    PenPtr pen;
    GdipCreatePen1(kOutline, 1, GpUnit::Pixel, pen.out());
    GdipDrawEllipse(g, pen.get(), -4, 13.5f, 24, 22.5f);
}

template <typename Outline>
Draw withPen(float width, Outline outline) {
    return [width, outline](GpGraphics* g) {
        PenPtr pen;
        GdipCreatePen1(kOutline, width, GpUnit::Pixel, pen.out());
        outline(g, pen.get());
    };
}

template <typename Fill>
Draw withBrush(Fill fill) {
    return [fill](GpGraphics* g) {
        BrushPtr brush;
        GdipCreateSolidFill(kFill, brush.out());
        fill(g, brush.get());
    };
}

// A picture three pixels wide and four high (every pixel another colour) stretched over
// 12x6 pixels: a device row's centre falls on the edge between two of its rows.
void stretchedPicture(GpGraphics* g) {
    GpImage picture;
    picture.pixels.resize(3, 4);
    for (std::size_t i = 0; i < picture.pixels.pixels.size(); ++i)
        picture.pixels.pixels[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u >> 8);
    GdipDrawImageRectI(g, &picture, 2, 0, 12, 6);
}

struct ExactCase {
    const char* name;
    int width, height;
    std::function<Hrgn()> clip;
    Transform world;
    bool copy;  // copying instead of blending, with nearest-neighbour sampling
    Draw draw;
};

// The target after the drawing through a DC clipped to `clip` (none: unclipped).
Surface drawnOn(const ExactCase& c, Hrgn clip) {
    Surface surface(c.width, c.height);
    std::fill(surface.pixels.begin(), surface.pixels.end(), kBackground);
    const Hdc dc = CreateSurfaceDC(&surface, {0, 0}, Rect{0, 0, c.width, c.height});
    if (clip) SelectClipRgn(dc, clip);
    GpGraphics* graphics = nullptr;
    if (GdipCreateFromHDC(dc, &graphics) == GpStatus::Ok) {
        GdipSetSmoothingMode(graphics, SmoothingMode::None);
        if (c.copy) {
            GdipSetCompositingMode(graphics, CompositingMode::SourceCopy);
            GdipSetInterpolationMode(graphics, InterpolationMode::NearestNeighbor);
        }
        MatrixPtr matrix;
        const Transform& w = c.world;
        GdipCreateMatrix2(w[0], w[1], w[2], w[3], w[4], w[5], matrix.out());
        GdipSetWorldTransform(graphics, matrix.get());
        c.draw(graphics);
        GdipDeleteGraphics(graphics);
    }
    DeleteDC(dc);
    return surface;
}

// A shape drawn without smoothing and a picture sampled at the nearest pixel get inside the
// clip exactly the pixels of the same drawing unclipped: a partial repaint shows no seam
// where a whole paint shows none.
TEST(ClippedDrawing, UnsmoothedShapesAndNearestPicturesGetTheUnclippedPixelsInsideTheClip) {
    const ExactCase cases[] = {
        {"a 1-px ellipse outline through one column", 16, 46, [] { return CreateRectRgn(6, 0, 7, 18); }, kNone, false,
         ellipseOutline},
        {"a 1-px ellipse outline through an elliptic clip, turned", 16, 46,
         [] { return CreateEllipticRgn(-8, 0, 2, 24); }, {0.96f, 0.28f, -0.28f, 0.96f, 3, -2}, false, ellipseOutline},
        {"a picture stretched, copied and sampled at the nearest pixel through four bands", 20, 48,
         [] { return regionOf({{0, 1, 20, 3}, {0, 4, 20, 9}, {0, 11, 20, 17}, {0, 19, 20, 48}}); }, kNone, true,
         stretchedPicture},
        {"a crossed polygon filled through one rectangle", 48, 48, [] { return CreateRectRgn(3, 14, 38, 41); }, kNone,
         false, withBrush([](auto g, auto b) {
             const PointF corners[4] = {{8.76f, 52.02f}, {-5.12f, 32.82f}, {31.99f, 47.05f}, {-2.52f, 11.64f}};
             GdipFillPolygon(g, b, corners, 4, FillMode::Alternate);
         })},
        {"a rectangle outlined, turned, through two rectangles", 48, 48,
         [] { return regionOf({{19, 21, 27, 30}, {21, 31, 33, 39}}); }, kTurned, false,
         withPen(1, [](auto g, auto p) { GdipDrawRectangle(g, p, 8.5f, 6.25f, 22, 27.5f); })},
        {"a Bézier outlined, turned, through two rectangles", 48, 48,
         [] { return regionOf({{0, 4, 9, 12}, {2, 13, 15, 21}}); }, kTurned, false,
         withPen(2, [](auto g, auto p) { GdipDrawBezier(g, p, 2, 40, 10, -5, 40, 50, 46, 4); })},
        {"an arc, turned, through two rectangles", 48, 48, [] { return regionOf({{28, 32, 37, 42}, {30, 43, 43, 51}}); },
         kTurned, false, withPen(3, [](auto g, auto p) { GdipDrawArc(g, p, 5.5f, 5, 36, 30.5f, 30, 250); })},
    };
    for (const ExactCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Hrgn clip = c.clip();
        const Surface clipped = drawnOn(c, clip), whole = drawnOn(c, Hrgn{});
        int differing = 0, outside = 0, inside = 0;
        std::string first;
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                if (!PtInRegion(clip, x, y)) {
                    outside += clipped.at(x, y) != kBackground;
                    continue;
                }
                inside += whole.at(x, y) != kBackground;
                if (clipped.at(x, y) == whole.at(x, y)) continue;
                if (differing++ == 0) first = "(" + std::to_string(x) + "," + std::to_string(y) + ")";
            }
        }
        DeleteObject(clip);
        EXPECT_GT(inside, 0) << "the unclipped drawing reaches into the clip";
        EXPECT_EQ(differing, 0) << "pixels inside the clip unlike the unclipped drawing's, the first at " << first;
        EXPECT_EQ(outside, 0) << "pixels drawn outside the clip";
    }
}

struct SmoothCase {
    const char* name;
    int width, height;
    Point origin;
    std::function<Hrgn()> dcClip, graphicsClip;  // in the DC's pixels
    Transform world;
    bool copy;  // copying instead of blending
    std::uint32_t background;
    Draw draw;
};

// The target after the smoothed drawing through a DC at the case's origin, with its two
// clips when `clipped`.
Surface smoothlyDrawn(const SmoothCase& c, bool clipped) {
    Surface surface(c.width, c.height);
    std::fill(surface.pixels.begin(), surface.pixels.end(), c.background);
    const Hdc dc = CreateSurfaceDC(&surface, c.origin, Rect{0, 0, c.width, c.height});
    if (clipped) {
        const Hrgn clip = c.dcClip();
        SelectClipRgn(dc, clip);
        DeleteObject(clip);
    }
    GpGraphics* graphics = nullptr;
    if (GdipCreateFromHDC(dc, &graphics) == GpStatus::Ok) {
        GdipSetSmoothingMode(graphics, SmoothingMode::HighQuality);
        if (c.copy) GdipSetCompositingMode(graphics, CompositingMode::SourceCopy);
        MatrixPtr matrix;
        const Transform& w = c.world;
        GdipCreateMatrix2(w[0], w[1], w[2], w[3], w[4], w[5], matrix.out());
        GdipSetWorldTransform(graphics, matrix.get());
        if (clipped) {
            const Hrgn clip = c.graphicsClip();
            GdipSetClipHrgn(graphics, clip, CombineMode::Replace);
            DeleteObject(clip);
        }
        c.draw(graphics);
        GdipDeleteGraphics(graphics);
    }
    DeleteDC(dc);
    return surface;
}

int largestChannelDifference(std::uint32_t a, std::uint32_t b) {
    int largest = 0;
    for (int shift = 0; shift < 32; shift += 8)
        largest = std::max(largest, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return largest;
}

Draw dashedOutline(Argb colour, float width, const std::vector<Point>& corners) {
    return [=](GpGraphics* g) {
        PenPtr pen;
        GdipCreatePen1(colour, width, GpUnit::Pixel, pen.out());
        GdipSetPenDashStyle(pen.get(), DashStyle::Dash);
        GdipSetPenLineJoin(pen.get(), LineJoin::Bevel);
        GdipDrawPolygonI(g, pen.get(), corners.data(), int(corners.size()));
    };
}

Draw boxOutline(Argb colour, float width, Rect box) {
    return [=](GpGraphics* g) {
        PenPtr pen;
        GdipCreatePen1(colour, width, GpUnit::Pixel, pen.out());
        GdipDrawRectangleI(g, pen.get(), box.left, box.top, box.width(), box.height());
    };
}

// Anti-aliased drawing through a DC's clip and a graphics' clip gets inside both exactly
// the pixels of the same drawing unclipped: Cairo, given the clip, left out dashes near its
// edge and gave a wide outline under a slanted transform other pixels.
TEST(ClippedDrawing, SmoothedShapesGetTheUnclippedPixelsInsideTheClips) {
    const auto whole = [] { return CreateRectRgn(-100, -100, 200, 200); };
    const SmoothCase cases[] = {
        {"a dashed polygon outline, the two clips meeting in a column two pixels wide", 47, 41, {3, 2},
         [] { return regionOf({{-8, 2, -1, 50}, {10, 10, 30, 20}}); },
         [] { return regionOf({{-3, -8, -1, 39}, {20, 30, 44, 39}}); }, kNone, false, 0xFF357EC6,
         dashedOutline(Argb(0xFF370281), 6.75f, {{-8, 8}, {4, -2}, {-2, 28}, {4, 27}})},
        {"a wide rectangle outline, slanted and copied, through an elliptic clip", 57, 21, {2, -3},
         [] { return CreateEllipticRgn(4, 0, 40, 22); }, whole, {-1, 0.5f, 0.375f, 1, 1, 0}, true, 0xFF930DE8,
         boxOutline(Argb(0xCE717881), 12, {-2, 16, 12, 53})},
    };
    for (const SmoothCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Surface clipped = smoothlyDrawn(c, true), unclipped = smoothlyDrawn(c, false);
        const Hrgn dcClip = c.dcClip(), graphicsClip = c.graphicsClip();
        CombineRgn(dcClip, dcClip, graphicsClip, RGN_AND);
        OffsetRgn(dcClip, c.origin.x, c.origin.y);
        int largest = 0, inside = 0, outside = 0;
        std::string worst;
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                if (!PtInRegion(dcClip, x, y)) {
                    outside += clipped.at(x, y) != c.background;
                    continue;
                }
                inside += unclipped.at(x, y) != c.background;
                const int difference = largestChannelDifference(clipped.at(x, y), unclipped.at(x, y));
                if (difference <= largest) continue;
                largest = difference;
                char text[64];
                std::snprintf(text, sizeof text, "(%d,%d) %08X against %08X", x, y, clipped.at(x, y), unclipped.at(x, y));
                worst = text;
            }
        }
        DeleteObject(dcClip);
        DeleteObject(graphicsClip);
        EXPECT_GT(inside, 0) << "the unclipped drawing reaches into the clips";
        EXPECT_EQ(largest, 0) << "inside the clips unlike the unclipped drawing, the most at " << worst;
        EXPECT_EQ(outside, 0) << "pixels drawn outside the clips";
    }
}

}  // namespace
}  // namespace platform
