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

#include "headless_host.h"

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

struct Scene {
    Scene() {
        window = startHeadlessHost(host, kWidth, kHeight);
        for (int row = 0; row < kRows; ++row) {
            for (int column = 0; column < kColumns; ++column) {
                auto e = std::make_unique<PaintedElement>(0xFF000000u | static_cast<std::uint32_t>(row * 40 << 8 | column * 20));
                e->create(window, 0, cell(column, row));
                elements.push_back(std::move(e));
            }
        }
    }
    ~Scene() {
        DestroyWindow(window);
        elements.clear();
        sonivex::freeModuleGlobals();
        ShutdownWindowSystem();
    }
    HostWindow host;
    Hwnd window;
    std::vector<std::unique_ptr<PaintedElement>> elements;
};

void BM_HostFullPaintAndPresent(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) scene.host.paint(1, 1);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HostFullPaintAndPresent)->Unit(benchmark::kMicrosecond);

void BM_HostComposeAndPresent(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) scene.host.paint(1, 0);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HostComposeAndPresent)->Unit(benchmark::kMicrosecond);

// A page: a 500x400 child host its layered owner composes (as the main window's pages
// are), holding twenty of the elements, composed and presented on its own.
void BM_ChildHostComposeAndPresent(benchmark::State& state) {
    HostWindow owner;
    const Hwnd ownerWindow = startHeadlessHost(owner, kWidth, kHeight);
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
    std::vector<std::unique_ptr<PaintedElement>> elements;
    for (int i = 0; i < 20; ++i) {
        auto e = std::make_unique<PaintedElement>(0xFF000000u | static_cast<std::uint32_t>(i * 12 << 8));
        e->create(page, 0, cell(i % kColumns, i / kColumns));
        elements.push_back(std::move(e));
    }
    ShowWindow(page, SW_SHOW);
    child.paint(1, 1);
    for (auto _ : state) child.paint(1, 0);
    state.SetItemsProcessed(state.iterations());
    DestroyWindow(page);
    DestroyWindow(ownerWindow);
    elements.clear();
    sonivex::freeModuleGlobals();
    ShutdownWindowSystem();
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
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareCairoFill)->Unit(benchmark::kMicrosecond);

}  // namespace
