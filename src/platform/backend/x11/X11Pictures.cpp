/*
 * Turns premultiplied ARGB surfaces into two forms X takes: a cursor, uploaded through a temporary
 * 32-bit pixmap and XRender picture, and a flat icon array with the alpha divided back out of each
 * colour.
 */
#include "platform/backend/x11/X11Pictures.h"

#include <algorithm>

#include <X11/Xutil.h>
#include <X11/extensions/Xrender.h>

namespace platform::detail {

::Cursor makePictureCursor(Display* dpy, ::Window root, const Surface& picture, Point hotSpot) {
    int eventBase = 0, errorBase = 0;
    // An empty picture must stop here: the hot spot clamps below need a width and height of at
    // least 1.
    if (picture.empty() || !XRenderQueryExtension(dpy, &eventBase, &errorBase)) return None;
    XRenderPictFormat* format = XRenderFindStandardFormat(dpy, PictStandardARGB32);
    if (!format) return None;
    auto width = static_cast<unsigned>(picture.width), height = static_cast<unsigned>(picture.height);
    // Both sides keep premultiplied ARGB in 32-bit words, so the pixels go over as they are.
    XImage* image = XCreateImage(dpy, nullptr, 32, ZPixmap, 0,
                                 reinterpret_cast<char*>(const_cast<std::uint32_t*>(picture.pixels.data())), width,
                                 height, 32, picture.width * 4);
    if (!image) return None;
    Pixmap pixmap = XCreatePixmap(dpy, root, width, height, 32);
    // Made on the pixmap, not the root, since a GC works only with drawables of its own depth.
    GC gc = XCreateGC(dpy, pixmap, 0, nullptr);
    XPutImage(dpy, pixmap, gc, image, 0, 0, 0, 0, width, height);
    image->data = nullptr;  // the pixels belong to the picture
    XDestroyImage(image);
    Picture source = XRenderCreatePicture(dpy, pixmap, format, 0, nullptr);
    auto hotX = static_cast<unsigned>(std::clamp(hotSpot.x, 0, picture.width - 1));
    auto hotY = static_cast<unsigned>(std::clamp(hotSpot.y, 0, picture.height - 1));
    ::Cursor cursor = XRenderCreateCursor(dpy, source, hotX, hotY);
    // The server's cursor outlives its source, so these can go; the caller owns the cursor.
    XRenderFreePicture(dpy, source);
    XFreeGC(dpy, gc);
    XFreePixmap(dpy, pixmap);
    return cursor;
}

std::vector<unsigned long> netWmIcon(const std::vector<const Surface*>& pictures) {
    // Xlib reads format 32 property data as longs, even where a long has 64 bits.
    std::vector<unsigned long> out;
    for (const Surface* picture : pictures) {
        if (!picture || picture->empty()) continue;
        out.push_back(static_cast<unsigned long>(picture->width));
        out.push_back(static_cast<unsigned long>(picture->height));
        for (std::uint32_t pixel : picture->pixels) {
            std::uint32_t alpha = pixel >> 24;
            // Also keeps the division below from dividing by zero.
            if (alpha == 0) {
                out.push_back(0);
                continue;
            }
            auto straight = [&](int shift) {
                std::uint32_t c = (pixel >> shift) & 0xFF;
                // Rounded to nearest: c 64 at alpha 128 gives (16320 + 64) / 128 = 128. A colour
                // above its alpha would pass 255 and spill into the next channel, hence the cap.
                return std::min<std::uint32_t>(255, (c * 255 + alpha / 2) / alpha) << shift;
            };
            out.push_back(static_cast<unsigned long>((alpha << 24) | straight(16) | straight(8) | straight(0)));
        }
    }
    return out;
}

}  // namespace platform::detail
