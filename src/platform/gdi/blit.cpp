// Raster operations between device contexts, pixels and solid fills.
#include <algorithm>
#include <cstring>

#include <pixman.h>

#include "platform/gdi/blend.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/kernel/cpu.h"

namespace platform {

using namespace gdi_detail;

namespace {

// Source and destination of a copy, resolved under the lock. When both are the same
// surface the source is read from a snapshot, so overlapping copies behave as if the
// source were read completely before the first write.
struct BlitPair {
    Target dest;
    Target src;
    Surface snapshot;
    const Surface* source = nullptr;

    bool resolve(Hdc destDc, Hdc srcDc) {
        if (!resolveTarget(destDc.value, dest) || !resolveTarget(srcDc.value, src)) return false;
        source = src.surface;
        if (src.surface == dest.surface) {
            snapshot = *src.surface;
            source = &snapshot;
        }
        return true;
    }
};

// The destination rectangle in surface coordinates cut to the clip, as spans.
template <typename Fn>
void forEachSpan(const Region& clip, const Rect& rect, Fn&& fn) {
    Region area(rect);
    area.intersect(clip);
    for (const Rect& r : area.rects()) {
        for (int y = r.top; y < r.bottom; ++y) fn(y, r.left, r.right);
    }
}

// Nearest-neighbour source index for destination index i of n, over a source of m
// pixels; mirrored when asked.
inline int sourceIndex(int i, int n, int m, bool mirrored) {
    int j = static_cast<int>((static_cast<long long>(2 * i + 1) * m) / (2LL * n));
    return mirrored ? m - 1 - j : j;
}

struct Axis {
    int dest = 0;    // first destination coordinate (surface)
    int count = 0;   // destination pixels
    int src = 0;     // first source coordinate (surface)
    int srcCount = 0;
    bool mirrored = false;
};

// Normalises a destination and source extent, the way GDI treats negative sizes: the
// extent then runs from the given coordinate backwards, that coordinate included
// (x = w - 1 with width -w mirrors a whole row in place).
Axis makeAxis(int dest, int count, int src, int srcCount) {
    Axis axis;
    if (count < 0) {
        dest += count + 1;
        count = -count;
        axis.mirrored = !axis.mirrored;
    }
    if (srcCount < 0) {
        src += srcCount + 1;
        srcCount = -srcCount;
        axis.mirrored = !axis.mirrored;
    }
    axis.dest = dest;
    axis.count = count;
    axis.src = src;
    axis.srcCount = srcCount;
    return axis;
}

// Runs fn(destPixel, sourcePixel) for every destination pixel of the scaled copy whose
// source pixel lies inside the source surface.
template <typename Fn>
void scaledCopy(BlitPair& pair, const Axis& ax, const Axis& ay, Fn&& fn) {
    if (ax.count == 0 || ay.count == 0 || ax.srcCount == 0 || ay.srcCount == 0) return;
    const Surface& source = *pair.source;
    Rect destRect{ax.dest, ay.dest, ax.dest + ax.count, ay.dest + ay.count};
    std::vector<int> columns(static_cast<std::size_t>(ax.count));
    for (int i = 0; i < ax.count; ++i) columns[i] = ax.src + sourceIndex(i, ax.count, ax.srcCount, ax.mirrored);
    forEachSpan(pair.dest.clip, destRect, [&](int y, int x0, int x1) {
        int sy = ay.src + sourceIndex(y - ay.dest, ay.count, ay.srcCount, ay.mirrored);
        if (sy < 0 || sy >= source.height) return;
        const std::uint32_t* srcRow = source.row(sy);
        std::uint32_t* destRow = pair.dest.surface->row(y);
        for (int x = x0; x < x1; ++x) {
            int sx = columns[x - ax.dest];
            if (sx >= 0 && sx < source.width) fn(destRow[x], srcRow[sx]);
        }
    });
}

void fillSpans(Target& target, const Rect& deviceRect, std::uint32_t pixel) {
    Rect rect{deviceRect.left + target.origin.x, deviceRect.top + target.origin.y,
              deviceRect.right + target.origin.x, deviceRect.bottom + target.origin.y};
    forEachSpan(target.clip, rect, [&](int y, int x0, int x1) {
        std::uint32_t* row = target.surface->row(y);
        // Clearing is most of what comes here (every composition empties its area first):
        // memset clears a row several times faster than the pixel loop.
        if (pixel == 0) {
            std::memset(row + x0, 0, sizeof(std::uint32_t) * static_cast<std::size_t>(x1 - x0));
        } else {
            std::fill(row + x0, row + x1, pixel);
        }
    });
}

}  // namespace

BOOL BitBlt(Hdc dest, int x, int y, int width, int height, Hdc src, int srcX, int srcY, DWORD rop) {
    if (width < 0 || height < 0) return 0;
    auto guard = lock();
    rop &= ~CAPTUREBLT;
    if (rop == BLACKNESS || rop == WHITENESS) {
        Target target;
        if (!resolveTarget(dest.value, target)) return 0;
        // GDI leaves alpha 0 in black; white is written opaque so that it stays a valid
        // premultiplied colour.
        fillSpans(target, Rect{x, y, x + width, y + height}, rop == BLACKNESS ? 0x00000000u : 0xFFFFFFFFu);
        return 1;
    }
    if (rop != SRCCOPY) return 0;
    BlitPair pair;
    if (!pair.resolve(dest, src)) return 0;
    const int dx = pair.dest.origin.x + x, dy = pair.dest.origin.y + y;
    const int sx = pair.src.origin.x + srcX, sy = pair.src.origin.y + srcY;
    // Only where the source exists: the rest of the destination is left alone.
    Rect sourceArea{dx - sx, dy - sy, dx - sx + pair.source->width, dy - sy + pair.source->height};
    Rect destRect{std::max(dx, sourceArea.left), std::max(dy, sourceArea.top),
                  std::min(dx + width, sourceArea.right), std::min(dy + height, sourceArea.bottom)};
    if (destRect.empty()) return 1;
    forEachSpan(pair.dest.clip, destRect, [&](int row, int x0, int x1) {
        const std::uint32_t* from = pair.source->row(row - dy + sy) + (x0 - dx + sx);
        std::memcpy(pair.dest.surface->row(row) + x0, from, sizeof(std::uint32_t) * static_cast<std::size_t>(x1 - x0));
    });
    return 1;
}

BOOL StretchBlt(Hdc dest, int x, int y, int width, int height, Hdc src, int srcX, int srcY, int srcWidth,
                int srcHeight, DWORD rop) {
    rop &= ~CAPTUREBLT;
    if (rop != SRCCOPY) return BitBlt(dest, x, y, width, height, src, srcX, srcY, rop);
    auto guard = lock();
    BlitPair pair;
    if (!pair.resolve(dest, src)) return 0;
    Axis ax = makeAxis(pair.dest.origin.x + x, width, pair.src.origin.x + srcX, srcWidth);
    Axis ay = makeAxis(pair.dest.origin.y + y, height, pair.src.origin.y + srcY, srcHeight);
    scaledCopy(pair, ax, ay, [](std::uint32_t& d, std::uint32_t s) { d = s; });
    return 1;
}

namespace {

pixman_fixed_t toFixed(double v) { return static_cast<pixman_fixed_t>(v * 65536.0 + (v < 0 ? -0.5 : 0.5)); }

pixman_image_t* wrap(const Surface& surface) {
    return pixman_image_create_bits(PIXMAN_a8r8g8b8, surface.width, surface.height,
                                    const_cast<std::uint32_t*>(surface.pixels.data()), surface.width * 4);
}

// One composite of the (scaled) source rectangle onto the destination rectangle, cut
// to the destination's clip; nearest-neighbour sampling at pixel centres.
void composite(pixman_op_t op, const Surface& source, pixman_image_t* mask, Target& dest, Rect destRect,
               Rect srcRect) {
    pixman_image_t* from = wrap(source);
    pixman_image_t* to = wrap(*dest.surface);
    pixman_image_set_clip_region32(to, dest.clip.raw());
    int srcX = srcRect.left, srcY = srcRect.top;
    if (srcRect.width() != destRect.width() || srcRect.height() != destRect.height()) {
        pixman_transform_t transform;
        pixman_transform_init_scale(&transform, toFixed(double(srcRect.width()) / destRect.width()),
                                    toFixed(double(srcRect.height()) / destRect.height()));
        // pixman's nearest filter takes the pixel left of an exact boundary; one fixed-point
        // step more gives floor(), the rule StretchBlt follows.
        pixman_transform_translate(&transform, nullptr, pixman_int_to_fixed(srcRect.left) + pixman_fixed_e,
                                   pixman_int_to_fixed(srcRect.top) + pixman_fixed_e);
        pixman_image_set_transform(from, &transform);
        pixman_image_set_filter(from, PIXMAN_FILTER_NEAREST, nullptr, 0);
        srcX = srcY = 0;
    }
    pixman_image_composite32(op, from, mask, to, srcX, srcY, 0, 0, destRect.left, destRect.top, destRect.width(),
                             destRect.height());
    pixman_image_unref(from);
    pixman_image_unref(to);
}

// A premultiplied source over the destination, one pixel for one: every translucent
// element of a window is composed this way at each of its presents. False leaves it to
// pixman, which is faster where overPixels has no wide steps.
bool overUnscaled(const Surface& source, Target& dest, const Rect& destRect, const Rect& srcRect) {
    if (!hasAvx2()) return false;
    forEachSpan(dest.clip, destRect, [&](int y, int x0, int x1) {
        const std::uint32_t* from = source.row(y - destRect.top + srcRect.top) + (x0 - destRect.left + srcRect.left);
        overPixels(from, dest.surface->row(y) + x0, static_cast<std::size_t>(x1 - x0));
    });
    return true;
}

}  // namespace

BOOL GdiAlphaBlend(Hdc dest, int x, int y, int width, int height, Hdc src, int srcX, int srcY, int srcWidth,
                   int srcHeight, BLENDFUNCTION blend) {
    if (width < 0 || height < 0 || srcWidth < 0 || srcHeight < 0) return 0;
    if (blend.BlendOp != AC_SRC_OVER || blend.BlendFlags != 0 || blend.AlphaFormat > AC_SRC_ALPHA) return 0;
    auto guard = lock();
    BlitPair pair;
    if (!pair.resolve(dest, src)) return 0;
    const int sx = pair.src.origin.x + srcX, sy = pair.src.origin.y + srcY;
    // The source rectangle must lie inside the source surface, as GDI requires.
    if (sx < 0 || sy < 0 || sx + srcWidth > pair.source->width || sy + srcHeight > pair.source->height) return 0;
    if (width == 0 || height == 0 || srcWidth == 0 || srcHeight == 0 || blend.SourceConstantAlpha == 0) return 1;
    const Rect destRect{pair.dest.origin.x + x, pair.dest.origin.y + y, pair.dest.origin.x + x + width,
                        pair.dest.origin.y + y + height};
    const Rect srcRect{sx, sy, sx + srcWidth, sy + srcHeight};
    const std::uint16_t alpha = static_cast<std::uint16_t>(blend.SourceConstantAlpha * 257);
    pixman_color_t constant{0, 0, 0, alpha};
    pixman_image_t* mask = blend.SourceConstantAlpha == 255 ? nullptr : pixman_image_create_solid_fill(&constant);
    if (blend.AlphaFormat == AC_SRC_ALPHA) {
        // (src IN constant) OVER dst
        const bool unscaled = srcRect.width() == destRect.width() && srcRect.height() == destRect.height();
        if (mask || !unscaled || !overUnscaled(*pair.source, pair.dest, destRect, srcRect))
            composite(PIXMAN_OP_OVER, *pair.source, mask, pair.dest, destRect, srcRect);
    } else if (!mask) {
        composite(PIXMAN_OP_SRC, *pair.source, nullptr, pair.dest, destRect, srcRect);
    } else {
        // dst * (1 - constant), then + src * constant: every channel, alpha included.
        pixman_image_t* to = wrap(*pair.dest.surface);
        pixman_image_set_clip_region32(to, pair.dest.clip.raw());
        pixman_image_composite32(PIXMAN_OP_OUT_REVERSE, mask, nullptr, to, 0, 0, 0, 0, destRect.left, destRect.top,
                                 destRect.width(), destRect.height());
        pixman_image_unref(to);
        composite(PIXMAN_OP_ADD, *pair.source, mask, pair.dest, destRect, srcRect);
    }
    if (mask) pixman_image_unref(mask);
    return 1;
}

BOOL AlphaBlend(Hdc dest, int x, int y, int width, int height, Hdc src, int srcX, int srcY, int srcWidth,
                int srcHeight, BLENDFUNCTION blend) {
    return GdiAlphaBlend(dest, x, y, width, height, src, srcX, srcY, srcWidth, srcHeight, blend);
}

ColorRef GetPixel(Hdc dc, int x, int y) {
    auto guard = lock();
    Target target;
    if (!resolveTarget(dc.value, target)) return ColorRef(CLR_INVALID);
    Point p{x + target.origin.x, y + target.origin.y};
    if (!target.clip.contains(p)) return ColorRef(CLR_INVALID);
    return toColorRef(Argb(target.surface->at(p.x, p.y)));
}

ColorRef SetPixel(Hdc dc, int x, int y, ColorRef colour) {
    auto guard = lock();
    Target target;
    if (!resolveTarget(dc.value, target)) return ColorRef(CLR_INVALID);
    Point p{x + target.origin.x, y + target.origin.y};
    if (!target.clip.contains(p)) return ColorRef(CLR_INVALID);
    target.surface->row(p.y)[p.x] = toArgb(colour).value;
    return ColorRef(colour.value & 0x00FFFFFF);
}

int FillRect(Hdc dc, const Rect* rect, Hbrush brushHandle) {
    if (!rect) return 0;
    auto guard = lock();
    auto* brush = find<BrushObject>(brushHandle.value);
    Target target;
    if (!brush || !resolveTarget(dc.value, target)) return 0;
    if (!rect->empty()) fillSpans(target, *rect, toArgb(brush->colour).value);
    return 1;
}

}  // namespace platform
