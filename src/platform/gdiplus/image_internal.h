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

// Decodes encoded bytes; Ok with a new image, or an error status.
GpStatus decodeImage(const std::uint8_t* data, std::size_t size, std::unique_ptr<GpImage>& out);

// Largest picture accepted from any source, in pixels (and frames x pixels for GIFs).
inline constexpr long long kMaxPixels = 1LL << 26;
bool sizeAllowed(long long width, long long height);

// Encoders.
GpStatus encodePng(const Surface& pixels, std::vector<std::uint8_t>& out);
GpStatus encodeBmp(const Surface& pixels, std::vector<std::uint8_t>& out);
GpStatus encodeJpeg(const Surface& pixels, int quality, std::vector<std::uint8_t>& out);

}  // namespace platform::image_detail
