// PNG on libpng. Encoding: straight RGBA, 8 bits a channel, one row at a time. Element
// paintings are encoded after every paint, so the encoder is tuned for speed
// (bench/gdi_bench.cpp measures it); pictures the program hands itself get zlib tables
// sized to them (PngUse::Picture), files the usual ones. The encoder can also hand back
// each row as decoding will read it, straight alpha premultiplied again, so that bytes
// decoded soon after need not be inflated (image_cache.cpp).
//
// Decoding: libpng's progressive reader over all the bytes, each row expanded to 8-bit
// RGB(A) and turned straight into the picture's premultiplied row (eight pixels at a time
// where the processor has AVX2). The skin's pictures are PNG and decoded at every start.
// Every kind of PNG comes out as it always has: the colour values as stored (gamma and
// colour profiles are not applied), 16-bit channels cut to their high byte, tRNS colours
// made transparent.
#include <png.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <new>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/gdi/blend.h"
#include "platform/gdi/fresh_pages.h"
#include "platform/gdiplus/image_internal.h"
#include "platform/kernel/cpu.h"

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

// R, G, B, A bytes -> a premultiplied 0xAARRGGBB word, as premultiply() makes it, without
// branches: red and blue are multiplied side by side in one word (each product stays
// within its 16 bits), rounded as mul255 rounds.
inline std::uint32_t premultipliedPixel(const std::uint8_t* in) {
    std::uint32_t abgr;  // the bytes R, G, B, A as a little-endian word
    std::memcpy(&abgr, in, 4);
    const std::uint32_t a = abgr >> 24;
    std::uint32_t br = (abgr & 0x00FF00FFu) * a + 0x00800080u;
    br = ((br + ((br >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    std::uint32_t g = ((abgr >> 8) & 0xFFu) * a + 0x80u;
    g = ((g + (g >> 8)) >> 8) & 0xFFu;
    return a << 24 | (br & 0xFFu) << 16 | g << 8 | br >> 16;
}

#if defined(__x86_64__)
// R, G, B, A bytes -> premultiplied 0xAARRGGBB words eight pixels at a time where the
// processor has AVX2, exactly as premultipliedPixel: each byte widened to 16 bits and
// multiplied by its pixel's alpha (the alpha by 255, which keeps it), rounded as mul255
// rounds: for t = c * a + 128 below 2^16, (t + (t >> 8)) >> 8 is the high half of t * 257.
// Byte shuffles spread each alpha and swap red and blue in one step each; the unpacks and
// the pack work within each half of the register, so the pixels come out in order.
// Returns how many pixels it took.
__attribute__((target("avx2"))) int premultiplyWide(const std::uint8_t* in, int width, std::uint32_t* out) {
    const __m256i zero = _mm256_setzero_si256();
    // Each pixel's alpha byte into its colour lanes, nothing into its alpha lane (which
    // keepAlpha fills with 255); the unpacks took pixels 0-1 and 2-3 of each half.
    const __m256i alphaLow = _mm256_setr_epi8(3, -1, 3, -1, 3, -1, -1, -1, 7, -1, 7, -1, 7, -1, -1, -1, 3, -1, 3, -1,
                                              3, -1, -1, -1, 7, -1, 7, -1, 7, -1, -1, -1);
    const __m256i alphaHigh = _mm256_setr_epi8(11, -1, 11, -1, 11, -1, -1, -1, 15, -1, 15, -1, 15, -1, -1, -1, 11, -1,
                                               11, -1, 11, -1, -1, -1, 15, -1, 15, -1, 15, -1, -1, -1);
    const __m256i keepAlpha = _mm256_set1_epi64x(std::int64_t{255} << 48);
    const __m256i half = _mm256_set1_epi16(0x80), by257 = _mm256_set1_epi16(257);
    const __m256i swap = _mm256_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15, 2, 1, 0, 3, 6, 5, 4,
                                          7, 10, 9, 8, 11, 14, 13, 12, 15);
    int x = 0;
    // No lambda here: it would not carry the function's target.
    for (; x + 8 <= width; x += 8) {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 4 * x));
        const __m256i alpha0 = _mm256_or_si256(_mm256_shuffle_epi8(bytes, alphaLow), keepAlpha);
        const __m256i alpha1 = _mm256_or_si256(_mm256_shuffle_epi8(bytes, alphaHigh), keepAlpha);
        __m256i low = _mm256_mullo_epi16(_mm256_unpacklo_epi8(bytes, zero), alpha0);
        __m256i high = _mm256_mullo_epi16(_mm256_unpackhi_epi8(bytes, zero), alpha1);
        low = _mm256_mulhi_epu16(_mm256_add_epi16(low, half), by257);
        high = _mm256_mulhi_epu16(_mm256_add_epi16(high, half), by257);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x),
                            _mm256_shuffle_epi8(_mm256_packus_epi16(low, high), swap));
    }
    return x;
}

#endif

// R, G, B bytes -> an opaque 0xFFRRGGBB word.
inline std::uint32_t opaquePixel(const std::uint8_t* in) {
    return 0xFF000000u | std::uint32_t(in[0]) << 16 | in[1] << 8 | in[2];
}

// A row of pixels in blocks of eight, a loop of fixed length that the compiler vectorises.
// Premultiplying has a loop of its own with 16-bit multiplies where it can: the compiler's
// vectors of 32-bit products take several times the instructions.
template <int Channels, std::uint32_t (*Convert)(const std::uint8_t*)>
void convertRow(const std::uint8_t* __restrict in, int width, std::uint32_t* __restrict out) {
    int x = 0;
#if defined(__x86_64__)
    if constexpr (Convert == premultipliedPixel) {
        if (hasAvx2()) x = premultiplyWide(in, width, out);
    }
#endif
    for (; x + 8 <= width; x += 8) {
        for (int i = 0; i < 8; ++i) out[x + i] = Convert(in + Channels * (x + i));
    }
    for (; x < width; ++x) out[x] = Convert(in + Channels * x);
}

// One row of premultiplied 0xAARRGGBB words -> straight R, G, B, A bytes. Fully
// transparent pixels come out as 0, 0, 0, 0 whatever their colour bytes held. `decoded`,
// when given, receives the row as decoding reads the bytes back: the opaque pixels as they
// are, the others premultiplied again from their straight bytes.
void straightRow(const std::uint32_t* __restrict row, int width, std::uint8_t* __restrict out,
                 std::uint32_t* __restrict decoded) {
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
    if (decoded) std::memcpy(decoded, row, static_cast<std::size_t>(width) * 4);
    if (alphaAnd == 0xFF000000u) return;
    std::uint32_t lastIn = 0, lastOut = 0, lastBack = 0;
    for (int i = 0; i < width; ++i) {
        const std::uint32_t p = row[i];
        if ((p >> 24) == 255) continue;
        if (p != lastIn) {
            lastIn = p;
            lastOut = straightPixel(p);
            const std::uint32_t straight = rgbaWord(lastOut);
            lastBack = decoded ? premultipliedPixel(reinterpret_cast<const std::uint8_t*>(&straight)) : 0;
        }
        const std::uint32_t rgba = rgbaWord(lastOut);
        std::memcpy(out + 4 * i, &rgba, 4);
        if (decoded) decoded[i] = lastBack;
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

// zlib's memory level for a picture the program hands itself: its hash table (2^(level + 7)
// entries) about an eighth of the picture's bytes. The default level 8 allocates some
// 300 KB and clears 64 KB of table for every encode, however small the picture; for the
// icons and cuts that are most of these encodes a small table finds the same runs, and
// window-sized paintings (a megabyte and more) still get level 8.
int pictureMemLevel(const Surface& pixels) {
    const auto bytes = static_cast<std::size_t>(pixels.width) * static_cast<std::size_t>(pixels.height) * 4;
    return std::clamp(static_cast<int>(std::bit_width(bytes)) - 10, 1, 8);
}

// The whole libpng conversation. libpng reports errors by longjmp back to the setjmp
// below, so nothing from here down may own an object with a destructor: the caller
// holds the output vector, the row buffer and `decoded` (null, or the picture's size).
bool writePng(const Surface& pixels, PngUse use, PngSink* sink, std::uint8_t* rowBytes, std::uint32_t* decoded) {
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
    if (use == PngUse::Picture) png_set_compression_mem_level(png, pictureMemLevel(pixels));
    png_write_info(png, info);
    for (int y = 0; y < pixels.height; ++y) {
        straightRow(pixels.row(y), pixels.width, rowBytes, decoded ? decoded + std::size_t(y) * pixels.width : nullptr);
        png_write_row(png, rowBytes);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// ---- decoding -----------------------------------------------------------------------------

// What the progressive reader's callbacks reach. Trivially destructible, like everything
// a longjmp may cross: the caller owns the picture.
struct PngRead {
    Surface* picture;
    std::vector<std::uint8_t>* rows;  // libpng's R, G, B(, A) rows: one, or all when interlaced
    bool interlaced;
    bool alpha;
    bool outOfMemory;
    int rowsDone;  // rows of a picture that is not interlaced arrive in order
    float dpiX;
    float dpiY;
};

// What shows where a damaged file's data never arrives: opaque grey, as always.
constexpr std::uint32_t kMissingPixel = 0xFF979899u;

// A pHYs resolution in pixels a metre as whole dots an inch; 96 for none or nonsense.
float dotsPerInch(png_uint_32 perMetre) {
    const long long dpi = std::llround(perMetre * 25.4 / 1000);
    return dpi > 0 && dpi < 100000 ? static_cast<float>(dpi) : 96.0f;
}

void readResolution(png_structp png, png_infop info, PngRead* read) {
    png_uint_32 x = 0, y = 0;
    int unit = 0;
    if (png_get_pHYs(png, info, &x, &y, &unit) && unit == PNG_RESOLUTION_METER) {
        read->dpiX = dotsPerInch(x);
        read->dpiY = dotsPerInch(y);
    }
}

// Every kind of PNG to 8-bit R, G, B rows, with A where it has any transparency.
void expandToRgb(png_structp png, png_infop info, PngRead* read) {
    const int colourType = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    read->alpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || transparency;
    if (colourType == PNG_COLOR_TYPE_PALETTE || (colourType == PNG_COLOR_TYPE_GRAY && depth < 8) || transparency)
        png_set_expand(png);
    if (depth == 16) png_set_strip_16(png);
    if (depth < 8) png_set_packing(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    read->interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    if (read->interlaced) png_set_interlace_handling(png);
    png_read_update_info(png, info);
}

void onPngHeader(png_structp png, png_infop info) {
    auto* read = static_cast<PngRead*>(png_get_progressive_ptr(png));
    expandToRgb(png, info, read);
    const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    if (exceedsDecodeCap(width, height)) {
        read->outOfMemory = true;
        png_error(png, "over the decoding cap");
    }
    if (png_get_bit_depth(png, info) != 8 || png_get_channels(png, info) != (read->alpha ? 4 : 3) ||
        !sizeAllowed(width, height))
        png_error(png, "unexpected picture");
    readResolution(png, info, read);
    bool allocated = true;
    try {
        read->picture->resize(static_cast<int>(width), static_cast<int>(height));
        read->rows->resize(png_get_rowbytes(png, info) * (read->interlaced ? height : 1));
    } catch (const std::bad_alloc&) {
        allocated = false;
    }
    // Outside the try block: the jump leaves nothing in this frame to unwind.
    if (!allocated) {
        read->outOfMemory = true;
        png_error(png, "out of memory");
    }
    // Every row is written: a new picture's pages are given at once.
    prepareFreshPages(read->picture->pixels.data(), read->picture->pixels.size() * sizeof(std::uint32_t));
    // Passes fill an interlaced picture's rows a few pixels at a time; the rest of a
    // picture is filled in order, and what is missing at the end is filled then.
    if (read->interlaced) {
        for (std::size_t i = 0; i < read->rows->size(); i += read->alpha ? 4 : 3)
            std::memcpy(read->rows->data() + i, "\x97\x98\x99\xFF", read->alpha ? 4 : 3);  // kMissingPixel
    }
}

void toPixels(const PngRead& read, const std::uint8_t* in, std::uint32_t* out) {
    if (read.alpha) convertRow<4, premultipliedPixel>(in, read.picture->width, out);
    else convertRow<3, opaquePixel>(in, read.picture->width, out);
}

void onPngRow(png_structp png, png_bytep newRow, png_uint_32 rowNumber, int) {
    auto* read = static_cast<PngRead*>(png_get_progressive_ptr(png));
    if (rowNumber >= static_cast<png_uint_32>(read->picture->height)) return;
    // An interlaced picture's rows come back in later passes and are completed in place;
    // they become pixels once all passes are in.
    if (read->interlaced) {
        const std::size_t rowBytes = read->rows->size() / static_cast<std::size_t>(read->picture->height);
        png_progressive_combine_row(png, read->rows->data() + rowBytes * rowNumber, newRow);
        return;
    }
    if (newRow) toPixels(*read, newRow, read->picture->row(static_cast<int>(rowNumber)));
    read->rowsDone = std::max(read->rowsDone, static_cast<int>(rowNumber) + 1);
}

// The whole libpng conversation; as in writePng, nothing here owns an object with a
// destructor.
bool readPng(const std::uint8_t* data, std::size_t size, PngRead* read) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onPngError, onPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        read->outOfMemory = true;
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    // Each chunk's CRC-32 already guards every byte of the zlib stream; its Adler-32 over
    // the inflated rows would be a second sum of the same data at a tenth of the decode's
    // work, and a file whose Adler-32 alone is wrong lost its last rows to it.
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    png_set_progressive_read_fn(png, read, onPngHeader, onPngRow, nullptr);
    png_process_data(png, info, const_cast<png_bytep>(data), size);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace

GpStatus decodePng(const std::uint8_t* data, std::size_t size, std::unique_ptr<GpImage>& out) {
    out.reset();
    auto image = std::make_unique<GpImage>();
    std::vector<std::uint8_t> rows;
    PngRead read{&image->pixels, &rows, false, false, false, 0, 96.0f, 96.0f};
    // A file that ends without an error after its header is a picture, whole or not:
    // decoders have always shown what such a file holds.
    if (!readPng(data, size, &read) || image->pixels.empty())
        return read.outOfMemory ? GpStatus::OutOfMemory : GpStatus::InvalidParameter;
    Surface& pixels = image->pixels;
    if (read.interlaced) {
        const std::size_t rowBytes = rows.size() / static_cast<std::size_t>(pixels.height);
        for (int y = 0; y < pixels.height; ++y) toPixels(read, rows.data() + rowBytes * y, pixels.row(y));
    }
    if (!read.interlaced && read.rowsDone < pixels.height)
        std::fill(pixels.pixels.begin() + static_cast<std::ptrdiff_t>(read.rowsDone) * pixels.width,
                  pixels.pixels.end(), kMissingPixel);
    image->rawFormat = ImageFormatPNG;
    image->pixelFormat = read.alpha ? PixelFormat32bppARGB : PixelFormat24bppRGB;
    image->dpiX = read.dpiX;
    image->dpiY = read.dpiY;
    out = std::move(image);
    return GpStatus::Ok;
}

GpStatus encodePng(const Surface& pixels, std::vector<std::uint8_t>& out, PngUse use, Surface* decoded) {
    out.clear();
    if (pixels.empty()) return GpStatus::InvalidParameter;
    if (decoded && (decoded->width != pixels.width || decoded->height != pixels.height)) return GpStatus::InvalidParameter;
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
    if (!writePng(pixels, use, &sink, rowBytes.data(), decoded ? decoded->pixels.data() : nullptr)) {
        out.clear();
        return sink.outOfMemory ? GpStatus::OutOfMemory : GpStatus::Win32Error;
    }
    return GpStatus::Ok;
}

}  // namespace platform::image_detail
