// Skin drawing and icon tinting, each beside a bare platform operation of the same size:
// what the nine-cell cutting and the colour-matrix pass cost on top of a plain blit.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/gdi/gdi.h"
#include "platform/gdiplus/gdiplus.h"
#include "ui/draw/Canvas.h"
#include "ui/draw/ColorMatrix.h"
#include "ui/draw/DrawHelpers.h"
#include "ui/draw/GdiImage.h"
#include "ui/draw/ImageEncoding.h"
#include "ui/draw/StateSkin.h"

namespace {

using namespace sonivex;

constexpr int kSkinWidth = 650;
constexpr int kSkinHeight = 520;
constexpr int kTintSize = 256;

// A 60 x 60 skin image: a frame, a filled middle and markers at 20 and 40 in row and
// column 1, shaded by state.
std::string skinImage(std::uint32_t shade) {
    platform::GpBitmap* image = nullptr;
    platform::GdipCreateBitmapFromScan0(60, 60, 0, platform::PixelFormat32bppARGB, nullptr, &image);
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 60; ++x) {
            const bool edge = x < 4 || y < 4 || x >= 56 || y >= 56;
            platform::GdipBitmapSetPixel(image, x, y, platform::Argb(edge ? 0xFF202020 : shade));
        }
    }
    for (int p : {20, 40}) {
        platform::GdipBitmapSetPixel(image, p, 1, platform::Argb(0xFFFF00FF));
        platform::GdipBitmapSetPixel(image, 1, p, platform::Argb(0xFFFF00FF));
    }
    std::string bytes = imageToBytes(image);
    platform::GdipDisposeImage(image);
    return bytes;
}

std::string iconImage(int size) {
    platform::GpBitmap* image = nullptr;
    platform::GdipCreateBitmapFromScan0(size, size, 0, platform::PixelFormat32bppARGB, nullptr, &image);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const std::uint32_t alpha = static_cast<std::uint32_t>((x + y) % 256);
            platform::GdipBitmapSetPixel(image, x, y, platform::Argb(alpha << 24));
        }
    }
    std::string bytes = imageToBytes(image);
    platform::GdipDisposeImage(image);
    return bytes;
}

void BM_FourStateNineGridSkin(benchmark::State& state) {
    StateSkin skin;
    skin.setNineGridMode(skinImage(0xFF4060A0), skinImage(0xFF5070B0), skinImage(0xFF304080),
                         skinImage(0xFF808080));
    skin.setArea(0, 0, kSkinWidth, kSkinHeight);
    const platform::Hdc dc = createMemoryDibDc({0, 0, kSkinWidth, kSkinHeight});
    Canvas canvas;
    canvas.beginOnDc(dc);
    for (auto _ : state) {
        skin.drawNormal(canvas);
        skin.drawHover(canvas);
        skin.drawPressed(canvas);
        skin.drawDisabled(canvas);
    }
    canvas.end();
    platform::DeleteDC(dc);
    state.SetItemsProcessed(state.iterations() * 4);
}
BENCHMARK(BM_FourStateNineGridSkin);

// Four plain stretches of one decoded image over the same area.
void BM_BareStretch650x520(benchmark::State& state) {
    GdiImage image;
    image.loadFromBytes(skinImage(0xFF4060A0));
    const platform::Hdc dc = createMemoryDibDc({0, 0, kSkinWidth, kSkinHeight});
    platform::GpGraphics* graphics = nullptr;
    platform::GdipCreateFromHDC(dc, &graphics);
    for (auto _ : state) {
        for (int i = 0; i < 4; ++i) {
            platform::GdipDrawImageRectRect(graphics, image.handle(), 0, 0, kSkinWidth, kSkinHeight, 0, 0, 60, 60,
                                            platform::GpUnit::Pixel, nullptr, nullptr, nullptr);
        }
    }
    platform::GdipDeleteGraphics(graphics);
    platform::DeleteDC(dc);
    state.SetItemsProcessed(state.iterations() * 4);
}
BENCHMARK(BM_BareStretch650x520);

void BM_Tint256(benchmark::State& state) {
    const std::string icon = iconImage(kTintSize);
    for (auto _ : state) {
        benchmark::DoNotOptimize(tintedImageCopy(kTintSize, kTintSize, icon, platform::ColorRef(0x4558F2), 1));
    }
}
BENCHMARK(BM_Tint256);

// The same decode, draw and encode without the colour matrix.
void BM_BareDecodeDrawEncode256(benchmark::State& state) {
    const std::string icon = iconImage(kTintSize);
    for (auto _ : state) {
        GdiImage source;
        source.loadFromBytes(icon);
        platform::GpBitmap* target = nullptr;
        platform::GdipCreateBitmapFromScan0(kTintSize, kTintSize, 0, platform::PixelFormat32bppARGB, nullptr,
                                            &target);
        platform::GpGraphics* graphics = nullptr;
        platform::GdipGetImageGraphicsContext(target, &graphics);
        platform::GdipDrawImageRectRect(graphics, source.handle(), 0, 0, kTintSize, kTintSize, 0, 0, kTintSize,
                                        kTintSize, platform::GpUnit::Pixel, nullptr, nullptr, nullptr);
        platform::GdipDeleteGraphics(graphics);
        benchmark::DoNotOptimize(imageToBytes(target));
        platform::GdipDisposeImage(target);
    }
}
BENCHMARK(BM_BareDecodeDrawEncode256);

}  // namespace
