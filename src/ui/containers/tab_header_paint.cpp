// TabControlElement: one tab's header: the body with its state gradient, the open outline
// with its light inner line, the icon, the title and, on the hot tab, the close button.
// Alone (a hover or a click), the tab is drawn into a scratch buffer over the content
// frame, and only the tab and the content area go back into the element's buffer: the
// other tabs are left as they are.
#include <cmath>

#include "platform/gdi/gdi.h"
#include "platform/gdiplus/gdiplus.h"
#include "ui/containers/TabControl.h"
#include "ui/controls/scroll_gdip.h"
#include "ui/core/WindowUtils.h"
#include "ui/draw/Canvas.h"
#include "ui/draw/DrawHelpers.h"
#include "ui/draw/GdiImage.h"
#include "ui/draw/GlowText.h"
#include "ui/draw/TextMeasure.h"

namespace sonivex {

using namespace platform;

namespace {

constexpr float kCorner = 1.0f;
constexpr double kTolerance = 1e-7;
constexpr ColorRef kWhite{0xFFFFFF};
constexpr ColorRef kBlack{0};
constexpr int kNoWrap = 0x1000;
constexpr int kNoClip = 0x4000;

// One state's gloss for one strip side: the brush runs from (L, T + firstDy) to
// (L, T + H + extra) down the tab, or to (L + W + extra, T) across it; white at the
// alpha sits at the first end (whiteFirst) or the second, the state colour at the other.
struct Gloss {
    float firstDy;
    bool across;
    float extra;
    bool whiteFirst;
    int whiteAlpha;
};

// By state (selected, hot, normal), then by side (top, left, bottom, right).
constexpr Gloss kGloss[3][4] = {
    {{0, false, 0, true, 50}, {0, true, 1, true, 50}, {-1, false, 1, false, 150}, {0, true, 0, false, 150}},
    {{0, false, 1, true, 150}, {0, true, 1, true, 150}, {0, false, 0, true, 150}, {0, true, 0, true, 150}},
    {{0, false, 0, true, 100}, {0, true, 0, true, 100}, {0, false, 0, false, 100}, {0, true, 0, false, 100}},
};

int side(int orientation) { return orientation >= TAB_TOP && orientation <= TAB_RIGHT ? orientation : TAB_TOP; }

}  // namespace

// ---- Outline builders ------------------------------------------------------------------------

void addTopTabOutline(GpPath* path, float x, float y, float w, float h, float r) {
    GdipAddPathLine(path, x, y + h, x, y + r);
    GdipAddPathArc(path, x, y, r, r, 180, 90);
    GdipAddPathLine(path, x + r, y, x + w - r, y);
    GdipAddPathArc(path, x + w - r, y, r, r, 270, 90);
    GdipAddPathLine(path, x + w, y + r, x + w, y + h);
}

void addBottomTabOutline(GpPath* path, float x, float y, float w, float h, float r) {
    GdipAddPathLine(path, x, y, x, y + h - r / 2);
    GdipAddPathLine(path, x + r / 2, y + h, x + w - r / 2, y + h);
    GdipAddPathLine(path, x + w, y + h - r / 2, x + w, y);
}

void addRightTabOutline(GpPath* path, float x, float y, float w, float h, float r) {
    GdipAddPathLine(path, x, y, x + w - r, y);
    GdipAddPathArc(path, x + w - r, y, r, r, 270, 90);
    GdipAddPathLine(path, x + w, y + r, x + w, y + h - r);
    GdipAddPathArc(path, x + w - r - 1, y + h - r - 1, r + 1, r + 1, 0, 90);
    GdipAddPathLine(path, x + w - r, y + h, x, y + h);
}

void addLeftBracketPath(GpPath* path, float x, float y, float w, float h, float r) {
    GdipAddPathLine(path, x + w, y, x + r / 2, y);
    GdipAddPathLine(path, x, y + r / 2, x, y + h - r / 2);
    GdipAddPathLine(path, x + r / 2, y + h, x + w, y + h);
}

// ---- The tab -----------------------------------------------------------------------------

void TabControlElement::paintTab(int n, Canvas& canvas, int partOfBody) {
    if (f_.stripHidden != 0 || !validPage(n) || page(n)->hidden != 0) return;
    const TabPage& p = *page(n);
    int L = p.tabRect.left, T = p.tabRect.top, W = p.tabRect.width(), H = p.tabRect.height();
    const int o = side(f_.orientation);
    if (o == TAB_BOTTOM) T = height_ - H;
    // Framed: the selected tab reaches one pixel into the content frame, the others stop
    // short of it. Plain: every tab keeps one pixel away from the content.
    if (f_.framed != 0 && p.selected != 0) {
        if (o == TAB_TOP) H += 1;
        if (o == TAB_LEFT) W += 1;
        if (o == TAB_BOTTOM) T -= 1;
        if (o == TAB_RIGHT) L -= 1;
    } else if (f_.framed != 0) {
        if (o == TAB_TOP) H -= 1;
        if (o == TAB_LEFT) W -= 1;
        if (o == TAB_BOTTOM) T += 1, H -= 2;
        if (o == TAB_RIGHT) L += 1, W -= 2;
    } else {
        if (o == TAB_TOP) T -= 1;
        if (o == TAB_LEFT) L -= 1;
        if (o == TAB_BOTTOM) T += 1;
        if (o == TAB_RIGHT) L += 1;
    }

    Hdc scratch;
    if (partOfBody == 0) {
        // Nothing to put it in while the element keeps no buffer (hidden, not yet painted).
        if (!paintDc()) return;
        scratch = createBuffer();
        if (!scratch) return;
        if (!canvas.beginOnDc(scratch, {}, elementIndex_, hwnd_)) {
            deleteDc(scratch);
            return;
        }
        GpGraphics* g = canvas.graphics();
        // The same look as in a whole paint.
        GdipSetSmoothingMode(g, SmoothingMode::AntiAlias);
        paintBody(canvas, 1);
        GdipSetClipRectI(g, L, T, W, H, CombineMode::Replace);
        GdipGraphicsClear(g, Argb(0));
        GdipResetClip(g);
        GdipSetTextRenderingHint(g, TextRenderingHint::AntiAliasGridFit);
    }
    const RectF tab{static_cast<float>(L), static_cast<float>(T), static_cast<float>(W), static_cast<float>(H)};
    fillTabBody(canvas, p, tab);
    outlineTab(canvas, p, tab);
    const RectF icon = drawTabIcon(canvas, p, tab);
    drawTabTitle(canvas, p, tab, icon);
    drawCloseButton(canvas, n);
    GdipResetClip(canvas.graphics());
    if (partOfBody == 0) {
        canvas.end();
        finishStandalone(n, scratch, L, T, W, H);
    }
}

void TabControlElement::fillTabBody(Canvas& canvas, const TabPage& p, RectF t) {
    int state = 0, bit = 4;
    ColorRef colour = p.selectedColour;
    int alpha = p.selectedAlpha;
    if (p.selected == 0 && p.hot != 0) {
        state = 1, bit = 2, colour = p.hotColour, alpha = p.hotAlpha;
    } else if (p.selected == 0) {
        if (f_.fillNormalTabs == 0) return;
        state = 2, bit = 1, colour = p.normalColour, alpha = p.normalAlpha;
    }
    PathPtr path = newPath();
    if (!path) return;
    if (f_.framed != 0) {
        addRoundRectPathF(path.get(), t.x, t.y, t.w, t.h, kCorner);
    } else {
        GdipAddPathRectangle(path.get(), t.x, t.y, t.w, t.h);
    }
    const Gloss& gl = kGloss[state][side(f_.orientation)];
    const PointF from{t.x, t.y + gl.firstDy};
    const PointF to = gl.across ? PointF{t.x + t.w + gl.extra, t.y} : PointF{t.x, t.y + t.h + gl.extra};
    const Argb stateColour = argbFromRgb(colour, alpha);
    Argb first = stateColour, second = stateColour;
    if ((f_.glossFlags & bit) != 0) {
        const Argb white = argbFromRgb(kWhite, gl.whiteAlpha);
        (gl.whiteFirst ? first : second) = white;
    }
    OwnedBrush brush(newLineBrush(from, to, first, second));
    canvas.fillPath(brush.get(), path.get());
}

void TabControlElement::outlineTab(Canvas& canvas, const TabPage& p, RectF t) {
    if (f_.framed == 0) return;
    const int o = side(f_.orientation);
    // A selected tab further along the strip leaves its outline open by two pixels more
    // on the content side.
    const bool alongStrip = o == TAB_LEFT ? t.y != 0 : t.x != 0;
    const float d = p.selected != 0 && alongStrip ? 2.0f : 0.0f;
    using Builder = void (*)(GpPath*, float, float, float, float, float);
    Builder build = addTopTabOutline;
    RectF outline{t.x, t.y, t.w, t.h - d}, light{t.x + 1, t.y + 1, t.w - 2, t.h - 2};
    ColorRef colour = f_.borderColour;
    switch (o) {
        case TAB_BOTTOM:
            build = addBottomTabOutline, outline = {t.x, t.y - 1, t.w, t.h}, light = {t.x + 1, t.y, t.w - 2, t.h - 2};
            colour = kBlack;
            break;
        case TAB_LEFT:
            build = addLeftBracketPath, outline = {t.x, t.y, t.w - d, t.h};
            GdipSetClipRect(canvas.graphics(), t.x, t.y, t.w, t.h + 1, CombineMode::Replace);
            break;
        case TAB_RIGHT:
            build = addRightTabOutline, outline = {t.x - 1, t.y, t.w, t.h}, light = {t.x, t.y + 1, t.w - 2, t.h - 2};
            colour = kBlack;
            break;
        default: break;
    }
    PathPtr edge = newPath();
    PathPtr inner = newPath();
    if (!edge || !inner) return;
    build(edge.get(), outline.x, outline.y, outline.w, outline.h, kCorner);
    build(inner.get(), light.x, light.y, light.w, light.h, kCorner);
    OwnedPen pen(newPen(colour, 100));
    canvas.drawPath(pen.get(), edge.get());
    OwnedPen white(newPen(kWhite, 80));
    canvas.drawPath(white.get(), inner.get());
}

RectF TabControlElement::drawTabIcon(Canvas& canvas, const TabPage& p, RectF t) {
    GdiImage image;
    if (p.icon.empty() || image.loadFromBytes(p.icon) != 0 || image.handle() == nullptr) return {t.x, t.y, 0, 0};
    const int L = static_cast<int>(t.x), T = static_cast<int>(t.y), W = static_cast<int>(t.w), H = static_cast<int>(t.h);
    int iw = image.width(), ih = image.height();
    const int o = side(f_.orientation);
    int x = L + 3, y = 0;
    if ((o == TAB_LEFT || o == TAB_RIGHT) && H > W) {
        if (iw - (W - 8) > kTolerance) iw = ih = W - 8;
        if (ih >= H) iw = ih = 0;
        x = L + (W - iw) / 2;
        y = T + 3;
    } else {
        if (ih - (H - 8) > kTolerance) iw = ih = H - 8;
        if (iw >= W) iw = ih = 0;
        y = T + (H - ih) / 2;
        if (o == TAB_LEFT) x = L + 4;
        if (o == TAB_RIGHT) x = L + W - iw - 4;
    }
    if (iw <= 0 || ih <= 0) return {t.x, t.y, 0, 0};
    canvas.drawImageScaled(image.handle(), static_cast<float>(x), static_cast<float>(y), static_cast<float>(iw),
                           static_cast<float>(ih));
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(iw), static_cast<float>(ih)};
}

void TabControlElement::drawTabTitle(Canvas& canvas, const TabPage& p, RectF t, RectF icon) {
    if (p.title.empty()) return;
    const int o = side(f_.orientation);
    const bool withIcon = icon.w > 0;
    const float iw = icon.w, ih = icon.h;
    RectF layout{icon.x + iw + 2, t.y + 2, t.w - iw - 4, t.h};
    int flags = kNoWrap, align = withIcon ? 0 : 1, lineAlign = 1;
    if ((o == TAB_LEFT || o == TAB_RIGHT) && t.h > t.w) {
        // The title runs in a column below the icon.
        layout = {t.x, icon.y + ih + 2, t.w, t.h - ih - 4};
        flags = kNoClip, align = 1, lineAlign = withIcon ? 0 : 1;
    } else if (o == TAB_LEFT) {
        layout = {icon.x + iw + 2, t.y + 2, t.w - iw - 8, t.h};
        flags = 0;
    } else if (o == TAB_RIGHT) {
        layout = {t.x + 2, t.y + 2, t.w - iw - 8, t.h};
        flags = 0, align = withIcon ? 2 : 1;
    }
    OwnedFormat format(newStringFormat(flags, align, lineAlign));
    if (format.get() != nullptr) GdipSetStringFormatTrimming(format.get(), static_cast<StringTrimming>(f_.textTrimming));
    const ColorRef colour = p.disabled != 0 ? p.disabledTextColour : p.textColour;
    if (p.glow != 0) {
        GlowTextOptions options;
        options.glowScale = kDefaultGlowScale;
        options.fontName = p.fontName;
        options.fontStyle = p.fontStyle;
        options.fontSize = static_cast<float>(p.fontSize);
        options.format = format.get();
        drawTextGdiplus(canvas, p.title, layout, colour, p.glowColour, options);
        return;
    }
    OwnedFont font(createGdipFont(p.fontName, static_cast<float>(p.fontSize), p.fontStyle, kUnitWorld));
    OwnedBrush brush(newSolidBrush(colour, 254));
    canvas.drawString(p.title, font.get(), brush.get(), layout, format.get());
}

void TabControlElement::drawCloseButton(Canvas& canvas, int n) {
    const TabPage& p = *page(n);
    if (f_.closeButtons == 0 || p.hot == 0) return;
    std::string bytes;
    if (f_.pressedClosePage == n) {
        bytes = f_.closeImages.frameBytes(3);
    } else if (f_.hotClosePage == n) {
        bytes = f_.closeImageHot.empty() ? f_.closeImages.frameBytes(2) : f_.closeImageHot;
    } else if (f_.hotClosePage == 0) {
        bytes = f_.closeImageNormal.empty() ? f_.closeImages.frameBytes(1) : f_.closeImageNormal;
    }
    GdiImage image;
    if (bytes.empty() || image.loadFromBytes(bytes) != 0 || image.handle() == nullptr) return;
    canvas.drawImageScaled(image.handle(), static_cast<float>(p.closeRect.left), static_cast<float>(p.closeRect.top),
                           14.0f, 14.0f);
}

void TabControlElement::finishStandalone(int n, Hdc scratch, int L, int T, int W, int H) {
    const Hdc dc = paintDc();
    const TabPage* current = page(f_.currentPage);
    const int o = side(f_.orientation);
    if (f_.framed != 0 && current) {
        // The current tab's joint with the content stays as the element's buffer has it,
        // with the pixels its side lines straddle.
        Rect joint = current->tabRect;
        if (o == TAB_TOP) joint.bottom += 1;
        if (o == TAB_LEFT) joint.right += 1;
        if (o == TAB_BOTTOM) joint.top -= 1, joint.bottom += 1;
        if (o == TAB_RIGHT) joint.left -= 1, joint.right += 1;
        if (o == TAB_LEFT || o == TAB_RIGHT) {
            joint.top -= 1, joint.bottom += 1;
        } else {
            joint.left -= 1, joint.right += 1;
        }
        ExcludeClipRect(dc, joint.left, joint.top, joint.right, joint.bottom);
    }
    const Rect c = contentRect();
    BitBlt(dc, c.left, c.top, c.width() + 1, c.height() + 1, scratch, c.left, c.top, SRCCOPY);
    SelectClipRgn(dc, Hrgn());
    // A tab that stops short of the content takes the gap with it.
    if (f_.framed != 0 && page(n)->selected == 0) {
        if (o == TAB_TOP) H += 2;
        if (o == TAB_LEFT) W += 2;
        if (o == TAB_BOTTOM) T -= 2, H += 3;
        if (o == TAB_RIGHT) L -= 2, W += 3;
    }
    if (f_.animate != 0) {
        const Hdc picture = createMemoryDibDc({0, 0, W, H});
        if (picture) BitBlt(picture, 0, 0, W, H, scratch, L, T, SRCCOPY);
        deleteDc(scratch);
        FadeArgs fade;
        fade.key = n;
        fade.left = L, fade.top = T, fade.width = W, fade.height = H;
        startAnimation(picture, fade);
        return;
    }
    BitBlt(dc, L, T, W, H, scratch, L, T, SRCCOPY);
    deleteDc(scratch);
    present();
}

}  // namespace sonivex
