// Cold start to the first frame: a fresh process starts the headless window system, makes a
// hidden 650x520 host, creates twenty elements (labels, buttons, switches, progress bars,
// sliders, a scroll bar, a text box, a shape, a link) and shows it; the time runs from the
// process start to the first presented frame, and the process's resident memory is read
// at that frame. Beside it a bare program in the same binary draws the same kind of
// picture by hand with Cairo and Pango (background, twenty rounded faces, twenty strings)
// and copies it into a second picture as a present would. Each iteration is a new process
// of this binary, so both pay the same loading of the libraries.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/backend/headless/Headless.h"
#include "platform/win/win.h"
#include "ui/controls/ButtonElement.h"
#include "ui/controls/LabelElement.h"
#include "ui/controls/LinkLabel.h"
#include "ui/controls/ProgressBar.h"
#include "ui/controls/ScrollBar.h"
#include "ui/controls/ShapeElement.h"
#include "ui/controls/Slider.h"
#include "ui/controls/SwitchElement.h"
#include "ui/controls/TextBoxElement.h"
#include "ui/window/HostWindow.h"

#include "headless_host.h"
#include "support/child_start.h"
#include "support/once.h"
#include "support/rounded_path.h"

namespace {

using namespace sonivex;
using namespace platform;

constexpr int kWidth = 650;
constexpr int kHeight = 520;
constexpr const char* kChildVariable = "SX_COLD_START_CHILD";

// The twenty elements of the host, kept alive until the frame is presented.
struct TwentyElements {
    LabelElement labels[6];
    ButtonElement buttons[4];
    SwitchElement switches[2];
    ProgressBarElement bars[2];
    SliderElement sliders[2];
    VScrollBarElement scroll;
    TextBoxElement box;
    ShapeElement shape;
    LinkLabelElement link;

    void create(Hwnd host) {
        for (int i = 0; i < 6; ++i) {
            LabelCreateArgs a;
            a.left = 20, a.top = 40 + i * 30, a.width = 180, a.height = 24;
            a.caption = "音效 " + std::to_string(i + 1) + " 按热键播放";
            labels[i].create(host, a);
        }
        for (int i = 0; i < 4; ++i) {
            TextButtonArgs a;
            a.left = 220 + i * 100, a.top = 40, a.width = 90, a.height = 30;
            a.caption = "按钮" + std::to_string(i + 1);
            buttons[i].createTextButton(host, a);
        }
        for (int i = 0; i < 2; ++i) {
            SwitchMarkImageArgs a;
            a.place.left = 220 + i * 120, a.place.top = 90;
            a.caption = "开关";
            switches[i].createDefault(host, a);
            ProgressBarCreateArgs p;
            p.host = host, p.left = 220, p.top = 130 + i * 30, p.width = 300, p.position = 30 + i * 40;
            bars[i].create(p);
            SliderCreateArgs s;
            s.host = host, s.left = 220, s.top = 200 + i * 30, s.width = 300, s.height = 20, s.position = 4 + i * 3;
            sliders[i].create(s);
        }
        ScrollBarCreateArgs v;
        v.host = host, v.left = 620, v.top = 40, v.height = 400, v.maximum = 100, v.position = 40;
        scroll.create(v);
        TextBoxCreateArgs t;
        t.left = 20, t.top = 280, t.width = 400, t.height = 120, t.multiLine = 1;
        t.text = "中文文本框 plain text\r\n第二行";
        box.create(host, t);
        ShapeCreateArgs r;
        r.host = host, r.left = 440, r.top = 280, r.width = 160, r.height = 120;
        r.fillColor = 0x40A040, r.fillAlpha = 255;
        shape.create(r);
        LinkLabelCreateArgs l;
        l.host = host, l.left = 20, l.top = 420, l.width = 150, l.caption = "帮助与反馈";
        link.create(l);
    }
};

// False when no frame was presented (nothing to measure).
bool libraryFirstFrame() {
    HostWindow host;
    HostCreateArgs args;
    args.width = kWidth, args.height = kHeight;
    args.visible = 0;
    args.title = "声音板";
    const Hwnd window = startHeadlessHost(host, args);
    TwentyElements elements;
    elements.create(window);
    ShowWindow(window, SW_SHOW);
    MSG m;
    while (headless::presentCount(window) == 0 && PeekMessage(&m, Hwnd(), 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    return headless::presentCount(window) > 0;
}

std::string utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// The same kind of picture by hand: a background, twenty faces with a fill and an outline,
// twenty strings, then the copy a present makes.
bool bareFirstFrame() {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0x20 / 255.0, 0x20 / 255.0, 0x20 / 255.0);
    cairo_paint(cr);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string("WenQuanYi Micro Hei 9");
    pango_layout_set_font_description(layout, font);
    for (int i = 0; i < 20; ++i) {
        const double x = 20 + (i % 4) * 150, y = 40 + (i / 4) * 80;
        roundedRectanglePath(cr, x, y, 130, 30, 4);
        cairo_set_source_rgba(cr, 0.3, 0.5, 0.8, 0.9);
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0.1, 0.2, 0.4);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        const std::string text = utf8(u8"音效 ") + std::to_string(i + 1) + utf8(u8" 按热键播放");
        pango_layout_set_text(layout, text.c_str(), -1);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_move_to(cr, x + 6, y + 6);
        pango_cairo_show_layout(cr, layout);
    }
    pango_font_description_free(font);
    g_object_unref(layout);
    cairo_surface_flush(surface);
    std::vector<unsigned char> shown(static_cast<std::size_t>(kWidth * kHeight * 4));
    std::memcpy(shown.data(), cairo_image_surface_get_data(surface), shown.size());
    benchmark::DoNotOptimize(shown.data());
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return true;
}

void BM_ColdStartLibrary(benchmark::State& state) { timeChildStarts(state, kChildVariable, "library"); }
void BM_ColdStartBare(benchmark::State& state) { timeChildStarts(state, kChildVariable, "bare"); }
BENCHMARK(BM_ColdStartLibrary)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(rounds(20));
BENCHMARK(BM_ColdStartBare)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(rounds(20));

}  // namespace

int main(int argc, char** argv) {
    if (const char* variant = std::getenv(kChildVariable)) {
        reportAndExit(std::strcmp(variant, "library") == 0 ? libraryFirstFrame() : bareFirstFrame());
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
