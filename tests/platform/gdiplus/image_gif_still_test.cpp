// GIFs of one frame decoded without gdk-pixbuf: the same picture as gdk-pixbuf gives,
// for plain files taken here and for unusual or damaged ones left to gdk-pixbuf.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/gdiplus/fonts.h"
#include "platform/gdiplus/image_internal.h"

namespace platform::image_detail {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Low byte first, as GIF stores its numbers: 300 becomes 0x2C, 0x01. Bits above the low 16 are
// dropped.
void put16(Bytes& out, int v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

// LZW as GIF writes it, the code width following the table the decoder builds; a full
// table is started again with a clear code.
Bytes lzw(const std::vector<std::uint8_t>& indices, int minCodeSize) {
    // The indices must not be empty, since the first string is read from front(), and each must be
    // below 2^minCodeSize. Otherwise a pixel would share its code with clear or end.
    const int clear = 1 << minCodeSize, end = clear + 1;
    Bytes packed;
    std::uint32_t bits = 0;
    int held = 0, width = minCodeSize + 1, decoderNext = end + 1;
    bool first = true;
    auto emit = [&](int code) {
        // Codes are packed from the lowest bit up. At most 7 bits wait from the code before and a
        // code has at most 12, so 19 bits fit in the 32-bit store.
        bits |= static_cast<std::uint32_t>(code) << held;
        held += width;
        while (held >= 8) {
            packed.push_back(static_cast<std::uint8_t>(bits & 0xFF));
            bits >>= 8;
            held -= 8;
        }
        // The decoder adds no entry for the first code after a clear and one for each code after
        // that. With minCodeSize 2, decoderNext starts at 6 and the width at 3. The second code
        // makes it 7, the third makes it 8 = 1 << 3, so the fourth code is 4 bits wide. The width
        // stops at 12.
        if (!first && decoderNext < 4096 && ++decoderNext == (1 << width) && width < 12) ++width;
        first = false;
    };
    std::map<std::pair<int, int>, int> table;
    int next = end + 1;
    auto restart = [&] {
        // The clear code goes out before the reset because the decoder still reads it at the old
        // width. The reset then also undoes what emit counted for it.
        emit(clear);
        table.clear();
        next = end + 1, width = minCodeSize + 1, decoderNext = end + 1, first = true;
    };
    restart();
    int w = indices.front();
    for (std::size_t i = 1; i < indices.size(); ++i) {
        const int k = indices[i];
        // The key is the code of the string so far plus the next pixel. A known pair only
        // lengthens the string, and nothing is written until a pair is new.
        if (auto found = table.find({w, k}); found != table.end()) {
            w = found->second;
            continue;
        }
        emit(w);
        table[{w, k}] = next++;
        // The pixel k is not lost here: it starts the next string, which becomes the first code
        // after the clear.
        if (next == 4096) restart();
        w = k;
    }
    emit(w);
    emit(end);
    if (held > 0) packed.push_back(static_cast<std::uint8_t>(bits & 0xFF));
    return packed;
}

// colours may exceed 2^tableBits, which gives indices with no palette entry, but not
// 2^minCodeSize. tableBits runs from 1 to 8, as the header has three bits for tableBits - 1.
struct GifSpec {
    int canvasWidth = 0, canvasHeight = 0;
    int left = 0, top = 0, width = 0, height = 0;
    int tableBits = 4;  // 2^tableBits colours
    bool global = true, local = false, interlaced = false;
    int transparent = -1;
    int minCodeSize = 4;
    std::uint32_t seed = 1;
    int colours = 16;   // indices drawn from 0..colours-1
    int cutData = 0;    // bytes of LZW data left out at the end
    int dropPixels = 0; // pixels left out of the LZW data
};

// Values wrap to a byte. As 37 is odd, no two entries of a table share a red value, so a wrong
// index shows as a wrong pixel.
Bytes colourTable(int bits, std::uint32_t salt) {
    Bytes table;
    for (int n = 0; n < (1 << bits); ++n) {
        table.push_back(static_cast<std::uint8_t>(n * 37 + salt));
        table.push_back(static_cast<std::uint8_t>(n * 91 + 3 * salt));
        table.push_back(static_cast<std::uint8_t>(255 - n * 13));
    }
    return table;
}

// A whole GIF file of one frame, its indices random with runs, so that the LZW table
// fills with strings of every length.
Bytes gif(const GifSpec& s) {
    // Rows in the order they are seen, top first; sent below holds them in file order.
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(s.width) * s.height);
    std::uint32_t seed = s.seed;
    int value = 0;
    for (std::uint8_t& index : rows) {
        seed = seed * 1664525u + 1013904223u;
        // The top four bits pick a new value in 6 of 16 cases and otherwise repeat the last one,
        // which makes the runs. The same seed gives the same file each time.
        if ((seed >> 28) < 6) value = static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(s.colours));
        index = static_cast<std::uint8_t>(value);
    }
    std::vector<std::uint8_t> sent;
    if (s.interlaced) {
        // Each pass is a first row and a step. For 13 rows the order is 0, 8, then 4, 12, then 2,
        // 6, 10, then 1, 3, 5, 7, 9, 11.
        for (const auto& pass : {std::pair{0, 8}, std::pair{4, 8}, std::pair{2, 4}, std::pair{1, 2}})
            for (int y = pass.first; y < s.height; y += pass.second)
                sent.insert(sent.end(), rows.begin() + y * s.width, rows.begin() + (y + 1) * s.width);
    } else {
        sent = rows;
    }
    // At least one pixel must remain for lzw. The frame descriptor still declares the full size.
    sent.resize(sent.size() - static_cast<std::size_t>(s.dropPixels));
    Bytes out{'G', 'I', 'F', '8', '9', 'a'};
    put16(out, s.canvasWidth);
    put16(out, s.canvasHeight);
    out.push_back(static_cast<std::uint8_t>(s.global ? 0x80 | (s.tableBits - 1) : 0));
    out.push_back(0);
    out.push_back(0);
    if (s.global) {
        const Bytes table = colourTable(s.tableBits, 5);
        out.insert(out.end(), table.begin(), table.end());
    }
    if (s.transparent >= 0) {
        // Flag 1 says the transparent index is in use, and 7, 0 is a delay of 7/100 s, so these
        // files also carry a delay to compare.
        out.insert(out.end(), {0x21, 0xF9, 4, 1, 7, 0, static_cast<std::uint8_t>(s.transparent), 0});
    }
    out.push_back(0x2C);
    put16(out, s.left);
    put16(out, s.top);
    put16(out, s.width);
    put16(out, s.height);
    // A local table of 4 bits in an interlaced frame gives 0x80 | 3 | 0x40 = 0xC3.
    out.push_back(static_cast<std::uint8_t>((s.local ? 0x80 | (s.tableBits - 1) : 0) | (s.interlaced ? 0x40 : 0)));
    if (s.local) {
        // Another salt than the global table's 5, so taking colours from the wrong table changes
        // the picture.
        const Bytes table = colourTable(s.tableBits, 77);
        out.insert(out.end(), table.begin(), table.end());
    }
    out.push_back(static_cast<std::uint8_t>(s.minCodeSize));
    Bytes data = lzw(sent, s.minCodeSize);
    // Cut before the split into blocks, so the block lengths stay right and just the LZW stream
    // ends early, without its end code.
    data.resize(data.size() - static_cast<std::size_t>(s.cutData));
    // A block's length is one byte, so 600 bytes go out as blocks of 255, 255 and 90. The zero
    // pushed after the loop ends the list.
    for (std::size_t at = 0; at < data.size(); at += 255) {
        const std::size_t length = std::min<std::size_t>(255, data.size() - at);
        out.push_back(static_cast<std::uint8_t>(length));
        out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                   data.begin() + static_cast<std::ptrdiff_t>(at + length));
    }
    out.push_back(0);
    out.push_back(0x3B);
    return out;
}

GifSpec plain(int width, int height) {
    GifSpec s;
    s.canvasWidth = s.width = width;
    s.canvasHeight = s.height = height;
    return s;
}

template <class Change>
GifSpec with(GifSpec s, Change change) {
    change(s);
    return s;
}

// A file that can't be opened gives empty bytes. This runs while kCases is initialised, before any
// test, so the test body reports it.
Bytes assetBytes(const char* name) {
    std::ifstream in(std::filesystem::path(assetsDir()) / "app" / name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The name becomes part of the test's name, so it must be unique and hold just letters, digits and
// underscores.
struct GifCase {
    const char* name;
    Bytes bytes;
    bool decodedHere;  // a plain still GIF; anything else goes to gdk-pixbuf
};

class StillGif : public ::testing::TestWithParam<GifCase> {};

TEST_P(StillGif, GivesThePictureGdkPixbufGives) {
    const GifCase& c = GetParam();
    ASSERT_FALSE(c.bytes.empty());
    std::unique_ptr<GpImage> own, reference;
    // Checks which path took the file; comparing pictures alone would also pass if a plain GIF
    // went to gdk-pixbuf.
    EXPECT_EQ(decodeStillGif(c.bytes.data(), c.bytes.size(), own), c.decodedHere);
    const GpStatus status = decodeGif(c.bytes.data(), c.bytes.size(), own);
    EXPECT_EQ(status, decodeGifThroughPixbuf(c.bytes.data(), c.bytes.size(), reference));
    // Failing with the same status counts as agreement, and there is no picture to compare.
    if (status != GpStatus::Ok) return;
    ASSERT_TRUE(own && reference);
    EXPECT_EQ(own->width(), reference->width());
    EXPECT_EQ(own->height(), reference->height());
    EXPECT_TRUE(own->pixels.pixels == std::vector<std::uint32_t>(reference->pixels.pixels));
    EXPECT_EQ(own->pixelFormat, reference->pixelFormat);
    EXPECT_EQ(own->rawFormat, reference->rawFormat);
    EXPECT_EQ(own->frames.size(), reference->frames.size());
    EXPECT_EQ(own->frameDelays, reference->frameDelays);
    EXPECT_EQ(own->loopCount, reference->loopCount);
    EXPECT_EQ(own->dpiX, reference->dpiX);
}

const GifCase kCases[] = {
    {"Opaque", gif(plain(23, 17)), true},
    {"TransparentIndex", gif(with(plain(23, 17), [](GifSpec& s) { s.transparent = 3; })), true},
    {"FrameInsideALargerCanvas", gif(with(plain(20, 10), [](GifSpec& s) {
         // The frame ends at 25 x 17, inside the 40 x 30 canvas.
         s.canvasWidth = 40, s.canvasHeight = 30, s.left = 5, s.top = 7;
     })),
     true},
    {"Interlaced", gif(with(plain(11, 13), [](GifSpec& s) { s.interlaced = true; })), true},
    {"LocalTable", gif(with(plain(16, 9), [](GifSpec& s) { s.local = true; })), true},
    {"OnlyALocalTable", gif(with(plain(16, 9), [](GifSpec& s) { s.local = true, s.global = false; })), true},
    {"TwoColours", gif(with(plain(30, 7), [](GifSpec& s) { s.tableBits = 1, s.colours = 2, s.minCodeSize = 2; })),
     true},
    {"ManyColoursFillTheTable", gif(with(plain(200, 120), [](GifSpec& s) {
         // Codes start 9 bits wide, and 258 to 4095 leave 3838 entries before lzw sends another
         // clear.
         s.tableBits = 8, s.colours = 256, s.minCodeSize = 8, s.seed = 9;
     })),
     true},
    {"PagerButtonAsset", assetBytes("page_number.gif"), true},
    {"AnimatedAsset", assetBytes("search_animation.gif"), false},
    {"NoColourTable", gif(with(plain(8, 8), [](GifSpec& s) { s.global = false; })), false},
    {"IndexOutsideTheTable",
     gif(with(plain(12, 12), [](GifSpec& s) { s.tableBits = 2, s.colours = 8, s.minCodeSize = 3; })), false},
    {"FrameOutsideTheCanvas", gif(with(plain(12, 12), [](GifSpec& s) { s.left = 4; })), false},
    {"TooFewPixels", gif(with(plain(12, 12), [](GifSpec& s) { s.dropPixels = 30; })), false},
    {"DataCutShort", gif(with(plain(40, 40), [](GifSpec& s) { s.cutData = 60; })), false},
    {"MinimumCodeSizeOne",
     gif(with(plain(6, 6), [](GifSpec& s) { s.tableBits = 1, s.colours = 2, s.minCodeSize = 1; })), false},
};

INSTANTIATE_TEST_SUITE_P(Gif, StillGif, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every byte of small files changed in turn (colour tables, descriptor, code size, LZW
// data, block lengths): whatever each damaged file is, it answers as gdk-pixbuf does.
TEST(StillGifDamage, EveryChangedByteAnswersAsGdkPixbufDoes) {
    const Bytes files[] = {
        gif(with(plain(7, 5),
                 [](GifSpec& s) { s.tableBits = 2, s.colours = 4, s.minCodeSize = 2, s.transparent = 1; })),
        gif(with(plain(6, 9), [](GifSpec& s) { s.tableBits = 2, s.colours = 4, s.minCodeSize = 2, s.interlaced = 1; })),
    };
    for (const Bytes& file : files) {
        // Starts after the six signature bytes and stops before the trailer byte.
        for (std::size_t at = 6; at + 1 < file.size(); ++at) {
            // Flips the lowest bit, the highest bit, then all eight, each on a fresh copy so that
            // changes never add up.
            for (const std::uint8_t flip : {0x01, 0x80, 0xFF}) {
                Bytes damaged = file;
                damaged[at] ^= flip;
                std::unique_ptr<GpImage> own, reference;
                const GpStatus status = decodeGif(damaged.data(), damaged.size(), own);
                // Stops at the first difference, and the message gives the offset and the flip
                // that caused it.
                ASSERT_EQ(status, decodeGifThroughPixbuf(damaged.data(), damaged.size(), reference))
                    << at << " " << int(flip);
                if (status != GpStatus::Ok) continue;
                ASSERT_TRUE(own->pixels.pixels == std::vector<std::uint32_t>(reference->pixels.pixels))
                    << at << " " << int(flip);
                ASSERT_EQ(own->width(), reference->width()) << at;
                ASSERT_EQ(own->frameDelays, reference->frameDelays) << at;
            }
        }
    }
}

}  // namespace
}  // namespace platform::image_detail
