// The PNG encoder: every premultiplied pixel value, odd widths and tiny images survive a
// trip through PNG bytes.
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

// Row y has alpha y; column x has colour byte x in red and shifted copies in green and
// blue, so every channel meets every (alpha, value) pair, the values above alpha (not
// valid premultiplied, as additive drawing can leave them) included. The width is not a
// multiple of 8 so that the end of each row takes the encoder's short path.
TEST(PngEncoding, EveryPremultipliedPixelComesBackExactly) {
    constexpr int kWidth = 259, kHeight = 256;
    std::vector<std::uint32_t> words, clamped;
    for (std::uint32_t a = 0; a < kHeight; ++a)
        for (std::uint32_t x = 0; x < kWidth; ++x) {
            const std::uint32_t r = x & 0xFF, g = (x + 85) & 0xFF, b = (x + 170) & 0xFF;
            words.push_back(a << 24 | r << 16 | g << 8 | b);
            // A premultiplied value above its alpha is read as full intensity; nothing
            // shows through a pixel with alpha 0.
            clamped.push_back(a << 24 | std::min(r, a) << 16 | std::min(g, a) << 8 | std::min(b, a));
        }
    GpBitmap* source = premultipliedBitmap(kWidth, kHeight, words);
    GpBitmap* expected = premultipliedBitmap(kWidth, kHeight, clamped);
    ASSERT_NE(source, nullptr);
    ASSERT_NE(expected, nullptr);

    const Bytes png = encode(source, ImageFormatPNG);
    GpStatus status = GpStatus::GenericError;
    GpBitmap* back = decode(png, &status);
    ASSERT_EQ(status, GpStatus::Ok);
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (pixel(back, x, y) != pixel(expected, x, y) && ++wrong <= 5)
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << pixel(back, x, y).value
                              << " instead of " << pixel(expected, x, y).value;
    EXPECT_EQ(wrong, 0);
    GdipDisposeImage(source);
    GdipDisposeImage(expected);
    GdipDisposeImage(back);
}

TEST(PngEncoding, TinyAndOddSizedImagesRoundTrip) {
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
        const Bytes png = encode(source, ImageFormatPNG);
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

}  // namespace
}  // namespace platform
