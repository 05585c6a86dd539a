// Shared helpers of the image functions. Private to src/platform/gdiplus.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gdiplus/image.h"

namespace platform::image_detail {

// A new image entered in the live-image registry (owned by the registry until
// GdipDisposeImage).
GpImage* registerImage(std::unique_ptr<GpImage> image);
// Takes an image out of the registry; nullptr when it is not live.
std::unique_ptr<GpImage> unregisterImage(GpImage* image);

// Decodes encoded bytes; Ok with a new image, or an error status. Bytes decoded before
// come from a small cache (image_cache.cpp) as a fresh copy. Without `keep` a picture
// decoded now is not entered in the cache: its caller keeps all it needs of it, and
// entering it would cost a copy of all its pixels.
GpStatus decodeImage(const std::uint8_t* data, std::size_t size, std::unique_ptr<GpImage>& out, bool keep = true);
// The decoding itself, uncached.
GpStatus decodeUncached(const std::uint8_t* data, std::size_t size, std::unique_ptr<GpImage>& out);
// How many times decodeImage has run a decoder (tests and benchmarks tell hits from
// misses by it), and forgetting every kept picture, the encoder's included.
std::size_t decodeCount();
void clearDecodeCache();

// Largest bitmap the program may make, in pixels.
inline constexpr long long kMaxPixels = 1LL << 26;
bool sizeAllowed(long long width, long long height);

// Largest picture decoded from outside bytes, in pixels, all frames of an animated GIF
// together: room for any skin or cover picture (4096 x 4096), while one bad file that
// declares a huge canvas cannot take seconds and hundreds of megabytes.
inline constexpr long long kMaxDecodedPixels = 1LL << 24;
// Does a declared width x height stay within the decoding cap? Sides up to 2^32 are
// compared without overflow; a side of 0 or below is left for the decoder to refuse.
bool exceedsDecodeCap(long long width, long long height);

// The pixel format GDI+ reports for a GIF.
inline constexpr int PixelFormat8bppIndexed = 0x00030803;

// The format decoders besides the generic one (image_gif.cpp, image_icons.cpp).
GpStatus decodeGif(const std::uint8_t* data, std::size_t size, std::unique_ptr<GpImage>& out);
// A whole, plain GIF of exactly one frame decoded without gdk-pixbuf (image_gif_still.cpp),
// with the pixels gdk-pixbuf gives it; false, and nothing made, for any other file.
bool decodeStillGif(const std::uint8_t* data, std::size_t size, std::unique_ptr<GpImage>& out);
// The same GIF through gdk-pixbuf alone (the tests compare the two).
GpStatus decodeGifThroughPixbuf(const std::uint8_t* data, std::size_t size, std::unique_ptr<GpImage>& out);
// An .ico file: its largest image, the deepest of equally large ones, the first of
// equals. Entries stored as PNG decode like DIB entries.
GpStatus decodeIconFile(const std::uint8_t* data, std::size_t size, std::unique_ptr<GpImage>& out);
// One image of an icon or cursor resource: PNG bytes, or a DIB whose height counts the
// colour and the mask rows.
GpStatus decodeIconImage(const std::uint8_t* data, std::size_t size, std::unique_ptr<GpImage>& out);

// A PNG through libpng: the picture, its resolution, and 32bppARGB or, without any
// transparency, 24bppRGB.
GpStatus decodePng(const std::uint8_t* data, std::size_t size, std::unique_ptr<GpImage>& out);

// Encoders. PNG bytes for a file, or for a picture the program hands itself and decodes
// again: the same compression, with zlib's tables sized to the picture. `decoded`, when
// given at the picture's size, receives the pixels decodePng makes of the bytes.
enum class PngUse { File, Picture };
GpStatus encodePng(const Surface& pixels, std::vector<std::uint8_t>& out, PngUse use = PngUse::File,
                   Surface* decoded = nullptr);
// PNG bytes of a picture the program hands itself. A small one's decoded form is kept
// beside its bytes (image_cache.cpp) until decodeImage first meets bytes equal to them.
GpStatus encodePictureBytes(const Surface& pixels, std::vector<std::uint8_t>& out);
GpStatus encodeBmp(const Surface& pixels, std::vector<std::uint8_t>& out);
GpStatus encodeJpeg(const Surface& pixels, int quality, std::vector<std::uint8_t>& out);

}  // namespace platform::image_detail
