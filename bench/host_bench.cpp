// A host window's full paint and present: a 650x520 layered host (the main window's size)
// with fifty elements, each repainting its buffer, composed over the background layer and
// presented on the headless desktop; beside it the same picture filled with bare Cairo
// (the background and fifty rectangles on one surface), and the host composing and
// presenting buffers that are already painted.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <memory>
#include <vector>

#include "platform/backend/headless/Headless.h"
#include "platform/win/win.h"
#include "ui/core/ModuleGlobals.h"
#include "ui/support/PaintedElement.h"
#include "ui/window/HostWindow.h"

#include "support/headless_scene.h"
#include "support/work_check.h"

namespace {

using namespace platform;
using sonivex::HostWindow;
using sonivex::testing::PaintedElement;

constexpr int kWidth = 650, kHeight = 520, kColumns = 10, kRows = 5;
constexpr int kCellWidth = kWidth / kColumns, kCellHeight = kHeight / kRows;
constexpr DWORD kPageStyle = WS_POPUP | WS_VISIBLE;

// The element at (column, row): inset by 4 pixels in its cell.
Rect cell(int column, int row) {
    return {column * kCellWidth + 4, row * kCellHeight + 4, (column + 1) * kCellWidth - 4, (row + 1) * kCellHeight - 4};
}

// The colour of the element at (column, row).
std::uint32_t colourOf(int column, int row) {
    return 0xFF000000u | static_cast<std::uint32_t>(row * 40 << 8 | column * 20);
}

// Elements made in the cells of a host's window, `count` of them row by row.
std::vector<std::unique_ptr<PaintedElement>> fillCells(Hwnd window, int count) {
    std::vector<std::unique_ptr<PaintedElement>> elements;
    for (int i = 0; i < count; ++i) {
        auto e = std::make_unique<PaintedElement>(colourOf(i % kColumns, i / kColumns));
        e->create(window, 0, cell(i % kColumns, i / kColumns));
        elements.push_back(std::move(e));
    }
    return elements;
}

// Each element painted `paints` times more than `before` says, and the window's picture
// shows each element's colour at its cell's centre (at `offset` in the window).
bool expectElementsShown(benchmark::State& state, Hwnd shownWindow, Point offset,
                         const std::vector<std::unique_ptr<PaintedElement>>& elements, const std::vector<int>& before,
                         std::int64_t paints) {
    const Surface* shown = headless::shownPicture(shownWindow);
    int wrong = 0;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const Rect r = cell(static_cast<int>(i) % kColumns, static_cast<int>(i) / kColumns);
        const int x = offset.x + (r.left + r.right) / 2, y = offset.y + (r.top + r.bottom) / 2;
        wrong += !shown || shown->at(x, y) != elements[i]->colour || elements[i]->paintCount - before[i] < paints;
    }
    state.counters["elements_wrong"] = wrong;
    return benchcheck::expect(state, wrong == 0, "paint and show every element");
}

std::vector<int> paintCounts(const std::vector<std::unique_ptr<PaintedElement>>& elements) {
    std::vector<int> counts;
    for (const auto& e : elements) counts.push_back(e->paintCount);
    return counts;
}

struct Scene : HeadlessScene {
    Scene() : HeadlessScene(kWidth, kHeight), elements(fillCells(window, kColumns * kRows)) {}
    ~Scene() { elements.clear(); }
    // Every iteration presented the window, whose picture shows every element, each
    // painted `paints` times since `before`.
    void expectShown(benchmark::State& state, const benchcheck::Presents& presents, const std::vector<int>& before,
                     std::int64_t paints) const {
        if (presents.expectEach(state, {0, 0, kWidth, kHeight}))
            expectElementsShown(state, window, {0, 0}, elements, before, paints);
    }
    std::vector<std::unique_ptr<PaintedElement>> elements;
};

void BM_HostFullPaintAndPresent(benchmark::State& state) {
    Scene scene;
    const std::vector<int> before = paintCounts(scene.elements);
    const benchcheck::Presents presents(scene.window);
    for (auto _ : state) scene.host.paint(1, 1);
    state.SetItemsProcessed(state.iterations());
    scene.expectShown(state, presents, before, state.iterations());
}
BENCHMARK(BM_HostFullPaintAndPresent)->Unit(benchmark::kMicrosecond);

void BM_HostComposeAndPresent(benchmark::State& state) {
    Scene scene;
    const std::vector<int> before = paintCounts(scene.elements);
    const benchcheck::Presents presents(scene.window);
    for (auto _ : state) scene.host.paint(1, 0);
    state.SetItemsProcessed(state.iterations());
    scene.expectShown(state, presents, before, 0);
}
BENCHMARK(BM_HostComposeAndPresent)->Unit(benchmark::kMicrosecond);

// A page: a 500x400 child host its layered owner composes (as the main window's pages
// are), holding twenty of the elements (those inside it are checked), composed on its own
// and copied into the page's place in the window's pixels.
void BM_ChildHostComposeAndPresent(benchmark::State& state) {
    HeadlessScene scene(kWidth, kHeight);
    const Hwnd ownerWindow = scene.window;
    WNDCLASSEX pageClass;
    pageClass.lpszClassName = "SxBenchPage";
    pageClass.lpfnWndProc = MakeWndProc(&DefWindowProc);
    RegisterClassEx(pageClass);
    const Hwnd page = CreateWindowEx(0, "SxBenchPage", "", kPageStyle, 100, 80, 500, 400, Hwnd(), 0, Hmodule(), 0);
    HostWindow child;
    sonivex::HostCreateArgs args;
    args.owner = ownerWindow;
    args.backgroundColor = 0x303030;
    child.attachAsChild(page, args);
    std::vector<std::unique_ptr<PaintedElement>> elements = fillCells(page, 20);
    ShowWindow(page, SW_SHOW);
    child.paint(1, 1);
    // The page is not layered: its composition is copied into the window's own pixels,
    // which are cleared first, so that what they hold after the run is the run's.
    const Hdc pageDc = GetDC(page);
    Point origin;
    Surface* pagePixels = GetDCSurface(pageDc, &origin);
    ReleaseDC(page, pageDc);
    if (pagePixels) std::fill(pagePixels->pixels.begin(), pagePixels->pixels.end(), 0u);
    const std::vector<int> before = paintCounts(elements);
    for (auto _ : state) child.paint(1, 0);
    state.SetItemsProcessed(state.iterations());
    int wrong = 0;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const Rect r = cell(static_cast<int>(i) % kColumns, static_cast<int>(i) / kColumns);
        if (r.right > 500) continue;  // beyond the page's right edge
        wrong += !pagePixels ||
                 pagePixels->at(origin.x + (r.left + r.right) / 2, origin.y + (r.top + r.bottom) / 2) != elements[i]->colour;
    }
    state.counters["elements_wrong"] = wrong;
    benchcheck::expect(state, wrong == 0, "copy every element into the page");
    DestroyWindow(page);
    elements.clear();
}
BENCHMARK(BM_ChildHostComposeAndPresent)->Unit(benchmark::kMicrosecond);

void BM_BareCairoFill(benchmark::State& state) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    for (auto _ : state) {
        cairo_set_source_rgb(cr, 0x20 / 255.0, 0x20 / 255.0, 0x20 / 255.0);
        cairo_paint(cr);
        for (int row = 0; row < kRows; ++row) {
            for (int column = 0; column < kColumns; ++column) {
                const Rect r = cell(column, row);
                cairo_set_source_rgb(cr, 0, row * 40 / 255.0, column * 20 / 255.0);
                cairo_rectangle(cr, r.left, r.top, r.width(), r.height());
                cairo_fill(cr);
            }
        }
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    }
    const Rect last = cell(kColumns - 1, kRows - 1);
    benchcheck::expect(state,
                       benchcheck::cairoPixel(surface, (last.left + last.right) / 2, (last.top + last.bottom) / 2) ==
                           colourOf(kColumns - 1, kRows - 1),
                       "fill the cells");
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareCairoFill)->Unit(benchmark::kMicrosecond);

}  // namespace
