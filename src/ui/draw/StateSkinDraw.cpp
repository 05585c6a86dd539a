// Painting a skin state and parsing its nine-grid images.
#include <cstdint>

#include "platform/gdiplus/gdiplus.h"
#include "platform/win/win.h"
#include "ui/draw/Canvas.h"
#include "ui/draw/DrawHelpers.h"
#include "ui/draw/GdiImage.h"
#include "ui/draw/StateSkin.h"

namespace sonivex {

using platform::RectF;

// The record is overwritten whatever the outcome, and it keeps the bytes because drawNineGridMode
// decodes them again at each paint.
std::int32_t StateSkin::parseNineGridImage(const std::string& imageBytes, SkinStateRecord& record) {
    // Nine zero cells come first, so a plain or unreadable image leaves no cells of an earlier
    // picture behind.
    record.cells.assign(9, RectF{});
    record.imageBytes = imageBytes;
    GdiImage image;
    image.loadFromBytes(imageBytes);
    if (image.handle() == nullptr || image.width() < 1 || image.height() < 1) {
        // A size of 0 has no split line in either direction, so the record is plain,
        // with zero cells; drawing it later finds no image and draws nothing.
        record.plain = 1;
        return 0;
    }
    const ParsedNineGrid parsed = parseMarkedNineGrid(image.handle());
    record.plain = parsed.plain ? 1 : 0;
    if (!parsed.plain) record.cells.assign(parsed.cells.begin(), parsed.cells.end());
    image.dispose();
    // A 64 x 32 image gives (32 << 16) | 64 = 2097216. The mask keeps the width out of the
    // height's half, and shifting unsigned avoids signed overflow.
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(parsed.height) << 16) |
                                     (static_cast<std::uint32_t>(parsed.width) & 0xFFFF));
}

// The owner window's property wins over the state the caller asked for. It can force normal, hover
// or disabled but not pressed; any other value, including 0 for a property not present, leaves the
// state alone.
int StateSkin::remapByOwner(int state) const {
    if (!ownerWindow_) return state;
    switch (platform::GetProp(ownerWindow_, "CK_yyzt")) {
        case WINDOW_STATE_ACTIVE: return SKIN_STATE_NORMAL;
        case WINDOW_STATE_INACTIVE: return SKIN_STATE_HOVER;
        case WINDOW_STATE_DISABLED: return SKIN_STATE_DISABLED;
        default: return state;
    }
}

// Image mode is tested first, and nine-grid is what remains when neither flag is 1. isSet_ plays
// no part in the choice.
void StateSkin::draw(Canvas& canvas, SkinStateRecord& record, int state) {
    if (imageMode_ == 1) {
        drawImageMode(canvas, state);
    } else if (colorMode_ == 1) {
        drawColorMode(canvas, state);
    } else {
        drawNineGridMode(canvas, record);
    }
}

void StateSkin::drawImageMode(Canvas& canvas, int state) {
    state = remapByOwner(state);
    // Checked after the remapping because the result indexes images_.
    if (state < 0 || state > 3) return;
    GdiImage image;
    image.loadFromBytes(images_[state]);
    if (image.handle() == nullptr) return;
    // The image paints at the canvas origin, not at the area's corner.
    if (margins_.right > 0 || margins_.bottom > 0) {
        // A positive right or bottom margin selects the nine-part drawing; left and top margins
        // alone leave the image scaled as a whole.
        drawNineGrid(canvas, image.handle(), 0, 0, area_.w, area_.h, margins_);
    } else {
        canvas.drawImageScaled(image.handle(), 0, 0, static_cast<float>(area_.w), static_cast<float>(area_.h),
                               kUnitPixel);
    }
    image.dispose();
}

void StateSkin::drawColorMode(Canvas& canvas, int state) {
    state = remapByOwner(state);
    platform::GpPath* path = nullptr;
    platform::GdipCreatePath(platform::FillMode::Alternate, &path);
    if (path == nullptr) return;
    // One less than the area's size, since the outline runs through the pixels it names: from x =
    // 0 with a width of 100 the right side lies at 99, the area's last column.
    addRoundRectPath(path, static_cast<float>(area_.x), static_cast<float>(area_.y),
                     static_cast<float>(area_.w - 1), static_cast<float>(area_.h - 1), cornerRadius_);
    // A state outside 0 to 3 gets colour 0, whose alpha of 0 makes the outline invisible.
    const std::uint32_t colour =
        state >= 0 && state <= 3 ? static_cast<std::uint32_t>(states_[0].rect[state]) : 0;
    platform::GpPen* pen = nullptr;
    platform::GdipCreatePen1(platform::Argb(colour), static_cast<float>(borderWidth_), platform::GpUnit::Pixel, &pen);
    if (pen != nullptr) {
        platform::GdipSetPenDashStyle(pen, static_cast<platform::DashStyle>(states_[0].boundWindow));
        canvas.drawPath(pen, path);
        platform::GdipDeletePen(pen);
    }
    platform::GdipDeletePath(path);
}

void StateSkin::drawNineGridMode(Canvas& canvas, SkinStateRecord& record) {
    if (record.imageBytes.empty()) return;
    // Left in place for the rest of the paint, as the painters expect.
    platform::GdipSetSmoothingMode(canvas.graphics(), platform::SmoothingMode::None);
    // The stored target is refreshed from the bound window at every paint, so the fill follows a
    // resize. Without a bound window, or when its rectangle cannot be read, the last rectF is
    // used.
    if (record.drawMode == 1) {
        const platform::Hwnd bound(record.boundWindow);
        if (bound) {
            platform::Rect rect;
            bool known = false;
            if (record.boundElement == 0) {
                known = platform::GetWindowRect(bound, &rect) != 0;
            } else {
                rect = queryElementRect(bound, record.boundElement, false);
                known = true;
            }
            // Only the size is kept: a window spanning x = 300 to 500 on screen becomes a target
            // from 0 to 200 wide.
            if (known) record.rectF = {0, 0, static_cast<float>(rect.right - rect.left),
                                       static_cast<float>(rect.bottom - rect.top)};
        }
        if (borderWidth_ <= 0) return;
        // Starts empty on purpose: the cells are then computed from the current image and border,
        // and the marker cells in the record stay as parsed.
        std::vector<RectF> cells;
        drawUniformNineGrid(canvas, record.imageBytes, cells, borderWidth_, record.rectF.w, record.rectF.h);
        return;
    }
    GdiImage image;
    image.loadFromBytes(record.imageBytes);
    if (image.handle() == nullptr) return;
    if (record.plain == 1) {
        // Only the area's corner is passed, so its width and height have no influence on a plain
        // image.
        canvas.drawImageRect(image.handle(), static_cast<float>(area_.x), static_cast<float>(area_.y));
    } else if (record.cells.size() >= 9) {
        drawNineCells(canvas, image.handle(), record.cells, area_);
    }
    image.dispose();
}

}  // namespace sonivex
