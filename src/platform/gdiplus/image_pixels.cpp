// Pixel access: single pixels, cloned areas, locked bits, rotation and flipping.
#include <cmath>
#include <cstring>

#include "platform/gdi/blend.h"
#include "platform/gdiplus/image_internal.h"

namespace platform {

using namespace image_detail;

GpStatus GdipBitmapGetPixel(GpBitmap* bitmap, int x, int y, Argb* colour) {
    // The live check comes before the bounds check, which already reads through the pointer.
    if (!colour || !isLiveImage(bitmap)) return GpStatus::InvalidParameter;
    if (x < 0 || y < 0 || x >= bitmap->width() || y >= bitmap->height()) return GpStatus::InvalidParameter;
    *colour = Argb(unpremultiply(bitmap->pixels.row(y)[x]));
    return GpStatus::Ok;
}

GpStatus GdipBitmapSetPixel(GpBitmap* bitmap, int x, int y, Argb colour) {
    if (!isLiveImage(bitmap)) return GpStatus::InvalidParameter;
    if (x < 0 || y < 0 || x >= bitmap->width() || y >= bitmap->height()) return GpStatus::InvalidParameter;
    // Surfaces hold premultiplied colour while callers pass straight ARGB; GdipBitmapGetPixel
    // converts the other way.
    bitmap->pixels.row(y)[x] = premultiply(colour.value);
    return GpStatus::Ok;
}

GpStatus GdipCloneBitmapAreaI(int x, int y, int width, int height, int format, GpBitmap* source,
                              GpBitmap** clone) {
    if (!clone) return GpStatus::InvalidParameter;
    *clone = nullptr;
    if (!isLiveImage(source) || width < 1 || height < 1 || x < 0 || y < 0) return GpStatus::InvalidParameter;
    // Added as long long because x near the top of the int range plus a width would overflow and
    // could slip past the check.
    if (static_cast<long long>(x) + width > source->width() || static_cast<long long>(y) + height > source->height())
        return GpStatus::InvalidParameter;
    auto image = std::make_unique<GpImage>();
    image->pixels.resize(width, height);
    for (int row = 0; row < height; ++row)
        std::memcpy(image->pixels.row(row), source->pixels.row(y + row) + x, sizeof(std::uint32_t) * width);
    image->rawFormat = ImageFormatMemoryBMP;
    // Format 0 keeps the source's format. Another value only changes the label: the rows were
    // copied as they are, without conversion.
    image->pixelFormat = format == 0 ? source->pixelFormat : format;
    image->dpiX = source->dpiX;
    image->dpiY = source->dpiY;
    *clone = registerImage(std::move(image));
    return GpStatus::Ok;
}

GpStatus GdipCloneBitmapArea(float x, float y, float width, float height, int format, GpBitmap* source,
                             GpBitmap** clone) {
    // Converting a float outside the int range is undefined, so NaN, infinities and huge values
    // stop here; 1e9 still fits an int.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(width) || !std::isfinite(height) ||
        std::fabs(x) > 1e9f || std::fabs(y) > 1e9f || std::fabs(width) > 1e9f || std::fabs(height) > 1e9f) {
        if (clone) *clone = nullptr;
        return GpStatus::InvalidParameter;
    }
    // The casts cut towards zero: x = 10.9 becomes 10, x = -0.5 becomes 0 and is accepted, and a
    // width of 0.9 becomes 0 and is refused.
    return GdipCloneBitmapAreaI(static_cast<int>(x), static_cast<int>(y), static_cast<int>(width),
                                static_cast<int>(height), format, source, clone);
}

// ---- locked bits ------------------------------------------------------------------------------

namespace {

// What a lock must remember until it is undone. It travels in BitmapData::Reserved, and Scan0
// points into its buffer, so the buffer must keep its size while locked.
struct Lock {
    Rect area;
    UINT flags = 0;
    int format = 0;
    std::vector<std::uint32_t> buffer;
};

bool lockFormatSupported(int format) {
    return format == PixelFormat32bppARGB || format == PixelFormat32bppPARGB || format == PixelFormat32bppRGB;
}

// Surface pixel to the caller's format. PARGB is the surface's own form; RGB gets straight colour
// with the alpha byte forced to 255.
std::uint32_t toLockFormat(std::uint32_t p, int format) {
    if (format == PixelFormat32bppPARGB) return p;
    std::uint32_t straight = unpremultiply(p);
    return format == PixelFormat32bppRGB ? (straight | 0xFF000000u) : straight;
}

std::uint32_t fromLockFormat(std::uint32_t p, int format) {
    if (format == PixelFormat32bppPARGB) return p;
    // The caller's top byte is ignored. At alpha 255 straight and premultiplied colour are the
    // same, so no multiplication is needed.
    if (format == PixelFormat32bppRGB) return p | 0xFF000000u;
    return premultiply(p);
}

}  // namespace

GpStatus GdipBitmapLockBits(GpBitmap* bitmap, const Rect* rect, UINT flags, int format, BitmapData* data) {
    if (!data || !isLiveImage(bitmap) || !lockFormatSupported(format)) return GpStatus::InvalidParameter;
    if ((flags & ImageLockModeUserInputBuf) != 0) return GpStatus::NotImplemented;
    // A non-zero Reserved means this BitmapData already holds a lock, so callers must zero it
    // before the first use.
    if (data->Reserved != 0) return GpStatus::WrongState;
    Rect area = rect ? *rect : Rect{0, 0, bitmap->width(), bitmap->height()};
    if (area.empty() || area.left < 0 || area.top < 0 || area.right > bitmap->width() || area.bottom > bitmap->height())
        return GpStatus::InvalidParameter;
    auto lock = std::make_unique<Lock>();
    lock->area = area;
    lock->flags = flags;
    lock->format = format;
    // The caller works on a packed copy, not on the bitmap: a 10 x 4 area gives 40 pixels and a
    // stride of 40 bytes, whatever the bitmap's width.
    lock->buffer.resize(static_cast<std::size_t>(area.width()) * area.height());
    for (int y = 0; y < area.height(); ++y) {
        const std::uint32_t* from = bitmap->pixels.row(area.top + y) + area.left;
        std::uint32_t* to = lock->buffer.data() + static_cast<std::size_t>(y) * area.width();
        for (int x = 0; x < area.width(); ++x) to[x] = toLockFormat(from[x], format);
    }
    data->Width = static_cast<UINT>(area.width());
    data->Height = static_cast<UINT>(area.height());
    data->Stride = area.width() * 4;
    data->PixelFormat = format;
    data->Scan0 = lock->buffer.data();
    // Ownership passes to the caller's BitmapData; GdipBitmapUnlockBits takes it back and frees
    // it.
    data->Reserved = reinterpret_cast<std::uintptr_t>(lock.release());
    return GpStatus::Ok;
}

GpStatus GdipBitmapUnlockBits(GpBitmap* bitmap, BitmapData* data) {
    if (!data || !isLiveImage(bitmap)) return GpStatus::InvalidParameter;
    if (data->Reserved == 0) return GpStatus::WrongState;
    // Owned again from here, so the buffer goes on return and Scan0 must not be used afterwards.
    std::unique_ptr<Lock> lock(reinterpret_cast<Lock*>(data->Reserved));
    data->Reserved = 0;
    const Rect& area = lock->area;
    // The bounds are tested again because the bitmap may have been rotated meanwhile: a whole 100
    // x 50 lock no longer fits once it is 50 x 100, and its changes are then dropped with Ok.
    // Without the write flag they are dropped as well.
    if ((lock->flags & ImageLockModeWrite) != 0 && area.right <= bitmap->width() && area.bottom <= bitmap->height()) {
        for (int y = 0; y < area.height(); ++y) {
            const std::uint32_t* from = lock->buffer.data() + static_cast<std::size_t>(y) * area.width();
            std::uint32_t* to = bitmap->pixels.row(area.top + y) + area.left;
            for (int x = 0; x < area.width(); ++x) to[x] = fromLockFormat(from[x], lock->format);
        }
    }
    return GpStatus::Ok;
}

// ---- rotation and flipping -----------------------------------------------------------------

namespace {

// Type 0..7: rotation by 0, 90, 180, 270 degrees clockwise, then (types 4..7) a
// horizontal flip of the result.
Surface rotateFlip(const Surface& in, int type) {
    // The low two bits count quarter turns; an odd count swaps the sides.
    const int turns = type & 3;
    const bool flipX = type >= 4;
    const bool swapped = (turns & 1) != 0;
    Surface out(swapped ? in.height : in.width, swapped ? in.width : in.height);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            // The loop walks the result and looks up the source, so the flip, applied last, is
            // undone first.
            int ox = flipX ? out.width - 1 - x : x;
            int sx = 0, sy = 0;
            switch (turns) {
            case 0: sx = ox; sy = y; break;
            // For a 3 x 2 source the result is 2 x 3, and its pixel (0, 0) comes from source (0,
            // 1): the bottom left corner moves to the top left, a clockwise turn.
            case 1: sx = y; sy = in.height - 1 - ox; break;
            case 2: sx = in.width - 1 - ox; sy = in.height - 1 - y; break;
            default: sx = in.width - 1 - y; sy = ox; break;
            }
            out.row(y)[x] = in.row(sy)[sx];
        }
    }
    return out;
}

}  // namespace

GpStatus GdipImageRotateFlip(GpImage* image, int type) {
    if (!isLiveImage(image) || type < 0 || type > 7) return GpStatus::InvalidParameter;
    if (type == 0) return GpStatus::Ok;
    image->pixels = rotateFlip(image->pixels, type);
    // Animation frames turn along with the main picture, so their sizes go on matching.
    for (Surface& frame : image->frames) frame = rotateFlip(frame, type);
    // Odd types exchange width and height, and the two resolutions must follow their axes.
    if ((type & 1) != 0) std::swap(image->dpiX, image->dpiY);
    return GpStatus::Ok;
}

}  // namespace platform
