// gdk-pixbuf is loaded with the first picture that needs it, not with the program; where it
// cannot be loaded, the formats it decodes are unknown ones and the rest decode as ever.
// Each test runs in a freshly started copy of the test program (the thread-safe death-test
// style execs it again), so that no earlier test of this process has loaded the library.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/gdiplus/PixbufLibrary.h"
#include "platform/gdiplus/image_fixtures.h"

namespace platform {
namespace {

using namespace testing_images;

bool pixbufMapped() {
    std::ifstream maps("/proc/self/maps");
    const std::string all((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
    return all.find("/libgdk_pixbuf-2.0.so") != std::string::npos;
}

// A 2x2 opaque pattern as a bitmap.
GpBitmap* makeSquare() {
    GpBitmap* bitmap = nullptr;
    GdipCreateBitmapFromScan0(2, 2, 0, PixelFormat32bppARGB, nullptr, &bitmap);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) GdipBitmapSetPixel(bitmap, x, y, Argb(0xFF000000u | (x * 0xF0u << 16) | (y * 0xF0u)));
    return bitmap;
}

Bytes encoded(const Guid& format) {
    GpBitmap* square = makeSquare();
    Bytes bytes = encode(square, format);
    GdipDisposeImage(square);
    return bytes;
}

// The status of saving the square with the encoder of that format.
GpStatus saveStatus(const Guid& format) {
    GpBitmap* square = makeSquare();
    Bytes out;
    const GpStatus status = saveAs(square, format, out);
    GdipDisposeImage(square);
    return status;
}

const std::uint32_t kPalette[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};

Bytes stillGif() { return makeGif(2, 1, kPalette, {GifFrame{0, 0, 2, 1, {0, 1}, 0, 1, -1}}); }
Bytes animatedGif() {
    return makeGif(2, 1, kPalette, {GifFrame{0, 0, 2, 1, {0, 1}, 10, 1, -1}, GifFrame{0, 0, 2, 1, {2, 3}, 10, 1, -1}});
}
Bytes dibIcon() { return makeIcon(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x80FFFFFF}); }

// The status of decoding the bytes; a decoded picture is checked for its size and let go.
GpStatus decodeStatus(const Bytes& bytes) {
    GpStatus status = GpStatus::Ok;
    GpBitmap* bitmap = decode(bytes, &status);
    if (bitmap == nullptr) return status == GpStatus::Ok ? GpStatus::GenericError : status;
    UINT width = 0;
    GdipGetImageWidth(bitmap, &width);
    GdipDisposeImage(bitmap);
    return width == 0 ? GpStatus::GenericError : status;
}

// Each of the two runs in the freshly started copy and ends it: 0 when all went as it should.
int decodeInAFreshProcess() {
    const bool atStart = pixbufMapped();
    // PNGs and still GIFs, all the start decodes, have decoders of their own.
    const bool ownDecoders =
        decodeStatus(encoded(ImageFormatPNG)) == GpStatus::Ok && decodeStatus(stillGif()) == GpStatus::Ok;
    const bool notYet = !pixbufMapped();
    const bool icon = decodeStatus(dibIcon()) == GpStatus::Ok;
    std::fprintf(stderr, "at start %d, own decoders %d, not yet %d, icon %d, then %d\n", atStart, ownDecoders, notYet,
                 icon, pixbufMapped());
    return !atStart && ownDecoders && notYet && icon && pixbufMapped() ? 0 : 1;
}

int decodeWithoutTheLibrary() {
    setGdkPixbufSonameForTesting("libsx-no-such-pixbuf.so.0");
    // Only the markers: the bytes are taken for a whole JPEG and handed to the loader.
    const Bytes jpegMarkers = {0xFF, 0xD8, 0xFF, 0xD9};
    const struct {
        const char* name;
        Bytes bytes;
        GpStatus expected;
    } cases[] = {
        {"bmp", encoded(ImageFormatBMP), GpStatus::UnknownImageFormat},
        {"dib icon", dibIcon(), GpStatus::UnknownImageFormat},
        {"animated gif", animatedGif(), GpStatus::UnknownImageFormat},
        {"jpeg", jpegMarkers, GpStatus::UnknownImageFormat},
        {"png", encoded(ImageFormatPNG), GpStatus::Ok},
        {"still gif", stillGif(), GpStatus::Ok},
    };
    int wrong = 0;
    for (const auto& c : cases) {
        const GpStatus status = decodeStatus(c.bytes);
        if (status == c.expected) continue;
        std::fprintf(stderr, "%s decoded: status %d\n", c.name, static_cast<int>(status));
        ++wrong;
    }
    const GpStatus jpegSaved = saveStatus(ImageFormatJPEG);
    if (jpegSaved != GpStatus::Win32Error) std::fprintf(stderr, "jpeg saved: status %d\n", static_cast<int>(jpegSaved));
    const bool bmpSaved = saveStatus(ImageFormatBMP) == GpStatus::Ok;
    return wrong == 0 && jpegSaved == GpStatus::Win32Error && bmpSaved && gdkPixbuf() == nullptr && !pixbufMapped()
               ? 0
               : 1;
}

TEST(GdkPixbufLibrary, LoadsWithTheFirstPictureItDecodesNotWithTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(decodeInAFreshProcess()), ::testing::ExitedWithCode(0), "");
}

// Each format gdk-pixbuf decodes gives UnknownImageFormat and no picture, as a format without
// a loader would; PNG and still GIF decode, and saving a JPEG fails with an error status.
TEST(GdkPixbufLibrary, WithoutItItsFormatsAreUnknownAndTheRestStillDecode) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(decodeWithoutTheLibrary()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace platform
