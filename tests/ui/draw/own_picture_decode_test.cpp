// The pictures the drawing helpers make as PNG bytes (a tinted skin icon, a grey copy, an
// image list's cut) reach what draws them without their bytes being inflated again, and as
// decoding those bytes gives them.
#include <gtest/gtest.h>

#include <functional>

#include "draw_fixtures.h"
#include "platform/gdiplus/image_internal.h"
#include "ui/draw/ColorMatrix.h"
#include "ui/draw/GdiImage.h"
#include "ui/draw/ImageList.h"

namespace sonivex {
namespace {

namespace image_detail = platform::image_detail;

// Mixes opaque, fully transparent, half transparent and faint white pixels, so a picture handed
// over with its alpha or colour treated differently from a real decode would show up in the pixel
// comparison.
std::string translucentIcon() {
    fixtures::Bitmap icon(16, 16, 0xFF000000);
    icon.fill(0, 0, 16, 4, 0x00000000);
    icon.fill(2, 6, 9, 3, 0x80000000);
    icon.set(5, 5, 0x40FFFFFF);
    return icon.png();
}

// Holds a function rather than finished bytes, so that each picture is made inside the test, after
// the decode cache has been cleared.
struct OwnPictureCase {
    const char* name;
    std::function<std::string()> make;
};

const OwnPictureCase kCases[] = {
    {"tinted at its own size",
     [] { return tintedImageCopy(16, 16, translucentIcon(), platform::ColorRef(0x2060C0), 1); }},
    {"tinted and stretched",
     [] { return tintedImageCopy(33, 9, translucentIcon(), platform::ColorRef(0x00FF00), 1); }},
    {"grey copy", [] { return colorMatrixImageCopy(translucentIcon()); }},
    {"image list cut",
     [] {
         ImageList list;
         list.loadStrip(fixtures::stripPng(31, 6, {10, 20}, 0xFFFF00FF, 0x80336699));
         return list.frameBytes(2);
     }},
};

// Decodes the bytes once for reference, then loads them through GdiImage and expects the decode
// counter to stand still. Size, pixel format, raw format and all pixels must still match the
// reference, so the shortcut cannot be told from a real decode.
TEST(OwnPictureDecode, WhatDrawsTheProgramsOwnPictureDoesNotInflateItsBytes) {
    for (const OwnPictureCase& c : kCases) {
        SCOPED_TRACE(c.name);
        image_detail::clearDecodeCache();
        const std::string bytes = c.make();
        ASSERT_FALSE(bytes.empty());
        std::unique_ptr<platform::GpImage> plain;
        ASSERT_EQ(image_detail::decodeUncached(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), plain),
                  platform::GpStatus::Ok);
        // Read after the reference decode, so that only work done by loadFromBytes can move the
        // counter.
        const std::size_t before = image_detail::decodeCount();
        GdiImage image;
        ASSERT_EQ(image.loadFromBytes(bytes), 0);
        EXPECT_EQ(image_detail::decodeCount(), before);
        ASSERT_NE(image.handle(), nullptr);
        EXPECT_EQ(image.width(), plain->width());
        EXPECT_EQ(image.height(), plain->height());
        EXPECT_EQ(image.handle()->pixelFormat, plain->pixelFormat);
        EXPECT_TRUE(image.handle()->rawFormat == plain->rawFormat);
        EXPECT_TRUE(image.handle()->pixels.pixels == std::vector<std::uint32_t>(plain->pixels.pixels));
    }
}

}  // namespace
}  // namespace sonivex
