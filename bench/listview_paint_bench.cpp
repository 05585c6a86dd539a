// Painting a 600x480 report of Chinese rows (four columns, 19 rows in view) holding 100
// and 10,000 rows: the whole visible page, scrolling by one row and by one page (layout
// and paint), a hover change, which repaints the two rows it concerns (also as the mouse
// makes it, with moves that stay on a row and clicks that move the selection). Beside them,
// the bare floor: bare Cairo and Pango drawing the same page (background, header cells,
// one row look, every cell's text) into a surface of the same size.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <memory>
#include <string>
#include <vector>

#include "listview_scene.h"
#include "support/work_check.h"
#include "platform/kernel/codepage.h"
#include "platform/win/messages.h"
#include "ui/core/Events.h"
#include "ui/core/UiLibrary.h"
#include "ui/listview/ListViewElement.h"

namespace {

using namespace sonivex;
using namespace platform;

constexpr int kWidth = 600, kHeight = 480;
constexpr int kColumnWidths[] = {300, 100, 80, 80};
// Fewer pixels of text than a page of 19 rows of four cells shows, by far: a page drawn
// without its text (a font of no width) has none.
constexpr long kPageText = 3000;

std::string rowText(int row, int column) {
    if (column == 1) return "第" + std::to_string(row) + "个音效 欢呼声";
    return std::to_string(row * column) + " 秒";
}

struct Scene : ListViewBenchScene {
    explicit Scene(int rows) {
        makeReport(kColumnWidths[0], {kColumnWidths[1], kColumnWidths[2], kColumnWidths[3]}, true);
        for (int c = 2; c <= 4; ++c) list->setColumnHeader(c, "列" + std::to_string(c), {}, 0);
        list->setColumnHeader(1, "名称", {}, 0);
        for (int i = 1; i <= rows; ++i) {
            ItemArgs row;
            row.text = rowText(i, 1);
            row.redraw = 0;
            list->insertItem(row);
            for (int c = 2; c <= 4; ++c) list->itemRecord(i)->cells[static_cast<std::size_t>(c - 2)].text = rowText(i, c);
        }
        list->redraw();
    }
    // The run presented the list at each iteration and the window shows its page's text.
    bool expectPage(benchmark::State& state, const benchcheck::Presents& presents) const {
        return presents.expectEach(state, list->getHostRect()) &&
               benchcheck::expectDrawn(state, benchcheck::shownInk(window, list->getHostRect()), kPageText);
    }
};

// The same page painted again: the list draws it whole, and the window, which shows it
// already, is given nothing.
void BM_PaintPage(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    const Rect area = scene.list->getHostRect();
    benchcheck::clearDc(scene.list->getBufferDc());
    const benchcheck::Presents presents(scene.window);
    for (auto _ : state) scene.list->paint(9);
    benchcheck::expectDrawn(state, benchcheck::dcInk(scene.list->getBufferDc()), kPageText) &&
        presents.expectUnchangedShown(state, area) &&
        benchcheck::expectDrawn(state, benchcheck::shownInk(scene.window, area), kPageText);
}
BENCHMARK(BM_PaintPage)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

void scrollAndPaint(benchmark::State& state, int step) {
    Scene scene(static_cast<int>(state.range(0)));
    ListViewElement& list = *scene.list;
    int position = 1;
    const benchcheck::Presents presents(scene.window);
    for (auto _ : state) {
        position = position == 1 ? 1 + step : 1;
        list.vScrollBar().position(position, 0);
        list.relayoutReport();
        list.paint(9);
    }
    scene.expectPage(state, presents);
}

void BM_ScrollOneRow(benchmark::State& state) { scrollAndPaint(state, 26); }
BENCHMARK(BM_ScrollOneRow)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_ScrollOnePage(benchmark::State& state) { scrollAndPaint(state, 26 * 18); }
BENCHMARK(BM_ScrollOnePage)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Each iteration presented the rows it changed, and the window shows the two rows' text.
void expectTwoRows(benchmark::State& state, const Scene& scene, const benchcheck::Presents& presents) {
    const RectF row = scene.list->getItemRect(3);
    const Rect hostRect = scene.list->getHostRect();
    const int top = hostRect.top + static_cast<int>(row.y);
    const Rect rows{hostRect.left, top, hostRect.right, top + 2 * static_cast<int>(row.h)};
    if (presents.expectEach(state, rows))
        benchcheck::expectDrawn(state, benchcheck::shownInk(scene.window, rows), kPageText / 19);
}

// The hot row moves from row 3 to row 4: the old and the new row are drawn alone.
void BM_HoverChange(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    ListViewElement& list = *scene.list;
    int hot = 3;
    const benchcheck::Presents presents(scene.window);
    for (auto _ : state) {
        const int old = hot;
        hot = hot == 3 ? 4 : 3;
        list.itemRecord(old)->hot = 0;
        list.itemRecord(hot)->hot = 1;
        list.repaintRow(old);
        list.repaintRow(hot);
    }
    expectTwoRows(state, scene, presents);
}
BENCHMARK(BM_HoverChange)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The same change as the mouse makes it: a move message from row 3 to row 4 and back,
// through the element's message procedure (hit test, hot tracking, the two rows drawn).
LPARAM rowPoint(ListViewElement& list, int row) {
    const RectF r = list.getItemRect(row);
    return MAKELPARAM(list.getHostLeft() + static_cast<int>(r.x) + 40, list.getHostTop() + static_cast<int>(r.y) + 10);
}

// Runs `send` at rows 3 and 4 in turn.
template <typename Send>
void alternateRows(benchmark::State& state, ListViewElement& list, const Send& send) {
    const LPARAM points[] = {rowPoint(list, 3), rowPoint(list, 4)};
    int k = 0;
    for (auto _ : state) {
        k ^= 1;
        send(points[k]);
    }
}

void BM_HoverByMouse(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    ListViewElement& list = *scene.list;
    const benchcheck::Presents presents(scene.window);
    alternateRows(state, list,
                  [&](LPARAM point) { sendElementEvent(list.getIndex(), scene.window, WM_MOUSEMOVE, 0, point); });
    expectTwoRows(state, scene, presents);
}
BENCHMARK(BM_HoverByMouse)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Moves that stay on the hot row draw nothing.
void BM_MoveWithinRow(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    ListViewElement& list = *scene.list;
    const LPARAM a = rowPoint(list, 3), b = a + 5;
    sendElementEvent(list.getIndex(), scene.window, WM_MOUSEMOVE, 0, a);
    int k = 0;
    const benchcheck::Presents presents(scene.window);
    for (auto _ : state) sendElementEvent(list.getIndex(), scene.window, WM_MOUSEMOVE, 0, (k ^= 1) != 0 ? b : a);
    // The moves reached the row (it is hot) and drew nothing.
    benchcheck::expect(state, list.itemRecord(3)->hot == 1, "take the moves over the hot row") &&
        benchcheck::expect(state, presents.count() == 0, "leave the picture as it was");
}
BENCHMARK(BM_MoveWithinRow)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A plain click that moves the selection between rows 3 and 4.
void BM_ClickSelect(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    ListViewElement& list = *scene.list;
    const benchcheck::Presents presents(scene.window);
    alternateRows(state, list, [&](LPARAM point) {
        sendElementEvent(list.getIndex(), scene.window, WM_LBUTTONDOWN, MK_LBUTTON, point);
        sendElementEvent(list.getIndex(), scene.window, WM_LBUTTONUP, 0, point);
    });
    expectTwoRows(state, scene, presents);
}
BENCHMARK(BM_ClickSelect)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_BareCairoPage(benchmark::State& state) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, "WenQuanYi Micro Hei");
    pango_font_description_set_absolute_size(font, 12 * PANGO_SCALE);
    std::vector<std::string> texts;
    for (int row = 1; row <= 19; ++row) {
        for (int c = 1; c <= 4; ++c) texts.push_back(gbkToUtf8(rowText(row, c)));
    }
    for (auto _ : state) {
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        PangoLayout* layout = pango_cairo_create_layout(cr);
        pango_layout_set_font_description(layout, font);
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
        double x = 1;
        for (int width : kColumnWidths) {
            cairo_rectangle(cr, x, 1, width, 20);
            cairo_set_source_rgba(cr, 0.13, 0.79, 0.87, 0.4);
            cairo_fill(cr);
            x += width;
        }
        cairo_rectangle(cr, 2, 47, 556, 25);
        cairo_set_source_rgba(cr, 0.13, 0.79, 0.87, 0.24);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        std::size_t t = 0;
        for (int row = 0; row < 19; ++row) {
            x = 1;
            for (int width : kColumnWidths) {
                pango_layout_set_width(layout, (width - 4) * PANGO_SCALE);
                pango_layout_set_text(layout, texts[t++].c_str(), -1);
                cairo_move_to(cr, x + 2, 21 + row * 26 + 7);
                pango_cairo_show_layout(cr, layout);
                x += width;
            }
        }
        g_object_unref(layout);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
    }
    benchcheck::expectDrawn(state, benchcheck::cairoInk(surface), kPageText);
    pango_font_description_free(font);
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_BareCairoPage)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
