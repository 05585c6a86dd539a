// A GDI device context handle for plain-GDI painting: narrows the clip by a rectangle,
// a region or a GDI+ path, and blends PictureBuffer pictures onto the DC with per-pixel
// alpha, whole, stretched, as a part, or laid out by one of eleven modes.
#pragma once

#include <functional>
#include <optional>

#include "platform/types.h"
#include "ui/draw/NineGrid.h"

namespace platform {
struct GpPath;
}

namespace sonivex {

class PictureBuffer;

// Layout modes of drawImageAligned and drawImagePartAligned.
enum ImageLayout : int {
    LAYOUT_TOP_LEFT = 0,
    LAYOUT_TOP_RIGHT = 1,
    LAYOUT_CENTRE = 2,
    LAYOUT_STRETCH = 3,
    LAYOUT_TILE = 4,
    LAYOUT_BOTTOM_LEFT = 5,
    LAYOUT_BOTTOM_RIGHT = 6,
    LAYOUT_BOTTOM_CENTRE = 7,
    LAYOUT_MIDDLE_RIGHT = 8,
    LAYOUT_TOP_CENTRE = 9,
    LAYOUT_MIDDLE_LEFT = 10,
};

// Where a picture of pw x ph lands in (x, y, w, h) under a layout mode. Modes 3 and 4
// give the rectangle itself; any number not listed is mode 0. Coordinates are computed
// in floating point and truncated toward zero.
IntBox alignedDestination(int mode, int x, int y, int w, int h, int pw, int ph);

// Calls tile(tx, ty) for the tiles of pw x ph covering w x h, column by column; a tile
// answering false skips the rest of its column. No tile for a size below 1.
void forEachTile(int w, int h, int pw, int ph, const std::function<bool(int, int)>& tile);

// Holds a DC the caller owns; never creates or deletes it.
class DeviceContext {
public:
    DeviceContext() = default;
    explicit DeviceContext(platform::Hdc dc) : hdc_(dc) {}

    // Stores the DC; returns the previous one.
    platform::Hdc attach(platform::Hdc dc);
    platform::Hdc hdc() const { return hdc_; }

    // Intersects with (x, y, width, height), or excludes it; GDI's region type.
    int clipRect(int x, int y, int width, int height, bool exclude = false);
    // Modes 1 RGN_AND .. 5 RGN_COPY combine; any other mode, or none, selects the region.
    int clipRegion(platform::Hrgn region, std::optional<int> mode = {});
    // Clips by a GDI+ path turned into a region; the result of clipRegion, or 0.
    int clipPath(platform::GpPath* path, std::optional<int> mode = {});
    // Clipping off.
    int removeClip();

    // All return 0 when the picture holds no DC.
    int drawImageAligned(const PictureBuffer& picture, int x, int y, int w, int h, int mode = 0,
                         int alpha = 255);
    int drawImageAlpha(const PictureBuffer& picture, int x, int y, int w, int h, int alpha = 255);
    int drawImage(const PictureBuffer& picture, int x, int y, int alpha = 255);
    bool drawImagePart(const PictureBuffer& picture, int x, int y, int w, int h, int srcX, int srcY,
                       int srcWidth, int srcHeight, int alpha = 255);
    bool drawImagePartAligned(const PictureBuffer& picture, int x, int y, int w, int h, int srcX, int srcY,
                              int srcWidth, int srcHeight, int mode = 0, int alpha = 255);

private:
    bool blend(platform::Hdc source, const IntBox& destination, const IntBox& sourceBox, int alpha) const;
    bool drawLaidOut(platform::Hdc source, const IntBox& sourceBox, int x, int y, int w, int h, int mode,
                     int alpha) const;
    bool drawTiled(platform::Hdc source, const IntBox& sourceBox, int x, int y, int w, int h, int alpha) const;

    platform::Hdc hdc_{};
};

}  // namespace sonivex
