// Unsmoothed fills through a DC's clip region, a frame of 200 small shapes on the main
// window's surface (650 x 520): through one rectangle, two bands, or the window's rounded
// region; rectangles (which Cairo fills as boxes) and ellipses (which the stand-in draws
// unclipped over the shape's reach and cuts to the clip, so that the pixels inside match an
// unclipped paint's). The floor is bare Cairo filling the same rectangles through the same
// region, without anti-aliasing. The proof counts the fill's pixels inside the clip against
// the pixels the shapes have there, and finds none outside it.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/work_check.h"
#include "platform/gdi/Region.h"
#include "platform/gdi/Surface.h"
#include "platform/gdi/gdi.h"
#include "platform/gdiplus/gdiplus.h"

namespace {

using namespace platform;

constexpr int kWidth = 650;
constexpr int kHeight = 520;
constexpr int kShapes = 200;  // 20 columns of 10, each 20 x 10 pixels
constexpr std::uint32_t kBackground = 0xFFF2F2F2;
constexpr std::uint32_t kFill = 0xFF3080F0;

enum class ClipKind { OneRectangle, TwoBands, RoundedWindow };
enum class ShapeKind { Rectangles, Ellipses };

Rect shapeBox(int i) {
    const int x = 8 + (i % 20) * 32, y = 6 + (i / 20) * 51;
    return {x, y, x + 20, y + 10};
}

Region clipOf(ClipKind kind) {
    switch (kind) {
        case ClipKind::OneRectangle: return Region(Rect{40, 30, 610, 490});
        case ClipKind::TwoBands: {
            Region bands(Rect{0, 0, kWidth, 180});
            bands.unite(Region(Rect{0, 260, kWidth, kHeight}));
            return bands;
        }
        case ClipKind::RoundedWindow: break;
    }
    const Hrgn handle = CreateRoundRectRgn(0, 0, kWidth + 1, kHeight + 1, 24, 24);
    std::vector<Rect> rects;
    GetRegionRects(handle, rects);
    DeleteObject(handle);
    return Region::fromRects(rects);
}

// How many pixels of the fill's colour the frame left inside the clip, and outside it.
struct Counted {
    long inside = 0, outside = 0;
};

Counted countFill(const Surface& surface, const Region& clip) {
    Counted counted;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            if (surface.at(x, y) != kFill) continue;
            (clip.contains({x, y}) ? counted.inside : counted.outside) += 1;
        }
    return counted;
}

// The pixels of the shapes' boxes inside the clip: what the rectangles cover there, and a
// bound the ellipses (π/4 of their boxes, less their rim) stay above.
long boxPixelsInside(const Region& clip) {
    Region boxes;
    for (int i = 0; i < kShapes; ++i) boxes.unite(Region(shapeBox(i)));
    boxes.intersect(clip);
    long pixels = 0;
    for (const Rect& r : boxes.rects()) pixels += long(r.width()) * r.height();
    return pixels;
}

bool checkFrame(benchmark::State& state, const Surface& surface, const Region& clip, ShapeKind shapes) {
    const Counted counted = countFill(surface, clip);
    const long boxes = boxPixelsInside(clip);
    const long least = shapes == ShapeKind::Rectangles ? boxes : boxes * 6 / 10;
    const long most = boxes;
    state.counters["pixels"] = double(counted.inside);
    return benchcheck::expect(state, counted.outside == 0, "keep every pixel outside the clip") &&
           benchcheck::expect(state, counted.inside >= least && counted.inside <= most,
                              "fill the shapes inside the clip (" + std::to_string(counted.inside) + " of " +
                                  std::to_string(least) + " to " + std::to_string(most) + " pixels)");
}

void BM_UnsmoothedFillsThroughClip(benchmark::State& state) {
    const auto clipKind = static_cast<ClipKind>(state.range(0));
    const auto shapes = static_cast<ShapeKind>(state.range(1));
    Surface surface(kWidth, kHeight);
    std::fill(surface.pixels.begin(), surface.pixels.end(), kBackground);
    const Hdc dc = CreateSurfaceDC(&surface, {0, 0}, Rect{0, 0, kWidth, kHeight});
    const Region clip = clipOf(clipKind);
    const Hrgn handle = CreateRectRgn(0, 0, 0, 0);
    for (const Rect& r : clip.rects()) {
        const Hrgn part = CreateRectRgnIndirect(r);
        CombineRgn(handle, handle, part, RGN_OR);
        DeleteObject(part);
    }
    SelectClipRgn(dc, handle);
    DeleteObject(handle);
    GpSolidFill* brush = nullptr;
    GdipCreateSolidFill(Argb(kFill), &brush);
    for (auto _ : state) {
        GpGraphics* g = nullptr;
        GdipCreateFromHDC(dc, &g);
        GdipSetSmoothingMode(g, SmoothingMode::None);
        for (int i = 0; i < kShapes; ++i) {
            const Rect b = shapeBox(i);
            if (shapes == ShapeKind::Rectangles) GdipFillRectangleI(g, brush, b.left, b.top, b.width(), b.height());
            else GdipFillEllipseI(g, brush, b.left, b.top, b.width(), b.height());
        }
        GdipDeleteGraphics(g);
        benchmark::DoNotOptimize(surface.pixels.data());
    }
    checkFrame(state, surface, clip, shapes);
    GdipDeleteBrush(brush);
    DeleteDC(dc);
}
BENCHMARK(BM_UnsmoothedFillsThroughClip)
    ->ArgNames({"clip", "ellipses"})
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The floor: Cairo alone fills the rectangles through the same region, unsmoothed.
void BM_BareCairoFillsThroughClip(benchmark::State& state) {
    const auto clipKind = static_cast<ClipKind>(state.range(0));
    Surface surface(kWidth, kHeight);
    std::fill(surface.pixels.begin(), surface.pixels.end(), kBackground);
    cairo_surface_t* target = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(surface.pixels.data()), CAIRO_FORMAT_ARGB32, kWidth, kHeight, kWidth * 4);
    const Region clip = clipOf(clipKind);
    for (auto _ : state) {
        cairo_t* cr = cairo_create(target);
        for (const Rect& r : clip.rects()) cairo_rectangle(cr, r.left, r.top, r.width(), r.height());
        cairo_clip(cr);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        cairo_set_source_rgba(cr, 0x30 / 255.0, 0x80 / 255.0, 0xF0 / 255.0, 1);
        for (int i = 0; i < kShapes; ++i) {
            const Rect b = shapeBox(i);
            cairo_rectangle(cr, b.left, b.top, b.width(), b.height());
            cairo_fill(cr);
        }
        cairo_destroy(cr);
        benchmark::DoNotOptimize(surface.pixels.data());
    }
    cairo_surface_flush(target);
    cairo_surface_destroy(target);
    checkFrame(state, surface, clip, ShapeKind::Rectangles);
}
BENCHMARK(BM_BareCairoFillsThroughClip)->ArgName("clip")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace
