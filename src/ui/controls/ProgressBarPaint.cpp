// The progress bar's painting: the box, the bar and the caption through the progress box
// the list view's progress cells share, then the glow over the filled part.
#include "platform/gdiplus/gdiplus.h"
#include "ui/controls/ProgressBar.h"
#include "ui/controls/ProgressBarBox.h"
#include "ui/draw/Canvas.h"

namespace sonivex {

using namespace platform;

// Modes other than 0 and 9 are ignored. While one paint runs, painting_ turns away a nested call,
// so it must be cleared again before each return that follows its setting.
std::intptr_t ProgressBarElement::paint(int mode) {
    if ((mode != 0 && mode != 9) || painting_ != 0) return 0;
    painting_ = 1;
    const bool snapshot = isSnapshotRequest(cachedBitmap_);
    const bool drawn = paintFrame(mode, [this](Canvas& canvas) {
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
    // The look is remembered for a later comparison only if a frame was really drawn and was no
    // snapshot; recording it otherwise could make a needed repaint seem superfluous.
    if (drawn && !snapshot) painted_ = look();
    painting_ = 0;
    return 0;
}

// Translates the element's fields into box arguments. The position stays at 0, 0 because the
// canvas is the element's own, and noBorder keeps its 0, so this bar has a border in each style.
void ProgressBarElement::drawBox(Canvas& canvas) {
    const FontSpec font = getFont();
    CellBoxArgs box;
    box.width = width_;
    box.height = height_;
    box.maximum = maximum_;
    box.position = position_;
    box.showText = showText_;
    box.troughColour = backColour_;
    box.troughAlpha = backAlpha_;
    box.barColour = static_cast<std::int32_t>(barColor_.value);
    box.barAlpha = barAlpha_;
    box.textColour = font.colour;
    box.shape = barStyle_;
    box.borderColour = static_cast<std::int32_t>(borderColor_.value);
    // An unset face or size leaves the box's own default in place.
    if (!font.face.empty()) box.fontName = font.face;
    if (font.size > 0) box.fontSize = font.size;
    box.glow = font.glow;
    box.glowColour = font.glowColour;
    box.glowRadius = font.glowRadius;
    box.format = captionFormat_;
    drawRoundedCellBox(canvas, box);
}

// Stretches the glow picture to glowWidth_ by the bar's height at the current offset. The clip
// ends at the filled width, so with 38 pixels filled a glow at offset 30 shows just its first 8
// pixels.
void ProgressBarElement::drawGlow(Canvas& canvas) {
    if (glowImage_.handle() == nullptr) return;
    const int fill = progressFillWidth(position_, maximum_, width_);
    GdipSetClipRectI(canvas.graphics(), 0, 0, fill, height_, CombineMode::Replace);
    canvas.drawImageScaled(glowImage_.handle(), float(glowOffset_), 0, float(glowWidth_), float(height_));
    GdipResetClip(canvas.graphics());
}

}  // namespace sonivex
