// The GDI+ stand-in painting what a main window paints (650 x 520: background, rounded
// panels, outlines, list rows, icons and captions), against a bare Cairo fill of the
// same surface.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <malloc.h>

#include <cstdlib>

#include "support/work_check.h"
#include "platform/gdiplus/gdiplus.h"

namespace {

using namespace platform;

constexpr int kWidth = 650;
constexpr int kHeight = 520;

GpPath* roundedRect(float x, float y, float w, float h, float r) {
    GpPath* path = nullptr;
    GdipCreatePath(FillMode::Alternate, &path);
    GdipAddPathArc(path, x, y, 2 * r, 2 * r, 180, 90);
    GdipAddPathArc(path, x + w - 2 * r, y, 2 * r, 2 * r, 270, 90);
    GdipAddPathArc(path, x + w - 2 * r, y + h - 2 * r, 2 * r, 2 * r, 0, 90);
    GdipAddPathArc(path, x, y + h - 2 * r, 2 * r, 2 * r, 90, 90);
    GdipClosePathFigure(path);
    return path;
}

void BM_MainWindowPrimitives(benchmark::State& state) {
    GpImage target;
    target.pixels.resize(kWidth, kHeight);
    GpImage icon;
    icon.pixels.resize(32, 32);
    icon.pixels.fill(0xFF3080C0);
    GpFontFamily* family = nullptr;
    GdipCreateFontFamilyFromName(u"微软雅黑", nullptr, &family);
    GpFont* font = nullptr;
    GdipCreateFont(family, 12, 0, GpUnit::World, &font);
    GpBrush *background = nullptr, *panel = nullptr, *text = nullptr, *gradient = nullptr;
    GdipCreateSolidFill(Argb(0xFFF2F2F2), &background);
    GdipCreateSolidFill(Argb(0xFFFFFFFF), &panel);
    GdipCreateSolidFill(Argb(0xFF515151), &text);
    const PointF top{0, 0}, bottom{0, 40};
    GdipCreateLineBrush(&top, &bottom, Argb(0xFF4A90E2), Argb(0xFF2D6CC0), WrapMode::Tile, &gradient);
    GpPen* outline = nullptr;
    GdipCreatePen1(Argb(0xFFD0D0D0), 1, GpUnit::Pixel, &outline);
    for (auto _ : state) {
        GpGraphics* g = nullptr;
        GdipGetImageGraphicsContext(&target, &g);
        GdipSetSmoothingMode(g, SmoothingMode::AntiAlias);
        GdipSetTextRenderingHint(g, TextRenderingHint::AntiAliasGridFit);
        GdipFillRectangleI(g, background, 0, 0, kWidth, kHeight);
        GdipFillRectangleI(g, gradient, 0, 0, kWidth, 40);  // title bar
        for (int i = 0; i < 5; ++i) {                         // navigation buttons
            GpPath* button = roundedRect(10.0f + i * 90, 50, 80, 28, 6);
            GdipFillPath(g, panel, button);
            GdipDrawPath(g, outline, button);
            GdipDeletePath(button);
        }
        for (int row = 0; row < 12; ++row) {  // the sound list
            const int y = 90 + row * 34;
            GdipDrawLineI(g, outline, 10, y + 33, 640, y + 33);
            GdipDrawImageRectI(g, &icon, 14, y + 1, 32, 32);
            const RectF caption{52, float(y + 8), 200, 20};
            GdipDrawString(g, u"默认音效", -1, font, &caption, nullptr, text);
            GdipFillEllipseI(g, gradient, 600, y + 8, 18, 18);
        }
        GdipDeleteGraphics(g);
        benchmark::DoNotOptimize(target.pixels.pixels.data());
    }
    // The frame over its background: the title bar, buttons, lines, icons and captions.
    benchcheck::expectDrawn(state, benchcheck::inkIn(&target.pixels, {0, 0, kWidth, kHeight}), 50000);
    GdipDeletePen(outline);
    for (GpBrush* brush : {background, panel, text, gradient}) GdipDeleteBrush(brush);
    GdipDeleteFont(font);
    GdipDeleteFontFamily(family);
}
BENCHMARK(BM_MainWindowPrimitives)->Unit(benchmark::kMicrosecond);

// Cairo alone filling a 650 x 520 picture in light grey.
void bareCairoFill(void* pixels) {
    cairo_surface_t* s = cairo_image_surface_create_for_data(static_cast<unsigned char*>(pixels), CAIRO_FORMAT_ARGB32,
                                                             kWidth, kHeight, kWidth * 4);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgba(cr, 0.95, 0.95, 0.95, 1);
    cairo_rectangle(cr, 0, 0, kWidth, kHeight);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    benchmark::DoNotOptimize(pixels);
}

void BM_BareCairoFill(benchmark::State& state) {
    Surface surface(kWidth, kHeight);
    for (auto _ : state) bareCairoFill(surface.pixels.data());
}
BENCHMARK(BM_BareCairoFill)->Unit(benchmark::kMicrosecond);

// One filled rectangle through the stand-in: the cost of a call on top of Cairo.
void BM_StandInFill(benchmark::State& state) {
    GpImage target;
    target.pixels.resize(kWidth, kHeight);
    GpBrush* brush = nullptr;
    GdipCreateSolidFill(Argb(0xFFF2F2F2), &brush);
    GpGraphics* g = nullptr;
    GdipGetImageGraphicsContext(&target, &g);
    for (auto _ : state) {
        GdipFillRectangleI(g, brush, 0, 0, kWidth, kHeight);
        benchmark::DoNotOptimize(target.pixels.pixels.data());
    }
    GdipDeleteGraphics(g);
    GdipDeleteBrush(brush);
}
BENCHMARK(BM_StandInFill)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// What every element paint does: a family and a font made, used and deleted.
void BM_FontCreation(benchmark::State& state) {
    for (auto _ : state) {
        platform::GpFontFamily* family = nullptr;
        platform::GdipCreateFontFamilyFromName(u"宋体", nullptr, &family);
        platform::GpFont* font = nullptr;
        platform::GdipCreateFont(family, 12, 0, platform::GpUnit::World, &font);
        benchmark::DoNotOptimize(font);
        platform::GdipDeleteFont(font);
        platform::GdipDeleteFontFamily(family);
    }
}
BENCHMARK(BM_FontCreation)->Unit(benchmark::kMicrosecond);

// The tab control's frame: a one-pixel translucent outline round a 650 x 520 picture,
// through the stand-in (arg 0: default smoothing, 1: anti-aliased), against Cairo filling
// the same four pixel rows and columns, the least any outline of them costs.
void BM_StrokeFrame(benchmark::State& state) {
    GpImage target;
    target.pixels.resize(kWidth, kHeight);
    GpPen* pen = nullptr;
    GdipCreatePen1(Argb(0x50C8C8C8), 1, GpUnit::World, &pen);
    GpGraphics* g = nullptr;
    GdipGetImageGraphicsContext(&target, &g);
    if (state.range(0) != 0) GdipSetSmoothingMode(g, SmoothingMode::AntiAlias);
    if (state.range(1) != 0) GdipSetClipRectI(g, 0, 0, kWidth, kHeight, CombineMode::Replace);
    for (auto _ : state) {
        GdipDrawRectangle(g, pen, 0, 0, kWidth - 1, kHeight - 1);
        benchmark::DoNotOptimize(target.pixels.pixels.data());
    }
    GdipDeleteGraphics(g);
    GdipDeletePen(pen);
}
BENCHMARK(BM_StrokeFrame)->Args({0, 0})->Args({1, 0})->Args({1, 1})->Unit(benchmark::kMicrosecond);

void BM_BareCairoFrame(benchmark::State& state) {
    Surface surface(kWidth, kHeight);
    cairo_surface_t* s = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(surface.pixels.data()),
                                                             CAIRO_FORMAT_ARGB32, kWidth, kHeight, kWidth * 4);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgba(cr, 200 / 255.0, 200 / 255.0, 200 / 255.0, 0x50 / 255.0);
    for (auto _ : state) {
        cairo_rectangle(cr, 0, 0, kWidth, 1);
        cairo_rectangle(cr, 0, kHeight - 1, kWidth, 1);
        cairo_rectangle(cr, 0, 1, 1, kHeight - 2);
        cairo_rectangle(cr, kWidth - 1, 1, 1, kHeight - 2);
        cairo_fill(cr);
        benchmark::DoNotOptimize(surface.pixels.data());
    }
    cairo_destroy(cr);
    cairo_surface_destroy(s);
}
BENCHMARK(BM_BareCairoFrame)->Unit(benchmark::kMicrosecond);

// A new 650 x 520 picture filled whole, as the first paint of a window fills its new
// pictures: the pixels are memory the system has not given yet (the heap is told to take
// blocks this large straight from the system, as a start's first ones are). Against Cairo
// filling a new block of the same kind.
void useFreshMemory() {
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024);
    malloc_trim(0);  // what earlier benchmarks left at the heap's top would be used first
}

void BM_FillFreshPicture(benchmark::State& state) {
    useFreshMemory();
    GpBrush* brush = nullptr;
    GdipCreateSolidFill(Argb(0xFFF2F2F2), &brush);
    for (auto _ : state) {
        GpImage target;
        target.pixels.resize(kWidth, kHeight);
        GpGraphics* g = nullptr;
        GdipGetImageGraphicsContext(&target, &g);
        GdipFillRectangleI(g, brush, 0, 0, kWidth, kHeight);
        GdipDeleteGraphics(g);
        benchmark::DoNotOptimize(target.pixels.pixels.data());
    }
    GdipDeleteBrush(brush);
}
BENCHMARK(BM_FillFreshPicture)->Unit(benchmark::kMicrosecond);

void BM_BareCairoFillFresh(benchmark::State& state) {
    useFreshMemory();
    for (auto _ : state) {
        void* pixels = std::calloc(static_cast<std::size_t>(kWidth) * kHeight, 4);
        bareCairoFill(pixels);
        std::free(pixels);
    }
}
BENCHMARK(BM_BareCairoFillFresh)->Unit(benchmark::kMicrosecond);

}  // namespace
