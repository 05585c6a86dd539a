// The progress bar's painting: the box, the bar and the caption (the cell painter's look,
// kept here until the list view's shared painter lands), then the glow over the filled
// part.
#include <cmath>

#include "platform/gdiplus/gdiplus.h"
#include "ui/controls/GlowText.h"
#include "ui/controls/ProgressBar.h"
#include "ui/controls/scroll_gdip.h"
#include "ui/draw/Canvas.h"
#include "ui/draw/DrawHelpers.h"

namespace sonivex {

using namespace platform;

namespace {

PathPtr outlinePath(int style, float x, float y, float w, float h) {
    if (style == 1) return rectanglePath(x, y, w, h);
    if (style == 2) return horizontalCapsulePath(x, y, w, h);
    PathPtr path = newPath();
    if (path) addRoundRectPathF(path.get(), x, y, w, h, 3);
    return path;
}

void fillBar(Canvas& canvas, int style, int fill, int h, ColorRef bar, int barAlpha) {
    const Argb white80 = argbFromRgb(ColorRef(0xFFFFFF), 80);
    if (style == 1) {
        fillRectSolid(canvas, 0, 1, float(fill), float(h - 2), argbFromRgb(bar, barAlpha));
    } else if (style == 2) {
        PathPtr capsule = horizontalCapsulePath(0, 0, float(fill), float(h - 1));
        if (!capsule) return;
        const PointF top{0, 0}, bottom{0, float(h)};
        fillPathGradient(canvas, capsule.get(), top, bottom, white80, argbFromRgb(ColorRef(0xFFFFFF), 180));
        fillPathSolid(canvas, capsule.get(), argbFromRgb(bar, 60));
        fillPathGradient(canvas, capsule.get(), top, bottom, argbFromRgb(ColorRef(0xFFFFFF), 20),
                         argbFromRgb(bar, barAlpha));
        strokePath(canvas, capsule.get(), argbFromRgb(ColorRef(0), 40));
    } else {
        fillRectGradient(canvas, 0, 1, float(fill), float(h - 2), {0, 1}, {0, float(h - 1)},
                         argbFromRgb(ColorRef(0xFFFFFF), 220), argbFromRgb(bar, barAlpha));
    }
}

}  // namespace

std::intptr_t ProgressBarElement::paint(int mode) {
    if ((mode != 0 && mode != 9) || painting_ != 0) return 0;
    painting_ = 1;
    paintFrame(mode, [this](Canvas& canvas) {
        if (barStyle_ == 2) {
            GdipSetSmoothingMode(canvas.graphics(), SmoothingMode::AntiAlias);
            GdipSetInterpolationMode(canvas.graphics(), InterpolationMode::HighQuality);
        }
        GdipSetTextRenderingHint(canvas.graphics(), TextRenderingHint::AntiAliasGridFit);
        setDrawContext();
        drawBox(canvas);
        setDrawContext({}, {}, {}, {}, std::string("进度光"));
        drawGlow(canvas);
        setDrawContext();
    });
    painting_ = 0;
    return 0;
}

void ProgressBarElement::drawBox(Canvas& canvas) {
    const int w = width_, h = height_;
    GpGraphics* g = canvas.graphics();
    GdipSetClipRectI(g, 0, 0, w, h, CombineMode::Replace);
    PathPtr outline = outlinePath(barStyle_, 0, 0, float(w - 1), float(h - 1));
    if (!outline) return;
    const Argb border = argbFromRgb(borderColor_, 100);
    strokePath(canvas, outline.get(), border);
    GdipSetClipPath(g, outline.get(), CombineMode::Replace);
    if (barStyle_ == 0 || barStyle_ == 2) {
        fillPathGradient(canvas, outline.get(), {0, 0}, {0, float(h)},
                         argbFromRgb(ColorRef(static_cast<std::uint32_t>(backColour_)), backAlpha_),
                         argbFromRgb(ColorRef(0xFFFFFF), 80));
    }
    const int fill = progressFillWidth(position_, maximum_, w);
    if (fill > 0) fillBar(canvas, barStyle_, fill, h, barColor_, barAlpha_);
    GdipResetClip(g);
    strokePath(canvas, outline.get(), border);
    if (showText_ == 0) return;
    const FontSpec font = getFont();
    const std::string caption = progressCaption(captionFormat_, position_, maximum_);
    const RectF box{0, 0, float(w), float(h)};
    const ColorRef colour(static_cast<std::uint32_t>(font.colour));
    const int size = font.size > 0 ? font.size : 12;
    if (font.glow != 0) {
        GlowTextOptions options;
        options.glowScale = font.glowRadius;
        options.fontName = font.face;
        options.fontSize = float(size);
        options.align = 1;
        options.lineAlign = 1;
        drawTextGdiplus(canvas, caption, box, colour, ColorRef(static_cast<std::uint32_t>(font.glowColour)), options);
    } else {
        GpStringFormat* format = newStringFormat(0x1000, 1, 1);
        drawPlainText(canvas, caption, box, font.face, float(size), 0, kUnitPixel, colour, format);
        GdipDeleteStringFormat(format);
    }
}

void ProgressBarElement::drawGlow(Canvas& canvas) {
    if (glowImage_.handle() == nullptr) return;
    const int fill = progressFillWidth(position_, maximum_, width_);
    GdipSetClipRectI(canvas.graphics(), 0, 0, fill, height_, CombineMode::Replace);
    canvas.drawImageScaled(glowImage_.handle(), float(glowOffset_), 0, float(glowWidth_), float(height_));
    GdipResetClip(canvas.graphics());
}

}  // namespace sonivex
