// The PNG encoder, for files and for the program's own pictures: every premultiplied pixel
// value, odd widths and tiny images survive a trip through PNG bytes.
#include <gtest/gtest.h>

#include "platform/gdiplus/image_fixtures.h"

namespace platform {
namespace {

using namespace testing_images;

GpBitmap* premultipliedBitmap(int width, int height, std::vector<std::uint32_t>& words) {
    GpBitmap* bitmap = nullptr;
    EXPECT_EQ(GdipCreateBitmapFromScan0(width, height, width * 4, PixelFormat32bppPARGB,
                                        reinterpret_cast<std::uint8_t*>(words.data()), &bitmap),
              GpStatus::Ok);
    return bitmap;
}

// The two kinds of PNG bytes: a file's, and a picture's that the program hands itself.
struct PngPath {
    const char* name;
    Bytes (*encode)(GpImage*);
};
const PngPath kPaths[] = {
    {"file", [](GpImage* image) { return encode(image, ImageFormatPNG); }},
    {"picture",
     [](GpImage* image) {
         Bytes out;
         return GdipSaveImageToPictureBytes(image, out) == GpStatus::Ok ? out : Bytes();
     }},
};

// Row y has alpha y; column x has colour byte x in red and shifted copies in green and
// blue, so every channel meets every (alpha, value) pair, the values above alpha (not
// valid premultiplied, as additive drawing can leave them) included. The width is not a
// multiple of 8 so that the end of each row takes the encoder's short path.
void expectEveryPixelBack(const PngPath& path, int height) {
    SCOPED_TRACE(path.name);
    constexpr int kWidth = 259;
    std::vector<std::uint32_t> words, clamped;
    for (std::uint32_t a = 0; a < static_cast<std::uint32_t>(height); ++a)
        for (std::uint32_t x = 0; x < kWidth; ++x) {
            const std::uint32_t r = x & 0xFF, g = (x + 85) & 0xFF, b = (x + 170) & 0xFF;
            words.push_back(a << 24 | r << 16 | g << 8 | b);
            // A premultiplied value above its alpha is read as full intensity; nothing
            // shows through a pixel with alpha 0.
            clamped.push_back(a << 24 | std::min(r, a) << 16 | std::min(g, a) << 8 | std::min(b, a));
        }
    GpBitmap* source = premultipliedBitmap(kWidth, height, words);
    GpBitmap* expected = premultipliedBitmap(kWidth, height, clamped);
    ASSERT_NE(source, nullptr);
    ASSERT_NE(expected, nullptr);

    const Bytes png = path.encode(source);
    GpStatus status = GpStatus::GenericError;
    GpBitmap* back = decode(png, &status);
    ASSERT_EQ(status, GpStatus::Ok);
    int wrong = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (pixel(back, x, y) != pixel(expected, x, y) && ++wrong <= 5)
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << pixel(back, x, y).value
                              << " instead of " << pixel(expected, x, y).value;
    EXPECT_EQ(wrong, 0);
    GdipDisposeImage(source);
    GdipDisposeImage(expected);
    GdipDisposeImage(back);
}

void expectTinyImagesBack(const PngPath& path) {
    SCOPED_TRACE(path.name);
    struct Size {
        const char* name;
        int width, height;
    } sizes[] = {{"onePixel", 1, 1}, {"oneRow", 11, 1}, {"oneColumn", 1, 11}, {"eightWide", 8, 3}, {"nineWide", 9, 2}};
    for (const Size& size : sizes) {
        std::vector<std::uint32_t> words;
        for (int i = 0; i < size.width * size.height; ++i) {
            const std::uint32_t a = static_cast<std::uint32_t>(40 + i * 37) & 0xFF;
            words.push_back(a << 24 | (a / 2) << 16 | (a / 3) << 8 | a);
        }
        GpBitmap* source = premultipliedBitmap(size.width, size.height, words);
        ASSERT_NE(source, nullptr) << size.name;
        const Bytes png = path.encode(source);
        GpStatus status = GpStatus::GenericError;
        GpBitmap* back = decode(png, &status);
        ASSERT_EQ(status, GpStatus::Ok) << size.name;
        UINT w = 0, h = 0;
        GdipGetImageWidth(back, &w);
        GdipGetImageHeight(back, &h);
        EXPECT_EQ(w, static_cast<UINT>(size.width)) << size.name;
        EXPECT_EQ(h, static_cast<UINT>(size.height)) << size.name;
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x)
                EXPECT_EQ(pixel(back, x, y), pixel(source, x, y)) << size.name << " " << x << "," << y;
        GdipDisposeImage(source);
        GdipDisposeImage(back);
    }
}

// Both kinds of bytes; the picture's at a size whose zlib tables are the usual ones and at
// a smaller one (the rows of low alpha) whose tables are smaller.
TEST(PngEncoding, EveryPremultipliedPixelComesBackExactly) {
    for (const PngPath& path : kPaths)
        for (int height : {256, 24}) expectEveryPixelBack(path, height);
}

TEST(PngEncoding, TinyAndOddSizedImagesRoundTrip) {
    for (const PngPath& path : kPaths) expectTinyImagesBack(path);
}

// Pictures the program hands itself keep the file's compression.
TEST(PngEncoding, PictureBytesAreAsSmallAsAFilesBytes) {
    constexpr int kSide = 48;
    std::vector<std::uint32_t> words(kSide * kSide, 0xFF3366CCu);
    for (int i = 0; i < kSide; ++i) words[static_cast<std::size_t>(i) * kSide + i] = 0x80402010u;
    GpBitmap* source = premultipliedBitmap(kSide, kSide, words);
    ASSERT_NE(source, nullptr);
    const Bytes file = kPaths[0].encode(source), picture = kPaths[1].encode(source);
    ASSERT_FALSE(file.empty());
    EXPECT_LE(picture.size(), file.size() + file.size() / 10);
    std::vector<std::uint8_t> none;
    EXPECT_EQ(GdipSaveImageToPictureBytes(nullptr, none), GpStatus::InvalidParameter);
    GdipDisposeImage(source);
}

}  // namespace
}  // namespace platform
