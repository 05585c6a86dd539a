// Skin drawing, image-list frames and icon tinting, each beside a bare operation of the
// same size: what the nine-cell cutting, the load of a frame kept as PNG bytes and the
// colour-matrix pass cost on top of a plain blit.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <png.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "support/work_check.h"
#include "platform/gdi/gdi.h"
#include "platform/gdiplus/gdiplus.h"
#include "platform/gdiplus/image_internal.h"
#include "ui/draw/Canvas.h"
#include "ui/draw/ColorMatrix.h"
#include "ui/draw/DrawHelpers.h"
#include "ui/draw/GdiImage.h"
#include "ui/draw/ImageEncoding.h"
#include "ui/draw/ImageList.h"
#include "ui/draw/StateSkin.h"

namespace {

using namespace sonivex;

// The skin and the bare stretch both fill this one area, so their times differ by the way of
// drawing and not by the pixels covered.
constexpr int kSkinWidth = 650;
constexpr int kSkinHeight = 520;
constexpr int kTintSize = 256;

// A 60 x 60 skin image: a frame, a filled middle and markers at 20 and 40 in row and
// column 1, shaded by state.
std::string skinImage(std::uint32_t shade) {
    platform::GpBitmap* image = nullptr;
    platform::GdipCreateBitmapFromScan0(60, 60, 0, platform::PixelFormat32bppARGB, nullptr, &image);
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 60; ++x) {
            // The frame is four pixels wide: 0 to 3 and 56 to 59 on both axes are dark, and the 52
            // x 52 inside takes the state's shade.
            const bool edge = x < 4 || y < 4 || x >= 56 || y >= 56;
            platform::GdipBitmapSetPixel(image, x, y, platform::Argb(edge ? 0xFF202020 : shade));
        }
    }
    // Row 1 and column 1 lie within the dark frame, so the four markers must be set after the
    // fill, which would otherwise paint over them.
    for (int p : {20, 40}) {
        platform::GdipBitmapSetPixel(image, p, 1, platform::Argb(0xFFFF00FF));
        platform::GdipBitmapSetPixel(image, 1, p, platform::Argb(0xFFFF00FF));
    }
    // The encoded bytes are a string of their own, so the bitmap can be disposed before they are
    // returned.
    std::string bytes = imageToBytes(image);
    platform::GdipDisposeImage(image);
    return bytes;
}

std::string iconImage(int size) {
    platform::GpBitmap* image = nullptr;
    platform::GdipCreateBitmapFromScan0(size, size, 0, platform::PixelFormat32bppARGB, nullptr, &image);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Alpha climbs along the diagonals and wraps: at size 256 pixel (0, 0) gets 0, (255,
            // 0) gets 255 and (255, 1) gets 0 again. The colour is black throughout, so whatever
            // colour a tinted copy shows comes from the tint.
            const std::uint32_t alpha = static_cast<std::uint32_t>((x + y) % 256);
            platform::GdipBitmapSetPixel(image, x, y, platform::Argb(alpha << 24));
        }
    }
    std::string bytes = imageToBytes(image);
    platform::GdipDisposeImage(image);
    return bytes;
}

void BM_FourStateNineGridSkin(benchmark::State& state) {
    StateSkin skin;
    // The four images differ in the shade of their middle only, so every state has the same
    // geometry to draw. They are built and handed over before the timed loop.
    skin.setNineGridMode(skinImage(0xFF4060A0), skinImage(0xFF5070B0), skinImage(0xFF304080),
                         skinImage(0xFF808080));
    skin.setArea(0, 0, kSkinWidth, kSkinHeight);
    const platform::Hdc dc = createMemoryDibDc({0, 0, kSkinWidth, kSkinHeight});
    Canvas canvas;
    canvas.beginOnDc(dc);
    // The check after the loop takes a non-zero pixel as proof of drawing, so the surface has to
    // start out cleared.
    benchcheck::clearDc(dc);
    for (auto _ : state) {
        skin.drawNormal(canvas);
        skin.drawHover(canvas);
        skin.drawPressed(canvas);
        skin.drawDisabled(canvas);
    }
    canvas.end();
    // The surface is looked up and read while the DC still exists, before DeleteDC. The pixel
    // tested is the centre one, (325, 260), and a missing surface fails the check instead of being
    // dereferenced.
    const platform::Surface* drawn = platform::GetDCSurface(dc);
    benchcheck::expect(state, drawn && drawn->at(kSkinWidth / 2, kSkinHeight / 2) != 0, "draw the skin");
    platform::DeleteDC(dc);
    // One iteration draws four states, so the item rate is per single drawing and can be set
    // against the bare stretch, which counts the same way.
    state.SetItemsProcessed(state.iterations() * 4);
}
BENCHMARK(BM_FourStateNineGridSkin);

// Four plain stretches of one decoded image over the same area.
void BM_BareStretch650x520(benchmark::State& state) {
    GdiImage image;
    // The image is loaded once, outside the loop, which leaves only the stretching in the measured
    // time.
    image.loadFromBytes(skinImage(0xFF4060A0));
    const platform::Hdc dc = createMemoryDibDc({0, 0, kSkinWidth, kSkinHeight});
    platform::GpGraphics* graphics = nullptr;
    platform::GdipCreateFromHDC(dc, &graphics);
    for (auto _ : state) {
        for (int i = 0; i < 4; ++i) {
            platform::GdipDrawImageRectRect(graphics, image.handle(), 0, 0, kSkinWidth, kSkinHeight, 0, 0, 60, 60,
                                            platform::GpUnit::Pixel, nullptr, nullptr, nullptr);
        }
    }
    platform::GdipDeleteGraphics(graphics);
    platform::DeleteDC(dc);
    state.SetItemsProcessed(state.iterations() * 4);
}
BENCHMARK(BM_BareStretch650x520);

// A strip of eight 20 x 20 menu icons with magenta separators, shaded per frame.
constexpr int kIconSide = 20;
constexpr int kIconFrames = 8;

std::string iconStrip() {
    // Each frame takes 21 columns, 20 of icon and one of separator, which makes the strip 168
    // wide; the last frame has its separator too.
    const int width = kIconFrames * (kIconSide + 1);
    platform::GpBitmap* image = nullptr;
    platform::GdipCreateBitmapFromScan0(width, kIconSide, 0, platform::PixelFormat32bppARGB, nullptr, &image);
    for (int y = 0; y < kIconSide; ++y) {
        for (int x = 0; x < width; ++x) {
            // Column 20 gives frame 0 with remainder 20, a separator; column 21 gives frame 1 with
            // remainder 0, the first column of the next icon.
            const int frame = x / (kIconSide + 1);
            const bool separator = x % (kIconSide + 1) == kIconSide;
            // The value runs from 64 to 248 in steps of 8, so icon pixels are partly transparent
            // and drawing them has to blend with what lies below.
            const std::uint32_t alpha = static_cast<std::uint32_t>(64 + 8 * ((x + y) % 24));
            platform::GdipBitmapSetPixel(image, x, y,
                                         platform::Argb(separator ? 0xFFFF00FF
                                                                  : (alpha << 24) | (0x203040u * (frame + 1))));
        }
    }
    std::string bytes = imageToBytes(image);
    platform::GdipDisposeImage(image);
    return bytes;
}

// An element drawing one image-list frame: its PNG bytes loaded, drawn at natural size,
// disposed, as every paint does. Argument 1 forgets the decoded pictures before each
// draw, so that every draw is a first one: a decode and the copy kept of it.
void BM_ImageListFrameDraw(benchmark::State& state) {
    const bool forget = state.range(0) == 1;
    ImageList list;
    list.loadStrip(iconStrip());
    const platform::Hdc dc = createMemoryDibDc({0, 0, 64, 64});
    Canvas canvas;
    canvas.beginOnDc(dc);
    int n = 0;
    for (auto _ : state) {
        // The clearing runs inside the timed loop, so its own cost is part of the figure for
        // argument 1.
        if (forget) platform::image_detail::clearDecodeCache();
        GdiImage frame;
        // Frame numbers start at 1: n = 0 asks for frame 1, n = 7 for frame 8, and n = 8 comes
        // round to frame 1.
        frame.loadFromBytes(list.frameBytes(n % kIconFrames + 1));
        canvas.drawImageRect(frame.handle(), 20, 20);
        frame.dispose();
        ++n;
    }
    canvas.end();
    platform::DeleteDC(dc);
}
BENCHMARK(BM_ImageListFrameDraw)->Arg(0)->Arg(1);

// The same frames decoded once, painted with bare Cairo onto a surface of the same size.
void BM_BareCairoFramePaint(benchmark::State& state) {
    ImageList list;
    list.loadStrip(iconStrip());
    std::vector<platform::Surface> frames;
    for (int i = 1; i <= kIconFrames; ++i) {
        GdiImage frame;
        frame.loadFromBytes(list.frameBytes(i));
        // The surface goes into the vector because the GdiImage it came from ends with this pass
        // of the loop, while the painting below needs all eight.
        frames.push_back(frame.handle()->pixels);
    }
    platform::Surface target(64, 64);
    // Cairo draws straight into the memory of target and keeps no copy, so target must outlive
    // this surface. The stride is in bytes: 64 pixels of 4 bytes.
    cairo_surface_t* targetSurface =
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(target.pixels.data()),
                                            CAIRO_FORMAT_ARGB32, 64, 64, 64 * 4);
    cairo_t* cr = cairo_create(targetSurface);
    int n = 0;
    for (auto _ : state) {
        platform::Surface& frame = frames[static_cast<std::size_t>(n % kIconFrames)];
        cairo_surface_t* source = cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char*>(frame.pixels.data()), CAIRO_FORMAT_ARGB32, frame.width, frame.height,
            frame.width * 4);
        cairo_set_source_surface(cr, source, 20, 20);
        cairo_paint(cr);
        // This drops only the loop's own reference. The context holds another one until its source
        // is replaced or it is destroyed, and the pixels stay in frames throughout.
        cairo_surface_destroy(source);
        benchmark::DoNotOptimize(target.pixels.data());
        ++n;
    }
    cairo_destroy(cr);
    cairo_surface_destroy(targetSurface);
}
BENCHMARK(BM_BareCairoFramePaint);

void BM_Tint256(benchmark::State& state) {
    // The icon is made once outside the loop; each iteration then goes from PNG bytes to a
    // finished tinted copy, with the colour BM_BareCairoTint256 also uses.
    const std::string icon = iconImage(kTintSize);
    for (auto _ : state) {
        benchmark::DoNotOptimize(tintedImageCopy(kTintSize, kTintSize, icon, platform::ColorRef(0x4558F2), 1));
    }
}
BENCHMARK(BM_Tint256);

// Bytes Cairo reads a PNG from, and libpng's output.
struct PngStream {
    // Borrowed, not owned: the string must stay alive while Cairo reads from it.
    const std::string* in = nullptr;
    // The read position in the input, moved on by readPng only after a full read, so it stays
    // within the input's size.
    std::size_t at = 0;
    std::string out;
};

cairo_status_t readPng(void* closure, unsigned char* data, unsigned int length) {
    auto* stream = static_cast<PngStream*>(closure);
    // Cairo expects exactly the length it asked for, so a request reaching past the end fails as a
    // whole and copies nothing.
    if (stream->at + length > stream->in->size()) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, stream->in->data() + stream->at, length);
    stream->at += length;
    return CAIRO_STATUS_SUCCESS;
}

void writePngBytes(png_structp png, png_bytep data, png_size_t length) {
    // The pointer libpng gives back is the one passed to png_set_write_fn, so that call must be
    // given a PngStream. Output arrives in pieces and is appended in order.
    static_cast<PngStream*>(png_get_io_ptr(png))->out.append(reinterpret_cast<const char*>(data), length);
}

// There is nothing to flush, as the output goes to a string. It is still passed because libpng
// puts its default flush in place of a null one, and that treats the pointer as a FILE.
void flushPng(png_structp) {}

// Straight RGBA rows of a premultiplied ARGB32 surface, written by libpng with the settings
// the program's encoder uses (no filter, zlib level 3), so the floor encodes the same way.
void encodePng(const std::uint32_t* pixels, int stride, int width, int height, PngStream& stream) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &stream, writePngBytes, flushPng);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 3);
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<std::size_t>(width) * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The stride counts pixels, not bytes, because the pointer is to 32-bit values;
            // callers divide Cairo's byte stride by 4.
            const std::uint32_t p = pixels[y * stride + x];
            const std::uint32_t a = p >> 24;
            png_byte* out = &row[static_cast<std::size_t>(x) * 4];
            for (int c = 0; c < 3; ++c) {
                const std::uint32_t v = (p >> (16 - 8 * c)) & 0xFF;
                // Undoes the premultiplication with rounding: v = 64 at a = 128 gives (16320 + 64)
                // / 128 = 128. A premultiplied v is at most a, so the result stays within 255, and
                // a = 0 is taken apart to avoid dividing by zero.
                out[c] = static_cast<png_byte>(a == 0 ? 0 : (v * 255 + a / 2) / a);
            }
            out[3] = static_cast<png_byte>(a);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
}

// The floor of tinting: the PNG decoded by Cairo (libpng), each pixel put through the
// tint matrix by hand (the colour added in proportion to the alpha), and the result
// encoded by libpng.
void BM_BareCairoTint256(benchmark::State& state) {
    const std::string icon = iconImage(kTintSize);
    const platform::ColorRef colour(0x4558F2);
    const std::uint32_t add[3] = {colour.r(), colour.g(), colour.b()};
    for (auto _ : state) {
        PngStream stream;
        stream.in = &icon;
        cairo_surface_t* source = cairo_image_surface_create_from_png_stream(readPng, &stream);
        cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kTintSize, kTintSize);
        // Cairo asks for a flush before the pixels are touched directly and for mark_dirty after
        // they were changed, hence the pair around the loops.
        cairo_surface_flush(target);
        const int inStride = cairo_image_surface_get_stride(source) / 4;
        const int outStride = cairo_image_surface_get_stride(target) / 4;
        const auto* in = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(source));
        auto* out = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(target));
        for (int y = 0; y < kTintSize; ++y) {
            for (int x = 0; x < kTintSize; ++x) {
                const std::uint32_t p = in[y * inStride + x];
                const std::uint32_t a = p >> 24;
                // Fully transparent pixels stay 0, which also keeps the division by alpha below
                // away from zero.
                std::uint32_t result = 0;
                if (a != 0) {
                    result = a << 24;
                    for (int c = 0; c < 3; ++c) {
                        const int shift = 16 - 8 * c;
                        const std::uint32_t straight = ((p >> shift) & 0xFF) * 255 / a;
                        // Clamped at 255, since a larger value could spill into the next channel
                        // when the parts are joined. With straight 0, a colour part of 200 and
                        // alpha 128 it gives 200 * 128 / 255 = 100, and premultiplying again
                        // stores 100 * 128 / 255 = 50.
                        const std::uint32_t tinted = std::min<std::uint32_t>(255, straight + add[c] * a / 255);
                        result |= (tinted * a / 255) << shift;
                    }
                }
                out[y * outStride + x] = result;
            }
        }
        cairo_surface_mark_dirty(target);
        // The stream is new in each iteration, so its output holds just this one PNG. The pixels
        // belong to target, which is therefore destroyed only after the encoding.
        encodePng(out, outStride, kTintSize, kTintSize, stream);
        benchmark::DoNotOptimize(stream.out.data());
        cairo_surface_destroy(target);
        cairo_surface_destroy(source);
    }
}
BENCHMARK(BM_BareCairoTint256);

// The same decode, draw and encode without the colour matrix.
void BM_BareDecodeDrawEncode256(benchmark::State& state) {
    const std::string icon = iconImage(kTintSize);
    for (auto _ : state) {
        GdiImage source;
        source.loadFromBytes(icon);
        platform::GpBitmap* target = nullptr;
        platform::GdipCreateBitmapFromScan0(kTintSize, kTintSize, 0, platform::PixelFormat32bppARGB, nullptr,
                                            &target);
        platform::GpGraphics* graphics = nullptr;
        platform::GdipGetImageGraphicsContext(target, &graphics);
        // Source and destination are both 256 x 256, so nothing is scaled, and no image attributes
        // are passed, so no colour matrix applies.
        platform::GdipDrawImageRectRect(graphics, source.handle(), 0, 0, kTintSize, kTintSize, 0, 0, kTintSize,
                                        kTintSize, platform::GpUnit::Pixel, nullptr, nullptr, nullptr);
        // The graphics object draws into target, so it is deleted first; target is then encoded
        // and disposed last.
        platform::GdipDeleteGraphics(graphics);
        benchmark::DoNotOptimize(imageToBytes(target));
        platform::GdipDisposeImage(target);
    }
}
BENCHMARK(BM_BareDecodeDrawEncode256);

}  // namespace
