// One report row: the cell backgrounds and background images, the hot or selected look,
// the icons, texts and second texts of every column, and the grid. The painter draws only
// inside the row's visible part (clear of the frame, the header and the scroll bars), and
// stores the boxes it measured for the texts, which the hit tests and docked buttons use.
#include <cmath>

#include "platform/gdiplus/gdiplus.h"
#include "ui/controls/scroll_gdip.h"
#include "ui/draw/Canvas.h"
#include "ui/draw/TextMeasure.h"
#include "ui/listview/ListViewElement.h"
#include "ui/listview/listview_paint_tools.h"

namespace sonivex {

using namespace platform;

namespace {

// A row is built in layers on one canvas: backgrounds, the hot or selected look, the contents
// column by column, then the grid. drawReportRow sets the order and the clip, which rowClip
// computes, and either uses the caller's canvas or opens a piece of its own. Column 1 lives in the
// row record and the further columns in its cells, but both pass through drawColumnTexts, whose
// measured boxes are written back to the row or cell. A busy flag stops one row drawing from
// starting inside another.
constexpr std::uint32_t kNoWrap = 0x1000;
// Both values are GDI+ string format flags. This one lays out whole lines only, so a second text
// is not cut through the middle of a line.
constexpr std::uint32_t kLineLimit = 0x2000;

// Rounds towards zero, so -3.7 becomes -3, not -4. Row edges go through it both here and in the
// clip, which keeps the two on the same pixels.
int truncate(float value) { return static_cast<int>(value); }

// A background image in one of its modes: 1 right-aligned, 2 centred, 3 stretched,
// 4 tiled, other at its own size in the top-left corner. `drop` moves the image down
// (one pixel for the first column), `anchorTiles` starts the tiles at the area.
void drawBackImage(Canvas& canvas, const std::string& bytes, int mode, const RectF& area, float drop, bool anchorTiles,
                   const std::array<float, 4>& m) {
    GdiImage image;
    // A missing or unreadable image draws nothing, leaving the background colour to show.
    if (bytes.empty() || image.loadFromBytes(bytes) != 0) return;
    const float iw = static_cast<float>(image.width()), ih = static_cast<float>(image.height());
    // The first two margins shift the image and the last two are added to its size.
    const float x = area.x + m[0], y = area.y + m[1];
    switch (mode) {
        case 4: {
            GpTexture* texture = nullptr;
            if (GdipCreateTexture(image.handle(), WrapMode::Tile, &texture) != GpStatus::Ok) return;
            // A texture otherwise tiles from the canvas origin. Anchored tiles move with their
            // area; unanchored ones keep one common pattern across neighbouring areas.
            if (anchorTiles) GdipTranslateTextureTransform(texture, x, y + drop, MatrixOrder::Prepend);
            canvas.fillRectangle(texture, x, y + drop, area.w + m[2], area.h + m[3]);
            // The texture is a raw handle, so it must be deleted here; no return may come between
            // its creation and this line.
            GdipDeleteBrush(texture);
            break;
        }
        case 3: canvas.drawImageScaled(image.handle(), x, y + drop, area.w + m[2], area.h + m[3]); break;
        case 2:
            // Half the spare room goes to each side: an image 50 wide in an area of 200 starts 75
            // in, before margins. The drop is not applied in this mode.
            canvas.drawImageScaled(image.handle(), area.x + (area.w - iw) / 2 + m[0], area.y + (area.h - ih) / 2 + m[1],
                                   iw + m[2], ih + m[3]);
            break;
        case 1: canvas.drawImageScaled(image.handle(), area.x + area.w - iw + m[0], y + drop, iw + m[2], ih + m[3]); break;
        default: canvas.drawImageScaled(image.handle(), x, y + drop, iw + m[2], ih + m[3]); break;
    }
}

// The icon's size fitted to a cell: a square icon shrinks on both sides, another only
// on the side that is too large.
void fitIcon(float& iw, float& ih, float maxHeight, float maxWidth, float widthLimit) {
    if (iw == ih) {
        // With a height limit of 20 and ample width, a 32 by 32 icon becomes 20 by 20, while a 48
        // by 32 icon becomes 48 by 20. The width test then sees the side as already reduced.
        if (ih >= maxHeight) iw = ih = std::trunc(maxHeight);
        if (iw >= widthLimit) iw = ih = std::trunc(maxWidth);
    } else {
        if (ih >= maxHeight) ih = std::trunc(maxHeight);
        if (iw >= widthLimit) iw = std::trunc(maxWidth);
    }
}

float iconTop(int verticalAlign, float top, float height, float ih) {
    // For a row at 50 that is 24 high and an icon of 16, alignment 1 gives 54, 0 gives 52 and any
    // other value 56.
    if (verticalAlign == 1) return top + (height - ih) / 2;
    if (verticalAlign == 0) return top + 2;
    return top + height - ih - 2;
}

}  // namespace

Rect ListViewElement::rowClip(int item) const {
    const RectF& r = at(item).rect;
    Rect v{truncate(r.x), truncate(r.y), truncate(r.x + r.w), truncate(r.y + r.h)};
    if (s_.bordered != 0) {
        // Keeps the row's drawing off the frame, which is not redrawn with a single row.
        if (v.left <= s_.marginX) v.left = s_.marginX + 1;
    } else if (v.left < 0) {
        v.left = 0;
    }
    auto farEdge = [this](int edge, int size, int scrollShown) {
        // For a width of 400 and no inset the limit is 382 beside a scroll bar, 398 inside a frame
        // and 400 with neither. The inset counts only in the first two cases.
        const int limit = scrollShown != 0 ? size - kScrollReserve - s_.contentInset
                          : s_.bordered != 0 ? size - 2 - s_.contentInset
                                             : size;
        return std::min(edge, limit);
    };
    v.right = farEdge(v.right, width_, s_.vScrollShown);
    v.bottom = farEdge(v.bottom, height_, s_.hScrollShown);
    if (s_.headerVisible != 0) {
        // A row partly scrolled under the header starts below it: with a header of 30 and a margin
        // of 2, at 33.
        if (v.top <= s_.headerHeight) v.top = s_.marginY + s_.headerHeight + 1;
    } else if (v.top <= s_.marginY) {
        v.top = s_.bordered != 0 ? s_.marginY + 1 : 0;
    }
    if (rowAreaLimit_) {
        // Intersects the row with the single cell that repaintCell asked for.
        v = {std::max(v.left, rowAreaLimit_->left), std::max(v.top, rowAreaLimit_->top),
             std::min(v.right, rowAreaLimit_->right), std::min(v.bottom, rowAreaLimit_->bottom)};
        // Without an overlap the edges would cross; the rectangle collapses to an empty one
        // instead of getting a negative size.
        if (v.right < v.left) v.right = v.left;
        if (v.bottom < v.top) v.bottom = v.top;
    }
    return v;
}

void ListViewElement::drawReportRow(int item, Canvas* ready, bool skipIfPending, bool presentWhenDone) {
    // A pending update is left to draw the row, which saves drawing it twice.
    if (skipIfPending && hasUpdateRegion() != 0) return;
    if (!validItem(item) || isRowVisible(item) == 0 || s_.rowPaintBusy != 0) return;
    // Both exits below must clear this flag, or no row would be drawn again.
    s_.rowPaintBusy = 1;
    setDrawContext(item, {}, {}, {}, std::string("表项索引"));
    const Rect v = rowClip(item);
    Canvas own;
    if (!ready) {
        if (!beginPiece(own, v)) {
            s_.rowPaintBusy = 0;
            setDrawContext();
            return;
        }
        // The piece was cleared to transparent, so the list's background has to be restored
        // beneath the row.
        fillBackground(own, v);
    }
    Canvas& canvas = ready ? *ready : own;
    GpGraphics* g = canvas.graphics();
    ListViewItem& row = at(item);
    const float L = static_cast<float>(truncate(row.rect.x)), T = static_cast<float>(truncate(row.rect.y));
    const float W = static_cast<float>(truncate(row.rect.w)), H = static_cast<float>(truncate(row.rect.h));
    // This line lies outside the row's clip, so it is drawn before that clip is set. It is left
    // out of a single-row piece, which covers only the row's visible part.
    if (ready && s_.headerHeight > 0 && (s_.gridLines == 1 || s_.gridLines == 3)) {
        OwnedPen pen(newPen(ColorRef(static_cast<std::uint32_t>(s_.gridColour) & 0xFFFFFFu), kGridAlpha));
        if (pen.get()) canvas.drawLine(pen.get(), L, static_cast<float>(s_.headerHeight), L + W - 2,
                                       static_cast<float>(s_.headerHeight));
    }
    // Replaces the clip instead of intersecting, so that a narrower clip left by one step does not
    // carry into the next.
    auto clipToRow = [&] { GdipSetClipRectI(g, v.left, v.top, v.width(), v.height(), CombineMode::Replace); };
    clipToRow();

    // The order matters: the look is translucent and tints the backgrounds, and the contents must
    // lie above both.
    drawRowBackgrounds(canvas, item, v);
    drawRowLook(canvas, item);
    clipToRow();
    drawRowContent(canvas, item, v);

    if (s_.gridLines >= 1 && s_.gridLines <= 3) {
        OwnedPen pen(newPen(ColorRef(static_cast<std::uint32_t>(s_.gridColour) & 0xFFFFFFu), kGridAlpha));
        // Value 1 draws the horizontal line, 2 the vertical ones and 3 both. The horizontal line
        // takes the row's last pixel line.
        if (pen.get() && s_.gridLines != 2) canvas.drawLine(pen.get(), L, T + H - 1, L + W - 2, T + H - 1);
        if (pen.get() && s_.gridLines != 1 && getColumnCount() > 1) {
            for (const ListViewColumn& c : columns_) {
                // Two pixels inside the column's right edge, the same offset the header separator
                // uses, so the lines meet.
                const float x = c.headerRect.x + c.headerRect.w - 2;
                canvas.drawLine(pen.get(), x, T, x, T + H - 1);
            }
        }
    }
    s_.rowPaintBusy = 0;
    setDrawContext();
    if (!ready) {
        if (presentWhenDone) {
            endPiece(own);
        } else {
            // The row is now in the buffer but not presented.
            canvas.end();
        }
    }
}

// The icons, texts, buttons and progress bars of every column, each piece within the row.
void ListViewElement::drawRowContent(Canvas& canvas, int item, const Rect& v) {
    const ListViewItem& row = at(item);
    GpGraphics* g = canvas.graphics();
    auto clipToRow = [&] { GdipSetClipRectI(g, v.left, v.top, v.width(), v.height(), CombineMode::Replace); };
    drawFirstColumn(canvas, item);
    clipToRow();
    // Column 1 draws its progress bar under its buttons; further cells draw it over them.
    drawProgressCell(item, {}, canvas);
    clipToRow();
    // Buttons are numbered from 1 and receive the row's clip to stay within it.
    for (int k = 1; k <= static_cast<int>(row.buttons.size()); ++k) drawItemButton(item, k, canvas, v);
    clipToRow();
    if (getColumnCount() <= 1) return;
    // Column 1 is not among the cells: cells[0] belongs to the second column, so cell j pairs with
    // columns_[j].
    for (std::size_t j = 1; j <= row.cells.size(); ++j) {
        const int cell = static_cast<int>(j);
        drawCellContent(canvas, item, cell);
        clipToRow();
        for (int b = 1; b <= static_cast<int>(row.cells[j - 1].buttons.size()); ++b) drawCellButton(cell, item, b, canvas, v);
        drawProgressCell(item, cell, canvas);
        clipToRow();
    }
}

void ListViewElement::drawRowBackgrounds(Canvas& canvas, int item, const Rect& v) {
    ListViewItem& row = at(item);
    const float L = static_cast<float>(truncate(row.rect.x)), T = static_cast<float>(truncate(row.rect.y));
    const float H = static_cast<float>(truncate(row.rect.h));
    const float c1w = static_cast<float>(columns_.empty() ? 0 : columns_[0].width);
    const std::int32_t firstColumnBack = columns_.empty() ? kNoColour : columns_[0].backColour;
    // Negative means no colour, while 0 is a valid black. The row's own colour comes before the
    // column's, and each brings its own alpha.
    if (row.backColour >= 0 || firstColumnBack >= 0) {
        const Argb fill = row.backColour >= 0 ? listColour(row.backColour, row.backAlpha & 0xFF)
                                              : listColour(firstColumnBack, s_.cellBackAlpha & 0xFF);
        if (s_.bordered != 0) {
            // Both variants end 2 pixels before the column's right edge: for a width of 100 the
            // fill spans 2 to 98 with a frame and 0 to 98 without, leaving the vertical grid line
            // uncovered.
            fillListRect(canvas, L + 2, T, c1w - 4, H, fill);
        } else {
            fillListRect(canvas, L, T, c1w - 2, H, fill);
        }
    }
    GpGraphics* g = canvas.graphics();
    const auto& m = s_.imageMargins;
    if (!row.backImage.empty()) {
        // Intersecting keeps the image inside the row's visible part as well as its own area; the
        // row's clip is then put back for the cells.
        GdipSetClipRect(g, L + m[0], T + m[1], c1w - 2 + m[2], H + m[3], CombineMode::Intersect);
        drawBackImage(canvas, row.backImage, row.backImageMode, {L, T, c1w - 2, H}, 1, true, m);
        GdipSetClipRectI(g, v.left, v.top, v.width(), v.height(), CombineMode::Replace);
    }
    // Stops at the shorter of the two lists, so cells beyond the last column are not touched.
    for (std::size_t j = 1; j <= row.cells.size() && j < columns_.size(); ++j) {
        const ListViewCell& cell = row.cells[j - 1];
        setDrawContext(item, static_cast<int>(j), {}, {}, std::string("表项索引|列索引"));
        const float cx = static_cast<float>(truncate(cell.rect.x)), cy = static_cast<float>(truncate(cell.rect.y));
        const float cw = static_cast<float>(truncate(cell.rect.w)), ch = static_cast<float>(truncate(cell.rect.h));
        const std::int32_t columnBack = columns_[j].backColour;
        if (cell.backColour >= 0 || columnBack >= 0) {
            // Fill and image both start 2 pixels left of the cell's rectangle and so line up: a
            // cell at 100 that is 80 wide is filled from 98 to 178.
            fillListRect(canvas, cx - 2, cy, cw, ch,
                         cell.backColour >= 0 ? listColour(cell.backColour, cell.backAlpha & 0xFF)
                                              : listColour(columnBack, s_.cellBackAlpha & 0xFF));
        }
        if (!cell.backImage.empty()) {
            GdipSetClipRect(g, cx - 2 + m[0], cy + m[1], cw + m[2], ch + m[3], CombineMode::Replace);
            drawBackImage(canvas, cell.backImage, cell.backImageMode, {cx - 2, cy, cw, ch}, 0, false, m);
            GdipSetClipRectI(g, v.left, v.top, v.width(), v.height(), CombineMode::Replace);
        }
    }
}

void ListViewElement::drawRowLook(Canvas& canvas, int item) {
    const ListViewItem& row = at(item);
    setDrawContext(item, s_.hotColumn, {}, {}, std::string("表项索引|热点列索引"));
    // Selection wins over hot, so a selected row under the pointer keeps the selected look.
    const bool hot = row.hot != 0 && row.selected == 0 && s_.hotTracking != 0;
    if (!hot && row.selected == 0) return;
    const float L = static_cast<float>(truncate(row.rect.x)), T = static_cast<float>(truncate(row.rect.y));
    const float W = static_cast<float>(truncate(row.rect.w)), H = static_cast<float>(truncate(row.rect.h));
    float x = L, w = W;
    // With whole-row highlighting off, the look shrinks to the hot column, for a selected row as
    // well. Without a valid hot column it covers the whole row.
    if (s_.hotWholeRow == 0 && validColumn(s_.hotColumn)) {
        const RectF& header = columns_[static_cast<std::size_t>(s_.hotColumn - 1)].headerRect;
        x = header.x;
        w = header.w;
    }
    const bool gridded = s_.gridLines == 1 || s_.gridLines == 3;
    // With horizontal grid lines the shape starts a pixel higher, over the line of the row above.
    // For a row at 50 that is 24 high it spans 49 to 73, otherwise 50 to 73.
    const RectF shapeRect = gridded ? RectF{x + 1, T - 1, w - 3, H} : RectF{x + 1, T, w - 3, H - 1};
    OwnedPath shape;
    if (GdipCreatePath(FillMode::Alternate, shape.out()) != GpStatus::Ok) return;
    if (s_.plainHighlight == 0) {
        addRoundRectPathF(shape.get(), shapeRect.x, shapeRect.y, shapeRect.w, shapeRect.h, kLookCorner);
    } else {
        GdipAddPathRectangle(shape.get(), shapeRect.x, shapeRect.y, shapeRect.w, shapeRect.h);
    }
    const std::int32_t colour = hot ? s_.hotColour : s_.selectColour;
    const int alpha = hot ? s_.hotAlpha : s_.selectAlpha;
    // The white layer lightens the background under the colour. A hot row needs gloss for it; a
    // selected row needs only a non-zero alpha.
    const bool underlay = hot ? (s_.hotAlpha != 0 && s_.gloss == 1) : s_.selectAlpha != 0;
    if (underlay) fillPathSolid(canvas, shape.get(), listColour(0xFFFFFF, 80));
    const bool shaded = s_.plainHighlight == 0 && s_.gloss == 1;
    // Shading thins the top edge: from an alpha of 100, a hot row starts at 30 and a selected one
    // at 50, both reaching 100 at the bottom.
    const int topAlpha = shaded ? static_cast<int>(alpha * (hot ? 0.3 : 0.5)) : alpha;
    fillPathGradient(canvas, shape.get(), {x, T - 1}, {x, T + H - 2}, listColour(colour, topAlpha),
                     listColour(colour, alpha));
    if (s_.plainHighlight == 0) strokePath(canvas, shape.get(), listColour(colour, alpha + 20));
}

ListText ListViewElement::rowTextFont(const ListViewCell& fields, int column, bool selected) const {
    const std::int32_t columnColour = validColumn(column) ? columns_[static_cast<std::size_t>(column - 1)].textColour : kNoColour;
    // The glow drawer keeps the row's own colour; plain selected text takes the accent.
    std::int32_t colour = 0;
    // The first colour that is set wins: the override, then the cell's own, then the column's.
    // With none set the text is black.
    if (s_.textColourOverride != kNoColour) {
        colour = s_.textColourOverride;
    } else if (fields.textColour >= 0) {
        colour = fields.textColour;
    } else if (columnColour >= 0) {
        colour = columnColour;
    }
    return listTextOf(fields, selected && fields.textEffect == 0 ? s_.accentColour : colour);
}

// The fields of column 1 as a cell, so one text routine serves every column.
static ListViewCell firstColumnFields(const ListViewItem& row) {
    ListViewCell fields;
    // This is the whole row's rectangle, not the column's. drawColumnTexts reads only its top and
    // height and gets the horizontal extent as arguments.
    fields.rect = row.rect;
    fields.text = row.text;
    fields.subText = row.subText;
    fields.subTextColour = row.subTextColour;
    fields.textColour = row.textColour;
    fields.fontName = row.fontName;
    fields.fontSize = row.fontSize;
    fields.fontStyle = row.fontStyle;
    fields.textEffect = row.textEffect;
    fields.effectColour = row.effectColour;
    fields.subTextFont = row.subTextFont;
    return fields;
}

void ListViewElement::drawFirstColumn(Canvas& canvas, int item) {
    ListViewItem& row = at(item);
    // Cleared first, so a row whose icon was removed or fails to load keeps no old icon box.
    row.iconRect = {};
    setDrawContext(item, {}, {}, {}, std::string("表项索引"));
    const float L = static_cast<float>(truncate(row.rect.x)), T = static_cast<float>(truncate(row.rect.y));
    const float H = static_cast<float>(truncate(row.rect.h));
    const float c1w = static_cast<float>(columns_.empty() ? 0 : columns_[0].width);
    float iw = 0;
    if (!row.icon.empty()) {
        GdiImage image;
        if (image.loadFromBytes(row.icon) == 0) {
            // Stays 0 if the image fails to load, and the text then starts at the column's left.
            iw = static_cast<float>(image.width());
            float ih = static_cast<float>(image.height());
            fitIcon(iw, ih, H - 4, c1w - 4, c1w);
            const float y = iconTop(s_.iconVerticalAlign, T, H, ih);
            // An icon without text is centred in the column; beside text it sits 3 pixels in.
            const float x = row.text.empty() ? L + (c1w - iw) / 2 : L + 3;
            row.iconRect = {truncate(x), truncate(y), truncate(x + iw), truncate(y + ih)};
            const auto& m = s_.imageMargins;
            canvas.drawImageScaled(image.handle(), x + m[0], y + m[1], iw + m[2], ih + m[3]);
        }
    }
    // A second text is drawn only together with a main text. The stored text boxes keep their
    // earlier values on this return.
    if (row.text.empty()) return;
    const ListViewCell fields = firstColumnFields(row);
    // The two docked button widths push the main and the second text to the right independently.
    const TextBoxes boxes = drawColumnTexts(canvas, fields, 1, row.selected != 0, L + iw, c1w - iw,
                                            dockedButton3Width(item), dockedButton5Width(item), T + 3, H - 4, true);
    row.textRect = boxes.text;
    row.subTextRect = boxes.subText;
}

void ListViewElement::drawCellContent(Canvas& canvas, int item, int j) {
    ListViewItem& row = at(item);
    ListViewCell& cell = row.cells[static_cast<std::size_t>(j - 1)];
    setDrawContext(item, j, {}, {}, std::string("表项索引|列索引"));
    const float cx = static_cast<float>(truncate(cell.rect.x)), cy = static_cast<float>(truncate(cell.rect.y));
    const float cw = static_cast<float>(truncate(cell.rect.w)), ch = static_cast<float>(truncate(cell.rect.h));
    // A column narrowed to nothing hides what its cells hold (an unbounded text box would
    // draw the text over the columns to its right).
    if (cw <= 0) return;
    float iw = 0;
    if (!cell.icon.empty()) {
        GdiImage image;
        if (image.loadFromBytes(cell.icon) == 0) {
            iw = static_cast<float>(image.width());
            float ih = static_cast<float>(image.height());
            // Size and limit are the same here, so an icon as wide as the cell less 4 counts as
            // too wide.
            fitIcon(iw, ih, ch - 4, cw - 4, cw - 4);
            const float x = cell.text.empty() ? cx + (cell.rect.w - iw) / 2 : cx + 2;
            const float y = iconTop(s_.iconVerticalAlign, cy, ch, ih);
            const auto& m = s_.imageMargins;
            canvas.drawImageScaled(image.handle(), x + m[0], y + m[1], iw + m[2], ih + m[3]);
        }
    }
    if (cell.text.empty()) return;
    const TextBoxes boxes =
        drawColumnTexts(canvas, cell, j + 1, row.selected != 0, cx + iw, cw - iw, dockedButton3Width(item, j),
                        dockedButton5Width(item, j), cy + 2, ch - 2, false);
    cell.textRect = boxes.text;
    cell.subTextRect = boxes.subText;
}

// The main text, and under it the second text, of one column. `left` is where the icon
// ends (the column's left plus the icon width), `room` the column width less the icon.
ListViewElement::TextBoxes ListViewElement::drawColumnTexts(Canvas& canvas, const ListViewCell& fields, int column,
                                                            bool selected, float left, float room, int docked3,
                                                            int docked5, float top, float height, bool firstColumn) {
    TextBoxes out;
    const float rowHeight = static_cast<float>(truncate(fields.rect.h));
    const float rowTop = static_cast<float>(truncate(fields.rect.y));
    // What the docked button takes on the left is also taken from the width, so the right edge
    // holds: left 20, room 100 and a button of 16 give x 38 and width 82, ending at 120.
    RectF box{left + static_cast<float>(docked3) + 2, top, room - 2 - static_cast<float>(docked3), height};
    if (!fields.subText.empty()) {
        const std::string subFace = firstColumn ? std::string("宋体") : fields.subTextFont.face;
        const int subSize = firstColumn ? 12 : fields.subTextFont.size;
        // The second text may use the row's height less the main font size and 4 pixels of
        // spacing.
        const TextSize measured = measureTextInRect(fields.subText, subFace.empty() ? "宋体" : subFace,
                                                    subSize > 0 ? subSize : 12, 0, truncate(box.w),
                                                    truncate(rowHeight - static_cast<float>(fields.fontSize) - 4));
        const float mh = static_cast<float>(measured.height);
        const float fs = static_cast<float>(fields.fontSize);
        if (s_.iconVerticalAlign == 1) {
            // Both texts are placed as one block. In a row of 50 with a second text of 14 and a
            // font size of 12, 20 pixels are spare: centring puts the box at 12 and bottom
            // alignment at 20. Top alignment keeps the given top.
            box.y = rowTop + static_cast<float>(truncate((rowHeight - mh - fs - 4) / 2)) + 2;
        } else if (s_.iconVerticalAlign == 2) {
            box.y = rowTop + rowHeight - mh - fs - 4;
        }
        box.h = fs + 4;
    }
    const auto& n = s_.textMargins;
    const RectF textBox{box.x + n[0], box.y + n[1], box.w + n[2], box.h + n[3]};
    // With a second text the main one goes to the bottom of its shortened box, directly above the
    // second. Otherwise it follows the icon's vertical alignment.
    const int lineAlign = !fields.subText.empty() ? 2 : s_.iconVerticalAlign == 1 ? 1 : s_.iconVerticalAlign == 0 ? 0 : 2;
    const int align = validColumn(column) ? columns_[static_cast<std::size_t>(column - 1)].textAlign : 0;
    OwnedFormat format(newStringFormat(static_cast<int>(kNoWrap), align, lineAlign, true));
    const ListText font = rowTextFont(fields, column, selected);
    drawListText(canvas, fields.text, textBox, font, format.get());
    // Measured with the same box, font and format as the drawing, so the result matches what is
    // visible; the second text is placed from it.
    out.text = measureListText(canvas, fields.text, textBox, font, format.get());
    if (fields.subText.empty()) return out;

    // Starts 2 pixels below the measured main text. Further columns pass a height already reduced
    // by 2, which is added back here: for a row of 50 and a main box of 16 either branch gives 30.
    const RectF subBox{left + static_cast<float>(docked5) + 2, out.text.y + out.text.h + 2,
                       room - 2 - static_cast<float>(docked5), (firstColumn ? rowHeight : height + 2) - box.h - 4};
    // Style and glow keep their defaults, so the second text is drawn plain even under a glowing
    // main text.
    ListText subFont;
    subFont.face = fields.subTextFont.face;
    subFont.size = fields.subTextFont.size;
    // A font colour of 0 counts as not set and falls back to the separate second text colour.
    subFont.colour = fields.subTextFont.colour != 0 ? fields.subTextFont.colour : fields.subTextColour;
    OwnedFormat subFormat(newStringFormat(firstColumn ? 0 : static_cast<int>(kLineLimit), 0, 0, true));
    drawListText(canvas, fields.subText, subBox, subFont, subFormat.get());
    out.subText = measureListText(canvas, fields.subText, subBox, subFont, subFormat.get());
    return out;
}

void ListViewElement::repaintRow(int item) {
    if (isReport()) {
        // Drawn even when an update is pending, and presented at once.
        drawReportRow(item, nullptr, false, true);
    } else {
        drawIconItem(item, nullptr);
    }
}

}  // namespace sonivex
