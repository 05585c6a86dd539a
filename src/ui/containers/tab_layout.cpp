// TabControlElement: where the tabs lie, the body (every tab, then the content frame with
// its opening at the current tab) and the element's paint.
#include <cmath>

#include "platform/gdiplus/gdiplus.h"
#include "ui/containers/TabControl.h"
#include "ui/controls/scroll_gdip.h"
#include "ui/draw/Canvas.h"
#include "ui/draw/DrawHelpers.h"
#include "ui/draw/GlowText.h"

namespace sonivex {

using namespace platform;

namespace {

constexpr double kTolerance = 1e-7;
constexpr int kCloseSize = 14;
constexpr ColorRef kWhite{0xFFFFFF};

int truncated(double v) { return static_cast<int>(std::trunc(v)); }

bool vertical(int orientation) { return orientation == TAB_LEFT || orientation == TAB_RIGHT; }

// The tab and close-button rectangles of one visible tab starting at `start`.
void placeTab(TabPage& p, int orientation, int start, int length, int T, int W, int H) {
    Rect& r = p.tabRect;
    switch (orientation) {
        case TAB_TOP: r = {start, 0, start + length, T + 1}; break;
        case TAB_BOTTOM: r.left = start, r.top = H - T - 1, r.right = start + length, r.bottom = r.top + T; break;
        case TAB_LEFT: r = {0, start, T + 1, start + length}; break;
        default: r.left = W - T - 1, r.top = start, r.right = r.left + T, r.bottom = start + length; break;
    }
}

void placeCloseButton(TabPage& p, int orientation) {
    const Rect& t = p.tabRect;
    Point at;
    switch (orientation) {
        case TAB_TOP: at = {t.right - 16, t.top + 2}; break;
        case TAB_LEFT: at = {t.left + 2, t.top + 2}; break;
        default: at = {t.right - 16, t.bottom - 16}; break;
    }
    p.closeRect = {at.x, at.y, at.x + kCloseSize, at.y + kCloseSize};
}

void strokeRectangle(Canvas& canvas, RectF r, ColorRef colour, int alpha) {
    OwnedPen pen(newPen(colour, alpha));
    canvas.drawRectangle(pen.get(), r.x, r.y, r.w, r.h);
}

}  // namespace

void TabControlElement::layoutTabs() {
    if (f_.stripHidden != 0) return;
    const int o = f_.orientation;
    if (o < TAB_TOP || o > TAB_RIGHT) return;
    int visible = 0;
    for (const TabPage& p : f_.pages) visible += p.hidden == 0 ? 1 : 0;
    const int T = f_.tabHeight, S = f_.tabSpacing, O = f_.firstTabOffset;
    // Tabs share the length of the strip: the width of a top or bottom strip, the height
    // of a left or right one.
    const double span = (vertical(o) ? height_ : width_) - O;
    int length = f_.tabWidth;
    if (visible < 1) {
        length = 0;
    } else if (f_.tabWidth < 1 ||
               static_cast<double>(visible) * f_.tabWidth + (visible - 1) * S - span > kTolerance) {
        length = truncated((span - (visible - 1) * S) / visible);
    }
    int start = O;
    for (std::size_t i = 0; i < f_.pages.size(); ++i) {
        TabPage& p = f_.pages[i];
        if (i > 0) {
            const Rect& previous = f_.pages[i - 1].tabRect;
            start = (vertical(o) ? previous.bottom : previous.right) + S;
        }
        placeTab(p, o, start, p.hidden != 0 ? 0 : length, p.hidden != 0 ? 0 : T, width_, height_);
        if (p.hidden != 0) {
            // An empty rectangle at the start point: the next tab starts one spacing on.
            p.tabRect.right = p.tabRect.left;
            p.tabRect.bottom = p.tabRect.top;
        }
        placeCloseButton(p, o);
    }
}

Rect TabControlElement::contentRect() const {
    const int w = width_, h = height_, t = f_.tabHeight;
    switch (f_.orientation) {
        case TAB_LEFT: return {t, 0, w - 1, h - 1};
        case TAB_BOTTOM: return {0, 0, w - 1, h - t - 1};
        case TAB_RIGHT: return {0, 0, w - t - 1, h - 1};
        default: return {0, t, w - 1, h - 1};
    }
}

void TabControlElement::paintBody(Canvas& canvas, int backgroundOnly) {
    const auto W = static_cast<float>(width_), H = static_cast<float>(height_);
    GpGraphics* g = canvas.graphics();
    if (f_.stripHidden == 0 && backgroundOnly == 0) {
        for (int i = 1; i <= pageCount(); ++i) {
            setDrawContext(i, 0, 0, 0, std::string(kTabPageContext));
            paintTab(i, canvas, 1);
        }
        setDrawContext();
    }
    if (f_.stripHidden != 0) {
        if (f_.framed != 0) drawStriplessFrame(canvas, W, H);
        GdipResetClip(g);
        return;
    }
    lowerCurrentPageToCount();
    if (pageCount() == 0) return;
    setDrawContext(f_.currentPage, 0, 0, 0, std::string(kTabPageContext));
    const TabPage* current = page(f_.currentPage);
    const Rect r = current ? current->tabRect : Rect{};
    float x = static_cast<float>(r.left), y = static_cast<float>(r.top);
    const float w = static_cast<float>(r.width()), h = static_cast<float>(r.height());
    if (f_.orientation == TAB_BOTTOM) y = H - h;

    const auto T = static_cast<float>(f_.tabHeight);
    RectF content{0, T, W - 1, H - T - 1}, inner{1, T + 1, W - 3, H - T - 3}, joint{x, y, w, h + 1};
    switch (f_.orientation) {
        case TAB_BOTTOM:
            content = {0, 0, W - 1, H - T - 1}, inner = {1, 1, W - 3, H - T - 3}, joint = {x, y - 1, w, h + 1};
            break;
        case TAB_LEFT:
            content = {T, 0, W - T - 1, H - 1}, inner = {T + 1, 1, W - T - 3, H - 3}, joint = {x, y, w + 1, h};
            break;
        case TAB_RIGHT:
            content = {0, 0, W - T - 1, H - 1}, inner = {1, 1, W - T - 3, H - 3}, joint = {x - 1, y, w + 1, h};
            break;
        default: break;
    }
    PathPtr path = rectanglePath(content.x, content.y, content.w, content.h);
    // The frame stays open where the current tab joins the content.
    if (f_.framed != 0) GdipSetClipRect(g, joint.x, joint.y, joint.w, joint.h, CombineMode::Exclude);
    if (f_.fillContent == 1 && current) {
        OwnedBrush brush(newSolidBrush(current->selectedColour, current->selectedAlpha & 0xFF));
        if (path) canvas.fillPath(brush.get(), path.get());
    }
    if (f_.framed != 0 && path) {
        OwnedPen border(newPen(f_.borderColour, 100));
        canvas.drawPath(border.get(), path.get());
        PathPtr innerPath = rectanglePath(inner.x, inner.y, inner.w, inner.h);
        OwnedPen light(newPen(kWhite, 80));
        if (innerPath) canvas.drawPath(light.get(), innerPath.get());
    }
    GdipResetClip(g);
    setDrawContext();
}

void TabControlElement::drawStriplessFrame(Canvas& canvas, float width, float height) {
    strokeRectangle(canvas, {0, 0, width - 1, height - 1}, f_.borderColour, 80);
    strokeRectangle(canvas, {1, 1, width - 3, height - 3}, kWhite, 80);
}

bool TabControlElement::paintStripless() {
    // Inside the frame's lines nothing is drawn, and each line is the same all along its
    // side: the lines are drawn once around a small square the picture is stretched from.
    Hdc edges;
    if (f_.framed != 0) {
        constexpr int kSide = 2 * kStriplessBand + 1;
        edges = createMemoryDibDc({0, 0, kSide, kSide});
        Canvas canvas;
        if (canvas.beginOnDc(edges)) {
            GdipSetSmoothingMode(canvas.graphics(), SmoothingMode::AntiAlias);
            drawStriplessFrame(canvas, kSide, kSide);
        }
        canvas.end();
    }
    return paintOneColour(0, 0, edges, kStriplessBand);
}

void TabControlElement::lowerCurrentPageToCount() {
    if (f_.currentPage > pageCount()) f_.currentPage = pageCount();
}

std::intptr_t TabControlElement::paint(int mode) {
    const bool snapshot = isSnapshotRequest(cachedBitmap_);
    if (visible_ != 0 && drawingWaitsForHostShow()) {
        // The host's first paint draws the control; what its paint settles besides drawing
        // (the tabs' places, the current page and its items) is settled now.
        if (f_.orientation == TAB_BOTTOM) layoutTabs();
        if (f_.stripHidden == 0) lowerCurrentPageToCount();
        applyCurrentPage();
        return 0;
    }
    bool painted = false;
    const int smallest = f_.framed != 0 ? 2 * kStriplessBand + 1 : 0;
    if (f_.stripHidden != 0 && width_ >= smallest && height_ >= smallest && drawsOnlyItsOwnPaint()) {
        // Without its strip the control draws at most its frame: it holds no buffer.
        painted = paintStripless();
        if (painted && mode != 0) present();
    } else {
        painted = paintFrame(mode, [this](Canvas& canvas) {
            GdipSetSmoothingMode(canvas.graphics(), SmoothingMode::AntiAlias);
            GdipSetTextRenderingHint(canvas.graphics(), TextRenderingHint::AntiAliasGridFit);
            if (f_.orientation == TAB_BOTTOM) layoutTabs();
            paintBody(canvas, 0);
        });
    }
    if (painted && !snapshot) applyCurrentPage();
    return 0;
}

Hdc TabControlElement::paintDc() { return currentBuffer(); }

}  // namespace sonivex
