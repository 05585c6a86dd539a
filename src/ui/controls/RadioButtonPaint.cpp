// The radio's painting: the standard look from the library's built-in marks, the
// mark-image look, and the two button-face looks.
#include "platform/gdiplus/gdiplus.h"
#include "ui/controls/ButtonFace.h"
#include "ui/controls/RadioButton.h"
#include "ui/core/UiLibrary.h"
#include "ui/draw/Canvas.h"
#include "ui/draw/DrawHelpers.h"
#include "ui/draw/GdiImage.h"
#include "ui/draw/GlowText.h"
#include "ui/draw/TextMeasure.h"

namespace sonivex {

using namespace platform;

namespace {

// Built-in mark frames.
constexpr int kPlainRing = 1, kDot = 2, kDarkDot = 3, kGreyRing = 4, kGlowRing = 5;

// Draws the image at its own size at x, centred vertically in the height; its width.
float drawMark(Canvas& canvas, const std::string& bytes, int height) {
    // A missing or unreadable image draws nothing and counts as 0 wide, so the caption moves to
    // the left edge. Centring may give half pixels: a mark 16 high in a height of 25 sits at 4.5.
    GdiImage image;
    if (bytes.empty() || image.loadFromBytes(bytes) != 0 || image.handle() == nullptr) return 0;
    const float y = (height - image.height()) / 2.0f;
    canvas.drawImageRect(image.handle(), 0, y);
    return float(image.width());
}

}  // namespace

// Pressed, 0 and 9 draw straight into the frame, so a press shows at once. Hover and plain go
// through a fade, which is why callers cancel a running animation before a direct paint.
std::intptr_t RadioButtonElement::paint(int mode) {
    const auto drawLook = [this, mode](Canvas& canvas) { draw(canvas, mode); };
    if (mode != RADIO_PAINT_HOVER && mode != RADIO_PAINT_PLAIN) {
        paintFrame(mode, drawLook);
        return 0;
    }
    // Hover and leave draw a whole new picture and cross-fade to it, never over the
    // picture on screen.
    const Hdc fresh = paintToNewBuffer(drawLook);
    // Without a new buffer no fade starts and the picture on screen stays.
    if (fresh) {
        FadeArgs fade;
        fade.left = 0;
        fade.top = 0;
        fade.width = width_;
        fade.height = height_;
        startAnimation(fresh, fade);
    }
    return 0;
}

// Picks the look in a fixed order: a button face first, then mark images, then the standard marks.
// Hover and pressed come from the paint mode, not from pressed_, so a repaint with mode 9 shows
// neither.
void RadioButtonElement::draw(Canvas& canvas, int mode) {
    GdipSetSmoothingMode(canvas.graphics(), SmoothingMode::AntiAlias);
    GdipSetTextRenderingHint(canvas.graphics(), TextRenderingHint::AntiAliasGridFit);
    const bool hover = mode == RADIO_PAINT_HOVER, pressed = mode == RADIO_PAINT_PRESSED;
    setDrawContext();
    if (faceStyle_ == 1) {
        if (faceKind_ == 0 || faceKind_ == 2) drawFace(canvas, hover, pressed);
    } else if (markImagesSet_ == 1) {
        drawWithMarkImages(canvas, hover, pressed);
    } else {
        drawStandard(canvas, hover, hasFocus() != 0);
    }
}

void RadioButtonElement::drawStandard(Canvas& canvas, bool hover, bool focused) {
    GdipSetClipRectI(canvas.graphics(), 0, 0, width_ + 1, height_ + 1, CombineMode::Replace);
    const ImageList& marks = uiLibrary().radioImages;
    // Kept as drawn so far: the disabled radio takes the glowing ring, the hovered one the
    // grey ring.
    const int ring = disabled_ != 0 ? kGlowRing : (hover ? kGreyRing : kPlainRing);
    const int dot = disabled_ == 0 && hover ? kDarkDot : kDot;
    // Ring and dot are separate pictures, both drawn from the left edge and each centred by its
    // own height. The ring's width alone decides where the caption starts.
    const float markWidth = drawMark(canvas, marks.frameBytes(ring), height_);
    if (getValue() != 0) drawMark(canvas, marks.frameBytes(dot), height_);
    const FontSpec font = getFont();
    drawCaption(canvas, markWidth + 2, 0, ColorRef(static_cast<std::uint32_t>(font.colour)),
                focused && focusFrame_ != 0);
}

// The eight images lie in two halves, checked at 0 to 3 and unchecked at 4 to 7. An unchecked
// radio under the mouse takes 4 + 1 = 5, a checked and disabled one 0 + 3 = 3. Disabled outranks
// the mouse states.
void RadioButtonElement::drawWithMarkImages(Canvas& canvas, bool hover, bool pressed) {
    GdipSetClipRectI(canvas.graphics(), 0, 0, width_ + 1, height_ + 1, CombineMode::Replace);
    const bool isChecked = getValue() != 0, isDisabled = disabled_ != 0;
    const std::size_t half = isChecked ? 0 : 4;
    std::size_t state = 0;
    if (isDisabled) {
        state = 3;
    } else if (hover) {
        state = 1;
    } else if (pressed) {
        state = 2;  // the pressed image shows: it is not overdrawn by the normal one
    }
    const float markWidth = drawMark(canvas, markImages_[half + state], height_);
    const FontSpec font = getFont();
    const ColorRef colour = isDisabled ? ColorRef(0x606060) : ColorRef(static_cast<std::uint32_t>(font.colour));
    drawCaption(canvas, markWidth + 2, 2, colour, false);
}

// Shared by the standard and mark-image looks. The format is a raw handle used by the text and by
// the focus box, so it is freed at the very end; a return added earlier would leak it.
void RadioButtonElement::drawCaption(Canvas& canvas, float x, float top, ColorRef colour, bool focusBox) {
    const FontSpec font = getFont();
    const RectF layout{x, top, float(width_), float(height_) + 1};
    GpStringFormat* format = newStringFormat(0x1000, 0, 1);
    if (font.glow != 0) {
        GlowTextOptions options = captionGlowOptions(font.face, font.size, font.style,
                                                     font.glowRadius > 0 ? font.glowRadius : 4, 0, format);
        drawTextGdiplus(canvas, caption_, {x, top, float(width_), float(height_)}, colour,
                        ColorRef(static_cast<std::uint32_t>(font.glowColour)), options);
    } else {
        drawPlainText(canvas, caption_, layout, font.face, float(font.size), font.style, kUnitPixel, colour, format);
    }
    // The dotted box is fitted to the measured caption, not to the element. The measuring
    // therefore uses the same font values and format as the drawing, and a glowing caption gets 2
    // pixels more in width.
    if (focusBox) {
        GpFont* gpFont = createGdipFont(font.face, float(font.size), font.style, kUnitPixel);
        RectF box{};
        if (gpFont != nullptr && canvas.measureString(caption_, gpFont, {x, top - 1, layout.w, layout.h}, format, box)) {
            if (font.glow != 0) box.w += 2;
            GpPen* pen = newPen(ColorRef(0), 200);
            GdipSetPenDashStyle(pen, DashStyle::Dot);
            canvas.drawRectangle(pen, box.x, box.y - 1, box.w, box.h);
            GdipDeletePen(pen);
        }
        // Freed outside the inner test, because the font exists even when measuring fails.
        if (gpFont != nullptr) GdipDeleteFont(gpFont);
    }
    GdipDeleteStringFormat(format);
}

// Hands the two button-face looks to the button painter, so these radios look like buttons. The
// fields of both looks are filled in each time, and faceKind tells the painter which to use.
void RadioButtonElement::drawFace(Canvas& canvas, bool hover, bool pressed) {
    const FontSpec font = getFont();
    // The face keeps just a pointer to this local skin, so it has to live until drawButtonFace
    // returns.
    StateSkin skin;
    skin.initialize();
    ButtonFaceArgs face;
    face.width = width_;
    face.height = height_;
    face.text = caption_;
    face.image = faceImage_;
    face.accentColor = accentColor_;
    face.textColor = ColorRef(static_cast<std::uint32_t>(font.colour));
    face.disabledTextColor = ColorRef(0x808080);
    face.hotTrack = 1;
    face.faceKind = faceKind_ == 2 ? FaceKind::FACE_STATE_IMAGES : FaceKind::FACE_PLAIN;
    face.hover = hover ? 1 : 0;
    face.pressed = pressed ? 1 : 0;
    face.disabled = disabled_;
    // The local variable hides the method of the same name, hence the explicit this.
    face.skinEnabled = this->skin(&skin);
    face.skin = &skin;
    face.fontFace = font.face;
    face.fontSize = font.size;
    face.fontStyle = font.style;
    face.glow = font.glow;
    face.glowColor = ColorRef(static_cast<std::uint32_t>(font.glowColour));
    face.glowRadius = font.glowRadius;
    // The checked state goes in as selected, apart from hover and pressed, so the painter can
    // combine them; selectedPressed carries the choice made at creation.
    face.selected = getValue();
    face.selectedPressed = checkedShowsPressed_;
    face.imageAbove = imageAboveCaption_;
    face.normalImage = stateImages_[0];
    face.hoverImage = stateImages_[1];
    face.pressedImage = stateImages_[2];
    face.disabledStateImage = stateImages_[3];
    face.drawTextOnImages = captionOnImages_;
    drawButtonFace(canvas, face);
}

}  // namespace sonivex
