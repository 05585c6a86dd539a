// A small image to draw on, with the pixel reads the drawing tests need.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/gdiplus/gdiplus.h"

namespace platform::testing_graphics {

inline constexpr Argb kRed{0xFFFF0000};
inline constexpr Argb kGreen{0xFF00FF00};
inline constexpr Argb kBlue{0xFF0000FF};
inline constexpr Argb kWhite{0xFFFFFFFF};
inline constexpr Argb kBlack{0xFF000000};

// Owns a GDI+ object and deletes it with the given function.
template <typename T, GpStatus (*Delete)(T*)>
struct Owned {
    T* p = nullptr;
    Owned() = default;
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    ~Owned() {
        if (p) Delete(p);
    }
    void reset() {
        if (p) Delete(p);
        p = nullptr;
    }
    T** out() { return &p; }
    T* get() const { return p; }
};
using PenPtr = Owned<GpPen, GdipDeletePen>;
using BrushPtr = Owned<GpBrush, GdipDeleteBrush>;
using PathPtr = Owned<GpPath, GdipDeletePath>;
using RegionPtr = Owned<GpRegion, GdipDeleteRegion>;
using FontFamilyPtr = Owned<GpFontFamily, GdipDeleteFontFamily>;
using FontPtr = Owned<GpFont, GdipDeleteFont>;
using FormatPtr = Owned<GpStringFormat, GdipDeleteStringFormat>;
using MatrixPtr = Owned<GpMatrix, GdipDeleteMatrix>;

class DrawingTest : public ::testing::Test {
protected:
    void SetUp() override { reset(40, 40); }
    void TearDown() override {
        if (graphics) GdipDeleteGraphics(graphics);
    }
    void reset(int width, int height) {
        if (graphics) GdipDeleteGraphics(graphics);
        target.pixels.resize(width, height);
        ASSERT_EQ(GdipGetImageGraphicsContext(&target, &graphics), GpStatus::Ok);
    }
    std::uint32_t px(int x, int y) const { return target.pixels.at(x, y); }
    int alpha(int x, int y) const { return int(px(x, y) >> 24); }
    // Sum of coverage in pixels (alpha / 255) over the whole target.
    double inkedArea() const {
        double sum = 0;
        for (std::uint32_t p : target.pixels.pixels) sum += (p >> 24) / 255.0;
        return sum;
    }
    int inkedPixels() const {
        int n = 0;
        for (std::uint32_t p : target.pixels.pixels) n += (p >> 24) != 0;
        return n;
    }
    // The box of pixels with any ink; empty when none.
    Rect inkBox() const {
        Rect box{target.pixels.width, target.pixels.height, 0, 0};
        for (int y = 0; y < target.pixels.height; ++y)
            for (int x = 0; x < target.pixels.width; ++x)
                if (alpha(x, y)) {
                    box.left = std::min(box.left, x), box.top = std::min(box.top, y);
                    box.right = std::max(box.right, x + 1), box.bottom = std::max(box.bottom, y + 1);
                }
        return box.empty() ? Rect{} : box;
    }
    GpImage target;
    GpGraphics* graphics = nullptr;
};

// An image of the given premultiplied pixels, row after row.
inline GpImage makeImage(int width, int height, std::initializer_list<std::uint32_t> pixels) {
    GpImage image;
    image.pixels.resize(width, height);
    std::copy(pixels.begin(), pixels.end(), image.pixels.pixels.begin());
    return image;
}

}  // namespace platform::testing_graphics
