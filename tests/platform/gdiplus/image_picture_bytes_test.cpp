// Picture bytes the program encodes for itself and decodes moments later: the decode is
// served from what the encoder kept, and must give exactly what decoding the bytes gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "platform/gdiplus/image_fixtures.h"
#include "platform/gdiplus/image_internal.h"

namespace platform {
namespace {

using namespace testing_images;

// A picture from premultiplied words, which may hold values no drawing makes (colour above
// alpha, colour under alpha 0): bitmaps made by additive drawing can.
std::unique_ptr<GpImage> pictureOf(int width, int height, std::uint32_t (*word)(int x, int y)) {
    auto image = std::make_unique<GpImage>();
    image->pixels.resize(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image->pixels.row(y)[x] = word(x, y);
    return image;
}

Bytes pictureBytes(GpImage* image) {
    Bytes out;
    EXPECT_EQ(GdipSaveImageToPictureBytes(image, out), GpStatus::Ok);
    return out;
}

// A live picture, its picture bytes, and what the decoder itself makes of them.
struct OwnPicture {
    GpImage* live = nullptr;
    Bytes bytes;
    std::unique_ptr<GpImage> plain;
    ~OwnPicture() { GdipDisposeImage(live); }
};

void makeOwnPicture(OwnPicture& own, int width, int height, std::uint32_t (*word)(int x, int y)) {
    image_detail::clearDecodeCache();
    own.live = image_detail::registerImage(pictureOf(width, height, word));
    own.bytes = pictureBytes(own.live);
    ASSERT_FALSE(own.bytes.empty());
    ASSERT_EQ(image_detail::decodeUncached(own.bytes.data(), own.bytes.size(), own.plain), GpStatus::Ok);
}

// Every property a caller can read of a decoded image.
void expectSameImage(const GpImage& got, const GpImage& want, const char* name) {
    EXPECT_EQ(got.width(), want.width()) << name;
    EXPECT_EQ(got.height(), want.height()) << name;
    EXPECT_EQ(got.rawFormat, want.rawFormat) << name;
    EXPECT_EQ(got.pixelFormat, want.pixelFormat) << name;
    EXPECT_EQ(got.frames.size(), want.frames.size()) << name;
    EXPECT_EQ(got.frameDelays, want.frameDelays) << name;
    EXPECT_EQ(got.currentFrame, want.currentFrame) << name;
    EXPECT_EQ(got.loopCount, want.loopCount) << name;
    EXPECT_EQ(got.dpiX, want.dpiX) << name;
    EXPECT_EQ(got.dpiY, want.dpiY) << name;
    int wrong = 0;
    for (std::size_t i = 0; i < want.pixels.pixels.size() && i < got.pixels.pixels.size(); ++i)
        if (got.pixels.pixels[i] != want.pixels.pixels[i] && ++wrong <= 3)
            ADD_FAILURE() << name << ": pixel " << i << " is " << std::hex << got.pixels.pixels[i] << " instead of "
                          << want.pixels.pixels[i];
    EXPECT_EQ(wrong, 0) << name;
}

struct PictureCase {
    const char* name;
    int width, height;
    std::uint32_t (*word)(int x, int y);
};

const PictureCase kPictures[] = {
    {"opaque", 17, 9, [](int x, int y) { return 0xFF000000u | std::uint32_t(x * 15) << 16 | std::uint32_t(y * 28); }},
    // Straight alpha in the bytes: these do not come back as they were painted.
    {"partialAlpha", 23, 11,
     [](int x, int y) {
         const std::uint32_t a = std::uint32_t(x * 11 + y * 3) & 0xFF;
         return a << 24 | (a * 2 / 3) << 16 | (a / 5) << 8 | (a / 2);
     }},
    {"transparentWithColour", 9, 4, [](int x, int y) { return (x + y) % 2 ? 0x00FF8040u : 0x80402010u; }},
    {"colourAboveAlpha", 10, 3, [](int x, int) { return 0x40FFFFFFu - std::uint32_t(x); }},
    {"onePixel", 1, 1, [](int, int) { return 0x7F3F1F0Fu; }},
    {"oneColumn", 1, 13, [](int, int y) { return std::uint32_t(y * 19) << 24 | 0x00050505u; }},
    {"paletteLike", 31, 7,
     [](int x, int y) {
         const std::uint32_t colours[] = {0xFFFF00FFu, 0x00000000u, 0xFF202020u, 0x80800000u};
         return colours[(x / 3 + y) % 4];
     }},
};

// The first decode of the program's own bytes is served without the decoder and equals a
// plain decode of the same bytes; so does the image a caller gets through the public calls.
TEST(PictureBytesDecode, OwnBytesDecodeAsThePlainDecoderDecodesThem) {
    for (const PictureCase& c : kPictures) {
        SCOPED_TRACE(c.name);
        OwnPicture own;
        ASSERT_NO_FATAL_FAILURE(makeOwnPicture(own, c.width, c.height, c.word));
        const Bytes& bytes = own.bytes;
        const std::size_t before = image_detail::decodeCount();
        GpStatus status = GpStatus::GenericError;
        GpBitmap* first = decode(bytes, &status);
        ASSERT_EQ(status, GpStatus::Ok) << c.name;
        EXPECT_EQ(image_detail::decodeCount(), before) << c.name << ": the bytes were inflated again";
        expectSameImage(*first, *own.plain, c.name);
        // Kept for the next decode as any decoded picture is, as an image of its own.
        GdipBitmapSetPixel(first, 0, 0, Argb(0xFF123456));
        GpBitmap* second = decode(bytes);
        ASSERT_NE(second, nullptr) << c.name;
        EXPECT_EQ(image_detail::decodeCount(), before) << c.name;
        expectSameImage(*second, *own.plain, c.name);
        GdipDisposeImage(first);
        GdipDisposeImage(second);
    }
}

// A decode that keeps nothing takes the encoder's picture; the same bytes later go through
// the decoder and still come out the same.
TEST(PictureBytesDecode, AnUnkeptDecodeUsesTheEncodersPictureOnce) {
    OwnPicture own;
    ASSERT_NO_FATAL_FAILURE(makeOwnPicture(own, 12, 5, kPictures[3].word));
    const std::size_t before = image_detail::decodeCount();
    for (std::size_t decoded = 0; decoded < 2; ++decoded) {
        GpBitmap* image = nullptr;
        ASSERT_EQ(CreateBitmapFromBytesUnkept(own.bytes.data(), own.bytes.size(), &image), GpStatus::Ok);
        EXPECT_EQ(image_detail::decodeCount(), before + decoded);
        expectSameImage(*image, *own.plain, decoded ? "decoded" : "encoder's");
        GdipDisposeImage(image);
    }
}

// Only bytes equal to the encoder's, every one of them, take the shortcut: a file's bytes
// and bytes that differ in one place are decoded (a broken chunk fails as it always has).
TEST(PictureBytesDecode, OtherBytesGoThroughTheDecoder) {
    image_detail::clearDecodeCache();
    GpImage* live = image_detail::registerImage(pictureOf(16, 16, kPictures[0].word));
    const Bytes own = pictureBytes(live);
    Bytes damaged = own;
    damaged[damaged.size() - 13] ^= 0x01;  // the last byte of the IDAT chunk's CRC
    const std::size_t before = image_detail::decodeCount();
    GpStatus status = GpStatus::Ok;
    EXPECT_EQ(decode(damaged, &status), nullptr);
    EXPECT_NE(status, GpStatus::Ok);
    EXPECT_EQ(image_detail::decodeCount(), before + 1);

    GpImage* other = image_detail::registerImage(pictureOf(16, 16, kPictures[6].word));
    const Bytes file = encode(other, ImageFormatPNG);
    GpBitmap* fromFile = decode(file);
    ASSERT_NE(fromFile, nullptr);
    EXPECT_EQ(image_detail::decodeCount(), before + 2);
    EXPECT_EQ(pixel(fromFile, 6, 0), Argb(0xFF202020u));

    GpBitmap* mine = decode(own);  // still kept after the other decodes
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(image_detail::decodeCount(), before + 2);
    for (GpImage* image : {live, other, static_cast<GpImage*>(fromFile), static_cast<GpImage*>(mine)})
        GdipDisposeImage(image);
}

// What the encoder keeps is bounded: a window-sized painting is not kept, the oldest of
// many small pictures is dropped, and a quiet program's release gives all of it back.
TEST(PictureBytesDecode, KeptPicturesAreFewSmallAndReleased) {
    image_detail::clearDecodeCache();
    GpImage* large = image_detail::registerImage(pictureOf(800, 600, kPictures[0].word));
    const Bytes largeBytes = pictureBytes(large);
    std::vector<Bytes> icons;
    for (int i = 0; i < 64; ++i) {
        GpImage* icon = image_detail::registerImage(pictureOf(16, 16, kPictures[0].word));
        GdipBitmapSetPixel(icon, 0, 0, Argb(0xFF000000u | static_cast<std::uint32_t>(i)));
        icons.push_back(pictureBytes(icon));
        GdipDisposeImage(icon);
    }
    std::size_t before = image_detail::decodeCount();
    GpBitmap* newest = decode(icons.back());
    EXPECT_EQ(image_detail::decodeCount(), before);
    GpBitmap* oldest = decode(icons.front());
    GpBitmap* painting = decode(largeBytes);
    EXPECT_EQ(image_detail::decodeCount(), before + 2);

    GpImage* icon = image_detail::registerImage(pictureOf(16, 16, kPictures[1].word));
    const Bytes released = pictureBytes(icon);
    EXPECT_GE(ReleaseDecodedImages(), 16u * 16u * sizeof(std::uint32_t));
    before = image_detail::decodeCount();
    GpBitmap* again = decode(released);
    EXPECT_EQ(image_detail::decodeCount(), before + 1);
    for (GpImage* image : {large, icon, static_cast<GpImage*>(newest), static_cast<GpImage*>(oldest),
                           static_cast<GpImage*>(painting), static_cast<GpImage*>(again)})
        GdipDisposeImage(image);
}

// Worker threads encode and decode pictures of their own at the same time as others.
TEST(PictureBytesDecode, ThreadsEncodeAndDecodeSideBySide) {
    image_detail::clearDecodeCache();
    std::vector<std::thread> threads;
    std::vector<int> mismatches(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &mismatches] {
            for (int i = 0; i < 40; ++i) {
                const PictureCase& c = kPictures[static_cast<std::size_t>(i + t) % std::size(kPictures)];
                GpImage* live = image_detail::registerImage(pictureOf(c.width + t, c.height, c.word));
                Bytes bytes;
                GdipSaveImageToPictureBytes(live, bytes);
                std::unique_ptr<GpImage> viaCache, plain;
                image_detail::decodeImage(bytes.data(), bytes.size(), viaCache, i % 2 == 0);
                image_detail::decodeUncached(bytes.data(), bytes.size(), plain);
                if (!viaCache || !plain || !std::ranges::equal(viaCache->pixels.pixels, plain->pixels.pixels) ||
                    viaCache->pixelFormat != plain->pixelFormat)
                    ++mismatches[static_cast<std::size_t>(t)];
                GdipDisposeImage(live);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

}  // namespace
}  // namespace platform
