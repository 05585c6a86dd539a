// Painting a 600x480 group list of Chinese sound names (18 rows in view, an icon on every
// item) holding 100 items (10 groups of 10), 10,000 (100 groups of 100) and 99,856 (316
// groups of 316), all expanded and scrolled to the middle: the whole visible page after
// one item's text changed, scrolling by one row (layout and paint), a hover change, which
// repaints the two rows it concerns, and a click that moves the selection between two
// rows. Beside them, the
// bare floor: bare Cairo and Pango drawing the same page (background, one row look, every
// row's icon box and text) into a surface of the same size.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/kernel/codepage.h"
#include "support/headless_scene.h"
#include "support/work_check.h"
#include "ui/draw/draw_fixtures.h"
#include "ui/grouplist/GroupListElement.h"

namespace {

using namespace sonivex;
using namespace platform;

constexpr int kWidth = 600, kHeight = 480, kRow = 26;
// Far fewer pixels of text than a page of 18 rows shows; a page drawn without its text
// (a font of no width) shows none.
constexpr long kPageText = 2000;

std::string itemText(int group, int item) { return "第" + std::to_string(group * 1000 + item) + "个音效 欢呼声"; }

struct Scene : HeadlessScene {
    explicit Scene(int side) : HeadlessScene(650, 520) {
        GroupListCreateArgs args;
        args.width = kWidth;
        args.height = kHeight;
        args.colour1 = 0xFFFFFF;
        args.colour2 = 255;
        list->create(window, args);
        const std::string icon = fixtures::solidPng(16, 16, 0xFF2080E0);
        for (int g = 1; g <= side; ++g) {
            list->insertGroup("分类" + std::to_string(g), 1, {}, 0);
            for (int i = 1; i <= side; ++i) {
                GroupItemArgs item;
                item.text = itemText(g, i);
                item.image = icon;
                item.redraw = 0;
                list->insertItem(g, item);
            }
        }
        list->redraw();
        middle = list->scrollBar().getMaximum() / 2;
        list->scrollBar().position(middle, 0);
        list->auxiliaryCallback(0, 0, 0);
    }
    ~Scene() { list.reset(); }
    // Every iteration presented (part of) the list, and the window shows text in `area`
    // of it (the whole list when empty) of at least `minimum` pixels.
    bool expectShown(benchmark::State& state, const benchcheck::Presents& presents, long minimum,
                     Rect area = {}) const {
        if (area.width() == 0) area = list->getHostRect();
        return presents.expectEach(state, area) &&
               benchcheck::expectDrawn(state, benchcheck::shownInk(window, area), minimum);
    }
    // The two rows the pointer moves between, in the window.
    Rect twoRows() const {
        const Rect r = list->getHostRect();
        return {r.left, r.top + 100 - kRow / 2, r.right, r.top + 100 + kRow + kRow / 2};
    }
    std::unique_ptr<GroupListElement> list = std::make_unique<GroupListElement>();
    int middle = 1;
};

// The whole page painted after one item of it was renamed (every other iteration back to
// its name): the list draws every row; the window is given the rows that changed.
void BM_PaintPage(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    GroupListElement& list = *scene.list;
    int group = 0, item = 0;
    const Rect host = list.getHostRect();
    list.hitTest(host.left + 100, host.top + 100, group, item);
    const std::string names[] = {list.getText(group, item), "改名的音效 掌声"};
    bool renamed = false;
    const benchcheck::Presents presents(scene.window);
    for (auto _ : state) {
        renamed = !renamed;
        GroupItemChange change;
        change.item = item;
        change.text = names[renamed ? 1 : 0];
        change.redraw = 0;
        list.setItem(group, change);
        list.paint(9);
    }
    // Each paint showed the renamed row, and the window shows the page's text.
    scene.expectShown(state, presents, kPageText / 18, scene.twoRows()) &&
        benchcheck::expectDrawn(state, benchcheck::shownInk(scene.window, host), kPageText) &&
        benchcheck::expect(state, item > 0 && list.getText(group, item) == names[renamed ? 1 : 0], "rename the item");
}
BENCHMARK(BM_PaintPage)->Arg(10)->Arg(100)->Arg(316)->Unit(benchmark::kMicrosecond);

void BM_ScrollOneRow(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    GroupListElement& list = *scene.list;
    int position = scene.middle;
    const benchcheck::Presents presents(scene.window);
    for (auto _ : state) {
        position = position == scene.middle ? scene.middle + kRow : scene.middle;
        list.scrollBar().position(position, 0);
        list.auxiliaryCallback(0, 0, 0);
    }
    scene.expectShown(state, presents, kPageText);
}
BENCHMARK(BM_ScrollOneRow)->Arg(10)->Arg(100)->Arg(316)->Unit(benchmark::kMicrosecond);

// The pointer moves between two rows of the page: the old and the new row are drawn alone.
void BM_HoverChange(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    GroupListElement& list = *scene.list;
    int first = 0, second = 0, g1 = 0, g2 = 0;
    const Rect host = list.getHostRect();
    list.hitTest(host.left + 100, host.top + 100, g1, first);
    list.hitTest(host.left + 100, host.top + 100 + kRow, g2, second);
    const LPARAM a = MAKELPARAM(host.left + 100, host.top + 100);
    const LPARAM b = MAKELPARAM(host.left + 100, host.top + 100 + kRow);
    bool onFirst = false;
    const benchcheck::Presents presents(scene.window);
    for (auto _ : state) {
        onFirst = !onFirst;
        sendElementEvent(list.getIndex(), scene.window, WM_MOUSEMOVE, 0, onFirst ? a : b);
    }
    scene.expectShown(state, presents, kPageText / 18, scene.twoRows());
}
BENCHMARK(BM_HoverChange)->Arg(10)->Arg(100)->Arg(316)->Unit(benchmark::kMicrosecond);

// A click on one row of the page, then on the next: each selects its row (the old
// selection repainted) and releases.
void BM_ClickRow(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    GroupListElement& list = *scene.list;
    const Rect host = list.getHostRect();
    const LPARAM a = MAKELPARAM(host.left + 100, host.top + 100);
    const LPARAM b = MAKELPARAM(host.left + 100, host.top + 100 + kRow);
    bool onFirst = false;
    const benchcheck::Presents presents(scene.window);
    for (auto _ : state) {
        onFirst = !onFirst;
        sendElementEvent(list.getIndex(), scene.window, WM_LBUTTONDOWN, MK_LBUTTON, onFirst ? a : b);
        sendElementEvent(list.getIndex(), scene.window, WM_LBUTTONUP, 0, onFirst ? a : b);
    }
    scene.expectShown(state, presents, kPageText / 18, scene.twoRows());
}
BENCHMARK(BM_ClickRow)->Arg(10)->Arg(100)->Arg(316)->Unit(benchmark::kMicrosecond);

void BM_BareCairoPage(benchmark::State& state) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, "WenQuanYi Micro Hei");
    pango_font_description_set_absolute_size(font, 12 * PANGO_SCALE);
    std::vector<std::string> texts;
    for (int row = 1; row <= 18; ++row) texts.push_back(gbkToUtf8(itemText(50, row)));
    for (auto _ : state) {
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        PangoLayout* layout = pango_cairo_create_layout(cr);
        pango_layout_set_font_description(layout, font);
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
        pango_layout_set_width(layout, 540 * PANGO_SCALE);
        cairo_rectangle(cr, 5, 3 + 4 * kRow, 570, kRow - 1);
        cairo_set_source_rgba(cr, 0.13, 0.79, 0.87, 0.24);
        cairo_fill(cr);
        for (int row = 0; row < 18; ++row) {
            cairo_rectangle(cr, 8, 3 + row * kRow + 5, 16, 16);
            cairo_set_source_rgb(cr, 0.88, 0.5, 0.13);
            cairo_fill(cr);
            cairo_set_source_rgb(cr, 0, 0, 0);
            pango_layout_set_text(layout, texts[static_cast<std::size_t>(row)].c_str(), -1);
            cairo_move_to(cr, 28, 3 + row * kRow + 7);
            pango_cairo_show_layout(cr, layout);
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
