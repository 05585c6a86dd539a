// The shape's drawing: the figure as a path, the picture and the fill clipped to it,
// then the outline (plain, dashed, doubled or with a blurred glow).
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "platform/gdiplus/gdiplus.h"
#include "ui/controls/ShapeElement.h"
#include "ui/controls/scroll_gdip.h"
#include "ui/draw/Canvas.h"
#include "ui/draw/DrawHelpers.h"
#include "ui/draw/GdiImage.h"
#include "ui/draw/GlowText.h"

namespace sonivex {

using namespace platform;

namespace {

Argb colourOf(std::int32_t colour, int alpha) { return argbFromRgb(ColorRef(static_cast<std::uint32_t>(colour)), alpha); }

// The figure of a kind in the box (x, y, w, h); lines run along the box's top or left.
PathPtr figurePath(int kind, float x, float y, float w, float h, float corner) {
    PathPtr path = newPath();
    if (!path) return path;
    switch (kind) {
        case SHAPE_RECTANGLE: GdipAddPathRectangle(path.get(), x, y, w, h); break;
        case SHAPE_ROUNDED: addRoundRectPathF(path.get(), x, y, w, h, corner); break;
        case SHAPE_ELLIPSE: GdipAddPathEllipse(path.get(), x, y, w, h); break;
        case SHAPE_HLINE: GdipAddPathLine(path.get(), 0, y, w, y); break;
        case SHAPE_VLINE: GdipAddPathLine(path.get(), x, 0, x, h); break;
        default: break;
    }
    return path;
}

void strokeWith(Canvas& canvas, GpPath* path, Argb colour, float width, DashStyle dash = DashStyle::Solid) {
    GpPen* pen = nullptr;
    if (GdipCreatePen1(colour, width, GpUnit::Pixel, &pen) != GpStatus::Ok) return;
    GdipSetPenDashStyle(pen, dash);
    canvas.drawPath(pen, path);
    GdipDeletePen(pen);
}

DashStyle dashOf(int style) {
    switch (style) {
        case 2: return DashStyle::Dash;
        case 3: return DashStyle::Dot;
        case 4: return DashStyle::DashDot;
        case 5: return DashStyle::DashDotDot;
        default: return DashStyle::Solid;
    }
}

// A dashed outline strokes every dash on its own, which makes it the dearest part of a
// shape; the frames of a page are alike. So a dashed outline is drawn once onto a picture of
// the shape's size and that picture laid on every shape with the same figure and pen: the
// pixels are the stroke's own, since the stroke blends into the picture as it would into
// the shape (premultiplied, source over) and the picture goes on 1:1 with no filtering.
struct ImageDeleter {
    void operator()(GpImage* image) const { GdipDisposeImage(image); }
};

struct DashedOutline {
    int kind = -1;
    std::array<float, 5> figure{};  // x, y, width, height, corner
    int width = 0, height = 0;       // the shape's, the picture's size
    Argb colour{};
    float penWidth = 0;
    DashStyle dash = DashStyle::Solid;
    std::unique_ptr<GpImage, ImageDeleter> picture;

    bool sameAs(const DashedOutline& o) const {
        return kind == o.kind && figure == o.figure && width == o.width && height == o.height &&
               colour == o.colour && penWidth == o.penWidth && dash == o.dash;
    }
};

// The last few outlines drawn, the newest first.
std::array<DashedOutline, 4>& dashedOutlines() {
    static std::array<DashedOutline, 4> kept;
    return kept;
}

// Whether a picture laid at (0, 0) lands pixel for pixel where the stroke would: the
// canvas draws over what is there, moves by whole pixels at most and puts shapes where the
// picture's canvas does (half a pixel off the pixel edges), and no draw hook wants to see
// the stroke itself.
bool laysPixelExact(Canvas& canvas) {
    int found = 0;
    DrawHook hook = 0;
    if (canvas.findDrawHook(canvas.hostIndex(), canvas.elementIndex(), found, hook) == 1) return false;
    CompositingMode mode = CompositingMode::SourceOver;
    if (GdipGetCompositingMode(canvas.graphics(), &mode) != GpStatus::Ok || mode != CompositingMode::SourceOver)
        return false;
    PixelOffsetMode offset = PixelOffsetMode::Default;
    if (GdipGetPixelOffsetMode(canvas.graphics(), &offset) != GpStatus::Ok || offset == PixelOffsetMode::Half ||
        offset == PixelOffsetMode::HighQuality)
        return false;
    GpMatrix* matrix = nullptr;
    if (GdipCreateMatrix(&matrix) != GpStatus::Ok) return false;
    float m[6] = {};
    const bool read = GdipGetWorldTransform(canvas.graphics(), matrix) == GpStatus::Ok &&
                      GdipGetMatrixElements(matrix, m) == GpStatus::Ok;
    GdipDeleteMatrix(matrix);
    return read && m[0] == 1 && m[1] == 0 && m[2] == 0 && m[3] == 1 && m[4] == std::floor(m[4]) &&
           m[5] == std::floor(m[5]);
}

// The dashed outline of `key` (its picture not yet made) on the canvas; false when it
// could not be laid as a picture, and the caller strokes it.
bool layDashedOutline(Canvas& canvas, DashedOutline key, GpPath* figure) {
    // Cairo lays an opaque pen's edge pixels over the fill by a blend of its own, which the
    // picture (the colour already weighed by the coverage, then laid over) misses by a level
    // on a few of them: such an outline is stroked.
    if (key.colour.a() == 255) return false;
    if (key.width < 1 || key.height < 1 || !laysPixelExact(canvas)) return false;
    std::array<DashedOutline, 4>& kept = dashedOutlines();
    std::size_t found = 0;
    while (found < kept.size() && !(kept[found].picture && kept[found].sameAs(key))) ++found;
    if (found == kept.size()) {
        key.picture.reset(newArgbBitmap(key.width, key.height));
        if (!key.picture) return false;
        Canvas onPicture;
        if (!onPicture.beginOnImage(key.picture.get())) return false;
        GdipSetSmoothingMode(onPicture.graphics(), SmoothingMode::AntiAlias);
        strokeWith(onPicture, figure, key.colour, key.penWidth, key.dash);
        onPicture.end();
        found = kept.size() - 1;
        kept[found] = std::move(key);
    }
    std::rotate(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(found),
                kept.begin() + static_cast<std::ptrdiff_t>(found) + 1);
    return canvas.drawImageScaled(kept[0].picture.get(), 0, 0, float(kept[0].width), float(kept[0].height));
}

// A soft glow along the figure, inside it or outside it: the figure's line drawn small
// and stretched back.
void drawBlurredOutline(Canvas& canvas, GpPath* figure, int blur, std::int32_t colour, int w, int h, bool inside) {
    if (blur < 1) return;
    const int sw = w / blur, sh = h / blur;
    GpImage* line = newArgbBitmap(w, h);
    GpImage* small = newArgbBitmap(sw, sh);
    GpImage* glow = newArgbBitmap(w, h);
    if (line != nullptr && small != nullptr && glow != nullptr) {
        Canvas a, b, c;
        if (a.beginOnImage(line)) {
            GdipSetInterpolationMode(a.graphics(), InterpolationMode::HighQualityBicubic);
            GdipSetSmoothingMode(a.graphics(), SmoothingMode::AntiAlias);
            strokeWith(a, figure, colourOf(colour, 254), 1);
            a.end();
        }
        if (b.beginOnImage(small)) {
            GdipSetInterpolationMode(b.graphics(), InterpolationMode::HighQualityBicubic);
            GdipSetSmoothingMode(b.graphics(), SmoothingMode::AntiAlias);
            b.drawImageScaled(line, 0, 0, float(sw), float(sh));
            b.drawImageScaled(line, 0, 0, float(sw), float(sh));
            b.end();
        }
        if (c.beginOnImage(glow)) {
            GdipSetInterpolationMode(c.graphics(), InterpolationMode::HighQuality);
            GdipSetCompositingQuality(c.graphics(), CompositingQuality::GammaCorrected);
            c.drawImageScaled(small, 0, 0, float(w), float(h));
            c.end();
        }
        GdipSetClipPath(canvas.graphics(), figure, inside ? CombineMode::Replace : CombineMode::Exclude);
        canvas.drawImageScaled(glow, 0, 0, float(w), float(h));
        GdipResetClip(canvas.graphics());
    }
    for (GpImage* image : {line, small, glow}) {
        if (image != nullptr) GdipDisposeImage(image);
    }
}

}  // namespace

std::intptr_t ShapeElement::paint(int mode) {
    paintFrame(mode, [this](Canvas& canvas) {
        GdipSetTextRenderingHint(canvas.graphics(), TextRenderingHint::AntiAliasGridFit);
        setDrawContext();
        draw(canvas);
    });
    return 0;
}

void ShapeElement::draw(Canvas& canvas) {
    if (borderStyle_ < 0 || shapeKind_ < 0 || borderColor_ < 0 || borderWidth_ < 1) return;
    GdipSetInterpolationMode(canvas.graphics(), InterpolationMode::HighQualityBicubic);
    GdipSetSmoothingMode(canvas.graphics(), SmoothingMode::AntiAlias);
    StateSkin skin;
    skin.initialize();
    this->skin(&skin);
    if (borderStyle_ == 6 || borderStyle_ == 7) {
        drawDoubleLine(canvas, skin);
    } else {
        drawOutlined(canvas, skin);
    }
}

void ShapeElement::drawDoubleLine(Canvas& canvas, const StateSkin& skin) {
    const float w = float(width_), h = float(height_);
    const bool ellipse = shapeKind_ == SHAPE_ELLIPSE;
    PathPtr outer = figurePath(shapeKind_, 0, 0, ellipse ? w - 2 : w - 1, ellipse ? h - 2 : h - 1, float(cornerRadius_));
    if (!outer) return;
    fillFigure(canvas, outer.get(), skin, true);
    const Argb black80 = argbFromRgb(ColorRef(0), 80), white150 = argbFromRgb(ColorRef(0xFFFFFF), 150);
    const bool darkOutside = borderStyle_ == 6;
    strokeWith(canvas, outer.get(), darkOutside ? black80 : white150, 2);
    PathPtr inner = figurePath(shapeKind_, 1, 1, ellipse ? w - 4 : w - 3, ellipse ? h - 4 : h - 3,
                               float(cornerRadius_ - 3));
    if (inner) strokeWith(canvas, inner.get(), darkOutside ? white150 : black80, 1);
}

void ShapeElement::drawOutlined(Canvas& canvas, const StateSkin& skin) {
    const float w = float(width_), h = float(height_), f = float(glowBlur_);
    float x = 0, y = 0, fw = w - 1, fh = h - 1;
    if (isLine()) {
        x = y = f;
        fw = w;
        fh = h;
    } else if (borderStyle_ == 9) {
        x = y = f;
        fw = (shapeKind_ == SHAPE_RECTANGLE ? w : w - 1) - 2 * f;
        fh = (shapeKind_ == SHAPE_RECTANGLE ? h : h - 1) - 2 * f;
    } else if (borderStyle_ == 8) {
        fw = w - f;
        fh = h - f;
    }
    PathPtr figure = figurePath(shapeKind_, x, y, fw, fh, float(cornerRadius_));
    if (!figure) return;
    fillFigure(canvas, figure.get(), skin, false);
    GdipResetClip(canvas.graphics());
    if (borderStyle_ == 8 || borderStyle_ == 9) {
        drawBlurredOutline(canvas, figure.get(), glowBlur_, glowColor_, width_, height_, borderStyle_ == 8);
    }
    GdipResetClip(canvas.graphics());
    if (borderStyle_ == 0) return;
    const Argb colour = colourOf(borderColor_, borderAlpha_);
    const DashStyle dash = dashOf(borderStyle_);
    if (dash != DashStyle::Solid) {
        DashedOutline key;
        key.kind = shapeKind_;
        key.figure = {x, y, fw, fh, float(cornerRadius_)};
        key.width = width_, key.height = height_;
        key.colour = colour, key.penWidth = float(borderWidth_), key.dash = dash;
        if (layDashedOutline(canvas, std::move(key), figure.get())) return;
    }
    strokeWith(canvas, figure.get(), colour, float(borderWidth_), dash);
}

void ShapeElement::fillFigure(Canvas& canvas, GpPath* figure, const StateSkin& skin, bool doubleLine) {
    GpGraphics* g = canvas.graphics();
    const float w = float(width_), h = float(height_);
    if (gradientOn_ == 1 && !isLine()) {
        const ShapeGradient& gr = gradient_;
        const Argb c1 = colourOf(gr.color1, gr.alpha1), c2 = colourOf(gr.color2, gr.alpha2);
        const bool down = gr.mode == 1 || gr.mode == 2 || gr.mode == 6;
        const bool swapped = gr.mode == 2 || gr.mode == 4;
        const PointF from{0, 0}, to = down ? PointF{0, h} : PointF{w, 0};
        GpLineGradient* brush = nullptr;
        if (gr.mode >= 1 && gr.mode <= 6) {
            GdipCreateLineBrush(&from, &to, swapped ? c2 : c1, swapped ? c1 : c2, WrapMode::Tile, &brush);
            if (brush != nullptr && (gr.mode == 5 || gr.mode == 6)) GdipSetLineLinearBlend(brush, 0.5f, 0.5f);
        }
        GdipSetClipPath(g, figure, CombineMode::Replace);
        drawPicture(canvas, skin);
        if (brush != nullptr) {
            canvas.fillPath(reinterpret_cast<GpBrush*>(brush), figure);
            GdipDeleteBrush(reinterpret_cast<GpBrush*>(brush));
        }
        return;
    }
    const bool solid = fillColor_ >= 0 && fillAlpha_ >= 1 && !isLine();
    GdipSetClipPath(g, figure, CombineMode::Replace);
    // The double-line looks show their picture only together with a solid fill.
    if (doubleLine && !solid) return;
    drawPicture(canvas, skin);
    if (solid) {
        GdipSetClipPath(g, figure, CombineMode::Replace);
        fillPathSolid(canvas, figure, colourOf(fillColor_, fillAlpha_));
    }
}

void ShapeElement::drawPicture(Canvas& canvas, const StateSkin& skin) {
    const float w = float(width_), h = float(height_);
    GdiImage picture;
    if (!image_.empty() && picture.loadFromBytes(image_) == 0 && picture.handle() != nullptr) {
        const float iw = float(picture.width()), ih = float(picture.height());
        switch (imagePlacement_) {
            case 1: canvas.drawImageScaled(picture.handle(), w - iw, 0, iw, ih); break;
            case 2: canvas.drawImageScaled(picture.handle(), (w - iw) / 2, (h - ih) / 2, iw, ih); break;
            case 3: canvas.drawImageScaled(picture.handle(), 0, 0, w, h); break;
            case 4:
                for (float ty = 0; iw >= 1 && ih >= 1 && ty < h; ty += ih) {
                    for (float tx = 0; tx < w; tx += iw) canvas.drawImageScaled(picture.handle(), tx, ty, iw, ih);
                }
                break;
            default: canvas.drawImageScaled(picture.handle(), 0, 0, iw, ih); break;
        }
    }
    if (backColour_ >= 0 && backAlpha_ >= 1) fillRectSolid(canvas, 0, 0, w, h, colourOf(backColour_, backAlpha_));
    if (skin.isSet() != 0) {
        StateSkin own = skin;
        own.setArea(0, 0, width_, height_);
        own.drawNormal(canvas);
    }
}

}  // namespace sonivex
