// Small images built in code for the drawing-layer tests: plain fills, single pixels,
// strips with key-colour separator columns, nine-grid marker images, and hand-made GIF
// and ICO files, encoded to bytes.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "platform/gdi/gdi.h"
#include "platform/gdiplus/gdiplus.h"
#include "ui/draw/Canvas.h"
#include "ui/draw/DrawHelpers.h"
#include "ui/draw/GdiImage.h"
#include "ui/draw/ImageEncoding.h"

namespace sonivex::fixtures {

// A live 32-bit ARGB bitmap, disposed with the object.
class Bitmap {
public:
    Bitmap(int width, int height, std::uint32_t argb = 0) {
        platform::GdipCreateBitmapFromScan0(width, height, 0, platform::PixelFormat32bppARGB, nullptr, &image_);
        if (argb != 0) fill(0, 0, width, height, argb);
    }
    ~Bitmap() {
        if (image_ != nullptr) platform::GdipDisposeImage(image_);
    }
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;

    platform::GpBitmap* get() const { return image_; }
    void set(int x, int y, std::uint32_t argb) { platform::GdipBitmapSetPixel(image_, x, y, platform::Argb(argb)); }
    void fill(int x, int y, int w, int h, std::uint32_t argb) {
        for (int row = y; row < y + h; ++row)
            for (int column = x; column < x + w; ++column) set(column, row, argb);
    }
    std::string png() const { return imageToBytes(image_); }

private:
    platform::GpBitmap* image_ = nullptr;
};

// A memory DC with a transparent DIB and a canvas begun on it, for pixel checks.
class DcTarget {
public:
    DcTarget(int width, int height) : dc_(createMemoryDibDc({0, 0, width, height})) {
        surface_ = platform::GetDCSurface(dc_, &origin_);
        canvas_.beginOnDc(dc_);
    }
    ~DcTarget() {
        canvas_.end();
        platform::DeleteDC(dc_);
    }
    DcTarget(const DcTarget&) = delete;
    DcTarget& operator=(const DcTarget&) = delete;

    Canvas& canvas() { return canvas_; }
    platform::Hdc dc() const { return dc_; }
    // The premultiplied pixel; 0 outside.
    std::uint32_t at(int x, int y) const {
        return surface_ != nullptr ? surface_->at(origin_.x + x, origin_.y + y) : 0;
    }
    void clear() {
        if (surface_ != nullptr) surface_->fill(0);
    }

private:
    platform::Hdc dc_;
    platform::Surface* surface_ = nullptr;
    platform::Point origin_;
    Canvas canvas_;
};

inline std::string solidPng(int width, int height, std::uint32_t argb) { return Bitmap(width, height, argb).png(); }

// A strip of frames separated by full-height columns of the key colour.
inline std::string stripPng(int width, int height, std::initializer_list<int> separators,
                            std::uint32_t keyArgb = 0xFFFF00FF, std::uint32_t fill = 0xFF336699) {
    Bitmap strip(width, height, fill);
    for (int x : separators) strip.fill(x, 0, 1, height, keyArgb);
    return strip.png();
}

// A nine-grid image with marker pixels in row 1 at xs and in column 1 at ys.
inline std::string markerPng(int width, int height, std::initializer_list<int> xs, std::initializer_list<int> ys,
                             std::uint32_t markerArgb = 0xFFFF00FF) {
    Bitmap image(width, height, 0xFF808080);
    for (int x : xs) image.set(x, 1, markerArgb);
    for (int y : ys) image.set(1, y, markerArgb);
    return image.png();
}

// Un-premultiplied pixel of decoded bytes; 0 when they do not decode.
inline std::uint32_t pixelOf(const std::string& bytes, int x, int y) {
    GdiImage image;
    image.loadFromBytes(bytes);
    platform::Argb pixel;
    if (image.handle() == nullptr ||
        platform::GdipBitmapGetPixel(image.handle(), x, y, &pixel) != platform::GpStatus::Ok)
        return 0;
    return pixel.value;
}

struct DecodedSize {
    int width = 0;
    int height = 0;
};
inline DecodedSize sizeOf(const std::string& bytes) {
    GdiImage image;
    image.loadFromBytes(bytes);
    return {image.width(), image.height()};
}

inline void put16(std::string& out, unsigned v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
inline void put32(std::string& out, unsigned v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// A 1 x 1 GIF: one white-or-black palette, one frame.
inline std::string gif1x1() {
    static const unsigned char bytes[] = {
        'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0,    // screen, 2-colour table
        0xFF, 0xFF, 0xFF, 0, 0, 0,                                // palette
        ',', 0, 0, 0, 0, 1, 0, 1, 0, 0,                           // image descriptor
        2, 2, 0x44, 0x01, 0,                                      // LZW min size 2, data
        ';'};
    return std::string(reinterpret_cast<const char*>(bytes), sizeof(bytes));
}

// A 2 x 2 ICO with one 32-bit DIB image: opaque red pixels.
inline std::string ico2x2() {
    std::string dib;
    put32(dib, 40);
    put32(dib, 2);
    put32(dib, 4);  // XOR and AND halves
    put16(dib, 1);
    put16(dib, 32);
    for (int i = 0; i < 6; ++i) put32(dib, 0);
    for (int i = 0; i < 4; ++i) put32(dib, 0xFFFF0000);  // BGRA little-endian: red, opaque
    for (int i = 0; i < 2; ++i) put32(dib, 0);          // AND mask rows, padded to 4 bytes
    std::string ico;
    put16(ico, 0);
    put16(ico, 1);  // icon
    put16(ico, 1);  // one image
    ico.push_back(2);
    ico.push_back(2);
    ico.push_back(0);
    ico.push_back(0);
    put16(ico, 1);
    put16(ico, 32);
    put32(ico, static_cast<unsigned>(dib.size()));
    put32(ico, 22);
    return ico + dib;
}

}  // namespace sonivex::fixtures
