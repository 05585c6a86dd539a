// Control faces beside the bare libraries doing the same work: the glow text (three
// working bitmaps, a shrink and a stretch, six text draws) against Cairo and Pango
// drawing the same, and the tick tint (a pixel loop and a PNG encode) against a loop
// over a Cairo image surface written out as PNG.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstdint>
#include <string>

#include "support/work_check.h"
#include "platform/gdi/gdi.h"
#include "platform/gdiplus/gdiplus.h"
#include "ui/controls/CheckFaces.h"
#include "ui/draw/Canvas.h"
#include "ui/draw/DrawHelpers.h"
#include "ui/draw/GlowText.h"

namespace {

using namespace sonivex;

// The text area that both glow benchmarks draw into; their target pictures are 4 pixels larger
// each way, which leaves room for draws that are shifted off the origin.
constexpr int kTextWidth = 200;
constexpr int kTextHeight = 30;
constexpr int kGlowScale = 4;
const char* const kCaption = "Sonivex sound board";

void BM_GlowText(benchmark::State& state) {
    const platform::Hdc dc = createMemoryDibDc({0, 0, kTextWidth + 4, kTextHeight + 4});
    Canvas canvas;
    canvas.beginOnDc(dc);
    GlowTextOptions options;
    options.fontName = "WenQuanYi Micro Hei";
    // Cleared once and not on each pass, so the passes draw over one another; the ink count after
    // the loop needs this known empty start.
    benchcheck::clearDc(dc);
    for (auto _ : state) {
        drawTextGdiplus(canvas, kCaption, {0, 0, float(kTextWidth), float(kTextHeight)}, platform::ColorRef(0),
                        platform::ColorRef(0xFFFFFF), options);
    }
    // The canvas draws on this DC, so it is ended before the pixels are counted and before the DC
    // is deleted.
    canvas.end();
    // The caption and its glow: hundreds of pixels on the cleared picture.
    benchcheck::expectDrawn(state, benchcheck::dcInk(dc), 300);
    platform::DeleteDC(dc);
}
BENCHMARK(BM_GlowText);

void bareText(cairo_t* cr, PangoLayout* layout, double x, double y, double r, double g, double b, double a) {
    cairo_set_source_rgba(cr, r, g, b, a);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout);
}

// Each pass draws the caption on a full-size picture, shrinks that to a small one, stretches it
// back as a blurred glow, paints the glow on the target and draws the caption five more times.
// With the first draw this makes six, each through bareText.
void BM_BareGlowText(benchmark::State& state) {
    cairo_surface_t* target =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kTextWidth + 4, kTextHeight + 4);
    cairo_t* cr = cairo_create(target);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string("WenQuanYi Micro Hei");
    // An absolute size is in device units, so this is 12 pixels whatever the font resolution;
    // Pango counts in units of 1/PANGO_SCALE.
    pango_font_description_set_absolute_size(font, 12 * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_layout_set_width(layout, kTextWidth * PANGO_SCALE);
    pango_layout_set_text(layout, kCaption, -1);
    const int small = kTextWidth / kGlowScale;
    // Whole-number division: 200 / 4 = 50 wide and 30 / 4 = 7 high. The shrink below still scales
    // by exactly 1/4, while the stretch back uses 200 / 50 = 4 across and 30 / 7, about 4.29,
    // down.
    const int smallHeight = kTextHeight / kGlowScale;
    for (auto _ : state) {
        cairo_surface_t* source = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kTextWidth, kTextHeight);
        cairo_t* sc = cairo_create(source);
        // The layout was made for the target's context, so it is matched to this one before it is
        // shown here, and matched back to the target further down.
        pango_cairo_update_layout(sc, layout);
        bareText(sc, layout, 0, 0, 1, 1, 1, 254 / 255.0);
        cairo_destroy(sc);
        cairo_surface_t* shrunk = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, small, smallHeight);
        cairo_t* hc = cairo_create(shrunk);
        cairo_scale(hc, 1.0 / kGlowScale, 1.0 / kGlowScale);
        cairo_set_source_surface(hc, source, 0, 0);
        // The filter belongs to the source pattern, so it can only be set after the source; a new
        // source starts with the default filter again.
        cairo_pattern_set_filter(cairo_get_source(hc), CAIRO_FILTER_BEST);
        cairo_paint(hc);
        cairo_destroy(hc);
        // The pattern in hc also held the surface, so with hc destroyed this drops the last
        // reference and frees the pixels within the pass.
        cairo_surface_destroy(source);
        cairo_surface_t* glow = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kTextWidth, kTextHeight);
        cairo_t* gc = cairo_create(glow);
        // Moved before scaling, so the shift is one pixel of the glow picture; after the scale it
        // would be about four. It lines the glow up with the last caption draw at (1, 1).
        cairo_translate(gc, 1, 1);
        cairo_scale(gc, double(kTextWidth) / small, double(kTextHeight) / smallHeight);
        cairo_set_source_surface(gc, shrunk, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(gc), CAIRO_FILTER_BEST);
        cairo_paint(gc);
        cairo_destroy(gc);
        cairo_surface_destroy(shrunk);
        cairo_set_source_surface(cr, glow, 0, 0);
        cairo_paint(cr);
        cairo_surface_destroy(glow);
        pango_cairo_update_layout(cr, layout);
        // Four faint copies one pixel above, below, left and right of (1, 1), then the nearly
        // opaque one on it. The centre must stay last, because the loop picks the strong alpha by
        // index 4 and the caption has to cover its halo.
        const double offsets[5][2] = {{0, 1}, {2, 1}, {1, 0}, {1, 2}, {1, 1}};
        for (int i = 0; i < 5; ++i)
            bareText(cr, layout, offsets[i][0], offsets[i][1], 1, 1, 1, i < 4 ? 100 / 255.0 : 254 / 255.0);
    }
    pango_font_description_free(font);
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(target);
}
BENCHMARK(BM_BareGlowText);

void BM_TintTick(benchmark::State& state) {
    const std::string& tick = builtInTickImage();
    for (auto _ : state) benchmark::DoNotOptimize(tintTickImage(std::nullopt, tick));
}
BENCHMARK(BM_TintTick);

// Cairo's write callback, which may be called many times for one PNG; the closure is the string
// that collects the pieces in order.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// Cairo's read callback. The closure pairs the bytes with the position reached, which moves on
// with each call. Cairo needs exactly the length it asks for, so a request past the end fails as a
// whole: 8 bytes at position 96 of 100 give a read error.
cairo_status_t readBytes(void* closure, unsigned char* data, unsigned int length) {
    auto* source = static_cast<std::pair<const std::string*, std::size_t>*>(closure);
    if (source->second + length > source->first->size()) return CAIRO_STATUS_READ_ERROR;
    source->first->copy(reinterpret_cast<char*>(data), length, source->second);
    source->second += length;
    return CAIRO_STATUS_SUCCESS;
}

void BM_BareTintTick(benchmark::State& state) {
    const std::string& tick = builtInTickImage();
    for (auto _ : state) {
        // A new reader for each pass, since decoding leaves the position moved on.
        std::pair<const std::string*, std::size_t> reader{&tick, 0};
        cairo_surface_t* image = cairo_image_surface_create_from_png_stream(readBytes, &reader);
        // Direct access to the pixels needs a flush before it and a mark-dirty after it, or cairo
        // may work from stale contents.
        cairo_surface_flush(image);
        unsigned char* data = cairo_image_surface_get_data(image);
        const int stride = cairo_image_surface_get_stride(image);
        for (int x = 0; x < cairo_image_surface_get_width(image); ++x) {
            for (int y = 0; y < cairo_image_surface_get_height(image); ++y) {
                auto* pixel = reinterpret_cast<std::uint32_t*>(data + y * stride) + x;
                const std::uint32_t alpha = *pixel >> 24;
                if (alpha == 0 || (*pixel & 0xFFFFFF) == 0xFFFFFF) continue;
                const std::uint32_t r = (*pixel >> 16) & 0xFF, g = (*pixel >> 8) & 0xFF, b = *pixel & 0xFF;
                // The average brightness turns into the new alpha, so dark pixels become opaque
                // and light ones fade; the old alpha is dropped. Colour (51, 102, 153) has grey
                // 102, which gives alpha 153 and colour (6, 80, 132). No product exceeds 255 after
                // the division, so the channels cannot run into each other.
                const std::uint32_t grey = (r + g + b) / 3;
                *pixel = ((255 - grey) << 24) | ((r * 0x22 / 255) << 16) | ((g * 0xCA / 255) << 8) | (b * 0xDD / 255);
            }
        }
        cairo_surface_mark_dirty(image);
        std::string png;
        cairo_surface_write_to_png_stream(image, appendBytes, &png);
        cairo_surface_destroy(image);
        benchmark::DoNotOptimize(png);
    }
}
BENCHMARK(BM_BareTintTick);

}  // namespace
