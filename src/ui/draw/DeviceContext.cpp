/*
 * Clips and paints directly on a borrowed GDI DC. The picture methods turn away a picture without
 * a DC, then build a source box and reach GdiAlphaBlend through blend(), either directly or by way
 * of drawLaidOut(), which picks a destination box or has the tiles composed off screen first. The
 * clip methods change the clip held by the DC itself, so their effect outlasts the call and bears
 * on later painting by anyone using that DC.
 */
#include "ui/draw/DeviceContext.h"

#include <cmath>

#include "platform/gdi/gdi.h"
#include "platform/gdiplus/gdiplus.h"
#include "ui/draw/Canvas.h"
#include "ui/draw/DrawHelpers.h"
#include "ui/draw/PictureBuffer.h"

namespace sonivex {

using platform::Hdc;

namespace {

int truncated(double v) { return static_cast<int>(std::trunc(v)); }

std::uint8_t clampAlpha(int alpha) {
    return static_cast<std::uint8_t>(alpha < 0 ? 0 : (alpha > 255 ? 255 : alpha));
}

}  // namespace

IntBox alignedDestination(int mode, int x, int y, int w, int h, int pw, int ph) {
    // Dividing by 2.0 keeps the half pixel until truncation: x = 0, w = 10, pw = 5 gives 2.5 and
    // lands at 2. With x = -3 the sum is -0.5 and lands at 0, where rounding down would give -1.
    const double centreX = x + (w - pw) / 2.0;
    const double centreY = y + (h - ph) / 2.0;
    switch (mode) {
        case LAYOUT_TOP_RIGHT: return {x + w - pw, y, pw, ph};
        case LAYOUT_CENTRE: return {truncated(centreX), truncated(centreY), pw, ph};
        case LAYOUT_STRETCH:
        case LAYOUT_TILE: return {x, y, w, h};
        case LAYOUT_BOTTOM_LEFT: return {x, y + h - ph, pw, ph};
        case LAYOUT_BOTTOM_RIGHT: return {x + w - pw, y + h - ph, pw, ph};
        case LAYOUT_BOTTOM_CENTRE: return {truncated(centreX), y + h - ph, pw, ph};
        case LAYOUT_MIDDLE_RIGHT: return {x + w - pw, truncated(centreY), pw, ph};
        case LAYOUT_TOP_CENTRE: return {truncated(centreX), y, pw, ph};
        case LAYOUT_MIDDLE_LEFT: return {x, truncated(centreY), pw, ph};
        default: return {x, y, pw, ph};
    }
}

void forEachTile(int w, int h, int pw, int ph, const std::function<bool(int, int)>& tile) {
    // A tile size below 1 would never advance the loops.
    if (pw < 1 || ph < 1) return;
    // The last tile may overhang: w = 100 with pw = 40 gives tx 0, 40 and 80, and the third
    // reaches 120. The surface drawn on has to cut off the surplus.
    for (int tx = 0; tx < w; tx += pw) {
        for (int ty = 0; ty < h; ty += ph) {
            if (!tile(tx, ty)) break;
        }
    }
}

Hdc DeviceContext::attach(Hdc dc) {
    const Hdc previous = hdc_;
    hdc_ = dc;
    return previous;
}

int DeviceContext::clipRect(int x, int y, int width, int height, bool exclude) {
    // GDI takes edges rather than a size, hence the sums; the right and bottom edges themselves
    // lie outside the rectangle.
    return exclude ? platform::ExcludeClipRect(hdc_, x, y, x + width, y + height)
                   : platform::IntersectClipRect(hdc_, x, y, x + width, y + height);
}

int DeviceContext::clipRegion(platform::Hrgn region, std::optional<int> mode) {
    if (mode && *mode >= platform::RGN_AND && *mode <= platform::RGN_COPY) {
        return platform::ExtSelectClipRgn(hdc_, region, *mode);
    }
    return platform::SelectClipRgn(hdc_, region);
}

int DeviceContext::clipPath(platform::GpPath* path, std::optional<int> mode) {
    Canvas canvas;
    // GDI+ needs a graphics object to turn a region into device coordinates, so a short-lived
    // Canvas is opened on the same DC.
    if (!canvas.beginOnDc(hdc_)) return 0;
    int result = 0;
    platform::GpRegion* region = nullptr;
    platform::GdipCreateRegionPath(path, &region);
    if (region != nullptr) {
        platform::Hrgn gdiRegion;
        platform::GdipGetRegionHRgn(region, canvas.graphics(), &gdiRegion);
        if (gdiRegion) {
            result = clipRegion(gdiRegion, mode);
            // GDI keeps a copy of a region selected as a clip, so deleting the handle here leaves
            // the new clip in force.
            platform::DeleteObject(gdiRegion);
        }
        platform::GdipDeleteRegion(region);
    }
    canvas.end();
    return result;
}

// A null region makes GDI drop the clip altogether instead of clipping everything away.
int DeviceContext::removeClip() { return platform::SelectClipRgn(hdc_, platform::Hrgn()); }

bool DeviceContext::blend(Hdc source, const IntBox& d, const IntBox& s, int alpha) const {
    platform::BLENDFUNCTION function;
    function.BlendOp = platform::AC_SRC_OVER;
    // Clamping comes before the narrowing to a byte: 300 becomes 255, where a bare cast would wrap
    // it to 44. This constant alpha multiplies the alpha of each pixel, and AC_SRC_ALPHA expects
    // colours already premultiplied by their own alpha.
    function.SourceConstantAlpha = clampAlpha(alpha);
    function.AlphaFormat = platform::AC_SRC_ALPHA;
    return platform::GdiAlphaBlend(hdc_, d.x, d.y, d.w, d.h, source, s.x, s.y, s.w, s.h, function) != 0;
}

bool DeviceContext::drawTiled(Hdc source, const IntBox& s, int x, int y, int w, int h, int alpha) const {
    if (s.w < 1 || s.h < 1 || w < 1 || h < 1) return false;
    // Tiles are gathered on a surface of exactly w x h, which trims the overhanging ones and lets
    // one blend apply alpha to the whole area.
    const Hdc tiles = createMemoryDibDc({0, 0, w, h});
    if (!tiles) return false;
    bool lastCopy = false;
    forEachTile(w, h, s.w, s.h, [&](int tx, int ty) {
        // SRCCOPY carries the source's alpha bytes over unblended, so transparency is applied just
        // once, in the later blend(). Source and target sizes are equal, so nothing is scaled.
        lastCopy = platform::StretchBlt(tiles, tx, ty, s.w, s.h, source, s.x, s.y, s.w, s.h,
                                        platform::SRCCOPY) != 0;
        return lastCopy;
    });
    blend(tiles, {x, y, w, h}, {0, 0, w, h}, alpha);
    platform::DeleteDC(tiles);
    return lastCopy;
}

bool DeviceContext::drawLaidOut(Hdc source, const IntBox& s, int x, int y, int w, int h, int mode,
                                int alpha) const {
    // Tiling has to branch off here, because alignedDestination() answers the full rectangle for
    // it and blend() would then stretch a single copy.
    if (mode == LAYOUT_TILE) return drawTiled(source, s, x, y, w, h, alpha);
    return blend(source, alignedDestination(mode, x, y, w, h, s.w, s.h), s, alpha);
}

int DeviceContext::drawImageAligned(const PictureBuffer& picture, int x, int y, int w, int h, int mode,
                                    int alpha) {
    // The 0 or 1 answered by this method, drawImageAlpha() and drawImage() tells only whether the
    // picture had a DC. The two part-drawing methods hand on the drawing result instead.
    if (!picture.dc()) return 0;
    drawLaidOut(picture.dc(), {0, 0, picture.width(), picture.height()}, x, y, w, h, mode, alpha);
    return 1;
}

int DeviceContext::drawImageAlpha(const PictureBuffer& picture, int x, int y, int w, int h, int alpha) {
    if (!picture.dc()) return 0;
    blend(picture.dc(), {x, y, w, h}, {0, 0, picture.width(), picture.height()}, alpha);
    return 1;
}

int DeviceContext::drawImage(const PictureBuffer& picture, int x, int y, int alpha) {
    if (!picture.dc()) return 0;
    blend(picture.dc(), {x, y, picture.width(), picture.height()}, {0, 0, picture.width(), picture.height()},
          alpha);
    return 1;
}

bool DeviceContext::drawImagePart(const PictureBuffer& picture, int x, int y, int w, int h, int srcX, int srcY,
                                  int srcWidth, int srcHeight, int alpha) {
    if (!picture.dc()) return false;
    return blend(picture.dc(), {x, y, w, h}, {srcX, srcY, srcWidth, srcHeight}, alpha);
}

bool DeviceContext::drawImagePartAligned(const PictureBuffer& picture, int x, int y, int w, int h, int srcX,
                                         int srcY, int srcWidth, int srcHeight, int mode, int alpha) {
    if (!picture.dc()) return false;
    return drawLaidOut(picture.dc(), {srcX, srcY, srcWidth, srcHeight}, x, y, w, h, mode, alpha);
}

}  // namespace sonivex
