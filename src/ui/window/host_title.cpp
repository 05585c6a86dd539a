// HostWindow: the title a host draws itself into its background layer — an optional
// icon at the top-left corner and the caption beside it, plain or with the glow — and
// the title font. A paint saves the background under the title before drawing it, so
// that a new title or font is drawn alone over that saved background.
#include <algorithm>
#include <cmath>

#include "platform/gdi/gdi.h"
#include "platform/gdiplus/gdiplus.h"
#include "platform/win/win.h"
#include "ui/core/ComponentFonts.h"
#include "ui/core/HostTable.h"
#include "ui/core/WindowProperties.h"
#include "ui/core/WindowUtils.h"
#include "ui/draw/Canvas.h"
#include "ui/draw/DrawHelpers.h"
#include "ui/draw/GdiImage.h"
#include "ui/draw/GlowText.h"
#include "ui/draw/TextMeasure.h"
#include "ui/window/HostComposition.h"
#include "ui/window/HostWindow.h"
#include "ui/window/WindowBinding.h"

namespace sonivex {

using namespace platform;

namespace {

constexpr const char* kYahei = "微软雅黑";
constexpr const char* kSongti = "宋体";
// Room kept right of the title for the caption buttons.
constexpr int kCaptionButtonRoom = 100;
constexpr int kMinimumTitleInset = 3;
constexpr float kDefaultIconSize = 17;
constexpr int kIconAfterDrawn = 4;

// The icon's place: a value of 0 takes its default (border + 3 for the corner, 17 for
// the size).
RectF titleIconBox(const std::array<float, 4>& rect, int borderWidth) {
    auto given = [](float v, float fallback) { return std::fabs(v) <= 1e-7f ? fallback : v; };
    const auto corner = static_cast<float>(borderWidth + 3);
    return {given(rect[0], corner), given(rect[1], corner), given(rect[2], kDefaultIconSize),
            given(rect[3], kDefaultIconSize)};
}

// The right end of a title starting at `left`: a title wider than the window less the
// caption buttons' room ends where that room begins.
int titleRight(int left, int measured, int windowWidth) {
    return measured > windowWidth - kCaptionButtonRoom && windowWidth > kCaptionButtonRoom
               ? windowWidth - kCaptionButtonRoom
               : left + measured;
}

// Everything a title in the rectangle may draw on: the 微软雅黑 line starts 3 pixels
// above it, every line is 3 pixels taller than it, and the halo reaches past the text.
Rect titleArea(const Rect& text) {
    if (text.width() <= 0 || text.height() <= 0) return {};
    return {text.left - 2, text.top - 4, text.right + 4, text.bottom + 6};
}

int clientWidth(Hwnd window) {
    Rect client;
    GetClientRect(window, &client);
    return client.width();
}

}  // namespace

// ---- The title font ---------------------------------------------------------------------

void HostWindow::setFont(std::optional<std::string> face, std::optional<std::int32_t> colour, std::optional<int> size,
                         std::optional<int> style, std::optional<int> glow, std::optional<std::int32_t> glowColour,
                         std::optional<int> glowRadius, std::optional<int> redraw) {
    // Without a face the present one stays.
    if (face) {
        titleFont_.face = face->empty() ? kYahei : *face;
        if (isFontInstalled(titleFont_.face) != 1) titleFont_.face = isFontInstalled(kYahei) == 1 ? kYahei : kSongti;
    }
    if (colour) titleFont_.colour = *colour;
    if (size) titleFont_.size = *size;
    if (titleFont_.size <= 0) titleFont_.size = 14;
    if (style) titleFont_.style = *style;
    if (glow) titleFont_.glow = *glow;
    if (glowColour) titleFont_.glowColour = *glowColour;
    if (glowRadius) titleFont_.glowRadius = *glowRadius;
    // The title's rectangle follows the font, so the background saved under it covers
    // the whole title again.
    layoutTitleText();
    if (redraw.value_or(0) != 0 && hostTable().recordOfWindow(hwnd_)) {
        Canvas canvas;
        drawTitleText(canvas, 0);
    }
}

// White with a grey glow, in 微软雅黑 where it is installed, else in bold 宋体. The glow
// radius stays as it is.
void HostWindow::setDefaultTitleFont() {
    const bool yahei = isFontInstalled(kYahei) == 1;
    setFont(yahei ? kYahei : kSongti, 0xFFFFFF, 13, yahei ? 0 : 1, 1, 0x808080);
}

void HostWindow::resetTitleFont() {
    titleFont_.face = kSongti;
    titleFont_.colour = 0xFFFFFF;
    titleFont_.size = 14;
    titleFont_.style = 0;
    titleFont_.glow = 1;
    titleFont_.glowColour = 0;
}

// ---- Layout -------------------------------------------------------------------------------

// The caption is what is drawn, so it is what is measured; the window's own text serves
// while the caption is empty. A title that does not show is not measured (a first measure
// loads its font): its rectangle has no width, and nothing is saved under it.
void HostWindow::layoutTitleText() {
    const int b = std::max(borderWidth_, kMinimumTitleInset);
    const int left = b + (titleIconBytes_.empty() ? 3 : 23);
    const int top = b + 3;
    const std::string text = caption_.empty() && hwnd_ ? getWindowTextAny(hwnd_) : caption_;
    const int measured =
        showTitle_ == 0 ? 0 : measureText(text, titleFont_.face, titleFont_.size, titleFont_.style);
    Rect window;
    if (!hwnd_ || !GetWindowRect(hwnd_, &window)) window = {};
    titleTextRect_ = {left, top, titleRight(left, measured, window.width()), top + titleFont_.size + 3};
}

void HostWindow::onTitleTextChanged(const char* text) {
    if (text) caption_ = text;
    layoutTitleText();
    restoreKeptLayers(hwnd_);
    if (!backgroundLayerDc_) return;
    Canvas canvas;
    drawTitleText(canvas, 0);
}

// ---- Drawing ------------------------------------------------------------------------------

void HostWindow::paintBackgroundLayer(Canvas& canvas) {
    GdipSetTextRenderingHint(canvas.graphics(), TextRenderingHint::AntiAliasGridFit);
    paintSkinBackground(canvas);
    drawTitleIcon(canvas);
    saveTitleBackground();
    drawTitleText(canvas, 1);
}

void HostWindow::drawTitleIcon(Canvas& canvas) {
    if (titleIconBytes_.empty()) return;
    const RectF box = titleIconBox(titleIconRect_, borderWidth_);
    GdiImage icon;
    icon.loadFromBytes(titleIconBytes_);
    if (icon.handle()) canvas.drawImageScaled(icon.handle(), box.x, box.y, box.w, box.h);
    // Undecodable bytes still keep the text right of the icon's place.
    titleIconAlign_ = kIconAfterDrawn;
}

void HostWindow::drawTitleText(Canvas& canvas, int withinPaint) {
    if (showTitle_ == 0) return;
    Rect restored;
    if (!withinPaint) {
        restoreKeptLayers(hwnd_);
        if (!backgroundLayerDc_ || !canvas.beginOnDc(backgroundLayerDc_, {}, 0, hwnd_)) return;
        restored = titleBackgroundRect_;
        restoreTitleBackground(canvas);
        GdipSetTextRenderingHint(canvas.graphics(), TextRenderingHint::AntiAliasGridFit);
    }
    const std::string text = caption_;
    GlowTextOptions options;
    options.trimming = 1;
    options.wordWrap = 0;
    options.align = 0;
    options.lineAlign = 0;
    OwnedFormat format(glowTextFormat(options));
    // Right of a drawn icon, but never left of the laid-out place: the icon stands at the
    // real border while the text counts a border below 3 as 3.
    auto x = static_cast<float>(titleTextRect_.left);
    if (titleIconAlign_ == kIconAfterDrawn) {
        const RectF icon = titleIconBox(titleIconRect_, borderWidth_);
        x = std::max(x, icon.x + icon.w + 3);
    }
    // A cut title ends where the laid-out one does, short of the caption buttons, so the
    // background saved under the title covers all of it.
    const int measured = measureText(text, titleFont_.face, titleFont_.size, titleFont_.style);
    const int left = static_cast<int>(x);
    const auto width = static_cast<float>(titleRight(left, measured, clientWidth(hwnd_)) - left);
    RectF layout{x, static_cast<float>(titleTextRect_.top), width, static_cast<float>(titleFont_.size + 6)};
    if (titleFont_.face == kYahei) layout.y -= 3;
    const ColorRef colour(static_cast<std::uint32_t>(titleFont_.colour));
    // An empty title draws nothing, but a title that went empty has its place restored.
    if (!text.empty() && titleFont_.glow) {
        options.glowScale = titleFont_.glowRadius;
        options.fontName = titleFont_.face;
        options.fontStyle = titleFont_.style;
        options.fontSize = static_cast<float>(titleFont_.size);
        options.format = format.get();
        drawTextGdiplus(canvas, text, layout, colour, ColorRef(static_cast<std::uint32_t>(titleFont_.glowColour)),
                        options);
    } else if (!text.empty()) {
        drawPlainText(canvas, text, layout, titleFont_.face, static_cast<float>(titleFont_.size), titleFont_.style,
                      kUnitWorld, colour, format.get());
    }
    if (!withinPaint) {
        canvas.end();
        presentTitle(restored);
    }
}

// ---- The background under the title ---------------------------------------------------

void HostWindow::saveTitleBackground() {
    deleteDc(titleBackgroundDc_);
    titleBackgroundDc_ = Hdc();
    titleBackgroundRect_ = titleArea(titleTextRect_);
    const Rect& r = titleBackgroundRect_;
    if (r.width() <= 0 || r.height() <= 0) return;
    titleBackgroundDc_ = createMemoryDibDc({0, 0, r.width(), r.height()});
    // Only the part inside the layer can be copied; the rest stays empty.
    const Surface* layer = GetDCSurface(backgroundLayerDc_);
    if (!layer) return;
    const int left = std::max(r.left, 0), top = std::max(r.top, 0);
    const int w = std::min(r.right, layer->width) - left;
    const int h = std::min(r.bottom, layer->height) - top;
    if (w > 0 && h > 0) {
        alphaBlend(titleBackgroundDc_, left - r.left, top - r.top, w, h, backgroundLayerDc_, left, top, w, h, 255);
    }
}

// Puts back the background the last paint saved, then saves it again under the present
// title: a title that grew or moved since is restored whole at the next change. The
// saved area is the whole of what a title may draw on, not only its rectangle, so no
// pixel of the old title stays behind.
void HostWindow::restoreTitleBackground(Canvas& canvas) {
    const Rect& r = titleBackgroundRect_;
    if (titleBackgroundDc_ && r.width() > 0 && r.height() > 0) {
        GpGraphics* g = canvas.graphics();
        GdipSetClipRectI(g, r.left, r.top, r.width(), r.height(), CombineMode::Replace);
        GdipGraphicsClear(g, Argb(0));
        GdipResetClip(g);
        alphaBlend(backgroundLayerDc_, r.left, r.top, r.width(), r.height(), titleBackgroundDc_, 0, 0, r.width(),
                   r.height(), 255);
    }
    if (!(titleBackgroundRect_ == titleArea(titleTextRect_))) saveTitleBackground();
}

// Recomposes the old and the new title area into the composed layer and shows the
// window again.
void HostWindow::presentTitle(const Rect& restored) {
    const Rect now = titleArea(titleTextRect_);
    RenderRequest request = fadingRequest(hwnd_);
    request.dirtyRect = restored.width() <= 0 ? now
                                              : Rect{std::min(restored.left, now.left), std::min(restored.top, now.top),
                                                     std::max(restored.right, now.right),
                                                     std::max(restored.bottom, now.bottom)};
    const Hdc composed = recomposeLayer(hwnd_, request);
    if (!composed || !IsWindowVisible(hwnd_)) return;
    if (GetProp(hwnd_, prop::FC_Jytm) == 1) {
        updateLayeredWindowFromDc(hwnd_, composed, 0, 255);
        return;
    }
    Rect client;
    GetClientRect(hwnd_, &client);
    const Hdc dc = excludeChildWindowsFromDc(hwnd_);
    BitBlt(dc, 0, 0, client.width(), client.height(), composed, 0, 0, SRCCOPY);
    ReleaseDC(hwnd_, dc);
}

void HostWindow::copyToHitLayer(Hdc source) {
    Rect client;
    GetClientRect(hwnd_, &client);
    if (layerWidth_ != 0 && layerHeight_ != 0) {
        client.right = layerWidth_;
        client.bottom = layerHeight_;
    }
    hitLayerDc_ = dcProperty(hwnd_, prop::Fcsx_gycj);
    if (!hitLayerDc_) return;
    BitBlt(hitLayerDc_, client.left, client.top, client.width(), client.height(), source, client.left, client.top,
           SRCCOPY);
}

}  // namespace sonivex
