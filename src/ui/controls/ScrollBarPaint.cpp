// Scroll bars: colours, skins and painting of track, thumb, arrow buttons and glyphs.
#include <cmath>

#include "platform/gdi/gdi.h"
#include "platform/gdiplus/gdiplus.h"
#include "ui/controls/ScrollBar.h"
#include "ui/controls/scroll_gdip.h"
#include "ui/core/UiLibrary.h"
#include "ui/draw/Canvas.h"
#include "ui/draw/DrawHelpers.h"
#include "ui/draw/GdiImage.h"

namespace sonivex {

using namespace platform;

namespace {

// Draws the bar from its current state: track first, thumb over it, then the arrow buttons, each
// from its skin if one is set and otherwise from paths filled with the derived colours. Ordinary
// paints and hover animations both go through drawBar, which takes the part rectangles the layout
// code left behind and picks looks from the hot part and the button state. Colours and layout must
// therefore be in place before the first paint. Painting is not purely a reader: it can lengthen a
// short vertical thumb and it keeps the device context of the last frame.
constexpr ColorRef kWhite(0xFFFFFF);
constexpr ColorRef kBlack(0);
// The vertical bar never draws its thumb shorter than this.
constexpr float kMinimumVerticalThumb = 10;

// Indices into colours_, not colours. One set for each end lets drawArrow serve both buttons with
// the same code.
struct ArrowWords {
    int pressedStart, pressedEnd, hoverStart, hoverEnd, hotBorder, fill, border;
};
constexpr ArrowWords kBackWords{BACK_PRESSED_SHADE_START, BACK_PRESSED_SHADE_END, BACK_HOVER_SHADE_START,
                                BACK_HOVER_SHADE_END,     BACK_HOT_BORDER,        BACK_FILL,
                                BACK_BORDER};
constexpr ArrowWords kForwardWords{FORWARD_PRESSED_SHADE_START, FORWARD_PRESSED_SHADE_END,
                                   FORWARD_HOVER_SHADE_START,   FORWARD_HOVER_SHADE_END,
                                   FORWARD_HOT_BORDER,          FORWARD_FILL,
                                   FORWARD_BORDER};

// Unlike the layout code's conversion this one has no range check, so the value must fit an int.
int truncated(double v) { return static_cast<int>(std::trunc(v)); }

// Pressed wins over hover. Callers pass both as true for a held part, since pressed there implies
// hot.
void drawSkinState(Canvas& canvas, StateSkin& skin, bool pressed, bool hover) {
    if (pressed) {
        skin.drawPressed(canvas);
    } else if (hover) {
        skin.drawHover(canvas);
    } else {
        skin.drawNormal(canvas);
    }
}

}  // namespace

// ---- Colours and skins ----------------------------------------------------------------------

void ScrollBarElement::deriveColours() {
    // Replaces every entry, so colours changed through setAppearance are lost if this runs again.
    const ColorRef base = baseColor_;
    struct Word {
        ColorRef colour;
        int alpha;
    };
    // Matched to ScrollColour by position alone, so an entry added or moved there must be added or
    // moved here too. Alpha runs to 255: the track fill at 40 is the base colour at about 16
    // percent. The ninth entry, the thumb border, is the only one that depends on the style.
    const Word words[kScrollColourCount] = {
        {base, 80},    {base, 40},    {base, 200},   {kWhite, 100}, {kBlack, 30},  {kWhite, 255},
        {base, 60},    {base, 60},    roundedStyle_ != 0 ? Word{kBlack, 100} : Word{base, 60},
        {kBlack, 40},  {kWhite, 250}, {kWhite, 250}, {kWhite, 100}, {kBlack, 80},  {kWhite, 100},
        {kBlack, 60},  {kBlack, 40},  {kWhite, 250}, {kWhite, 250}, {kWhite, 100}, {kBlack, 80},
        {kWhite, 100}, {kBlack, 60},
    };
    for (int i = 0; i < kScrollColourCount; ++i) colours_[i] = argbFromRgb(words[i].colour, words[i].alpha);
}

void ScrollBarElement::setAppearance(const ScrollColourChanges& colours, std::optional<int> redraw) {
    for (int i = 0; i < kScrollColourCount; ++i) {
        if (colours[i]) colours_[i] = *colours[i];
    }
    // Only an explicit 1 repaints. An argument left out does not, the reverse of position(), where
    // leaving it out means repaint.
    if (redraw == 1) paint(9);
}

void ScrollBarElement::setSkins(const StateSkin* track, const StateSkin* thumb, const StateSkin* backArrow,
                                const StateSkin* forwardArrow) {
    if (track) trackSkin_ = *track;
    if (thumb) thumbSkin_ = *thumb;
    if (backArrow) backArrowSkin_ = *backArrow;
    if (forwardArrow) forwardArrowSkin_ = *forwardArrow;
    paint(9);
}

// ---- Paint frames ---------------------------------------------------------------------------

std::intptr_t ScrollBarElement::paint(int mode) {
    // A paint requested while one is running, for example from code called during drawing, is
    // dropped and not queued.
    if (paintBusy_ != 0) return 0;
    paintBusy_ = 1;
    paintFrame(mode, [this](Canvas& canvas) {
        // Kept so that drawBar can later open a canvas of its own on it when called with attached
        // 0.
        elementDc_ = canvas.givenDc();
        drawBar(canvas, 1);
    });
    paintBusy_ = 0;
    return 0;
}

void ScrollBarElement::paintAnimated() {
    // The element's own buffer gets the new look (what shows once the transition is
    // over); the animation runs toward a copy of it.
    paint(0);
    const Hdc target = paintToNewBuffer([this](Canvas& canvas) { drawBar(canvas, 1); });
    // Without a second buffer the transition is simply left out; the new look is already in the
    // element's own buffer.
    if (target) startAnimation({target.raw(), 0, 0, target});
}

void ScrollBarElement::redraw() {
    layoutParts();
    if (vertical_) {
        paint(9);
    } else {
        applyRect({}, {}, {}, {});
    }
}

// ---- The bar --------------------------------------------------------------------------------

void ScrollBarElement::drawBar(Canvas& canvas, int attached) {
    // With animated hover, a bar whose hot part is None draws nothing, which is how it fades away
    // when the mouse leaves. A maximum of 1 or less also draws nothing, as there is nowhere to
    // scroll.
    if ((animatedHover_ != 0 && hotPart_ < ScrollPart(0)) || getMaximum() <= 1) return;
    // The values go in the same order as the names: current, maximum, minimum.
    setDrawContext(position_, maximum_, minimum_, {}, std::string(kScrollDrawContextNames));
    const Rect bar = getPartRects().track;
    Canvas own;
    Canvas& target = attached != 0 ? canvas : own;
    if (attached == 0) {
        if (!own.beginOnDc(elementDc_, {}, elementIndex_, hostWindow_)) return;
        // The clear below respects the clip, so the vertical bar wipes only its own area to
        // transparent while the horizontal one wipes the whole surface. The clip is reset before
        // any part is drawn.
        if (vertical_) GdipSetClipRectI(own.graphics(), bar.left, bar.top, bar.width(), bar.height(), CombineMode::Replace);
        GdipGraphicsClear(own.graphics(), Argb(0));
        GdipResetClip(own.graphics());
    }
    GdipSetInterpolationMode(target.graphics(), InterpolationMode::HighQualityBilinear);
    GdipSetSmoothingMode(target.graphics(), SmoothingMode::AntiAlias);
    drawTrack(target, bar);
    drawThumb(target, bar);
    // A length of 0, or a negative one kept by the horizontal bar, means no buttons.
    if (arrowLength_ > 0) {
        drawArrow(target, bar, true);
        drawArrow(target, bar, false);
    }
    setDrawContext();
    if (attached == 0) {
        own.end();
        present();
    }
}

void ScrollBarElement::drawTrack(Canvas& canvas, const Rect& bar) {
    const float l = float(bar.left), t = float(bar.top), w = float(bar.width()), h = float(bar.height());
    const float a = float(arrowLength_);
    if (trackSkin_.isSet() != 0) {
        const ImageSize s = trackSkin_.normalImageSize();
        if (vertical_) {
            // The image keeps its own thickness, centred across the bar, and is stretched only
            // along it between the arrows. An image 8 wide on a bar 14 wide starts at 3.
            trackSkin_.setArea(truncated(l + (w - s.width) / 2), truncated(t + a), s.width, truncated(h - 2 * a - 2));
        } else {
            trackSkin_.setArea(truncated(l + a), truncated(t + (h - s.height) / 2), truncated(w - 2 * a), s.height);
        }
        trackSkin_.drawNormal(canvas);
        return;
    }
    const bool noArrows = arrowLength_ == 0;
    RectF box;
    if (vertical_) {
        // Without arrows the track is a strip half as thick as the bar: width 14 gives x 2.5 and
        // width 7. With arrows it fills the full width between them, so length 100 with arrows of
        // 15 gives 15 to 83.
        box = noArrows ? RectF{l + w / 4 - 1, t, w / 2, h - 2} : RectF{l, t + a, w, h - 2 * a - 2};
    } else {
        box = noArrows ? RectF{l, t + h / 4, w, h / 2} : RectF{l + a, t, w - 2 * a, h};
    }
    PathPtr path;
    if (roundedStyle_ != 0) {
        path = vertical_ ? verticalCapsulePath(box.x, box.y, box.w, box.h)
                         : horizontalCapsulePath(box.x, box.y, box.w, box.h);
    } else {
        // The square vertical track reaches down to the forward arrow's end.
        if (vertical_ && !noArrows) box.h = h - a - 2;
        path = rectanglePath(box.x, box.y, box.w, box.h);
        if (!noArrows) {
            // Drawn one pixel less across than the bar so the far line stays inside it. Only the
            // square style with arrows has this border.
            PathPtr outline = vertical_ ? rectanglePath(l, t + a, w - 1, h - 2 * a - 2)
                                        : rectanglePath(l + a, t, w - 2 * a, h - 1);
            strokePath(canvas, outline.get(), colours_[TRACK_BORDER]);
        }
    }
    fillPathSolid(canvas, path.get(), colours_[TRACK_FILL]);
}

void ScrollBarElement::drawThumb(Canvas& canvas, const Rect& bar) {
    // The raised length is stored, not just drawn, so hit tests, drags and the next layoutThumb
    // work with it too.
    if (vertical_ && thumbRect_.h < kMinimumVerticalThumb) thumbRect_.h = kMinimumVerticalThumb;
    const RectF r = thumbRect_;
    // A disabled bar shows its track without a thumb. The length test matters for the horizontal
    // bar, whose thumb has no minimum length.
    if (disabled_ != 0 || (vertical_ ? r.h : r.w) <= 1e-7f) return;
    const bool hot = hotPart_ == ScrollPart::Thumb;
    if (thumbSkin_.isSet() != 0) {
        const ImageSize s = thumbSkin_.normalImageSize();
        if (vertical_) {
            thumbSkin_.setArea(truncated(bar.left + (bar.width() - s.width) / 2.0), truncated(r.y), s.width,
                               truncated(r.h - 1));
        } else {
            thumbSkin_.setArea(truncated(r.x), truncated(bar.top + (bar.height() - s.height) / 2.0),
                               truncated(r.w - 1), s.height);
        }
        // The pressed look needs the thumb to be hot as well as the button down, so a press on an
        // arrow or the track does not change it.
        drawSkinState(canvas, thumbSkin_, hot && buttonDown_ != 0, hot);
        return;
    }
    PathPtr path;
    if (roundedStyle_ != 0) {
        path = vertical_ ? verticalCapsulePath(r.x, r.y, r.w - 1, r.h - 1)
                         : horizontalCapsulePath(r.x, r.y, r.w - 1, r.h - 1);
    } else {
        path = rectanglePath(r.x, r.y, r.w - 1, r.h - 1);
    }
    // The shade runs across the thickness and starts and ends one pixel outside the thumb, so the
    // shape's edges do not fall on the ends of the gradient: x 1 with width 12 shades from 0 to
    // 14.
    const PointF from = vertical_ ? PointF{r.x - 1, r.y} : PointF{r.x, r.y - 1};
    const PointF to = vertical_ ? PointF{r.x + r.w + 1, r.y} : PointF{r.x, r.y + r.h + 1};
    if (hot) {
        fillPathSolid(canvas, path.get(), colours_[THUMB_HOT_FILL]);
        fillPathGradient(canvas, path.get(), from, to, colours_[THUMB_HOT_SHADE_START], colours_[THUMB_HOT_SHADE_END]);
    } else {
        // The default shade is translucent. Without arrows the thumb first gets a base, opaque
        // white by default, so that the narrow track strip does not show through it.
        if (arrowLength_ == 0) fillPathSolid(canvas, path.get(), colours_[THUMB_BASE_FILL]);
        fillPathGradient(canvas, path.get(), from, to, colours_[THUMB_SHADE_START], colours_[THUMB_SHADE_END]);
    }
    strokePath(canvas, path.get(), colours_[THUMB_BORDER]);
}

void ScrollBarElement::drawArrow(Canvas& canvas, const Rect& bar, bool back) {
    const RectF r = back ? backArrowRect_ : forwardArrowRect_;
    StateSkin& skin = back ? backArrowSkin_ : forwardArrowSkin_;
    const ArrowWords& words = back ? kBackWords : kForwardWords;
    const bool hot = hotPart_ == (back ? ScrollPart::BackArrow : ScrollPart::ForwardArrow);
    if (skin.isSet() != 0) {
        const ImageSize s = skin.normalImageSize();
        if (vertical_) {
            skin.setArea(truncated(bar.left + (bar.width() - s.width) / 2.0), truncated(r.y), s.width, truncated(r.h - 1));
        } else {
            skin.setArea(truncated(r.x), truncated(bar.top + (bar.height() - s.height) / 2.0), truncated(r.w - 1),
                         s.height);
        }
        drawSkinState(canvas, skin, hot && buttonDown_ != 0, hot);
        return;
    }
    PathPtr path = newPath();
    if (path) addRoundRectPathF(path.get(), r.x, r.y, r.w - 1, r.h - 1, 1.0f);
    // A button is drawn only while hot or in the square style; in the rounded style an idle arrow
    // is just its glyph.
    if (hot) {
        const PointF from{r.x, r.y};
        const PointF to = vertical_ ? PointF{r.x + r.w, r.y} : PointF{r.x, r.y + r.h};
        const bool pressed = buttonDown_ != 0;
        fillPathGradient(canvas, path.get(), from, to, colours_[pressed ? words.pressedStart : words.hoverStart],
                         colours_[pressed ? words.pressedEnd : words.hoverEnd]);
        strokePath(canvas, path.get(), colours_[words.hotBorder]);
    } else if (roundedStyle_ == 0) {
        fillPathSolid(canvas, path.get(), colours_[words.fill]);
        strokePath(canvas, path.get(), colours_[words.border]);
    }
    // The glyph: a triangle (rounded style) or a chevron, pointing away from the track.
    const BuiltinImages& images = uiLibrary().images;
    // Counts quarter turns clockwise from a glyph that points down: 2 points up, 1 left, 3 right
    // and 0 leaves it as it is.
    const int turn = vertical_ ? (back ? 2 : 0) : (back ? 1 : 3);
    GdiImage glyph;
    // If the glyph cannot be loaded, the button stays without one.
    if (!loadTurnedGlyph(glyph, roundedStyle_ != 0 ? images.arrowDown : images.chevronDown, turn)) return;
    int x = truncated(r.x + (r.w - glyph.width()) / 2.0);
    int y = truncated(r.y + (r.h - glyph.height()) / 2.0);
    // Moves the triangle one pixel outward, toward the bar's end: up or left for the back arrow,
    // down or right for the forward one.
    if (roundedStyle_ != 0) (vertical_ ? y : x) += back ? -1 : 1;
    canvas.drawImageScaled(glyph.handle(), float(x), float(y));
}

}  // namespace sonivex
