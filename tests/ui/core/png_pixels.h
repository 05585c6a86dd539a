// Reads PNG bytes back into pixels for the component-core tests (straight ARGB, as
// GdipBitmapGetPixel answers).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gdiplus/gdiplus.h"
#include "ui/draw/MemoryStream.h"

namespace sonivex::testing {

struct PngPixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;
    // Pixels lie row by row: at width 7, pixel (2, 1) is entry 1 * 7 + 2 = 9. Nothing checks the
    // range, so x and y must lie inside the image.
    std::uint32_t at(int x, int y) const { return argb[static_cast<std::size_t>(y * width + x)]; }
    std::uint32_t alpha(int x, int y) const { return at(x, y) >> 24; }
};

// Bytes that do not decode give a 0 x 0 result with no pixels, so a caller should check the size
// before reading one.
inline PngPixels decodePng(const std::string& bytes) {
    PngPixels out;
    MemoryStream stream;
    platform::GpBitmap* bitmap = nullptr;
    if (platform::GdipCreateBitmapFromStream(stream.fromBytes(bytes), &bitmap) != platform::GpStatus::Ok) return out;
    platform::UINT w = 0, h = 0;
    platform::GdipGetImageWidth(bitmap, &w);
    platform::GdipGetImageHeight(bitmap, &h);
    out.width = static_cast<int>(w);
    out.height = static_cast<int>(h);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            platform::Argb c;
            platform::GdipBitmapGetPixel(bitmap, x, y, &c);
            out.argb.push_back(c.value);
        }
    }
    // The bitmap goes before the stream it was made from, which lives until the function returns.
    platform::GdipDisposeImage(bitmap);
    return out;
}

}  // namespace sonivex::testing
