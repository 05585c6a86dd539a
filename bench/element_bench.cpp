// Painting and presenting elements on the headless desktop: one element of 200 x 40, and
// a host of 650 x 520 (the main window's size) holding fifty elements, each beside a bare
// Cairo fill of the same area. The difference is what the element buffer, the canvas and
// the host's per-element composition and copy cost on top of the fill itself.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <memory>
#include <vector>

#include "platform/gdiplus/gdiplus.h"
#include "platform/win/win.h"
#include "ui/core/ElementBase.h"
#include "ui/draw/Canvas.h"
#include "ui/window/HostWindow.h"

#include "support/headless_scene.h"
#include "support/work_check.h"

namespace {

using namespace sonivex;
using namespace platform;

constexpr int kHostWidth = 650;
constexpr int kHostHeight = 520;
constexpr std::uint32_t kFill = 0xFF3070C0;

// An element whose paint fills its buffer through a canvas, as a class's paint does.
class FilledElement final : public ElementBase {
public:
    FilledElement() {
        initComponentBase();
        initElementBase();
    }
    int create(Hwnd host, Rect r) { return ElementBase::create(ElementCreateArgs::at(host, 0, r), CLASS_PICTURE, 0); }
    std::intptr_t paint(int mode) override {
        const Hdc dc = beginPaint(0);
        if (!dc) return 0;
        Canvas canvas;
        canvas.beginOnDc(dc);
        GpSolidFill* brush = nullptr;
        GdipCreateSolidFill(Argb(kFill), &brush);
        canvas.fillRectangleI(brush, 0, 0, width_, height_);
        GdipDeleteBrush(brush);
        canvas.end();
        if (mode == 9) present();
        return 0;
    }
};

// A plain (not layered) host of the main window's size, shown.
sonivex::HostCreateArgs plainHost() {
    sonivex::HostCreateArgs args;
    args.width = kHostWidth, args.height = kHostHeight, args.title = "bench", args.layered = 0;
    return args;
}

struct Scene : HeadlessScene {
    Scene() : HeadlessScene(plainHost()) {}
    ~Scene() { elements.clear(); }
    FilledElement& add(Rect r) {
        elements.push_back(std::make_unique<FilledElement>());
        elements.back()->create(window, r);
        return *elements.back();
    }
    // Each iteration presented every element (`perIteration` presents) and the window
    // shows their fill wherever they stand.
    bool expectFilled(benchmark::State& state, const benchcheck::Presents& presents, int perIteration) const {
        long filled = 0, area = 0;
        const Surface* shown = headless::shownPicture(window);
        for (const auto& e : elements) {
            const Rect r = e->getHostRect();
            area += static_cast<long>(r.width()) * r.height();
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x) filled += shown && shown->at(x, y) == kFill;
        }
        state.counters["drawn_px"] = static_cast<double>(filled);
        return presents.expectEach(state, elements.front()->getHostRect(), perIteration) &&
               benchcheck::expect(state, filled == area, "fill every element's area");
    }
    std::vector<std::unique_ptr<FilledElement>> elements;
};

// Fills `count` rectangles of w x h laid out in rows on a surface of the host's size.
void bareFills(benchmark::State& state, int w, int h, int count) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kHostWidth, kHostHeight);
    cairo_t* cr = cairo_create(surface);
    const int perRow = kHostWidth / w;
    for (auto _ : state) {
        for (int i = 0; i < count; ++i) {
            cairo_set_source_rgba(cr, 0x30 / 255.0, 0x70 / 255.0, 0xC0 / 255.0, 1);
            cairo_rectangle(cr, (i % perRow) * w, (i / perRow) * h, w, h);
            cairo_fill(cr);
        }
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    }
    const int last = count - 1;
    benchcheck::expect(state,
                       benchcheck::cairoPixel(surface, (last % perRow) * w + w / 2, (last / perRow) * h + h / 2) == kFill,
                       "fill its areas");
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

void BM_ElementPaintPresent200x40(benchmark::State& state) {
    Scene scene;
    FilledElement& e = scene.add({225, 240, 425, 280});
    const benchcheck::Presents presents(scene.window);
    for (auto _ : state) e.paint(9);
    scene.expectFilled(state, presents, 1);
}
BENCHMARK(BM_ElementPaintPresent200x40);

void BM_BareFill200x40(benchmark::State& state) { bareFills(state, 200, 40, 1); }
BENCHMARK(BM_BareFill200x40);

// Fifty elements of 65 x 104 cover the host in ten columns and five rows.
void BM_HostFiftyElementsPaintPresent(benchmark::State& state) {
    Scene scene;
    for (int i = 0; i < 50; ++i) {
        const int x = (i % 10) * 65, y = (i / 10) * 104;
        scene.add({x, y, x + 65, y + 104});
    }
    const benchcheck::Presents presents(scene.window);
    for (auto _ : state) {
        for (auto& e : scene.elements) e->paint(9);
    }
    scene.expectFilled(state, presents, 50);
}
BENCHMARK(BM_HostFiftyElementsPaintPresent);

void BM_BareFillFiftyAreas(benchmark::State& state) { bareFills(state, 65, 104, 50); }
BENCHMARK(BM_BareFillFiftyAreas);

}  // namespace
