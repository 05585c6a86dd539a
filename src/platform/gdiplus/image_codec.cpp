// Decoding image bytes: PNG through libpng (image_png.cpp), JPEG and BMP with gdk-pixbuf. The format is taken from the signature of the
// bytes and only that format's decoder sees them. Every size and offset that a header
// declares is checked against the bytes and the decoding cap before a decoder sees it,
// so a small bad file can neither read outside the data nor make a decoder allocate
// for a picture it does not hold. GIFs are in image_gif.cpp, icons in image_icons.cpp.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>

#include "platform/gdi/blend.h"
#include "platform/gdiplus/image_pixbuf.h"

namespace platform::image_detail {

namespace {

enum class Format { Png, Jpeg, Gif, Bmp, Icon };

// The formats GDI+ decodes, recognised by their first bytes.
bool sniff(const std::uint8_t* d, std::size_t n, Format& format) {
    auto starts = [&](std::initializer_list<int> bytes) {
        if (n < bytes.size()) return false;
        std::size_t i = 0;
        for (int b : bytes) {
            if (d[i++] != b) return false;
        }
        return true;
    };
    if (starts({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) format = Format::Png;
    else if (starts({0xFF, 0xD8, 0xFF})) format = Format::Jpeg;
    else if (starts({'G', 'I', 'F', '8', '7', 'a'}) || starts({'G', 'I', 'F', '8', '9', 'a'})) format = Format::Gif;
    else if (starts({'B', 'M'})) format = Format::Bmp;
    // The directory's image count follows the signature: an icon needs both.
    else if (starts({0, 0, 1, 0}) && n >= 6) format = Format::Icon;
    else return false;
    return true;
}

std::uint32_t readBe32(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}
std::uint32_t readBe16(const std::uint8_t* p) { return (std::uint32_t(p[0]) << 8) | p[1]; }
std::uint32_t readLe16(const std::uint8_t* p) { return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8); }
std::uint32_t readLe32(const std::uint8_t* p) { return readLe16(p) | (readLe16(p + 2) << 16); }

// Does a BMP hold the whole info header it declares (the decoder reserves that size
// before reading it), all the rows an uncompressed one declares, and does its pixel data
// start inside the file? Compressed BMPs have no fixed size; only their offset is checked.
bool bmpComplete(const std::uint8_t* d, std::size_t n) {
    if (n < 18) return false;
    const std::uint64_t dataOffset = readLe32(d + 10);
    if (dataOffset >= n) return false;
    const std::uint32_t header = readLe32(d + 14);
    if (header > n - 14) return false;
    std::uint64_t width = 0, rows = 0, bits = 0;
    if (header == 12 && n >= 26) {
        width = readLe16(d + 18);
        rows = readLe16(d + 20);
        bits = readLe16(d + 24);
    } else if (header >= 40 && n >= 34) {
        const std::uint32_t compression = readLe32(d + 30);
        if (compression != 0 && compression != 3) return true;  // BI_RGB and BI_BITFIELDS only
        width = static_cast<std::uint64_t>(std::llabs(static_cast<std::int32_t>(readLe32(d + 18))));
        rows = static_cast<std::uint64_t>(std::llabs(static_cast<std::int32_t>(readLe32(d + 22))));
        bits = readLe16(d + 28);
    } else {
        return true;  // a header the decoder judges itself
    }
    if (width > 65535 || rows > 65535 || bits > 32) return true;  // refused by the size check or the decoder
    const std::uint64_t rowBytes = (width * bits + 31) / 32 * 4;
    return dataOffset + rowBytes * rows <= n;
}

// Some decoders hand out what they have of a truncated file as a whole picture, and
// some allocate for the picture before they find its data missing. A file whose own
// structure says it is cut short is refused before it reaches them.
bool structurallyComplete(Format format, const std::uint8_t* d, std::size_t n) {
    switch (format) {
    case Format::Png: {
        std::size_t pos = 8;
        while (pos + 12 <= n) {
            const std::uint64_t length = readBe32(d + pos);
            if (std::memcmp(d + pos + 4, "IEND", 4) == 0) return true;
            pos += 12 + static_cast<std::size_t>(std::min<std::uint64_t>(length, n));
        }
        return false;
    }
    case Format::Jpeg:
        for (std::size_t i = 2; i + 1 < n; ++i) {
            if (d[i] == 0xFF && d[i + 1] == 0xD9) return true;
        }
        return false;
    case Format::Bmp:
        return bmpComplete(d, n);
    default:
        return true;
    }
}

// The picture size a file declares, read before any decoder allocates for it; false
// when the header does not say (the decoder then finds the fault itself).
bool declaredSize(Format format, const std::uint8_t* d, std::size_t n, long long& w, long long& h) {
    if (format == Format::Png) {
        if (n < 24) return false;
        w = readBe32(d + 16);
        h = readBe32(d + 20);
        return true;
    }
    if (format == Format::Bmp) {
        if (n < 26) return false;
        if (readLe32(d + 14) == 12) {
            w = readLe16(d + 18);
            h = readLe16(d + 20);
        } else {
            w = static_cast<std::int32_t>(readLe32(d + 18));
            h = std::llabs(static_cast<std::int32_t>(readLe32(d + 22)));
        }
        return true;
    }
    if (format == Format::Jpeg) {
        std::size_t pos = 2;
        while (pos + 9 <= n && d[pos] == 0xFF) {
            const std::uint8_t marker = d[pos + 1];
            if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
                h = readBe16(d + pos + 5);
                w = readBe16(d + pos + 7);
                return true;
            }
            pos += 2 + readBe16(d + pos + 2);
        }
        return false;
    }
    return false;
}

struct SizeCheck {
    bool tooLarge = false;
};

void onSizePrepared(GdkPixbufLoader* loader, int width, int height, gpointer data) {
    if (exceedsDecodeCap(width, height)) {
        static_cast<SizeCheck*>(data)->tooLarge = true;
        gdkPixbuf()->loaderSetSize(loader, 1, 1);
    }
}

float dpiOption(const GdkPixbuf* pixbuf, const char* key) {
    const char* text = gdkPixbuf()->getOption(const_cast<GdkPixbuf*>(pixbuf), key);
    if (!text) return 96.0f;
    const int value = std::atoi(text);
    return value > 0 && value < 100000 ? static_cast<float>(value) : 96.0f;
}

}  // namespace

bool sizeAllowed(long long width, long long height) {
    return width >= 1 && height >= 1 && width <= 65535 && height <= 65535 && width * height <= kMaxPixels;
}

bool exceedsDecodeCap(long long width, long long height) {
    if (width > 65535 || height > 65535) return true;
    if (width <= 0 || height <= 0) return false;
    return width * height > kMaxDecodedPixels;
}

Surface toSurface(const GdkPixbuf* pixbuf) {
    const GdkPixbufFunctions& px = *gdkPixbuf();
    const int w = px.getWidth(pixbuf), h = px.getHeight(pixbuf);
    const int channels = px.getNChannels(pixbuf);
    const int stride = px.getRowstride(pixbuf);
    const bool alpha = px.getHasAlpha(pixbuf);
    const guint8* bytes = px.readPixels(pixbuf);
    Surface surface(w, h);
    for (int y = 0; y < h; ++y) {
        const guint8* p = bytes + static_cast<std::size_t>(y) * stride;
        std::uint32_t* out = surface.row(y);
        for (int x = 0; x < w; ++x, p += channels) {
            const std::uint32_t a = alpha ? p[3] : 255;
            out[x] = premultiply((a << 24) | (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2]);
        }
    }
    return surface;
}

LoaderPtr runLoader(const char* loaderName, const std::uint8_t* data, std::size_t size, GpStatus& status) {
    // Without the library the format is one we cannot decode, as without its loader.
    const GdkPixbufFunctions* px = gdkPixbuf();
    GError* error = nullptr;
    LoaderPtr loader(px != nullptr ? px->loaderNewWithType(loaderName, &error) : nullptr);
    g_clear_error(&error);
    if (!loader) {
        status = GpStatus::UnknownImageFormat;
        return nullptr;
    }
    SizeCheck sizeCheck;
    g_signal_connect(loader.get(), "size-prepared", G_CALLBACK(onSizePrepared), &sizeCheck);
    const bool written = px->loaderWrite(loader.get(), data, size, &error);
    g_clear_error(&error);
    // Closed in every case, so the loader finishes (and reports truncated data).
    const bool closed = px->loaderClose(loader.get(), &error);
    g_clear_error(&error);
    status = sizeCheck.tooLarge ? GpStatus::OutOfMemory : GpStatus::InvalidParameter;
    if (sizeCheck.tooLarge || !written || !closed) return nullptr;
    GdkPixbuf* pixbuf = px->loaderGetPixbuf(loader.get());
    if (!pixbuf || !sizeAllowed(px->getWidth(pixbuf), px->getHeight(pixbuf))) return nullptr;
    if (px->getBitsPerSample(pixbuf) != 8 || px->getNChannels(pixbuf) < 3) {
        status = GpStatus::UnknownImageFormat;
        return nullptr;
    }
    status = GpStatus::Ok;
    return loader;
}

std::unique_ptr<GpImage> stillImage(const GdkPixbuf* pixbuf, const Guid& rawFormat, int pixelFormat) {
    auto image = std::make_unique<GpImage>();
    image->rawFormat = rawFormat;
    image->pixelFormat = pixelFormat != 0                   ? pixelFormat
                         : gdkPixbuf()->getHasAlpha(pixbuf) ? PixelFormat32bppARGB
                                                            : PixelFormat24bppRGB;
    image->dpiX = dpiOption(pixbuf, "x-dpi");
    image->dpiY = dpiOption(pixbuf, "y-dpi");
    image->pixels = toSurface(pixbuf);
    return image;
}

GpStatus decodeStill(const char* loaderName, const Guid& rawFormat, const std::uint8_t* data, std::size_t size,
                     std::unique_ptr<GpImage>& out, int pixelFormat) {
    GpStatus status = GpStatus::Ok;
    LoaderPtr loader = runLoader(loaderName, data, size, status);
    if (!loader) return status;
    out = stillImage(loaderPicture(loader), rawFormat, pixelFormat);
    return GpStatus::Ok;
}

GpStatus decodeUncached(const std::uint8_t* data, std::size_t size, std::unique_ptr<GpImage>& out) {
    out.reset();
    if (!data || size == 0) return GpStatus::InvalidParameter;
    Format format{};
    if (!sniff(data, size, format)) return GpStatus::UnknownImageFormat;
    if (format == Format::Gif) return decodeGif(data, size, out);
    if (format == Format::Icon) return decodeIconFile(data, size, out);
    if (!structurallyComplete(format, data, size)) return GpStatus::InvalidParameter;
    long long declaredWidth = 0, declaredHeight = 0;
    if (declaredSize(format, data, size, declaredWidth, declaredHeight) &&
        exceedsDecodeCap(declaredWidth, declaredHeight))
        return GpStatus::OutOfMemory;
    switch (format) {
    case Format::Png: return decodePng(data, size, out);
    case Format::Jpeg: return decodeStill("jpeg", ImageFormatJPEG, data, size, out);
    default: return decodeStill("bmp", ImageFormatBMP, data, size, out);
    }
}

}  // namespace platform::image_detail
