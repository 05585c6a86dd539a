// HostWindow: the skin background painter. Everything under a host's elements goes into
// the background layer here: the window outline (plain, rounded, or from the host's
// skin), the background colour, the background image by placement or as a nine-grid
// skin, the background entries, and the frame of one to three one-pixel outlines.
//
// A layered host (per-pixel alpha) blends its picture with the constant alpha only and
// then clears everything outside its outline, so rounded corners are see-through; a host
// without per-pixel alpha (or with opacity 0) blends with the image's own alpha and keeps
// what lies outside the outline.
#include <algorithm>

#include "platform/gdi/gdi.h"
#include "platform/gdiplus/gdiplus.h"
#include "platform/win/win.h"
#include "ui/core/WindowUtils.h"
#include "ui/draw/Canvas.h"
#include "ui/draw/DrawHelpers.h"
#include "ui/draw/GdiImage.h"
#include "ui/draw/GlowText.h"
#include "ui/window/HostComposition.h"
#include "ui/window/HostWindow.h"

namespace sonivex {

using namespace platform;

namespace {

constexpr float kFrameCorner = 8;
constexpr int kPlainFrameCorner = 7;

using BlendFunction = BOOL (*)(Hdc, int, int, int, int, Hdc, int, int, int, int, int);

// Where a w x h image lands in a W x H layer with inset b: 1 top right, 2 centred,
// 3 stretched over the inset area, anything else at the inset corner.
RectI backgroundPlacement(int mode, int layerWidth, int layerHeight, int w, int h, int b) {
    switch (mode) {
        case 1: return {layerWidth - w - b, b, w, h};
        case 2: return {(layerWidth - w) / 2, (layerHeight - h) / 2, w, h};
        case 3: return {b, b, layerWidth - 2 * b, layerHeight - 2 * b};
        default: return {b, b, w, h};
    }
}

void blendPlaced(BlendFunction blend, Hdc layer, Hdc source, int w, int h, const RectI& at, int alpha) {
    if (!source || w <= 0 || h <= 0) return;
    blend(layer, at.x, at.y, at.w, at.h, source, 0, 0, w, h, alpha);
}

// Draws the outline of the box, rounded by the corner (0: the plain rectangle), in each
// colour in turn, one pixel wide.
void strokeBox(Canvas& canvas, std::initializer_list<Argb> colours, float x, float y, float width, float height,
               int corner) {
    OwnedPath path;
    GdipCreatePath(FillMode::Alternate, path.out());
    if (!path.get()) return;
    addRoundRectPath(path.get(), x, y, width, height, corner);
    for (const Argb colour : colours) {
        GpPen* pen = nullptr;
        GdipCreatePen1(colour, 1.0f, GpUnit::World, &pen);
        OwnedPen owned(pen);
        canvas.drawPath(pen, path.get());
    }
}

struct FrameLook {
    int width, height;
    bool layered, maximized, rounded, singleOutline;
    Argb a, b;
};

void drawFrame(Canvas& canvas, const FrameLook& f) {
    const auto W = static_cast<float>(f.width);
    const auto H = static_cast<float>(f.height);
    GpGraphics* g = canvas.graphics();
    const int corner = f.rounded ? static_cast<int>(kFrameCorner) : 0;
    if (!f.layered) {
        strokeBox(canvas, {f.b, f.a}, 0, 0, W - 1, H - 1, f.rounded ? kPlainFrameCorner : 0);
        if (!f.singleOutline) strokeBox(canvas, {f.b}, 1, 1, W - 3, H - 3, corner);
        return;
    }
    GdipSetSmoothingMode(g, SmoothingMode::AntiAlias);
    GdipSetInterpolationMode(g, InterpolationMode::HighQualityBicubic);
    if (!f.singleOutline) {
        const float m = f.maximized ? 0 : 1;
        if (f.rounded) {
            strokeBox(canvas, {f.a}, 0, 0, W - m, H - m, corner);
        } else {
            strokeBox(canvas, {f.a}, 0, 0, W - 1, H - 1, 0);
        }
    }
    if (f.singleOutline) {
        strokeBox(canvas, {f.b, f.a}, 0, 0, W - 1, H - 1, corner);
    } else {
        const float k = f.maximized ? 1 : 2;
        strokeBox(canvas, {f.b, f.a}, 1, 1, W - 1 - k, H - 1 - k, corner);
    }
    GdipSetSmoothingMode(g, SmoothingMode::Default);
    GdipSetInterpolationMode(g, InterpolationMode::Default);
    if (!f.singleOutline) {
        const float j = f.maximized ? 3 : 4;
        if (f.rounded) {
            strokeBox(canvas, {f.b}, 2, 2, W - 1 - j, H - 1 - j, corner);
        } else {
            strokeBox(canvas, {f.b}, 2, 2, W - 5, H - 5, 0);
        }
    }
}

}  // namespace

// A skin entry is drawn on a scratch layer and its area blended over the target.
void drawBackgroundEntries(Hdc target, std::vector<BackgroundEntry>& entries, Hwnd window, int W, int H) {
    if (entries.empty()) return;
    const Hdc scratch = createMemoryDibDc({0, 0, W, H});
    Canvas canvas;
    canvas.beginOnDc(scratch, {}, 0, window);
    for (BackgroundEntry& entry : entries) {
        if (entry.kind == 0) {
            // A fresh area for each entry, so overlapping entries are not blended twice.
            GdipSetClipRectI(canvas.graphics(), entry.x, entry.y, entry.width, entry.height, CombineMode::Replace);
            GdipGraphicsClear(canvas.graphics(), Argb(0));
            GdipResetClip(canvas.graphics());
            entry.skin.setArea(entry.x, entry.y, entry.width, entry.height);
            entry.skin.drawNormal(canvas);
            alphaBlend(target, entry.x, entry.y, entry.width, entry.height, scratch, entry.x, entry.y, entry.width,
                       entry.height, entry.alpha);
        } else if (entry.imageDc) {
            alphaBlend(target, entry.x, entry.y, entry.width, entry.height, entry.imageDc, 0, 0,
                       std::min(entry.imageWidth, entry.width), std::min(entry.imageHeight, entry.height),
                       entry.alpha);
        }
    }
    canvas.end();
    deleteDc(scratch);
}

void HostWindow::paintSkinBackground(Canvas& canvas) {
    const Hdc layer = backgroundLayerDc_;
    GpGraphics* g = canvas.graphics();
    if (!layer || !g) return;
    Rect client;
    GetClientRect(hwnd_, &client);
    const bool layerSized = layerWidth_ != 0 && layerHeight_ != 0;
    const int W = layerSized ? layerWidth_ : client.width();
    const int H = layerSized ? layerHeight_ : client.height();
    // A window of no size (minimized, or not laid out yet) has nothing to paint.
    if (W <= 0 || H <= 0) return;
    SelectClipRgn(layer, Hrgn());
    GdipResetClip(g);

    OwnedPath outline;
    GdipCreatePath(FillMode::Alternate, outline.out());
    if (!outline.get()) return;
    const bool skinned = skinEnabled_ == 1;
    const auto fw = static_cast<float>(W);
    const auto fh = static_cast<float>(H);
    if (skinned) {
        skin_.setArea(0, 0, W, H);
        const int r = skin_.cornerRadius();
        const auto s = static_cast<float>(skin_.borderWidth());
        if (!layered_) {
            addRoundRectPath(outline.get(), 0, 0, fw, fh, 0);
        } else if (maximized_) {
            addRoundRectPath(outline.get(), -1, -1, fw + 1, fh + 1, r);
        } else {
            addRoundRectPath(outline.get(), s - 1, s - 1, fw - 2 * s + 1, fh - 2 * s + 1, r);
        }
        GdipSetClipPath(g, outline.get(), CombineMode::Replace);
    } else if (frameBorder_ == 0 || !layered_) {
        addRoundRectPath(outline.get(), 0, 0, fw, fh, 0);
    } else {
        const float k = maximized_ ? 1 : 2;
        const RectF box = frameStyle_ == 0 ? RectF{1, 1, fw - 1 - k, fh - 1 - k} : RectF{0, 0, fw - 1, fh - 1};
        if (roundCorners_) {
            addRoundRectPathF(outline.get(), box.x, box.y, box.w, box.h, kFrameCorner);
        } else {
            addRoundRectPath(outline.get(), box.x, box.y, box.w, box.h, 0);
        }
    }

    if (backgroundColor_ >= 0) {
        const int alpha = layered_ || childMode_ ? opacity_ : 255;
        OwnedBrush brush(newSolidBrush(ColorRef(static_cast<std::uint32_t>(backgroundColor_)), alpha));
        canvas.fillPath(brush.get(), outline.get());
    }

    GdiImage image;
    if (!backgroundImage_.empty()) {
        if (backgroundNineGrid_) {
            backgroundSkin_.setArea(0, 0, W, H);
        } else if (backgroundImageDc_ && (layered_ || backgroundMode_ == 4)) {
            // Only a layered skin and the tiled mode draw from the decoded image; the
            // others blend the picture DC. Bytes that are no image are not decoded again.
            image.loadFromBytes(backgroundImage_.bytes());
        }
    }
    const int inset = skinned && layered_ ? borderWidth_ : 0;
    if (layered_ && opacity_ >= 1) {
        paintLayeredSkin(canvas, outline.get(), image, W, H, inset);
    } else {
        paintOpaqueSkin(canvas, outline.get(), image, W, H, inset);
    }
    GdipResetClip(g);
    if (frameBorder_) {
        const FrameLook look{W,
                             H,
                             layered_ != 0,
                             maximized_ != 0,
                             roundCorners_ != 0,
                             frameStyle_ != 0,
                             argbFromRgb(ColorRef(static_cast<std::uint32_t>(frameColor_)), frameAlpha_),
                             argbFromRgb(ColorRef(static_cast<std::uint32_t>(frameColor2_)), frameAlpha2_)};
        drawFrame(canvas, look);
    }
}

void HostWindow::paintLayeredSkin(Canvas& canvas, GpPath* outline, const GdiImage& image, int W, int H, int inset) {
    const Hdc layer = backgroundLayerDc_;
    if (!backgroundImage_.empty()) {
        Hdc source = backgroundImageDc_;
        int w = image.width(), h = image.height();
        // The placement is read, never written: a nine-grid picture covers the window
        // from its corner, but the host's mode stays what its owner set.
        int mode = backgroundMode_;
        Hdc picture;
        if (backgroundNineGrid_) {
            picture = createMemoryDibDc({0, 0, W, H});
            Canvas pictureCanvas;
            pictureCanvas.beginOnDc(picture, {}, 0, hwnd_);
            GdipSetClipPath(pictureCanvas.graphics(), outline, CombineMode::Replace);
            backgroundSkin_.drawNormal(pictureCanvas);
            pictureCanvas.end();
            source = picture;
            w = W, h = H, mode = 0;
        }
        blendPlaced(alphaBlend2, layer, source, w, h, backgroundPlacement(mode, W, H, w, h, inset), opacity_);
        deleteDc(picture);
    }
    GpGraphics* g = canvas.graphics();
    GdipResetClip(g);
    GdipSetClipPath(g, outline, CombineMode::Exclude);
    GdipGraphicsClear(g, Argb(0));

    const bool drawsSkin = skinEnabled_ == 1 && !maximized_;
    // A copy with nothing drawn on it, put back at full opacity, is the layer itself.
    if (!drawsSkin && imageEntries_.empty() && opacity_ >= 255) return;
    const Hdc copy = copyOfLayer(layer, W, H);
    if (drawsSkin) {
        Canvas copyCanvas;
        copyCanvas.beginOnDc(copy, {}, 0, hwnd_);
        skin_.drawNormal(copyCanvas);
        copyCanvas.end();
    }
    drawBackgroundEntries(copy, imageEntries_, hwnd_, W, H);
    alphaBlend2(layer, 0, 0, W, H, copy, 0, 0, W, H, opacity_);
}

Hdc HostWindow::copyOfLayer(Hdc layer, int W, int H) {
    const Surface* kept = layerCopyDc_ ? GetDCSurface(layerCopyDc_) : nullptr;
    if (!kept || kept->width != W || kept->height != H) {
        deleteDc(layerCopyDc_);
        layerCopyDc_ = createMemoryDibDc({0, 0, W, H});
    } else {
        SelectClipRgn(layerCopyDc_, Hrgn());
        // A layer smaller than the copy leaves the rest empty, as a fresh copy has it.
        const Surface* source = GetDCSurface(layer);
        if (!source || source->width < W || source->height < H) {
            BitBlt(layerCopyDc_, 0, 0, W, H, Hdc(), 0, 0, BLACKNESS);
        }
    }
    BitBlt(layerCopyDc_, 0, 0, W, H, layer, 0, 0, SRCCOPY);
    return layerCopyDc_;
}

void HostWindow::paintOpaqueSkin(Canvas& canvas, GpPath* outline, const GdiImage& image, int W, int H, int inset) {
    if (!backgroundImage_.empty()) {
        if (backgroundNineGrid_) {
            GdipSetClipPath(canvas.graphics(), outline, CombineMode::Replace);
            backgroundSkin_.drawNormal(canvas);
        } else if (backgroundMode_ >= 0 && backgroundMode_ <= 3) {
            const int w = backgroundImageWidth_, h = backgroundImageHeight_;
            blendPlaced(alphaBlend, backgroundLayerDc_, backgroundImageDc_, w, h,
                        backgroundPlacement(backgroundMode_, W, H, w, h, inset), opacity_);
        } else if (backgroundMode_ == 4 && image.handle()) {
            GpTexture* texture = nullptr;
            GdipCreateTexture(image.handle(), WrapMode::Tile, &texture);
            OwnedBrush brush(texture);
            if (texture) {
                GdipTranslateTextureTransform(texture, static_cast<float>(inset), static_cast<float>(inset),
                                              MatrixOrder::Prepend);
                canvas.fillRectangle(texture, static_cast<float>(inset), static_cast<float>(inset),
                                     static_cast<float>(W - 2 * inset), static_cast<float>(H - 2 * inset));
            }
        }
    }
    drawBackgroundEntries(backgroundLayerDc_, imageEntries_, hwnd_, W, H);
}

}  // namespace sonivex
