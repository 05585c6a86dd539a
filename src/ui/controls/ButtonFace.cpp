/*
 * Paints one complete button face onto a canvas from a ButtonFaceArgs record, and supplies two
 * ready-made styles. drawButtonFace settles clip, font, style and the pressed or hover look, then
 * packs them into a Face that the drawing helpers share. State-image faces take a path of their
 * own; the other kinds get their frames first and their image or caption on top, since the frames
 * fill the area the content stands on. The result is built from translucent layers, so the order
 * of the drawing calls decides the final colours. Nothing is kept between calls except what
 * drawButtonFace writes back into the caller's record.
 */
#include "ui/controls/ButtonFace.h"

#include <algorithm>

#include "platform/gdiplus/gdiplus.h"
#include "ui/draw/Canvas.h"
#include "ui/draw/DrawHelpers.h"
#include "ui/draw/GdiImage.h"
#include "ui/draw/GlowText.h"
#include "ui/draw/StateSkin.h"
#include "ui/draw/TextMeasure.h"

namespace sonivex {

using platform::ColorRef;
using platform::PointF;
using platform::RectF;

namespace {

// One look with one-pixel borders: six colour/alpha pairs in the record's order.
constexpr ButtonLook look(std::uint32_t fill, int fillAlpha, std::uint32_t overlay, int overlayAlpha,
                          std::uint32_t glossTop, int glossTopAlpha, std::uint32_t glossBottom, int glossBottomAlpha,
                          std::uint32_t outer, int outerAlpha, std::uint32_t inner, int innerAlpha) {
    ButtonLook l;
    l.fillColor = std::int32_t(fill);
    l.fillAlpha = fillAlpha;
    l.overlayColor = std::int32_t(overlay);
    l.overlayAlpha = overlayAlpha;
    l.glossTopColor = std::int32_t(glossTop);
    l.glossTopAlpha = glossTopAlpha;
    l.glossBottomColor = std::int32_t(glossBottom);
    l.glossBottomAlpha = glossBottomAlpha;
    l.outerPenColor = std::int32_t(outer);
    l.outerPenAlpha = outerAlpha;
    l.outerPenWidth = 1;
    l.innerPenColor = std::int32_t(inner);
    l.innerPenAlpha = innerAlpha;
    l.innerPenWidth = 1;
    return l;
}

// Goes through the unsigned type so that the bits of a stored signed colour pass unchanged.
ColorRef colourOf(std::int32_t value) { return ColorRef(static_cast<std::uint32_t>(value)); }

// Sizes computed in floating point count as larger only beyond this margin.
constexpr double kTolerance = 1e-7;
// The margin keeps an exact fit from counting as too large: an image 24 high with room for 24 is
// not shrunk.
bool moreThan(double a, double b) { return a - b > kTolerance; }

// Cuts toward zero, so 20.5 becomes 20; image positions computed with it land on whole pixels.
int truncated(double v) { return static_cast<int>(v); }

// The drawing state one face works with; the looks' geometry is in float pixels.
struct Face {
    Canvas& canvas;
    // Both references belong to the caller of drawButtonFace; a Face must not outlive that call.
    ButtonFaceArgs& args;
    float x, y, w, h;
    float radius;          // the style's corner radius
    ColorRef outline;      // extra outline colour of styled faces
    // drawButtonFace computes the two looks so that at most one is true, with pressed winning over
    // hover.
    bool pressedLook;
    bool hoverLook;
};

// A new path holding the rounded rectangle.
platform::GpPath* roundPath(float x, float y, float w, float h, float radius) {
    // Ownership passes to the caller; the callers here put the path straight into an OwnedPath.
    platform::GpPath* path = nullptr;
    platform::GdipCreatePath(platform::FillMode::Alternate, &path);
    addRoundRectPathF(path, x, y, w, h, radius);
    return path;
}

void fillSolid(Canvas& canvas, platform::GpPath* path, ColorRef colour, int alpha) {
    OwnedBrush brush(newSolidBrush(colour, alpha));
    canvas.fillPath(brush.get(), path);
}

// The two points are canvas positions, not relative to the path, so one gradient can run over the
// full face height while the path it fills is inset.
void fillGradient(Canvas& canvas, platform::GpPath* path, PointF from, PointF to, platform::Argb fromColour,
                  platform::Argb toColour) {
    OwnedBrush brush(newLineBrush(from, to, fromColour, toColour));
    canvas.fillPath(brush.get(), path);
}

void strokePath(Canvas& canvas, platform::GpPath* path, ColorRef colour, int alpha, float width = 1.0f) {
    OwnedPen pen(newPen(colour, alpha, width));
    canvas.drawPath(pen.get(), path);
}

// The glossy fill of a look: fill, overlay, then the gloss gradient between two points.
void fillGlossy(Canvas& canvas, const ButtonLook& l, platform::GpPath* path, PointF from, PointF to) {
    // Each layer blends over the one before. With the default normal look the opaque fill hides
    // the background, the overlay of the same colour changes nothing, and the gloss then lightens
    // the top and darkens the bottom.
    fillSolid(canvas, path, colourOf(l.fillColor), l.fillAlpha);
    fillSolid(canvas, path, colourOf(l.overlayColor), l.overlayAlpha);
    fillGradient(canvas, path, from, to, argbFromRgb(colourOf(l.glossTopColor), l.glossTopAlpha),
                 argbFromRgb(colourOf(l.glossBottomColor), l.glossBottomAlpha));
}

// The caller owns the new pen, here and in innerPen.
platform::GpPen* outerPen(const ButtonLook& l) {
    return newPen(colourOf(l.outerPenColor), l.outerPenAlpha, static_cast<float>(l.outerPenWidth));
}
platform::GpPen* innerPen(const ButtonLook& l) {
    return newPen(colourOf(l.innerPenColor), l.innerPenAlpha, static_cast<float>(l.innerPenWidth));
}

// The skin draws one of its four states over the face rectangle.
enum class SkinState { Normal, Hover, Pressed, Disabled };
void drawSkinState(Face& f, SkinState state) {
    // Dereferences the skin without a check, so callers test skinned() first.
    StateSkin& skin = *f.args.skin;
    // The area must be set before the state is drawn, as the draw calls receive the canvas alone.
    skin.setArea(f.args.left, f.args.top, f.args.width, f.args.height);
    switch (state) {
        case SkinState::Normal: skin.drawNormal(f.canvas); break;
        case SkinState::Hover: skin.drawHover(f.canvas); break;
        case SkinState::Pressed: skin.drawPressed(f.canvas); break;
        case SkinState::Disabled: skin.drawDisabled(f.canvas); break;
    }
}

// Both conditions are needed: a skin pointer may be present while skinning is switched off.
bool skinned(const Face& f) { return f.args.skinEnabled != 0 && f.args.skin != nullptr; }

// --- frames of styled faces ---

void styledNormalFrame(Face& f) {
    const ButtonLook& l = f.args.style.normal;
    // The fill lies one pixel inside the face on each side, which leaves the outermost ring to the
    // border alone.
    OwnedPath fill(roundPath(f.x + 1, f.y + 1, f.w - 2, f.h - 2, f.radius));
    // The gradient starts above the fill and ends below it, so the whole fill lies between the two
    // points and the gradient does not repeat inside it.
    fillGlossy(f.canvas, l, fill.get(), {f.x, f.y - 1}, {f.x, f.y + f.h});
    // One less than the face size, because a one-pixel line is drawn along the path: for a face at
    // 0 and 100 wide the right edge runs at 99, the last column of the face.
    OwnedPath outer(roundPath(f.x, f.y, f.w - 1, f.h - 1, f.radius));
    OwnedPen pen(outerPen(l));
    f.canvas.drawPath(pen.get(), outer.get());
    // Drawn over the outer line that is already there; at alpha 100 the accent tints that line
    // instead of replacing it.
    if (f.args.hover != 0 || f.args.selected != 0) strokePath(f.canvas, outer.get(), f.args.accentColor, 100);
    OwnedPath inner(roundPath(f.x + 1, f.y + 1, f.w - 3, f.h - 3, f.radius));
    pen.reset(innerPen(l));
    f.canvas.drawPath(pen.get(), inner.get());
}

void styledPressedFrame(Face& f) {
    const ButtonLook& l = f.args.style.pressed;
    // One path serves both fill and border here, so the translucent border blends with the fill
    // beneath it, unlike the normal frame, whose fill stops short of the border.
    OwnedPath outer(roundPath(f.x, f.y, f.w - 1, f.h - 1, f.radius));
    fillGlossy(f.canvas, l, outer.get(), {f.x, f.y}, {f.x, f.y + f.h});
    OwnedPen pen(outerPen(l));
    f.canvas.drawPath(pen.get(), outer.get());
    OwnedPath inner(roundPath(f.x + 1, f.y + 1, f.w - 3, f.h - 3, f.radius));
    pen.reset(innerPen(l));
    f.canvas.drawPath(pen.get(), inner.get());
    // A faint tint over the inner line. The outline falls back to the normal look's fill colour
    // when the arguments give none; kNoOutline switches the tint off.
    if (f.outline != kNoOutline) strokePath(f.canvas, inner.get(), f.outline, 30);
}

void styledHoverFrame(Face& f) {
    const ButtonLook& l = f.args.style.hover;
    // Inset by two pixels because two inner rings surround this fill, where the normal frame has
    // one.
    OwnedPath fill(roundPath(f.x + 2, f.y + 2, f.w - 4, f.h - 4, f.radius));
    fillGlossy(f.canvas, l, fill.get(), {f.x, f.y}, {f.x, f.y + f.h - 1});
    OwnedPath outer(roundPath(f.x, f.y, f.w - 1, f.h - 1, f.radius));
    OwnedPen pen(outerPen(l));
    f.canvas.drawPath(pen.get(), outer.get());
    if (f.outline != kNoOutline) f.canvas.drawPath(pen.get(), outer.get());
    pen.reset(innerPen(l));
    OwnedPath inner(roundPath(f.x + 1, f.y + 1, f.w - 3, f.h - 3, f.radius));
    f.canvas.drawPath(pen.get(), inner.get());
    // The second inner ring, with the same pen as the first: for a face 100 wide the rings run
    // from 1 to 98 and from 2 to 97, inside the outer line from 0 to 99.
    OwnedPath innermost(roundPath(f.x + 2, f.y + 2, f.w - 5, f.h - 5, f.radius));
    f.canvas.drawPath(pen.get(), innermost.get());
}

// --- frames of plain faces (round an image) ---

void plainNormalFrame(Face& f) {
    // The radii 5 and 3 are fixed here; the pressed and hover frames of plain faces follow the
    // style's corner radius.
    OwnedPath outer(roundPath(f.x, f.y, f.w - 1, f.h - 1, 5));
    OwnedPen pen(newPen(ColorRef(0x000000), 80));
    f.canvas.drawPath(pen.get(), outer.get());
    if (f.args.hover != 0 || f.args.selected != 0) {
        // Recolours the pen in place and strokes the same path again, so the accent lies over the
        // black line.
        platform::GdipSetPenColor(pen.get(), argbFromRgb(f.args.accentColor, 100));
        f.canvas.drawPath(pen.get(), outer.get());
    }
    OwnedPath inner(roundPath(f.x + 1, f.y + 1, f.w - 3, f.h - 3, 3));
    // The white layer lightens whatever is behind the button before the tint goes on, which keeps
    // the tint visible on a dark background.
    fillSolid(f.canvas, inner.get(), ColorRef(0xFFFFFF), 100);
    // A disabled face gets a grey gradient. Otherwise both ends are the accent at alpha 60, which
    // makes an even tint.
    const platform::Argb top = f.args.disabled != 0 ? argbFromRgb(ColorRef(0x808080), 80)
                                                    : argbFromRgb(f.args.accentColor, 60);
    const platform::Argb bottom = f.args.disabled != 0 ? argbFromRgb(ColorRef(0x606060), 60)
                                                       : argbFromRgb(f.args.accentColor, 60);
    fillGradient(f.canvas, inner.get(), {f.x, f.y - 1}, {f.x, f.y + f.h}, top, bottom);
    strokePath(f.canvas, inner.get(), ColorRef(0xFFFFFF), 100);
}

void plainPressedFrame(Face& f) {
    OwnedPath outer(roundPath(f.x, f.y, f.w - 1, f.h - 1, f.radius));
    fillSolid(f.canvas, outer.get(), ColorRef(0xFFFFFF), 100);
    // Dark at the top and fading to fully transparent at the bottom, like a shadow cast by the
    // upper edge, so the face looks sunken.
    fillGradient(f.canvas, outer.get(), {f.x, f.y}, {f.x, f.y + f.h}, argbFromRgb(ColorRef(0x000000), 50),
                 argbFromRgb(ColorRef(0xFFFFFF), 0));
    strokePath(f.canvas, outer.get(), ColorRef(0x000000), 60);
    OwnedPath inner(roundPath(f.x + 1, f.y + 1, f.w - 3, f.h - 3, f.radius));
    strokePath(f.canvas, inner.get(), ColorRef(0xFFFFFF), 100);
}

void plainHoverFrame(Face& f) {
    OwnedPath fill(roundPath(f.x + 1, f.y + 1, f.w - 2, f.h - 2, f.radius));
    fillSolid(f.canvas, fill.get(), ColorRef(0xFFFFFF), 100);
    // The accent gets stronger toward the bottom, from alpha 30 to 60, over the white layer.
    fillGradient(f.canvas, fill.get(), {f.x, f.y}, {f.x, f.y + f.h}, argbFromRgb(f.args.accentColor, 30),
                 argbFromRgb(f.args.accentColor, 60));
    OwnedPath outer(roundPath(f.x, f.y, f.w - 1, f.h - 1, f.radius));
    strokePath(f.canvas, outer.get(), ColorRef(0x000000), 80);
    OwnedPath inner(roundPath(f.x + 1, f.y + 1, f.w - 3, f.h - 3, f.radius));
    strokePath(f.canvas, inner.get(), ColorRef(0xFFFFFF), 120);
}

// The frames of kinds 0 and 1, in their order: plain state, then pressed or hover.
void drawFrames(Face& f) {
    const ButtonFaceArgs& a = f.args;
    const bool styled = a.faceKind == FaceKind::FACE_STYLED;
    const bool imageFrame = !a.image.empty();
    // A styled face has a frame in any case; a plain face needs both an image and the framed flag,
    // so a plain caption alone stays bare.
    if (styled || (a.framed != 0 && imageFrame)) {
        if (skinned(f)) {
            // The normal skin state is left out under hover or press, where the second half of
            // this function draws the matching state. A face that is merely selected gets the
            // normal state first and the hover or pressed state over it.
            if (a.disabled != 0) drawSkinState(f, SkinState::Disabled);
            else if (a.hover == 0 && a.pressed == 0) drawSkinState(f, SkinState::Normal);
        } else if (styled) {
            // The styled hover look is translucent and is meant to blend with the background, not
            // with the normal frame, so the normal frame is skipped under hover. A press without
            // hover does draw it, and the pressed look then blends over it.
            if (a.hover == 0) styledNormalFrame(f);
        } else {
            plainNormalFrame(f);
        }
    }
    // The framed flag plays no part here: an unframed image with hot-tracking shows no frame at
    // rest and gains one on hover or press.
    const bool stateFrames = styled || (a.hotTrack != 0 && imageFrame);
    if (!stateFrames) return;
    if (f.pressedLook) {
        if (skinned(f)) drawSkinState(f, SkinState::Pressed);
        else if (styled) styledPressedFrame(f);
        else plainPressedFrame(f);
    } else if (f.hoverLook) {
        if (skinned(f)) drawSkinState(f, SkinState::Hover);
        else if (styled) styledHoverFrame(f);
        else plainHoverFrame(f);
    }
}

// --- content ---

// A caption drawn plainly or through the glow drawer.
void drawFaceText(Face& f, const std::string& text, const RectF& rect, platform::GpStringFormat* format, int style,
                  ColorRef colour, int glowAlign) {
    const ButtonFaceArgs& a = f.args;
    // The style and colour parameters count for plain text only; the glow branch below takes
    // fontStyle and textColor from the arguments and needs glowAlign to match the alignment in the
    // format.
    if (a.glow == 0) {
        drawPlainText(f.canvas, text, rect, a.fontFace, static_cast<float>(a.fontSize), style, kUnitWorld, colour,
                      format);
        return;
    }
    drawTextGdiplus(f.canvas, text, rect, a.textColor, a.glowColor,
                    captionGlowOptions(a.fontFace, a.fontSize, a.fontStyle, a.glowRadius, glowAlign, format));
}

// An image with a caption beside or below it; the caption is drawn first.
void drawImageWithText(Face& f, GdiImage& image) {
    const ButtonFaceArgs& a = f.args;
    int iw = image.width();
    int ih = image.height();
    int ix = 0;
    int iy = 0;
    RectF textRect;
    OwnedFormat format;
    if (a.imageAbove != 0) {
        // Measured before the image is sized, because the caption's height is taken off the room
        // the image may use.
        const int th = measureTextInRect(a.text, a.fontFace, a.fontSize, a.fontStyle, a.width, a.height).height;
        // In a face 80 high with a caption 14 high the image may take 54; one 64 high becomes 54
        // by 54. Shrinking sets both sides to the same value, so an image that is not square
        // becomes square.
        if (moreThan(ih, f.h - 12 - th)) iw = ih = truncated(f.h - 12 - th);
        if (iw >= a.width) iw = ih = truncated(f.w - 8);
        ix = truncated(f.x + (f.w - float(iw)) / 2);
        // Centres image, gap of 4 and caption as one block. Face height 80, image 32 and caption
        // 14 leave 30, so the image starts 15 down and the caption at 15 + 32 + 4 = 51.
        iy = truncated(f.y + (f.h - float(ih) - float(th) - 4) / 2);
        textRect = {f.x + 2, float(iy + ih + 4), f.w - 4, f.h - float(ih) - 8};
        format.reset(newStringFormat(0, 1, 0, true, true));
    } else {
        if (moreThan(ih, f.h - 8)) iw = ih = truncated(f.h - 8);
        if (iw >= a.width) iw = ih = truncated(f.w - 8);
        const int tw = measureText(a.text, a.fontFace, a.fontSize, a.fontStyle);
        // With a face 100 wide, an image of 16 and a caption of 40, the pair starts at (100 - 59)
        // / 2 = 20 and the text at 38. A caption of 90 makes 108, more than 96, so the image moves
        // to 3 and the text starts at 21, losing its end instead of the image.
        ix = moreThan(tw + iw + 2, f.w - 4) ? truncated(f.x + 3) : truncated(f.x + (f.w - float(tw + iw + 3)) / 2);
        iy = truncated(f.y + (f.h - float(ih)) / 2);
        // Four pixels taller than the face, so vertically centred text sits two pixels below the
        // middle.
        textRect = {float(ix + iw + 2), f.y, f.w - float(iw) - 4, f.h + 4};
        // Moving the box up by two cancels that shift for this font and puts its text back on the
        // middle of the face.
        if (a.fontFace == "微软雅黑") textRect.y -= 2;
        format.reset(newStringFormat(platform::StringFormatFlagsNoWrap, 0, 1, true, true));
    }
    drawFaceText(f, a.text, textRect, format.get(), a.fontStyle, a.textColor, a.imageAbove != 0 ? 1 : 0);
    // Checked after the caption is drawn: when the image bytes do not load, the caption still
    // appears.
    if (image.handle() == nullptr) return;
    f.canvas.drawImageScaled(image.handle(), float(ix), float(iy), float(iw), float(ih));
}

// An image alone, shrunk to fit with a 2-pixel margin and centred.
void drawImageAlone(Face& f, GdiImage& image) {
    int iw = image.width();
    int ih = image.height();
    // A square image stays square: 32 by 32 in a face 40 by 24 becomes 20 by 20. Other images are
    // limited side by side, so 64 by 32 in a face 40 by 40 becomes 36 by 32 and its proportions
    // change.
    if (iw == ih) {
        if (ih >= f.args.height) iw = ih = truncated(f.h - 4);
        if (iw >= f.args.width) iw = ih = truncated(f.w - 4);
    } else {
        if (ih >= f.args.height) ih = truncated(f.h - 4);
        if (iw >= f.args.width) iw = truncated(f.w - 4);
    }
    if (image.handle() == nullptr) return;
    f.canvas.drawImageScaled(image.handle(), float(truncated(f.x + (f.w - float(iw)) / 2)),
                             float(truncated(f.y + (f.h - float(ih)) / 2)), float(iw + 1), float(ih + 1));
}

// A caption alone; plain faces show it like a link.
void drawTextAlone(Face& f) {
    const ButtonFaceArgs& a = f.args;
    int align = stringAlignmentOf(a.textAlign);
    int style = a.fontStyle;
    ColorRef colour = a.textColor;
    if (a.disabled != 0) {
        colour = a.disabledTextColor;
    } else if (a.faceKind != FaceKind::FACE_STYLED) {
        // linkAlign has its own numbering: 1 is left, 2 is right and the rest is centred, whereas
        // in textAlign 1 means centred.
        align = a.linkAlign == 1 ? 0 : a.linkAlign == 2 ? 2 : 1;
        // Replaces the font style instead of adding to it: a bold caption turns into a regular
        // underlined one while hovered with hot-tracking on.
        if (a.hover != 0 || a.selected != 0) style = a.hotTrack != 0 ? platform::FontStyleUnderline : 0;
    }
    // One pixel up and four taller, so vertically centred text sits one pixel below the middle of
    // the face.
    const RectF rect{f.x + 2, f.y - 1, f.w - 4, f.h + 4};
    if (a.glow != 0) {
        // Glowing text keeps the text colour and style and the text alignment. Its glow
        // bitmap is laid out with that same alignment: the link value taken as it is
        // would put the glow apart from its text (near while the text is centred).
        const int textAlign = stringAlignmentOf(a.textAlign);
        OwnedFormat format(newStringFormat(platform::StringFormatFlagsNoWrap, textAlign, 1, true, true));
        drawFaceText(f, a.text, rect, format.get(), a.fontStyle, a.textColor, textAlign);
        return;
    }
    OwnedFormat format(newStringFormat(platform::StringFormatFlagsNoWrap, align, 1, true, true));
    // The last argument has no effect here, since glowing text has already returned above.
    drawFaceText(f, a.text, rect, format.get(), style, colour, 0);
}

void drawContent(Face& f) {
    const ButtonFaceArgs& a = f.args;
    // The normal image decides the layout even while the button is disabled, although
    // disabledImage is then the one loaded.
    if (a.image.empty()) {
        drawTextAlone(f);
        return;
    }
    GdiImage image;
    // Bytes that do not load leave the size at 0, so nothing visible is drawn for them.
    image.loadFromBytes(a.disabled != 0 ? a.disabledImage : a.image);
    if (!a.text.empty()) drawImageWithText(f, image);
    else drawImageAlone(f, image);
}

// --- state-image faces ---

// A state-image face's mark image above its caption: the mark at the top, in the middle,
// at its own size unless it is wider than the face less 8 or taller than half of it; the
// caption's room (returned) is the rest of the face below it. Centred over the whole face,
// a caption of two lines would run into the mark.
RectF drawMarkAboveCaption(Face& f, const RectF& textRect) {
    constexpr float kMarkTop = 2;
    GdiImage image;
    image.loadFromBytes(f.args.image);
    float iw = float(image.width());
    float ih = float(image.height());
    // Also guards the divisions below; without a usable mark the caption keeps the whole rectangle
    // it was given.
    if (image.handle() == nullptr || iw <= 0 || ih <= 0) return textRect;
    // The cap of 1 prevents enlarging, and one factor for both sides keeps the proportions. A mark
    // of 64 by 64 in a face 100 by 80 gets min(1, 92/64, 40/64) = 0.625 and becomes 40 by 40; the
    // caption then starts 43 down and has 37 left.
    const float scale = std::min({1.0f, (f.w - 8) / iw, f.h / 2 / ih});
    iw = float(truncated(iw * scale));
    ih = float(truncated(ih * scale));
    const float ix = float(truncated(f.x + (f.w - iw) / 2));
    const float iy = f.y + kMarkTop;
    f.canvas.drawImageScaled(image.handle(), ix, iy, iw, ih);
    const float captionTop = iy + ih + 1;
    return {textRect.x, captionTop, textRect.w, f.y + f.h - captionTop};
}

void drawStateImageFace(Face& f) {
    const ButtonFaceArgs& a = f.args;
    // A selected face borrows the pressed or the hover picture, depending on selectedPressed.
    // Disabled is tested before either of them in the choices below.
    const bool pressedState = a.pressed != 0 || (a.selected != 0 && a.selectedPressed != 0);
    const bool hoverState = a.hover != 0 || a.selected != 0;
    if (skinned(f)) {
        drawSkinState(f, a.disabled == 1 ? SkinState::Disabled
                         : pressedState  ? SkinState::Pressed
                         : hoverState    ? SkinState::Hover
                                         : SkinState::Normal);
    } else {
        // Binds to the chosen member of the arguments, so the image bytes are not copied.
        const std::string& bytes = a.disabled == 1 ? a.disabledStateImage
                                   : pressedState  ? a.pressedImage
                                   : hoverState    ? a.hoverImage
                                                   : a.normalImage;
        GdiImage image;
        image.loadFromBytes(bytes);
        int iw = image.width();
        int ih = image.height();
        // Shrinks only what exceeds the face, with no margin: 48 by 48 in a face 40 by 30 becomes
        // 30 by 30.
        if (iw == ih) {
            if (a.height < ih) iw = ih = a.height;
            if (a.width < iw) iw = ih = a.width;
        } else {
            if (a.height < ih) ih = a.height;
            if (a.width < iw) iw = a.width;
        }
        // Not centred: state images are made to the face's size.
        if (image.handle() != nullptr)
            f.canvas.drawImageScaled(image.handle(), float(a.left), float(a.top), float(iw), float(ih));
    }
    // Applies to skinned faces too, so a caption can stand on a skin state as well as on an image.
    if (a.drawTextOnImages == 0) return;
    RectF textRect{f.x + 3, f.y, f.w - 6, f.h};
    if (a.imageAbove != 0 && !a.image.empty()) textRect = drawMarkAboveCaption(f, textRect);
    const int align = stringAlignmentOf(a.textAlign);
    // Without the no-wrap flag, unlike the captions of buttons drawn alone or beside an image, so
    // a long caption may break into lines.
    OwnedFormat format(newStringFormat(0, align, 1, true, true));
    drawFaceText(f, a.text, textRect, format.get(), a.fontStyle, a.textColor, align);
}

}  // namespace

ButtonStyle makeDefaultButtonStyle() {
    ButtonStyle style;
    style.normal = look(0xECECEC, 255, 0xECECEC, 50, 0xFFFFFF, 80, 0x000000, 30, 0x000000, 100, 0xFFFFFF, 120);
    // The gloss runs the other way from the normal look, dark at the top and light at the bottom,
    // which makes the face look pushed in. Its fill is translucent, as is that of the hover look.
    style.pressed = look(0xFFFFFF, 100, 0xECECEC, 60, 0x000000, 60, 0xFFFFFF, 30, 0x000000, 100, 0x000000, 30);
    style.hover = look(0xFFFFFF, 60, 0xFFFFFF, 30, 0xFFFFFF, 100, 0x000000, 40, 0x000000, 60, 0x000000, 30);
    style.cornerRadius = 3;
    return style;
}

ButtonStyle makeColourButtonStyle(ColorRef skinColour) {
    const auto colour = static_cast<std::int32_t>(skinColour.value);
    // Sets fill and overlay alone; gloss and border members keep the defaults of ButtonLook. Both
    // layers have the same colour and alpha, so they add up: 200 twice covers about 95 percent of
    // the background and 230 twice about 99.
    const auto solid = [colour](int alpha) {
        ButtonLook l;
        l.fillColor = l.overlayColor = colour;
        l.fillAlpha = l.overlayAlpha = alpha;
        return l;
    };
    ButtonStyle style;
    style.normal = solid(255);
    style.pressed = solid(200);
    style.hover = solid(230);
    return style;
}

// The results are the GDI+ values for near, centre and far; a number outside 1 and 2 falls back to
// near.
int stringAlignmentOf(int textAlign) { return textAlign == 1 ? 1 : textAlign == 2 ? 2 : 0; }

void drawButtonFace(Canvas& canvas, ButtonFaceArgs& a) {
    platform::GpGraphics* g = canvas.graphics();
    const float x = static_cast<float>(a.left);
    const float y = static_cast<float>(a.top);
    const float w = static_cast<float>(a.width);
    const float h = static_cast<float>(a.height);
    if (a.noClip == 0) {
        // Holds edges, not sizes, and reaches one pixel past the face: left 10 and width 80 give a
        // right edge of 91. The rectangle is written back into the caller's record.
        if (!a.clipRectGiven) a.clipRect = {a.left, a.top, truncated(x + w + 1), truncated(y + h + 1)};
        const platform::Rect& c = a.clipRect;
        // Converts the edges to a width and height. Intersect can only narrow a clip already set
        // on the graphics, so drawing stays inside that one too.
        platform::GdipSetClipRectI(g, c.left, c.top, c.right - c.left, c.bottom - c.top,
                                   platform::CombineMode::Intersect);
    }
    platform::GdipSetTextRenderingHint(g, platform::TextRenderingHint::AntiAliasGridFit);
    platform::GdipSetSmoothingMode(g, platform::SmoothingMode::AntiAlias);
    // Stored in the arguments so that measuring and drawing use the same font.
    if (a.fontFace.empty()) a.fontFace = "宋体";
    // Must come before the Face is built, which reads the corner radius and the fallback outline
    // from the style.
    if (!a.styleGiven) a.style = makeDefaultButtonStyle();

    // Disabling cancels a press but not the pressed look of a selected face; the hover look is
    // cancelled in both cases.
    const bool pressedLook = (a.pressed != 0 && a.disabled == 0) || (a.selected != 0 && a.selectedPressed != 0);
    const bool hoverLook = !pressedLook && (a.hover != 0 || a.selected != 0) && a.disabled == 0;
    Face face{canvas, a, x, y, w, h, static_cast<float>(a.style.cornerRadius),
              a.outlineColor.value_or(colourOf(a.style.normal.fillColor)), pressedLook, hoverLook};

    if (a.faceKind == FaceKind::FACE_STATE_IMAGES) {
        drawStateImageFace(face);
    } else {
        if (skinned(face)) {
            platform::GdipSetSmoothingMode(g, platform::SmoothingMode::AntiAlias);
            platform::GdipSetPixelOffsetMode(g, platform::PixelOffsetMode::HighQuality);
        }
        drawFrames(face);
        drawContent(face);
        // Sets fixed values, not the ones the graphics had on entry; a caller that needs other
        // modes must set them again afterwards.
        platform::GdipSetSmoothingMode(g, platform::SmoothingMode::AntiAlias);
        platform::GdipSetPixelOffsetMode(g, platform::PixelOffsetMode::Default);
    }
    // Removes the clip entirely, including one set before the call; with noClip the caller's clip
    // is left alone.
    if (a.noClip == 0) platform::GdipResetClip(g);
}

}  // namespace sonivex
