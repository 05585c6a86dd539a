// In-place editing of a report cell with the element's own text box, and the small
// getters and setters the painters, the layout and the program use. The editor exists
// only while an edit is open; it never commits by itself: the caller's key and
// focus-loss handlers (or a scroll, when asked) call commitCellEdit.
#include <numeric>

#include "ui/core/Events.h"
#include "ui/listview/ListViewElement.h"

namespace sonivex {

using namespace platform;

// Opens the editor over one cell and records the item, column and original text that
// commitCellEdit later reads. Outside report mode, or when the cell does not exist, it returns
// without opening anything and without telling the caller.
void ListViewElement::beginCellEdit(const CellEditArgs& args) {
    if (!isReport()) return;
    // A second edit while one is open would leave the open editor in place with its text
    // and commit that text into the new cell: the open edit goes to its own cell first.
    if (editBox_->isCreated() == 1) commitCellEdit();
    // A 0 for column or item means the current one. This is looked up after the earlier edit was
    // committed, so it reflects whatever that commit changed.
    const int column = args.column != 0 ? args.column : getCurrentColumn(0);
    const int item = args.item != 0 ? args.item : getCurrentItem(0);
    const CellHolder h = holder(item, column);
    // An edit that was open has already been committed and closed by the time this check fails.
    if (!h) return;
    s_.editItem = item;
    s_.editColumn = column;
    s_.editCommitOnScroll = args.commitOnScroll;
    const Rect r = cellRectangle(item, column);
    s_.editOriginalText = *h.text;

    TextBoxCreateArgs box;
    box.parentIndex = elementIndex_;
    // The box starts 1 left of the cell and takes the column's width and the plain row height.
    // cellEditRect computes the same placement, so a change here belongs there too.
    box.left = r.left - 1;
    box.top = r.top;
    box.width = getColumnWidth(column);
    box.height = s_.rowHeight;
    box.text = s_.editOriginalText;
    box.backColour = args.backColour.value_or(0xFFFFFF);
    box.backAlpha = args.backAlpha;
    box.borderShown = args.borderShown.value_or(1);
    box.inputMode = 0;
    box.alignment = args.alignment;
    editBox_->create(s_.hostWindow, box);
    // The handlers go on after the box exists and before it gets the focus, so its first key press
    // or loss of focus already reaches them. A 0 leaves the box without that handler.
    if (args.keyDownHandler != 0) editBox_->setKeyDownHandler(args.keyDownHandler);
    if (args.focusLossHandler != 0) editBox_->setKillFocusHandler(args.focusLossHandler);
    editBox_->setFocus();
    editBox_->redraw();
}

// Does nothing when no editor is open, so a key handler and a focus-loss handler may both call it.
// Unchanged text is not written, but the editor closes all the same.
void ListViewElement::commitCellEdit() {
    if (editBox_->isCreated() != 1) return;
    if (s_.editItem != 0 && s_.editColumn != 0) {
        const std::string text = editBox_->caption();
        // Byte-wise: only a real change is written.
        if (text != s_.editOriginalText) {
            CellChange change;
            change.column = s_.editColumn;
            change.text = text;
            change.redraw = 1;
            setCell(s_.editItem, change);
        }
    }
    // The caption was read above because the box is gone after this call. The host is told to
    // redraw only once the editor no longer covers the cell.
    editBox_->destroyElement();
    sendHostEvent(s_.hostWindow, EVT_REDRAW_STATE, 0, 0);
}

RectF ListViewElement::cellEditRect(int column, int item, int local) {
    if (!isReport()) return {};
    column = column != 0 ? column : getCurrentColumn(0);
    item = item != 0 ? item : getCurrentItem(0);
    const int elementLeft = left(), elementTop = top();
    // Gives host coordinates unless local is 1. A cell at left 50 in an element at left 10 has x =
    // 50 + 10 - 1 = 59, and 49 when local.
    auto rectOf = [&](int row) {
        const Rect r = cellRectangle(row, column);
        RectF out{static_cast<float>(r.left + elementLeft - 1), static_cast<float>(r.top + elementTop),
                  static_cast<float>(getColumnWidth(column)), static_cast<float>(s_.rowHeight)};
        if (local == 1) {
            out.x -= static_cast<float>(elementLeft);
            out.y -= static_cast<float>(elementTop);
        }
        return out;
    };
    RectF out = rectOf(item);
    // A row not laid out yet (scrolled away) is placed below the nearest one above it.
    if (out.x < -1e-7f) {
        // Walks up one row at a time and adds one row height per step. For item 12 with rows of
        // 26, if row 10 is the first one found and lies at y 200, then k is 2 and the result is
        // 200 + 52 = 252. If no row is found, the last one tried is returned.
        for (int k = 1; k <= item; ++k) {
            out = rectOf(item - k);
            if (out.x > 1e-7f) {
                out.y += static_cast<float>(k * s_.rowHeight);
                break;
            }
        }
    }
    return out;
}

int ListViewElement::dockedButtonWidth(int placement, int item, std::optional<int> cell) const {
    // Cells are counted from the second column, so cell 1 is column 2; without a cell the row's
    // own column 1 is meant.
    return holder(item, cell ? *cell + 1 : 1).dockedWidth(placement);
}

// Without an argument the current hot row is meant, and 0 comes back if there is none. The row's
// flag is cleared before drawing so that it is drawn in its normal look.
int ListViewElement::clearHotItem(std::optional<int> item) {
    const int row = item.value_or(s_.hotItem);
    if (!validItem(row)) return 0;
    at(row).hot = 0;
    if (isReport()) {
        paint(9);
    } else {
        drawIconItem(row, nullptr);
    }
    s_.hotItem = s_.lastHotItem = 0;
    return 1;
}

int ListViewElement::setItemMark(int item, const std::optional<std::string>& image0,
                                 const std::optional<std::string>& image1, const std::optional<std::string>& image2,
                                 std::optional<ValuePair> offset, std::optional<int> visible) {
    ItemChange change;
    change.markImage0 = image0;
    change.markImage1 = image1;
    change.markImage2 = image2;
    change.markOffset = offset;
    change.markVisible = visible;
    return setItem(item, change);
}

// Only stores the values; the caller has to redraw. They outlive WM_DESTROY, since resetState
// carries headerFont over.
void ListViewElement::setHeaderFont(const std::string& face, std::int32_t colour, int size, int style) {
    s_.headerFont.face = face;
    s_.headerFont.colour = colour;
    s_.headerFont.size = size;
    s_.headerFont.style = style;
}

namespace {

// An absent value keeps the margin already stored: giving only y = 9 turns 1, 2, 3, 4 into 1, 9,
// 3, 4.
void storeMargins(std::array<float, 4>& margins, std::optional<int> x, std::optional<int> y, std::optional<int> w,
                  std::optional<int> h) {
    const std::optional<int> given[] = {x, y, w, h};
    for (std::size_t i = 0; i < margins.size(); ++i) {
        if (given[i]) margins[i] = static_cast<float>(*given[i]);
    }
}

}  // namespace

void ListViewElement::setImageMargins(std::optional<int> x, std::optional<int> y, std::optional<int> w,
                                      std::optional<int> h) {
    storeMargins(s_.imageMargins, x, y, w, h);
}

void ListViewElement::setTextMargins(std::optional<int> x, std::optional<int> y, std::optional<int> w,
                                     std::optional<int> h) {
    storeMargins(s_.textMargins, x, y, w, h);
}

// Reads the colour, or sets it first when one is given. The 0 for an invalid item is also a
// possible colour, so the result alone does not reveal a bad index.
std::int32_t ListViewElement::itemBackColour(int item, std::optional<std::int32_t> colour) {
    if (!validItem(item)) return 0;
    if (colour) at(item).backColour = *colour;
    return at(item).backColour;
}

// Absent arguments differ here: a missing gapY puts the gap back to 1, while a missing adds keeps
// the stored value.
void ListViewElement::setRowMetrics(int gapAdjust, std::optional<int> gapY, std::optional<int> adds) {
    s_.tileGapAdjust = gapAdjust;
    // A gap of 0 would stack the rows of tiles onto each other.
    s_.tileGapY = gapY.value_or(0) == 0 ? 1.0f : static_cast<float>(*gapY);
    if (adds) s_.tileGapAdjustAdds = *adds;
}

int ListViewElement::columnsOverflow() const {
    const int total = std::accumulate(columns_.begin(), columns_.end(), 0,
                                      [](int sum, const ListViewColumn& c) { return sum + c.width; });
    // An exact fit is no overflow: columns of 120 and 80 in a width of 200 give 0, and one unit
    // more gives 1.
    return total > width_ ? 1 : 0;
}

void ListViewElement::setIdleBorder(std::optional<std::int32_t> colour, std::optional<int> alpha) {
    if (colour) s_.tileBorderColour = *colour;
    if (alpha) s_.tileBorderAlpha = *alpha;
}

// A value set before createReportMode does not last, because that call stores its own argument or
// 1.
int ListViewElement::hotWholeRow(std::optional<int> value) {
    if (value) s_.hotWholeRow = *value;
    return s_.hotWholeRow;
}

// An absent argument or 0 picks the vertical bar, anything else the horizontal one; the two
// getters below choose the same way.
std::int32_t ListViewElement::getScrollMaximum(std::optional<int> horizontal) {
    return horizontal.value_or(0) != 0 ? hScrollBar_->getMaximum() : vScrollBar_->getMaximum();
}

std::int32_t ListViewElement::getScrollPosition(std::optional<int> horizontal) {
    return horizontal.value_or(0) != 0 ? hScrollBar_->position() : vScrollBar_->position();
}

PartRects ListViewElement::getScrollBarPartRects(std::optional<int> horizontal) {
    return horizontal.value_or(0) != 0 ? hScrollBar_->getPartRects() : vScrollBar_->getPartRects();
}

}  // namespace sonivex
