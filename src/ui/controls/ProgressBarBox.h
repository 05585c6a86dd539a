// The progress box every progress look shares: a rounded, capsule or plain box with a
// trough, a bar filled in proportion to a position, and an optional percentage caption.
// The progress bar element draws its whole face with it, and the list view its progress
// cells. It keeps nothing between calls and leaves the canvas without a clip.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/types.h"

namespace sonivex {

class Canvas;

// The box in canvas coordinates and its look. Colours are COLORREF values, alphas 0..255.
struct CellBoxArgs {
    int x = 0, y = 0, width = 0, height = 0;
    int maximum = 0, position = 0;
    int showText = 0;
    std::int32_t troughColour = 0;
    int troughAlpha = 0;
    std::int32_t barColour = 0;
    int barAlpha = 0;
    std::int32_t textColour = 0;
    int shape = 0;  // 1 rectangle, 2 capsule, other rounded rectangle (corner 3)
    int noBorder = 0;
    std::int32_t borderColour = 0;
    std::string fontName = "宋体";
    int fontSize = 12;
    int glow = 0;
    std::int32_t glowColour = 0xFFFFFF;
    std::optional<platform::Rect> clip;  // the box when not given
    int glowRadius = 4;
    std::string format;  // empty: the percent and "%"; else every "$" becomes the percent
};

// Draws the box. The fill is position / (maximum / width) pixels, computed in floating
// point; a maximum of 0 or less fills nothing, and a box without width or height draws
// nothing at all.
void drawRoundedCellBox(Canvas& canvas, const CellBoxArgs& box);

}  // namespace sonivex
