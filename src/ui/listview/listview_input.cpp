// The list view under the mouse and the keys: hot tracking with its handler and tips, cell
// buttons and badges under the mouse and pressed, column-edge drags, clicks that select,
// the wheel, double and right clicks, leaving, and the arrow keys.
//
// The mouse work of a move and a press runs under the item lock, taken without waiting:
// while another thread holds it the work is dropped. Handlers run inside that work and
// may change the rows, clear the list or destroy the host; every kept index is checked
// again before a row or button is touched after a handler returned.
//
// A column-edge drag holds the mouse (the element as the host's cursor element, the
// host window as the capture window) and ends on the release wherever it happens, on
// leaving, and as soon as a move finds the button up or the capture gone.
#include "platform/win/messages.h"
#include "platform/win/win.h"
#include "ui/core/ElementCursor.h"
#include "ui/core/Events.h"
#include "ui/core/HostEvents.h"
#include "ui/core/HostTable.h"
#include "ui/core/ItemLock.h"
#include "ui/core/UiLibrary.h"
#include "ui/listview/ListViewElement.h"

namespace sonivex {

using namespace platform;

namespace {

constexpr double kTolerance = 1e-7;

bool hasMark(const ListViewItem& row) { return row.markSize.width > 1e-7f && row.markSize.height > 1e-7f; }

bool inMark(const ListViewItem& row, int x, int y) {
    const double left = double{row.rect.x} + row.markOffset[0], top = double{row.rect.y} + row.markOffset[1];
    return x >= left - kTolerance && x <= left + row.markSize.width + kTolerance && y >= top - kTolerance &&
           y <= top + row.markSize.height + kTolerance;
}

Rect shifted(const Rect& r, int dx, int dy) { return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

}  // namespace

// ---- Small operations the message handling uses ------------------------------------------------

int ListViewElement::setHotChangedHandler(Routine routine) {
    if (routine == 0) return 0;
    s_.hotChangedHandler = routine;
    return 1;
}

int ListViewElement::setIconClickHandler(Routine routine) {
    if (!isReport() || routine == 0) return 0;
    s_.iconClickHandler = routine;
    return 1;
}

int ListViewElement::setIconClickable(std::optional<int> flag) {
    if (!isReport()) return 0;
    s_.buttonCursorOn = flag.value_or(1);
    return 1;
}

int ListViewElement::setColumnResizeHandler(Routine routine) { return s_.columnResizeHandler = routine, 1; }
int ListViewElement::setMarkClickHandler(Routine routine) { return s_.markClickHandler = routine, 1; }

int ListViewElement::getCurrentColumn(std::optional<int> pressed) const {
    return pressed.value_or(0) == 1 ? s_.pressColumn : s_.mouseColumn;
}

int ListViewElement::getCurrentItem(std::optional<int> selected) const {
    return selected.value_or(0) != 0 ? s_.selectedItem : s_.hotItem;
}

void ListViewElement::repaintIfNoPendingUpdate() {
    if (hasUpdateRegion() == 0) paint(9);
}

ListViewCellButton* ListViewElement::buttonOf(const CellButtonRef& ref) {
    return validItem(ref.item) ? holderOf(at(ref.item), ref.column).button(ref.button) : nullptr;
}

void ListViewElement::clearHoverButton(std::optional<int> repaint) {
    ListViewCellButton* button = buttonOf(s_.lastHotButton);
    if (button == nullptr) return;
    button->hot = button->badgeHot = button->pressed = button->badgePressed = 0;
    if (repaint.value_or(0) == 1) redraw();
}

void ListViewElement::releasePressedButton() {
    if (s_.pressedButton.button <= 0) return;
    if (ListViewCellButton* button = buttonOf(s_.pressedButton)) button->pressed = button->badgePressed = 0;
    s_.pressedButton = {};
}

// The arrow keys move the current row as a plain click would: the rows' flags, the
// selected list and the anchor follow, and the selection handler hears of it.
void ListViewElement::handleKeyDown(WPARAM key) {
    const int s = s_.selectedItem;
    const int count = static_cast<int>(items_.size());
    if (!validItem(s)) return;
    int t = s;
    const int perRow = std::max(s_.columnsPerRow, 1);
    if (isReport()) {
        if (key == VK_UP) t = s - 1;
        else if (key == VK_DOWN) t = s + 1;
        else return;
    } else if (s_.displayMode == kIconListMode) {
        if (key == VK_UP) t = s - perRow;
        else if (key == VK_DOWN) t = s + perRow;
        else if (key == VK_LEFT) t = s - 1;
        else if (key == VK_RIGHT) t = s + 1;
        else return;
    } else {
        return;
    }
    t = std::clamp(t, 1, count);
    s_.previousSelectedItem = s;
    if (t == s) return;
    const std::vector<int> before = selectedItems_;
    clearSelection();
    at(t).selected = 1;
    selectedItems_ = {t};
    s_.selectedItem = s_.anchorItem = t;
    if (s_.keepSelectionVisible != 0) ensureItemVisible(t);
    if (isReport()) {
        if (s_.rowHeight != s_.selectedRowHeight) {
            redraw();
        } else {
            paint(9);
        }
    } else {
        for (int old : before) repaintRow(old);
        repaintRow(t);
    }
    callHandler(s_.selectionHandler, {s_.selectedItem});
    s_.previousSelectedItem = s_.selectedItem;
}

// ---- Shared steps ----------------------------------------------------------------------------

void ListViewElement::callHandler(Routine routine, std::vector<std::intptr_t> values) {
    if (routine == 0) return;
    values.insert(values.begin(), {hwnd_.raw(), static_cast<std::intptr_t>(elementIndex_)});
    callRoutine(routine, values);
}

ScrollPart ListViewElement::scrollPartAt(int x, int y) {
    ScrollPart part = ScrollPart::None;
    if (s_.vScrollShown != 0 && vScrollBar_->isCreated()) part = vScrollBar_->hitTestHostPoint(x, y);
    if (part == ScrollPart::None && s_.hScrollShown != 0 && hScrollBar_->isCreated()) {
        part = hScrollBar_->hitTestHostPoint(x, y);
    }
    return part;
}

void ListViewElement::showCursor(Hcursor cursor) {
    if (!cursor) return;
    if (!restCursor_) restCursor_ = this->cursor();
    SetCursor(cursor);
    setCursorFromFile({}, {}, cursor);
}

// Back to the cursor the element had before a sizing or button cursor was shown.
void ListViewElement::restoreCursor() {
    if (!restCursor_) return;
    const Hcursor rest = *restCursor_ ? *restCursor_ : LoadCursor(Hmodule(), IDC_ARROW);
    restCursor_.reset();
    SetCursor(rest);
    setCursorFromFile({}, {}, rest);
}

void ListViewElement::endColumnDrag() {
    s_.resizingColumnEdge = 0;
    releaseElementCapture(hwnd_, elementIndex_);
}

void ListViewElement::callAtPoint(Routine routine, LPARAM lParam) {
    int scratch = 0;
    const int hit = hitTest(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), scratch);
    callHandler(routine, {hit});
}

// The hot row's badge or else cell button under the point; column and button keep the
// last hot button's where none is found.
CellButtonRef ListViewElement::buttonUnder(int x, int y) const {
    int column = s_.hotButton.column, button = s_.hotButton.button;
    const int onBadge = cellButtonBadgeAt(s_.hotItem, column, button, x, y);
    if (onBadge == 0) button = cellButtonAt(s_.hotItem, x, y, column);
    return {s_.hotItem, column, button, onBadge};
}

// ---- Moves ----------------------------------------------------------------------------------

void ListViewElement::onMouseMove(WPARAM wParam, LPARAM lParam) {
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    if ((wParam & MK_LBUTTON) == 0) {
        // The release went elsewhere (a handler ran a modal loop, or the window hid): the
        // press's hold on the host's mouse ends here, so the next press reaches whatever
        // element lies under it.
        s_.leftButtonHeld = 0;
        const HostRecord* host = hostTable().recordOfWindow(hwnd_);
        if (host && host->cursorElement == elementIndex_ && s_.resizingColumnEdge == 0) clearCursorElement(hwnd_);
    }
    ItemLock* lock = getLock();
    if (tryEnterLock(lock) == 0) {
        s_.mouseColumn = columnAtPoint(x, y);
        return;
    }
    if (s_.resizingColumnEdge != 0 && ((wParam & MK_LBUTTON) == 0 || !holdsElementCapture(hwnd_, elementIndex_))) {
        endColumnDrag();
    }
    const ScrollPart part = scrollPartAt(x, y);
    if (s_.resizingColumnEdge == 0) s_.hotItem = hitTest(x, y, s_.dragColumn);
    s_.mouseColumn = columnAtPoint(x, y);
    if (s_.displayMode == kIconListMode && validItem(s_.hotItem) && hasMark(at(s_.hotItem))) {
        ListViewItem& row = at(s_.hotItem);
        const int state = inMark(row, toLocalX(x), toLocalY(y)) ? 1 : 0;
        if (row.markState != state) {
            row.markState = state;
            repaintRow(s_.hotItem);
        }
    }
    bool overButton = false;
    if (isReport()) {
        if ((s_.hotItem == -2 && s_.columnResize != 0) || s_.resizingColumnEdge != 0) {
            showCursor(uiLibrary().sizeWeCursor);
            overButton = true;
            const int newWidth = s_.dragStartWidth + x - s_.dragStartX;
            if (s_.leftButtonHeld != 0 && s_.resizingColumnEdge != 0 && validColumn(s_.dragColumn) && newWidth > 0) {
                const bool apply =
                    s_.columnResizeHandler == 0 ||
                    callRoutine(s_.columnResizeHandler, {elementIndex_, s_.dragColumn, newWidth, 0, 0}) == 1;
                if (apply && validColumn(s_.dragColumn)) setColumnWidth(s_.dragColumn, newWidth);
            }
        } else {
            trackHotButton(x, y, part);
            overButton = restCursor_.has_value();
        }
    }
    if (!overButton) restoreCursor();
    if (part != ScrollPart::None) {
        clearHoverButton();
        const int last = s_.lastHotItem;
        s_.hotItem = s_.lastHotItem = 0;
        s_.lastHotButton = s_.hotButton = {};
        if (validItem(last)) {
            at(last).hot = 0;
            repaintRow(last);
        }
    } else if (s_.lastHotItem != s_.hotItem && s_.hotItem != -1) {
        onHotItemChanged();
    } else if (isReport() && s_.hotItem >= 1) {
        onHotButtonMoved();
    }
    if (s_.hotColumn != s_.lastHotColumn && s_.hotWholeRow == 0 && isReport()) repaintRow(s_.hotItem);
    s_.lastHotColumn = s_.hotColumn;
    leaveLock(lock);
}

// The cell button (or badge) under the mouse in a report, its cursor and its tip.
void ListViewElement::trackHotButton(int x, int y, ScrollPart part) {
    s_.hotColumn = columnAtPoint(x, y);
    s_.hotButton = buttonUnder(x, y);
    const auto [hotItem, column, button, onBadge] = s_.hotButton;
    bool handCursor = isOverItemIcon(s_.hotItem, x, y) != 0 && s_.buttonCursorOn != 0;
    const auto tool = static_cast<std::uintptr_t>(elementIndex_);
    if (button >= 1) {
        if (const ListViewCellButton* b = buttonOf(s_.hotButton)) {
            handCursor = handCursor || (b->disabled == 0 && part == ScrollPart::None && b->kind == 0);
            if (onBadge == 1) {
                tooltip_.setToolRect(tool, shifted(b->badgeRect, hostLeft_, hostTop_));
                tooltip_.updateTipText(tool, b->badge.tip);
            } else if (button != s_.lastHotButton.button || column != s_.lastHotButton.column) {
                const ListViewItem& row = at(s_.hotItem);
                const auto& rects = column == 1 ? row.buttonRects : row.cells[static_cast<std::size_t>(column - 2)].buttonRects;
                const auto k = static_cast<std::size_t>(button - 1);
                tooltip_.setToolRect(tool, k < rects.size() ? shifted(rects[k], hostLeft_, hostTop_) : Rect{});
                tooltip_.updateTipText(tool, b->tip);
            }
        }
    } else {
        tooltip_.setToolRect(tool, {});
        tooltip_.updateTipText(tool, "");
        // Off a button: its row is drawn again without the hover, not the whole element.
        const CellButtonRef left = s_.lastHotButton;
        if (buttonOf(left) != nullptr) {
            clearHoverButton();
            repaintRow(left.item);
        }
    }
    if (handCursor) {
        showCursor(s_.buttonCursor ? s_.buttonCursor : uiLibrary().handCursor);
    } else {
        restoreCursor();
    }
}

void ListViewElement::onHotItemChanged() {
    const int last = s_.lastHotItem;
    if (validItem(last)) {
        at(last).hot = 0;
        clearHoverButton();
        repaintRow(last);
    }
    const auto tool = static_cast<std::uintptr_t>(elementIndex_);
    if (validItem(s_.hotItem)) {
        ListViewItem& row = at(s_.hotItem);
        // Report rows carry their data tips as tools of their own (laid out with them);
        // a tile's tip is the element's tool moved over it.
        if (!isReport()) {
            const Rect box{hostLeft_ + static_cast<int>(row.rect.x), hostTop_ + static_cast<int>(row.rect.y),
                           hostLeft_ + static_cast<int>(row.rect.x + row.rect.w),
                           hostTop_ + static_cast<int>(row.rect.y + row.rect.h)};
            tooltip_.updateTipText(tool, row.data);
            tooltip_.setToolRect(tool, box);
        }
        row.hot = 1;
        if (ListViewCellButton* b = buttonOf(s_.hotButton)) {
            b->hot = 1;
            b->badgeHot = s_.hotButton.onBadge;
        }
        repaintRow(s_.hotItem);
    } else if (s_.hotItem <= 0 && !isReport()) {
        tooltip_.updateTipText(tool, "");
        tooltip_.setToolRect(tool, {});
    }
    callHandler(s_.hotChangedHandler, {s_.hotItem, last});
    s_.lastHotItem = s_.hotItem;
    s_.lastHotButton = {s_.hotButton.item, s_.hotButton.column, s_.hotButton.button, 0};
}

// The mouse stayed on its row: a button it moved onto, off or within.
void ListViewElement::onHotButtonMoved() {
    const CellButtonRef hot = s_.hotButton, last = s_.lastHotButton;
    if (hot.button == 0 || hot.button != last.button || hot.column != last.column) {
        clearHoverButton();
        if (ListViewCellButton* b = buttonOf(hot)) {
            b->hot = 1;
            b->badgeHot = hot.onBadge;
            repaintRow(hot.item);
        }
        s_.lastHotButton = hot;
    } else if (ListViewCellButton* b = buttonOf(hot); b && b->badgeHot != hot.onBadge) {
        b->badgeHot = hot.onBadge;
        repaintRow(hot.item);
    }
}

void ListViewElement::onMouseLeave() {
    s_.mouseInside = 0;
    s_.leftButtonHeld = 0;
    if (s_.resizingColumnEdge != 0) endColumnDrag();
    restoreCursor();
    const int last = s_.lastHotItem;
    clearHoverButton();
    s_.lastHotItem = s_.hotItem = 0;
    s_.lastHotButton = s_.hotButton = {};
    if (s_.pressedButton.button != 0) releasePressedButton();
    // The row that loses the mouse is drawn again, hovered button or not, so neither
    // look stays behind.
    if (validItem(last)) {
        at(last).hot = 0;
        repaintRow(last);
    }
}

// ---- Presses --------------------------------------------------------------------------------

void ListViewElement::onLeftButtonUp(LPARAM lParam) {
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    const bool dragging = s_.resizingColumnEdge != 0;
    const HostRecord* host = hostTable().recordOfWindow(hwnd_);
    if (host && host->cursorElement == elementIndex_) clearCursorElement(hwnd_);
    s_.pressColumn = columnAtPoint(x, y);
    s_.leftButtonHeld = 0;
    if (dragging) endColumnDrag();
    const bool icons = s_.displayMode == kIconListMode;
    if (icons && s_.pressedLook != 0 && validItem(s_.hotItem)) repaintRow(s_.hotItem);
    if (validItem(s_.hotItem) && hasMark(at(s_.hotItem)) && inMark(at(s_.hotItem), toLocalX(x), toLocalY(y))) {
        at(s_.hotItem).markState = 1;
        if (icons) repaintRow(s_.hotItem);
    }
    if (s_.pressedButton.onBadge == 1) {
        if (ListViewCellButton* b = buttonOf(s_.pressedButton)) {
            b->badgePressed = 1;
            b->hot = b->pressed = 0;
            repaintRow(s_.pressedButton.item);
        }
        // The badge keeps its pressed look until the next release or leave.
        s_.pressedButton.onBadge = 0;
        redraw();
    } else if (s_.pressedButton.button != 0) {
        releasePressedButton();
        redraw();
    }
}

void ListViewElement::onLeftButtonDown(WPARAM wParam, LPARAM lParam) {
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    s_.leftButtonHeld = 1;
    // The row first: the column under the press is read along that row.
    s_.hotItem = hitTest(x, y, s_.dragColumn);
    s_.pressColumn = columnAtPoint(x, y);
    setCursorElement(hwnd_, elementIndex_);
    ItemLock* lock = getLock();
    if (tryEnterLock(lock) == 0) return;
    if (isReport() && s_.hotItem == -2 && s_.columnResize != 0 && validColumn(s_.dragColumn)) {
        s_.dragStartX = x;
        s_.dragStartWidth = columns_[static_cast<std::size_t>(s_.dragColumn - 1)].width;
        s_.resizingColumnEdge = 1;
        showCursor(uiLibrary().sizeWeCursor);
        takeElementCapture(hwnd_, elementIndex_);
    } else if (isReport() && s_.hotItem == -1) {
        callHandler(s_.headerClickHandler, {columnAtPoint(x, y)});
    } else {
        if (isReport()) s_.hotColumn = columnAtPoint(x, y);
        if (scrollPartAt(x, y) == ScrollPart::None && !pressCellButton(x, y)) {
            selectAtPoint(wParam, lParam);
            if (validItem(s_.selectedItem) && hasMark(at(s_.selectedItem)) &&
                inMark(at(s_.selectedItem), toLocalX(x), toLocalY(y))) {
                at(s_.selectedItem).markState = 2;
                const int marked = s_.selectedItem;
                callHandler(s_.markClickHandler, {marked});
                if (s_.displayMode == kIconListMode) repaintRow(marked);
            }
            if (s_.hotItem >= 1) callHandler(s_.itemClickHandler, {s_.hotItem, s_.pressColumn});
            if (s_.selectedItem != s_.previousSelectedItem) callHandler(s_.selectionHandler, {s_.selectedItem});
            s_.previousSelectedItem = s_.selectedItem;
        }
    }
    leaveLock(lock);
}

// A press on the clickable row icon, a cell button or its badge; false when it was on none.
bool ListViewElement::pressCellButton(int x, int y) {
    s_.hotButton = buttonUnder(x, y);
    const auto [item, column, button, onBadge] = s_.hotButton;
    if (isOverItemIcon(item, x, y) != 0 && s_.buttonCursorOn != 0) {
        int firstColumn = 0;
        const int under = cellButtonAt(item, x, y, firstColumn);
        const ListViewCellButton* b = under >= 1 && firstColumn == 1 ? buttonOf({item, 1, under, 0}) : nullptr;
        if (b == nullptr || b->kind == 0) showCursor(s_.buttonCursor);
        callHandler(s_.iconClickHandler, {item});
        return true;
    }
    if (button < 1) return false;
    ListViewCellButton* b = buttonOf(s_.hotButton);
    if (b == nullptr) return false;
    if (b->disabled == 0 && b->kind == 0) showCursor(s_.buttonCursor);
    if (onBadge == 1) {
        s_.pressedButton = s_.hotButton;
        b->badgePressed = 1;
        const bool call = b->badgeDisabled == 0;
        repaintRow(item);
        if (call) callHandler(s_.cellButtonHandler2, {item, column, button});
    } else {
        s_.pressedButton = {item, column, button, 0};
        b->pressed = 1;
        const bool call = b->disabled == 0;
        repaintRow(item);
        if (call) callHandler(s_.cellButtonHandler, {item, column, button});
    }
    return true;
}

// ---- Wheel and the other buttons ----------------------------------------------------------------

void ListViewElement::onWheel(WPARAM wParam) {
    if (s_.vScrollShown == 0) return;
    VScrollBarElement& bar = *vScrollBar_;
    if (static_cast<std::int16_t>(HIWORD(wParam)) > 0) {
        if (bar.position() != 1) bar.performScrollAction(0, ScrollAction::Wheel);
    } else if (bar.position() != bar.getMaximum()) {
        bar.performScrollAction(1, ScrollAction::Wheel);
    }
}

void ListViewElement::onDoubleClick(LPARAM lParam) {
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    // Only a bar that is shown takes the double click; under a hidden one lie rows.
    if (scrollPartAt(x, y) != ScrollPart::None) return;
    int scratch = 0;
    const int hit = hitTest(x, y, scratch);
    callHandler(s_.doubleClickHandler, {hit, columnAtPoint(x, y)});
}

}  // namespace sonivex
