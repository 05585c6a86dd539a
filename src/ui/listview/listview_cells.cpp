// Cells and their buttons: writing a cell, adding a button (the first one takes a fresh
// cell's blank slot), the queries on single buttons, cell background images and removing
// a column.
#include <algorithm>

#include "ui/draw/ColorMatrix.h"
#include "ui/draw/GdiImage.h"
#include "ui/listview/ListViewElement.h"

namespace sonivex {

using namespace platform;

// Rows and columns both count from 1. An index out of range gives an empty holder, so code that
// follows its pointers must test the holder first, as addCellButton and setCellBackImage do.
CellHolder ListViewElement::holder(int item, int column) {
    if (!validItem(item) || !validColumn(column)) return {};
    return holderOf(at(item), column);
}

// Takes the column before the row, as the public button queries do, while holder takes the row
// first. Both are plain ints, so a swapped pair compiles and reaches the wrong cell. The queries
// below test the result for null before they read it.
const ListViewCellButton* ListViewElement::cellButton(int column, int item, int button) const {
    return holder(item, column).find(button);
}

// Writes just the fields the change carries and leaves the others as they were. A row or column
// that does not exist returns 0. In a mode that is neither the icon list nor a report nothing is
// stored or repainted, yet the result is 1.
int ListViewElement::setCell(int item, const CellChange& change) {
    if (!validItem(item)) return 0;
    ListViewItem& row = at(item);
    const int column = change.column.value_or(1);
    auto apply = [&change](std::string& text, std::string& icon, std::string& tip, FontSpec& subTextFont) {
        if (change.text) text = *change.text;
        if (change.icon) icon = *change.icon;
        if (change.tip) tip = *change.tip;
        if (change.secondTextFont) subTextFont = *change.secondTextFont;
    };
    // The icon list has one cell per row, so the column is ignored here, and a second text or text
    // colour in the change is not stored.
    if (s_.displayMode == kIconListMode) {
        apply(row.text, row.icon, row.tip, row.subTextFont);
    } else if (isReport()) {
        // Column 1 lives in the row's own fields, and a column of 0 or less lands there too. A
        // text colour is stored for later columns only.
        if (column <= 1) {
            apply(row.text, row.icon, row.tip, row.subTextFont);
            if (change.secondText) row.subText = *change.secondText;
        } else {
            // A row may hold fewer cells than there are columns, so both counts are checked.
            // Column c is cells[c - 2]: with two cells, column 3 passes (2 > 2 is false) and reads
            // index 1, while column 4 is refused.
            if (column > getColumnCount() || static_cast<std::size_t>(column - 1) > row.cells.size()) return 0;
            ListViewCell& cell = row.cells[static_cast<std::size_t>(column - 2)];
            apply(cell.text, cell.icon, cell.tip, cell.subTextFont);
            if (change.secondText) cell.subText = *change.secondText;
            if (change.textColour) cell.textColour = *change.textColour;
        }
    } else {
        return 1;
    }
    if (change.redraw.value_or(1) != 0) repaintRow(item);
    return 1;
}

namespace {

// The badge as a button takes it: every state image it lacks is its normal one, and a
// size not given is the normal image's own.
CellButtonBadge badgeOf(const CellButtonBadge& given) {
    CellButtonBadge badge = given;
    for (std::string* image : {&badge.hotImage, &badge.pressedImage, &badge.disabledImage}) {
        if (image->empty()) *image = badge.normalImage;
    }
    // The image is decoded only when a size is missing, and each side is filled on its own: a
    // given width of 16 with no height, over a 24 by 20 image, makes 16 by 20. An image that fails
    // to decode leaves the missing side at 0.
    if (badge.width <= 0 || badge.height <= 0) {
        GdiImage image;
        const bool decoded = image.loadFromBytes(badge.normalImage) == 0;
        if (badge.width <= 0) badge.width = decoded ? image.width() : 0;
        if (badge.height <= 0) badge.height = decoded ? image.height() : 0;
    }
    return badge;
}

}  // namespace

// Returns the new button's number, counted from 1, or -1 when refused. Every refusal comes before
// the first edit, so a refused call leaves the cell as it was.
int ListViewElement::addCellButton(int item, int column, const CellButtonArgs& args) {
    if (!isReport() || !validItem(item) || !validColumn(column)) return -1;
    CellHolder h = holder(item, column);
    if (!h) return -1;
    const int kind = args.kind.value_or(0);
    if (kind == 2 && args.normalImage.empty()) return -1;

    std::vector<ListViewCellButton>& buttons = h.buttons->edit();
    // A lone entry with present at 0 is the blank slot and is overwritten, so the first real
    // button gets slot 0 and number 1. With two buttons already there the slot is 2, the list
    // grows to three and the result is 3.
    const bool reuseBlank = buttons.size() == 1 && buttons[0].present == 0;
    const std::size_t slot = reuseBlank ? 0 : buttons.size();
    buttons.resize(slot + 1);
    // Buttons, rectangles and, where the cell has them, offsets are parallel lists matched by
    // index, so they must grow together. deleteCellButton erases from them in the same way.
    h.rects->edit().resize(slot + 1);
    if (h.offsets) {
        h.offsets->edit().resize(slot + 1);
        h.offsets->edit()[slot] = args.offset.value_or(ValuePair{});
    }
    // The reference is taken after the resize, because growing the vector can move its elements.
    ListViewCellButton& b = buttons[slot];
    b = ListViewCellButton{};
    b.icon = args.icon;
    if (!args.icon.empty()) b.greyIcon = colorMatrixImageCopy(args.icon);
    b.text = args.text;
    const ListViewColumn& col = columns_[static_cast<std::size_t>(column - 1)];
    // Six pixels less than the column by default: a column 100 wide gives a button of 94. The
    // value is fixed when the button is added and does not follow a later setColumnWidth by
    // itself.
    b.width = args.width.value_or(static_cast<int>(static_cast<double>(col.width) - 6.0));
    b.height = args.height.value_or(18);
    b.present = 1;
    b.tip = args.tip;
    b.placement = args.placement;
    b.textColour = args.textColour;
    if (args.style) b.style = *args.style;
    // A colour given for the button is its own; otherwise the column's button colour.
    b.fillColour = args.colour.value_or(col.buttonColour);
    b.disabledTextColour = 0x606060;
    b.hotEffect = 1;
    b.textBelowIcon = args.textBelowIcon;
    b.kind = kind;
    b.textAlign = 1;
    // The normal image is known to be present here, since kind 2 without one was refused above. It
    // stands in for each state image not given.
    if (kind == 2) {
        b.normalImage = args.normalImage;
        b.hotImage = args.hotImage.value_or(args.normalImage);
        b.pressedImage = args.pressedImage.value_or(args.normalImage);
        b.disabledImage = args.disabledImage.value_or(args.normalImage);
    }
    // A badge without a normal image is dropped: hasBadge stays 0, and drawBadge returns at once
    // for such a button.
    if (args.badge && !args.badge->normalImage.empty()) {
        b.hasBadge = 1;
        b.badge = badgeOf(*args.badge);
    }
    // Layout must come before drawing, which reads the rectangles. With redraw at 0 neither
    // happens, so the button is stored but has not been given its place yet.
    if (args.redraw.value_or(1) != 0) {
        layoutCellButtons(item, column);
        drawReportRow(item, nullptr, false, true);
    }
    return static_cast<int>(slot) + 1;
}

// -1 means there is no such cell, which keeps it apart from a cell with 0 buttons.
int ListViewElement::getCellButtonCount(int column, int item) const {
    const CellHolder h = holder(item, column);
    return h ? h.buttonCount() : -1;
}

// Three results: 1, 0, or -1 for no such button. Compare with 1, since -1 also counts as true in a
// condition.
int ListViewElement::isCellButtonDisabled(int column, int item, int button) const {
    const ListViewCellButton* b = cellButton(column, item, button);
    return b ? (b->disabled != 0 ? 1 : 0) : -1;
}

int ListViewElement::isCellButtonBadgeDisabled(int column, int item, int button) const {
    const ListViewCellButton* b = cellButton(column, item, button);
    if (!b || b->hasBadge == 0) return -1;
    return b->badgeDisabled != 0 ? 1 : 0;
}

// When the button is missing, the icon output is left untouched.
std::string ListViewElement::getCellButtonText(int column, int item, int button, std::string* icon) const {
    const ListViewCellButton* b = cellButton(column, item, button);
    if (!b) return "-1";
    if (icon) *icon = b->icon;
    return b->text;
}

Rect ListViewElement::getCellButtonRect(int column, int item, int button) const {
    const Rect* r = cellButton(column, item, button) ? holder(item, column).findRect(button) : nullptr;
    return r ? *r : Rect{};
}

// Stores the rectangle without repainting or moving the badge. For placements 3 to 6 dockButton
// works out left and top again when the button is painted, so only the size given here lasts.
void ListViewElement::setCellButtonRect(int column, int item, int button, const Rect& rect) {
    Rect* r = cellButton(column, item, button) ? holder(item, column).buttonRect(button) : nullptr;
    if (r) *r = rect;
}

// The stored value comes back whole; painting keeps just its low 24 bits.
std::int32_t ListViewElement::getCellButtonTextColour(int column, int item, int button) const {
    const ListViewCellButton* b = cellButton(column, item, button);
    return b ? b->textColour : -1;
}

std::int32_t ListViewElement::getCellButtonFillColour(int column, int item, int button) const {
    const ListViewCellButton* b = cellButton(column, item, button);
    return b ? b->fillColour : -1;
}

std::string ListViewElement::getCellButtonTip(int column, int item, int button) const {
    const ListViewCellButton* b = cellButton(column, item, button);
    return b ? b->tip : "-1";
}

// Serves columns 2 and up; column 1 gives an empty string even when the row has an icon, as does a
// missing cell.
std::string ListViewElement::getCellIcon(int item, int column) const {
    if (column < 2 || !validItem(item) || !validColumn(column)) return {};
    const ListViewItem& row = at(item);
    return static_cast<std::size_t>(column - 1) <= row.cells.size() ? row.cells[static_cast<std::size_t>(column - 2)].icon
                                                                      : std::string();
}

// A mode not given is stored as 0; the earlier mode is not kept.
int ListViewElement::setCellBackImage(int item, int column, const std::string& image, std::optional<int> mode,
                                      std::optional<int> repaint) {
    CellHolder h = holder(item, column);
    if (!h) return 0;
    *h.backImage = image;
    *h.backImageMode = mode.value_or(0);
    if (repaint.value_or(1) != 0) paint(9);
    return 1;
}

// Column 1 cannot be removed, because its content is the rows' own fields and not an entry in
// their cells.
int ListViewElement::deleteColumn(int column, std::optional<int> repaint) {
    if (!isReport() || column < 2 || !validColumn(column)) return 0;
    columns_.erase(columns_.begin() + (column - 1));
    for (ListViewItem& row : items_) {
        // Removing column 3 erases columns_[2] and cells[1]. A row too short to have that cell is
        // skipped.
        if (static_cast<std::size_t>(column - 1) <= row.cells.size()) row.cells.erase(row.cells.begin() + (column - 2));
    }
    s_.columnsPerRow = getColumnCount();
    // What the list keeps by column follows the columns that move down; what named the
    // removed one names nothing.
    for (std::int32_t* kept : {&s_.hotColumn, &s_.lastHotColumn, &s_.mouseColumn, &s_.pressColumn, &s_.editColumn,
                               &s_.dragColumn}) {
        if (*kept == column) {
            *kept = 0;
        } else if (*kept > column) {
            // With column 3 removed, a kept 5 becomes 4, a 3 becomes 0, and 2 or 0 stays.
            --*kept;
        }
    }
    for (CellButtonRef* ref : {&s_.hotButton, &s_.lastHotButton, &s_.pressedButton}) {
        // The whole reference is cleared, row and button number included, so it cannot point at a
        // button in the column that took the removed one's place.
        if (ref->column == column) {
            *ref = {};
        } else if (ref->column > column) {
            --ref->column;
        }
    }
    if (repaint.value_or(1) == 1) redraw();
    return 1;
}

// A zero routine is refused, so a handler once set can be replaced here but not cleared.
int ListViewElement::setSpareHandler(Routine routine) {
    if (routine == 0) return 0;
    s_.spareHandler = routine;
    return 1;
}

}  // namespace sonivex
