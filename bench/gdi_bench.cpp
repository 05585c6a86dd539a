// GDI raster operations at the main window's size (650 x 520) against the bare
// operations they stand for: a memcpy of the pixels and a pixman composite.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstring>

#include "support/work_check.h"
#include "platform/gdi/gdi.h"

namespace {

using namespace platform;

constexpr int kWidth = 650;
constexpr int kHeight = 520;

// A memory DC with a w x h bitmap filled with a half-transparent gradient.
struct BenchDc {
    // Owned by the struct and deleted with it. A copy of the struct would delete the same DC
    // twice, so it is only built in place as a local.
    Hdc dc;
    BenchDc(int w, int h) {
        dc = CreateCompatibleDC(Hdc());
        SelectObject(dc, CreateCompatibleBitmap(dc, w, h));
        Surface* s = GetDCSurface(dc);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Alpha runs along the diagonals and repeats every 256 steps; the colours are
                // fractions of it and so never exceed it, as premultiplied pixels require. At x +
                // y = 300 alpha is 44 and the colour is (22, 14, 11).
                std::uint32_t a = static_cast<std::uint32_t>((x + y) & 0xFF);
                s->row(y)[x] = (a << 24) | ((a / 2) << 16) | ((a / 3) << 8) | (a / 4);
            }
    }
    ~BenchDc() { DeleteDC(dc); }
};

void BM_BitBlt(benchmark::State& state) {
    BenchDc src(kWidth, kHeight), dst(kWidth, kHeight);
    for (auto _ : state) BitBlt(dst.dc, 0, 0, kWidth, kHeight, src.dc, 0, 0, SRCCOPY);
    // An item is one destination pixel, 338,000 a pass, so the rates of the raster benchmarks
    // compare directly. The product starts from the 64-bit iteration count; in 32 bits it would
    // overflow after some 6,350 passes.
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_BitBlt);

void BM_StretchBlt(benchmark::State& state) {
    // The source is 325 x 260, so each of its pixels is stretched over 2 x 2 destination pixels.
    BenchDc src(kWidth / 2, kHeight / 2), dst(kWidth, kHeight);
    for (auto _ : state) StretchBlt(dst.dc, 0, 0, kWidth, kHeight, src.dc, 0, 0, kWidth / 2, kHeight / 2, SRCCOPY);
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_StretchBlt);

void BM_AlphaBlendPerPixel(benchmark::State& state) {
    BenchDc src(kWidth, kHeight), dst(kWidth, kHeight);
    // Both alphas apply: each source pixel is scaled by 200/255 and then laid over the destination
    // by its own alpha. The destination is not refilled, so every pass blends onto the result of
    // the one before.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 200, AC_SRC_ALPHA};
    for (auto _ : state) GdiAlphaBlend(dst.dc, 0, 0, kWidth, kHeight, src.dc, 0, 0, kWidth, kHeight, blend);
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_AlphaBlendPerPixel);

void BM_AlphaBlendConstant(benchmark::State& state) {
    BenchDc src(kWidth, kHeight), dst(kWidth, kHeight);
    // With a zero alpha format the source's alpha bytes play no part; every pixel is mixed with
    // the same weights, 200/255 of the source and 55/255 of the destination.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 200, 0};
    for (auto _ : state) GdiAlphaBlend(dst.dc, 0, 0, kWidth, kHeight, src.dc, 0, 0, kWidth, kHeight, blend);
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_AlphaBlendConstant);

void BM_AlphaBlendClipped(benchmark::State& state) {
    BenchDc src(kWidth, kHeight), dst(kWidth, kHeight);
    // A round-rectangle region in GDI stops one pixel short at the right and bottom, hence the +
    // 1: the clip then covers the whole bitmap except its corners, which are cut by a 12 x 12
    // ellipse.
    Hrgn round = CreateRoundRectRgn(0, 0, kWidth + 1, kHeight + 1, 12, 12);
    SelectClipRgn(dst.dc, round);
    // GDI's SelectClipRgn works on a copy of the region, so the handle can go at once.
    DeleteObject(round);
    // A constant alpha of 255 changes nothing, so only the pixels' own alpha and the clip are at
    // work here.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    for (auto _ : state) GdiAlphaBlend(dst.dc, 0, 0, kWidth, kHeight, src.dc, 0, 0, kWidth, kHeight, blend);
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_AlphaBlendClipped);

// Baselines.
void BM_BareMemcpy(benchmark::State& state) {
    std::vector<std::uint32_t> src(static_cast<std::size_t>(kWidth) * kHeight, 0x80402010);
    std::vector<std::uint32_t> dst(src.size());
    for (auto _ : state) {
        // 338,000 pixels of four bytes, 1,352,000 bytes a pass.
        std::memcpy(dst.data(), src.data(), src.size() * sizeof(std::uint32_t));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_BareMemcpy);

// The bare counterpart of BM_AlphaBlendPerPixel: the solid mask stands for the constant alpha of
// 200, and the operator lays the masked source over the destination.
void BM_BarePixmanOver(benchmark::State& state) {
    BenchDc src(kWidth, kHeight), dst(kWidth, kHeight);
    Surface* s = GetDCSurface(src.dc);
    Surface* d = GetDCSurface(dst.dc);
    // Pixman uses the surface's own pixels without copying them, so both BenchDc objects must
    // outlive the images. The last argument is the row length in bytes, 650 x 4 = 2,600, which
    // relies on rows without padding.
    pixman_image_t* from = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, s->pixels.data(), kWidth * 4);
    pixman_image_t* to = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, d->pixels.data(), kWidth * 4);
    // Pixman colours have 16 bits a channel. 200 * 257 = 51,400 is the byte 200 repeated in both
    // halves, which is exactly 200/255 of the full range.
    pixman_color_t maskColour{0, 0, 0, 200 * 257};
    pixman_image_t* mask = pixman_image_create_solid_fill(&maskColour);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, from, mask, to, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(mask);
    pixman_image_unref(from);
    pixman_image_unref(to);
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_BarePixmanOver);

}  // namespace

// ---- images ---------------------------------------------------------------------------

#include <png.h>

#include <memory>

#include "platform/gdiplus/gdiplus.h"
#include "platform/gdiplus/image_internal.h"

namespace {

// A 650 x 520 element painting: flat areas, a gradient band and a translucent edge, the
// kind of picture the component library encodes after every paint.
GpBitmap* makePainting() {
    GpBitmap* bitmap = nullptr;
    // With no pixels passed in, GDI+ allocates the bitmap's memory itself. The caller owns the
    // bitmap and disposes of it.
    GdipCreateBitmapFromScan0(kWidth, kHeight, 0, PixelFormat32bppARGB, nullptr, &bitmap);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // The three lines are layers, and the last that applies wins. Pixel (200, 60) starts
            // white and becomes band green 200 * 255 / 650 = 78, while (1, 60) ends as the
            // translucent edge. The band's green reaches 254 at most, so it stays within its byte.
            std::uint32_t colour = y < 40 ? 0xFFF25845u : (x < 125 ? 0xFFF5F5F5u : 0xFFFFFFFFu);
            if (y >= 40 && y < 80) colour = 0xFF000000u | static_cast<std::uint32_t>((x * 255 / kWidth) << 8);
            if (x < 3 || y < 3) colour = 0x40000000u;
            GdipBitmapSetPixel(bitmap, x, y, Argb(colour));
        }
    return bitmap;
}

// A 650 x 520 layered-window painting with detail: a translucent panel with a soft shadow
// ramp at its edges, a gradient title band, anti-aliased round buttons and rows of text.
// Most of its pixels are semi-transparent, unlike makePainting's opaque flat areas.
GpBitmap* makeDetailedPainting() {
    GpBitmap* bitmap = nullptr;
    GdipCreateBitmapFromScan0(kWidth, kHeight, 0, PixelFormat32bppARGB, nullptr, &bitmap);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // The distance to the nearest border. Alpha climbs by 18 a pixel from 0 at the border
            // to 198 at distance 11, then steps to the panel's 232; at (5, 300) the distance is 5
            // and alpha 90.
            const int edge = std::min(std::min(x, kWidth - 1 - x), std::min(y, kHeight - 1 - y));
            const std::uint32_t alpha = edge < 12 ? static_cast<std::uint32_t>(edge * 18) : 0xE8u;
            GdipBitmapSetPixel(bitmap, x, y, Argb((alpha << 24) | 0x202428u));
        }
    GpGraphics* graphics = nullptr;
    GdipGetImageGraphicsContext(bitmap, &graphics);
    GdipSetSmoothingMode(graphics, SmoothingMode::AntiAlias);
    GdipSetTextRenderingHint(graphics, TextRenderingHint::AntiAlias);
    // The gradient spans the same 40 rows as the rectangle filled with it, from 12 to 52, so its
    // colours run through once and the tiling does not show.
    Point top{0, 12}, bottom{0, 52};
    GpLineGradient* band = nullptr;
    GdipCreateLineBrushI(&top, &bottom, Argb(0xFFF25845u), Argb(0xC0A03020u), WrapMode::Tile, &band);
    GdipFillRectangleI(graphics, band, 12, 12, kWidth - 24, 40);
    GdipDeleteBrush(band);
    GpSolidFill* ink = nullptr;
    GdipCreateSolidFill(Argb(0xFFE0E0E0u), &ink);
    GpSolidFill* button = nullptr;
    GdipCreateSolidFill(Argb(0x9030A0FFu), &button);
    GpFontFamily* family = nullptr;
    GdipCreateFontFamilyFromName(u"微软雅黑", nullptr, &family);
    GpFont* font = nullptr;
    GdipCreateFont(family, 13, 0, GpUnit::Pixel, &font);
    for (int row = 0; row < 20; ++row) {
        // Twenty rows 22 pixels apart: the last starts at 478 and ends at 498, still inside the
        // panel, whose ramp begins at 508. The 14-pixel button sits 3 pixels down, centred in its
        // 20-pixel row and left of the text.
        const float rowTop = 60.0f + static_cast<float>(row) * 22.0f;
        RectF layout{40, rowTop, 560, 20};
        GdipDrawString(graphics, u"音效 Sound effect 42 - 掌声 applause.mp3  00:03", -1, font, &layout, nullptr, ink);
        GdipFillEllipse(graphics, button, 18, rowTop + 3, 14, 14);
    }
    GdipDeleteFont(font);
    GdipDeleteFontFamily(family);
    GdipDeleteBrush(button);
    GdipDeleteBrush(ink);
    GdipDeleteGraphics(graphics);
    return bitmap;
}

// Asks for the table's size, fetches the table and searches it by format. The result refers into
// the static buffer, which the next call refills, so a caller that keeps it must copy it.
const Guid& clsidFor(const Guid& format) {
    static std::vector<std::uint8_t> buffer;
    UINT count = 0, size = 0;
    GdipGetImageEncodersSize(&count, &size);
    // The size is in bytes and can exceed count times the structure, because the strings the
    // entries point to are stored in the same block.
    buffer.resize(size);
    auto* codecs = reinterpret_cast<ImageCodecInfo*>(buffer.data());
    GdipGetImageEncoders(count, size, codecs);
    for (UINT i = 0; i < count; ++i)
        if (codecs[i].FormatID == format) return codecs[i].Clsid;
    // A format that is not listed falls back to the first encoder, so the table must hold at least
    // one.
    return codecs[0].Clsid;
}

// Encodes the painting to PNG bytes in a loop; the size of the result goes to a counter.
void encodePngLoop(benchmark::State& state, GpBitmap* painting) {
    // A copy, so it does not depend on clsidFor's shared buffer.
    Guid clsid = clsidFor(ImageFormatPNG);
    std::vector<std::uint8_t> bytes;
    for (auto _ : state) GdipSaveImageToBytes(painting, &clsid, nullptr, bytes);
    state.counters["bytes"] = static_cast<double>(bytes.size());
    // A PNG opens with an 8-byte signature, so a longer result holds more than that.
    benchcheck::expect(state, bytes.size() > 8, "write the PNG");
    // The loop takes over the painting it is given; callers must not use it afterwards.
    GdipDisposeImage(painting);
}

void BM_EncodePng(benchmark::State& state) { encodePngLoop(state, makePainting()); }
BENCHMARK(BM_EncodePng)->Unit(benchmark::kMillisecond);

void BM_EncodePngDetailed(benchmark::State& state) { encodePngLoop(state, makeDetailedPainting()); }
BENCHMARK(BM_EncodePngDetailed)->Unit(benchmark::kMillisecond);

// Encodes the painting once, untimed, then decodes the same bytes on every pass, so a cache may
// answer the later ones. Disposing of the decoded picture is part of the timed work.
void BM_DecodePng(benchmark::State& state) {
    GpBitmap* painting = makePainting();
    Guid clsid = clsidFor(ImageFormatPNG);
    std::vector<std::uint8_t> bytes;
    GdipSaveImageToBytes(painting, &clsid, nullptr, bytes);
    int decodedCount = 0;
    for (auto _ : state) {
        GpBitmap* decoded = nullptr;
        GdipCreateBitmapFromBytes(bytes.data(), bytes.size(), &decoded);
        decodedCount += decoded != nullptr;
        GdipDisposeImage(decoded);
    }
    benchcheck::expect(state, decodedCount == state.iterations(), "decode the PNG");
    GdipDisposeImage(painting);
}
BENCHMARK(BM_DecodePng)->Unit(benchmark::kMillisecond);

// The painting (arg 0) or the detailed, mostly translucent one (arg 1) as PNG bytes.
std::vector<std::uint8_t> paintingPng(std::int64_t detailed) {
    GpBitmap* painting = detailed ? makeDetailedPainting() : makePainting();
    std::vector<std::uint8_t> bytes;
    // The reference is used within this one call, before clsidFor can run again, so it needs no
    // copy.
    GdipSaveImageToBytes(painting, &clsidFor(ImageFormatPNG), nullptr, bytes);
    GdipDisposeImage(painting);
    return bytes;
}

// Decoding a picture the program has not seen yet, as a start decodes its skin: past
// the cache, to premultiplied pixels.
void BM_DecodePngUncached(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes = paintingPng(state.range(0));
    std::int64_t decodedCount = 0;
    for (auto _ : state) {
        // Declared inside the loop, so each picture is freed before the next decode and its
        // release is timed too.
        std::unique_ptr<GpImage> decoded;
        image_detail::decodeUncached(bytes.data(), bytes.size(), decoded);
        benchmark::DoNotOptimize(decoded.get());
        decodedCount += decoded != nullptr;
    }
    benchcheck::expect(state, decodedCount == state.iterations(), "decode the PNG");
}
BENCHMARK(BM_DecodePngUncached)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The floor: libpng alone decoding the same bytes to straight BGRA in one buffer.
void BM_BareLibpngDecode(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes = paintingPng(state.range(0));
    std::vector<std::uint8_t> pixels;
    for (auto _ : state) {
        png_image image{};
        // libpng's simplified interface needs a zeroed structure with the version set before
        // reading begins.
        image.version = PNG_IMAGE_VERSION;
        png_image_begin_read_from_memory(&image, bytes.data(), bytes.size());
        // Set between the two calls: beginning the read fills in the file's own format, and both
        // the buffer size below and the finished pixels follow the one set here.
        image.format = PNG_FORMAT_BGRA;
        // Sized for 650 x 520 x 4 bytes and zeroed on each pass, which the time includes; the
        // memory itself is reused after the first.
        pixels.assign(PNG_IMAGE_SIZE(image), 0);
        png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_BareLibpngDecode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ColourMatrix256(benchmark::State& state) {
    Surface picture(256, 256);
    // The multiplication scatters the indices over the colour range, so neighbouring pixels differ
    // widely; the alpha byte is then forced to opaque. Index 1 gives 0xFF3779B1.
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) picture.pixels[i] = static_cast<std::uint32_t>(i * 2654435761u) | 0xFF000000u;
    GpImageAttributes* attributes = nullptr;
    GdipCreateImageAttributes(&attributes);
    ColorMatrix tint;
    for (int i = 0; i < 5; ++i) tint.m[i][i] = 1.0f;
    // In a GDI+ colour matrix row 3 is what the source's alpha adds to each channel. These pixels
    // are opaque, so red gains 0.95 of full scale, about 242, and a red of 100 ends at the limit
    // of 255.
    tint.m[3][0] = 0.95f;
    tint.m[3][1] = 0.35f;
    tint.m[3][2] = 0.27f;
    GdipSetImageAttributesColorMatrix(attributes, ColorAdjustTypeDefault, 1, &tint, nullptr, 0);
    for (auto _ : state) benchmark::DoNotOptimize(applyImageAttributes(attributes, picture));
    GdipDisposeImageAttributes(attributes);
    state.SetItemsProcessed(state.iterations() * 256 * 256);
}
BENCHMARK(BM_ColourMatrix256);

}  // namespace
