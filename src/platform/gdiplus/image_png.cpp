// PNG encoding on libpng: straight RGBA, 8 bits a channel, one row at a time.
// Element paintings are encoded after every paint, so the encoder is tuned for speed
// (bench/gdi_bench.cpp measures it).
#include <png.h>

#include <bit>
#include <csetjmp>
#include <cstring>

#include "platform/gdi/blend.h"
#include "platform/gdiplus/image_internal.h"

namespace platform::image_detail {

namespace {

// (c * 255 + a / 2) / a as a multiply and a shift: 2^32 / a rounded up. For numerators
// below 2^16 the error stays under 2^-16, too small to carry a quotient past an integer,
// so the result equals the division of unpremultiply() exactly.
struct Reciprocals {
    std::uint64_t of[256] = {};
    constexpr Reciprocals() {
        for (std::uint64_t a = 1; a < 256; ++a) of[a] = ((std::uint64_t{1} << 32) + a - 1) / a;
    }
};
constexpr Reciprocals kReciprocals;

inline std::uint32_t straightChannel(std::uint32_t c, std::uint32_t a) {
    const std::uint64_t quotient = ((c * 255 + a / 2) * kReciprocals.of[a]) >> 32;
    return quotient < 255 ? static_cast<std::uint32_t>(quotient) : 255;
}

// unpremultiply() for the pixels that are neither opaque nor empty, without divisions.
inline std::uint32_t straightPixel(std::uint32_t p) {
    const std::uint32_t a = p >> 24;
    if (a == 0) return 0;
    return (a << 24) | (straightChannel((p >> 16) & 0xFF, a) << 16) | (straightChannel((p >> 8) & 0xFF, a) << 8) |
           straightChannel(p & 0xFF, a);
}

// 0xAARRGGBB -> the word whose bytes in memory are R, G, B, A.
static_assert(std::endian::native == std::endian::little, "rgbaWord assumes little-endian words");
inline std::uint32_t rgbaWord(std::uint32_t argb) {
    return (argb & 0xFF00FF00u) | ((argb >> 16) & 0xFFu) | ((argb & 0xFFu) << 16);
}

// One row of premultiplied 0xAARRGGBB words -> straight R, G, B, A bytes. Fully
// transparent pixels come out as 0, 0, 0, 0 whatever their colour bytes held.
void straightRow(const std::uint32_t* __restrict row, int width, std::uint8_t* __restrict out) {
    // First every pixel as if opaque, a byte shuffle in blocks of eight that the compiler
    // vectorises; then the pixels that are not opaque. Translucent areas of a painting are
    // mostly runs of one colour, so the last conversion is kept for the next pixel.
    std::uint32_t alphaAnd = 0xFF000000u;
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        std::uint32_t block[8];
        for (int i = 0; i < 8; ++i) {
            alphaAnd &= row[x + i];
            block[i] = rgbaWord(row[x + i]);
        }
        std::memcpy(out + 4 * x, block, sizeof block);
    }
    for (; x < width; ++x) {
        alphaAnd &= row[x];
        const std::uint32_t rgba = rgbaWord(row[x]);
        std::memcpy(out + 4 * x, &rgba, 4);
    }
    if (alphaAnd == 0xFF000000u) return;
    std::uint32_t lastIn = 0, lastOut = 0;
    for (int i = 0; i < width; ++i) {
        const std::uint32_t p = row[i];
        if ((p >> 24) == 255) continue;
        if (p != lastIn) {
            lastIn = p;
            lastOut = straightPixel(p);
        }
        const std::uint32_t rgba = rgbaWord(lastOut);
        std::memcpy(out + 4 * i, &rgba, 4);
    }
}

// What the libpng callbacks reach through their io pointer. Trivially destructible, like
// everything a longjmp may cross.
struct PngSink {
    std::vector<std::uint8_t>* out;
    bool outOfMemory;
};

void onPngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void onPngWarning(png_structp, png_const_charp) {}

void onPngWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    bool stored = true;
    try {
        sink->out->insert(sink->out->end(), data, data + length);
    } catch (...) {
        stored = false;
    }
    // Outside the try block: the jump leaves nothing in this frame to unwind.
    if (!stored) {
        sink->outOfMemory = true;
        png_error(png, "out of memory");
    }
}

void onPngFlush(png_structp) {}

// The whole libpng conversation. libpng reports errors by longjmp back to the setjmp
// below, so nothing from here down may own an object with a destructor: the caller
// holds the output vector and the row buffer.
bool writePng(const Surface& pixels, PngSink* sink, std::uint8_t* rowBytes) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onPngError, onPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        sink->outOfMemory = true;
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, sink, onPngWrite, onPngFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(pixels.width), static_cast<png_uint_32>(pixels.height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // No filter and zlib level 3 came out fastest and smallest on both the flat and the
    // translucent, text-filled painting of the benchmark: unfiltered runs of one colour are
    // what deflate matches best, and level 3 finds them at the same speed as level 1.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 3);
    png_write_info(png, info);
    for (int y = 0; y < pixels.height; ++y) {
        straightRow(pixels.row(y), pixels.width, rowBytes);
        png_write_row(png, rowBytes);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

GpStatus encodePng(const Surface& pixels, std::vector<std::uint8_t>& out) {
    out.clear();
    if (pixels.empty()) return GpStatus::InvalidParameter;
    std::vector<std::uint8_t> rowBytes;
    try {
        rowBytes.resize(static_cast<std::size_t>(pixels.width) * 4);
        // Flat paintings compress to a few per cent of their pixels; one guess saves the
        // first reallocations.
        out.reserve(pixels.pixels.size() / 8 + 1024);
    } catch (const std::bad_alloc&) {
        return GpStatus::OutOfMemory;
    }
    PngSink sink{&out, false};
    if (!writePng(pixels, &sink, rowBytes.data())) {
        out.clear();
        return sink.outOfMemory ? GpStatus::OutOfMemory : GpStatus::Win32Error;
    }
    return GpStatus::Ok;
}

}  // namespace platform::image_detail
