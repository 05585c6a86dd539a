// What the list view's painters share: colours with a safe alpha, one text drawn plain or
// glowing, and an image loaded for one drawing.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/gdiplus/gdiplus.h"
#include "platform/types.h"
#include "ui/draw/DrawHelpers.h"
#include "ui/draw/GdiImage.h"
#include "ui/draw/GlowText.h"

namespace sonivex {

class Canvas;

// The list view's colours are 0x00BBGGRR numbers; an alpha is limited to 0..255, so an
// outline drawn 20 brighter than its fill stays opaque instead of wrapping round.
inline platform::Argb listColour(std::int32_t colour, int alpha) {
    return argbFromRgb(platform::ColorRef(static_cast<std::uint32_t>(colour) & 0xFFFFFFu), std::clamp(alpha, 0, 255));
}

inline constexpr int kTextAlpha = 254;
inline constexpr int kGridAlpha = 80;
inline constexpr int kScrollReserve = 18;
inline constexpr int kLookCorner = 5;

// A text in one font: plain through the canvas, or with the glow drawer when `glow` is
// set. The format is the caller's.
struct ListText {
    std::string face;
    int size = 12;
    int style = 0;
    std::int32_t colour = 0;
    int glow = 0;
    std::int32_t glowColour = 0;
};
// The font fields a row, a cell or a tile keeps, with the colour the caller chose.
template <typename Fields>
ListText listTextOf(const Fields& f, std::int32_t colour) {
    return {f.fontName, f.fontSize, f.fontStyle, colour, f.textEffect, f.effectColour};
}
void drawListText(Canvas& canvas, const std::string& text, const platform::RectF& rect, const ListText& font,
                  platform::GpStringFormat* format);
// The box the canvas measures for the text in that font, rectangle and format.
platform::RectF measureListText(Canvas& canvas, const std::string& text, const platform::RectF& rect,
                                const ListText& font, platform::GpStringFormat* format);
// drawListText, then measureListText's box, with one font made for both.
platform::RectF drawAndMeasureListText(Canvas& canvas, const std::string& text, const platform::RectF& rect,
                                       const ListText& font, platform::GpStringFormat* format);

// Fills the rectangle with one colour, or strokes its outline with a 1-pixel pen.
void fillListRect(Canvas& canvas, float x, float y, float w, float h, platform::Argb colour);

}  // namespace sonivex
