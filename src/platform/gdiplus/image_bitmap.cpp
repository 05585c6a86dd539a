// Creating, cloning and disposing images; size and format queries; GIF frames and
// their property items.
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/gdi/blend.h"
#include "platform/gdi/gdi.h"
#include "platform/gdiplus/image_internal.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/files.h"

namespace platform {

namespace image_detail {

namespace {

// Owner of the images handed out as raw pointers. Each entry's key is the address of the image
// that the entry owns, so a caller's pointer can be looked up without being dereferenced. The
// mutex guards the map, not the contents of the images.
struct Registry {
    std::mutex mutex;
    std::unordered_map<const GpImage*, std::unique_ptr<GpImage>> images;
};

Registry& registry() {
    static Registry* r = new Registry;  // never destroyed: images may be disposed at exit
    return *r;
}

}  // namespace

// Takes ownership and returns the pointer that callers use as a handle. It stays valid until
// unregisterImage removes the entry.
GpImage* registerImage(std::unique_ptr<GpImage> image) {
    Registry& r = registry();
    std::lock_guard guard(r.mutex);
    // Read before the move below, which leaves `image` empty.
    GpImage* raw = image.get();
    r.images[raw] = std::move(image);
    return raw;
}

// Hands ownership back to the caller, or null when the pointer is not registered, as after an
// earlier disposal. The image is moved out of the map rather than destroyed here, so its pixels
// are freed by the caller once the lock has been released.
std::unique_ptr<GpImage> unregisterImage(GpImage* image) {
    Registry& r = registry();
    std::lock_guard guard(r.mutex);
    auto it = r.images.find(image);
    if (it == r.images.end()) return nullptr;
    std::unique_ptr<GpImage> owned = std::move(it->second);
    r.images.erase(it);
    return owned;
}

}  // namespace image_detail

using namespace image_detail;

// Compares addresses only, so a pointer to an image already disposed of can be passed. It takes
// the registry's mutex, which is not recursive, and so must not be called while that mutex is
// held.
bool isLiveImage(const GpImage* image) {
    if (!image) return false;
    std::lock_guard guard(image_detail::registry().mutex);
    return image_detail::registry().images.count(image) > 0;
}

namespace {

// Last step of the creating functions: the image passes from its local owner to the registry.
// `out` is not tested here, so callers must have checked it.
GpStatus publish(std::unique_ptr<GpImage> image, GpImage** out) {
    *out = registerImage(std::move(image));
    return GpStatus::Ok;
}

// Shared end of the stream, byte and file loaders. The output is cleared before decoding, so a
// failed decode leaves the caller with null and registers nothing. `keep` tells decodeImage
// whether it may remember the result in its cache.
GpStatus decodeTo(const std::uint8_t* data, std::size_t size, GpImage** out, bool keep = true) {
    if (!out) return GpStatus::InvalidParameter;
    *out = nullptr;
    std::unique_ptr<GpImage> image;
    GpStatus status = decodeImage(data, size, image, keep);
    if (status != GpStatus::Ok) return status;
    return publish(std::move(image), out);
}

}  // namespace

// ---- creating -----------------------------------------------------------------------------

GpStatus GdipCreateBitmapFromStream(IStream* stream, GpBitmap** bitmap) {
    if (!stream || !bitmap) return GpStatus::InvalidParameter;
    *bitmap = nullptr;
    std::vector<std::uint8_t> bytes;
    if (!stream->readToEnd(bytes)) return GpStatus::InvalidParameter;
    return decodeTo(bytes.data(), bytes.size(), bitmap);
}

// Same path as the plain stream call, so both give the same image for the same bytes.
GpStatus GdipCreateBitmapFromStreamICM(IStream* stream, GpBitmap** bitmap) {
    return GdipCreateBitmapFromStream(stream, bitmap);
}

GpStatus GdipLoadImageFromStream(IStream* stream, GpImage** image) { return GdipCreateBitmapFromStream(stream, image); }

// `data` and `size` are not tested here: for null or empty input decodeImage skips the cache and
// the decoder's status is returned.
GpStatus GdipCreateBitmapFromBytes(const void* data, std::size_t size, GpBitmap** bitmap) {
    return decodeTo(static_cast<const std::uint8_t*>(data), size, bitmap);
}

// With `keep` false a picture already in the cache is still served from there, but one that has to
// be decoded is not added to it.
GpStatus CreateBitmapFromBytesUnkept(const void* data, std::size_t size, GpBitmap** bitmap) {
    return decodeTo(static_cast<const std::uint8_t*>(data), size, bitmap, false);
}

GpStatus GdipCreateBitmapFromFile(const char16_t* fileName, GpBitmap** bitmap) {
    if (!fileName || !bitmap) return GpStatus::InvalidParameter;
    *bitmap = nullptr;
    // The UTF-16 name is converted to GBK because readWholeFile is given a narrow path. A failed
    // read of whatever kind is reported as FileNotFound, while a file that reads but does not
    // decode gives the decoder's status.
    std::optional<std::string> bytes = readWholeFile(utf16ToGbk(fileName));
    if (!bytes) return GpStatus::FileNotFound;
    return decodeTo(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size(), bitmap);
}

GpStatus GdipLoadImageFromFile(const char16_t* fileName, GpImage** image) {
    return GdipCreateBitmapFromFile(fileName, image);
}

namespace {

// One row of caller pixels in a supported format -> premultiplied words.
bool convertRow(const std::uint8_t* in, int width, int format, std::uint32_t* out) {
    // The caller must have passed the format through formatSupported: anything but 24bpp is read
    // here as four bytes per pixel. 24bpp pixels lie in memory as blue, green, red, so the bytes
    // 10 20 30 (hex) become the opaque word 0xFF302010.
    for (int x = 0; x < width; ++x) {
        std::uint32_t word;
        switch (format) {
        case PixelFormat24bppRGB:
            word = 0xFF000000u | (std::uint32_t(in[3 * x + 2]) << 16) | (std::uint32_t(in[3 * x + 1]) << 8) | in[3 * x];
            break;
        default:
            // Copied rather than read through a word pointer, since a caller's row need not be
            // aligned to four bytes. 32bppPARGB is premultiplied already and passes through
            // unchanged.
            std::memcpy(&word, in + 4 * x, 4);
            // The fourth byte of 32bppRGB carries no alpha, so it is set to 255. An opaque pixel
            // is the same straight or premultiplied, hence no premultiply in this branch.
            if (format == PixelFormat32bppRGB) word |= 0xFF000000u;
            else if (format == PixelFormat32bppARGB) word = premultiply(word);
            break;
        }
        out[x] = word;
    }
    return true;
}

bool formatSupported(int format) {
    return format == PixelFormat24bppRGB || format == PixelFormat32bppRGB || format == PixelFormat32bppARGB ||
           format == PixelFormat32bppPARGB;
}

}  // namespace

// Builds an image from a copy of the caller's rows, so `scan0` need not outlive the call. With a
// null `scan0` the image only gets its size and `stride` is ignored.
GpStatus GdipCreateBitmapFromScan0(int width, int height, int stride, int format, std::uint8_t* scan0,
                                   GpBitmap** bitmap) {
    if (!bitmap) return GpStatus::InvalidParameter;
    *bitmap = nullptr;
    if (!sizeAllowed(width, height) || !formatSupported(format)) return GpStatus::InvalidParameter;
    const int bytesPerPixel = format == PixelFormat24bppRGB ? 3 : 4;
    // The stride may be negative for bottom-up rows, so its magnitude is compared: a 24bpp row 3
    // pixels wide needs at least 9 bytes, and both 12 and -12 pass. The 64-bit arithmetic keeps
    // the product and the absolute value from overflowing.
    if (scan0 && std::abs(static_cast<long long>(stride)) < static_cast<long long>(width) * bytesPerPixel)
        return GpStatus::InvalidParameter;
    auto image = std::make_unique<GpImage>();
    image->pixels.resize(width, height);
    image->rawFormat = ImageFormatMemoryBMP;
    // The caller's format is kept for queries only; the stored pixels are premultiplied 32-bit
    // words whichever it was.
    image->pixelFormat = format;
    if (scan0) {
        // `scan0` points at the top row. With a stride of -12, row 2 starts 24 bytes before it.
        for (int y = 0; y < height; ++y)
            convertRow(scan0 + static_cast<std::ptrdiff_t>(y) * stride, width, format, image->pixels.row(y));
    }
    return publish(std::move(image), bitmap);
}

GpStatus GdipCreateBitmapFromHICON(Hicon icon, GpBitmap** bitmap) {
    if (!bitmap) return GpStatus::InvalidParameter;
    *bitmap = nullptr;
    const Surface* pixels = GetIconSurface(icon);
    if (!pixels) return GpStatus::InvalidParameter;
    auto image = std::make_unique<GpImage>();
    // A copy: the icon keeps its own surface, and later drawing on the image does not change the
    // icon.
    image->pixels = *pixels;
    image->rawFormat = ImageFormatMemoryBMP;
    image->pixelFormat = PixelFormat32bppARGB;
    return publish(std::move(image), bitmap);
}

// The unnamed second argument is ignored. The bitmap's surface is copied, so the handle stays the
// caller's and the two do not share pixels.
GpStatus GdipCreateBitmapFromHBITMAP(Hbitmap handle, void*, GpBitmap** bitmap) {
    if (!bitmap) return GpStatus::InvalidParameter;
    *bitmap = nullptr;
    const Surface* pixels = GetBitmapSurface(handle);
    if (!pixels) return GpStatus::InvalidParameter;
    auto image = std::make_unique<GpImage>();
    image->pixels = *pixels;
    // GDI+ reads a 32-bit BI_RGB bitmap as 32bppRGB: its alpha bytes are dropped.
    for (std::uint32_t& p : image->pixels.pixels) p |= 0xFF000000u;
    image->rawFormat = ImageFormatMemoryBMP;
    image->pixelFormat = PixelFormat32bppRGB;
    return publish(std::move(image), bitmap);
}

GpStatus GdipCreateHBITMAPFromBitmap(GpBitmap* bitmap, Hbitmap* out, Argb background) {
    if (!out) return GpStatus::InvalidParameter;
    *out = Hbitmap();
    if (!isLiveImage(bitmap)) return GpStatus::InvalidParameter;
    // Blended on a copy, so the image itself keeps its transparency.
    Surface composed = bitmap->pixels;
    // The background arrives as straight ARGB while the pixels are premultiplied, so it is
    // converted before blending. A fully transparent background becomes 0 and would add nothing,
    // so the loop is skipped.
    const std::uint32_t under = premultiply(background.value);
    if (under != 0) {
        for (std::uint32_t& p : composed.pixels) p = blendPremultipliedOver(p, under, 255);
    }
    *out = CreateBitmapFromSurface(composed);
    return *out ? GpStatus::Ok : GpStatus::OutOfMemory;
}

// Takes no background, unlike the HBITMAP call: the pixels are passed on with their alpha.
GpStatus GdipCreateHICONFromBitmap(GpBitmap* bitmap, Hicon* out) {
    if (!out) return GpStatus::InvalidParameter;
    *out = Hicon();
    if (!isLiveImage(bitmap)) return GpStatus::InvalidParameter;
    *out = CreateIconFromSurface(bitmap->pixels, true, Point{});
    return *out ? GpStatus::Ok : GpStatus::OutOfMemory;
}

// The returned owner is a temporary, so the image is destroyed in this statement, after the
// registry's lock is released. Disposing of the same pointer again finds no entry and gives
// InvalidParameter.
GpStatus GdipDisposeImage(GpImage* image) {
    return unregisterImage(image) ? GpStatus::Ok : GpStatus::InvalidParameter;
}

GpStatus GdipCloneImage(GpImage* image, GpImage** clone) {
    if (!clone) return GpStatus::InvalidParameter;
    *clone = nullptr;
    if (!isLiveImage(image)) return GpStatus::InvalidParameter;
    // The clone is registered under its own address, so it and the source are disposed of
    // separately, in either order.
    return publish(std::make_unique<GpImage>(*image), clone);
}

// ---- queries -------------------------------------------------------------------------------

GpStatus GdipGetImageWidth(GpImage* image, UINT* width) {
    // The liveness test has to come before any read through `image`, as in the queries below: it
    // turns a stale pointer into InvalidParameter instead of a read of freed memory.
    if (!width || !isLiveImage(image)) return GpStatus::InvalidParameter;
    *width = static_cast<UINT>(image->width());
    return GpStatus::Ok;
}

GpStatus GdipGetImageHeight(GpImage* image, UINT* height) {
    if (!height || !isLiveImage(image)) return GpStatus::InvalidParameter;
    *height = static_cast<UINT>(image->height());
    return GpStatus::Ok;
}

GpStatus GdipGetImageDimension(GpImage* image, float* width, float* height) {
    if (!width || !height || !isLiveImage(image)) return GpStatus::InvalidParameter;
    *width = static_cast<float>(image->width());
    *height = static_cast<float>(image->height());
    return GpStatus::Ok;
}

GpStatus GdipGetImageRawFormat(GpImage* image, Guid* format) {
    if (!format || !isLiveImage(image)) return GpStatus::InvalidParameter;
    *format = image->rawFormat;
    return GpStatus::Ok;
}

// Reports the format recorded at creation, not the layout in memory: an image made from 24bpp rows
// answers 24bpp though it holds 32-bit words.
GpStatus GdipGetImagePixelFormat(GpImage* image, int* format) {
    if (!format || !isLiveImage(image)) return GpStatus::InvalidParameter;
    *format = image->pixelFormat;
    return GpStatus::Ok;
}

GpStatus GdipGetImageHorizontalResolution(GpImage* image, float* dpi) {
    if (!dpi || !isLiveImage(image)) return GpStatus::InvalidParameter;
    *dpi = image->dpiX;
    return GpStatus::Ok;
}

GpStatus GdipGetImageVerticalResolution(GpImage* image, float* dpi) {
    if (!dpi || !isLiveImage(image)) return GpStatus::InvalidParameter;
    *dpi = image->dpiY;
    return GpStatus::Ok;
}

// ---- frames ---------------------------------------------------------------------------------

namespace {

// The one dimension an image has. The frame calls below compare the caller's GUID with this and
// refuse any other.
const Guid& frameDimensionOf(const GpImage& image) {
    return image.rawFormat == ImageFormatGIF ? FrameDimensionTime : FrameDimensionPage;
}

// An empty `frames` means that the picture exists only in `pixels`, which counts as one frame.
UINT frameCountOf(const GpImage& image) { return image.frames.empty() ? 1u : static_cast<UINT>(image.frames.size()); }

}  // namespace

GpStatus GdipImageGetFrameDimensionsCount(GpImage* image, UINT* count) {
    if (!count || !isLiveImage(image)) return GpStatus::InvalidParameter;
    *count = 1;
    return GpStatus::Ok;
}

// `count` must be exactly 1, the number the count query gives; a larger array is refused as well.
GpStatus GdipImageGetFrameDimensionsList(GpImage* image, Guid* dimensions, UINT count) {
    if (!dimensions || count != 1 || !isLiveImage(image)) return GpStatus::InvalidParameter;
    dimensions[0] = frameDimensionOf(*image);
    return GpStatus::Ok;
}

GpStatus GdipImageGetFrameCount(GpImage* image, const Guid* dimension, UINT* count) {
    if (!dimension || !count || !isLiveImage(image)) return GpStatus::InvalidParameter;
    if (*dimension != frameDimensionOf(*image)) return GpStatus::InvalidParameter;
    *count = frameCountOf(*image);
    return GpStatus::Ok;
}

GpStatus GdipImageSelectActiveFrame(GpImage* image, const Guid* dimension, UINT index) {
    if (!dimension || !isLiveImage(image)) return GpStatus::InvalidParameter;
    // The index is zero-based: with 3 frames, 0 to 2 pass and 3 is refused. An image with no frame
    // list accepts only index 0, which then changes nothing.
    if (*dimension != frameDimensionOf(*image) || index >= frameCountOf(*image)) return GpStatus::InvalidParameter;
    if (!image->frames.empty()) {
        // `pixels` holds the current picture and is overwritten by a copy of the stored frame.
        // Anything drawn on it before is lost, and selecting a frame again brings back its stored
        // pixels.
        image->pixels = image->frames[index];
        image->currentFrame = static_cast<int>(index);
    }
    return GpStatus::Ok;
}

namespace {

// The value bytes of a property, or false when the image has none of that id.
bool propertyValue(const GpImage& image, std::uint32_t id, std::vector<std::uint8_t>& value, std::uint16_t& type) {
    if (image.rawFormat != ImageFormatGIF) return false;
    if (id == PropertyTagFrameDelay) {
        type = PropertyTagTypeLong;
        // One 32-bit value per frame, packed without gaps: 3 frames give 12 bytes. With no delays
        // stored the property counts as absent.
        value.resize(image.frameDelays.size() * 4);
        for (std::size_t i = 0; i < image.frameDelays.size(); ++i) {
            std::int32_t delay = image.frameDelays[i];
            std::memcpy(value.data() + 4 * i, &delay, 4);
        }
        return !value.empty();
    }
    if (id == PropertyTagLoopCount) {
        type = PropertyTagTypeShort;
        std::uint16_t loops = static_cast<std::uint16_t>(image.loopCount);
        value.resize(2);
        std::memcpy(value.data(), &loops, 2);
        return true;
    }
    return false;
}

}  // namespace

// The first of two calls: it gives the header's size plus the value's, and the caller allocates
// that much for GdipGetPropertyItem.
GpStatus GdipGetPropertyItemSize(GpImage* image, std::uint32_t propId, UINT* size) {
    if (!size || !isLiveImage(image)) return GpStatus::InvalidParameter;
    std::vector<std::uint8_t> value;
    std::uint16_t type = 0;
    if (!propertyValue(*image, propId, value, type)) return GpStatus::PropertyNotFound;
    *size = static_cast<UINT>(sizeof(PropertyItem) + value.size());
    return GpStatus::Ok;
}

GpStatus GdipGetPropertyItem(GpImage* image, std::uint32_t propId, UINT size, PropertyItem* buffer) {
    if (!buffer || !isLiveImage(image)) return GpStatus::InvalidParameter;
    std::vector<std::uint8_t> value;
    std::uint16_t type = 0;
    if (!propertyValue(*image, propId, value, type)) return GpStatus::PropertyNotFound;
    // The size must match exactly, so a larger buffer is refused too. The value is built afresh in
    // each call, which makes this the check that it still fits.
    if (size != sizeof(PropertyItem) + value.size()) return GpStatus::InvalidParameter;
    auto* bytes = reinterpret_cast<std::uint8_t*>(buffer);
    std::memcpy(bytes + sizeof(PropertyItem), value.data(), value.size());
    buffer->id = propId;
    buffer->length = static_cast<std::uint32_t>(value.size());
    buffer->type = type;
    // Points into the caller's own buffer, just past the header, so header and value are freed
    // together. A bytewise copy of the buffer would still point at the first one.
    buffer->value = bytes + sizeof(PropertyItem);
    return GpStatus::Ok;
}

}  // namespace platform
