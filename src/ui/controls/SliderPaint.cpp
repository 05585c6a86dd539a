// The slider's painting: a panel, the track, the seek range, the filled part and the
// thumb, drawn from vector shapes or, after setImages, from the four skins.
#include <cmath>

#include "platform/gdiplus/gdiplus.h"
#include "ui/controls/Slider.h"
#include "ui/controls/scroll_gdip.h"
#include "ui/draw/Canvas.h"
#include "ui/draw/DrawHelpers.h"

namespace sonivex {

using namespace platform;

namespace {

// Drops the fraction toward zero, so 6.5 becomes 6 and -0.5 becomes 0. Infinity and NaN give 0,
// because casting them to int is undefined.
int trunc(double v) { return std::isfinite(v) ? static_cast<int>(std::trunc(v)) : 0; }

// A failed newPath comes back as a null path rather than an error.
PathPtr roundRect(float x, float y, float width, float height, float corner) {
    PathPtr path = newPath();
    if (path) addRoundRectPathF(path.get(), x, y, width, height, corner);
    return path;
}

// Fills and outlines one rectangle in a colour at two alphas.
void strokeAndFill(Canvas& canvas, int x, int y, int width, int height, ColorRef colour, int strokeAlpha,
                   int fillAlpha) {
    strokeRect(canvas, float(x), float(y), float(width), float(height), argbFromRgb(colour, strokeAlpha));
    fillRectSolid(canvas, float(x), float(y), float(width), float(height), argbFromRgb(colour, fillAlpha));
}

// Draws a skin in its hover or normal state into an area, clipped to `clip` when given.
void drawSkinIn(Canvas& canvas, StateSkin& skin, const Rect& area, const Rect* clip, bool hovered) {
    skin.setArea(area.left, area.top, area.width(), area.height());
    // Intersect can only narrow a clip already on the canvas, while GdipResetClip below removes
    // clipping altogether, so a clip set by the caller does not outlast this call.
    if (clip) GdipSetClipRectI(canvas.graphics(), clip->left, clip->top, clip->width(), clip->height(),
                               CombineMode::Intersect);
    if (hovered) {
        skin.drawHover(canvas);
    } else {
        skin.drawNormal(canvas);
    }
    if (clip) GdipResetClip(canvas.graphics());
}

}  // namespace

std::intptr_t SliderElement::paint(int mode) {
    // painting_ turns away a paint requested while one is still running. It is set before
    // paintFrame and cleared after it, so an early return added between the two would block later
    // paints. Modes other than 0 and 9 draw nothing.
    if ((mode != 0 && mode != 9) || painting_ != 0) return 0;
    painting_ = 1;
    paintFrame(mode, [this](Canvas& canvas) {
        GdipSetTextRenderingHint(canvas.graphics(), TextRenderingHint::AntiAliasGridFit);
        setDrawContext(position_, maximum_, minimum_, {}, std::string("当前位置|最大位置|最小位置"));
        draw(canvas);
        setDrawContext();
    });
    painting_ = 0;
    return 0;
}

// The slider's geometry along and across its axis for one paint.
struct SliderAxis {
    bool vertical;
    bool hover;
    int s, e, t, d;  // track start and end along, track top and thickness across

    // A rectangle given along/across the axis, in element coordinates.
    Rect rect(int along, int across, int alongSize, int acrossSize) const {
        // Rect takes left, top, right, bottom, so rect(10, 6, 100, 4) is {10, 6, 110, 10} when
        // horizontal and {6, 10, 10, 110} when vertical.
        return vertical ? Rect{across, along, across + acrossSize, along + alongSize}
                        : Rect{along, across, along + alongSize, across + acrossSize};
    }
    // The measure follows the same state that drawSkinIn is told to draw, since the hover and
    // normal images can differ in size.
    ImageSize imageSize(const StateSkin& skin) const { return hover ? skin.hoverImageSize() : skin.normalImageSize(); }
    // A skin's area: the whole track along, at least the image's size across.
    Rect skinArea(const StateSkin& skin) const {
        // An image thicker than the track hangs over it evenly: with t = 10, d = 10 and i = 16 the
        // area starts at 7 and is 16 thick.
        const ImageSize size = imageSize(skin);
        const int i = vertical ? size.width : size.height;
        return rect(s, trunc(t + (d - i) / 2.0), e - s, std::max(d, i));
    }
};

void SliderElement::draw(Canvas& canvas) {
    GdipSetSmoothingMode(canvas.graphics(), SmoothingMode::AntiAlias);
    GdipSetInterpolationMode(canvas.graphics(), InterpolationMode::HighQualityBilinear);
    // The track's left and right supply the ends along the axis in both orientations, its top and
    // bottom the extent across; rect() turns them for a vertical slider. The layers below are
    // painted back to front, so their order decides what covers what.
    const SliderAxis ax{vertical_ != 0, hovered_ == 1, trackRect_.left, trackRect_.right, trackRect_.top,
                        trackRect_.bottom - trackRect_.top};
    const bool images = useImages_ != 0;
    const int w = width_, h = height_;
    if (showPanel_ != 0) {
        PathPtr outline = roundRect(0, 0, float(w - 1), float(h - 1), 5);
        strokePath(canvas, outline.get(), argbFromRgb(ColorRef(0), 30));
        PathPtr panel = roundRect(1, 1, float(w - 2), float(h - 2), 3);
        // The shading runs across the slider: left to right when vertical, top to bottom when
        // horizontal.
        const PointF to = ax.vertical ? PointF{float(w - 1), 0} : PointF{0, float(h - 1)};
        fillPathGradient(canvas, panel.get(), {0, 0}, to, argbFromRgb(ColorRef(0xFFFFFF), 160),
                         argbFromRgb(ColorRef(0), 30));
    }
    if (images) {
        const Rect area = ax.skinArea(trackSkin_);
        drawSkinIn(canvas, trackSkin_, area, &area, ax.hover);
    } else {
        // The drawn track is 4 pixels thick and centred: t = 0 and d = 16 put it from 6 to 10.
        const Rect r = ax.rect(ax.s, trunc(ax.t + (ax.d - 4) / 2.0), ax.e - ax.s, 4);
        PathPtr track = roundRect(float(r.left), float(r.top), float(r.width()), float(r.height()), 1);
        // This white base lies under the translucent track colour, which at alpha 80 to 60 would
        // otherwise mix mainly with the background.
        fillPathSolid(canvas, track.get(), argbFromRgb(ColorRef(0xFFFFFF), 200));
        const PointF from{float(r.left), float(r.top)};
        const PointF to = ax.vertical ? PointF{from.x + 4, from.y} : PointF{from.x, from.y + 4};
        fillPathGradient(canvas, track.get(), from, to, argbFromRgb(trackColor_, 80), argbFromRgb(trackColor_, 60));
        strokePath(canvas, track.get(), argbFromRgb(ColorRef(0), 80));
    }
    // One pixel inside the 4-pixel track, so a 2-pixel segment leaves a pixel of track on either
    // side: t = 0 and d = 16 give 7.
    const int v = trunc(ax.t + (ax.d - 4) / 2.0 + 1);
    // A maximum of 0 or less gives the range segment no length instead of a division by 0.
    if (seekStyle_ != 0 && maximum_ > 0) {
        // The cast comes first so that the product is not computed in int. A rangeLength_ of 50
        // with a maximum of 100 on a 200-pixel track gives 100 pixels.
        const int p = trunc(static_cast<double>(rangeLength_) * (ax.e - ax.s) / maximum_);
        const int u = trunc(rangeStart_ + ax.s - 1.0);
        if (!images) {
            const Rect r = ax.rect(u + 2, v, p - 3, 2);
            strokeAndFill(canvas, r.left, r.top, r.width(), r.height(), rangeColor_, 150, 200);
        } else if (rangeSkin_.isSet() != 0) {
            const Rect area = ax.rect(ax.s, ax.t, p, ax.d);
            drawSkinIn(canvas, rangeSkin_, area, &area, ax.hover);
        }
    }
    drawFillAndThumb(canvas, ax);
}

void SliderElement::drawFillAndThumb(Canvas& canvas, const SliderAxis& ax) {
    const bool images = useImages_ != 0;
    const Rect& m = thumbRect_;
    const int lead = ax.vertical ? m.top : m.left;
    const int length = ax.vertical ? m.height() : m.width();
    const bool atMaximum = position_ == maximum_;
    if (images) {
        const Rect area = ax.skinArea(fillSkin_);
        // The fill ends under the middle of the thumb: a lead of 40, a length of 12 and s = 0 give
        // 46. At the maximum it covers the whole track, past the thumb's middle.
        const int reach = atMaximum ? ax.e - ax.s : trunc(lead - ax.s + length / 2.0);
        const Rect clip = ax.vertical ? Rect{area.left, area.top, area.right, area.top + reach}
                                      : Rect{area.left, area.top, area.left + reach, area.bottom};
        // The skin's area is the whole track and the clip cuts it, so a growing value uncovers
        // more of the image instead of stretching it.
        drawSkinIn(canvas, fillSkin_, area, &clip, ax.hover);
        const ImageSize size = ax.imageSize(thumbSkin_);
        const int mw = m.width(), mh = m.height();
        // Across the axis the image sits slightly further right or down: a 12-pixel image in a
        // 12-pixel thumb is offset by 1.5, cut to 1, while along the axis its offset is 0.
        const int x = ax.vertical ? trunc(m.left + (mw - size.width + 1) / 2.0 + 1)
                                  : trunc(m.left + (mw - size.width) / 2.0);
        const int y = ax.vertical ? trunc(m.top + (mh - size.height) / 2.0)
                                  : trunc(m.top + (mh - size.height + 1) / 2.0 + 1);
        drawSkinIn(canvas, thumbSkin_, Rect{x, y, x + mw, y + mh}, nullptr, ax.hover);
        return;
    }
    const int v = trunc(ax.t + (ax.d - 4) / 2.0 + 1);
    // The fill stops beneath the round thumb: s = 0, a lead of 40 and a length of 12 give 42. At
    // the maximum 10 more pixels carry it to the end: on a track from 0 to 100 a lead of 88 gives
    // 100.
    const int f = trunc((lead - ax.s - 1) + (length - 6) / 2.0) + (atMaximum ? 10 : 0);
    const Rect r = ax.rect(ax.s + 1, v, f - 1, 2);
    strokeAndFill(canvas, r.left, r.top, r.width(), r.height(), fillColor_, 200, 200);
    const int diameter = ax.hover ? 12 : 10;
    // The centre stays put as the circle grows on hover: with t = 0 and d = 16 it spans 3 to 13
    // normally and 2 to 14 under the mouse.
    const int across = trunc(ax.t + (ax.d - 4) / 2.0 - diameter / 2.0 + 2);
    int along = trunc(lead + (length - diameter) / 2.0);
    // At the far end the circle is pinned one pixel past the track, at the near end exactly to its
    // start. The start test comes last and wins when both hold.
    if (lead + length >= ax.e) along = trunc(ax.e - diameter + 1.0);
    if (ax.s >= lead) along = ax.s;
    const Rect c = ax.rect(along, across, diameter, diameter);
    PathPtr circle = newPath();
    if (!circle) return;
    GdipAddPathEllipse(circle.get(), float(c.left), float(c.top), float(diameter), float(diameter));
    fillPathSolid(canvas, circle.get(), Argb(0xFFFFFFFF));
    GpPathGradient* glow = nullptr;
    // The glow fades from a white centre to the translucent rim colour over the solid white disc.
    // If the brush cannot be created, the disc and its outline are still drawn.
    if (GdipCreatePathGradientFromPath(circle.get(), &glow) == GpStatus::Ok) {
        GdipSetPathGradientCenterColor(glow, Argb(0xFFFFFFFF));
        Argb rim = argbFromRgb(thumbRimColor_, 100);
        int count = 1;
        GdipSetPathGradientSurroundColorsWithCount(glow, &rim, &count);
        canvas.fillPath(reinterpret_cast<GpBrush*>(glow), circle.get());
        GdipDeleteBrush(reinterpret_cast<GpBrush*>(glow));
    }
    strokePath(canvas, circle.get(), argbFromRgb(ColorRef(0), 80));
}

}  // namespace sonivex
