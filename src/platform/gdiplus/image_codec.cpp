// Decoding image bytes with gdk-pixbuf. The format is taken from the signature of the
// bytes and only that format's decoder sees them; an animated GIF is stepped frame by
// frame through its animation, so every frame comes out composited as it is shown.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/gdi/blend.h"
#include "platform/gdiplus/image_internal.h"

namespace platform::image_detail {

namespace {

inline constexpr int PixelFormat8bppIndexed = 0x00030803;

struct FormatInfo {
    const char* loader;  // gdk-pixbuf loader name
    const Guid* rawFormat;
};

// The formats GDI+ decodes, recognised by their first bytes.
bool sniff(const std::uint8_t* d, std::size_t n, FormatInfo& info) {
    auto starts = [&](std::initializer_list<int> bytes) {
        if (n < bytes.size()) return false;
        std::size_t i = 0;
        for (int b : bytes) {
            if (d[i++] != b) return false;
        }
        return true;
    };
    if (starts({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) info = {"png", &ImageFormatPNG};
    else if (starts({0xFF, 0xD8, 0xFF})) info = {"jpeg", &ImageFormatJPEG};
    else if (starts({'G', 'I', 'F', '8', '7', 'a'}) || starts({'G', 'I', 'F', '8', '9', 'a'})) info = {"gif", &ImageFormatGIF};
    else if (starts({'B', 'M'})) info = {"bmp", &ImageFormatBMP};
    else if (starts({0, 0, 1, 0})) info = {"ico", &ImageFormatIcon};
    else return false;
    return true;
}

std::uint32_t readBe32(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

std::uint32_t readLe32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

// Does an icon's DIB (header, colour table, colour bits and, below 32 bits, the AND mask)
// fit in n bytes? An icon's height counts both the colour and the mask rows.
bool dibComplete(const std::uint8_t* dib, std::uint64_t n) {
    if (n >= 8 && dib[0] == 0x89 && dib[1] == 'P') return true;  // PNG images end where the file says
    if (n < 40) return false;
    const std::uint64_t header = readLe32(dib);
    const std::int64_t width = static_cast<std::int32_t>(readLe32(dib + 4));
    const std::int64_t height = static_cast<std::int32_t>(readLe32(dib + 8)) / 2;
    const std::uint64_t bits = dib[14] | (dib[15] << 8);
    if (header < 40 || width <= 0 || height <= 0 || bits == 0 || bits > 32) return false;
    std::uint64_t colours = readLe32(dib + 32);
    if (colours == 0 && bits <= 8) colours = 1ull << bits;
    if (readLe32(dib + 16) == 3) colours += 3;  // BI_BITFIELDS masks
    const std::uint64_t rows = static_cast<std::uint64_t>(height);
    const std::uint64_t colourRow = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
    const std::uint64_t maskRow = (static_cast<std::uint64_t>(width) + 31) / 32 * 4;
    std::uint64_t needed = header + colours * 4 + colourRow * rows;
    if (bits < 32) needed += maskRow * rows;
    return needed <= n;
}

// Some decoders hand out what they have of a truncated file as a whole picture. A file
// whose own structure says it is cut short is refused before it reaches them.
bool structurallyComplete(const FormatInfo& info, const std::uint8_t* d, std::size_t n) {
    if (info.rawFormat == &ImageFormatPNG) {
        std::size_t pos = 8;
        while (pos + 12 <= n) {
            std::uint64_t length = readBe32(d + pos);
            if (std::memcmp(d + pos + 4, "IEND", 4) == 0) return true;
            pos += 12 + static_cast<std::size_t>(std::min<std::uint64_t>(length, n));
        }
        return false;
    }
    if (info.rawFormat == &ImageFormatIcon) {
        std::size_t count = d[4] | (d[5] << 8);
        std::size_t directoryEnd = 6 + 16 * count;
        if (count == 0 || directoryEnd > n) return false;
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint8_t* entry = d + 6 + 16 * i;
            std::uint64_t bytes = readLe32(entry + 8), offset = readLe32(entry + 12);
            if (offset < directoryEnd || offset + bytes > n || !dibComplete(d + offset, bytes)) return false;
        }
        return true;
    }
    if (info.rawFormat == &ImageFormatJPEG) {
        for (std::size_t i = 2; i + 1 < n; ++i) {
            if (d[i] == 0xFF && d[i + 1] == 0xD9) return true;
        }
        return false;
    }
    return true;
}

std::uint32_t readBe16(const std::uint8_t* p) { return (std::uint32_t(p[0]) << 8) | p[1]; }
std::uint32_t readLe16(const std::uint8_t* p) { return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8); }

// The picture size a file declares, read before any decoder allocates for it; false
// when the header does not say (the decoder then finds the fault itself).
bool declaredSize(const FormatInfo& info, const std::uint8_t* d, std::size_t n, long long& w, long long& h) {
    if (info.rawFormat == &ImageFormatPNG) {
        if (n < 24) return false;
        w = readBe32(d + 16);
        h = readBe32(d + 20);
        return true;
    }
    if (info.rawFormat == &ImageFormatGIF) {
        if (n < 10) return false;
        w = readLe16(d + 6);
        h = readLe16(d + 8);
        return true;
    }
    if (info.rawFormat == &ImageFormatBMP) {
        if (n < 26) return false;
        if (readLe32(d + 14) == 12) {
            w = readLe16(d + 18);
            h = readLe16(d + 20);
        } else {
            w = static_cast<std::int32_t>(readLe32(d + 18));
            h = static_cast<std::int32_t>(readLe32(d + 22));
            if (h < 0) h = -h;
        }
        return true;
    }
    if (info.rawFormat == &ImageFormatIcon) {
        // The largest image that any entry holds, by the header inside the entry.
        w = h = 1;
        std::size_t count = readLe16(d + 4);
        for (std::size_t i = 0; i < count && 6 + 16 * (i + 1) <= n; ++i) {
            std::uint64_t offset = readLe32(d + 6 + 16 * i + 12);
            if (offset + 24 > n) continue;
            const std::uint8_t* image = d + offset;
            bool png = image[0] == 0x89 && image[1] == 'P';
            long long iw = png ? readBe32(image + 16) : static_cast<std::int32_t>(readLe32(image + 4));
            long long ih = png ? readBe32(image + 20) : static_cast<std::int32_t>(readLe32(image + 8)) / 2;
            if (ih < 0) ih = -ih;
            w = std::max(w, iw);
            h = std::max(h, ih);
        }
        return true;
    }
    if (info.rawFormat == &ImageFormatJPEG) {
        std::size_t pos = 2;
        while (pos + 9 <= n && d[pos] == 0xFF) {
            std::uint8_t marker = d[pos + 1];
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

// Frame count, delays (1/100 s) and loop count read from the GIF's own blocks; the
// decoder gives the pictures, but not how many frames there are.
struct GifFacts {
    int frames = 0;
    std::vector<int> delays;
    int loopCount = 0;
    long long largestFrame = 0;  // pixels of the largest frame rectangle
};

GifFacts readGifFacts(const std::uint8_t* d, std::size_t n) {
    GifFacts facts;
    std::size_t pos = 13;
    if (n < pos) return facts;
    auto colourTable = [](std::uint8_t packed) -> std::size_t {
        return (packed & 0x80) ? 3u * (1u << ((packed & 7) + 1)) : 0u;
    };
    pos += colourTable(d[10]);
    // Skips data sub-blocks; false when the data ends inside them.
    auto skipSubBlocks = [&]() {
        while (pos < n) {
            std::size_t len = d[pos++];
            if (len == 0) return true;
            pos += len;
        }
        return false;
    };
    int pendingDelay = 0;
    while (pos < n && facts.frames < 100000) {
        std::uint8_t kind = d[pos++];
        if (kind == 0x3B) break;
        if (kind == 0x21) {
            if (pos >= n) break;
            std::uint8_t label = d[pos++];
            if (label == 0xF9 && pos + 5 < n && d[pos] >= 4) pendingDelay = d[pos + 2] | (d[pos + 3] << 8);
            if (label == 0xFF && pos + 16 < n && d[pos] == 11 && std::memcmp(d + pos + 1, "NETSCAPE2.0", 11) == 0 &&
                d[pos + 12] >= 3 && d[pos + 13] == 1)
                facts.loopCount = d[pos + 14] | (d[pos + 15] << 8);
            if (!skipSubBlocks()) break;
        } else if (kind == 0x2C) {
            if (pos + 9 > n) break;
            std::uint8_t packed = d[pos + 8];
            facts.largestFrame = std::max<long long>(facts.largestFrame,
                                                     static_cast<long long>(readLe16(d + pos + 4)) * readLe16(d + pos + 6));
            pos += 9 + colourTable(packed) + 1;  // descriptor, local table, LZW code size
            if (!skipSubBlocks()) break;
            ++facts.frames;
            facts.delays.push_back(pendingDelay);
            pendingDelay = 0;
        } else {
            break;  // not a block GIF knows: the rest is not read
        }
    }
    return facts;
}

// gdk-pixbuf RGB(A) rows -> premultiplied surface.
Surface toSurface(const GdkPixbuf* pixbuf) {
    const int w = gdk_pixbuf_get_width(pixbuf), h = gdk_pixbuf_get_height(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
    const guint8* bytes = gdk_pixbuf_read_pixels(pixbuf);
    Surface surface(w, h);
    for (int y = 0; y < h; ++y) {
        const guint8* p = bytes + static_cast<std::size_t>(y) * stride;
        std::uint32_t* out = surface.row(y);
        for (int x = 0; x < w; ++x, p += channels) {
            std::uint32_t a = alpha ? p[3] : 255;
            out[x] = premultiply((a << 24) | (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2]);
        }
    }
    return surface;
}

struct LoaderDeleter {
    void operator()(GdkPixbufLoader* loader) const { g_object_unref(loader); }
};
using LoaderPtr = std::unique_ptr<GdkPixbufLoader, LoaderDeleter>;

struct SizeCheck {
    bool tooLarge = false;
};

void onSizePrepared(GdkPixbufLoader* loader, int width, int height, gpointer data) {
    if (!sizeAllowed(width, height)) {
        static_cast<SizeCheck*>(data)->tooLarge = true;
        gdk_pixbuf_loader_set_size(loader, 1, 1);
    }
}

float dpiOption(const GdkPixbuf* pixbuf, const char* key) {
    const char* text = gdk_pixbuf_get_option(const_cast<GdkPixbuf*>(pixbuf), key);
    if (!text) return 96.0f;
    int value = std::atoi(text);
    return value > 0 && value < 100000 ? static_cast<float>(value) : 96.0f;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
// Steps the animation by each frame's own delay and keeps every composited frame.
GpStatus readFrames(GdkPixbufAnimation* animation, const GifFacts& facts, GpImage& image) {
    const long long area = static_cast<long long>(gdk_pixbuf_animation_get_width(animation)) *
                           gdk_pixbuf_animation_get_height(animation);
    if (area * facts.frames > kMaxPixels) return GpStatus::OutOfMemory;
    GTimeVal now{0, 0};
    GdkPixbufAnimationIter* iter = gdk_pixbuf_animation_get_iter(animation, &now);
    for (int i = 0; i < facts.frames; ++i) {
        GdkPixbuf* frame = gdk_pixbuf_animation_iter_get_pixbuf(iter);
        if (!frame) break;
        image.frames.push_back(toSurface(frame));
        int delay = gdk_pixbuf_animation_iter_get_delay_time(iter);
        if (delay < 0) break;
        long long micros = now.tv_usec + static_cast<long long>(delay) * 1000;
        now.tv_sec += static_cast<glong>(micros / 1000000);
        now.tv_usec = static_cast<glong>(micros % 1000000);
        gdk_pixbuf_animation_iter_advance(iter, &now);
    }
    g_object_unref(iter);
    if (image.frames.empty()) return GpStatus::InvalidParameter;
    image.frameDelays = facts.delays;
    image.frameDelays.resize(image.frames.size(), 0);
    image.pixels = image.frames.front();
    return GpStatus::Ok;
}
#pragma GCC diagnostic pop

int pixelFormatFor(const FormatInfo& info, const GdkPixbuf* pixbuf) {
    if (info.rawFormat == &ImageFormatGIF) return PixelFormat8bppIndexed;
    if (info.rawFormat == &ImageFormatIcon) return PixelFormat32bppARGB;
    return gdk_pixbuf_get_has_alpha(pixbuf) ? PixelFormat32bppARGB : PixelFormat24bppRGB;
}

}  // namespace

bool sizeAllowed(long long width, long long height) {
    return width >= 1 && height >= 1 && width <= 65535 && height <= 65535 && width * height <= kMaxPixels;
}

namespace {

// Runs the format's own decoder over all of the bytes; nullptr when it fails.
GdkPixbufLoader* runLoader(const FormatInfo& info, const std::uint8_t* data, std::size_t size, GpStatus& status) {
    GError* error = nullptr;
    LoaderPtr loader(gdk_pixbuf_loader_new_with_type(info.loader, &error));
    g_clear_error(&error);
    if (!loader) {
        status = GpStatus::UnknownImageFormat;
        return nullptr;
    }
    SizeCheck sizeCheck;
    g_signal_connect(loader.get(), "size-prepared", G_CALLBACK(onSizePrepared), &sizeCheck);
    bool written = gdk_pixbuf_loader_write(loader.get(), data, size, &error);
    g_clear_error(&error);
    // Closed in every case, so the loader finishes (and reports truncated data).
    bool closed = gdk_pixbuf_loader_close(loader.get(), &error);
    g_clear_error(&error);
    status = sizeCheck.tooLarge ? GpStatus::OutOfMemory : GpStatus::InvalidParameter;
    if (sizeCheck.tooLarge || !written || !closed) return nullptr;
    GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());
    if (!pixbuf || !sizeAllowed(gdk_pixbuf_get_width(pixbuf), gdk_pixbuf_get_height(pixbuf))) return nullptr;
    if (gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 || gdk_pixbuf_get_n_channels(pixbuf) < 3) {
        status = GpStatus::UnknownImageFormat;
        return nullptr;
    }
    status = GpStatus::Ok;
    return loader.release();
}

}  // namespace

GpStatus decodeImage(const std::uint8_t* data, std::size_t size, std::unique_ptr<GpImage>& out) {
    out.reset();
    FormatInfo info{};
    if (!data || size == 0) return GpStatus::InvalidParameter;
    if (!sniff(data, size, info)) return GpStatus::UnknownImageFormat;
    if (!structurallyComplete(info, data, size)) return GpStatus::InvalidParameter;
    long long declaredWidth = 0, declaredHeight = 0;
    if (declaredSize(info, data, size, declaredWidth, declaredHeight) && declaredWidth * declaredHeight > kMaxPixels)
        return GpStatus::OutOfMemory;
    const bool gif = info.rawFormat == &ImageFormatGIF;
    const GifFacts facts = gif ? readGifFacts(data, size) : GifFacts{};
    if (facts.largestFrame > kMaxPixels) return GpStatus::OutOfMemory;

    GpStatus status = GpStatus::Ok;
    LoaderPtr loader(runLoader(info, data, size, status));
    if (!loader) return status;
    GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());
    auto image = std::make_unique<GpImage>();
    image->rawFormat = *info.rawFormat;
    image->pixelFormat = pixelFormatFor(info, pixbuf);
    image->dpiX = dpiOption(pixbuf, "x-dpi");
    image->dpiY = dpiOption(pixbuf, "y-dpi");
    if (gif) {
        image->loopCount = facts.loopCount;
        GdkPixbufAnimation* animation = gdk_pixbuf_loader_get_animation(loader.get());
        if (facts.frames > 1 && animation && !gdk_pixbuf_animation_is_static_image(animation)) {
            status = readFrames(animation, facts, *image);
            if (status == GpStatus::Ok) out = std::move(image);
            return status;
        }
        image->frameDelays = {facts.delays.empty() ? 0 : facts.delays.front()};
    }
    image->pixels = toSurface(pixbuf);
    out = std::move(image);
    return GpStatus::Ok;
}

}  // namespace platform::image_detail
