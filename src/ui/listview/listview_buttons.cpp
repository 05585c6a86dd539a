// The cell-button layout: the buttons of one column of a row flow side by side or
// stacked inside the column's rectangle, aligned as a group, each placed across the flow
// on its own; docked buttons (beside a text) take no share of the flow. A badge sits on a
// corner of its button.
#include "ui/listview/ListViewElement.h"

namespace sonivex {

using namespace platform;

namespace {

// One column's buttons, wherever the row keeps them.
struct ButtonColumn {
    std::vector<ListViewCellButton>* buttons = nullptr;
    std::vector<Rect>* rects = nullptr;
    const ValuePairs* offsets = nullptr;  // cells only
    RectF area;
    int flow = 0, align = 0, gap = 0;
};

ButtonColumn buttonColumn(ListViewItem& row, int column) {
    ButtonColumn out;
    if (column == 1) {
        out = {&row.buttons, &row.buttonRects, nullptr, row.rect, row.buttonFlow, row.buttonAlign, row.buttonGap};
    } else if (column >= 2 && static_cast<std::size_t>(column - 1) <= row.cells.size()) {
        ListViewCell& c = row.cells[static_cast<std::size_t>(column - 2)];
        out = {&c.buttons, &c.buttonRects, &c.buttonOffsets, c.rect, c.buttonFlow, c.buttonAlign, c.buttonGap};
    }
    return out;
}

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
    ListViewItem& row = at(item);
    const ButtonColumn col = buttonColumn(row, column);
    if (!col.buttons) return;
    std::vector<ListViewCellButton>& buttons = *col.buttons;
    const int n = static_cast<int>(buttons.size());
    if (buttonGiven && (button < 1 || button > n)) return;
    if (col.rects->size() < buttons.size()) col.rects->resize(buttons.size());
    const int left = static_cast<int>(col.area.x), top = static_cast<int>(col.area.y);
    const int width = static_cast<int>(col.area.w), height = static_cast<int>(col.area.h);
    const bool sideBySide = col.flow == 1;

    int sum = 0, docked = 0;
    for (const ListViewCellButton& b : buttons) {
        if (b.docked()) {
            ++docked;
        } else {
            sum += sideBySide ? b.width : b.height;
        }
    }
    sum += (n - docked) * col.gap;
    int next = sideBySide ? groupStart(col.align, left, width, sum) : groupStart(col.align, top, height, sum);

    for (int b = 1; b <= n; ++b) {
        ListViewCellButton& entry = buttons[static_cast<std::size_t>(b - 1)];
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
            if (!entry.docked()) next += (sideBySide ? entry.width : entry.height) + col.gap;
        }
        if (col.offsets && static_cast<std::size_t>(b) <= col.offsets->size()) {
            const ValuePair offset = (*col.offsets)[static_cast<std::size_t>(b - 1)];
            if (offset[0] != 0 && offset[1] != 0) {
                x = left + offset[0];
                y = top + offset[1];
            }
        }
        (*col.rects)[static_cast<std::size_t>(b - 1)] = {x, y, x + entry.width, y + entry.height};
        placeBadge(item, column, b);
    }
}

void ListViewElement::placeBadge(int item, int column, int button) {
    if (!validItem(item)) return;
    const ButtonColumn col = buttonColumn(at(item), column);
    if (!col.buttons || button < 1 || button > static_cast<int>(col.buttons->size()) ||
        static_cast<std::size_t>(button) > col.rects->size()) {
        return;
    }
    ListViewCellButton& entry = (*col.buttons)[static_cast<std::size_t>(button - 1)];
    if (entry.hasBadge == 0) return;
    const Rect r = (*col.rects)[static_cast<std::size_t>(button - 1)];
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
