// The PNG decoder against gdk-pixbuf's PNG loader, which decoded every PNG before it: for
// every colour type, bit depth, interlacing and the chunks that could change colours, the
// same pixels, pixel format and resolution; for damaged files, the same answer.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <string>

#include "platform/gdiplus/image_fixtures.h"
#include "platform/gdiplus/image_pixbuf.h"

namespace platform {
namespace {

using namespace testing_images;
using image_detail::decodePng;

struct PngKind {
    std::string name;
    int width = 13, height = 7;
    int colourType = PNG_COLOR_TYPE_RGB;
    int depth = 8;
    bool interlaced = false;
    bool transparency = false;    // a tRNS chunk
    int paletteSize = 0;          // 0: 2^depth entries
    double gamma = 0;             // a gAMA chunk when not 0
    bool srgb = false;            // an sRGB chunk
    png_uint_32 perMetreX = 0;    // a pHYs chunk when not 0
    png_uint_32 perMetreY = 0;
    int unit = PNG_RESOLUTION_METER;
};

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

int channelsOf(int colourType) {
    switch (colourType) {
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    default: return 1;
    }
}

void describe(png_structp png, png_infop info, const PngKind& kind) {
    png_set_IHDR(png, info, static_cast<png_uint_32>(kind.width), static_cast<png_uint_32>(kind.height), kind.depth,
                 kind.colourType, kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    const int entries = kind.paletteSize > 0 ? kind.paletteSize : 1 << kind.depth;
    png_color palette[256];
    png_byte alphas[256];
    for (int i = 0; i < 256; ++i) {
        palette[i] = {static_cast<png_byte>(i * 37), static_cast<png_byte>(255 - i * 11), static_cast<png_byte>(i * 5)};
        alphas[i] = static_cast<png_byte>(i * 53);
    }
    if (kind.colourType == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(png, info, palette, entries);
    if (kind.transparency) {
        // Black: the first pixel's colour (makePng clears it).
        png_color_16 colour{};
        png_set_tRNS(png, info, alphas, kind.colourType == PNG_COLOR_TYPE_PALETTE ? entries : 0, &colour);
    }
    if (kind.gamma != 0) png_set_gAMA(png, info, kind.gamma);
    if (kind.srgb) png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    if (kind.perMetreX != 0) png_set_pHYs(png, info, kind.perMetreX, kind.perMetreY, kind.unit);
}

// A PNG of that kind whose samples are pseudo-random bytes (the first pixel all zero, so
// that a tRNS colour of 0 is met).
Bytes makePng(const PngKind& kind) {
    Bytes out;
    const std::size_t rowBytes =
        (static_cast<std::size_t>(kind.width) * channelsOf(kind.colourType) * kind.depth + 7) / 8;
    std::vector<png_byte> rows(rowBytes * kind.height);
    std::uint32_t seed = 12345;
    for (png_byte& b : rows) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<png_byte>(seed >> 16);
    }
    std::memset(rows.data(), 0, std::min<std::size_t>(rowBytes, 8));
    std::vector<png_bytep> rowPointers;
    for (int y = 0; y < kind.height; ++y) rowPointers.push_back(rows.data() + rowBytes * y);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "libpng could not write " << kind.name;
        return {};
    }
    png_set_write_fn(png, &out, appendBytes, nullptr);
    describe(png, info, kind);
    png_write_info(png, info);
    png_write_image(png, rowPointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// The data length of the chunk that starts at `chunk`.
std::size_t chunkLength(const Bytes& png, std::size_t chunk) {
    return static_cast<std::size_t>(png[chunk]) << 24 | png[chunk + 1] << 16 | png[chunk + 2] << 8 | png[chunk + 3];
}

// Where the chunk holding `type` starts; 0 when there is none.
std::size_t findChunk(const Bytes& png, const char* type) {
    for (std::size_t pos = 8; pos + 12 <= png.size(); pos += 12 + chunkLength(png, pos)) {
        if (std::memcmp(png.data() + pos + 4, type, 4) == 0) return pos;
    }
    return 0;
}

void setLength(Bytes& png, std::size_t chunk, std::uint32_t length) {
    for (int i = 0; i < 4; ++i) png[chunk + i] = static_cast<std::uint8_t>(length >> (24 - 8 * i));
}

void fixCrc(Bytes& png, std::size_t chunk) {
    const std::size_t length = chunkLength(png, chunk);
    const std::uint32_t crc = crc32(png.data() + chunk + 4, length + 4);
    for (int i = 0; i < 4; ++i) png[chunk + 8 + length + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
}

// Do the IDAT chunks' CRCs let their data through: each is right, or the chunk runs past
// the end of the file (a damaged length), where no CRC is read?
bool idatCrcsLetDataThrough(const Bytes& png) {
    for (std::size_t pos = 8; pos + 12 <= png.size(); pos += 12 + chunkLength(png, pos)) {
        const std::size_t length = chunkLength(png, pos);
        if (pos + 12 + length > png.size()) return true;
        if (std::memcmp(png.data() + pos + 4, "IDAT", 4) != 0) continue;
        const std::uint32_t crc = crc32(png.data() + pos + 4, length + 4);
        for (int i = 0; i < 4; ++i)
            if (png[pos + 8 + length + i] != static_cast<std::uint8_t>(crc >> (24 - 8 * i))) return false;
    }
    return true;
}

// Both decoders over the same bytes: the same status and, when they decode, the same
// image in every pixel. Data changed under a right CRC is met by gdk-pixbuf at the zlib
// checksum, after the rows it inflated, which costs it the last row the file delivers
// (in an interlaced file the last odd row); that row may differ when the CRCs let the
// data through.
void expectSameAsPixbuf(const Bytes& bytes, const std::string& name) {
    const bool interlaced = bytes.size() > 28 && bytes[28] != 0;
    const bool crcsRight = idatCrcsLetDataThrough(bytes);
    std::unique_ptr<GpImage> before, after;
    const GpStatus old = image_detail::decodeStill("png", ImageFormatPNG, bytes.data(), bytes.size(), before);
    const GpStatus now = decodePng(bytes.data(), bytes.size(), after);
    ASSERT_EQ(now, old) << name;
    if (old != GpStatus::Ok) return;
    ASSERT_TRUE(before && after) << name;
    EXPECT_EQ(after->pixelFormat, before->pixelFormat) << name;
    EXPECT_EQ(after->dpiX, before->dpiX) << name;
    EXPECT_EQ(after->dpiY, before->dpiY) << name;
    EXPECT_TRUE(after->rawFormat == ImageFormatPNG) << name;
    ASSERT_EQ(after->width(), before->width()) << name;
    ASSERT_EQ(after->height(), before->height()) << name;
    int wrong = 0;
    const int height = before->height();
    const int lastDelivered = interlaced && height > 1 ? (height - 2) | 1 : height - 1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < before->width() && !(crcsRight && y == lastDelivered); ++x)
            if (after->pixels.row(y)[x] != before->pixels.row(y)[x] && ++wrong <= 3)
                ADD_FAILURE() << name << " pixel " << x << "," << y << ": " << std::hex << after->pixels.row(y)[x]
                              << " instead of " << before->pixels.row(y)[x];
    EXPECT_EQ(wrong, 0) << name;
}

std::vector<PngKind> everyKind() {
    constexpr int kGrey = PNG_COLOR_TYPE_GRAY, kGreyAlpha = PNG_COLOR_TYPE_GRAY_ALPHA, kRgb = PNG_COLOR_TYPE_RGB,
                  kRgba = PNG_COLOR_TYPE_RGB_ALPHA, kPalette = PNG_COLOR_TYPE_PALETTE;
    std::vector<PngKind> kinds;
    for (int depth : {1, 2, 4, 8, 16}) {
        kinds.push_back({.name = "grey" + std::to_string(depth), .colourType = kGrey, .depth = depth});
        kinds.push_back({.name = "grey" + std::to_string(depth) + "+tRNS", .colourType = kGrey, .depth = depth,
                         .transparency = true});
        if (depth <= 8) {
            kinds.push_back({.name = "palette" + std::to_string(depth), .colourType = kPalette, .depth = depth});
            kinds.push_back({.name = "palette" + std::to_string(depth) + "+tRNS", .colourType = kPalette,
                             .depth = depth, .transparency = true});
        }
        if (depth >= 8) {
            const std::string bits = std::to_string(depth);
            kinds.push_back({.name = "greyAlpha" + bits, .colourType = kGreyAlpha, .depth = depth});
            kinds.push_back({.name = "rgb" + bits, .colourType = kRgb, .depth = depth});
            kinds.push_back({.name = "rgb" + bits + "+tRNS", .colourType = kRgb, .depth = depth, .transparency = true});
            kinds.push_back({.name = "rgba" + bits, .colourType = kRgba, .depth = depth});
        }
    }
    for (std::size_t i = 0, n = kinds.size(); i < n; ++i) {
        PngKind interlaced = kinds[i];
        interlaced.name += " interlaced";
        interlaced.interlaced = true;
        kinds.push_back(interlaced);
    }
    kinds.push_back({.name = "onePixel", .width = 1, .height = 1, .colourType = kRgba});
    kinds.push_back({.name = "onePixel interlaced", .width = 1, .height = 1, .colourType = kRgba, .interlaced = true});
    kinds.push_back({.name = "wide", .width = 67, .height = 2, .colourType = kRgba});
    // Random bytes enough to meet nearly every (colour, alpha) pair, in rows whose width
    // leaves a tail after the blocks the premultiplying takes at once.
    kinds.push_back({.name = "manyAlphas", .width = 259, .height = 256, .colourType = kRgba});
    kinds.push_back({.name = "shortPalette", .colourType = kPalette, .depth = 8, .paletteSize = 256});
    kinds.push_back({.name = "gamma", .colourType = kRgba, .gamma = 1 / 2.2});
    kinds.push_back({.name = "oddGamma", .colourType = kPalette, .depth = 4, .transparency = true, .gamma = 1.0});
    kinds.push_back({.name = "sRGB", .colourType = kRgb, .srgb = true});
    for (png_uint_32 perMetre : {2835u, 3779u, 3780u, 5906u, 19u, 20u, 4000000000u})
        kinds.push_back({.name = "pHYs " + std::to_string(perMetre), .colourType = kRgba, .perMetreX = perMetre,
                         .perMetreY = 2835});
    kinds.push_back({.name = "pHYs aspect only", .colourType = kRgb, .perMetreX = 3, .perMetreY = 2,
                     .unit = PNG_RESOLUTION_UNKNOWN});
    return kinds;
}

TEST(PngDecoding, EveryKindOfPngGivesThePixelsItAlwaysGave) {
    for (const PngKind& kind : everyKind()) expectSameAsPixbuf(makePng(kind), kind.name);
}

std::vector<PngKind> damagedKinds() {
    return {
        {.name = "rgba", .width = 40, .height = 30, .colourType = PNG_COLOR_TYPE_RGB_ALPHA, .perMetreX = 2835,
         .perMetreY = 2835},
        {.name = "palette interlaced", .width = 40, .height = 30, .colourType = PNG_COLOR_TYPE_PALETTE, .depth = 4,
         .interlaced = true, .transparency = true, .perMetreX = 2835, .perMetreY = 2835},
    };
}

// The zlib stream's own checksum is not checked: every chunk's CRC already guards the
// same bytes. A file whose Adler-32 alone is wrong is the picture it holds, whole.
TEST(PngDecoding, AWrongZlibChecksumUnderRightCrcsStillGivesThePicture) {
    for (const PngKind& kind : damagedKinds()) {
        const Bytes whole = makePng(kind);
        Bytes png = whole;
        const std::size_t idat = findChunk(png, "IDAT");
        png[idat + 8 + chunkLength(png, idat) - 1] ^= 0xFF;
        fixCrc(png, idat);
        std::unique_ptr<GpImage> expected, decoded;
        ASSERT_EQ(decodePng(whole.data(), whole.size(), expected), GpStatus::Ok) << kind.name;
        ASSERT_EQ(decodePng(png.data(), png.size(), decoded), GpStatus::Ok) << kind.name;
        ASSERT_EQ(decoded->width(), expected->width()) << kind.name;
        ASSERT_EQ(decoded->height(), expected->height()) << kind.name;
        EXPECT_EQ(decoded->pixelFormat, expected->pixelFormat) << kind.name;
        EXPECT_TRUE(std::equal(decoded->pixels.pixels.begin(), decoded->pixels.pixels.end(),
                               expected->pixels.pixels.begin(), expected->pixels.pixels.end()))
            << kind.name;
    }
}

// Damage that keeps the chunk structure whole (a file cut short is refused before any
// decoder sees it): each decoder must answer as the other, and never crash.
TEST(PngDecoding, DamagedFilesAnswerAsTheyAlwaysDid) {
    struct Damage {
        const char* name;
        void (*apply)(Bytes&);
    };
    const Damage damages[] = {
        {"idat byte flipped", [](Bytes& p) { p[findChunk(p, "IDAT") + 20] ^= 0x5A; }},
        {"idat byte flipped, crc right",
         [](Bytes& p) {
             const std::size_t idat = findChunk(p, "IDAT");
             p[idat + 20] ^= 0x5A;
             fixCrc(p, idat);
         }},
        {"idat cut to half, crc right",
         [](Bytes& p) {
             const std::size_t idat = findChunk(p, "IDAT");
             const std::size_t length = chunkLength(p, idat);
             p.erase(p.begin() + static_cast<std::ptrdiff_t>(idat + 8 + length / 2),
                     p.begin() + static_cast<std::ptrdiff_t>(idat + 8 + length));
             setLength(p, idat, static_cast<std::uint32_t>(length / 2));
             fixCrc(p, idat);
         }},
        {"idat crc wrong", [](Bytes& p) { p[findChunk(p, "IDAT") + 8 + chunkLength(p, findChunk(p, "IDAT"))] ^= 1; }},
        {"ihdr crc wrong", [](Bytes& p) { p[findChunk(p, "IHDR") + 20] ^= 1; }},
        {"ihdr width 0",
         [](Bytes& p) {
             const std::size_t ihdr = findChunk(p, "IHDR");
             std::memset(p.data() + ihdr + 8, 0, 4);
             fixCrc(p, ihdr);
         }},
        {"ihdr bad depth",
         [](Bytes& p) {
             const std::size_t ihdr = findChunk(p, "IHDR");
             p[ihdr + 16] = 3;
             fixCrc(p, ihdr);
         }},
        {"ancillary crc wrong", [](Bytes& p) { p[findChunk(p, "pHYs") + 10] ^= 1; }},
        {"bytes after IEND", [](Bytes& p) { p.insert(p.end(), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}); }},
        {"no IDAT",
         [](Bytes& p) {
             const std::size_t idat = findChunk(p, "IDAT");
             const std::size_t iend = findChunk(p, "IEND");
             p.erase(p.begin() + static_cast<std::ptrdiff_t>(idat), p.begin() + static_cast<std::ptrdiff_t>(iend));
         }},
    };
    for (const PngKind& kind : damagedKinds()) {
        for (const Damage& damage : damages) {
            Bytes png = makePng(kind);
            damage.apply(png);
            expectSameAsPixbuf(png, kind.name + " " + damage.name);
        }
    }
}

// A palette shorter than the indices reach (only the first 4 of 256 entries kept): what
// the decoders make of the indices past its end must agree too.
TEST(PngDecoding, IndicesPastTheEndOfThePalette) {
    for (bool interlaced : {false, true}) {
        Bytes png = makePng({.name = "palette", .colourType = PNG_COLOR_TYPE_PALETTE, .depth = 8,
                             .interlaced = interlaced});
        const std::size_t plte = findChunk(png, "PLTE");
        ASSERT_NE(plte, 0u);
        png.erase(png.begin() + static_cast<std::ptrdiff_t>(plte + 8 + 12),
                  png.begin() + static_cast<std::ptrdiff_t>(plte + 8 + 768));
        setLength(png, plte, 12);
        fixCrc(png, plte);
        expectSameAsPixbuf(png, interlaced ? "short palette interlaced" : "short palette");
    }
}

// Bytes changed at random (a fixed sequence), in any chunk, some with their chunk's
// checksum put right so that the damage reaches the decoders: the same answer from both.
TEST(PngDecoding, RandomDamageAnswersAsItAlwaysDid) {
    const PngKind kinds[] = {
        {.name = "rgba", .width = 20, .height = 9, .colourType = PNG_COLOR_TYPE_RGB_ALPHA, .perMetreX = 2835,
         .perMetreY = 2835},
        {.name = "palette", .width = 20, .height = 9, .colourType = PNG_COLOR_TYPE_PALETTE, .depth = 2,
         .interlaced = true, .transparency = true},
        {.name = "grey16", .width = 20, .height = 9, .colourType = PNG_COLOR_TYPE_GRAY, .depth = 16,
         .interlaced = true},
    };
    std::uint32_t seed = 99;
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 8; };
    for (const PngKind& kind : kinds) {
        const Bytes original = makePng(kind);
        for (int i = 0; i < 100; ++i) {
            Bytes png = original;
            for (int flip = 0; flip <= i % 3; ++flip) {
                const std::size_t at = 8 + next() % (png.size() - 20);
                png[at] ^= static_cast<std::uint8_t>(1 + next() % 255);
                for (std::size_t chunk = 8; i % 2 == 0 && chunk + 12 <= png.size();) {
                    const std::size_t length = chunkLength(png, chunk);
                    if (chunk + 12 + length > png.size()) break;
                    if (at < chunk + 12 + length) {
                        fixCrc(png, chunk);
                        break;
                    }
                    chunk += 12 + length;
                }
            }
            expectSameAsPixbuf(png, kind.name + " damage " + std::to_string(i));
        }
    }
}

}  // namespace
}  // namespace platform
