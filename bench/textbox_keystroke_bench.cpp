// One typed character in a text box, to its presented change: inserting it at the caret
// (in the middle of the visible text), wrapping, painting the box and its caret and
// presenting them, in boxes of 10 lines, 10,000 lines and one paragraph of 100,000
// characters, at the end of a single line of 20,000 characters (scrolled sideways), and in
// the middle and at the start of a single line of 100,000 characters. The caret of the
// scrolled single lines stands at the box's right edge, where a key draws a few glyphs.
// The character is taken out again outside the timing, so every iteration types into the
// same text; the proof of work counts what the timed key presented and changed on the
// screen, never what the untimed Backspace did, and checks that it left the typed
// character's ink where a whole paint of the typed text puts it.
// Beside each, the floor: the same character inserted into the same UTF-16 paragraph and
// what the box's keystroke draws drawn with Pango by hand: the areas one keystroke of the
// same scene presents, each line's characters in them over their fill, and the caret, on
// a surface of the box's size. A click in the long line stands beside them.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "support/once.h"
#include "support/work_check.h"
#include "textbox_scene.h"
#include "platform/backend/headless/Headless.h"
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

// Runs the timed step, then the untimed one that undoes it, the proof read after each with
// the timing paused.
template <typename Timed, typename Untimed>
void timedThenUndone(benchmark::State& state, TextBoxElement& box, benchcheck::TimedPresents& proof, Timed timed,
                     Untimed untimed) {
    for (auto _ : state) {
        timed(box);
        state.PauseTiming();
        proof.timedDone();
        untimed(box);
        proof.untimedDone();
        state.ResumeTiming();
    }
}

void typeX(TextBoxElement& box) { box.onCharWith('x', 0, 0); }
void backspace(TextBoxElement& box) { box.onKeyDownWith(VK_BACK, 0); }

// The cell of the character a key typed into a scene, in the window (from its left edge to
// the caret after it, the caret's own column left out), and what the desktop shows there
// once the box with that character is painted whole: a second box of the scene is typed
// into and painted whole, so that the measured one keeps what its keystrokes keep.
struct TypedCell {
    Rect area;
    std::vector<std::uint32_t> pixels;
};

TypedCell typedCellOfAWholePaint(Shape shape) {
    Scene scene(shape);
    TextBoxElement& box = *scene.box;
    typeX(box);
    box.redraw();
    const TextPlace caret = box.caret();
    const float caretX = box.caretPoint().x;
    std::vector<platform::PointF> points;
    box.charPositionsWithin(caret.para, caret.line, caretX - 1, caretX - 1, points);
    TypedCell cell;
    if (points.empty()) return cell;
    const Rect host = box.getHostRect(), line = box.lineRect(caret.para, caret.line);
    cell.area = {host.left + static_cast<int>(points.back().x), host.top + line.top,
                 host.left + static_cast<int>(caretX), host.top + line.bottom};
    benchcheck::readShown(scene.window, cell.area, cell.pixels);
    return cell;
}

const char* const kTypedCell = "the typed character where a whole paint puts it";

// A scene with the proof of its keystrokes, which also checks the typed character's cell.
// The cell is found first, so that the scene measured has the focus.
struct CheckedScene {
    explicit CheckedScene(Shape shape)
        : cell(typedCellOfAWholePaint(shape)), scene(shape), proof(scene.window, scene.box->getHostRect()) {
        proof.expectShown(cell.area, cell.pixels, kTypedCell);
    }
    // Whether the cell was found; the run reports an error when not.
    bool expectCell(benchmark::State& state) const {
        return benchcheck::expect(state, cell.area.width() > 0 && !cell.pixels.empty(), "find the typed character's cell");
    }
    TypedCell cell;
    Scene scene;
    benchcheck::TimedPresents proof;
};

void BM_Keystroke(benchmark::State& state) {
    const auto shape = static_cast<Shape>(state.range(0));
    CheckedScene checked(shape);
    if (!checked.expectCell(state)) return;
    TextBoxElement& box = *checked.scene.box;
    timedThenUndone(state, box, checked.proof, typeX, backspace);
    state.SetLabel(nameOf(shape));
    // Each timed character reached the screen, changed it and shows where a whole paint
    // puts it, and the box shows text.
    checked.proof.expectEach(state) &&
        benchcheck::expectDrawn(state, benchcheck::shownInk(checked.scene.window, box.getHostRect()),
                                shownText(singleLine(shape)));
}
BENCHMARK(BM_Keystroke)->DenseRange(kTenLines, kLineStart)->Unit(benchmark::kMicrosecond);

// The proof seen to catch a key that draws nothing: the timed step types nothing while the
// untimed one still draws (a character typed and taken out again, two presents a round).
// The run fails unless the proof refuses it.
void BM_KeystrokeProofOfASilentKey(benchmark::State& state) {
    Scene scene(kTenLines);
    TextBoxElement& box = *scene.box;
    benchcheck::TimedPresents proof(scene.window, box.getHostRect());
    timedThenUndone(state, box, proof, [](TextBoxElement& typedInto) { benchmark::DoNotOptimize(&typedInto); },
                    [](TextBoxElement& typedInto) {
                        typeX(typedInto);
                        backspace(typedInto);
                    });
    benchcheck::expect(state, !proof.missed().empty(), "refuse a timed key that drew nothing");
}
BENCHMARK(BM_KeystrokeProofOfASilentKey)->Iterations(rounds(20));

// The proof seen to catch a timed step that presents but leaves the picture as it was: a
// character typed and taken out again, both timed, while the untimed step does nothing.
// The run fails unless the proof refuses it, so a proof that compares with a picture it
// kept from before instead of reading the screen after the timed step is caught.
void BM_KeystrokeProofOfAnUnchangedPicture(benchmark::State& state) {
    Scene scene(kTenLines);
    TextBoxElement& box = *scene.box;
    // Once before the proof reads the first picture, so that the caret already shows.
    typeX(box);
    backspace(box);
    benchcheck::TimedPresents proof(scene.window, box.getHostRect());
    timedThenUndone(
        state, box, proof,
        [](TextBoxElement& typedInto) {
            typeX(typedInto);
            backspace(typedInto);
        },
        [](TextBoxElement& typedInto) { benchmark::DoNotOptimize(&typedInto); });
    benchcheck::expect(state, proof.missed() == "change the picture shown at every timed step",
                       "refuse a timed step that left the picture as it was: " + proof.missed());
}
BENCHMARK(BM_KeystrokeProofOfAnUnchangedPicture)->Iterations(rounds(20));

// The proof seen to catch a key that moves and presents the caret but leaves its character
// undrawn: the timed step moves the caret a character right, the untimed one back. The run
// fails unless the proof refuses it for the character's cell.
void BM_KeystrokeProofOfAnUndrawnCharacter(benchmark::State& state) {
    CheckedScene checked(kTenLines);
    if (!checked.expectCell(state)) return;
    timedThenUndone(
        state, *checked.scene.box, checked.proof, [](TextBoxElement& typedInto) { typedInto.onKeyDownWith(VK_RIGHT, 0); },
        [](TextBoxElement& typedInto) { typedInto.onKeyDownWith(VK_LEFT, 0); });
    const std::string missed = checked.proof.missed();
    benchcheck::expect(state, missed == std::string("show ") + kTypedCell + " at every timed step",
                       "refuse a timed key that left its character undrawn: " + missed);
}
BENCHMARK(BM_KeystrokeProofOfAnUndrawnCharacter)->Iterations(rounds(20));

// What one keystroke of a scene draws, for its floor, in the box's coordinates: the lines
// it paints again, each with the characters the areas it presented hold, and the caret.
struct DrawnLine {
    bool edited = false;              // a line of the paragraph typed into: its characters
    std::size_t from = 0, count = 0;  // in that paragraph once the character is in
    std::u16string text;              // another paragraph's line: its characters
    Rect fill;                        // the line's part of the areas presented
    double x = 0, y = 0;              // where its first character goes
};
struct KeystrokeDrawing {
    std::u16string paragraph;  // the paragraph typed into, before the key
    std::size_t at = 0;        // where the character goes
    std::vector<DrawnLine> lines;
    Rect caret;
    int boxHeight = 0;
};

Rect unite(Rect a, Rect b) {
    if (a.empty()) return b;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}
Rect overlap(Rect a, Rect b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

KeystrokeDrawing drawingOf(Shape shape) {
    Scene scene(shape);
    TextBoxElement& box = *scene.box;
    KeystrokeDrawing d;
    const TextPlace caret = box.caret();
    d.paragraph = box.paragraph(caret.para)->text.whole();
    d.at = static_cast<std::size_t>(box.charIndexAt(caret.para, caret.line, caret.column));
    d.boxHeight = box.getHostRect().height();
    platform::headless::takePresentedAreas(scene.window);
    box.onCharWith('x', 0, 0);
    Rect band;
    const Rect host = box.getHostRect();
    for (Rect r : platform::headless::takePresentedAreas(scene.window))
        band = unite(band, {r.left - host.left, r.top - host.top, r.right - host.left, r.bottom - host.top});
    band = overlap(band, box.textRect());
    int firstPara = 0, firstLine = 0, lastPara = 0, lastLine = 0;
    box.visibleRange(firstPara, firstLine, lastPara, lastLine);
    for (int p = firstPara; p <= lastPara; ++p) {
        for (int l = p == firstPara ? firstLine : 1; l <= (p == lastPara ? lastLine : box.lineCount(p)); ++l) {
            const Rect r = box.lineRect(p, l);
            if (!benchcheck::meets(r, band) || !box.line(p, l)) continue;
            std::vector<platform::PointF> points;
            const int first = box.charPositionsWithin(p, l, static_cast<float>(band.left),
                                                      static_cast<float>(band.right), points);
            if (points.empty()) continue;
            DrawnLine line;
            line.edited = p == caret.para;
            const auto start = static_cast<std::size_t>(box.line(p, l)->firstChar - 1 + first);
            if (line.edited) line.from = start, line.count = points.size();
            else line.text = box.paragraph(p)->text.slice(start, points.size());
            line.fill = overlap(r, band);
            line.x = points.front().x;
            line.y = r.top;
            d.lines.push_back(line);
        }
    }
    const platform::PointF at = box.caretPoint();
    d.caret = {static_cast<int>(at.x), static_cast<int>(at.y), static_cast<int>(at.x) + 1,
               static_cast<int>(at.y) + box.caretHeight()};
    return d;
}

// The floor: the character inserted into the caret's UTF-16 paragraph, and what the box's
// keystroke draws (support: drawingOf) drawn with Pango by hand.
void BM_KeystrokeFloor(benchmark::State& state) {
    const auto shape = static_cast<Shape>(state.range(0));
    KeystrokeDrawing drawing = drawingOf(shape);
    if (drawing.lines.empty()) {
        state.SkipWithError("the keystroke drew no line");
        return;
    }
    std::u16string& paragraph = drawing.paragraph;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kBoxWidth, drawing.boxHeight);
    cairo_t* cr = cairo_create(surface);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string("AR PL UMing CN 12px");
    pango_layout_set_font_description(layout, font);
    for (auto _ : state) {
        paragraph.insert(drawing.at, 1, u'x');
        for (const DrawnLine& line : drawing.lines) {
            const std::string text = utf16ToUtf8(
                line.edited ? std::u16string_view(paragraph).substr(line.from, line.count) : std::u16string_view(line.text));
            cairo_set_source_rgba(cr, 1, 1, 1, 0.8);
            cairo_rectangle(cr, line.fill.left, line.fill.top, line.fill.width(), line.fill.height());
            cairo_fill(cr);
            cairo_set_source_rgb(cr, 0, 0, 0);
            cairo_move_to(cr, line.x, line.y);
            pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
            pango_cairo_show_layout(cr, layout);
        }
        cairo_rectangle(cr, drawing.caret.left, drawing.caret.top, drawing.caret.width(), drawing.caret.height());
        cairo_fill(cr);
        cairo_surface_flush(surface);
        state.PauseTiming();
        paragraph.erase(drawing.at, 1);
        state.ResumeTiming();
    }
    // Each line drawn shows text over its fill: a few glyphs' ink at least.
    long lineInk = 0;
    for (const DrawnLine& line : drawing.lines) lineInk = std::max(lineInk, benchcheck::cairoInk(surface, line.fill).pixels);
    state.counters["lines"] = static_cast<double>(drawing.lines.size());
    long characters = 0;
    for (const DrawnLine& line : drawing.lines) characters += static_cast<long>(line.edited ? line.count : line.text.size());
    state.counters["characters"] = static_cast<double>(characters);
    benchcheck::expectDrawn(state, {lineInk}, 20);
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
