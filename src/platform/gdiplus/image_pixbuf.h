// gdk-pixbuf behind the decoders: a format's own loader run over the bytes, and what it
// makes turned into our surfaces. The library is loaded with the first loader run
// (PixbufLibrary.h); without it every format here is one we cannot decode. Private to
// src/platform/gdiplus.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/gdiplus/PixbufLibrary.h"
#include "platform/gdiplus/image_internal.h"

namespace platform::image_detail {

struct LoaderDeleter {
    void operator()(GdkPixbufLoader* loader) const { g_object_unref(loader); }
};
using LoaderPtr = std::unique_ptr<GdkPixbufLoader, LoaderDeleter>;

// Runs the named loader ("png", "gif", ...) over all of the bytes and closes it; null
// with an error status when the loader fails or its picture is over the decoding cap, and
// UnknownImageFormat when gdk-pixbuf cannot be loaded.
LoaderPtr runLoader(const char* loaderName, const std::uint8_t* data, std::size_t size, GpStatus& status);

// The picture of a loader runLoader gave (so the library is loaded).
inline GdkPixbuf* loaderPicture(const LoaderPtr& loader) { return gdkPixbuf()->loaderGetPixbuf(loader.get()); }

// gdk-pixbuf RGB(A) rows -> premultiplied surface.
Surface toSurface(const GdkPixbuf* pixbuf);

// The loader's picture as an image: pixels, resolution and pixel format (32bppARGB, or
// 24bppRGB for pictures without alpha, unless `pixelFormat` is given).
std::unique_ptr<GpImage> stillImage(const GdkPixbuf* pixbuf, const Guid& rawFormat, int pixelFormat = 0);

// A still picture through the named loader, as stillImage makes it.
GpStatus decodeStill(const char* loaderName, const Guid& rawFormat, const std::uint8_t* data, std::size_t size,
                     std::unique_ptr<GpImage>& out, int pixelFormat = 0);

}  // namespace platform::image_detail
