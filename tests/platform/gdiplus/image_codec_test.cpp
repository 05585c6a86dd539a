// Decoding and encoding: round trips, signatures, formats, animated GIFs, icons, and
// bad data that must give an error status.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/gdiplus/image_fixtures.h"
#include "platform/gdiplus/image_internal.h"
#include "platform/kernel/codepage.h"

#include <unistd.h>

namespace platform {
namespace {

using namespace testing_images;

// A 5x4 bitmap with opaque, transparent and half-transparent pixels.
GpBitmap* makePattern() {
    GpBitmap* bitmap = nullptr;
    GdipCreateBitmapFromScan0(5, 4, 0, PixelFormat32bppARGB, nullptr, &bitmap);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            GdipBitmapSetPixel(bitmap, x, y, Argb(0xFF000000u | static_cast<std::uint32_t>(x * 50 << 16 | y * 60 << 8 | 7)));
    GdipBitmapSetPixel(bitmap, 0, 0, Argb(0x00000000));
    GdipBitmapSetPixel(bitmap, 1, 0, Argb(0x80FF8000));
    return bitmap;
}

TEST(ImageRoundTrip, PngKeepsEveryPixelAndItsAlpha) {
    GpBitmap* source = makePattern();
    Bytes png = encode(source, ImageFormatPNG);
    ASSERT_GE(png.size(), 8u);
    EXPECT_EQ(std::memcmp(png.data(), "\x89PNG\r\n\x1A\n", 8), 0);
    GpStatus status;
    GpBitmap* back = decode(png, &status);
    ASSERT_EQ(status, GpStatus::Ok);
    UINT w = 0, h = 0;
    GdipGetImageWidth(back, &w);
    GdipGetImageHeight(back, &h);
    EXPECT_EQ(w, 5u);
    EXPECT_EQ(h, 4u);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) {
            Argb a = pixel(source, x, y), b = pixel(back, x, y);
            EXPECT_EQ(a.a(), b.a()) << x << "," << y;
            EXPECT_NEAR(a.r(), b.r(), 2) << x << "," << y;
            EXPECT_NEAR(a.g(), b.g(), 2) << x << "," << y;
            EXPECT_NEAR(a.b(), b.b(), 2) << x << "," << y;
        }
    Guid format;
    GdipGetImageRawFormat(back, &format);
    EXPECT_EQ(format, ImageFormatPNG);
    // Encoding the decoded image gives the same bytes again.
    EXPECT_EQ(encode(back, ImageFormatPNG), png);
    GdipDisposeImage(source);
    GdipDisposeImage(back);
}

// 32-bit BMPs are read back opaque, as GDI+ reads them (BI_RGB has no alpha).
TEST(ImageRoundTrip, BmpKeepsOpaqueColoursAndStartsWithBM) {
    GpBitmap* source = makePattern();
    Bytes bmp = encode(source, ImageFormatBMP);
    ASSERT_GE(bmp.size(), 54u + 5 * 4 * 4);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    GpStatus status;
    GpBitmap* back = decode(bmp, &status);
    ASSERT_EQ(status, GpStatus::Ok);
    for (int y = 1; y < 4; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(pixel(back, x, y), pixel(source, x, y)) << x << "," << y;
    Guid format;
    GdipGetImageRawFormat(back, &format);
    EXPECT_EQ(format, ImageFormatBMP);
    GdipDisposeImage(source);
    GdipDisposeImage(back);
}

TEST(ImageRoundTrip, JpegEncodesAndDecodesApproximately) {
    GpBitmap* source = nullptr;
    GdipCreateBitmapFromScan0(16, 16, 0, PixelFormat32bppARGB, nullptr, &source);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) GdipBitmapSetPixel(source, x, y, Argb(0xFF3060C0));
    Bytes jpeg = encode(source, ImageFormatJPEG);
    ASSERT_GE(jpeg.size(), 2u);
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);
    GpBitmap* back = decode(jpeg);
    ASSERT_NE(back, nullptr);
    Argb c = pixel(back, 8, 8);
    EXPECT_EQ(c.a(), 255);
    EXPECT_NEAR(c.r(), 0x30, 6);
    EXPECT_NEAR(c.g(), 0x60, 6);
    EXPECT_NEAR(c.b(), 0xC0, 6);
    int format = 0;
    GdipGetImagePixelFormat(back, &format);
    EXPECT_EQ(format, PixelFormat24bppRGB);
    GdipDisposeImage(source);
    GdipDisposeImage(back);
}

// The texts the component library compares, byte for byte.
TEST(ImageEncoders, ListTheRealGuidsOfThePngBmpAndJpegEncoders) {
    struct Expected {
        const char* format;
        const char* clsid;
        const char16_t* mime;
    } expected[] = {
        {"{B96B3CAB-0728-11D3-9D7B-0000F81EF32E}", "{557CF400-1A04-11D3-9A73-0000F81EF32E}", u"image/bmp"},
        {"{B96B3CAE-0728-11D3-9D7B-0000F81EF32E}", "{557CF401-1A04-11D3-9A73-0000F81EF32E}", u"image/jpeg"},
        {"{B96B3CAF-0728-11D3-9D7B-0000F81EF32E}", "{557CF406-1A04-11D3-9A73-0000F81EF32E}", u"image/png"},
    };
    UINT count = 0, size = 0;
    ASSERT_EQ(GdipGetImageEncodersSize(&count, &size), GpStatus::Ok);
    ASSERT_EQ(count, 3u);
    std::vector<std::uint8_t> buffer(size);
    auto* codecs = reinterpret_cast<ImageCodecInfo*>(buffer.data());
    EXPECT_EQ(GdipGetImageEncoders(count, size - 1, codecs), GpStatus::InvalidParameter);
    ASSERT_EQ(GdipGetImageEncoders(count, size, codecs), GpStatus::Ok);
    for (UINT i = 0; i < count; ++i) {
        EXPECT_EQ(guidToString(codecs[i].FormatID), expected[i].format);
        EXPECT_EQ(guidToString(codecs[i].Clsid), expected[i].clsid);
        EXPECT_EQ(std::u16string(codecs[i].MimeType), expected[i].mime);
        // Everything a record points at lies inside the caller's buffer.
        for (const void* p : {static_cast<const void*>(codecs[i].CodecName), static_cast<const void*>(codecs[i].SigPattern),
                              static_cast<const void*>(codecs[i].SigMask)}) {
            EXPECT_GE(static_cast<const std::uint8_t*>(p), buffer.data());
            EXPECT_LT(static_cast<const std::uint8_t*>(p), buffer.data() + buffer.size());
        }
    }
    EXPECT_EQ(codecs[2].SigSize, 8u);
    EXPECT_EQ(codecs[2].SigPattern[0], 0x89);

    // A format text in small letters matches no encoder: the library compares texts.
    std::string lower = "{b96b3caf-0728-11d3-9d7b-0000f81ef32e}";
    for (UINT i = 0; i < count; ++i) EXPECT_NE(guidToString(codecs[i].FormatID), lower);
    Bytes none;
    Guid unknown{};
    GpBitmap* bitmap = makePattern();
    EXPECT_EQ(GdipSaveImageToBytes(bitmap, &unknown, nullptr, none), GpStatus::FileNotFound);
    EXPECT_TRUE(none.empty());
    GdipDisposeImage(bitmap);
}

TEST(GuidText, StringFromGuid2AndClsidFromStringRoundTrip) {
    char16_t text[39];
    ASSERT_EQ(StringFromGUID2(ImageFormatPNG, text, 39), 39);
    EXPECT_EQ(std::u16string(text), u"{B96B3CAF-0728-11D3-9D7B-0000F81EF32E}");
    EXPECT_EQ(StringFromGUID2(ImageFormatPNG, text, 38), 0);
    Guid back;
    ASSERT_EQ(CLSIDFromString(text, &back), S_OK);
    EXPECT_EQ(back, ImageFormatPNG);
    // Parsing accepts either case; it is the library's own comparison that does not.
    ASSERT_EQ(CLSIDFromString(u"{b96b3caf-0728-11d3-9d7b-0000f81ef32e}", &back), S_OK);
    EXPECT_EQ(back, ImageFormatPNG);

    const char16_t* bad[] = {u"", u"{B96B3CAF-0728-11D3-9D7B-0000F81EF32E", u"B96B3CAF-0728-11D3-9D7B-0000F81EF32E",
                             u"{B96B3CAF-0728-11D3-9D7B-0000F81EF32G}", u"{B96B3CAF-0728-11D3-9D7B-0000F81EF32E}x",
                             u"{B96B3CAF_0728-11D3-9D7B-0000F81EF32E}"};
    for (const char16_t* t : bad) {
        back = ImageFormatPNG;
        EXPECT_EQ(CLSIDFromString(t, &back), CO_E_CLASSSTRING) << std::string(t, t + std::char_traits<char16_t>::length(t));
        EXPECT_EQ(back, Guid{});
    }
    Guid g;
    EXPECT_TRUE(guidFromString("{557CF406-1A04-11D3-9A73-0000F81EF32E}", &g));
    EXPECT_EQ(guidToString(g), "{557CF406-1A04-11D3-9A73-0000F81EF32E}");
}

TEST(ImageDecoding, TheFormatComesFromTheBytesNotTheFileName) {
    const std::uint32_t palette[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    Bytes gif = makeGif(2, 2, palette, {GifFrame{0, 0, 2, 2, {0, 1, 2, 3}, 0, 1, -1}});
    auto path = std::filesystem::temp_directory_path() / ("sx_image_" + std::to_string(::getpid()) + ".png");
    {
        std::ofstream file(path, std::ios::binary);
        file.write(reinterpret_cast<const char*>(gif.data()), static_cast<std::streamsize>(gif.size()));
    }
    std::u16string name = utf8ToUtf16(path.string());
    GpBitmap* bitmap = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromFile(name.c_str(), &bitmap), GpStatus::Ok);
    Guid format;
    GdipGetImageRawFormat(bitmap, &format);
    EXPECT_EQ(format, ImageFormatGIF);
    EXPECT_EQ(pixel(bitmap, 1, 1), Argb(0xFFFFFFFF));
    GdipDisposeImage(bitmap);
    std::filesystem::remove(path);
    EXPECT_EQ(GdipCreateBitmapFromFile(name.c_str(), &bitmap), GpStatus::FileNotFound);
    EXPECT_EQ(bitmap, nullptr);
}

// A three-frame GIF whose second frame covers only part of the picture and has a
// transparent pixel: GDI+ hands out every frame composited.
Bytes threeFrameGif() {
    const std::uint32_t palette[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0x000000};
    return makeGif(3, 2, palette,
                   {GifFrame{0, 0, 3, 2, {0, 0, 0, 0, 0, 0}, 10, 1, -1}, GifFrame{1, 0, 2, 1, {1, 3}, 20, 1, 3},
                    GifFrame{0, 1, 1, 1, {2}, 0, 1, -1}},
                   7);
}

class AnimatedGif : public ::testing::Test {
protected:
    void SetUp() override {
        GpStatus status;
        image = decode(threeFrameGif(), &status);
        ASSERT_EQ(status, GpStatus::Ok);
    }
    void TearDown() override { GdipDisposeImage(image); }
    GpBitmap* image = nullptr;
};

TEST_F(AnimatedGif, CountsSelectsAndCompositesItsFrames) {
    UINT count = 0;
    ASSERT_EQ(GdipImageGetFrameCount(image, &FrameDimensionTime, &count), GpStatus::Ok);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(GdipImageGetFrameCount(image, &FrameDimensionPage, &count), GpStatus::InvalidParameter);
    EXPECT_EQ(pixel(image, 1, 0), Argb(0xFFFF0000));

    ASSERT_EQ(GdipImageSelectActiveFrame(image, &FrameDimensionTime, 1), GpStatus::Ok);
    EXPECT_EQ(pixel(image, 0, 0), Argb(0xFFFF0000));  // outside frame 2: frame 1 shows through
    EXPECT_EQ(pixel(image, 1, 0), Argb(0xFF00FF00));
    EXPECT_EQ(pixel(image, 2, 0), Argb(0xFFFF0000));  // transparent pixel of frame 2
    EXPECT_EQ(pixel(image, 1, 1), Argb(0xFFFF0000));

    ASSERT_EQ(GdipImageSelectActiveFrame(image, &FrameDimensionTime, 2), GpStatus::Ok);
    EXPECT_EQ(pixel(image, 0, 1), Argb(0xFF0000FF));
    EXPECT_EQ(pixel(image, 1, 0), Argb(0xFF00FF00));  // frame 2 left in place
    EXPECT_EQ(GdipImageSelectActiveFrame(image, &FrameDimensionTime, 3), GpStatus::InvalidParameter);
}

TEST_F(AnimatedGif, GivesItsDelaysAndLoopCountAsPropertyItems) {
    UINT size = 0;
    ASSERT_EQ(GdipGetPropertyItemSize(image, PropertyTagFrameDelay, &size), GpStatus::Ok);
    ASSERT_EQ(size, sizeof(PropertyItem) + 12);
    std::vector<std::uint8_t> buffer(size);
    auto* item = reinterpret_cast<PropertyItem*>(buffer.data());
    EXPECT_EQ(GdipGetPropertyItem(image, PropertyTagFrameDelay, size - 1, item), GpStatus::InvalidParameter);
    ASSERT_EQ(GdipGetPropertyItem(image, PropertyTagFrameDelay, size, item), GpStatus::Ok);
    EXPECT_EQ(item->type, PropertyTagTypeLong);
    EXPECT_EQ(item->length, 12u);
    std::int32_t delays[3];
    std::memcpy(delays, item->value, 12);
    EXPECT_EQ(delays[0], 10);
    EXPECT_EQ(delays[1], 20);
    EXPECT_EQ(delays[2], 0);

    ASSERT_EQ(GdipGetPropertyItemSize(image, PropertyTagLoopCount, &size), GpStatus::Ok);
    buffer.assign(size, 0);
    item = reinterpret_cast<PropertyItem*>(buffer.data());
    ASSERT_EQ(GdipGetPropertyItem(image, PropertyTagLoopCount, size, item), GpStatus::Ok);
    std::uint16_t loops = 0;
    std::memcpy(&loops, item->value, 2);
    EXPECT_EQ(loops, 7);
    EXPECT_EQ(GdipGetPropertyItemSize(image, 0x0110, &size), GpStatus::PropertyNotFound);
}

TEST(ImageDecoding, IconsDecodeWithTheirAlpha) {
    Bytes ico = makeIcon(2, 2, {0xFFFF0000, 0x00000000, 0x8000FF00, 0xFF0000FF});
    GpStatus status;
    GpBitmap* icon = decode(ico, &status);
    ASSERT_EQ(status, GpStatus::Ok);
    Guid format;
    GdipGetImageRawFormat(icon, &format);
    EXPECT_EQ(format, ImageFormatIcon);
    EXPECT_EQ(pixel(icon, 0, 0), Argb(0xFFFF0000));
    EXPECT_EQ(pixel(icon, 1, 0).a(), 0);
    EXPECT_EQ(pixel(icon, 0, 1).a(), 0x80);
    EXPECT_EQ(pixel(icon, 1, 1), Argb(0xFF0000FF));
    GdipDisposeImage(icon);
}

// Bad data of every kind: an error status and no image, never a crash or a hang.
// A whole 1x1 BMP of 58 bytes whose info header says it is 0xF0000000 bytes long.
Bytes bmpWithHugeInfoHeader() {
    Bytes bytes = {'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 0, 0, 0, 0xF0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0};
    bytes.resize(58, 0);
    return bytes;
}

// The most address space the process has held, in kB ("VmPeak" of /proc/self/status).
long long peakVirtualKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmPeak:", 0) == 0) return std::stoll(line.substr(7));
    }
    return 0;
}

// The decoder must not reserve the gigabytes a header names before it finds the file
// holds no such header.
TEST(ImageDecoding, BmpInfoHeaderSizeIsBoundedByTheFile) {
    const long long before = peakVirtualKb();
    ASSERT_GT(before, 0);
    GpStatus status = GpStatus::Ok;
    GpBitmap* bitmap = decode(bmpWithHugeInfoHeader(), &status);
    EXPECT_EQ(bitmap, nullptr);
    EXPECT_NE(status, GpStatus::Ok);
    if (bitmap) GdipDisposeImage(bitmap);
    EXPECT_LT(peakVirtualKb() - before, 1024LL * 1024);
}

TEST(ImageDecoding, BadDataGivesAnErrorStatus) {
    GpBitmap* pattern = makePattern();
    Bytes png = encode(pattern, ImageFormatPNG);
    GdipDisposeImage(pattern);
    const std::uint32_t palette[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0x000000};
    std::vector<std::uint8_t> many(64, 1);
    Bytes gif = makeGif(8, 8, palette, {GifFrame{0, 0, 8, 8, many, 5, 1, -1}, GifFrame{0, 0, 8, 8, many, 5, 1, -1}});
    std::vector<std::uint32_t> white(16 * 16, 0xFFFFFFFF);
    Bytes ico = makeIcon(16, 16, white);

    // A PNG whose header says 0 x 0 (with a correct checksum).
    Bytes zeroSized = png;
    std::memset(zeroSized.data() + 16, 0, 8);
    std::uint32_t crc = crc32(zeroSized.data() + 12, 17);
    for (int i = 0; i < 4; ++i) zeroSized[29 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    Bytes corruptPng = png;
    for (std::size_t i = 40; i < corruptPng.size() - 12; ++i) corruptPng[i] ^= 0x5A;
    GpBitmap* flat = nullptr;
    GdipCreateBitmapFromScan0(16, 16, 0, PixelFormat32bppRGB, nullptr, &flat);
    Bytes jpeg = encode(flat, ImageFormatJPEG);
    GdipDisposeImage(flat);
    GpBitmap* bmpSource = makePattern();
    Bytes bmp = encode(bmpSource, ImageFormatBMP);
    GdipDisposeImage(bmpSource);
    Bytes bmpFarOffset = bmp;  // pixel data said to start half a gigabyte in
    bmpFarOffset[13] = 0x20;
    Bytes hugeIcon = ico;  // claims far more pixel bytes than it holds
    hugeIcon[26] = 0xFF;
    hugeIcon[27] = 0x7F;

    // Sizes a header declares are judged before any decoder allocates for them: near
    // 2^31 (or 2^32) a side must not overflow the area, and a canvas of 65 million
    // pixels is refused at once rather than decoded for seconds into half a gigabyte.
    // Such files get the cap's error; the others any error.
    constexpr GpStatus kOverCap = GpStatus::OutOfMemory;
    struct Case {
        const char* name;
        Bytes bytes;
        GpStatus exactly = GpStatus::Ok;
    } cases[] = {
        {"empty", {}},
        {"unknown", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}},
        {"pngSignatureOnly", Bytes(png.begin(), png.begin() + 8)},
        {"pngTruncated", Bytes(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() / 2))},
        {"pngCorrupt", corruptPng},
        {"pngZeroSized", zeroSized},
        {"gifHeaderOnly", Bytes(gif.begin(), gif.begin() + 13)},
        {"gifCutInsideItsFirstFrame", Bytes(gif.begin(), gif.begin() + 70)},
        {"icoDirectoryOnly", Bytes(ico.begin(), ico.begin() + 22)},
        {"icoTruncated", Bytes(ico.begin(), ico.begin() + 100)},
        {"icoHugeWidth", hugeIcon},
        {"jpegMarkerOnly", {0xFF, 0xD8, 0xFF}},
        {"jpegTruncated", Bytes(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(jpeg.size() / 2))},
        {"bmpHeaderOnly", {'B', 'M', 0, 0, 0, 0}},
        {"bmpPixelsStartPastTheEnd", bmpFarOffset},
        {"bmpRowsMissing", Bytes(bmp.begin(), bmp.end() - 4)},
        {"icoSignatureOnly", {0, 0, 1, 0}},
        {"icoNoImages", {0, 0, 1, 0, 0, 0}},
        {"gifHugeCanvas", makeGif(65535, 65535, palette, {GifFrame{0, 0, 1, 1, {1}, 0, 1, -1}}), kOverCap},
        {"gifHugeFrame", makeGif(1, 1, palette, {GifFrame{0, 0, 65535, 65535, {1}, 0, 1, -1}}), kOverCap},
        {"gifCanvasOf65MillionPixels", makeGif(8060, 8060, palette, {GifFrame{0, 0, 1, 1, {1}, 0, 1, -1}}), kOverCap},
        {"pngSidesOf2To31", pngHeaderOnly(0x7FFFFFFF, 0x7FFFFFFF), kOverCap},
        {"pngSidesOf2To32", pngHeaderOnly(0xFFFFFFFF, 0xFFFFFFFF), kOverCap},
        {"png5000x5000", pngHeaderOnly(5000, 5000), kOverCap},
        {"icoPngEntrySidesOf2To31", makeIconFile({IconEntry{0, 0, pngHeaderOnly(0x7FFFFFFF, 0x7FFFFFFF)}}), kOverCap},
    };
    EXPECT_EQ(pngHeaderOnly(0x7FFFFFFF, 0x7FFFFFFF).size(), 45u);
    for (const Case& c : cases) {
        GpStatus status = GpStatus::Ok;
        GpBitmap* bitmap = decode(c.bytes, &status);
        EXPECT_NE(status, GpStatus::Ok) << c.name;
        if (c.exactly != GpStatus::Ok) {
            EXPECT_EQ(status, c.exactly) << c.name;
        }
        EXPECT_EQ(bitmap, nullptr) << c.name;
        if (bitmap) GdipDisposeImage(bitmap);
    }
}

// The pixels of every frame of a decoded GIF, frame after frame.
std::vector<std::vector<Argb>> framePixels(GpBitmap* image) {
    std::vector<std::vector<Argb>> frames;
    UINT count = 0;
    GdipImageGetFrameCount(image, &FrameDimensionTime, &count);
    UINT w = 0, h = 0;
    GdipGetImageWidth(image, &w);
    GdipGetImageHeight(image, &h);
    for (UINT i = 0; i < count; ++i) {
        GdipImageSelectActiveFrame(image, &FrameDimensionTime, i);
        std::vector<Argb> pixels;
        for (UINT y = 0; y < h; ++y)
            for (UINT x = 0; x < w; ++x) pixels.push_back(pixel(image, static_cast<int>(x), static_cast<int>(y)));
        frames.push_back(std::move(pixels));
    }
    return frames;
}

// GIFs as people have them: decoded as far as their data is complete.
TEST(GifDecoding, FilesCutShortGiveTheFramesTheyHoldWhole) {
    const Bytes whole = threeFrameGif();
    GpBitmap* reference = decode(whole);
    ASSERT_NE(reference, nullptr);
    const auto allFrames = framePixels(reference);
    ASSERT_EQ(allFrames.size(), 3u);
    GdipDisposeImage(reference);

    const std::size_t lastFrameData = whole.size() - 1 - 5;  // inside the third frame's pixel data
    struct Case {
        const char* name;
        Bytes bytes;
        std::size_t frames;
    } cases[] = {
        {"without the final trailer byte", Bytes(whole.begin(), whole.end() - 1), 3},
        {"cut inside the third frame", Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(lastFrameData)), 2},
        {"with bytes of no block after the frames", [&] {
             Bytes b(whole.begin(), whole.end() - 1);
             b.insert(b.end(), {0x55, 0x66});
             return b;
         }(), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GpStatus status;
        GpBitmap* image = decode(c.bytes, &status);
        ASSERT_EQ(status, GpStatus::Ok);
        const auto frames = framePixels(image);
        ASSERT_EQ(frames.size(), c.frames);
        for (std::size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(frames[i], allFrames[i]) << "frame " << i;
        UINT size = 0;
        ASSERT_EQ(GdipGetPropertyItemSize(image, PropertyTagFrameDelay, &size), GpStatus::Ok);
        EXPECT_EQ(size, sizeof(PropertyItem) + 4 * c.frames);
        GdipDisposeImage(image);
    }
}

// A long animation whose frames together pass the decoding cap still shows: its first
// frames, as many as the cap holds, in order and with their delays.
TEST(GifDecoding, AnimationsOverTheCapGiveTheirFirstFramesUpToIt) {
    const std::uint32_t palette[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0x000000};
    constexpr int kSide = 2048;
    const std::size_t fit = static_cast<std::size_t>(image_detail::kMaxDecodedPixels / (kSide * kSide));
    ASSERT_GE(fit, 2u);
    std::vector<GifFrame> frames;
    for (std::size_t i = 0; i < fit + 3; ++i)
        frames.push_back(GifFrame{static_cast<int>(i), 0, 1, 1, {static_cast<std::uint8_t>(i % 3)}, static_cast<int>(i + 1), 1, -1});
    GpStatus status;
    GpBitmap* image = decode(makeGif(kSide, kSide, palette, frames), &status);
    ASSERT_EQ(status, GpStatus::Ok);
    UINT count = 0;
    GdipImageGetFrameCount(image, &FrameDimensionTime, &count);
    EXPECT_EQ(count, fit);
    ASSERT_EQ(GdipImageSelectActiveFrame(image, &FrameDimensionTime, static_cast<UINT>(fit - 1)), GpStatus::Ok);
    for (std::size_t i = 0; i < fit; ++i) {
        const std::uint32_t rgb = palette[i % 3];
        EXPECT_EQ(pixel(image, static_cast<int>(i), 0), Argb(0xFF000000u | rgb)) << i;  // each frame left its dot
    }
    EXPECT_EQ(pixel(image, static_cast<int>(fit), 0).a(), 0);  // the first frame not kept
    UINT size = 0;
    GdipGetPropertyItemSize(image, PropertyTagFrameDelay, &size);
    std::vector<std::uint8_t> buffer(size);
    auto* item = reinterpret_cast<PropertyItem*>(buffer.data());
    ASSERT_EQ(GdipGetPropertyItem(image, PropertyTagFrameDelay, size, item), GpStatus::Ok);
    ASSERT_EQ(item->length, 4 * fit);
    std::int32_t lastDelay = 0;
    std::memcpy(&lastDelay, static_cast<const std::uint8_t*>(item->value) + 4 * (fit - 1), 4);
    EXPECT_EQ(lastDelay, static_cast<int>(fit));
    GdipDisposeImage(image);
}

// A solid w x h picture with a half-transparent white bottom-right pixel, so that the
// test sees both the colour and which way up the rows came out.
std::vector<std::uint32_t> markedPicture(int w, int h, std::uint32_t argb) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w * h), argb);
    pixels.back() = 0x80FFFFFF;
    return pixels;
}

Bytes pngOf(int w, int h, std::uint32_t argb) {
    GpBitmap* bitmap = nullptr;
    const std::vector<std::uint32_t> pixels = markedPicture(w, h, argb);
    GdipCreateBitmapFromScan0(w, h, w * 4, PixelFormat32bppARGB,
                              reinterpret_cast<std::uint8_t*>(const_cast<std::uint32_t*>(pixels.data())), &bitmap);
    Bytes png = encode(bitmap, ImageFormatPNG);
    GdipDisposeImage(bitmap);
    return png;
}

IconEntry pngEntry(int side, std::uint32_t argb) { return IconEntry{side, side, pngOf(side, side, argb)}; }
IconEntry dibEntry(int side, std::uint32_t argb) {
    return IconEntry{side, side, iconDib(side, side, markedPicture(side, side, argb))};
}

// Icons decode to their largest image (the deepest of equally large ones), whether it
// is stored as PNG, as every current icon's 256 x 256 image is, or as a DIB.
TEST(IconDecoding, TheLargestImageIsDecodedWhetherPngOrBitmap) {
    struct Case {
        const char* name;
        std::vector<IconEntry> entries;
        int side;
        std::uint32_t colour;
    } cases[] = {
        {"png entries only", {pngEntry(16, 0xFFFF0000), pngEntry(32, 0xFF00FF00)}, 32, 0xFF00FF00},
        {"a bitmap before a 256 x 256 png", {dibEntry(16, 0xFF0000FF), pngEntry(256, 0xFF20A040)}, 256, 0xFF20A040},
        {"a png entry first", {pngEntry(48, 0xFFC08000), dibEntry(16, 0xFF0000FF)}, 48, 0xFFC08000},
        {"bitmaps only", {dibEntry(16, 0xFF0000FF), dibEntry(24, 0xFF00FFFF), dibEntry(8, 0xFF000000)}, 24, 0xFF00FFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GpStatus status;
        GpBitmap* icon = decode(makeIconFile(c.entries), &status);
        ASSERT_EQ(status, GpStatus::Ok);
        UINT w = 0, h = 0;
        GdipGetImageWidth(icon, &w);
        GdipGetImageHeight(icon, &h);
        EXPECT_EQ(w, static_cast<UINT>(c.side));
        EXPECT_EQ(h, static_cast<UINT>(c.side));
        Guid format;
        GdipGetImageRawFormat(icon, &format);
        EXPECT_EQ(format, ImageFormatIcon);
        EXPECT_EQ(pixel(icon, 0, 0), Argb(c.colour));
        EXPECT_EQ(pixel(icon, c.side - 2, c.side - 1), Argb(c.colour));
        const Argb corner = pixel(icon, c.side - 1, c.side - 1);
        EXPECT_EQ(corner.a(), 0x80);
        EXPECT_GE(corner.r(), 0xFE);
        GdipDisposeImage(icon);
    }
    // A chosen PNG entry cut short gives no picture.
    Bytes cut = makeIconFile({dibEntry(16, 0xFF0000FF), pngEntry(32, 0xFF00FF00)});
    cut[6 + 16 + 8] = static_cast<std::uint8_t>(cut[6 + 16 + 8] - 20);
    EXPECT_EQ(decode(cut), nullptr);
}

// Every prefix of a small GIF and PNG: whatever the decoder makes of it, no crash, and
// an image only together with Ok.
TEST(ImageDecoding, EveryPrefixOfAFileIsHandled) {
    const std::uint32_t palette[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0x000000};
    Bytes gif = makeGif(3, 2, palette,
                        {GifFrame{0, 0, 3, 2, {0, 1, 2, 3, 0, 1}, 3, 1, -1}, GifFrame{1, 1, 1, 1, {2}, 3, 1, -1}});
    GpBitmap* pattern = makePattern();
    Bytes png = encode(pattern, ImageFormatPNG);
    GdipDisposeImage(pattern);
    for (const Bytes* file : {&gif, &png}) {
        for (std::size_t n = 0; n < file->size(); ++n) {
            Bytes prefix(file->begin(), file->begin() + static_cast<std::ptrdiff_t>(n));
            GpStatus status;
            GpBitmap* bitmap = decode(prefix, &status);
            EXPECT_EQ(bitmap != nullptr, status == GpStatus::Ok) << n;
            if (bitmap) GdipDisposeImage(bitmap);
        }
    }
}

// Bytes flipped at random places in small files of every format: decoding either works
// or fails with a status, and our own header readers never read outside the data.
TEST(ImageDecoding, MutatedFilesNeverCrash) {
    const std::uint32_t palette[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0x000000};
    GpBitmap* pattern = makePattern();
    std::vector<Bytes> files = {
        encode(pattern, ImageFormatPNG),
        encode(pattern, ImageFormatBMP),
        encode(pattern, ImageFormatJPEG),
        makeGif(3, 2, palette, {GifFrame{0, 0, 3, 2, {0, 1, 2, 3, 0, 1}, 3, 1, -1}, GifFrame{1, 1, 1, 1, {2}, 3, 1, 2}}),
        makeIcon(2, 2, {0xFFFF0000, 0, 0x8000FF00, 0xFF0000FF}),
    };
    GdipDisposeImage(pattern);
    std::uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    for (const Bytes& file : files) {
        ASSERT_FALSE(file.empty());
        for (int round = 0; round < 150; ++round) {
            Bytes mutated = file;
            int flips = 1 + static_cast<int>(next() % 4);
            for (int i = 0; i < flips; ++i) mutated[next() % mutated.size()] = static_cast<std::uint8_t>(next());
            if (next() % 3 == 0) mutated.resize(next() % mutated.size() + 1);
            GpStatus status;
            GpBitmap* bitmap = decode(mutated, &status);
            ASSERT_EQ(bitmap != nullptr, status == GpStatus::Ok);
            if (bitmap) {
                UINT w = 0, h = 0;
                GdipGetImageWidth(bitmap, &w);
                GdipGetImageHeight(bitmap, &h);
                EXPECT_GT(w * h, 0u);
                GdipDisposeImage(bitmap);
            }
        }
    }
}

// Bytes decoded again are served from the cache as a fresh image of their own: what a
// caller draws on or selects in its image never reaches the next caller's.
TEST(DecodeCache, SameBytesDecodeOnceIntoIndependentImages) {
    image_detail::clearDecodeCache();
    const Bytes gif = threeFrameGif();
    const std::size_t before = image_detail::decodeCount();
    GpBitmap* first = decode(gif);
    ASSERT_NE(first, nullptr);
    GdipBitmapSetPixel(first, 0, 0, Argb(0xFF123456));
    GdipImageSelectActiveFrame(first, &FrameDimensionTime, 2);
    GpBitmap* second = decode(gif);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(image_detail::decodeCount(), before + 1);
    EXPECT_EQ(pixel(second, 0, 0), Argb(0xFFFF0000));
    EXPECT_EQ(pixel(second, 0, 1), Argb(0xFFFF0000));  // the first frame, not the one selected above
    EXPECT_EQ(framePixels(second).size(), 3u);
    GdipDisposeImage(first);
    GdipDisposeImage(second);

    // Other bytes of the same length are another picture; a failed decode is not kept.
    Bytes other = gif;
    other[13] ^= 0xFF;  // the first palette entry
    GpBitmap* third = decode(other);
    ASSERT_NE(third, nullptr);
    EXPECT_NE(pixel(third, 0, 0), Argb(0xFFFF0000));
    GdipDisposeImage(third);
    const Bytes broken(gif.begin(), gif.begin() + 20);
    EXPECT_EQ(decode(broken), nullptr);
    EXPECT_EQ(decode(broken), nullptr);
    EXPECT_EQ(image_detail::decodeCount(), before + 4);
}

// A quiet program gives the kept pictures back; the next request decodes the same picture.
TEST(DecodeCache, ReleasedPicturesAreDecodedAgainWhenAskedFor) {
    image_detail::clearDecodeCache();
    const Bytes gif = threeFrameGif();
    GpBitmap* first = decode(gif);
    ASSERT_NE(first, nullptr);
    EXPECT_GE(ReleaseDecodedImages(), gif.size() + 3u * 4u * sizeof(std::uint32_t)) << "bytes and frames held";
    EXPECT_EQ(ReleaseDecodedImages(), 0u);
    const std::size_t before = image_detail::decodeCount();
    GpBitmap* again = decode(gif);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(image_detail::decodeCount(), before + 1);
    EXPECT_EQ(framePixels(again), framePixels(first));
    GdipDisposeImage(first);
    GdipDisposeImage(again);
}

TEST(ImageStreams, DecodeFromTheStreamPositionAndSaveIntoAGrowingBlock) {
    GpBitmap* pattern = makePattern();
    Bytes png = encode(pattern, ImageFormatPNG);
    Bytes prefixed = {'x', 'y', 'z'};
    prefixed.insert(prefixed.end(), png.begin(), png.end());
    IStream* input = CreateStreamOnBytes(prefixed.data(), prefixed.size());
    ASSERT_NE(input, nullptr);
    input->Seek(3, STREAM_SEEK_SET, nullptr);
    GpBitmap* decoded = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromStream(input, &decoded), GpStatus::Ok);
    EXPECT_EQ(pixel(decoded, 4, 3), pixel(pattern, 4, 3));
    input->Release();

    Hglobal block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 0);
    IStream* output = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(block, 0, &output), S_OK);
    UINT count = 0, size = 0;
    GdipGetImageEncodersSize(&count, &size);
    std::vector<std::uint8_t> buffer(size);
    auto* codecs = reinterpret_cast<ImageCodecInfo*>(buffer.data());
    GdipGetImageEncoders(count, size, codecs);
    ASSERT_EQ(GdipSaveImageToStream(decoded, output, &codecs[2].Clsid, nullptr), GpStatus::Ok);
    Hglobal fromStream;
    ASSERT_EQ(GetHGlobalFromStream(output, &fromStream), S_OK);
    EXPECT_EQ(fromStream, block);
    output->Release();  // the stream did not own the block
    EXPECT_EQ(GlobalBytes(block), png);
    EXPECT_EQ(GlobalFree(block), Hglobal());
    GdipDisposeImage(decoded);
    GdipDisposeImage(pattern);
}

}  // namespace
}  // namespace platform
