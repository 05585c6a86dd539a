// The GDI+ image object of our stand-in, shared by the image functions (decoding,
// encoding, pixels, attributes) and the graphics functions that draw images.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gdi/Surface.h"
#include "platform/types.h"

namespace platform {

enum class GpStatus : int {
    Ok = 0,
    GenericError = 1,
    InvalidParameter = 2,
    OutOfMemory = 3,
    ObjectBusy = 4,
    InsufficientBuffer = 5,
    NotImplemented = 6,
    Win32Error = 7,
    WrongState = 8,
    Aborted = 9,
    FileNotFound = 10,
    ValueOverflow = 11,
    AccessDenied = 12,
    UnknownImageFormat = 13,
    FontFamilyNotFound = 14,
    FontStyleNotFound = 15,
    NotTrueTypeFont = 16,
    UnsupportedGdiplusVersion = 17,
    GdiplusNotInitialized = 18,
    PropertyNotFound = 19,
    PropertyNotSupported = 20,
};

struct Guid {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::array<std::uint8_t, 8> data4{};
    friend bool operator==(const Guid&, const Guid&) = default;
};

// Pixel formats the program uses.
inline constexpr int PixelFormat24bppRGB = 0x00021808;
inline constexpr int PixelFormat32bppRGB = 0x00022009;
inline constexpr int PixelFormat32bppARGB = 0x0026200A;
inline constexpr int PixelFormat32bppPARGB = 0x000E200B;

// One decoded picture. Pixels are kept premultiplied so that Cairo draws them as they
// are; reads of single pixels give them back un-premultiplied, as GDI+ does for
// 32bppARGB. An animated GIF keeps every frame, composited, with its delay.
struct GpImage {
    Surface pixels;                     // the current frame
    Guid rawFormat;                     // ImageFormatPNG, ImageFormatGIF, ... or MemoryBMP
    int pixelFormat = PixelFormat32bppARGB;
    std::vector<Surface> frames;        // all frames of a multi-frame image (empty: one frame)
    std::vector<int> frameDelays;       // in 1/100 s, as the GIF property item holds them
    int currentFrame = 0;
    int loopCount = 0;                  // GIF: 0 = for ever
    float dpiX = 96.0f;                 // resolution stored in the file, 96 when none
    float dpiY = 96.0f;

    int width() const { return pixels.width; }
    int height() const { return pixels.height; }
};

using GpBitmap = GpImage;

}  // namespace platform
