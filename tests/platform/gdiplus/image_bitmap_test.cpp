// Bitmaps made from pixels, GDI bitmaps and icons; pixel access, areas, locked bits,
// rotation; the registry of live images.
#include <gtest/gtest.h>

#include "platform/gdi/gdi.h"
#include "platform/gdiplus/image_fixtures.h"

namespace platform {
namespace {

using namespace testing_images;

// Bitmaps are built from raw rows, GDI bitmaps, icons and cursor resources, then read back pixel
// by pixel or through the surface behind a handle. Much of the arithmetic turns on straight
// against premultiplied colour: images take and return straight values, while GDI surfaces and
// icons hold premultiplied words. An image is accepted by the functions only between its creation
// and its disposal. The later tests assemble icon and cursor bytes by hand, cut or damage them,
// and expect no handle from the broken ones.
TEST(Scan0, CopiesEachFormatAndReadsBackUnpremultiplied) {
    struct Case {
        const char* name;
        int format;
        // Bytes lie in memory as blue, green, red, alpha, so 40 80 FF 80 reads as 0x80FF8040. In
        // the rows without alpha the fourth byte is ignored or padding, and the pixel reads
        // opaque.
        std::vector<std::uint8_t> row;
        // Straight ARGB. The premultiplied row reaches the same colour by division: 0x20 is 32,
        // and 32 * 255 / 128 = 63.75, about 0x40.
        std::uint32_t expected;
    } cases[] = {
        {"argb", PixelFormat32bppARGB, {0x40, 0x80, 0xFF, 0x80}, 0x80FF8040},
        {"pargb", PixelFormat32bppPARGB, {0x20, 0x40, 0x80, 0x80}, 0x80FF8040},
        {"rgb32", PixelFormat32bppRGB, {0x40, 0x80, 0xFF, 0x00}, 0xFFFF8040},
        {"rgb24", PixelFormat24bppRGB, {0x40, 0x80, 0xFF, 0x00}, 0xFFFF8040},
    };
    for (Case& c : cases) {
        GpBitmap* bitmap = nullptr;
        ASSERT_EQ(GdipCreateBitmapFromScan0(1, 1, 4, c.format, c.row.data(), &bitmap), GpStatus::Ok) << c.name;
        Argb colour = pixel(bitmap, 0, 0);
        EXPECT_EQ(colour.a(), c.expected >> 24) << c.name;
        // Colours may be one level off, because green 0x80 at alpha 0x80 premultiplies to 64 and
        // divides back to 127.5.
        EXPECT_NEAR(colour.r(), (c.expected >> 16) & 0xFF, 1) << c.name;
        EXPECT_NEAR(colour.g(), (c.expected >> 8) & 0xFF, 1) << c.name;
        EXPECT_NEAR(colour.b(), c.expected & 0xFF, 1) << c.name;
        int format = 0;
        GdipGetImagePixelFormat(bitmap, &format);
        EXPECT_EQ(format, c.format);
        GdipDisposeImage(bitmap);
    }
    // Starts as a bogus address that is not null, so the null check below proves that a failed
    // call resets its output.
    GpBitmap* bitmap = reinterpret_cast<GpBitmap*>(1);
    EXPECT_EQ(GdipCreateBitmapFromScan0(0, 5, 0, PixelFormat32bppARGB, nullptr, &bitmap), GpStatus::InvalidParameter);
    EXPECT_EQ(bitmap, nullptr);
    EXPECT_EQ(GdipCreateBitmapFromScan0(5, 5, 0, 0x12345, nullptr, &bitmap), GpStatus::InvalidParameter);
    // Five pixels of four bytes need 20 bytes a row, but the stride says 4. Accepting it would
    // read past the end of this array.
    std::uint8_t row[4] = {};
    EXPECT_EQ(GdipCreateBitmapFromScan0(5, 1, 4, PixelFormat32bppARGB, row, &bitmap), GpStatus::InvalidParameter);
}

TEST(Pixels, MarkerColourSurvivesExactlyAndOutsideIsAnError) {
    GpBitmap* bitmap = nullptr;
    // With null pixel data and a stride of 0 the bitmap is made with its own pixels, all
    // transparent black.
    GdipCreateBitmapFromScan0(3, 3, 0, PixelFormat32bppARGB, nullptr, &bitmap);
    EXPECT_EQ(pixel(bitmap, 1, 1), Argb(0));
    // The colour is opaque, so premultiplying cannot change it and the comparison can be exact.
    ASSERT_EQ(GdipBitmapSetPixel(bitmap, 1, 2, Argb(0xFFFF00FF)), GpStatus::Ok);
    EXPECT_EQ(pixel(bitmap, 1, 2), Argb(0xFFFF00FF));
    Argb colour;
    // Valid coordinates run from 0 to 2, so 3 is the first column outside.
    EXPECT_EQ(GdipBitmapGetPixel(bitmap, 3, 0, &colour), GpStatus::InvalidParameter);
    EXPECT_EQ(GdipBitmapGetPixel(bitmap, 0, -1, &colour), GpStatus::InvalidParameter);
    EXPECT_EQ(GdipBitmapSetPixel(bitmap, -1, 0, colour), GpStatus::InvalidParameter);
    UINT w = 0;
    float fw = 0, fh = 0;
    EXPECT_EQ(GdipGetImageWidth(bitmap, &w), GpStatus::Ok);
    EXPECT_EQ(GdipGetImageDimension(bitmap, &fw, &fh), GpStatus::Ok);
    EXPECT_EQ(fw, 3.0f);
    Guid format;
    GdipGetImageRawFormat(bitmap, &format);
    // A bitmap made from memory reports the memory format, as no file format stands behind it.
    EXPECT_EQ(format, ImageFormatMemoryBMP);
    GdipDisposeImage(bitmap);
}

TEST(LiveImages, DisposedOrForeignPointersAreRefused) {
    GpBitmap* bitmap = nullptr;
    GdipCreateBitmapFromScan0(2, 2, 0, PixelFormat32bppARGB, nullptr, &bitmap);
    GpImage* clone = nullptr;
    // Cloned while the original is still alive, so the clone cannot take over its address and make
    // the disposed pointer look live.
    ASSERT_EQ(GdipCloneImage(bitmap, &clone), GpStatus::Ok);
    EXPECT_TRUE(isLiveImage(clone));
    ASSERT_EQ(GdipDisposeImage(bitmap), GpStatus::Ok);
    EXPECT_FALSE(isLiveImage(bitmap));
    // The pointer may no longer be read through, so the refusal has to rest on its address.
    EXPECT_EQ(GdipDisposeImage(bitmap), GpStatus::InvalidParameter);
    UINT w = 0;
    EXPECT_EQ(GdipGetImageWidth(bitmap, &w), GpStatus::InvalidParameter);
    // A real object that was not made by a creation function is refused as well, so a valid type
    // alone is not enough.
    GpImage stranger;
    EXPECT_EQ(GdipGetImageWidth(&stranger, &w), GpStatus::InvalidParameter);
    // The clone outlives its original and keeps its own size.
    EXPECT_EQ(GdipGetImageWidth(clone, &w), GpStatus::Ok);
    EXPECT_EQ(w, 2u);
    GdipDisposeImage(clone);
}

// Frames are cut from strips with areas that must lie inside the picture.
TEST(CloneArea, CopiesInsideAreasAndRefusesTheRest) {
    GpBitmap* strip = nullptr;
    GdipCreateBitmapFromScan0(6, 2, 0, PixelFormat32bppARGB, nullptr, &strip);
    // In row 1 the blue value equals the column, so a copied pixel tells which column it came
    // from.
    for (int x = 0; x < 6; ++x) GdipBitmapSetPixel(strip, x, 1, Argb(0xFF000000u | static_cast<std::uint32_t>(x)));
    GpBitmap* part = nullptr;
    ASSERT_EQ(GdipCloneBitmapAreaI(3, 0, 3, 2, PixelFormat32bppARGB, strip, &part), GpStatus::Ok);
    UINT w = 0;
    GdipGetImageWidth(part, &w);
    EXPECT_EQ(w, 3u);
    // Column 0 of the part is column 3 of the strip, and column 2 below is 3 + 2 = 5.
    EXPECT_EQ(pixel(part, 0, 1), Argb(0xFF000003));
    EXPECT_EQ(pixel(part, 2, 1), Argb(0xFF000005));
    GdipDisposeImage(part);
    // The float origin is cut down, not rounded: 1.9 starts at column 1, where rounding would give
    // 2.
    ASSERT_EQ(GdipCloneBitmapArea(1.9f, 0.0f, 2.0f, 2.0f, PixelFormat32bppARGB, strip, &part), GpStatus::Ok);
    EXPECT_EQ(pixel(part, 0, 1), Argb(0xFF000001));
    GdipDisposeImage(part);

    struct Bad {
        // In a strip of 6 x 2 these are 4 + 3 = 7 columns, 1 + 2 = 3 rows, a negative origin, no
        // width and a negative height. Areas are refused whole, not trimmed to fit.
        int x, y, w, h;
    } bad[] = {{4, 0, 3, 2}, {0, 1, 6, 2}, {-1, 0, 2, 2}, {0, 0, 0, 2}, {0, 0, 2, -1}};
    for (const Bad& b : bad) {
        // Set to a bogus address again for each case, so null afterwards can only come from this
        // call.
        part = reinterpret_cast<GpBitmap*>(1);
        EXPECT_EQ(GdipCloneBitmapAreaI(b.x, b.y, b.w, b.h, PixelFormat32bppARGB, strip, &part),
                  GpStatus::InvalidParameter);
        EXPECT_EQ(part, nullptr);
    }
    GdipDisposeImage(strip);
}

TEST(LockBits, ReadsAndWritesStraightOrPremultipliedViews) {
    GpBitmap* bitmap = nullptr;
    GdipCreateBitmapFromScan0(4, 3, 0, PixelFormat32bppARGB, nullptr, &bitmap);
    GdipBitmapSetPixel(bitmap, 2, 1, Argb(0x80FF0000));
    BitmapData data;
    // The rectangle holds edges, not a size: from (1, 1) up to but not including (3, 3), so 2 x 2
    // pixels and a stride of 2 * 4 = 8 bytes.
    Rect area{1, 1, 3, 3};
    ASSERT_EQ(GdipBitmapLockBits(bitmap, &area, ImageLockModeRead | ImageLockModeWrite, PixelFormat32bppPARGB, &data),
              GpStatus::Ok);
    EXPECT_EQ(data.Width, 2u);
    EXPECT_EQ(data.Stride, 8);
    auto* words = static_cast<std::uint32_t*>(data.Scan0);
    // Word 1 is the pixel at (2, 1). Its red of 255 at alpha 0x80 is premultiplied to 0x80 in this
    // view.
    EXPECT_EQ(words[1], 0x80800000u);
    words[2] = 0xFF00FF00;  // (1, 2) in bitmap coordinates
    BitmapData second;
    // Only one lock may be held at a time. The refused call is given the same data record and must
    // leave it intact, since the unlock below still needs it.
    EXPECT_EQ(GdipBitmapLockBits(bitmap, &area, ImageLockModeRead, PixelFormat32bppARGB, &data), GpStatus::WrongState);
    ASSERT_EQ(GdipBitmapUnlockBits(bitmap, &data), GpStatus::Ok);
    EXPECT_EQ(GdipBitmapUnlockBits(bitmap, &data), GpStatus::WrongState);
    // The word written through the locked view reaches the bitmap once it is unlocked.
    EXPECT_EQ(pixel(bitmap, 1, 2), Argb(0xFF00FF00));

    // A null area locks the whole bitmap, so the rows are now four words wide and the pixel at (2,
    // 1) is word 6, this time in straight colour.
    ASSERT_EQ(GdipBitmapLockBits(bitmap, nullptr, ImageLockModeRead, PixelFormat32bppARGB, &second), GpStatus::Ok);
    EXPECT_EQ(static_cast<std::uint32_t*>(second.Scan0)[1 * 4 + 2], 0x80FF0000u);
    static_cast<std::uint32_t*>(second.Scan0)[0] = 0xFFFFFFFF;  // read-only: not written back
    GdipBitmapUnlockBits(bitmap, &second);
    EXPECT_EQ(pixel(bitmap, 0, 0), Argb(0));
    // The right edge of 5 lies past the width of 4, and the lock is refused, not cut to the part
    // inside.
    Rect outside{3, 0, 5, 1};
    BitmapData third;
    EXPECT_EQ(GdipBitmapLockBits(bitmap, &outside, ImageLockModeRead, PixelFormat32bppARGB, &third),
              GpStatus::InvalidParameter);
    GdipDisposeImage(bitmap);
}

TEST(RotateFlip, TurnsClockwiseAndFlips) {
    // 2 x 1: A B
    struct Case {
        // Types 1, 2 and 3 are quarter turns clockwise: after one, A is on top; after two, B comes
        // first; after three, B is on top. Type 4 mirrors left to right, so B comes first, and
        // type 6 flips top to bottom, which leaves a single row as it was.
        int type;
        int w, h;
        std::uint32_t firstPixel;
    } cases[] = {{1, 1, 2, 0xFF00000A}, {2, 2, 1, 0xFF00000B}, {3, 1, 2, 0xFF00000B}, {4, 2, 1, 0xFF00000B}, {6, 2, 1, 0xFF00000A}};
    for (const Case& c : cases) {
        GpBitmap* bitmap = nullptr;
        GdipCreateBitmapFromScan0(2, 1, 0, PixelFormat32bppARGB, nullptr, &bitmap);
        GdipBitmapSetPixel(bitmap, 0, 0, Argb(0xFF00000A));
        GdipBitmapSetPixel(bitmap, 1, 0, Argb(0xFF00000B));
        ASSERT_EQ(GdipImageRotateFlip(bitmap, c.type), GpStatus::Ok);
        UINT w = 0, h = 0;
        GdipGetImageWidth(bitmap, &w);
        GdipGetImageHeight(bitmap, &h);
        EXPECT_EQ(w, static_cast<UINT>(c.w)) << c.type;
        EXPECT_EQ(h, static_cast<UINT>(c.h)) << c.type;
        EXPECT_EQ(pixel(bitmap, 0, 0), Argb(c.firstPixel)) << c.type;
        // Types run from 0 to 7, so 8 is the first one refused.
        EXPECT_EQ(GdipImageRotateFlip(bitmap, 8), GpStatus::InvalidParameter);
        GdipDisposeImage(bitmap);
    }
}

TEST(GdiBitmaps, FromHbitmapDropsAlphaAndToHbitmapKeepsItOverATransparentBackground) {
    Hbitmap dib = CreateCompatibleBitmap(Hdc(), 2, 1);
    // These are the handle's own pixels, so writing here changes the GDI bitmap directly.
    Surface* bits = GetBitmapSurface(dib);
    bits->pixels[0] = 0x00000000;
    bits->pixels[1] = 0x80400000;
    GpBitmap* image = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromHBITMAP(dib, nullptr, &image), GpStatus::Ok);
    EXPECT_EQ(pixel(image, 0, 0), Argb(0xFF000000));  // an untouched pixel reads black, opaque
    // The colour bytes are taken as they stand and only alpha is replaced. Dividing by the alpha
    // of 0x80 would have given a red of about 0x80, not 0x40.
    EXPECT_EQ(pixel(image, 1, 0), Argb(0xFF400000));
    DeleteObject(dib);

    GpBitmap* source = nullptr;
    GdipCreateBitmapFromScan0(2, 1, 0, PixelFormat32bppARGB, nullptr, &source);
    GdipBitmapSetPixel(source, 1, 0, Argb(0x80FF0000));
    Hbitmap made;
    ASSERT_EQ(GdipCreateHBITMAPFromBitmap(source, &made, Argb(0)), GpStatus::Ok);
    EXPECT_EQ(GetBitmapSurface(made)->pixels[0], 0u);
    // Over a transparent background the alpha stays, and the GDI pixel holds the premultiplied
    // word.
    EXPECT_EQ(GetBitmapSurface(made)->pixels[1], 0x80800000u);
    DeleteObject(made);
    ASSERT_EQ(GdipCreateHBITMAPFromBitmap(source, &made, Argb(0xFF0000FF)), GpStatus::Ok);
    EXPECT_EQ(GetBitmapSurface(made)->pixels[0], 0xFF0000FFu);
    // Red at alpha 128 over opaque blue: red is 128, and blue keeps 255 - 128 = 127, which is
    // 0x7F.
    EXPECT_EQ(GetBitmapSurface(made)->pixels[1], 0xFF80007Fu);
    DeleteObject(made);
    GdipDisposeImage(source);
    GdipDisposeImage(image);
    // A handle that names no bitmap is refused.
    EXPECT_EQ(GdipCreateBitmapFromHBITMAP(Hbitmap(99999999), nullptr, &image), GpStatus::InvalidParameter);
}

TEST(Icons, RoundTripThroughHicon) {
    GpBitmap* source = nullptr;
    GdipCreateBitmapFromScan0(2, 2, 0, PixelFormat32bppARGB, nullptr, &source);
    // The marked pixel lies off the origin in both directions, so rows or columns swapped on the
    // way through the icon would show.
    GdipBitmapSetPixel(source, 1, 1, Argb(0xFF123456));
    Hicon icon;
    ASSERT_EQ(GdipCreateHICONFromBitmap(source, &icon), GpStatus::Ok);
    GpBitmap* back = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromHICON(icon, &back), GpStatus::Ok);
    EXPECT_EQ(pixel(back, 1, 1), Argb(0xFF123456));
    DestroyIcon(icon);
    // Once the icon is destroyed its handle value is no longer accepted.
    EXPECT_EQ(GdipCreateBitmapFromHICON(icon, &back), GpStatus::InvalidParameter);
    GdipDisposeImage(source);
}

TEST(Frames, AStillImageHasOnePageAndNoFrameDelays) {
    GpBitmap* bitmap = nullptr;
    GdipCreateBitmapFromScan0(1, 1, 0, PixelFormat32bppARGB, nullptr, &bitmap);
    UINT count = 0;
    ASSERT_EQ(GdipImageGetFrameDimensionsCount(bitmap, &count), GpStatus::Ok);
    EXPECT_EQ(count, 1u);
    Guid dimension;
    // The caller gives the length of its array, here the single dimension counted above.
    ASSERT_EQ(GdipImageGetFrameDimensionsList(bitmap, &dimension, 1), GpStatus::Ok);
    EXPECT_EQ(dimension, FrameDimensionPage);
    ASSERT_EQ(GdipImageGetFrameCount(bitmap, &FrameDimensionPage, &count), GpStatus::Ok);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(GdipImageSelectActiveFrame(bitmap, &FrameDimensionPage, 0), GpStatus::Ok);
    UINT size = 0;
    // A still image has no delay property at all, which is reported as not found and not as a size
    // of 0.
    EXPECT_EQ(GdipGetPropertyItemSize(bitmap, PropertyTagFrameDelay, &size), GpStatus::PropertyNotFound);
    GdipDisposeImage(bitmap);
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

using namespace testing_images;

// A cursor resource: hot spot words, then the icon image of a .ico file.
Bytes cursorResource(int hotX, int hotY, int w, int h, const std::vector<std::uint32_t>& argb) {
    Bytes ico = makeIcon(w, h, argb);
    Bytes resource;
    // Each hot spot coordinate takes two bytes, low byte first, so the image begins at offset 4.
    putLe(resource, static_cast<std::uint32_t>(hotX), 2);
    putLe(resource, static_cast<std::uint32_t>(hotY), 2);
    // Skips the 6 byte file header and the one 16 byte directory entry, 22 bytes together. This
    // works only for an icon file with a single image.
    resource.insert(resource.end(), ico.begin() + 22, ico.end());
    return resource;
}

// Cursor resources keep their hot spot and pixels, whether their image is a DIB or, as
// in current cursors, a PNG.
TEST(IconResources, CursorsKeepTheirHotSpotAndPixels) {
    GpBitmap* source = nullptr;
    GdipCreateBitmapFromScan0(6, 4, 0, PixelFormat32bppARGB, nullptr, &source);
    // The left half is opaque blue and the right half is red at half alpha, so a probe on the
    // right also tests premultiplying.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) GdipBitmapSetPixel(source, x, y, Argb(x < 3 ? 0xFF2050F0 : 0x80FF0000));
    const Bytes png = encode(source, ImageFormatPNG);
    GdipDisposeImage(source);
    // The hot spot (5, 2) as two words with the low byte first, set before the PNG bytes.
    Bytes pngResource = {5, 0, 2, 0};
    pngResource.insert(pngResource.end(), png.begin(), png.end());
    const Bytes dibResource = cursorResource(3, 1, 4, 2, std::vector<std::uint32_t>(8, 0xFF00FF00));
    struct Case {
        const char* name;
        // Refers to the byte arrays above, which live longer than the cases.
        const Bytes& resource;
        Point hotSpot;
        int width;
        Point probe;
        // The surface word expected at the probe: 0x80FF0000 in straight colour is stored as
        // 0x80800000.
        std::uint32_t premultiplied;
    };
    const Case cases[] = {
        {"bitmap", dibResource, {3, 1}, 4, {3, 1}, 0xFF00FF00u},
        {"png", pngResource, {5, 2}, 6, {5, 0}, 0x80800000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first 0 after the size asks for a cursor, so the leading four bytes are read as the
        // hot spot. The zero sizes at the end keep the image's own size.
        Hicon cursor = CreateIconFromResourceEx(c.resource.data(), static_cast<DWORD>(c.resource.size()), 0, 0x30000,
                                                0, 0, 0);
        ASSERT_TRUE(cursor);
        Point hotSpot;
        // Starts as true, so the false expected below shows that the call really filled it in.
        bool isIcon = true;
        ASSERT_TRUE(GetIconHotSpot(cursor, &hotSpot, &isIcon));
        EXPECT_EQ(hotSpot, c.hotSpot);
        EXPECT_FALSE(isIcon);
        const Surface* pixels = GetIconSurface(cursor);
        ASSERT_NE(pixels, nullptr);
        EXPECT_EQ(pixels->width, c.width);
        EXPECT_EQ(pixels->at(c.probe.x, c.probe.y), c.premultiplied);
        DestroyIcon(cursor);
    }

    // Read as an icon, the same bytes must start after the hot spot, hence the offset of 4 and the
    // shorter length. The 4 x 2 image is asked for at 8 x 4 and must come out at that size.
    Hicon big = CreateIconFromResourceEx(dibResource.data() + 4, static_cast<DWORD>(dibResource.size() - 4), 1, 0x30000,
                                         8, 4, 0);
    ASSERT_TRUE(big);
    EXPECT_EQ(GetIconSurface(big)->width, 8);
    EXPECT_EQ(GetIconSurface(big)->height, 4);
    DestroyIcon(big);
}

TEST(IconResources, ShortOrBrokenResourcesGiveNoIcon) {
    // The parts are 4 bytes of hot spot, a 40 byte header, 16 * 16 * 4 = 1024 bytes of colour and
    // 16 * 4 = 64 of mask, 1132 in all. So 43 is one byte short of the full header, and the last
    // cut, 1067, is one byte short of the full colour bits.
    Bytes resource = cursorResource(0, 0, 16, 16, std::vector<std::uint32_t>(256, 0xFFFFFFFF));
    // Cut inside the header, inside the colour bits, and one byte before the mask.
    for (DWORD size : {0u, 3u, 4u, 43u, 100u, static_cast<DWORD>(resource.size() - 16 * 4 - 1)})
        EXPECT_FALSE(CreateIconFromResourceEx(resource.data(), size, 0, 0x30000, 0, 0, 0)) << size;
    Bytes huge = resource;
    huge[4 + 4] = 0xFF;  // width
    // With the low byte set to 0xFF and the high byte to 0x7F, the width reads as 0x7F0000FF, over
    // two billion. Four bytes a pixel would no longer fit in 32 bits.
    huge[4 + 7] = 0x7F;
    EXPECT_FALSE(CreateIconFromResourceEx(huge.data(), static_cast<DWORD>(huge.size()), 0, 0x30000, 0, 0, 0));
    EXPECT_FALSE(CreateIconFromResourceEx(nullptr, 100, 1, 0x30000, 0, 0, 0));
    // A PNG whose header declares sides near 2^31 is refused before anything is made.
    Bytes hugePng = {0, 0, 0, 0};
    // Two sides near 2^31 make an area near 2^62 pixels, and at four bytes each a size near 2^64,
    // so the sides must be checked before any size is computed from them.
    const Bytes header = pngHeaderOnly(0x7FFFFFF0, 0x7FFFFFF0);
    hugePng.insert(hugePng.end(), header.begin(), header.end());
    EXPECT_FALSE(CreateIconFromResourceEx(hugePng.data(), static_cast<DWORD>(hugePng.size()), 0, 0x30000, 0, 0, 0));
}

}  // namespace
}  // namespace platform
