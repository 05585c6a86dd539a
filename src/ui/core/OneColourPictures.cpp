#include "ui/core/OneColourPictures.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/gdi/Surface.h"
#include "platform/gdi/blend.h"
#include "platform/gdi/gdi.h"
#include "ui/core/Records.h"

namespace sonivex {

using namespace platform;

int intersectRectangles(const Rect& a, const Rect& b, Rect& out) {
    const Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
    if (r.left >= r.right || r.top >= r.bottom) return 0;
    out = r;
    return 1;
}

namespace {

// pixel + row * keep / 255 per channel, rounded as scalePixels rounds, for a premultiplied
// pixel (its channels then never pass 255). In one pass: a window-sized picture at alpha
// 245 is blended once per composition.
void blendRow(std::uint32_t* row, std::size_t count, std::uint32_t pixel, unsigned keep) {
    const std::uint32_t four[4] = {pixel, pixel, pixel, pixel};
    FourPixels add;
    std::memcpy(&add, four, sizeof add);
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const FourPixels out = scaleFourPixels(row + i, keep) + add;
        std::memcpy(row + i, &out, sizeof out);
    }
    for (; i < count; ++i) row[i] = scalePixel(row[i], keep) + pixel;
}

// Where blendPixel writes: a DC's pixels and its clip, in surface coordinates.
struct PixelTarget {
    Surface* surface = nullptr;
    Point origin;
    std::vector<Rect> clip;

    explicit PixelTarget(Hdc dc) {
        surface = GetDCSurface(dc, &origin);
        if (surface && !GetDCClipRects(dc, clip)) clip = {Rect{0, 0, surface->width, surface->height}};
    }

    void blend(const Rect& area, std::uint32_t pixel) {
        if (!surface || pixel == 0) return;
        const Rect device{area.left + origin.x, area.top + origin.y, area.right + origin.x, area.bottom + origin.y};
        const unsigned keep = 255 - (pixel >> 24);
        // A valid premultiplied colour (no channel above its alpha) plus the destination
        // scaled by what it leaves never passes 255, so the channels add without clamping.
        const unsigned a = pixel >> 24;
        const bool premultiplied = ((pixel >> 16) & 0xFF) <= a && ((pixel >> 8) & 0xFF) <= a && (pixel & 0xFF) <= a;
        for (const Rect& c : clip) {
            Rect r;
            if (!intersectRectangles(c, device, r)) continue;
            const auto count = static_cast<std::size_t>(r.width());
            for (int y = r.top; y < r.bottom; ++y) {
                std::uint32_t* row = surface->row(y) + r.left;
                if (keep == 0) {
                    std::fill(row, row + count, pixel);
                } else if (premultiplied) {
                    blendRow(row, count, pixel, keep);
                } else {
                    for (std::size_t i = 0; i < count; ++i) row[i] = blendPremultipliedOver(pixel, row[i], 255);
                }
            }
        }
    }
};

// The cells of a banded picture along one axis: a band pixel each, the middle one
// stretched over what lies between the bands. Cell i of 2 band + 1 as [from, to).
std::pair<int, int> bandCell(int i, int band, int from, int to) {
    if (i < band) return {from + i, from + i + 1};
    if (i > band) return {to - (2 * band + 1 - i), to - (2 * band - i)};
    return {from + band, to - band};
}

bool hasBand(const SolidPicture& picture) {
    const int side = 2 * picture.band + 1;
    return picture.edges && picture.band > 0 && picture.width >= side && picture.height >= side;
}

}  // namespace

void blendPixel(Hdc dc, const Rect& area, std::uint32_t pixel) { PixelTarget(dc).blend(area, pixel); }

void blendSolidPicture(Hdc dc, Point at, const SolidPicture& picture, const Rect& target) {
    const Rect whole{at.x, at.y, at.x + picture.width, at.y + picture.height};
    Rect area;
    if (!intersectRectangles(whole, target, area)) return;
    PixelTarget out(dc);
    const Surface* edges = hasBand(picture) ? GetDCSurface(picture.edges) : nullptr;
    if (!edges) {
        out.blend(area, picture.pixel);
        return;
    }
    const int b = picture.band;
    for (int gy = 0; gy <= 2 * b; ++gy) {
        const auto [top, bottom] = bandCell(gy, b, whole.top, whole.bottom);
        for (int gx = 0; gx <= 2 * b; ++gx) {
            const auto [left, right] = bandCell(gx, b, whole.left, whole.right);
            Rect cell;
            if (!intersectRectangles({left, top, right, bottom}, area, cell)) continue;
            out.blend(cell, gx == b && gy == b ? picture.pixel : edges->at(gx, gy));
        }
    }
}

std::uint32_t solidPixelAt(const SolidPicture& picture, int x, int y) {
    if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) return 0;
    const Surface* edges = hasBand(picture) ? GetDCSurface(picture.edges) : nullptr;
    if (!edges) return picture.pixel;
    const int b = picture.band;
    const int gx = x < b ? x : x >= picture.width - b ? x - (picture.width - (2 * b + 1)) : b;
    const int gy = y < b ? y : y >= picture.height - b ? y - (picture.height - (2 * b + 1)) : b;
    return gx == b && gy == b ? picture.pixel : edges->at(gx, gy);
}

}  // namespace sonivex
