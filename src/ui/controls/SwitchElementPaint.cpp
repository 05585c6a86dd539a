// The switch's painting: the look its create chose, on the element's buffer or, for the
// hover and leave of the looks that fade, on a new buffer that fades in.
#include "platform/gdiplus/gdiplus.h"
#include "ui/controls/ButtonFace.h"
#include "ui/controls/CheckFaces.h"
#include "ui/controls/SwitchElement.h"
#include "ui/draw/Canvas.h"

namespace sonivex {

using namespace platform;

namespace {

constexpr ColorRef kDisabledText{0x808080};

// Going through unsigned keeps all 32 bits as they are: -1 becomes 0xFFFFFFFF.
ColorRef colourOf(std::int32_t value) { return ColorRef(static_cast<std::uint32_t>(value)); }

CaptionFont captionFontOf(const FontSpec& font) {
    CaptionFont caption;
    caption.face = font.face;
    caption.size = font.size;
    caption.style = font.style;
    caption.colour = colourOf(font.colour);
    caption.glow = font.glow;
    caption.glowColour = colourOf(font.glowColour);
    caption.glowRadius = font.glowRadius;
    return caption;
}

}  // namespace

std::intptr_t SwitchElement::paint(int mode, int animating, int phase) {
    setDrawContext();
    if (capsuleMode_ != 0) {
        paintCapsule(mode);
        return 0;
    }
    const auto draw = [this, mode, animating, phase](Canvas& canvas) { drawLook(canvas, mode, animating, phase); };
    // Hover and leave fade except on the animated check box. Its phases are painted in hover mode
    // every 50 ms, so they must go straight to the buffer: with animated_ at 1 and the other two
    // flags at 0, mode 1 gives false.
    const bool fades = (mode == SWITCH_PAINT_HOVER || mode == SWITCH_PAINT_LEFT) &&
                       (buttonFaceMode_ != 0 || animated_ == 0 || checkImageMode_ != 0);
    if (!fades) {
        paintFrame(mode, draw);
        return 0;
    }
    // A null result means there is no new picture, so no fade is started and nothing else is
    // drawn.
    if (const Hdc fresh = paintToNewBuffer(draw)) {
        startAnimation(fresh, {.key = elementIndex_, .left = 0, .top = 0, .width = width_, .height = height_});
    }
    return 0;
}

// Hover and pressed come from the mode alone, so they are never both set; modes 0, 2 and 9 give
// the resting look. pressed_ is not consulted, which leaves it to onMessage to pick the mode.
void SwitchElement::drawLook(Canvas& canvas, int mode, int animating, int phase) {
    GdipSetTextRenderingHint(canvas.graphics(), TextRenderingHint::AntiAliasGridFit);
    const bool hover = mode == SWITCH_PAINT_HOVER;
    const bool pressedLook = mode == SWITCH_PAINT_PRESSED;
    if (buttonFaceMode_ != 0) {
        if (faceKind_ == 0 || faceKind_ == 2) drawFace(canvas, hover, pressedLook);
        return;
    }
    drawCheck(canvas, hover, pressedLook, animating, phase);
}

// Gathers the element's state into one ButtonFaceArgs for either button face. face keeps a pointer
// to the local look, so look has to live until drawButtonFace returns; skin receives it to fill
// and supplies the value of skinEnabled.
void SwitchElement::drawFace(Canvas& canvas, bool hover, bool pressedLook) {
    const FontSpec font = getFont();
    StateSkin look;
    ButtonFaceArgs face;
    face.skinEnabled = skin(&look);
    face.skin = &look;
    face.width = width_;
    face.height = height_;
    face.text = caption_;
    face.accentColor = colourOf(accentColor_);
    face.textColor = colourOf(font.colour);
    face.disabledTextColor = kDisabledText;
    face.hotTrack = 1;
    face.hover = hover ? 1 : 0;
    face.pressed = pressedLook ? 1 : 0;
    face.disabled = disabled_;
    face.fontFace = font.face;
    face.fontSize = font.size;
    face.fontStyle = font.style;
    face.glow = font.glow;
    face.glowColor = colourOf(font.glowColour);
    face.glowRadius = font.glowRadius;
    face.selected = getValue();
    face.selectedPressed = checkedShowsPressed_;
    if (faceKind_ == 0) {
        face.faceKind = FaceKind::FACE_PLAIN;
        face.image = markImage_;
        face.imageAbove = imageAbove_;
    } else {
        face.faceKind = FaceKind::FACE_STATE_IMAGES;
        face.normalImage = normalImage_;
        face.hoverImage = hoverImage_;
        face.pressedImage = pressedImage_;
        face.disabledStateImage = disabledStateImage_;
        face.drawTextOnImages = drawTextOnImages_;
        // A mark above the caption on the state images (setMarkImage).
        face.image = markImage_;
        face.imageAbove = imageAbove_;
    }
    drawButtonFace(canvas, face);
}

void SwitchElement::drawCheck(Canvas& canvas, bool hover, bool pressedLook, int animating, int phase) {
    const CaptionFont font = captionFontOf(getFont());
    // Fills the part that both argument types share, so the animated and the drawn box get the
    // same size, caption, value and font.
    const auto common = [&](CheckBoxCommon& box) {
        box.w = width_;
        box.h = height_;
        box.caption = caption_;
        box.hover = hover ? 1 : 0;
        box.checked = getValue();
        box.pressed = pressedLook ? 1 : 0;
        box.disabled = disabled_;
        box.font = font;
        box.formatFlags = textFormatFlags_;
    };
    // This test comes before the image mode, so a switch with animated_ set draws the built-in
    // frames even if it holds check images.
    if (animated_ != 0) {
        FrameCheckBoxArgs box;
        common(box);
        // Ordinary paints arrive with animating 0 and phase 0. While an animation runs,
        // box.checked already holds the new value.
        box.animating = animating == 1 ? 1 : 0;
        box.phase = phase;
        box.focused = hasFocus();
        box.showFocus = optionFlag_;
        drawFrameCheckBox(canvas, box);
        return;
    }
    CheckBoxArgs box;
    common(box);
    box.imageMode = checkImageMode_;
    box.images = checkImages_;
    drawCheckBox(canvas, box);
}

// The layout is taken again on each paint, as the size or the value may have changed since the
// last one. Hover, leave and press, modes 1 to 3, refresh the buffer only.
void SwitchElement::paintCapsule(int mode) {
    layoutCapsule();
    CapsuleFace face;
    face.width = width_;
    face.height = height_;
    face.value = getValue();
    face.disabled = disabled_;
    face.checkedImage = checkedImage_;
    face.uncheckedImage = uncheckedImage_;
    face.onColor = colourOf(onColor_);
    face.offColor = colourOf(offColor_);
    face.knobColor = colourOf(knobColor_);
    face.onText = onText_;
    face.offText = offText_;
    face.font = captionFontOf(getFont());
    // Only a paint that asks for it shows at once; the others wait for the next present.
    paintFrame(mode == 9 ? 9 : 0, [&face](Canvas& canvas) { paintCapsuleFace(canvas, face); });
}

}  // namespace sonivex
