// One frame of a host's show animation at 650x520 (the main window's size): the window's
// picture stretched into the frame's rectangle, placed on the window-sized image and
// presented at the frame's alpha on the headless desktop. Beside it bare Cairo doing the
// same picture work on one surface: clear it, paint the picture scaled into the frame's
// rectangle at the same alpha (nearest-neighbour, as the frame's stretch is). Frame 5 of
// SHOW_ZOOM_FADE is a scaled frame; frame 10 is the full-size one.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <memory>
#include <vector>

#include "platform/backend/headless/Headless.h"
#include "platform/win/win.h"
#include "ui/core/ModuleGlobals.h"
#include "ui/support/PaintedElement.h"
#include "ui/window/HostAnimation.h"
#include "ui/window/HostComposition.h"
#include "ui/window/HostWindow.h"

#include "support/headless_scene.h"
#include "support/work_check.h"

namespace {

using namespace platform;
using sonivex::AnimationCanvas;
using sonivex::AnimationFrame;
using sonivex::HostWindow;

constexpr int kWidth = 650, kHeight = 520;
constexpr Rect kWindow{0, 0, kWidth, kHeight};

AnimationFrame frameOf(const benchmark::State& state) {
    return sonivex::showEffectFrames(sonivex::SHOW_ZOOM_FADE, kWindow)[static_cast<std::size_t>(state.range(0) - 1)];
}

struct Scene : HeadlessScene {
    Scene() : HeadlessScene(kWidth, kHeight) {
        element = std::make_unique<sonivex::testing::PaintedElement>(0xFF3366CCu);
        element->create(window, 0, {100, 100, 400, 300});
        host.paint(1, 1);
        canvas = sonivex::makeAnimationCanvas(window, sonivex::renderChildren(window, {}));
    }
    ~Scene() {
        sonivex::releaseAnimationCanvas(canvas);
        element.reset();
    }
    std::unique_ptr<sonivex::testing::PaintedElement> element;
    AnimationCanvas canvas;
};

void BM_ShowAnimationFrame(benchmark::State& state) {
    Scene scene;
    const AnimationFrame frame = frameOf(state);
    const benchcheck::Presents presents(scene.window);
    for (auto _ : state) sonivex::presentAnimationFrame(scene.canvas, frame);
    state.SetItemsProcessed(state.iterations());
    // The frame shows the element, scaled, where the frame puts its centre.
    const int x = frame.x + (250 * frame.width) / kWidth, y = frame.y + (200 * frame.height) / kHeight;
    const Surface* shown = headless::shownPicture(scene.window);
    if (presents.expectEach(state, {x, y, x + 1, y + 1}))
        benchcheck::expect(state, shown && shown->at(x, y) != 0, "present the scaled picture");
}
BENCHMARK(BM_ShowAnimationFrame)->Arg(5)->Arg(10)->Unit(benchmark::kMicrosecond);

void BM_BareCairoScaledPaint(benchmark::State& state) {
    const AnimationFrame frame = frameOf(state);
    cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* p = cairo_create(picture);
    cairo_set_source_rgb(p, 0x20 / 255.0, 0x20 / 255.0, 0x20 / 255.0);
    cairo_paint(p);
    cairo_set_source_rgb(p, 0xCC / 255.0, 0x66 / 255.0, 0x33 / 255.0);
    cairo_rectangle(p, 100, 100, 300, 200);
    cairo_fill(p);
    cairo_destroy(p);
    cairo_surface_t* shown = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(shown);
    for (auto _ : state) {
        cairo_save(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_translate(cr, frame.x, frame.y);
        cairo_scale(cr, static_cast<double>(frame.width) / kWidth, static_cast<double>(frame.height) / kHeight);
        cairo_set_source_surface(cr, picture, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
        cairo_paint_with_alpha(cr, frame.alpha / 255.0);
        cairo_restore(cr);
        cairo_surface_flush(shown);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(shown));
    }
    benchcheck::expect(state, benchcheck::cairoPixel(shown, frame.x + (250 * frame.width) / kWidth,
                                                     frame.y + (200 * frame.height) / kHeight) != 0,
                       "paint the scaled picture");
    cairo_destroy(cr);
    cairo_surface_destroy(shown);
    cairo_surface_destroy(picture);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareCairoScaledPaint)->Arg(5)->Arg(10)->Unit(benchmark::kMicrosecond);

}  // namespace
