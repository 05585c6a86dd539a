/*
 * Draws one progress box onto a GDI+ canvas in layers, back to front: border, trough, filled bar,
 * border again, caption. The public function sets the clip, works out the filled width and calls
 * the helpers above it, which take their geometry and colours from the same argument struct. The
 * outline path serves both as the stroke and as the clip for the layers after it, so the order of
 * the steps matters. The clip is the one piece of canvas state changed here, and it is reset on
 * the way out once it has been set.
 */
#include "ui/controls/ProgressBarBox.h"

#include "platform/gdiplus/gdiplus.h"
#include "ui/controls/ProgressBar.h"
#include "ui/controls/scroll_gdip.h"
#include "ui/draw/Canvas.h"
#include "ui/draw/DrawHelpers.h"
#include "ui/draw/GlowText.h"

namespace sonivex {

using namespace platform;

namespace {

// Masks off the top byte, so that a colour with stray high bits cannot disturb the alpha, which is
// passed separately.
Argb colourOf(std::int32_t colour, int alpha) {
    return argbFromRgb(ColorRef(static_cast<std::uint32_t>(colour) & 0xFFFFFFu), alpha);
}

// May return null when no path could be made; the caller has to check.
PathPtr outlinePath(int shape, float x, float y, float w, float h) {
    if (shape == 1) return rectanglePath(x, y, w, h);
    if (shape == 2) return horizontalCapsulePath(x, y, w, h);
    PathPtr path = newPath();
    if (path) addRoundRectPath(path.get(), x, y, w, h, 3);
    return path;
}

void fillBar(Canvas& canvas, const CellBoxArgs& b, int filled) {
    // With a height of 16 a bordered bar starts at 1 and is 14 high, an unbordered one starts at 0
    // and is 15 high; both end at 15, the line the outline runs on.
    const float x = float(b.x), y = float(b.y), w = float(filled), h = float(b.height);
    // Without a border the bar takes the line the border would have covered.
    const float top = b.noBorder != 0 ? y : y + 1, height = b.noBorder != 0 ? h - 1 : h - 2;
    const Argb bar = colourOf(b.barColour, b.barAlpha);
    if (b.shape == 1) {
        fillRectSolid(canvas, x, top, w, height, bar);
    } else if (b.shape == 2) {
        // The capsule is as wide as the fill, not the box, so its right end is round at each
        // position. Its layers are translucent and build on one another: white sheen, thin tint,
        // then the gradient into the bar colour.
        PathPtr capsule = horizontalCapsulePath(x, y, w, h - 1);
        if (!capsule) return;
        const PointF from{x, y}, to{x, y + h};
        fillPathGradient(canvas, capsule.get(), from, to, colourOf(0xFFFFFF, 80), colourOf(0xFFFFFF, 180));
        fillPathSolid(canvas, capsule.get(), colourOf(b.barColour, 60));
        fillPathGradient(canvas, capsule.get(), from, to, colourOf(0xFFFFFF, 20), bar);
        strokePath(canvas, capsule.get(), colourOf(0, 40));
    } else {
        fillRectGradient(canvas, x, top, w, height, {x, top}, {x, top + height}, colourOf(0xFFFFFF, 220), bar);
    }
}

// The caption is laid out over the whole box, not over the filled part, so it stays put while the
// bar grows.
void drawCaption(Canvas& canvas, const CellBoxArgs& b) {
    const std::string caption = progressCaption(b.format, b.position, b.maximum);
    const RectF box{float(b.x), float(b.y), float(b.width), float(b.height)};
    const ColorRef colour(static_cast<std::uint32_t>(b.textColour) & 0xFFFFFFu);
    if (b.glow != 0) {
        GlowTextOptions options;
        options.glowScale = b.glowRadius;
        options.fontName = b.fontName;
        options.fontSize = float(b.fontSize);
        options.align = 1;
        options.lineAlign = 1;
        drawTextGdiplus(canvas, caption, box, colour, ColorRef(static_cast<std::uint32_t>(b.glowColour) & 0xFFFFFFu),
                        options);
        return;
    }
    OwnedFormat format(newStringFormat(0, 1, 1));
    drawPlainText(canvas, caption, box, b.fontName, float(b.fontSize), 0, kUnitPixel, colour, format.get());
}

}  // namespace

void drawRoundedCellBox(Canvas& canvas, const CellBoxArgs& b) {
    GpGraphics* g = canvas.graphics();
    if (g == nullptr || b.width <= 0 || b.height <= 0) return;
    const Rect clip = b.clip.value_or(Rect{b.x, b.y, b.x + b.width, b.y + b.height});
    GdipSetClipRectI(g, clip.left, clip.top, clip.width(), clip.height(), CombineMode::Intersect);
    // Width 150, maximum 300, position 75: 300 / 150 = 2 units a pixel, 75 / 2 = 37.5, so 38
    // pixels are filled.
    const int filled = progressFillWidth(b.position, b.maximum, b.width);
    const float x = float(b.x), y = float(b.y), h = float(b.height);
    // One pixel less each way keeps the right and bottom strokes inside the box.
    PathPtr outline = outlinePath(b.shape, x, y, float(b.width - 1), h - 1);
    if (!outline) {
        GdipResetClip(g);
        return;
    }
    const Argb border = colourOf(b.borderColour, 100);
    if (b.noBorder == 0) strokePath(canvas, outline.get(), border);
    // From here on nothing can leave the outline, so a position above the maximum cannot spill out
    // of the box.
    GdipSetClipPath(g, outline.get(), CombineMode::Intersect);
    if (b.shape != 1) {
        fillPathGradient(canvas, outline.get(), {x, y}, {x, y + h}, colourOf(b.troughColour, b.troughAlpha),
                         colourOf(0xFFFFFF, 80));
    }
    if (filled > 0) fillBar(canvas, b, filled);
    // The trough and bar have covered the inner part of the first stroke; this one brings it back
    // on top.
    if (b.noBorder == 0) strokePath(canvas, outline.get(), border);
    if (b.showText != 0) drawCaption(canvas, b);
    GdipResetClip(g);
}

}  // namespace sonivex
