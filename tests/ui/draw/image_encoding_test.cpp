/*
 * Takes small pictures through the image wrappers and the encoder, and checks what comes out by
 * size, pixel, signature and handle. The fixtures make PNG, GIF and ICO bytes or a live bitmap;
 * the wrappers load these, and results that are bytes are decoded again by the fixtures. Several
 * tests load something good first and something bad after it, because a failed load must also drop
 * what was held. Ownership is checked with inner scopes: a wrapper dies there, and its image or
 * memory block must still be usable afterwards. One table of damaged images serves both the plain
 * readers and the skins, lists and tints built on them.
 */
#include "ui/draw/ImageEncoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "draw_fixtures.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/global_memory.h"
#include "ui/draw/Canvas.h"
#include "ui/draw/ColorMatrix.h"
#include "ui/draw/ImageList.h"
#include "ui/draw/NineGrid.h"
#include "ui/draw/StateSkin.h"
#include "ui/draw/GdiImage.h"
#include "ui/draw/MemoryImage.h"
#include "ui/draw/MemoryStream.h"
#include "ui/draw/PictureBuffer.h"
#include "ui/draw/PictureBytes.h"

namespace sonivex {
namespace {

using fixtures::Bitmap;

// The length is given because the text is binary. The escape \x89 ends at the P, which is no hex
// digit, so the eight bytes are 0x89, P, N, G, CR, LF, 0x1A and LF.
const std::string kPngSignature("\x89PNG\r\n\x1a\n", 8);

std::string lowerCase(std::string text) {
    // The parameter is an unsigned char because std::tolower is undefined for negative values,
    // which a plain char above 127 may be.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

TEST(ImageWrapperTest, NewObjectsHoldNothing) {
    const MemoryStream stream;
    EXPECT_EQ(stream.stream(), nullptr);
    EXPECT_FALSE(stream.hglobal());
    EXPECT_EQ(stream.size(), 0u);
    EXPECT_EQ(stream.toBytes(), "");
    const GdiImage image;
    EXPECT_EQ(image.handle(), nullptr);
    MemoryImage memory;
    EXPECT_EQ(memory.handle(), nullptr);
    EXPECT_EQ(memory.width(), 0);
    EXPECT_EQ(memory.height(), 0);
    const PictureBuffer picture;
    EXPECT_FALSE(picture.dc());
    EXPECT_EQ(picture.width(), 0);
}

TEST(ImageWrapperTest, HandedInImagesStayTheirOwners) {
    Bitmap owned(2, 2, 0xFF000000);
    {
        // The inner scope ends the wrapper's life before the live check, which shows that
        // setHandle does not make it the owner.
        GdiImage wrapper;
        wrapper.setHandle(owned.get());
        EXPECT_EQ(wrapper.handle(), owned.get());
    }
    EXPECT_TRUE(platform::isLiveImage(owned.get()));
    PictureBuffer picture;
    EXPECT_TRUE(picture.loadFromImage(owned.get()));
    EXPECT_TRUE(platform::isLiveImage(owned.get()));
    // A null image is refused and also empties the buffer that held a picture a moment ago.
    EXPECT_FALSE(picture.loadFromImage(nullptr));
    EXPECT_FALSE(picture.dc());
}

TEST(ImageToBytesTest, SignaturesByFormat) {
    Bitmap pixel(1, 1, 0xFF102030);
    EXPECT_EQ(imageToBytes(pixel.get()).substr(0, 8), kPngSignature);
    EXPECT_EQ(imageToBytes(pixel.get(), kImageFormatPngText).substr(0, 8), kPngSignature);
    EXPECT_EQ(imageToBytes(pixel.get(), kImageFormatBmpText).substr(0, 2), "BM");
}

TEST(ImageToBytesTest, FormatTextsMatchExactly) {
    Bitmap pixel(1, 1, 0xFF102030);
    // The format is compared as text, so a lower-case GUID finds no encoder here, although
    // textToGuid reads the same spelling (see GuidTextTest). The failure shows in lastGdipStatus
    // as well as in the empty result.
    EXPECT_EQ(imageToBytes(pixel.get(), lowerCase(kImageFormatPngText)), "");
    EXPECT_NE(lastGdipStatus, platform::GpStatus::Ok);
    EXPECT_EQ(encoderClsidForFormat(lowerCase(kImageFormatBmpText)), "");
    // The format's GUID and the encoder's class id are different values: the first is what callers
    // pass, the second is what GDI+ needs to save an image.
    EXPECT_EQ(encoderClsidForFormat(kImageFormatPngText), "{557CF406-1A04-11D3-9A73-0000F81EF32E}");
    EXPECT_EQ(encoderClsidForFormat(kImageFormatBmpText), "{557CF400-1A04-11D3-9A73-0000F81EF32E}");
}

TEST(ImageToBytesTest, NoImageGivesNoBytes) {
    EXPECT_EQ(imageToBytes(nullptr), "");
    // A zero-sized bitmap cannot even be made; what there is encodes to nothing.
    Bitmap empty(0, 0);
    EXPECT_EQ(empty.get(), nullptr);
    EXPECT_EQ(imageToBytes(empty.get()), "");
}

TEST(ImageToBytesTest, EncoderListCarriesTheRealGuids) {
    std::vector<ImageEncoderInfo> encoders;
    const int count = listImageEncoders(encoders);
    ASSERT_EQ(count, static_cast<int>(encoders.size()));
    auto find = [&](const char* format) {
        return std::find_if(encoders.begin(), encoders.end(),
                            [&](const ImageEncoderInfo& e) { return e.formatId == format; });
    };
    const auto png = find(kImageFormatPngText);
    // Stops here when there is no PNG entry, since the lines below read through the iterator.
    ASSERT_NE(png, encoders.end());
    EXPECT_EQ(png->mimeType, "image/png");
    // The signatures lie end to end in one string, so its length is their count times the size of
    // one.
    EXPECT_EQ(png->sigPattern.size(), static_cast<std::size_t>(png->sigCount * png->sigSize));
    EXPECT_NE(find(kImageFormatBmpText), encoders.end());
}

TEST(ImageToBytesTest, RoundTripKeepsPixels) {
    Bitmap image(3, 2);
    // Pixel i lies at (i % 3, i / 3), so number 5 is at (2, 1). Its colour 0x123456 has three
    // different channels and would show up a swap of red and blue, and number 4 is fully
    // transparent.
    const std::uint32_t colours[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0x00000000, 0xFF123456};
    for (int i = 0; i < 6; ++i) image.set(i % 3, i / 3, colours[i]);
    // No format text: the program's own PNG pictures.
    for (const char* format : {"", kImageFormatPngText, kImageFormatBmpText}) {
        SCOPED_TRACE(format);
        const std::string bytes = imageToBytes(image.get(), format);
        const auto size = fixtures::sizeOf(bytes);
        EXPECT_EQ(size.width, 3);
        EXPECT_EQ(size.height, 2);
        for (int i = 0; i < 6; ++i) {
            if (colours[i] == 0 && std::string(format) == kImageFormatBmpText) continue;  // BMP keeps no alpha
            EXPECT_EQ(fixtures::pixelOf(bytes, i % 3, i / 3), colours[i]) << "pixel " << i;
        }
    }
}

TEST(GuidTextTest, RoundTripAndBadTexts) {
    EXPECT_EQ(guidToText(platform::ImageFormatPNG), kImageFormatPngText);
    EXPECT_EQ(textToGuid(kImageFormatPngText), platform::ImageFormatPNG);
    // Lower-case text is read, but text is always written in upper case, so the round trip returns
    // the constant's spelling.
    EXPECT_EQ(guidToText(textToGuid(lowerCase(kImageFormatBmpText))), kImageFormatBmpText);
    // In order: nothing, plain words, no braces, a last group of 11 digits instead of 12, and no
    // closing brace. Each gives a default Guid rather than a partly filled one.
    for (const char* bad : {"", "not a guid", "B96B3CAF-0728-11D3-9D7B-0000F81EF32E",
                            "{B96B3CAF-0728-11D3-9D7B-0000F81EF32}", "{B96B3CAF-0728-11D3-9D7B-0000F81EF32E"}) {
        EXPECT_EQ(textToGuid(bad), platform::Guid()) << bad;
    }
}

TEST(MemoryStreamTest, BytesInAndOut) {
    MemoryStream stream;
    const std::string bytes = "0123456789";
    platform::IStream* s = stream.fromBytes(bytes);
    ASSERT_NE(s, nullptr);
    // The stream is handed out rewound, so a decoder that reads from the current position starts
    // at the first byte.
    EXPECT_EQ(s->position(), 0u);
    EXPECT_EQ(stream.size(), 10u);
    EXPECT_EQ(stream.toBytes(), bytes);

    // A plain release lets go of the stream but keeps the memory block, so the bytes can still be
    // read; release(true) gives up the block too.
    stream.release();
    EXPECT_EQ(stream.stream(), nullptr);
    EXPECT_TRUE(stream.hglobal());
    EXPECT_EQ(stream.toBytes(), bytes);
    stream.release(true);
    EXPECT_FALSE(stream.hglobal());
    EXPECT_EQ(stream.toBytes(), "");
}

TEST(MemoryStreamTest, SizeAndBytesDisagree) {
    struct Case {
        const char* name;
        std::string bytes;
        std::size_t size;
        std::string expected;
    };
    // The size given decides the length of the stream: 3 bytes with size 8 are followed by five
    // zeros, and 6 bytes with size 3 are cut to "abc". The expected strings carry explicit lengths
    // because a literal would end at its first zero.
    const Case cases[] = {
        // Larger than the bytes: only the bytes there are, the rest zero.
        {"larger", "abc", 8, std::string("abc\0\0\0\0\0", 8)},
        {"smaller", "abcdef", 3, "abc"},
        {"empty bytes", "", 4, std::string(4, '\0')},
        {"nothing", "", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryStream stream;
        // Even with no bytes and size 0 the call returns a stream, so null means failure and not
        // emptiness.
        ASSERT_NE(stream.fromBytes(c.bytes, c.size), nullptr);
        EXPECT_EQ(stream.size(), c.size);
        EXPECT_EQ(stream.toBytes(), c.expected);
    }
}

TEST(MemoryStreamTest, AttachTakesTheStreamsBlock) {
    MemoryStream source;
    source.fromBytes("xyz");
    {
        MemoryStream other;
        // `other` holds a block of its own first, so attaching also has to replace something.
        other.fromBytes("old");
        EXPECT_TRUE(other.attachStream(source.stream()));
        // The same handle on both sides shows that the block is shared, not copied.
        EXPECT_EQ(other.hglobal(), source.hglobal());
        EXPECT_EQ(other.toBytes(), "xyz");
        // Attaching the stream already held keeps it alive.
        EXPECT_TRUE(other.attachStream(other.stream()));
        EXPECT_EQ(other.toBytes(), "xyz");
    }
    // The attached block was the source's: it outlives the object that took it over.
    EXPECT_EQ(source.toBytes(), "xyz");
    // Asks the system for the block's size, which would no longer be 3 if `other` had freed the
    // block at the end of its scope.
    EXPECT_EQ(platform::GlobalSize(source.hglobal()), 3u);
}

TEST(MemoryImageTest, LoadsAndSizes) {
    MemoryImage image;
    ASSERT_TRUE(image.loadFromBytes(fixtures::solidPng(32, 16, 0xFF00FF00)));
    int w = 0;
    int h = 0;
    image.size(w, h);
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 16);
    // Four bytes of a PNG signature are no image. The failed load must also drop the 32 x 16
    // picture loaded before it.
    EXPECT_FALSE(image.loadFromBytes("\x89PNG"));
    EXPECT_EQ(image.handle(), nullptr);
    EXPECT_EQ(image.width(), 0);
}

TEST(PictureBufferTest, EmptyBytesLeaveItEmpty) {
    PictureBuffer picture;
    ASSERT_TRUE(picture.loadFromBytes(fixtures::solidPng(4, 3, 0xFFFFFFFF)));
    EXPECT_TRUE(picture.dc());
    EXPECT_EQ(picture.width(), 4);
    EXPECT_FALSE(picture.loadFromBytes(""));
    EXPECT_FALSE(picture.dc());
    EXPECT_EQ(picture.width(), 0);
    EXPECT_EQ(picture.height(), 0);
}

TEST(PictureBufferTest, RotationKeepsTheSizeAndClearsTheCorners) {
    PictureBuffer picture;
    // The picture turns about its centre, (10, 5), inside a buffer that stays 20 x 10. Upright it
    // is 10 wide, from x = 10 - 5 = 5 to 14, and the parts above and below the buffer are cut off.
    ASSERT_TRUE(picture.loadFromBytes(fixtures::solidPng(20, 10, 0xFF0000FF), 90.0f));
    EXPECT_EQ(picture.width(), 20);
    EXPECT_EQ(picture.height(), 10);
    // The surface is addressed from its own corner, so the origin of the DC is added to each
    // position read below.
    platform::Point origin;
    const platform::Surface* surface = platform::GetDCSurface(picture.dc(), &origin);
    ASSERT_NE(surface, nullptr);
    // Turned upright the 20 x 10 picture covers x 5..14 only.
    EXPECT_EQ(surface->at(origin.x + 1, origin.y + 5) >> 24, 0u);
    EXPECT_EQ(surface->at(origin.x + 18, origin.y + 5) >> 24, 0u);
    EXPECT_EQ(surface->at(origin.x + 10, origin.y + 5) >> 24, 255u);
}

// Bad image data of every kind the program meets: each reader refuses it cleanly.
struct BadImage {
    const char* name;
    std::string bytes;
};

std::vector<BadImage> badImages() {
    const std::string png = fixtures::solidPng(8, 8, 0xFF336699);
    std::string corruptPng = png;
    // The first 40 bytes keep the signature and the IHDR chunk (8 + 25 bytes) whole, and the last
    // 12 are the IEND chunk. The file therefore still looks like a PNG and fails only once its
    // contents are read.
    for (std::size_t i = 40; i < corruptPng.size() - 12; ++i) corruptPng[i] = static_cast<char>(corruptPng[i] ^ 0x5A);
    std::string zeroWidthPng = png;
    // The width follows the 8-byte signature and the chunk's 4-byte length and 4-byte type, which
    // puts it at bytes 16 to 19.
    zeroWidthPng[16] = zeroWidthPng[17] = zeroWidthPng[18] = zeroWidthPng[19] = 0;  // IHDR width 0
    const std::string gif = fixtures::gif1x1();
    const std::string ico = fixtures::ico2x2();
    std::string hugeIco = ico;
    // Byte 18 lies 12 bytes into the first directory entry, after the 6-byte header, and starts
    // the field that says where the image begins. With 0x7F in its low three bytes the image would
    // start at 8,355,711 or later.
    hugeIco[18] = hugeIco[19] = hugeIco[20] = '\x7F';  // the image's size far beyond the file
    return {
        {"empty", ""},
        {"png signature only", png.substr(0, 8)},
        {"truncated png", png.substr(0, png.size() / 2)},
        {"corrupt png", corruptPng},
        {"zero-width png", zeroWidthPng},
        {"truncated gif", gif.substr(0, 15)},
        {"gif header only", "GIF89a"},
        {"truncated ico", ico.substr(0, 30)},
        {"ico with an image beyond its end", hugeIco},
        {"text", "hello, this is not an image at all"},
    };
}

// The undamaged GIF and ICO must decode; otherwise the refusals below could come from a bad
// fixture instead of from the damage.
TEST(BadImageTest, GoodFixturesDecode) {
    EXPECT_EQ(fixtures::sizeOf(fixtures::gif1x1()).width, 1);
    EXPECT_EQ(fixtures::sizeOf(fixtures::ico2x2()).width, 2);
    EXPECT_EQ(fixtures::pixelOf(fixtures::ico2x2(), 1, 1), 0xFFFF0000u);
}

TEST(BadImageTest, ReadersRefuseWithoutCrashing) {
    for (const BadImage& bad : badImages()) {
        SCOPED_TRACE(bad.name);
        GdiImage image;
        // GdiImage reports a status, where 0 is success, while the two wrappers below return true
        // for success.
        EXPECT_NE(image.loadFromBytes(bad.bytes), 0);
        EXPECT_EQ(image.handle(), nullptr);
        MemoryImage memory;
        EXPECT_FALSE(memory.loadFromBytes(bad.bytes));
        PictureBuffer picture;
        EXPECT_FALSE(picture.loadFromBytes(bad.bytes));
        EXPECT_FALSE(picture.dc());
    }
}

TEST(BadImageTest, SkinsListsAndTintsRefuseWithoutCrashing) {
    for (const BadImage& bad : badImages()) {
        SCOPED_TRACE(bad.name);
        EXPECT_FALSE(hasNineGridMarkers(bad.bytes));
        StateSkin skin;
        // A picture that cannot be read must not switch the skin to nine-grid mode, so the skin
        // still counts as not set.
        EXPECT_EQ(skin.setNineGridMode(bad.bytes), 0);
        EXPECT_EQ(skin.isSet(), 0);
        skin.setImageMode(bad.bytes);
        // The area fills the whole target, so the pixel checked in its middle would change if
        // anything were drawn.
        skin.setArea(0, 0, 10, 10);
        fixtures::DcTarget target(10, 10);
        skin.drawNormal(target.canvas());  // an unreadable image draws nothing
        EXPECT_EQ(target.at(5, 5), 0u);

        ImageList list;
        EXPECT_EQ(list.loadStrip(bad.bytes), 0);
        EXPECT_EQ(list.cutByWidth(bad.bytes, 4), 0);
        EXPECT_EQ(list.cutByCount(bad.bytes, 3, 4, 4), 0);
        EXPECT_EQ(cutImageAreaToPng(bad.bytes, {0, 0, 0, 0}), "");

        // The tint helper differs from the readers: it still returns a picture of the size asked
        // for, 4 x 4, left transparent where the image would have been.
        const std::string tinted = tintedImageCopy(4, 4, bad.bytes, platform::ColorRef(0xFF), 1);
        EXPECT_EQ(fixtures::sizeOf(tinted).width, 4);
        EXPECT_EQ(fixtures::pixelOf(tinted, 1, 1), 0u);
    }
}

// A kept picture reads back as the bytes encoding it would have made, in every copy taken
// before or after; bytes given later replace it.
TEST(PictureBytesTest, AKeptPictureReadsAsItsEncodedBytes) {
    Bitmap picture(7, 5, 0x80FF4020);
    picture.set(3, 2, 0xFF00FF00);
    const std::string expected = picture.png();
    // The clone is handed to keepPicture and not released here, while `picture` goes on owning the
    // original.
    platform::GpImage* kept = nullptr;
    ASSERT_EQ(platform::GdipCloneImage(picture.get(), &kept), platform::GpStatus::Ok);
    PictureBytes bytes;
    EXPECT_TRUE(bytes.empty());
    bytes.keepPicture(kept);
    EXPECT_FALSE(bytes.empty());
    // This copy is taken before the bytes are first asked for and `late` after that, so both the
    // unencoded and the encoded state are copied.
    const PictureBytes early = bytes;
    EXPECT_EQ(bytes.bytes(), expected);
    const PictureBytes late = bytes;
    EXPECT_EQ(early.bytes(), expected);
    EXPECT_EQ(late.bytes(), expected);
    bytes = std::string("other");
    EXPECT_EQ(bytes.bytes(), "other");
    bytes.clear();
    EXPECT_TRUE(bytes.empty());
    // Assigning to `bytes` and clearing it changed only that object; the earlier copy still reads
    // as the picture.
    EXPECT_EQ(early.bytes(), expected);
}

}  // namespace
}  // namespace sonivex
