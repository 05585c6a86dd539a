// Icons and cursors as premultiplied pictures, and DrawIconEx.
#include "platform/gdi/blend.h"
#include "platform/gdi/gdi_internal.h"

namespace platform {

using namespace gdi_detail;

// An empty picture yields a null handle and adds no object.
Hicon CreateIconFromSurface(const Surface& pixels, bool isIcon, Point hotSpot) {
    if (pixels.empty()) return Hicon();
    IconObject icon;
    icon.surface = pixels;
    icon.isIcon = isIcon;
    icon.hotSpot = hotSpot;
    // The lock starts only after the picture is in the local icon, so it covers just the
    // insertion.
    auto guard = lock();
    return Hicon(addObject(std::move(icon)));
}

// The pointer leads into the stored object and the lock ends on return, so it must not be used
// once the icon is destroyed.
const Surface* GetIconSurface(Hicon handle) {
    auto guard = lock();
    IconObject* icon = find<IconObject>(handle.value);
    return icon ? &icon->surface : nullptr;
}

// Either output may be null; an unknown handle leaves both untouched.
bool GetIconHotSpot(Hicon handle, Point* hotSpot, bool* isIcon) {
    auto guard = lock();
    IconObject* icon = find<IconObject>(handle.value);
    if (!icon) return false;
    if (hotSpot) *hotSpot = icon->hotSpot;
    if (isIcon) *isIcon = icon->isIcon;
    return true;
}

Hicon CopyIcon(Hicon handle) {
    auto guard = lock();
    IconObject* icon = find<IconObject>(handle.value);
    if (!icon) return Hicon();
    IconObject copy = *icon;
    return Hicon(addObject(std::move(copy)));
}

BOOL DestroyIcon(Hicon handle) {
    auto guard = lock();
    // The lookup as an icon comes first, so removeObject runs only for a handle that names one.
    return find<IconObject>(handle.value) && removeObject(handle.value) ? 1 : 0;
}

BOOL DrawIconEx(Hdc dc, int x, int y, Hicon handle, int cx, int cy, UINT, Hbrush, UINT flags) {
    auto guard = lock();
    IconObject* icon = find<IconObject>(handle.value);
    Target target;
    if (!icon || !resolveTarget(dc.value, target)) return 0;
    if ((flags & DI_IMAGE) == 0) return 1;  // the mask alone draws nothing on 32-bit surfaces
    const Surface& picture = icon->surface;
    // Zero or negative sizes mean the picture's own size, so they never mirror it, and the
    // divisions below get a positive cy and cx.
    if (cx <= 0) cx = picture.width;
    if (cy <= 0) cy = picture.height;
    Rect rect{x + target.origin.x, y + target.origin.y, x + target.origin.x + cx, y + target.origin.y + cy};
    Region area(rect);
    area.intersect(target.clip);
    for (const Rect& r : area.rects()) {
        for (int py = r.top; py < r.bottom; ++py) {
            // Samples at pixel centres, measured from the unclipped rect so that clipping doesn't
            // shift the picture. Height 32 drawn at cy 16: the first row reads (1 * 32) / 32 = 1,
            // the last (31 * 32) / 32 = 31, still inside.
            int sy = static_cast<int>((static_cast<long long>(2 * (py - rect.top) + 1) * picture.height) / (2LL * cy));
            std::uint32_t* row = target.surface->row(py);
            for (int px = r.left; px < r.right; ++px) {
                int sx = static_cast<int>((static_cast<long long>(2 * (px - rect.left) + 1) * picture.width) / (2LL * cx));
                row[px] = blendPremultipliedOver(picture.row(sy)[sx], row[px], 255);
            }
        }
    }
    return 1;
}

}  // namespace platform
