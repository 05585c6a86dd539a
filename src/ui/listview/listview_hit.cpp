// What lies under a point (rows, header grips, columns, cell buttons, badges, the row
// icon), the selection a click makes, scrolling a row into view and the reset on
// WM_DESTROY. Points arrive in host client coordinates and are compared, after moving
// them into the element, with the rectangles the layout stored: closed ranges, floats
// with a tolerance of 1e-7.
//
// The current row (`selectedItem`) is kept naming a selected row or none: a click on the
// header, a grip or empty space, or a Ctrl+click that deselects the last row, leaves no
// current row rather than a negative or unselected one.
#include <algorithm>

#include "platform/win/messages.h"
#include "ui/listview/ListViewElement.h"

namespace sonivex {

using namespace platform;

namespace {

constexpr double kTolerance = 1e-7;
constexpr WPARAM kCtrlClick = MK_LBUTTON | MK_CONTROL;
constexpr WPARAM kShiftClick = MK_LBUTTON | MK_SHIFT;

bool inBox(double x, double y, const RectF& r) {
    return x >= r.x - kTolerance && x <= double{r.x} + r.w + kTolerance && y >= r.y - kTolerance &&
           y <= double{r.y} + r.h + kTolerance;
}

bool inRect(int x, int y, const Rect& r) { return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom; }

}  // namespace

int ListViewElement::hitTest(int hx, int hy, int& gripColumn) const {
    const double x = toLocalX(hx), y = toLocalY(hy);
    const int first = s_.firstVisibleItem, last = s_.lastVisibleItem;
    const int visibleRows = last > 0 ? last - first + 1 : last - first;
    if (s_.headerVisible != 0) {
        const double bandBottom = double{static_cast<double>(s_.marginY)} + s_.headerHeight;
        for (int c = 1; c <= getColumnCount(); ++c) {
            const RectF& box = columns_[static_cast<std::size_t>(c - 1)].headerRect;
            const double edge = double{box.x} + box.w;
            if (x >= edge - 3 - kTolerance && x <= edge + kTolerance && y > s_.marginY && y <= bandBottom) {
                gripColumn = c;
                return -2;
            }
        }
        if (y <= bandBottom) {
            gripColumn = 0;
            return -1;
        }
    }
    for (int k = 1; k <= visibleRows; ++k) {
        const int row = first + k - 1;
        if (row <= 0 || row > s_.itemCount || !validItem(row)) break;
        if (inBox(x, y, at(row).rect)) return row;
    }
    gripColumn = 0;
    return 0;
}

int ListViewElement::columnAtPoint(int hx, int hy) const {
    if (!isReport()) return 0;
    const double x = toLocalX(hx), y = toLocalY(hy);
    const int hot = s_.hotItem;
    if (hot >= 1) {
        if (!validItem(hot)) return 0;
        const ListViewItem& row = at(hot);
        const double firstWidth = columns_.empty() ? 0 : columns_[0].width;
        if (x >= row.rect.x - kTolerance && x <= row.rect.x + firstWidth + kTolerance && y >= row.rect.y - kTolerance &&
            y <= double{row.rect.y} + row.rect.h + kTolerance) {
            return 1;
        }
        for (std::size_t i = 0; i < row.cells.size() && i + 1 < columns_.size(); ++i) {
            if (inBox(x, y, row.cells[i].rect)) return static_cast<int>(i) + 2;
        }
        return 0;
    }
    for (int c = 1; c <= getColumnCount(); ++c) {
        if (inBox(x, y, columns_[static_cast<std::size_t>(c - 1)].headerRect)) return c;
    }
    return 0;
}

// Visits the columns' buttons of a row in order, column c's being the row's own for c = 1
// and those of cell c - 1 (entry c - 2 of the row's cells) after it, as the layout and the
// painters take them. The first visit that answers ends the walk with its answer.
template <typename Visit>
int ListViewElement::walkCellButtons(int item, const Visit& visit) const {
    if (!validItem(item)) return 0;
    const ListViewItem& row = at(item);
    for (int c = 1; c <= getColumnCount(); ++c) {
        const ListViewCell* holder = c == 1 ? nullptr : cell(item, c);
        if (c >= 2 && holder == nullptr) break;
        const auto& buttons = holder ? holder->buttons : row.buttons;
        const auto& rects = holder ? holder->buttonRects : row.buttonRects;
        for (std::size_t b = 0; b < buttons.size(); ++b) {
            const Rect* rect = b < rects.size() ? &rects[b] : nullptr;
            if (const std::optional<int> answer = visit(c, static_cast<int>(b) + 1, buttons[b], rect)) return *answer;
        }
    }
    return 0;
}

int ListViewElement::cellButtonAt(int item, int hx, int hy, int& column) const {
    const int x = toLocalX(hx), y = toLocalY(hy);
    return walkCellButtons(item, [&](int c, int b, const ListViewCellButton& button, const Rect* rect) -> std::optional<int> {
        if (rect == nullptr || !inRect(x, y, *rect)) return std::nullopt;
        // The first button whose rectangle holds the point ends the search, shown or not.
        column = c;
        return button.present != 0 && button.hidden == 0 ? b : 0;
    });
}

int ListViewElement::cellButtonBadgeAt(int item, int& column, int& button, int hx, int hy) const {
    const int x = toLocalX(hx), y = toLocalY(hy);
    return walkCellButtons(item, [&](int c, int b, const ListViewCellButton& entry, const Rect*) -> std::optional<int> {
        if (entry.hasBadge == 0 || !inRect(x, y, entry.badgeRect)) return std::nullopt;
        column = c;
        button = b;
        return 1;
    });
}

int ListViewElement::isOverItemIcon(int item, int hx, int hy) const {
    if (!validItem(item)) return 0;
    const auto& r = at(item).iconRect;
    return inRect(toLocalX(hx), toLocalY(hy), {r[0], r[1], r[2], r[3]}) ? 1 : 0;
}

Rect ListViewElement::itemRect(int item) const {
    if (!validItem(item)) return {};
    const RectF& b = at(item).rect;
    return {static_cast<int>(b.x), static_cast<int>(b.y), static_cast<int>(b.x + b.w), static_cast<int>(b.y + b.h)};
}

// ---- Selection --------------------------------------------------------------------------------

int ListViewElement::firstSelectedItem() const {
    if (s_.multiSelect == 0) return 0;
    for (int i = 1; i <= static_cast<int>(items_.size()); ++i) {
        if (at(i).selected == 1) return i;
    }
    return 0;
}

int ListViewElement::clearSelection(std::optional<int> redraw) {
    for (int s : selectedItems_) {
        if (validItem(s)) at(s).selected = 0;
    }
    selectedItems_ = {};
    if (redraw.value_or(0) != 0) {
        if (isReport()) {
            repaintIfNoPendingUpdate();
        } else {
            paint(9);
        }
    }
    return 1;
}

void ListViewElement::showSelectionChange(int item) {
    if (isReport() && s_.rowHeight != s_.selectedRowHeight) {
        redraw();
    } else {
        repaintRow(item);
    }
}

void ListViewElement::settleCurrentRow() {
    if (validItem(s_.selectedItem) && at(s_.selectedItem).selected != 0) return;
    s_.selectedItem = selectedItems_.empty() ? 0 : selectedItems_.back();
}

// A Ctrl+click in a multi-selection list: the row under the pointer changes its selection,
// the others keep theirs, and the click's row becomes the anchor of a later Shift+click.
void ListViewElement::toggleAtCtrlClick(int sel, bool row) {
    if (row) {
        ListViewItem& target = at(sel);
        if (target.selected != 0) {
            target.selected = 0;
            removeSelectedIndex(sel);
            if (!selectedItems_.empty()) s_.selectedItem = selectedItems_.back();
        } else {
            target.selected = 1;
            selectedItems_.push_back(sel);
        }
        showSelectionChange(sel);
    }
    settleCurrentRow();
    s_.anchorItem = s_.selectedItem;
}

// A Shift+click in a multi-selection list: the rows from the anchor to the row under the
// pointer are the selection, the clicked row first.
void ListViewElement::selectRangeToShiftClick(int sel, bool row) {
    if (!validItem(s_.anchorItem)) s_.anchorItem = 1;
    if (row) {
        clearSelection();
        at(sel).selected = 1;
        selectedItems_.push_back(sel);
        const int step = s_.anchorItem < sel ? 1 : -1;
        for (int i = s_.anchorItem; i != sel; i += step) {
            at(i).selected = 1;
            selectedItems_.push_back(i);
        }
        s_.previousSelectedItem = sel;
        redraw();
    }
    settleCurrentRow();
}

void ListViewElement::selectAtPoint(WPARAM keyState, LPARAM packedPoint) {
    int grip = 0;
    const int sel = hitTest(GET_X_LPARAM(packedPoint), GET_Y_LPARAM(packedPoint), grip);
    const bool row = validItem(sel);
    s_.selectedItem = sel;
    const bool icons = s_.displayMode == kIconListMode;
    if (s_.multiSelect != 0 && keyState == kCtrlClick) {
        toggleAtCtrlClick(sel, row);
        return;
    }
    if (s_.multiSelect != 0 && keyState == kShiftClick) {
        selectRangeToShiftClick(sel, row);
        return;
    }
    if (s_.pressedLook != 0 && row) at(sel).pressed = 1;
    if (s_.multiSelect != 0) {
        if (sel != s_.previousSelectedItem && row) {
            std::vector<int> changed = selectedItems_;
            clearSelection();
            if (validItem(s_.previousSelectedItem)) {
                at(s_.previousSelectedItem).selected = 0;
                changed.push_back(s_.previousSelectedItem);
            }
            selectedItems_.push_back(sel);
            at(sel).selected = 1;
            changed.push_back(sel);
            // Only the rows whose look changed are drawn again (those out of view draw
            // nothing), not the whole element.
            if (icons || s_.selectedRowHeight == s_.rowHeight) {
                for (int item : changed) repaintRow(item);
            } else {
                redraw();
            }
        }
        if (!row && !(s_.vScrollShown != 0 && scrollPartAt(GET_X_LPARAM(packedPoint), GET_Y_LPARAM(packedPoint)) !=
                                                      ScrollPart::None)) {
            clearSelection(1);
        }
        s_.anchorItem = row ? sel : 0;
    } else if (sel != s_.previousSelectedItem) {
        const int previous = s_.previousSelectedItem;
        if (validItem(previous)) {
            removeSelectedIndex(previous);
            at(previous).selected = 0;
            if (icons || s_.rowHeight == s_.selectedRowHeight) repaintRow(previous);
        }
        if (row) {
            selectedItems_.push_back(sel);
            at(sel).selected = 1;
            showSelectionChange(sel);
            if (icons) at(sel).pressed = 0;
        }
    }
    if (row && icons && s_.pressedLook != 0 && at(sel).pressed != 0) {
        repaintRow(sel);
        at(sel).pressed = 0;
    }
    settleCurrentRow();
}

// ---- Scrolling into view and the reset --------------------------------------------------------

void ListViewElement::ensureItemVisible(std::optional<int> item) {
    const int target = item.value_or(s_.selectedItem);
    if (!validItem(target)) return;
    const int header = s_.headerVisible != 0 ? s_.headerHeight : 0;
    VScrollBarElement& bar = *vScrollBar_;
    Rect r;
    if (isReport()) {
        // Where the layout puts the row. Its stored rectangle cannot say: the layout
        // empties the rectangle of a selected row outside the view.
        relayoutReport(target, true, 1, true);
        const int top = s_.marginY + header + (target - 1) * s_.rowHeight - (s_.vScrollShown != 0 ? bar.position() : 0);
        const bool tall = at(target).selected != 0 && target == s_.selectedItem;
        r = {0, top, 0, top + (tall ? s_.selectedRowHeight : s_.rowHeight)};
    } else {
        layoutIconItems(target, true);
        r = itemRect(target);
    }
    // A report row under the header counts as above the view.
    const int viewTop = isReport() ? header : 0;
    int position = bar.position();
    if (r.bottom <= viewTop) {
        position -= -r.top + header;
    } else if (r.top >= height_) {
        position += r.bottom - height_ + header;
    } else {
        return;
    }
    bar.position(position);
    auxiliaryCallback(hwnd_.raw(), bar.getIndex(), bar.position());
}

void ListViewElement::resetState() {
    tooltip_.destroyWindow();
    buttonSkin_.clear();
    const ListViewState old = s_;
    s_ = ListViewState{};
    // The row-independent settings after the scroll bars' placed flags outlive a
    // destroy; the open edit named rows that are gone with it.
    s_.rightButtonDownHandler = old.rightButtonDownHandler;
    s_.mouseColumn = old.mouseColumn;
    s_.pressColumn = old.pressColumn;
    s_.editCommitOnScroll = old.editCommitOnScroll;
    s_.auxiliaryRoutine = old.auxiliaryRoutine;
    s_.hScrollPos = old.hScrollPos;
    s_.vScrollPos = old.vScrollPos;
    s_.lastScrollHorizontal = old.lastScrollHorizontal;
    s_.columnResizeHandler = old.columnResizeHandler;
    s_.headerFont = old.headerFont;
    s_.imageMargins = old.imageMargins;
    s_.tileGapAdjust = old.tileGapAdjust;
    s_.tileGapAdjustAdds = old.tileGapAdjustAdds;
    s_.vScrollMode = old.vScrollMode;
    s_.tileColour = old.tileColour;
    s_.tileAlpha = old.tileAlpha;
    s_.tileBorderColour = old.tileBorderColour;
    s_.tileBorderAlpha = old.tileBorderAlpha;
    s_.textMargins = old.textMargins;
    s_.hotWholeRow = old.hotWholeRow;
    s_.headerGradient = old.headerGradient;
    s_.gloss = old.gloss;
    s_.markClickHandler = old.markClickHandler;
    initListViewElement();
    rowTools_.clear();
    restCursor_.reset();
}

}  // namespace sonivex
