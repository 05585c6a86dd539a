// One typed character in a text box, to its presented change: inserting it at the caret
// (in the middle of the visible text), wrapping, painting the box and its caret and
// presenting them, in boxes of 10 lines, 10,000 lines and one paragraph of 100,000
// characters, at the end of a single line of 20,000 characters (scrolled sideways), and in
// the middle and at the start of a single line of 100,000 characters.
// The character is taken out again outside the timing, so every iteration types into the
// same text. Beside each, the floor: the same character inserted into the same UTF-16
// paragraph and the changed line drawn with Pango by hand (its background filled, its text
// shown) on a surface of the box's size. A click in the long line stands beside them.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <memory>
#include <string>

#include "support/work_check.h"
#include "textbox_scene.h"
#include "platform/kernel/codepage.h"
#include "platform/win/messages.h"

namespace {

using namespace sonivex;
using namespace platform;

constexpr int kBoxWidth = 300, kBoxHeight = 200;
constexpr int VK_BACK = 8;
// Pixels a box shows beyond its frame and background: with its text about 7,400 or more
// in the boxes of many lines and 1,900 in the single line's; when every character is 0 px
// wide, 3,900 and 1,300.
long shownText(bool singleLine) { return singleLine ? 1600 : 5500; }
// The floor's changed line shows its text over the line's fill.
constexpr Rect kFloorLine{3, 90, kBoxWidth - 17, 103};

enum Shape : int {
    kTenLines = 0,
    kTenThousandLines = 1,
    kLongParagraph = 2,
    kLongSingleLine = 3,
    kLineMiddle = 4,
    kLineStart = 5,
};

bool singleLine(Shape shape) { return shape >= kLongSingleLine; }

std::string textOf(Shape shape) {
    std::string text;
    const char* piece = "第一行 sound effect line ";
    switch (shape) {
        case kTenLines:
        case kTenThousandLines:
            for (int i = 1; i <= (shape == kTenLines ? 10 : 10000); ++i) {
                if (i > 1) text += "\r\n";
                text += "第" + std::to_string(i) + "行 sound effect line";
            }
            return text;
        case kLongParagraph:
        case kLongSingleLine:
        case kLineMiddle:
        case kLineStart:
            for (int n = 0, target = shape == kLongSingleLine ? 20000 : 100000; n < target; n += countChars(piece)) {
                text += piece;
            }
            return text;
    }
    return text;
}

const char* nameOf(Shape shape) {
    static const char* names[] = {"10 lines", "10,000 lines", "one paragraph of 100,000 characters",
                                  "a single line of 20,000 characters", "a single line of 100,000 characters, its middle",
                                  "a single line of 100,000 characters, its start"};
    return names[shape];
}

TextBoxCreateArgs argsFor(Shape shape) {
    TextBoxCreateArgs args;
    args.width = kBoxWidth;
    args.height = singleLine(shape) ? 30 : kBoxHeight;
    args.multiLine = singleLine(shape) ? 0 : 1;
    args.text = textOf(shape);
    return args;
}

// The box with its caret in the middle of the text (at the end of the 20,000-character
// line, at the start of the last row's), scrolled into view.
struct Scene : TextBoxScene {
    explicit Scene(Shape shape) : TextBoxScene(argsFor(shape)) {
        if (shape == kLongSingleLine) {
            box->setCaretIndex(1, box->charCount(1));
        } else if (shape == kLineStart) {
            box->setCaretIndex(1, 0);
        } else {
            const int p = box->paragraphCount() / 2 + 1;
            box->setCaretIndex(p, box->charCount(p) / 2);
        }
        const TextPlace caret = box->caret();
        box->scrollIntoView(caret.para, caret.line, caret.column);
        box->redraw();
    }
};

void BM_Keystroke(benchmark::State& state) {
    const auto shape = static_cast<Shape>(state.range(0));
    Scene scene(shape);
    TextBoxElement& box = *scene.box;
    const benchcheck::Presents presents(scene.window);
    for (auto _ : state) {
        box.onCharWith('x', 0, 0);
        state.PauseTiming();
        box.onKeyDownWith(VK_BACK, 0);
        state.ResumeTiming();
    }
    state.SetLabel(nameOf(shape));
    // Each character reached the screen, and the box shows text.
    presents.expectEach(state, box.getHostRect()) &&
        benchcheck::expectDrawn(state, benchcheck::shownInk(scene.window, box.getHostRect()), shownText(singleLine(shape)));
}
BENCHMARK(BM_Keystroke)->DenseRange(kTenLines, kLineStart)->Unit(benchmark::kMicrosecond);

// The floor: the character inserted into the caret's UTF-16 paragraph, and the changed
// display line (as many characters as the box shows on it) drawn with Pango by hand.
void BM_KeystrokeFloor(benchmark::State& state) {
    const auto shape = static_cast<Shape>(state.range(0));
    std::u16string paragraph;
    std::size_t at = 0;
    {
        Scene scene(shape);
        const TextBoxElement& box = *scene.box;
        const TextPlace caret = box.caret();
        paragraph = box.paragraph(caret.para)->text.whole();
        at = static_cast<std::size_t>(box.charIndexAt(caret.para, caret.line, caret.column));
    }
    const std::size_t lineChars = 40;  // what one line of the box shows, at most
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kBoxWidth, kBoxHeight);
    cairo_t* cr = cairo_create(surface);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string("AR PL UMing CN 12px");
    pango_layout_set_font_description(layout, font);
    for (auto _ : state) {
        paragraph.insert(at, 1, u'x');
        const std::size_t from = at - std::min(at, lineChars / 2);
        const std::string line = utf16ToUtf8(std::u16string_view(paragraph).substr(from, lineChars));
        cairo_set_source_rgba(cr, 1, 1, 1, 0.8);
        cairo_rectangle(cr, 3, 90, kBoxWidth - 20, 13);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_move_to(cr, 4, 90);
        pango_layout_set_text(layout, line.data(), static_cast<int>(line.size()));
        pango_cairo_show_layout(cr, layout);
        cairo_surface_flush(surface);
        state.PauseTiming();
        paragraph.erase(at, 1);
        state.ResumeTiming();
    }
    benchcheck::expectDrawn(state, benchcheck::cairoInk(surface, kFloorLine), 100);
    pango_font_description_free(font);
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    state.SetLabel(nameOf(shape));
}
BENCHMARK(BM_KeystrokeFloor)->DenseRange(kTenLines, kLineStart)->Unit(benchmark::kMicrosecond);

// A press and release in the middle of the visible part of the long line.
void BM_ClickInTheLongLine(benchmark::State& state) {
    Scene scene(kLongSingleLine);
    TextBoxElement& box = *scene.box;
    const Rect r = box.textRect();
    const LPARAM point =
        MAKELPARAM(box.getHostLeft() + (r.left + r.right) / 2, box.getHostTop() + (r.top + r.bottom) / 2);
    for (auto _ : state) {
        sendElementEvent(box.getIndex(), scene.window, WM_LBUTTONDOWN, 0, point);
        sendElementEvent(box.getIndex(), scene.window, WM_LBUTTONUP, 0, point);
    }
    state.SetLabel(nameOf(kLongSingleLine));
    // The caret stood at the line's end; the click put it among the characters shown.
    const int column = box.caret().column;
    benchcheck::expect(state, column > 0 && column < box.charCount(1), "place the caret where it clicked");
}
BENCHMARK(BM_ClickInTheLongLine)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
