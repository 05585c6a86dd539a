// The host's background image: decoded once for everything derived from it.
#include <gtest/gtest.h>

#include "platform/gdi/gdi.h"
#include "platform/gdiplus/image_internal.h"
#include "platform/win/win.h"
#include "ui/draw/draw_fixtures.h"
#include "ui/draw/DrawHook.h"
#include "ui/support/HostDesktop.h"
#include "ui/support/TestElement.h"
#include "ui/window/HostWindow.h"

namespace sonivex {
namespace {

using namespace platform;
using testing::HostDesktop;

constexpr DWORD kPopup = 0x80000000;

// A whole 1x1 BMP whose info header claims 0xF0000000 bytes: refused by the decoder.
std::string brokenBmp() {
    std::string bytes("BM\x3a\0\0\0\0\0\0\0\x36\0\0\0\0\0\0\xf0\x01\0\0\0\x01\0\0\0\x01\0\x18\0", 30);
    bytes.resize(58, '\0');
    return bytes;
}

struct DecodeCase {
    const char* name;
    std::string bytes;
    int layered;
    bool picture;
};

class BackgroundDecoding : public HostDesktop, public ::testing::WithParamInterface<DecodeCase> {};

// Binding derives the nine-grid test, the colour, the faded edges and the picture from
// one decode; painting the window does not decode bytes that are no image again.
TEST_P(BackgroundDecoding, TheImageIsDecodedOnceForEverythingDerivedFromIt) {
    const DecodeCase& c = GetParam();
    const Hwnd w = recordingWindow({10, 20, 210, 120});
    SetWindowLong(w, GWL_STYLE, static_cast<std::int32_t>(kPopup | 0x10000000));
    HostCreateArgs args;
    args.layered = c.layered;
    args.backgroundImage = c.bytes;
    image_detail::clearDecodeCache();
    const std::size_t before = image_detail::decodeCount();
    HostWindow host;
    ASSERT_EQ(host.attach(w, args), w);
    EXPECT_EQ(image_detail::decodeCount(), before + 1);
    EXPECT_EQ(static_cast<bool>(host.backgroundImageDc()), c.picture);
    if (!c.picture) {
        host.redraw(1);
        host.redraw(1);
        EXPECT_EQ(image_detail::decodeCount(), before + 1);
    }
}

const DecodeCase kDecodeCases[] = {
    {"NoImageOnAPlainWindow", brokenBmp(), 0, false},
    {"NoImageOnALayeredWindow", brokenBmp(), 1, false},
    {"FadedImageOnAPlainWindow", fixtures::solidPng(20, 10, 0xFF20A040), 0, true},
};

INSTANTIATE_TEST_SUITE_P(Host, BackgroundDecoding, ::testing::ValuesIn(kDecodeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every colour and alpha in turn, so that any change in how the picture is faded or
// copied shows in some pixel.
std::string noisyPng(int width, int height, std::uint32_t alphaMask) {
    fixtures::Bitmap bitmap(width, height);
    std::uint32_t seed = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            bitmap.set(x, y, seed | alphaMask);
        }
    }
    return bitmap.png();
}

std::vector<std::uint32_t> pixelsOf(Hdc dc) {
    const Surface* surface = GetDCSurface(dc);
    return surface ? std::vector<std::uint32_t>(surface->pixels) : std::vector<std::uint32_t>{};
}

// The picture as the host made it through copies: the image drawn into a new ARGB
// bitmap, with `faded` the edges faded on that, and the bitmap drawn into a DC of its
// size.
std::vector<std::uint32_t> pictureThroughCopies(const std::string& bytes, bool faded) {
    GdiImage decoded;
    decoded.loadFromBytes(bytes);
    const int w = decoded.width(), h = decoded.height();
    GpBitmap* copy = nullptr;
    GdipCreateBitmapFromScan0(w, h, 0, PixelFormat32bppARGB, nullptr, &copy);
    GpGraphics* g = nullptr;
    GdipGetImageGraphicsContext(copy, &g);
    GdipDrawImageRectI(g, decoded.handle(), 0, 0, w, h);
    GdipDeleteGraphics(g);
    GdiImage copied;
    copied.setHandle(copy);
    GpBitmap* picture = faded ? fadeImageEdges(copied, imageSampleColor(bytes), false) : copy;
    fixtures::DcTarget target(w, h);
    target.canvas().drawImageScaled(picture, 0, 0, static_cast<float>(w), static_cast<float>(h));
    if (picture != copy) GdipDisposeImage(picture);
    GdipDisposeImage(copy);
    return pixelsOf(target.dc());
}

struct PictureCase {
    const char* name;
    std::string bytes;
    int layered;  // a layered window keeps the image as it is, unfaded
};

class BackgroundPicture : public HostDesktop, public ::testing::WithParamInterface<PictureCase> {};

// The picture is faded on the decoded pixels and copied into its DC, not drawn through
// copies; the pixels are the same.
TEST_P(BackgroundPicture, ThePictureHasThePixelsOfTheDrawnCopies) {
    const PictureCase& c = GetParam();
    const std::string& bytes = c.bytes;
    const std::vector<std::uint32_t> expected = pictureThroughCopies(bytes, c.layered == 0);
    ASSERT_FALSE(expected.empty());
    const Hwnd w = recordingWindow({10, 20, 210, 120});
    SetWindowLong(w, GWL_STYLE, static_cast<std::int32_t>(kPopup | 0x10000000));
    HostCreateArgs args;
    args.layered = c.layered;
    args.backgroundImage = bytes;
    HostWindow host;
    ASSERT_EQ(host.attach(w, args), w);
    EXPECT_EQ(pixelsOf(host.backgroundImageDc()), expected);
}

// A draw hook on the window is offered the picture's drawing, as ever: one that takes it
// leaves the picture empty.
TEST_F(BackgroundPicture, AWindowsDrawHookIsOfferedThePicture) {
    const Hwnd w = recordingWindow({10, 20, 210, 120});
    SetWindowLong(w, GWL_STYLE, static_cast<std::int32_t>(kPopup | 0x10000000));
    HostCreateArgs args;
    HostWindow host;
    ASSERT_EQ(host.attach(w, args), w);
    testing::RecordingRoutine hook(1, 16);
    host.setDrawHook(hook.handle, 1);
    host.setBackgroundImage(noisyPng(30, 20, 0xFF000000));
    bool offered = false;
    for (const auto& call : hook.calls)
        offered = offered || call[HOOK_OPCODE] == static_cast<std::intptr_t>(DrawOp::DRAW_OP_IMAGE_SCALED);
    EXPECT_TRUE(offered);
    const std::vector<std::uint32_t> pixels = pixelsOf(host.backgroundImageDc());
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(pixels[0], 0u);
    host.setDrawHook(0, 0);
}

// A picture decoded for the host alone and drawn at its own size takes the decoded pixels:
// no bitmap of its size is made for it, and its pixels are the drawn copies' all the same.
TEST_F(BackgroundPicture, APictureDecodedForTheHostAloneIsNotCopied) {
    const Hwnd w = recordingWindow({10, 20, 210, 120});
    SetWindowLong(w, GWL_STYLE, static_cast<std::int32_t>(kPopup | 0x10000000));
    HostCreateArgs args;
    args.layered = 1;
    HostWindow host;
    ASSERT_EQ(host.attach(w, args), w);
    pump();
    // Larger than the window: only the picture itself is a bitmap of that many pixels.
    const std::string bytes = noisyPng(300, 250, 0);
    const std::vector<std::uint32_t> expected = pictureThroughCopies(bytes, false);
    LargeBitmapsChangedSinceAsked();
    host.setBackground(std::nullopt, std::nullopt, bytes);
    EXPECT_FALSE(LargeBitmapsChangedSinceAsked()) << "a bitmap was made for the picture";
    EXPECT_EQ(pixelsOf(host.backgroundImageDc()), expected);
    // Drawn at an offset, the picture is drawn into a bitmap of its own as before.
    host.setBackgroundImageOffset(3, 4);
    LargeBitmapsChangedSinceAsked();
    host.setBackground(std::nullopt, std::nullopt, bytes);
    EXPECT_TRUE(LargeBitmapsChangedSinceAsked());
}

const PictureCase kPictureCases[] = {
    {"FadedTranslucentPng", noisyPng(61, 37, 0), 0},
    {"FadedOpaquePng", noisyPng(40, 53, 0xFF000000), 0},
    {"FadedGif", fixtures::gif1x1(), 0},
    {"UnfadedTranslucentPng", noisyPng(61, 37, 0), 1},
};

INSTANTIATE_TEST_SUITE_P(Host, BackgroundPicture, ::testing::ValuesIn(kPictureCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sonivex
