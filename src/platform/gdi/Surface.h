// A raster surface: premultiplied ARGB pixels, top-down rows, stride in pixels equal to
// the width. Top-level windows keep one as their composed picture; memory DCs and DIB
// sections draw into one; Cairo wraps one without copying (CAIRO_FORMAT_ARGB32).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/types.h"

namespace platform {

struct Surface {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // premultiplied 0xAARRGGBB, row after row

    Surface() = default;
    Surface(int w, int h) { resize(w, h); }

    void resize(int w, int h) {
        width = w > 0 ? w : 0;
        height = h > 0 ? h : 0;
        pixels.assign(static_cast<std::size_t>(width) * height, 0);
    }
    bool empty() const { return width == 0 || height == 0; }
    std::uint32_t* row(int y) { return pixels.data() + static_cast<std::size_t>(y) * width; }
    const std::uint32_t* row(int y) const { return pixels.data() + static_cast<std::size_t>(y) * width; }
    // Premultiplied pixel; 0 outside the surface.
    std::uint32_t at(int x, int y) const {
        return (x < 0 || y < 0 || x >= width || y >= height) ? 0 : row(y)[x];
    }
    void fill(std::uint32_t premultiplied) { pixels.assign(pixels.size(), premultiplied); }
};

}  // namespace platform
