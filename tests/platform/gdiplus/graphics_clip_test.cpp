// A graphics on a device context whose clip region and whose own clip both leave more than
// one rectangle: every kind of drawing lands where both clips let it, and nowhere else.
#include <functional>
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

}  // namespace
}  // namespace platform
