// Image decoding from outside bytes (skins, downloaded pictures, icons): the whole input is
// one encoded picture, decoded as a bitmap and as an icon or cursor resource. Every frame is
// visited and a few pixels are read, so that what the decoder promised is really there.
#include <cstdint>
#include <vector>

#include "FuzzFields.h"
#include "platform/gdi/gdi.h"
#include "platform/gdiplus/image.h"

namespace {

using namespace platform;

void visitBitmap(GpBitmap* bitmap) {
    UINT width = 0, height = 0, frames = 0;
    fuzz::check(GdipGetImageWidth(bitmap, &width) == GpStatus::Ok, "no width for a decoded image");
    fuzz::check(GdipGetImageHeight(bitmap, &height) == GpStatus::Ok, "no height for a decoded image");
    fuzz::check(width > 0 && height > 0, "a decoded image without pixels");
    GdipImageGetFrameCount(bitmap, &FrameDimensionTime, &frames);
    UINT delaySize = 0;
    if (GdipGetPropertyItemSize(bitmap, PropertyTagFrameDelay, &delaySize) == GpStatus::Ok && delaySize > 0) {
        std::vector<std::uint64_t> buffer(delaySize / sizeof(std::uint64_t) + 1);
        GdipGetPropertyItem(bitmap, PropertyTagFrameDelay, delaySize, reinterpret_cast<PropertyItem*>(buffer.data()));
    }
    for (UINT frame = 0; frame < frames && frame < 64; ++frame) {
        GdipImageSelectActiveFrame(bitmap, &FrameDimensionTime, frame);
        Argb colour{};
        for (const auto& [x, y] : {std::pair{0u, 0u}, {width - 1, height - 1}, {width / 2, height / 2}})
            fuzz::check(GdipBitmapGetPixel(bitmap, static_cast<int>(x), static_cast<int>(y), &colour) == GpStatus::Ok,
                        "a pixel inside a decoded image cannot be read");
    }
    BitmapData locked;
    if (GdipBitmapLockBits(bitmap, nullptr, ImageLockModeRead, PixelFormat32bppARGB, &locked) == GpStatus::Ok)
        GdipBitmapUnlockBits(bitmap, &locked);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    GpBitmap* bitmap = nullptr;
    if (GdipCreateBitmapFromBytes(data, size, &bitmap) == GpStatus::Ok && bitmap) {
        visitBitmap(bitmap);
        GdipDisposeImage(bitmap);
    }
    const DWORD length = static_cast<DWORD>(size);
    for (const BOOL isIcon : {BOOL{1}, BOOL{0}})
        if (const Hicon icon = CreateIconFromResourceEx(data, length, isIcon, 0x30000, 0, 0, 0)) DestroyIcon(icon);
    return 0;
}
