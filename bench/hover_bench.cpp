// A hover on one 100x30 text button of a layered host, frame by frame (and, last, a full
// paint of the host with its fifty buttons against the same picture by hand): the pointer comes
// onto the button and leaves it again, each time fading the face in over nine steps, on the
// headless desktop with a virtual clock. The time per frame (the hover message and every
// fade step, each composed and presented) is set against drawing and presenting that
// button's area by hand in the same run: with Cairo and Pango, the area of a window-sized
// picture cleared to the background, the face (a rounded gradient, two borders, the
// caption) painted over it at the frame's alpha, and the area copied to a second
// window-sized picture that stands for the screen. A frame should cost the same whatever
// the window's size and however many other elements the host holds. The button keeps its
// faces between hovers; a fourth argument of 1 changes its caption before every hover, so
// that each hover meets faces drawn from other arguments, as the first hover of a button
// does. The button draws its transition faces when the loop is next idle after its normal
// face: that idle moment passes untimed before the hover, and its cost is the counter
// idle_us.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>  // the clocks: <chrono> holds text with no GBK form
#include <vector>

#include "platform/backend/headless/Headless.h"
#include "platform/win/win.h"
#include "ui/controls/ButtonElement.h"
#include "ui/core/ModuleGlobals.h"
#include "ui/core/virtual_time.h"
#include "ui/window/HostWindow.h"

#include "support/headless_scene.h"
#include "support/rounded_path.h"
#include "support/work_check.h"

namespace {

using namespace platform;

constexpr Rect kTarget{200, 150, 300, 180};
constexpr int kFadeSteps = 9;
// Pixels a button's face shows unlike its commonest colour: about 2,400 of its 3,000 (2,100
// by hand); a button that drew nothing shows none.
constexpr long kButtonDrawn = 1000;

// The virtual clock stands from before the window system starts until after it stops.
struct VirtualTime {
    ScopedVirtualClock clock;
};

struct HoverScene : VirtualTime, HeadlessScene {
    HoverScene(int width, int height, int elements) : HeadlessScene(width, height) {
        for (int i = 0; i < elements; ++i) buttons.push_back(std::make_unique<sonivex::ButtonElement>());
        place(*buttons[0], kTarget);
        // The others in rows of ten, below the target's row.
        for (int i = 1; i < elements; ++i) {
            const int left = 10 + (i % 10) * 62, top = 200 + (i / 10) * 60;
            place(*buttons[static_cast<std::size_t>(i)], {left, top, left + 56, top + 30});
        }
        settle();
    }
    void place(sonivex::ButtonElement& button, Rect r) {
        sonivex::TextButtonArgs args;
        args.left = r.left, args.top = r.top, args.width = r.width(), args.height = r.height();
        args.caption = "OK";
        button.createTextButton(window, args);
    }
    void settle() { sonivex::testing::runFor(clock, 500); }
    // Handles everything that comes up in `ms` of virtual time, one message at a time, and
    // adds the time of each message that presented to its place in `frameTimes`.
    void handleFor(std::uint64_t ms, std::vector<double>& frameTimes, std::size_t& frame) {
        const std::uint64_t end = clock->nowMs() + ms;
        for (;;) {
            MSG m;
            if (PeekMessage(&m, Hwnd(), 0, 0, PM_REMOVE)) {
                const int before = headless::presentCount(window);
                const auto start = std::chrono::steady_clock::now();
                TranslateMessage(&m);
                DispatchMessage(&m);
                const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
                if (headless::presentCount(window) == before) continue;
                if (frameTimes.size() <= frame) frameTimes.resize(frame + 1);
                frameTimes[frame++] += took.count();
                continue;
            }
            if (clock->nowMs() >= end) break;
            MsgWaitForCondition(nullptr, static_cast<DWORD>(end - clock->nowMs()));
        }
    }
    // The pointer onto the button and off it again, with both fades run out; the frames
    // presented meanwhile.
    int hoverInAndOut(std::vector<double>& frameTimes) {
        const int before = headless::presentCount(window);
        std::size_t frame = 0;
        headless::mouseMove({kTarget.left + 10, kTarget.top + 10});
        headless::mouseMove({kTarget.left + 11, kTarget.top + 10});
        handleFor(500, frameTimes, frame);
        headless::mouseMove({kTarget.left - 20, kTarget.top - 40});
        headless::mouseMove({kTarget.left - 21, kTarget.top - 40});
        handleFor(500, frameTimes, frame);
        return headless::presentCount(window) - before;
    }

    std::vector<std::unique_ptr<sonivex::ButtonElement>> buttons;
};

void BM_HoverFrame(benchmark::State& state) {
    HoverScene scene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                     static_cast<int>(state.range(2)));
    const bool newFaces = state.range(3) != 0;
    std::int64_t frames = 0, hovers = 0;
    double idleMicros = 0;
    std::vector<double> frameTimes;
    for (auto _ : state) {
        if (newFaces) {
            state.PauseTiming();
            scene.buttons[0]->caption(std::string(++hovers % 2 ? "Go" : "OK"));
            const auto start = std::chrono::steady_clock::now();
            sonivex::testing::runFor(scene.clock, 50);
            idleMicros += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
            state.ResumeTiming();
        }
        frames += scene.hoverInAndOut(frameTimes);
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["frames_per_hover"] = static_cast<double>(frames) / 2 / iterations;
    state.counters["us_per_frame"] =
        benchmark::Counter(static_cast<double>(frames) * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // The dearest frame: each place in the hover averaged over the iterations.
    double worst = 0;
    for (double total : frameTimes) worst = std::max(worst, total / iterations);
    state.counters["worst_frame_us"] = worst;
    if (newFaces) state.counters["idle_us"] = idleMicros / iterations;
    // Both fades ran frame by frame, and the button's area shows its face.
    benchcheck::expect(state, frames >= 2 * kFadeSteps * state.iterations(), "present the fades' frames") &&
        benchcheck::expectDrawn(state, benchcheck::shownInk(scene.window, kTarget), kButtonDrawn);
}
BENCHMARK(BM_HoverFrame)
    ->Args({650, 520, 10, 0})
    ->Args({650, 520, 50, 0})
    ->Args({1280, 1000, 50, 0})
    ->Args({650, 520, 50, 1})
    ->Unit(benchmark::kMicrosecond);

// ---- The same frames by hand ----------------------------------------------------------------

// A button face as the library draws it: a rounded gradient, two borders, the caption.
void drawFace(cairo_t* cr, PangoLayout* layout, double x, double y, double w, double h) {
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, y, 0, y + h);
    cairo_pattern_add_color_stop_rgba(gradient, 0, 1, 1, 1, 60 / 255.0);
    cairo_pattern_add_color_stop_rgba(gradient, 1, 1, 1, 1, 30 / 255.0);
    roundedRectanglePath(cr, x, y, w, h, 3);
    cairo_set_source(cr, gradient);
    cairo_fill(cr);
    cairo_pattern_destroy(gradient);
    cairo_set_line_width(cr, 1);
    roundedRectanglePath(cr, x + 0.5, y + 0.5, w - 1, h - 1, 3);
    cairo_set_source_rgba(cr, 0, 0, 0, 60 / 255.0);
    cairo_stroke(cr);
    roundedRectanglePath(cr, x + 1.5, y + 1.5, w - 3, h - 3, 3);
    cairo_set_source_rgba(cr, 1, 1, 1, 100 / 255.0);
    cairo_stroke(cr);
    int tw = 0, th = 0;
    pango_layout_get_pixel_size(layout, &tw, &th);
    cairo_move_to(cr, x + (w - tw) / 2, y + (h - th) / 2);
    cairo_set_source_rgb(cr, 0, 0, 0);
    pango_cairo_show_layout(cr, layout);
}

void BM_HandHoverFrame(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_surface_t* screen = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(picture);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string("WenQuanYi Zen Hei 9px");
    pango_layout_set_font_description(layout, font);
    pango_layout_set_text(layout, "OK", -1);
    const double x = kTarget.left, y = kTarget.top, w = kTarget.width(), h = kTarget.height();
    int step = 0;
    for (auto _ : state) {
        const double alpha = (step++ % kFadeSteps + 1) / double(kFadeSteps);
        cairo_reset_clip(cr);
        cairo_rectangle(cr, x, y, w, h);
        cairo_clip(cr);
        cairo_set_source_rgb(cr, 0x20 / 255.0, 0x20 / 255.0, 0x20 / 255.0);
        cairo_paint(cr);
        cairo_push_group(cr);
        drawFace(cr, layout, x, y, w, h);
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, alpha);
        cairo_surface_flush(picture);
        // Presenting: the area's rows onto the screen's picture.
        const int stride = cairo_image_surface_get_stride(picture);
        const unsigned char* from = cairo_image_surface_get_data(picture);
        unsigned char* to = cairo_image_surface_get_data(screen);
        for (int row = kTarget.top; row < kTarget.bottom; ++row) {
            const std::size_t at = static_cast<std::size_t>(row) * stride + kTarget.left * 4;
            std::memcpy(to + at, from + at, static_cast<std::size_t>(kTarget.width()) * 4);
        }
        cairo_surface_mark_dirty(screen);
        benchmark::DoNotOptimize(to);
    }
    benchcheck::expectDrawn(state, benchcheck::cairoInk(screen, kTarget), kButtonDrawn);
    pango_font_description_free(font);
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(screen);
    cairo_surface_destroy(picture);
    state.counters["us_per_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_HandHoverFrame)->Args({650, 520})->Args({1280, 1000})->Unit(benchmark::kMicrosecond);

// ---- A full paint of the host --------------------------------------------------------------

// The whole 650x520 host with its fifty buttons painted and presented.
void BM_FullPaintFiftyButtons(benchmark::State& state) {
    HoverScene scene(650, 520, 50);
    const benchcheck::Presents presents(scene.window);
    for (auto _ : state) scene.host.paint(1, 1);
    // Every button's face is in the picture.
    if (presents.expectEach(state, {0, 0, 650, 520}))
        benchcheck::expectDrawn(state, benchcheck::shownInk(scene.window, {0, 0, 650, 520}), 40 * kButtonDrawn);
}
BENCHMARK(BM_FullPaintFiftyButtons)->Unit(benchmark::kMicrosecond);

// The first hover frame once the host has let go of its layers and its buttons' pictures
// (the program was left alone): the hover paints them all again before it composes, so it
// costs about a full paint; the frames after it cost what BM_HoverFrame's do.
void BM_FirstHoverFrameAfterQuietRelease(benchmark::State& state) {
    HoverScene scene(650, 520, 50);
    std::vector<double> frameTimes;
    std::int64_t firstFrames = 0;
    for (auto _ : state) {
        sonivex::releaseQuietHosts();
        // From the pointer's arrival to the first picture presented, every message between.
        const int before = headless::presentCount(scene.window);
        const auto start = std::chrono::steady_clock::now();
        headless::mouseMove({kTarget.left + 10, kTarget.top + 10});
        headless::mouseMove({kTarget.left + 11, kTarget.top + 10});
        for (int waits = 0; headless::presentCount(scene.window) == before && waits < 100;) {
            MSG m;
            if (PeekMessage(&m, Hwnd(), 0, 0, PM_REMOVE)) {
                TranslateMessage(&m);
                DispatchMessage(&m);
            } else {
                MsgWaitForCondition(nullptr, 10);
                ++waits;
            }
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        firstFrames += headless::presentCount(scene.window) > before;
        // The rest of the hover and the way out, untimed.
        std::size_t frame = 0;
        scene.handleFor(500, frameTimes, frame);
        headless::mouseMove({kTarget.left - 20, kTarget.top - 40});
        headless::mouseMove({kTarget.left - 21, kTarget.top - 40});
        scene.handleFor(500, frameTimes, frame);
    }
    benchcheck::expect(state, firstFrames == state.iterations(), "present a first frame at every hover") &&
        benchcheck::expectDrawn(state, benchcheck::shownInk(scene.window, kTarget), kButtonDrawn);
}
BENCHMARK(BM_FirstHoverFrameAfterQuietRelease)->UseManualTime()->Unit(benchmark::kMicrosecond);

// By hand: the background, the fifty faces in the buttons' places, and one copy of the
// whole picture onto the screen's.
void BM_HandFullPaintFiftyButtons(benchmark::State& state) {
    HoverScene places(650, 520, 50);
    std::vector<Rect> rects;
    for (const auto& button : places.buttons) rects.push_back(button->getHostRect());
    cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 650, 520);
    cairo_surface_t* screen = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 650, 520);
    cairo_t* cr = cairo_create(picture);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string("WenQuanYi Zen Hei 9px");
    pango_layout_set_font_description(layout, font);
    pango_layout_set_text(layout, "OK", -1);
    for (auto _ : state) {
        cairo_set_source_rgb(cr, 0x20 / 255.0, 0x20 / 255.0, 0x20 / 255.0);
        cairo_paint(cr);
        for (const Rect& r : rects) drawFace(cr, layout, r.left, r.top, r.width(), r.height());
        cairo_surface_flush(picture);
        std::memcpy(cairo_image_surface_get_data(screen), cairo_image_surface_get_data(picture),
                    static_cast<std::size_t>(cairo_image_surface_get_stride(picture)) * 520);
        cairo_surface_mark_dirty(screen);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(screen));
    }
    benchcheck::expectDrawn(state, benchcheck::cairoInk(screen), 40 * kButtonDrawn);
    pango_font_description_free(font);
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(screen);
    cairo_surface_destroy(picture);
}
BENCHMARK(BM_HandFullPaintFiftyButtons)->Unit(benchmark::kMicrosecond);

}  // namespace
