// The combo box's picture: the face (back colour, skin or outline, the icon), the arrow
// button and, in list-only mode, the caption. The button and the caption can also be
// drawn alone into the element's buffer, as the mouse changes them.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/gdiplus/gdiplus.h"
#include "ui/containers/ComboBox.h"
#include "ui/controls/ElementPaintTarget.h"
#include "ui/core/UiLibrary.h"
#include "ui/draw/Canvas.h"
#include "ui/draw/ColorMatrix.h"
#include "ui/draw/DrawHelpers.h"
#include "ui/draw/GdiImage.h"
#include "ui/draw/GlowText.h"
#include "ui/draw/TextMeasure.h"

namespace sonivex {

using namespace platform;

namespace {

// Clockwise turns in GDI+'s numbering: an arrow pointing right points down after 90 degrees and up
// after 270.
constexpr int kRotate90FlipNone = 1;
constexpr int kRotate270FlipNone = 3;
constexpr int kOutlineAlpha = 200;
constexpr int kTextAlpha = 254;
constexpr ColorRef kDisabledText{0x808080};

// Rounds towards zero: 5 gives 2 and -5 gives -2. The result is negative when an image is larger
// than its rectangle.
int truncatedHalf(int span) { return static_cast<int>(std::trunc(span / 2.0)); }

// A canvas on the element's kept buffer for a piece drawn outside a paint: the area is
// cleared and filled with the back colour first.
bool beginPiece(Canvas& canvas, ElementBase& element, const Rect& area) {
    // Fails while the element has no buffer; the callers then draw nothing. On success the caller
    // ends the canvas and presents the buffer.
    const Hdc buffer = element.getBufferDc();
    if (!buffer || !canvas.beginOnDc(buffer, {}, element.getIndex(), element.getHwnd())) return false;
    GpGraphics* g = canvas.graphics();
    GdipSetTextRenderingHint(g, TextRenderingHint::AntiAliasGridFit);
    // The clip confines the clear to this area; without it the whole kept picture would be wiped.
    GdipSetClipRectI(g, area.left, area.top, area.width(), area.height(), CombineMode::Replace);
    GdipGraphicsClear(g, Argb(0));
    GdipResetClip(g);
    // A negative back colour means no fill, and the area stays transparent.
    if (const std::int32_t back = element.backColor(); back >= 0) {
        OwnedBrush brush(newSolidBrush(ColorRef(static_cast<std::uint32_t>(back)), element.getBackAlpha()));
        canvas.fillRectangleI(brush.get(), area.left, area.top, area.width(), area.height());
    }
    return true;
}

}  // namespace

std::intptr_t ComboBoxElement::paint(int mode) {
    // Mode 0 draws into the buffer, mode 9 also presents it; other modes are ignored.
    if (mode != 0 && mode != 9) return 0;
    const Hdc dc = beginPaint();
    paintDc_ = dc;
    if (!dc) return 0;
    Canvas canvas;
    ElementPaintTarget target;
    if (!target.begin(canvas, *this, dc)) return 0;
    setDrawContext();
    GdipSetTextRenderingHint(canvas.graphics(), TextRenderingHint::AntiAliasGridFit);
    drawFace(canvas, dc);
    // Nothing is presented when finishing the target fails.
    if (target.finish(canvas, *this, dc) && mode == 9) present();
    return 0;
}

void ComboBoxElement::drawFace(Canvas& canvas, Hdc) {
    // A combo box painted before any layout (as built) lays its rectangles out first.
    if (std::abs(editRect_.right - editRect_.left) < 1) layout();
    GpGraphics* g = canvas.graphics();
    const int w = width_, h = height_, b = borderWidth_;
    StateSkin face;
    const bool skinned = skin(&face) != 0 && face.isSet() != 0;
    if (skinned) {
        // The back colour is clipped to the skin's rounded shape so that it does not show outside
        // the corners. At 120 by 22 with border 2 the shape starts at 2, 2 and measures 115 by 17.
        OwnedPath clip;
        GpPath* path = nullptr;
        GdipCreatePath(FillMode::Alternate, &path);
        clip.reset(path);
        addRoundRectPath(path, float(b), float(b), float(w - 2 * b - 1), float(h - 2 * b - 1), face.cornerRadius());
        GdipSetClipPath(g, path, CombineMode::Replace);
    }
    if (backColour_ >= 0) {
        OwnedBrush brush(newSolidBrush(ColorRef(static_cast<std::uint32_t>(backColour_)), backAlpha_));
        canvas.fillRectangleI(brush.get(), 0, 0, w, h);
    }
    if (skinned) {
        // The skin itself covers the full area, border included, so the clip has to go first.
        GdipResetClip(g);
        face.setArea(0, 0, w, h);
        // The order sets the precedence: disabled beats focused or pressed, which beats hover.
        if (disabled_ != 0) {
            face.drawDisabled(canvas);
        } else if (focusLook_ != 0) {
            face.drawPressed(canvas);
        } else if (mouseOver_ != 0) {
            face.drawHover(canvas);
        } else {
            face.drawNormal(canvas);
        }
    } else {
        OwnedPen pen(newPen(ColorRef(static_cast<std::uint32_t>(borderColour_)), kOutlineAlpha));
        // The outline's last pixel lies at w - 1 and h - 1; the full size would put the right and
        // bottom lines outside the element.
        canvas.drawRectangleI(pen.get(), 0, 0, w - 1, h - 1);
    }
    GdiImage icon;
    if (!iconImage_.empty() && icon.loadFromBytes(iconImage_) == 0) {
        // The icon is drawn as a square with the shortest of the four sides, so it is not
        // enlarged. In an 18 by 18 rectangle at 2, 2, a 32-pixel icon shrinks to 18, and a
        // 16-pixel one keeps its size and sits at 3, 3.
        const int side = std::min(std::min(icon.width(), iconRect_.width()), std::min(icon.height(), iconRect_.height()));
        const int x = iconRect_.left + truncatedHalf(iconRect_.width() - side);
        const int y = iconRect_.top + truncatedHalf(iconRect_.height() - side);
        canvas.drawImageSizedI(icon.handle(), x, y, side, side);
    }
    // With an edit, the edit shows the text and the face leaves it out.
    if (listOnly_ != 0) drawCaption(&canvas, 1);
    // The test for 0 also prevents endless recursion: with a positive width drawButton calls
    // paint, which would lead back here.
    if (buttonWidth_ == 0) drawButton(buttonHot_, buttonPressed_, &canvas, 1);
}

// Draws on the given canvas during a paint; with inPaint 0 the canvas may be null, and the button
// is drawn alone into the buffer and presented. The first argument has no effect on the picture.
void ComboBoxElement::drawButton(int, int pressed, Canvas* canvas, int inPaint) {
    if (buttonWidth_ > 0) {
        // A skinned face shows the press as a whole, in the skin's pressed state.
        focusLook_ = pressed;
        paint(9);
        return;
    }
    const Rect& r = buttonRect_;
    Canvas own;
    if (inPaint == 0) {
        if (!beginPiece(own, *this, {r.left, r.top, r.right, r.bottom})) return;
        canvas = &own;
    }
    if (!canvas) return;
    // The grey arrow is made at the first disabled drawing and then kept.
    if (disabled_ != 0 && greyArrow_.empty()) greyArrow_ = colorMatrixImageCopy(uiLibrary().images.arrowRight);
    GdiImage arrow;
    if (arrow.loadFromBytes(disabled_ != 0 ? greyArrow_ : uiLibrary().images.arrowRight) == 0) {
        // Pressed or open, the arrow points up.
        GdipImageRotateFlip(arrow.handle(), pressed == 1 || dropOpen_ == 1 ? kRotate270FlipNone : kRotate90FlipNone);
        // Read after the turn, because a quarter turn swaps width and height.
        const int iw = arrow.width(), ih = arrow.height();
        int x = r.left + truncatedHalf(r.width() - iw);
        // A position at or left of the edge is replaced by one counted from the right: width 120,
        // border 1 and an arrow 9 wide give 106.
        if (x <= 0) x = width_ - iw - borderWidth_ - 4;
        int y = r.top + truncatedHalf(r.height() - ih);
        if (y <= 0) y = ih + borderWidth_ + 2;
        canvas->drawImageSizedI(arrow.handle(), x, y, iw, ih);
    }
    if (inPaint == 0) {
        present();
        own.end();
    }
}

// The caption takes the edit's rectangle, which holds no edit in list-only mode.
void ComboBoxElement::drawCaption(Canvas* canvas, int inPaint) {
    const FontSpec font = getFont();
    const Rect& r = editRect_;
    Canvas own;
    if (inPaint == 0) {
        if (!beginPiece(own, *this, r)) return;
        canvas = &own;
    }
    if (!canvas) return;
    GlowTextOptions options;
    options.align = captionAlignment_;
    options.lineAlign = captionLineAlignment_;
    options.wordWrap = 0;  // one line, never wrapped
    OwnedFormat format(glowTextFormat(options));
    const RectF box{float(r.left), float(r.top), float(r.width() - 1), float(r.height() - 1)};
    if (font.glow != 0) {
        options = captionGlowOptions(font.face, font.size, font.style, font.glowRadius, captionAlignment_, format.get());
        // captionGlowOptions has replaced the whole options value, so the line alignment must be
        // set again.
        options.lineAlign = captionLineAlignment_;
        drawTextGdiplus(*canvas, caption_, box, ColorRef(static_cast<std::uint32_t>(font.colour)),
                        ColorRef(static_cast<std::uint32_t>(font.glowColour)), options);
    } else {
        // The disabled grey applies to plain text; glowing text keeps its font colour.
        const ColorRef colour = disabled_ != 0 ? kDisabledText : ColorRef(static_cast<std::uint32_t>(font.colour));
        OwnedFont gdipFont(createGdipFont(font.face, float(font.size), font.style, 0));
        OwnedBrush brush(newSolidBrush(colour, kTextAlpha));
        canvas->drawString(caption_, gdipFont.get(), brush.get(), box, format.get());
    }
    if (inPaint == 0) {
        own.end();
        present();
    }
}

}  // namespace sonivex
