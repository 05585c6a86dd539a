// The list view's paint path: the whole element (background, frame, header cells, then
// the rows or tiles of the view) into a fresh buffer that stays the element's drawing DC
// afterwards, so that one row, tile or header cell can later be drawn alone into it and
// presented. A snapshot request draws the same into a bitmap whose PNG bytes go into the
// capture cell, with nothing presented.
#include "platform/gdiplus/gdiplus.h"
#include "ui/controls/ElementPaintTarget.h"
#include "ui/controls/scroll_gdip.h"
#include "ui/draw/Canvas.h"
#include "ui/draw/TextMeasure.h"
#include "ui/listview/ListViewElement.h"
#include "ui/listview/listview_paint_tools.h"

namespace sonivex {

using namespace platform;

// Full and single-piece painting share one buffer. A full pass keeps the DC it got from
// beginPaint, and beginPiece later opens a canvas on that DC, so pieces can be drawn only once a
// pass has obtained one. The bodies hand their canvas down to the row, tile and header painters. A
// null canvas tells the header and report row painters to open a piece of their own, which
// endPiece finishes and presents. The busy flags keep a pass and a piece from nesting.
std::intptr_t ListViewElement::paint(int mode) {
    if (s_.paintBusy != 0 || s_.layoutBusy != 0) return 0;
    // Every path below must reach the reset at the end: a return in between would leave the flag
    // set and block all later passes and pieces.
    s_.paintBusy = 1;
    const Hdc dc = beginPaint();
    if (dc) {
        // Stored before the target begins, so pieces have a DC even if that step fails.
        s_.paintDc = dc;
        Canvas canvas;
        ElementPaintTarget target;
        if (target.begin(canvas, *this, dc)) {
            GdipSetTextRenderingHint(canvas.graphics(), TextRenderingHint::AntiAliasGridFit);
            setDrawContext();
            fillBackground(canvas, {0, 0, width_, height_});
            if (isReport()) {
                paintReportBody(canvas);
            } else {
                paintIconBody(canvas);
            }
            // finish runs in every mode, but only mode 9 presents; otherwise the result stays in
            // the buffer.
            if (target.finish(canvas, *this, dc) && mode == 9) present();
        }
    }
    s_.paintBusy = 0;
    return 0;
}

void ListViewElement::fillBackground(Canvas& canvas, const Rect& area) {
    // Pure black would read as "no colour" to the composition: it is painted as (1, 0, 0).
    s_.backColour = backColour_ == 0 ? 1 : backColour_;
    // Kept unmasked; the fill uses its low byte only, so 300 paints as 44, where listColour's
    // clamp alone would give 255.
    s_.backAlpha = backAlpha_;
    fillListRect(canvas, static_cast<float>(area.left), static_cast<float>(area.top), static_cast<float>(area.width()),
                 static_cast<float>(area.height()), listColour(s_.backColour, s_.backAlpha & 0xFF));
}

void ListViewElement::drawFrame(Canvas& canvas) {
    if (s_.bordered == 0) return;
    const float w = static_cast<float>(width_), h = static_cast<float>(height_);
    // Two nested outlines, dark outside and light inside. With a width of 100 the outer one runs
    // from x 0 to 99 and the inner from 1 to 98, so both stay within the element.
    strokeRect(canvas, 0, 0, w - 1, h - 1, listColour(0, 50));
    strokeRect(canvas, 1, 1, w - 3, h - 3, listColour(0xFFFFFF, 80));
}

void ListViewElement::paintIconBody(Canvas& canvas) {
    drawFrame(canvas);
    if (s_.lastVisibleItem > 0) {
        // Items count from 1, so a first visible item of 0 is raised to 1.
        for (int i = std::max(s_.firstVisibleItem, 1); i <= s_.lastVisibleItem; ++i) drawIconItem(i, &canvas);
    }
    GdipResetClip(canvas.graphics());
}

void ListViewElement::paintReportBody(Canvas& canvas) {
    drawFrame(canvas);
    if (s_.headerVisible != 0) {
        for (int c = 1; c <= getColumnCount(); ++c) drawHeaderCell(c, &canvas);
    }
    // A header cell can leave its scroll bar clip set. The row painter draws the line under the
    // header before setting its own clip, so a leftover clip would cut that line.
    GdipResetClip(canvas.graphics());
    if (s_.lastVisibleItem > 0 && s_.lastVisibleItem >= s_.firstVisibleItem) {
        for (int row = s_.firstVisibleItem; row <= s_.lastVisibleItem; ++row) {
            if (!validItem(row)) break;
            if (isRowVisible(row) != 0) drawReportRow(row, &canvas);
            const RectF& r = at(row).rect;
            // Tested after drawing: the first row that starts beyond the right or bottom edge ends
            // the loop, as later rows are taken to lie further on.
            if (r.x > static_cast<float>(width_) || r.y > static_cast<float>(height_)) break;
        }
    }
    GdipResetClip(canvas.graphics());
}

int ListViewElement::isRowVisible(int item) const {
    if (items_.empty() || !validItem(item)) return 0;
    const RectF& r = at(item).rect;
    const int L = static_cast<int>(r.x), T = static_cast<int>(r.y);
    const int R = static_cast<int>(r.x + r.w), B = static_cast<int>(r.y + r.h);
    // Any overlap with the free area counts. At a height of 300 the top may be at most 299, or 282
    // with the horizontal scroll bar shown.
    const bool top = s_.hScrollShown != 0 ? T <= height_ - kScrollReserve : T < height_;
    const bool left = s_.vScrollShown != 0 ? L < width_ - kScrollReserve : L < width_;
    // A row that ends exactly at the header's lower edge is hidden.
    const bool bottom = B > (s_.headerVisible != 0 ? s_.headerHeight : s_.marginY);
    return top && left && bottom && R > s_.marginX ? 1 : 0;
}

// ---- Single-piece repaints ------------------------------------------------------------------

bool ListViewElement::beginPiece(Canvas& canvas, const Rect& clip) {
    // A piece asked for while the whole element is drawn (from a hook, say) is drawn by
    // that paint; drawing it now would nest a second canvas on the same buffer.
    if (s_.paintBusy != 0 || s_.layoutBusy != 0) return false;
    // On false no piece was started, so the caller must return without calling endPiece.
    if (!s_.paintDc || !canvas.beginOnDc(s_.paintDc, {}, elementIndex_, hwnd_)) return false;
    pieceClip_ = clip;
    GpGraphics* g = canvas.graphics();
    GdipSetClipRectI(g, clip.left, clip.top, clip.width(), clip.height(), CombineMode::Replace);
    // The clear stays within the clip just set. Without it the translucent fills would blend over
    // the old pixels and grow denser with each repaint.
    GdipGraphicsClear(g, Argb(0));
    GdipResetClip(g);
    GdipSetTextRenderingHint(g, TextRenderingHint::AntiAliasGridFit);
    return true;
}

void ListViewElement::endPiece(Canvas& canvas) {
    // The canvas ends first, so the drawing is complete in the buffer before its area is
    // presented.
    canvas.end();
    presentArea(pieceClip_);
}

// ---- Header ---------------------------------------------------------------------------------

void ListViewElement::repaintHeaderCell(int column) { drawHeaderCell(column, nullptr); }

void ListViewElement::drawHeaderCell(int column, Canvas* ready) {
    if (!isReport() || !validColumn(column)) return;
    const ListViewColumn& col = columns_[static_cast<std::size_t>(column - 1)];
    int L = static_cast<int>(col.headerRect.x), T = static_cast<int>(col.headerRect.y);
    int w = static_cast<int>(col.headerRect.w);
    const int h = static_cast<int>(col.headerRect.h);
    // The part scrolled under the left margin is cut off.
    if (L <= s_.marginX) {
        // The right edge stays in place: with a margin of 2, a cell at -30 that is 100 wide loses
        // 32 and becomes 68 wide at 2, still ending at 70.
        w -= s_.marginX - L;
        L = s_.marginX;
    }
    Canvas own;
    if (!ready) {
        if (!beginPiece(own, {L, T, L + w + 1, T + h + 1})) return;
        // beginPiece left this area transparent, so the list's background must go back under the
        // translucent header colours.
        fillBackground(own, {L, T, L + w + 1, T + h + 1});
    }
    Canvas& canvas = ready ? *ready : own;
    setDrawContext(column, 0, 0, 0, std::string("列索引"));
    GpGraphics* g = canvas.graphics();
    GdipResetClip(g);
    if (s_.vScrollShown != 0 && L + w > width_ - kScrollReserve) {
        // With a width of 400, a cell at 350 that is 80 wide is clipped to 32 pixels and ends at
        // 382, clear of the scroll bar.
        GdipSetClipRectI(g, L, T, width_ - kScrollReserve - L, h, CombineMode::Replace);
    }
    const float x = static_cast<float>(L), y = static_cast<float>(T);
    fillListRect(canvas, x, y, static_cast<float>(w), static_cast<float>(h), listColour(0xFFFFFF, 80));
    // With gradient 1 and an alpha of 200 the cell runs from 100 at the top to 200 at the bottom;
    // otherwise both ends are equal and the fill is even.
    const int topAlpha = s_.headerGradient == 1 ? s_.headerAlpha / 2 : s_.headerAlpha;
    fillRectGradient(canvas, x, y, static_cast<float>(w), static_cast<float>(h), {x, y}, {x, y + static_cast<float>(h)},
                     listColour(s_.headerColour, topAlpha), listColour(s_.headerColour, s_.headerAlpha));
    if (getColumnCount() > 1 && col.headerSeparator != 0) {
        const float sx = static_cast<float>(L + w - 2);
        OwnedBrush shade(newLineBrush({sx, y}, {sx, y + static_cast<float>(h)}, listColour(0, 80),
                                      listColour(0xFFFFFF, 10)));
        OwnedPen pen;
        OwnedPath path;
        // Each object is checked before use, so a failed creation only costs the separator.
        if (shade.get() && GdipCreatePen2(shade.get(), 1.0f, GpUnit::World, pen.out()) == GpStatus::Ok &&
            GdipCreatePath(FillMode::Alternate, path.out()) == GpStatus::Ok) {
            GdipAddPathLine(path.get(), sx, y, sx, static_cast<float>(s_.headerHeight));
            canvas.drawPath(pen.get(), path.get());
        }
    }
    const std::string face = s_.headerFont.face.empty() ? std::string("宋体") : s_.headerFont.face;
    const int size = s_.headerFont.size > 0 ? s_.headerFont.size : 12;
    int imageSide = 0;
    float imageX = 0;
    if (!col.headerImage.empty()) {
        const int textWidth = col.headerText.empty() ? 0 : measureText(col.headerText, face, size, 0);
        GdiImage image;
        imageSide = static_cast<int>(s_.headerHeight * 0.8);
        const float cx = col.headerRect.x;
        switch (col.headerTextAlign) {
            case 0: imageX = static_cast<float>(static_cast<int>(cx + 2)); break;
            // Image and text are centred as one group. In an uncut cell 100 wide with a header
            // height of 30, the image side is 24; a 40-pixel text leaves 34 free, so the image
            // starts 17 in and the text 43 in, ending 17 before the right edge.
            case 1: imageX = static_cast<float>(static_cast<int>(cx + static_cast<float>(w - textWidth - imageSide - 2) / 2)); break;
            case 2: imageX = static_cast<float>(static_cast<int>(cx + static_cast<float>(w - textWidth - imageSide - 2))); break;
            default: imageX = 0; break;
        }
        const float imageY =
            static_cast<float>(static_cast<int>(col.headerRect.y + static_cast<float>(s_.headerHeight - imageSide) / 2));
        // An image that fails to load is not drawn, but the text still leaves room for it.
        if (image.loadFromBytes(col.headerImage) == 0) {
            canvas.drawImageScaled(image.handle(), imageX, imageY, static_cast<float>(imageSide),
                                   static_cast<float>(imageSide));
        }
    }
    if (!col.headerText.empty()) {
        const bool withImage = !col.headerImage.empty();
        // Beside an image the text is left-aligned, because the image's position already includes
        // the column's alignment.
        OwnedFormat format(newStringFormat(0, withImage ? 0 : col.headerTextAlign, 1));
        const RectF box = withImage ? RectF{imageX + static_cast<float>(imageSide) + 2, col.headerRect.y,
                                            col.headerRect.w - static_cast<float>(imageSide),
                                            static_cast<float>(s_.headerHeight)}
                                    : RectF{col.headerRect.x, col.headerRect.y, col.headerRect.w,
                                            static_cast<float>(s_.headerHeight)};
        ListText font;
        font.face = face;
        font.size = size;
        font.style = s_.headerFont.style;
        font.colour = s_.headerFont.colour;
        drawListText(canvas, col.headerText, box, font, format.get());
    }
    setDrawContext();
    // A caller's canvas stays open, and presenting is then the caller's business.
    if (!ready) endPiece(own);
}

}  // namespace sonivex
