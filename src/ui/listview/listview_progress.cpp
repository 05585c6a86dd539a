// Progress cells: a bar inside a report cell with a position against a maximum. A cell
// becomes one when styled and stops being one when removed; its values stay between. A
// position change repaints that one cell alone, so a timer moving a bar many times a
// second costs one small cell each time, not the view.
#include <algorithm>

#include "ui/core/ItemLock.h"
#include "ui/listview/ListViewElement.h"

namespace sonivex {

using namespace platform;

// Bar settings live in the ProgressCellState that holder finds for a row and column, and
// layoutProgressBar turns them and the cell's rectangle into the bar's rectangle. Styling fills
// the state, marks it visible and then lays it out. Setting the position or removing the bar
// redraws one cell by default, by way of repaintCell and the report row painter. A missing column
// means column 1, and a cell without a holder yields 0 or null.
ProgressCellState* ListViewElement::progressOf(int item, std::optional<int> column) {
    const CellHolder h = holder(item, column.value_or(1));
    return h ? h.progress : nullptr;
}

void ListViewElement::layoutProgressBar(int item, std::optional<int> column) {
    // Zero and negative columns count as column 1 too; the optional is read directly only when it
    // holds 2 or more.
    const int c = column.value_or(1) < 2 ? 1 : *column;
    const CellHolder h = holder(item, c);
    if (!h) return;
    ProgressCellState& p = *h.progress;
    // Column 1's record spans the whole row; its bar belongs inside the first column.
    const Rect box = cellRectangle(item, c);
    const int X = box.left, Y = box.top, W = box.width(), H = box.height();
    // For a cell at 100 that is 80 wide and a bar of 60, alignment 1 gives 103, 2 gives 117 and
    // any other value centres it at 110. The same rule serves both directions.
    auto start = [](int align, int origin, int size, int bar) {
        if (align == 1) return origin + 3;
        if (align == 2) return origin + size - bar - 3;
        return static_cast<int>(origin + (size - bar) / 2.0);
    };
    Rect bar;
    bar.left = start(p.barAlignX, X, W, p.barWidth);
    bar.top = start(p.barAlignY, Y, H, p.barHeight);
    bar.right = bar.left + p.barWidth;
    bar.bottom = bar.top + p.barHeight;
    // A row not laid out yet takes its bar's horizontal extent from row 1.
    if (bar.right - bar.left <= 0 && getItemCount() >= 2 && item != 1) {
        if (const CellHolder first = holder(1, c)) {
            bar.left = first.progress->barRect.left;
            bar.right = first.progress->barRect.right;
        }
    }
    // A bar placed by its own alignment starts exactly at X + 3 and passes. Only an extent
    // borrowed from row 1 can fall outside, and it is then moved into this cell with its width
    // kept.
    if (c >= 2 && p.barAlignX == 1 && (bar.left < X || bar.left > X + 3)) {
        const int w = bar.width();
        bar.left = X + 3;
        bar.right = bar.left + w;
    }
    p.barRect = bar;
}

int ListViewElement::setProgressCellStyle(int item, std::optional<int> column, const ProgressStyleArgs& args) {
    if (!isReport()) return 0;
    const int c = column.value_or(1);
    const CellHolder h = holder(item, c);
    // A cell that already shows a bar is refused, so it must be removed before it can be styled
    // again.
    if (!h || h.progress->visible != 0) return 0;
    ProgressCellState& p = *h.progress;
    p.maximum = args.maximum.value_or(100);
    p.position = args.position.value_or(0);
    p.showText = args.showText.value_or(0);
    p.barAlignX = args.barAlignX;
    p.barAlignY = args.barAlignY;
    // The default leaves 3 pixels on each side, matching the alignment offsets: a 120-pixel cell
    // gets a 114-pixel bar.
    p.barWidth = args.width.value_or(cellRectangle(item, c).width() - 6);
    p.barHeight = args.height.value_or(15);
    p.troughColour = 0;
    p.troughAlpha = 50;
    p.barColour = 0xDDCA22;
    p.barAlpha = 200;
    p.squareBar = args.squareBar;
    p.noBorder = args.noBorder;
    p.visible = 1;
    // Must follow the assignments above, since it reads the alignments and sizes.
    layoutProgressBar(item, c);
    return 1;
}

void ListViewElement::repaintCell(int item, int column) {
    ItemLock* lock = getLock();
    // If the lock is not obtained the repaint is dropped, while the values already stored remain.
    if (tryEnterLock(lock) == 0) return;
    // rowClip cuts the row to this rectangle. It must be reset afterwards, or later row drawings
    // would be confined to this cell.
    rowAreaLimit_ = cellRectangle(item, column);
    drawReportRow(item, nullptr, false, true);
    rowAreaLimit_.reset();
    leaveLock(lock);
}

int ListViewElement::removeProgressCell(int item, std::optional<int> column, std::optional<int> repaint) {
    ProgressCellState* p = progressOf(item, column);
    if (!p) return 0;
    p->visible = 0;
    if (repaint.value_or(1) == 1) repaintCell(item, column.value_or(1));
    return 1;
}

int ListViewElement::setProgressPosition(int item, std::optional<int> column, int position, std::optional<int> repaint) {
    ProgressCellState* p = progressOf(item, column);
    if (!p) return 0;
    // Only the upper end is limited: 120 of 100 is stored as 100.
    p->position = std::min(position, p->maximum);
    if (repaint.value_or(1) == 1) repaintCell(item, column.value_or(1));
    return 1;
}

int ListViewElement::getProgressPosition(int item, std::optional<int> column) const {
    const CellHolder h = holder(item, column.value_or(1));
    // A result of 0 can mean an empty bar or no such cell.
    return h ? h.progress->position : 0;
}

int ListViewElement::getProgressMaximum(int item, std::optional<int> column) const {
    const CellHolder h = holder(item, column.value_or(1));
    return h ? h.progress->maximum : 0;
}

int ListViewElement::setProgressMaximum(int item, std::optional<int> column, int maximum) {
    ProgressCellState* p = progressOf(item, column);
    if (!p) return 0;
    p->maximum = maximum;
    return 1;
}

int ListViewElement::setProgressColours(int item, std::optional<int> column, const ProgressColours& colours) {
    ProgressCellState* p = progressOf(item, column);
    if (!p) return 0;
    // Fields left empty keep their present values.
    if (colours.textColour) p->textColour = *colours.textColour;
    if (colours.barColour) p->barColour = *colours.barColour;
    if (colours.barAlpha) p->barAlpha = *colours.barAlpha;
    if (colours.barAlignX) p->barAlignX = *colours.barAlignX;
    if (colours.barAlignY) p->barAlignY = *colours.barAlignY;
    // Goes through the view's general repaint instead of repaintCell, and any non-zero value asks
    // for it, where the position setter wants exactly 1.
    if (colours.repaint.value_or(1) != 0) repaintIfNoPendingUpdate();
    return 1;
}

}  // namespace sonivex
