// The cell-button layout: the buttons of one column of a row flow side by side or
// stacked inside the column's rectangle, aligned as a group, each placed across the flow
// on its own; docked buttons (beside a text) take no share of the flow. A badge sits on a
// corner of its button.
#include "ui/listview/ListViewElement.h"
#include "ui/listview/listview_holder.h"

namespace sonivex {

using namespace platform;

namespace {

// Where a group of `sum` pixels starts along an edge of `length` pixels from `start`.
int groupStart(int align, int start, int length, int sum) {
    if (align == 1) return start + 1;
    if (align == 2) return start + length - sum - 1;
    return start + (length - sum) / 2;
}

// Where a button of `size` goes across the flow.
int acrossStart(int placement, int start, int length, int size) {
    if (placement == kPlaceStart) return start;
    if (placement == kPlaceEnd) return start + length - size - 2;
    return start + (length - size) / 2 - 2;
}

}  // namespace

void ListViewElement::layoutCellButtons(int item, int column, int button, bool buttonGiven) {
    if (!validItem(item)) return;
    const CellHolder col = holderOf(at(item), column);
    if (!col) return;
    // The layout reads the buttons and writes only their rectangles: a blank slot stays
    // unmade.
    const SlotList<ListViewCellButton>& buttons = *col.buttons;
    const int n = static_cast<int>(buttons.size());
    if (buttonGiven && (button < 1 || button > n)) return;
    if (col.rects->size() < buttons.size()) col.rects->edit().resize(buttons.size());
    const int left = static_cast<int>(col.rect->x), top = static_cast<int>(col.rect->y);
    const int width = static_cast<int>(col.rect->w), height = static_cast<int>(col.rect->h);
    const bool sideBySide = *col.flow == 1;
    const int gap = *col.gap;

    int sum = 0, docked = 0;
    for (const ListViewCellButton& b : buttons) {
        if (b.docked()) {
            ++docked;
        } else {
            sum += sideBySide ? b.width : b.height;
        }
    }
    sum += (n - docked) * gap;
    int next = sideBySide ? groupStart(*col.align, left, width, sum) : groupStart(*col.align, top, height, sum);

    for (int b = 1; b <= n; ++b) {
        const ListViewCellButton& entry = buttons[static_cast<std::size_t>(b - 1)];
        if (buttonGiven && b != button) {
            // The flow position of a button before the given one is not needed.
            continue;
        }
        int x = 0, y = 0;
        if (sideBySide) {
            y = acrossStart(entry.placement, top, height, entry.height);
        } else {
            x = acrossStart(entry.placement, left, width, entry.width);
        }
        if (!buttonGiven) {
            (sideBySide ? x : y) = next;
            // After a docked button the next one starts where it started.
            if (!entry.docked()) next += (sideBySide ? entry.width : entry.height) + gap;
        }
        if (col.offsets && static_cast<std::size_t>(b) <= col.offsets->size()) {
            const ValuePair offset = (*col.offsets)[static_cast<std::size_t>(b - 1)];
            if (offset[0] != 0 && offset[1] != 0) {
                x = left + offset[0];
                y = top + offset[1];
            }
        }
        const platform::Rect placed{x, y, x + entry.width, y + entry.height};
        if ((*col.rects)[static_cast<std::size_t>(b - 1)] != placed) *col.buttonRect(b) = placed;
        placeBadge(item, column, b);
    }
}

void ListViewElement::placeBadge(int item, int column, int button) {
    if (!validItem(item)) return;
    const CellHolder col = holderOf(at(item), column);
    const ListViewCellButton* found = col.find(button);
    const Rect* rect = col.findRect(button);
    if (!found || !rect || found->hasBadge == 0) return;
    ListViewCellButton& entry = *col.button(button);
    const Rect r = *rect;
    const CellButtonBadge& badge = entry.badge;
    const int w = r.width(), h = r.height();
    // A bottom badge of a cell sits one pixel higher than one of the row's own buttons.
    const int bottom = r.top + h - badge.height + badge.offsetY - (column >= 2 ? 1 : 0);
    int left = 0, top = 0;
    switch (badge.corner) {
        case 0: left = r.left + w - badge.width - 1 + badge.offsetX, top = r.top + badge.offsetY + 2; break;
        case 1: left = r.left + w - badge.width - 1 + badge.offsetX, top = bottom; break;
        case 2: left = r.left + badge.offsetX + 2, top = r.top + badge.offsetY + 2; break;
        case 3: left = r.left + badge.offsetX + 2, top = bottom; break;
        default: break;
    }
    entry.badgeRect = {left, top, left + badge.width, top + badge.height};
}

}  // namespace sonivex
