// The text box with a long and a short text: inserting one character in the middle of a
// 10,000-line and of a 100-line text (and taking it out again, so every iteration sees
// the same text), and repainting the visible lines. Beside each, the bare work: the same
// insertion into one UTF-16 string, and Cairo drawing the same visible lines. And a
// folder path given to a single-line box in the measured face, as the settings page's
// folder box takes it at every start, beside Pango laying the path out once.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <memory>
#include <string>

#include "support/work_check.h"
#include "textbox_scene.h"
#include "platform/kernel/codepage.h"

namespace {

using namespace sonivex;
using namespace platform;

constexpr int kBoxWidth = 300, kBoxHeight = 200;
// Pixels the box's visible lines show beyond its frame and background: about 7,600 with
// their text, about 2,000 when every character is 0 px wide.
constexpr long kVisibleText = 4000;

std::string numberedLines(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) {
        if (i > 1) text += "\r\n";
        text += "第" + std::to_string(i) + "行 sound effect line";
    }
    return text;
}

TextBoxCreateArgs argsFor(int lines) {
    TextBoxCreateArgs args;
    args.width = kBoxWidth;
    args.height = kBoxHeight;
    args.multiLine = 1;
    args.text = numberedLines(lines);
    return args;
}

void BM_InsertCharacterInTheMiddle(benchmark::State& state) {
    TextBoxScene scene(argsFor(static_cast<int>(state.range(0))));
    TextBoxElement& box = *scene.box;
    const int middle = box.paragraphCount() / 2 + 1;
    const int paragraphs = box.paragraphCount(), characters = box.charCount(middle);
    for (auto _ : state) {
        box.insertText("x", middle, 3);
        box.deleteChars(middle, 4, 4);
    }
    // The same text at the end; one more insertion, untimed, adds its character.
    box.insertText("x", middle, 3);
    benchcheck::expect(state, box.paragraphCount() == paragraphs && box.charCount(middle) == characters + 1,
                       "insert the character");
    state.SetLabel(std::to_string(box.paragraphCount()) + " paragraphs");
}
BENCHMARK(BM_InsertCharacterInTheMiddle)->Arg(100)->Arg(10000);

void BM_BareStringInsertInTheMiddle(benchmark::State& state) {
    std::u16string text = TextBoxElement::toWide(numberedLines(static_cast<int>(state.range(0))));
    const std::size_t middle = text.size() / 2;
    for (auto _ : state) {
        text.insert(middle, 1, u'x');
        text.erase(middle, 1);
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_BareStringInsertInTheMiddle)->Arg(100)->Arg(10000);

void BM_RepaintVisibleLines(benchmark::State& state) {
    TextBoxScene scene(argsFor(static_cast<int>(state.range(0))));
    TextBoxElement& box = *scene.box;
    // The buffer cleared, so what it holds after the run is what the run drew.
    benchcheck::clearDc(box.getBufferDc());
    for (auto _ : state) box.paintBox(0);
    benchcheck::expectDrawn(state, benchcheck::dcInk(box.getBufferDc()), kVisibleText);
    state.SetLabel(std::to_string(box.lastVisible().para - box.firstVisible().para + 1) + " lines");
}
BENCHMARK(BM_RepaintVisibleLines)->Arg(100)->Arg(10000);

// The same lines drawn straight with Cairo onto a surface of the box's size.
void BM_BareCairoVisibleLines(benchmark::State& state) {
    TextBoxScene scene(argsFor(static_cast<int>(state.range(0))));
    const TextBoxElement& box = *scene.box;
    std::vector<std::string> lines;
    for (int p = box.firstVisible().para; p <= box.lastVisible().para; ++p)
        lines.push_back(gbkToUtf8(TextBoxElement::fromWide(box.paragraph(p)->text.whole())));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kBoxWidth, kBoxHeight);
    for (auto _ : state) {
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.8);
        cairo_paint(cr);
        cairo_select_font_face(cr, "WenQuanYi Micro Hei", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, 12);
        cairo_set_source_rgb(cr, 0, 0, 0);
        double y = 16;
        for (const std::string& line : lines) {
            cairo_move_to(cr, 6, y);
            cairo_show_text(cr, line.c_str());
            y += 13;
        }
        cairo_destroy(cr);
    }
    benchcheck::expectDrawn(state, benchcheck::cairoInk(surface), kVisibleText);
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_BareCairoVisibleLines)->Arg(100)->Arg(10000);

constexpr const char* kFolder = "/home/streamer/.local/share/sonivex/mp3cf";

void BM_FolderCaptionInTheMeasuredFace(benchmark::State& state) {
    TextBoxCreateArgs args;
    args.width = kBoxWidth;
    args.height = 24;
    TextBoxScene scene(args);
    TextBoxElement& box = *scene.box;
    box.setFont({.face = kMeasuredFace, .size = 12});
    for (auto _ : state) box.caption(kFolder);
    // The path was measured: its last character ends far from the first's start.
    const int pathWidth = box.columnX(1, 1, box.charCount(1), 1) - box.columnX(1, 1, 0, 0);
    state.counters["path_px"] = pathWidth;
    benchcheck::expect(state, pathWidth > 100, "measure the path's characters");
    state.SetLabel(std::to_string(box.charCount()) + " characters");
}
BENCHMARK(BM_FolderCaptionInTheMeasuredFace)->Unit(benchmark::kMicrosecond);

// The floor: the path laid out once in the face the measured one maps to, and its width read.
void BM_BarePangoFolderWidth(benchmark::State& state) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(surface);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string("WenQuanYi Micro Hei 12px");
    pango_layout_set_font_description(layout, font);
    for (auto _ : state) {
        pango_layout_set_text(layout, kFolder, -1);
        int width = 0;
        pango_layout_get_pixel_size(layout, &width, nullptr);
        benchmark::DoNotOptimize(width);
    }
    int pathWidth = 0;
    pango_layout_get_pixel_size(layout, &pathWidth, nullptr);
    state.counters["path_px"] = pathWidth;
    benchcheck::expect(state, pathWidth > 100, "measure the path's characters");
    pango_font_description_free(font);
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_BarePangoFolderWidth)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
