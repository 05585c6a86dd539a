// Small image files built in memory for the image tests: GIFs with several frames,
// 32-bit icons, and helpers around encoded bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gdiplus/image.h"

namespace platform::testing_images {

using Bytes = std::vector<std::uint8_t>;

inline void putLe(Bytes& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

struct GifFrame {
    int x = 0, y = 0, w = 0, h = 0;
    std::vector<std::uint8_t> indices;  // w * h palette indices (0..3)
    int delay = 0;                      // 1/100 s
    int disposal = 1;                   // 1: leave in place
    int transparent = -1;               // palette index shown as transparent, or -1
};

// LZW data in which every pixel follows a clear code, so the code table never grows and
// codes stay 3 bits wide (minimum code size 2: clear 4, end 5).
inline Bytes gifPixelData(const std::vector<std::uint8_t>& indices) {
    Bytes packed;
    std::uint32_t bits = 0;
    int count = 0;
    auto emit = [&](std::uint32_t code) {
        bits |= code << count;
        count += 3;
        while (count >= 8) {
            packed.push_back(static_cast<std::uint8_t>(bits & 0xFF));
            bits >>= 8;
            count -= 8;
        }
    };
    for (std::uint8_t index : indices) {
        emit(4);
        emit(index);
    }
    emit(5);
    if (count > 0) packed.push_back(static_cast<std::uint8_t>(bits & 0xFF));
    Bytes blocks;
    for (std::size_t i = 0; i < packed.size(); i += 255) {
        std::size_t n = std::min<std::size_t>(255, packed.size() - i);
        blocks.push_back(static_cast<std::uint8_t>(n));
        blocks.insert(blocks.end(), packed.begin() + static_cast<std::ptrdiff_t>(i),
                      packed.begin() + static_cast<std::ptrdiff_t>(i + n));
    }
    blocks.push_back(0);
    return blocks;
}

// A GIF89a with a 4-colour palette (RGB triples), a loop count and the frames given.
inline Bytes makeGif(int w, int h, const std::uint32_t palette[4], const std::vector<GifFrame>& frames, int loops = 0) {
    Bytes out = {'G', 'I', 'F', '8', '9', 'a'};
    putLe(out, static_cast<std::uint32_t>(w), 2);
    putLe(out, static_cast<std::uint32_t>(h), 2);
    out.insert(out.end(), {0x91, 0, 0});
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<std::uint8_t>(palette[i] >> 16));
        out.push_back(static_cast<std::uint8_t>(palette[i] >> 8));
        out.push_back(static_cast<std::uint8_t>(palette[i]));
    }
    const char* app = "NETSCAPE2.0";
    out.insert(out.end(), {0x21, 0xFF, 11});
    out.insert(out.end(), app, app + 11);
    out.insert(out.end(), {3, 1});
    putLe(out, static_cast<std::uint32_t>(loops), 2);
    out.push_back(0);
    for (const GifFrame& f : frames) {
        out.insert(out.end(), {0x21, 0xF9, 4});
        out.push_back(static_cast<std::uint8_t>((f.disposal << 2) | (f.transparent >= 0 ? 1 : 0)));
        putLe(out, static_cast<std::uint32_t>(f.delay), 2);
        out.push_back(static_cast<std::uint8_t>(f.transparent >= 0 ? f.transparent : 0));
        out.push_back(0);
        out.push_back(0x2C);
        putLe(out, static_cast<std::uint32_t>(f.x), 2);
        putLe(out, static_cast<std::uint32_t>(f.y), 2);
        putLe(out, static_cast<std::uint32_t>(f.w), 2);
        putLe(out, static_cast<std::uint32_t>(f.h), 2);
        out.push_back(0);
        out.push_back(2);
        Bytes data = gifPixelData(f.indices);
        out.insert(out.end(), data.begin(), data.end());
    }
    out.push_back(0x3B);
    return out;
}

// The image of one icon entry as a 32-bit DIB: header (height counting the mask rows),
// rows bottom up, then an empty AND mask. Straight ARGB pixels, top row first.
inline Bytes iconDib(int w, int h, const std::vector<std::uint32_t>& argb) {
    const std::uint32_t maskRow = static_cast<std::uint32_t>((w + 31) / 32 * 4);
    Bytes out;
    putLe(out, 40, 4);
    putLe(out, static_cast<std::uint32_t>(w), 4);
    putLe(out, static_cast<std::uint32_t>(h * 2), 4);
    putLe(out, 1, 2);
    putLe(out, 32, 2);
    for (int i = 0; i < 6; ++i) putLe(out, 0, 4);
    for (int y = h - 1; y >= 0; --y)
        for (int x = 0; x < w; ++x) putLe(out, argb[static_cast<std::size_t>(y * w + x)], 4);
    out.insert(out.end(), maskRow * static_cast<std::uint32_t>(h), 0);
    return out;
}

// One entry of an icon or cursor file: its size and the image bytes (a DIB or PNG).
struct IconEntry {
    int w = 0, h = 0;
    Bytes image;
    int hotX = 0, hotY = 0;  // cursors only
};

// An icon (type 1) or cursor (type 2) file: the directory, then the images in order.
inline Bytes makeIconFile(const std::vector<IconEntry>& entries, int type = 1) {
    Bytes out = {0, 0};
    putLe(out, static_cast<std::uint32_t>(type), 2);
    putLe(out, static_cast<std::uint32_t>(entries.size()), 2);
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * entries.size());
    for (const IconEntry& e : entries) {
        out.push_back(static_cast<std::uint8_t>(e.w < 256 ? e.w : 0));
        out.push_back(static_cast<std::uint8_t>(e.h < 256 ? e.h : 0));
        out.insert(out.end(), {0, 0});
        putLe(out, static_cast<std::uint32_t>(type == 2 ? e.hotX : 1), 2);
        putLe(out, static_cast<std::uint32_t>(type == 2 ? e.hotY : 32), 2);
        putLe(out, static_cast<std::uint32_t>(e.image.size()), 4);
        putLe(out, offset, 4);
        offset += static_cast<std::uint32_t>(e.image.size());
    }
    for (const IconEntry& e : entries) out.insert(out.end(), e.image.begin(), e.image.end());
    return out;
}

// A .ico holding one 32-bit image (straight ARGB pixels, top row first).
inline Bytes makeIcon(int w, int h, const std::vector<std::uint32_t>& argb) {
    return makeIconFile({IconEntry{w, h, iconDib(w, h, argb)}});
}

inline std::uint32_t crc32(const std::uint8_t* data, std::size_t n) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Saves a bitmap with the encoder of that format: the encoder's status, or FileNotFound
// where no encoder has that format.
inline GpStatus saveAs(GpImage* image, const Guid& format, Bytes& out) {
    UINT count = 0, size = 0;
    GdipGetImageEncodersSize(&count, &size);
    std::vector<std::uint8_t> buffer(size);
    auto* codecs = reinterpret_cast<ImageCodecInfo*>(buffer.data());
    GdipGetImageEncoders(count, size, codecs);
    for (UINT i = 0; i < count; ++i)
        if (codecs[i].FormatID == format) return GdipSaveImageToBytes(image, &codecs[i].Clsid, nullptr, out);
    return GpStatus::FileNotFound;
}

// Encodes a bitmap with the encoder of that format; empty bytes on failure.
inline Bytes encode(GpImage* image, const Guid& format) {
    Bytes out;
    return saveAs(image, format, out) == GpStatus::Ok ? out : Bytes{};
}

// A PNG that is only its header: signature, IHDR declaring w x h (8-bit RGBA), IEND;
// 45 bytes, every checksum right.
inline Bytes pngHeaderOnly(std::uint32_t w, std::uint32_t h) {
    Bytes out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    auto chunk = [&](const char* type, const Bytes& data) {
        for (int i = 3; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(data.size() >> (8 * i)));
        const std::size_t start = out.size();
        out.insert(out.end(), type, type + 4);
        out.insert(out.end(), data.begin(), data.end());
        const std::uint32_t crc = crc32(out.data() + start, out.size() - start);
        for (int i = 3; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(crc >> (8 * i)));
    };
    Bytes header;
    for (std::uint32_t v : {w, h})
        for (int i = 3; i >= 0; --i) header.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    header.insert(header.end(), {8, 6, 0, 0, 0});
    chunk("IHDR", header);
    chunk("IEND", {});
    return out;
}

inline GpBitmap* decode(const Bytes& bytes, GpStatus* status = nullptr) {
    GpBitmap* bitmap = nullptr;
    GpStatus s = GdipCreateBitmapFromBytes(bytes.data(), bytes.size(), &bitmap);
    if (status) *status = s;
    return bitmap;
}

inline Argb pixel(GpBitmap* bitmap, int x, int y) {
    Argb colour;
    GdipBitmapGetPixel(bitmap, x, y, &colour);
    return colour;
}

}  // namespace platform::testing_images
