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

int trunc(double v) { return std::isfinite(v) ? static_cast<int>(std::trunc(v)) : 0; }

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

void SliderElement::draw(Canvas& canvas) {
    GdipSetSmoothingMode(canvas.graphics(), SmoothingMode::AntiAlias);
    GdipSetInterpolationMode(canvas.graphics(), InterpolationMode::HighQualityBilinear);
    const bool vertical = vertical_ != 0, hover = hovered_ == 1, images = useImages_ != 0;
    const int w = width_, h = height_;
    const int s = trackRect_.left, e = trackRect_.right, t = trackRect_.top, d = trackRect_.bottom - t;
    const Rect& m = thumbRect_;
    const int lead = vertical ? m.top : m.left;
    const int length = vertical ? m.height() : m.width();
    // A rectangle given along/across the axis, in element coordinates.
    const auto axis = [vertical](int along, int across, int alongSize, int acrossSize) {
        return vertical ? Rect{across, along, across + acrossSize, along + alongSize}
                        : Rect{along, across, along + alongSize, across + acrossSize};
    };
    const auto imageAcross = [&](const StateSkin& skin) {
        const ImageSize size = hover ? skin.hoverImageSize() : skin.normalImageSize();
        return vertical ? size.width : size.height;
    };
    const auto skinArea = [&](const StateSkin& skin) {
        const int i = imageAcross(skin);
        return axis(s, trunc(t + (d - i) / 2.0), e - s, std::max(d, i));
    };
    if (showPanel_ != 0) {
        PathPtr outline = roundRect(0, 0, float(w - 1), float(h - 1), 5);
        strokePath(canvas, outline.get(), argbFromRgb(ColorRef(0), 30));
        PathPtr panel = roundRect(1, 1, float(w - 2), float(h - 2), 3);
        const PointF to = vertical ? PointF{float(w - 1), 0} : PointF{0, float(h - 1)};
        fillPathGradient(canvas, panel.get(), {0, 0}, to, argbFromRgb(ColorRef(0xFFFFFF), 160),
                         argbFromRgb(ColorRef(0), 30));
    }
    const int mid = trunc(t + (d - 4) / 2.0);
    if (images) {
        const Rect area = skinArea(trackSkin_);
        drawSkinIn(canvas, trackSkin_, area, &area, hover);
    } else {
        const Rect r = axis(s, mid, e - s, 4);
        PathPtr track = roundRect(float(r.left), float(r.top), float(r.width()), float(r.height()), 1);
        fillPathSolid(canvas, track.get(), argbFromRgb(ColorRef(0xFFFFFF), 200));
        const PointF from{float(r.left), float(r.top)};
        const PointF to = vertical ? PointF{from.x + 4, from.y} : PointF{from.x, from.y + 4};
        fillPathGradient(canvas, track.get(), from, to, argbFromRgb(trackColor_, 80), argbFromRgb(trackColor_, 60));
        strokePath(canvas, track.get(), argbFromRgb(ColorRef(0), 80));
    }
    const int v = trunc(t + (d - 4) / 2.0 + 1);
    // A maximum of 0 or less gives the range segment no length instead of a division by 0.
    if (seekStyle_ != 0 && maximum_ > 0) {
        const int p = trunc(static_cast<double>(rangeLength_) * (e - s) / maximum_);
        const int u = trunc(rangeStart_ + s - 1.0);
        if (!images) {
            const Rect r = axis(u + 2, v, p - 3, 2);
            strokeAndFill(canvas, r.left, r.top, r.width(), r.height(), rangeColor_, 150, 200);
        } else if (rangeSkin_.isSet() != 0) {
            const Rect area = axis(s, t, p, d);
            drawSkinIn(canvas, rangeSkin_, area, &area, hover);
        }
    }
    const bool atMaximum = position_ == maximum_;
    if (images) {
        const Rect area = skinArea(fillSkin_);
        const int reach = atMaximum ? e - s : trunc(lead - s + length / 2.0);
        const Rect clip = vertical ? Rect{area.left, area.top, area.right, area.top + reach}
                                   : Rect{area.left, area.top, area.left + reach, area.bottom};
        drawSkinIn(canvas, fillSkin_, area, &clip, hover);
    } else {
        const int f = trunc((lead - s - 1) + (length - 6) / 2.0) + (atMaximum ? 10 : 0);
        const Rect r = axis(s + 1, v, f - 1, 2);
        strokeAndFill(canvas, r.left, r.top, r.width(), r.height(), fillColor_, 200, 200);
    }
    if (images) {
        const ImageSize size = hover ? thumbSkin_.hoverImageSize() : thumbSkin_.normalImageSize();
        const int mw = m.width(), mh = m.height();
        const int x = vertical ? trunc(m.left + (mw - size.width + 1) / 2.0 + 1) : trunc(m.left + (mw - size.width) / 2.0);
        const int y = vertical ? trunc(m.top + (mh - size.height) / 2.0) : trunc(m.top + (mh - size.height + 1) / 2.0 + 1);
        drawSkinIn(canvas, thumbSkin_, Rect{x, y, x + mw, y + mh}, nullptr, hover);
        return;
    }
    const int diameter = hover ? 12 : 10;
    const int across = trunc(t + (d - 4) / 2.0 - diameter / 2.0 + 2);
    int along = trunc(lead + (length - diameter) / 2.0);
    if (lead + length >= e) along = trunc(e - diameter + 1.0);
    if (s >= lead) along = s;
    const Rect c = axis(along, across, diameter, diameter);
    PathPtr circle = newPath();
    if (!circle) return;
    GdipAddPathEllipse(circle.get(), float(c.left), float(c.top), float(diameter), float(diameter));
    fillPathSolid(canvas, circle.get(), Argb(0xFFFFFFFF));
    GpPathGradient* glow = nullptr;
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
