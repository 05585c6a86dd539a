// The cell-button setters: colours, state images, placement and the cell's button flow,
// removal, the disabled, hidden and hot-emphasis states and the content. They store
// values in the button records and their cell, then repaint as each one says: the whole
// element when every row was chosen, else the one row. The item lock guards the repaints
// only; a busy lock leaves the values stored and unpainted.
#include "ui/core/ItemLock.h"
#include "ui/draw/ColorMatrix.h"
#include "ui/listview/ListViewElement.h"

namespace sonivex {

using namespace platform;

namespace {

constexpr int kEveryRow = 2, kOneRow = 3, kOneButton = 4;

}  // namespace

int ListViewElement::forSelectedButtons(int column, int item, int button,
                                        const std::function<void(CellHolder&, ListViewCellButton&, int)>& visit) {
    if (!validColumn(column)) return 0;
    auto visitRow = [&](int row, int only) {
        CellHolder h = holderOf(at(row), column);
        for (int b = 1; b <= h.buttonCount(); ++b) {
            if (only == 0 || b == only) visit(h, *h.button(b), b);
        }
    };
    if (item == 0 && button == 0) {
        for (int row = 1; row <= getItemCount(); ++row) visitRow(row, 0);
        return kEveryRow;
    }
    if (!validItem(item)) return 0;
    visitRow(item, button <= 0 ? 0 : button);
    return button <= 0 ? kOneRow : kOneButton;
}

void ListViewElement::repaintSelection(int selection, int item, bool underLock, bool wholeIsRedraw) {
    ItemLock* lock = underLock ? getLock() : nullptr;
    if (tryEnterLock(lock) == 0) return;
    if (selection == kEveryRow) {
        if (wholeIsRedraw) {
            redraw();
        } else {
            paint(9);
        }
    } else {
        drawReportRow(item, nullptr, false, true);
    }
    leaveLock(lock);
}

int ListViewElement::setCellButtonColours(int column, int item, int button, std::optional<std::int32_t> fill,
                                          std::optional<std::int32_t> text, std::optional<std::int32_t> disabledText,
                                          std::optional<int> repaint) {
    bool any = false;
    const int selection = forSelectedButtons(column, item, button, [&](CellHolder&, ListViewCellButton& b, int) {
        any = true;
        if (fill) b.fillColour = *fill;
        if (text) b.textColour = *text;
        if (disabledText) b.disabledTextColour = *disabledText;
    });
    if (selection == 0) return 0;
    if (any && repaint.value_or(1) != 0) repaintSelection(selection, item, true, true);
    return 1;
}

int ListViewElement::setCellButtonImages(int column, int item, int button, std::optional<int> kind,
                                         const std::string& image1, const std::optional<std::string>& image2,
                                         const std::optional<std::string>& image3,
                                         const std::optional<std::string>& image4, std::optional<int> repaint) {
    if (!validColumn(column)) return 0;
    const bool stateImages = kind.value_or(0) == 2;
    if (stateImages && image1.empty()) return 0;
    bool any = false;
    const int selection = forSelectedButtons(column, item, button, [&](CellHolder&, ListViewCellButton& b, int) {
        any = true;
        if (kind) b.kind = *kind;
        if (!stateImages) return;
        b.normalImage = image1;
        b.hotImage = image2.value_or(image1);
        b.pressedImage = image3.value_or(image1);
        b.disabledImage = image4.value_or(image1);
    });
    if (selection == 0) return 0;
    if (any && repaint.value_or(1) == 1) repaintSelection(selection, item, false, true);
    return 1;
}

int ListViewElement::setCellButtonLayout(int column, int item, int button, std::optional<int> placement,
                                         std::optional<int> align, std::optional<int> flow, std::optional<int> gap,
                                         std::optional<int> relayout) {
    if (!validColumn(column)) return 0;
    // The cell's flow settings change for whole rows only, before their buttons are visited.
    if ((item == 0 && button == 0) || (validItem(item) && button <= 0)) {
        const int first = item == 0 ? 1 : item, last = item == 0 ? getItemCount() : item;
        for (int row = first; row <= last; ++row) {
            CellHolder h = holderOf(at(row), column);
            if (!h) continue;
            if (align) *h.align = *align;
            if (flow) *h.flow = *flow;
            if (gap) *h.gap = *gap;
        }
    }
    bool any = false;
    const int p = placement.value_or(0);
    const int selection = forSelectedButtons(column, item, button, [&](CellHolder& h, ListViewCellButton& b, int number) {
        any = true;
        if (std::int32_t* role = h.dockedSlot(p)) {
            // A role is taken over only from a button that has not been laid out yet.
            if (h.dockedWidth(p) == 0) {
                // A button moving from one docked role to another leaves the old one free,
                // so no text keeps room for a button that docks elsewhere.
                std::int32_t* old = h.dockedSlot(b.placement);
                if (old && old != role && *old == number) *old = 0;
                b.placement = p;
                *role = number;
            }
            return;
        }
        if (std::int32_t* role = h.dockedSlot(b.placement)) *role = 0;
        if (placement) b.placement = p;
    });
    if (selection == 0) return 0;
    if (!any || relayout.value_or(0) == 0) return 1;
    if (selection == kEveryRow) {
        repaintSelection(selection, item, true, true);
        return 1;
    }
    layoutCellButtons(item, column, button, selection == kOneButton);
    ItemLock* lock = getLock();
    if (tryEnterLock(lock) != 0) {
        if (column == 1) {
            drawReportRow(item, nullptr, false, true);
        } else {
            paint(9);
        }
        leaveLock(lock);
    }
    return 1;
}

int ListViewElement::deleteCellButton(int column, int item, std::optional<int> button, std::optional<int> repaint) {
    CellHolder h = holder(item, column);
    if (!h) return 0;
    const int number = button.value_or(0);
    if (number <= 0) {
        for (std::int32_t* role : h.docked) *role = 0;
        h.buttons->edit().clear();
        h.rects->edit().clear();
        if (h.offsets) h.offsets->edit().clear();
    } else if (number <= h.buttonCount()) {
        const auto at = static_cast<std::ptrdiff_t>(number - 1);
        h.buttons->edit().erase(h.buttons->edit().begin() + at);
        if (number <= static_cast<int>(h.rects->size())) h.rects->edit().erase(h.rects->edit().begin() + at);
        if (h.offsets && number <= static_cast<int>(h.offsets->size())) {
            h.offsets->edit().erase(h.offsets->edit().begin() + at);
        }
        // The roles keep naming the same buttons: the removed one's role is free, later
        // ones move down with their buttons.
        for (std::int32_t* role : h.docked) {
            if (*role == number) {
                *role = 0;
            } else if (*role > number) {
                --*role;
            }
        }
        layoutCellButtons(item, column);
    } else {
        return 1;
    }
    // The hover and press references must not name a button that moved or went.
    for (CellButtonRef* ref : {&s_.hotButton, &s_.lastHotButton, &s_.pressedButton}) {
        if (ref->item == item && ref->column == column && (number <= 0 || ref->button >= number)) *ref = {};
    }
    if (repaint.value_or(1) == 1) repaintSelection(kEveryRow, item, true, false);
    return 1;
}

int ListViewElement::setCellButtonDisabled(int column, int item, int button, std::optional<int> disabled,
                                           std::optional<int> badgeDisabled, std::optional<int> repaint) {
    // Not given: the button and its badge both; a badge value not given with a given
    // button value: the badge stays usable.
    const int buttonValue = disabled.value_or(1);
    const int badgeValue = disabled ? badgeDisabled.value_or(0) : 1;
    bool any = false;
    const int selection = forSelectedButtons(column, item, button, [&](CellHolder&, ListViewCellButton& b, int) {
        any = true;
        b.disabled = buttonValue;
        if (b.hasBadge != 0) b.badgeDisabled = badgeValue;
    });
    if (selection == 0) return 0;
    if (any && repaint.value_or(1) == 1) repaintSelection(selection, item, true, true);
    return 1;
}

int ListViewElement::setCellButtonHidden(int column, int item, int button, std::optional<int> hidden,
                                         std::optional<int> repaint) {
    bool any = false;
    const int selection = forSelectedButtons(column, item, button, [&](CellHolder&, ListViewCellButton& b, int) {
        any = true;
        b.hidden = hidden.value_or(1);
    });
    if (selection == 0) return 0;
    if (any && repaint.value_or(1) == 1) repaintSelection(selection, item, true, false);
    return 1;
}

int ListViewElement::setCellButtonHotEffect(int column, int item, int button, std::optional<int> hotEffect) {
    return forSelectedButtons(column, item, button,
                              [&](CellHolder&, ListViewCellButton& b, int) { b.hotEffect = hotEffect.value_or(1); }) != 0
               ? 1
               : 0;
}

int ListViewElement::setCellButtonContent(int column, int item, int button, const std::optional<std::string>& text,
                                          const std::optional<std::string>& icon, std::optional<int> textAlign,
                                          std::optional<int> repaint) {
    if (!validColumn(column)) return 0;
    // One grey copy serves every button that takes the icon.
    const std::string grey = icon && !icon->empty() ? colorMatrixImageCopy(*icon) : std::string();
    bool any = false;
    const int selection = forSelectedButtons(column, item, button, [&](CellHolder&, ListViewCellButton& b, int) {
        any = true;
        if (text) b.text = *text;
        if (icon) b.icon = *icon;
        if (!grey.empty()) b.greyIcon = grey;
        if (textAlign) b.textAlign = *textAlign;
    });
    if (selection == 0) return 0;
    if (any && repaint.value_or(1) != 0) repaintSelection(selection, item, true, column != 1);
    return 1;
}

}  // namespace sonivex
