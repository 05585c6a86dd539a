// A main-window scene (650 x 520: background, three gradients, twenty rounded panels with
// a Chinese caption each, five 32 x 32 PNG icons scaled up) painted through the GDI+
// stand-in, its twenty captions alone, and presenting the painted picture on the
// headless desktop; each against the bare libraries doing the same work in the same run
// (Cairo and Pango by hand, one copy of the pixels).
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdiplus/gdiplus.h"
#include "platform/win/win.h"
#include "support/work_check.h"

namespace {

using namespace platform;

constexpr int kWidth = 650, kHeight = 520;
// Twenty panels make five rows of the four columns panelBox lays out, and captions() needs at most
// twenty, since it tells only two groups of ten names apart.
constexpr int kPanels = 20, kIcons = 5;
constexpr float kFontPixels = 12;
constexpr Rect kWhole{0, 0, kWidth, kHeight};
// Pixels unlike the background the twenty captions alone leave on a cleared picture, and
// the whole scene: well below what each draws.
constexpr long kCaptionsDrawn = 3000, kSceneDrawn = 100000;

// Clears a picture, so that what it holds after a run is the run's.
void clear(Surface& picture) { std::fill(picture.pixels.begin(), picture.pixels.end(), 0u); }

struct PanelBox {
    float x, y, w, h;
};

// Panels run row by row, four to a row, with 8 pixels between them. i / 4 has to stay an integer
// division, done before the conversion to float, or the rows would slope. Panel 19 is column 3 of
// row 4: x = 130 + 3 * 128 = 514 and y = 50 + 4 * 84 = 386, so it ends at 634 x 462, inside the
// window and above the bottom band at 480.
PanelBox panelBox(int i) {
    return {130.0f + float(i % 4) * 128, 50.0f + float(i / 4) * 84, 120, 76};
}

// The captions: distinct Chinese texts, some long enough to wrap in their panel.
std::vector<std::u16string> captions() {
    static const char16_t* const kNames[] = {u"默认音效", u"掌声欢呼", u"笑声（观众）", u"鼓点过门", u"开场音乐",
                                              u"结束提示音", u"倒计时十秒", u"门铃叮咚", u"电话铃声", u"汽车喇叭"};
    std::vector<std::u16string> out;
    // Each name is used twice, so the middle part keeps the texts distinct: captions 3 and 13
    // share their name and their final digit 3, and only 13 has the second group's words between
    // them. The digit is one character, hence i % 10.
    for (int i = 0; i < kPanels; ++i)
        out.push_back(std::u16string(kNames[i % 10]) + (i >= 10 ? u" 第二组音效" : u" ") + char16_t(u'0' + i % 10));
    return out;
}

std::string toUtf8(const std::u16string& text) {
    std::string out;
    for (char16_t c : text) {  // the captions are all in the basic plane
        if (c < 0x80) out += char(c);
        else if (c < 0x800) out += char(0xC0 | (c >> 6)), out += char(0x80 | (c & 0x3F));
        else out += char(0xE0 | (c >> 12)), out += char(0x80 | ((c >> 6) & 0x3F)), out += char(0x80 | (c & 0x3F));
    }
    return out;
}

// Cairo hands over the encoded PNG in pieces, in order, so each call appends. The closure must be
// the std::string that collects them.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// A 32 x 32 icon encoded as PNG, as the skins ship them.
std::string iconPng() {
    // The picture starts out transparent and the disc of radius 14 leaves the corners so, which
    // means drawing the icon has to blend and not merely copy. Both scenes decode these same
    // bytes, so they scale the same picture.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 32, 32);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgba(cr, 0.2, 0.5, 0.8, 1);
    cairo_arc(cr, 16, 16, 14, 0, 6.2832);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.8);
    cairo_rectangle(cr, 10, 10, 12, 12);
    cairo_fill(cr);
    cairo_destroy(cr);
    std::string png;
    cairo_surface_write_to_png_stream(s, appendBytes, &png);
    cairo_surface_destroy(s);
    return png;
}

// The bytes are held by reference: the string must outlive the reader. The position is that of the
// next unread byte.
struct PngReader {
    const std::string& bytes;
    std::size_t at = 0;
};

cairo_status_t readBytes(void* closure, unsigned char* data, unsigned int length) {
    auto* reader = static_cast<PngReader*>(closure);
    // Cairo expects the full length or an error, so a request beyond the end fails whole: with 4
    // bytes left, a request for 8 copies nothing and leaves the position where it was.
    if (reader->at + length > reader->bytes.size()) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, reader->bytes.data() + reader->at, length);
    reader->at += length;
    return CAIRO_STATUS_SUCCESS;
}

struct Gradient {
    RectF box;
    Argb from, to;
};
// A top band, a left column and a bottom band that meet without overlapping: the column starts at
// 40, where the top band ends, and 40 + 440 = 480 is where the bottom band begins. StandInScene
// keeps one brush per entry, so its array and its loops over 3 must grow with this table.
constexpr Gradient kGradients[] = {
    {{0, 0, kWidth, 40}, Argb(0xFF4A90E2), Argb(0xFF2D6CC0)},
    {{0, 40, 120, 440}, Argb(0xFFF7F7F7), Argb(0xFFE2E2E2)},
    {{0, 480, kWidth, 40}, Argb(0xFFEDEDED), Argb(0xFFD5D5D5)},
};

// Cairo takes the colour channels not multiplied by alpha, as fractions of 1, so dividing each by
// 255 is all the conversion needed.
void setArgb(cairo_t* cr, Argb c) { cairo_set_source_rgba(cr, c.r() / 255.0, c.g() / 255.0, c.b() / 255.0, c.a() / 255.0); }

// ---- the scene through the stand-in -----------------------------------------------------

struct StandInScene {
    GpImage target;
    GpFontFamily* family = nullptr;
    GpFont* font = nullptr;
    GpBrush *background = nullptr, *panel = nullptr, *text = nullptr;
    GpBrush* gradients[3] = {};
    GpBitmap* icon = nullptr;
    // The benchmark of new captions rewrites these between frames; captionsOn reads them afresh at
    // each call.
    std::vector<std::u16string> texts = captions();

    // Fonts, brushes and the decoded icon are made once here, outside the timed loops, so the
    // benchmarks time the drawing and not the set-up.
    StandInScene() {
        target.pixels.resize(kWidth, kHeight);
        GdipCreateFontFamilyFromName(u"微软雅黑", nullptr, &family);
        GdipCreateFont(family, kFontPixels, FontStyleRegular, GpUnit::Pixel, &font);
        GdipCreateSolidFill(Argb(0xFFF2F2F2), &background);
        GdipCreateSolidFill(Argb(0xFFFFFFFF), &panel);
        GdipCreateSolidFill(Argb(0xFF515151), &text);
        for (int i = 0; i < 3; ++i)
            GdipCreateLineBrushFromRect(&kGradients[i].box, kGradients[i].from, kGradients[i].to,
                                        LinearGradientMode::Vertical, WrapMode::Tile, &gradients[i]);
        const std::string png = iconPng();
        GdipCreateBitmapFromBytes(png.data(), png.size(), &icon);
    }
    // Gives back what the constructor made, the font before the family it was made from.
    ~StandInScene() {
        GdipDisposeImage(icon);
        for (GpBrush* b : {background, panel, text, gradients[0], gradients[1], gradients[2]}) GdipDeleteBrush(b);
        GdipDeleteFont(font);
        GdipDeleteFontFamily(family);
    }

    // Each frame gets a new graphics object on the target, and a new one has default settings, so
    // both antialiasing modes are set every time. The caller owns the result and must end it with
    // GdipDeleteGraphics.
    GpGraphics* begin() {
        GpGraphics* g = nullptr;
        GdipGetImageGraphicsContext(&target, &g);
        GdipSetSmoothingMode(g, SmoothingMode::AntiAlias);
        GdipSetTextRenderingHint(g, TextRenderingHint::AntiAlias);
        return g;
    }
    void captionsOn(GpGraphics* g) {
        for (int i = 0; i < kPanels; ++i) {
            const PanelBox b = panelBox(i);
            // The box is 112 x 30, starting 44 below the panel's top; its width is where a long
            // caption wraps. The length -1 means the text ends at its null character.
            const RectF layout{b.x + 4, b.y + 44, b.w - 8, b.h - 46};
            GdipDrawString(g, texts[std::size_t(i)].c_str(), -1, font, &layout, nullptr, text);
        }
    }
    // Nothing is cleared between frames, so the order is the layering: the background goes over
    // the last frame, then the bands, the panels, the icons on the left column, and the captions
    // on their panels.
    void paint() {
        GpGraphics* g = begin();
        GdipFillRectangleI(g, background, 0, 0, kWidth, kHeight);
        for (int i = 0; i < 3; ++i) {
            const RectF& r = kGradients[i].box;
            GdipFillRectangle(g, gradients[i], r.x, r.y, r.w, r.h);
        }
        for (int i = 0; i < kPanels; ++i) {
            const PanelBox b = panelBox(i);
            const float r = 6;
            GpPath* path = nullptr;
            GdipCreatePath(FillMode::Alternate, &path);
            // Each arc is given by the 12 x 12 box of its full circle, with its start and sweep in
            // degrees, clockwise. Going round from the top left, GDI+ joins one arc's end to the
            // next one's start with a straight line, which makes the sides; closing the figure
            // adds the left one. For panel 0 the boxes start at x 130 and 238, y 50 and 114.
            GdipAddPathArc(path, b.x, b.y, 2 * r, 2 * r, 180, 90);
            GdipAddPathArc(path, b.x + b.w - 2 * r, b.y, 2 * r, 2 * r, 270, 90);
            GdipAddPathArc(path, b.x + b.w - 2 * r, b.y + b.h - 2 * r, 2 * r, 2 * r, 0, 90);
            GdipAddPathArc(path, b.x, b.y + b.h - 2 * r, 2 * r, 2 * r, 90, 90);
            GdipClosePathFigure(path);
            GdipFillPath(g, panel, path);
            GdipDeletePath(path);
        }
        // 48 pixels from x = 36 centre an icon in the 120 wide left column; the last one ends at
        // 60 + 4 * 80 + 48 = 428, above the column's end at 480.
        for (int i = 0; i < kIcons; ++i) GdipDrawImageRectI(g, icon, 36, 60 + i * 80, 48, 48);
        captionsOn(g);
        GdipDeleteGraphics(g);
    }
};

// ---- the same scene with Cairo and Pango by hand ----------------------------------------

struct BareScene {
    Surface target{kWidth, kHeight};
    cairo_surface_t* icon = nullptr;
    std::vector<std::string> texts;
    PangoFontDescription* font = pango_font_description_new();

    BareScene() {
        const std::string png = iconPng();
        PngReader reader{png};
        // The whole PNG is decoded within this call, so the string and the reader may go when the
        // constructor ends.
        icon = cairo_image_surface_create_from_png_stream(readBytes, &reader);
        for (const std::u16string& t : captions()) texts.push_back(toUtf8(t));
        pango_font_description_set_family(font, "WenQuanYi Micro Hei");
        pango_font_description_set_absolute_size(font, kFontPixels * PANGO_SCALE);
    }
    ~BareScene() {
        pango_font_description_free(font);
        cairo_surface_destroy(icon);
    }

    // Wraps the target's own pixels without copying them, with rows of 650 * 4 = 2600 bytes. The
    // caller destroys the wrapper, and the target must outlive it.
    cairo_surface_t* surface() {
        return cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(target.pixels.data()),
                                                   CAIRO_FORMAT_ARGB32, kWidth, kHeight, kWidth * 4);
    }
    void captionsOn(cairo_t* cr) {
        // One layout serves all twenty captions; only its text changes from one to the next.
        PangoLayout* layout = pango_cairo_create_layout(cr);
        pango_layout_set_font_description(layout, font);
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        cairo_set_source_rgb(cr, 0x51 / 255.0, 0x51 / 255.0, 0x51 / 255.0);
        for (int i = 0; i < kPanels; ++i) {
            const PanelBox b = panelBox(i);
            pango_layout_set_width(layout, int((b.w - 12) * PANGO_SCALE));
            pango_layout_set_text(layout, texts[std::size_t(i)].c_str(), -1);
            cairo_move_to(cr, b.x + 6, b.y + 44);
            pango_cairo_show_layout(cr, layout);
        }
        g_object_unref(layout);
    }
    void paint() {
        cairo_surface_t* s = surface();
        cairo_t* cr = cairo_create(s);
        // GDI+ puts pixel centres on whole coordinates: shapes land half a pixel off
        // Cairo's grid (their brushes do not), as the stand-in draws them.
        auto fillShifted = [cr](const RectF& r) {
            // Callers set the source first. Cairo ties a pattern to the coordinates in force when
            // it is set, so this shift moves the shape and leaves the gradient where it was.
            cairo_translate(cr, 0.5, 0.5);
            cairo_rectangle(cr, r.x, r.y, r.w, r.h);
            cairo_fill(cr);
            cairo_translate(cr, -0.5, -0.5);
        };
        cairo_set_source_rgb(cr, 0xF2 / 255.0, 0xF2 / 255.0, 0xF2 / 255.0);
        fillShifted({0, 0, kWidth, kHeight});
        for (const Gradient& g : kGradients) {
            cairo_pattern_t* p = cairo_pattern_create_linear(0, g.box.y, 0, g.box.y + g.box.h);
            cairo_pattern_add_color_stop_rgb(p, 0, g.from.r() / 255.0, g.from.g() / 255.0, g.from.b() / 255.0);
            cairo_pattern_add_color_stop_rgb(p, 1, g.to.r() / 255.0, g.to.g() / 255.0, g.to.b() / 255.0);
            cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
            cairo_set_source(cr, p);
            fillShifted(g.box);
            cairo_pattern_destroy(p);
        }
        setArgb(cr, Argb(0xFFFFFFFF));
        // One shift serves all the panels, as a plain colour has no position to preserve; it is
        // taken back before the icons, which are drawn unshifted.
        cairo_translate(cr, 0.5, 0.5);
        for (int i = 0; i < kPanels; ++i) {
            const PanelBox b = panelBox(i);
            const double r = 6;
            cairo_new_sub_path(cr);
            cairo_arc(cr, b.x + r, b.y + r, r, 3.14159265, 4.71238898);
            cairo_arc(cr, b.x + b.w - r, b.y + r, r, 4.71238898, 6.28318531);
            cairo_arc(cr, b.x + b.w - r, b.y + b.h - r, r, 0, 1.57079633);
            cairo_arc(cr, b.x + r, b.y + b.h - r, r, 1.57079633, 3.14159265);
            cairo_close_path(cr);
            cairo_fill(cr);
        }
        cairo_translate(cr, -0.5, -0.5);
        for (int i = 0; i < kIcons; ++i) {
            // Saving and restoring undoes the move and the 1.5 scale, which would otherwise add up
            // from icon to icon.
            cairo_save(cr);
            cairo_translate(cr, 36, 60 + i * 80);
            cairo_scale(cr, 48.0 / 32, 48.0 / 32);
            // The source is set after the scaling so that the 32 pixel icon covers 48. The filter
            // belongs to the current source, so it has to come after this line. cairo_paint then
            // touches only the icon's area, as a surface is transparent beyond its edges by
            // default.
            cairo_set_source_surface(cr, icon, 0, 0);
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
            cairo_paint(cr);
            cairo_restore(cr);
        }
        captionsOn(cr);
        cairo_destroy(cr);
        cairo_surface_destroy(s);
    }
};

void BM_SceneStandIn(benchmark::State& state) {
    StandInScene scene;
    // Cleared once, before the timing: the ink counted after the loop can only come from the
    // frames painted in it.
    clear(scene.target.pixels);
    for (auto _ : state) {
        scene.paint();
        benchmark::DoNotOptimize(scene.target.pixels.pixels.data());
    }
    state.SetItemsProcessed(state.iterations());
    benchcheck::expectDrawn(state, benchcheck::inkIn(&scene.target.pixels, kWhole), kSceneDrawn);
}
BENCHMARK(BM_SceneStandIn)->Unit(benchmark::kMicrosecond);

void BM_SceneBareCairoPango(benchmark::State& state) {
    StandInScene warm;  // the same fonts: the program's configuration is current
    warm.paint();
    BareScene scene;
    clear(scene.target);
    for (auto _ : state) {
        scene.paint();
        benchmark::DoNotOptimize(scene.target.pixels.data());
    }
    state.SetItemsProcessed(state.iterations());
    benchcheck::expectDrawn(state, benchcheck::inkIn(&scene.target, kWhole), kSceneDrawn);
}
BENCHMARK(BM_SceneBareCairoPango)->Unit(benchmark::kMicrosecond);

// The captions of every frame are the same (a board repainted), or new in every frame
// (argument 1: nothing laid out before can be used again).
void renumber(std::vector<std::u16string>& texts, std::int64_t frame) {
    // Overwrites the last five characters, so every text must already end in a five character
    // suffix such as " #AAA"; otherwise the caption itself is eaten. The first letter changes
    // fastest: frame 1 gives " #BAA", frame 27 gives " #BBA". Suffixes repeat after 26 * 26 * 26 =
    // 17576 frames.
    const std::u16string number = u" #" + std::u16string(1, char16_t(u'A' + frame % 26)) +
                                  std::u16string(1, char16_t(u'A' + frame / 26 % 26)) +
                                  std::u16string(1, char16_t(u'A' + frame / 676 % 26));
    for (std::u16string& t : texts) t.replace(t.size() - number.size(), number.size(), number);
}

void BM_CaptionsStandIn(benchmark::State& state) {
    StandInScene scene;
    const bool renew = state.range(0) != 0;
    // Makes room for renumber. Captions under argument 1 are therefore five characters longer than
    // under argument 0, which is part of the difference between the two times.
    if (renew) for (std::u16string& t : scene.texts) t += u" #AAA";
    std::int64_t frame = 0;
    clear(scene.target.pixels);
    for (auto _ : state) {
        if (renew) renumber(scene.texts, frame++);
        // Making and deleting the graphics is timed, as the bare version times its Cairo surface
        // and context. The picture is not cleared between frames, so captions pile up on one
        // another.
        GpGraphics* g = scene.begin();
        scene.captionsOn(g);
        GdipDeleteGraphics(g);
        benchmark::DoNotOptimize(scene.target.pixels.pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * kPanels);
    benchcheck::expectDrawn(state, benchcheck::inkIn(&scene.target.pixels, kWhole), kCaptionsDrawn);
}
BENCHMARK(BM_CaptionsStandIn)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_CaptionsBarePango(benchmark::State& state) {
    // Paints into its own target, so none of its ink counts in the check on the bare scene below.
    StandInScene warm;
    warm.paint();
    BareScene scene;
    const bool renew = state.range(0) != 0;
    std::vector<std::u16string> texts = captions();
    if (renew) for (std::u16string& t : texts) t += u" #AAA";
    std::int64_t frame = 0;
    clear(scene.target);
    for (auto _ : state) {
        if (renew) {
            renumber(texts, frame++);
            // Both lists come from captions() in the same order, so the indexes match. The
            // conversion to UTF-8 is inside the timed loop and counts towards the bare time.
            for (std::size_t i = 0; i < texts.size(); ++i) scene.texts[i] = toUtf8(texts[i]);
        }
        cairo_surface_t* s = scene.surface();
        cairo_t* cr = cairo_create(s);
        scene.captionsOn(cr);
        cairo_destroy(cr);
        cairo_surface_destroy(s);
        benchmark::DoNotOptimize(scene.target.pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * kPanels);
    benchcheck::expectDrawn(state, benchcheck::inkIn(&scene.target, kWhole), kCaptionsDrawn);
}
BENCHMARK(BM_CaptionsBarePango)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// ---- presenting the painted scene -------------------------------------------------------

Hwnd makeLayeredWindow() {
    // The benchmark needs nothing of its messages, so all go to the default procedure.
    // WS_EX_LAYERED is what lets UpdateLayeredWindow supply the window's picture; the window
    // system must be up before this is called.
    WNDCLASSEX wc;
    wc.lpszClassName = "SceneBench";
    wc.lpfnWndProc = WndProcFromFunction([](Hwnd h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        return DefWindowProc(h, m, wp, lp);
    });
    RegisterClassEx(wc);
    return CreateWindowEx(WS_EX_LAYERED, "SceneBench", "scene", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight,
                          Hwnd(), 0, Hmodule(), 0);
}

void BM_PresentSceneHeadless(benchmark::State& state) {
    InitWindowSystem(BackendKind::Headless);
    StandInScene scene;
    // Painted once, ahead of the loop, so that only the presenting is timed.
    scene.paint();
    const Hwnd window = makeLayeredWindow();
    const Hdc source = CreateSurfaceDC(&scene.target.pixels, {0, 0}, {0, 0, kWidth, kHeight});
    const Point pos{0, 0}, from{0, 0};
    const Size size{kWidth, kHeight};
    BLENDFUNCTION blend;
    // Takes each pixel's own alpha into account, together with ULW_ALPHA in the call below.
    blend.AlphaFormat = AC_SRC_ALPHA;
    const benchcheck::Presents presents(window);
    for (auto _ : state)
        UpdateLayeredWindow(window, Hdc(), &pos, &size, source, &from, ColorRef(0), &blend, ULW_ALPHA);
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
    if (presents.expectEach(state, kWhole))
        benchcheck::expectDrawn(state, benchcheck::shownInk(window, kWhole), kSceneDrawn);
    // The reverse of the set-up: the DC goes while the scene's pixels it was made on still exist,
    // and the window before the window system.
    DeleteDC(source);
    DestroyWindow(window);
    ShutdownWindowSystem();
}
BENCHMARK(BM_PresentSceneHeadless)->Unit(benchmark::kMicrosecond);

void BM_PresentBareCopy(benchmark::State& state) {
    StandInScene scene;
    scene.paint();
    Surface shown(kWidth, kHeight);
    for (auto _ : state) {
        // Both pictures hold 650 * 520 = 338,000 pixels of 4 bytes, so the size of one serves for
        // both: 1,352,000 bytes a frame.
        std::memcpy(shown.pixels.data(), scene.target.pixels.pixels.data(), shown.pixels.size() * 4);
        // Makes the compiler assume the copy is read, so it cannot drop the repeated copies.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
    benchcheck::expectDrawn(state, benchcheck::inkIn(&shown, kWhole), kSceneDrawn);
}
BENCHMARK(BM_PresentBareCopy)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
