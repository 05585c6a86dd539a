// gdk-pixbuf behind the decoders: a format's own loader run over the bytes, and what it
// makes turned into our surfaces. Private to src/platform/gdiplus.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/gdiplus/image_internal.h"

namespace platform::image_detail {

struct LoaderDeleter {
    void operator()(GdkPixbufLoader* loader) const { g_object_unref(loader); }
};
using LoaderPtr = std::unique_ptr<GdkPixbufLoader, LoaderDeleter>;

// Runs the named loader ("png", "gif", ...) over all of the bytes and closes it; null
// with an error status when the loader fails or its picture is over the decoding cap.
LoaderPtr runLoader(const char* loaderName, const std::uint8_t* data, std::size_t size, GpStatus& status);

// gdk-pixbuf RGB(A) rows -> premultiplied surface.
Surface toSurface(const GdkPixbuf* pixbuf);

// The loader's picture as an image: pixels, resolution and pixel format (32bppARGB, or
// 24bppRGB for pictures without alpha, unless `pixelFormat` is given).
std::unique_ptr<GpImage> stillImage(const GdkPixbuf* pixbuf, const Guid& rawFormat, int pixelFormat = 0);

// A still picture through the named loader, as stillImage makes it.
GpStatus decodeStill(const char* loaderName, const Guid& rawFormat, const std::uint8_t* data, std::size_t size,
                     std::unique_ptr<GpImage>& out, int pixelFormat = 0);

}  // namespace platform::image_detail
