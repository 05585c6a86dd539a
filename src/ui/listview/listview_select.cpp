// Selecting rows from the program, reading and writing single properties of rows, cells and
// columns, searching the rows, the colours and fonts of rows and of the element, and the
// handler routines the message handling calls. The selected-row list, the rows' flags
// and the current row are changed together: a row is in the list exactly while its flag
// is set, and the current row is a selected one or none.
#include "ui/core/ItemLock.h"
#include "ui/listview/ListViewElement.h"

namespace sonivex {

using namespace platform;

// The grip value hitTest reports is needed only by other callers, so it lands in a local and is
// dropped.
int ListViewElement::itemAtPoint(int x, int y) const {
    int grip = 0;
    return hitTest(x, y, grip);
}

int ListViewElement::getColumnAtPoint(int x, int y) const { return columnAtPoint(x, y); }

// The two fields are zeroed only after clearSelection has run, and the caller gets
// clearSelection's own answer.
int ListViewElement::deselectAll() {
    const int result = clearSelection(1);
    // A click on the row that was current must select it again.
    s_.selectedItem = s_.previousSelectedItem = 0;
    return result;
}

// Fields left empty keep their stored value, so one colour can be changed alone. Nothing is
// repainted here: the new values show at the next paint.
int ListViewElement::setHighlightColours(const HighlightColours& c) {
    if (c.hotColour) s_.hotColour = *c.hotColour;
    if (c.hotAlpha) s_.hotAlpha = *c.hotAlpha;
    if (c.selectColour) s_.selectColour = *c.selectColour;
    if (c.selectAlpha) s_.selectAlpha = *c.selectAlpha;
    if (c.tileColour) s_.tileColour = *c.tileColour;
    if (c.tileAlpha) s_.tileAlpha = *c.tileAlpha;
    return 1;
}

int ListViewElement::setAccentColour(std::int32_t colour) {
    s_.accentColour = colour;
    return 1;
}

// Unlike setAccentColour this can repaint at once. Only a redraw of exactly 1, or none given, does
// so; 2 stores the colours and leaves the picture alone.
int ListViewElement::setTextColours(std::optional<std::int32_t> textColourOverride,
                                    std::optional<std::int32_t> accentColour, std::optional<int> redraw) {
    if (textColourOverride) s_.textColourOverride = *textColourOverride;
    if (accentColour) s_.accentColour = *accentColour;
    if (redraw.value_or(1) == 1) this->redraw();
    return 1;
}

// Each of these setters replaces the routine held before, so there is one routine per event, and
// the comma expression makes the answer 1 whatever was passed.
int ListViewElement::setCellButtonHandler(Routine routine) { return s_.cellButtonHandler = routine, 1; }
int ListViewElement::setCellButtonHandler2(Routine routine) { return s_.cellButtonHandler2 = routine, 1; }
int ListViewElement::setItemClickHandler(Routine routine) { return s_.itemClickHandler = routine, 1; }
int ListViewElement::setHeaderClickHandler(Routine routine) { return s_.headerClickHandler = routine, 1; }
int ListViewElement::setRightButtonUpHandler(Routine routine) { return s_.rightButtonUpHandler = routine, 1; }
int ListViewElement::setRightButtonDownHandler(Routine routine) { return s_.rightButtonDownHandler = routine, 1; }
int ListViewElement::setSelectionHandler(Routine routine) { return s_.selectionHandler = routine, 1; }
int ListViewElement::setDoubleClickHandler(Routine routine) { return s_.doubleClickHandler = routine, 1; }

// Reads the flags instead of selectedItems_, so the indexes come out in row order: rows selected
// as 5, then 2 are appended as 2, 5. `out` is not emptied first, and the result counts only what
// this call added.
int ListViewElement::getSelectedItems(std::vector<int>& out) const {
    int appended = 0;
    for (int i = 1; i <= static_cast<int>(items_.size()); ++i) {
        if (at(i).selected != 0) {
            out.push_back(i);
            ++appended;
        }
    }
    return appended;
}

// Without a value the option is switched on. Turning it off never scrolls, whatever redraw says.
int ListViewElement::setKeepSelectionVisible(std::optional<int> value, std::optional<int> redraw) {
    s_.keepSelectionVisible = value.value_or(1);
    if (s_.keepSelectionVisible != 0 && redraw.value_or(1) != 0) ensureItemVisible();
    return 1;
}

int ListViewElement::scrollToItem(int index) {
    if (!validItem(index)) return 0;
    ensureItemVisible(index);
    return 1;
}

// Selecting or deselecting from the program, with the flag, the list and the current row updated
// together. In single selection with row 3 selected, selectItem(5) clears row 3's flag, takes it
// off the list and repaints it, then lists row 5 and makes it current, previous and anchor.
int ListViewElement::selectItem(int index, std::optional<int> selected) {
    if (!validItem(index)) return 0;
    // Any nonzero argument is stored as 1, so the flag holds only 0 or 1.
    const int value = selected.value_or(1) != 0 ? 1 : 0;
    ListViewItem& row = at(index);
    // Must be read before the flag is overwritten: it decides below whether the list gains or
    // loses an entry.
    const int wasSelected = row.selected;
    row.selected = value;
    if (s_.multiSelect == 0 && value != 0) {
        // One selected row at most: every other one goes, not only the previous one.
        const std::vector<int> others = selectedItems_;
        // The loop walks a copy because removeSelectedIndex changes selectedItems_ while it runs.
        // Indexes that are no longer valid rows are passed over before at() is reached.
        for (int other : others) {
            if (other == index || !validItem(other)) continue;
            at(other).selected = 0;
            removeSelectedIndex(other);
            repaintRow(other);
        }
    }
    if (value != 0) {
        s_.selectedItem = index;
        // A row that was already selected is in the list, and a second entry would outlive one
        // removal.
        if (wasSelected == 0) selectedItems_.push_back(index);
        s_.previousSelectedItem = s_.anchorItem = index;
    } else {
        // With single selection no other row can take over, so losing the current row leaves 0 in
        // all three fields. Deselecting a row that is not current leaves them untouched in either
        // mode.
        if (s_.multiSelect == 0) {
            if (s_.selectedItem == index) s_.selectedItem = s_.previousSelectedItem = s_.anchorItem = 0;
        } else if (s_.selectedItem == index) {
            s_.selectedItem = s_.previousSelectedItem = s_.anchorItem = firstSelectedItem();
        }
        if (wasSelected != 0) removeSelectedIndex(index);
    }
    // The row is drawn in any case: scrolling it into view paints only when the view moves.
    showSelectionChange(index);
    if (s_.keepSelectionVisible != 0) ensureItemVisible();
    return 1;
}

int ListViewElement::isItemSelected(int index) const { return validItem(index) ? at(index).selected : 0; }

// -1 stands for an invalid index, but a row may also hold -1 as its value, so the answer alone
// does not prove the row is missing.
int ListViewElement::getItemValue(int index) const { return validItem(index) ? at(index).value : -1; }

int ListViewElement::setItemValue(int index, std::int32_t value) {
    if (!validItem(index)) return 0;
    at(index).value = value;
    return 1;
}

// An invalid index and a row with empty data give the same empty string.
std::string ListViewElement::getItemData(int index) const { return validItem(index) ? at(index).data : std::string(); }

std::string ListViewElement::getItemIcon(int index) const { return validItem(index) ? at(index).icon : std::string(); }

// ---- Cells ----------------------------------------------------------------------------------

namespace {

// Which holder the cell getters and setCellTip address: 1 the row, c >= 2 the cell of
// column c, 0 none (they answer "" or 0). Icon lists have only the row.
int cellFieldColumn(const ListViewItem* row, int displayMode, std::optional<int> column, int columnCount) {
    if (row == nullptr) return 0;
    // An icon list ignores the column altogether, so even column 5 addresses the row itself.
    if (displayMode == kIconListMode) return 1;
    if (displayMode != kReportMode) return 0;
    const int c = column.value_or(1);
    if (c == 1) return 1;
    // Column c lives in cells[c - 2], since column 1 is the row's own text. A row with two cells
    // therefore answers for columns 2 and 3, and column 4 gives 0 even when the report has five
    // columns.
    if (c < 2 || c > columnCount || static_cast<std::size_t>(c - 2) >= row->cells.size()) return 0;
    return c;
}

}  // namespace

std::string ListViewElement::getCellText(int item, std::optional<int> column) const {
    // A result of 2 or more means the row has that cell, which is why cell() is dereferenced below
    // without a null check.
    const int c = cellFieldColumn(this->item(item), s_.displayMode, column, getColumnCount());
    return c == 0 ? std::string() : c == 1 ? at(item).text : cell(item, c)->text;
}

std::string ListViewElement::getCellTip(int item, std::optional<int> column) const {
    const int c = cellFieldColumn(this->item(item), s_.displayMode, column, getColumnCount());
    return c == 0 ? std::string() : c == 1 ? at(item).tip : cell(item, c)->tip;
}

int ListViewElement::setCellTip(int item, std::optional<int> column, const std::string& text) {
    const int c = cellFieldColumn(this->item(item), s_.displayMode, column, getColumnCount());
    if (c == 0) return 0;
    (c == 1 ? at(item).tip : at(item).cells[static_cast<std::size_t>(c - 2)].tip) = text;
    return 1;
}

// Differs from getCellText: a missing column, or one without a cell in this row, falls back to the
// row's own subtext instead of an empty string. Only reports answer at all.
std::string ListViewElement::getCellSubText(int item, std::optional<int> column) const {
    if (!isReport() || !validItem(item)) return {};
    if (column && *column >= 2) {
        if (const ListViewCell* c = cell(item, *column); c && *column <= getColumnCount()) return c->subText;
    }
    return at(item).subText;
}

// Returns the first matching row at or after start, or -1. To find the next match, pass the found
// index plus 1; past the last row that is invalid and ends the search with -1.
int ListViewElement::findItem(const std::string& text, std::optional<int> column, std::optional<int> start,
                              std::optional<int> exact) const {
    const int from = start.value_or(1);
    // An empty text is refused because every string starts with it, so a prefix search would match
    // the first row tried.
    if (!validItem(from) || text.empty()) return -1;
    if (s_.displayMode != kIconListMode && !isReport()) return -1;
    const bool whole = exact.value_or(1) != 0;
    const int c = column.value_or(1);
    for (int i = from; i <= static_cast<int>(items_.size()); ++i) {
        // When the column is out of range or the row lacks the cell, the holder is null and the
        // row's own text is compared instead.
        const ListViewCell* holder = isReport() && c >= 2 && c <= getColumnCount() ? cell(i, c) : nullptr;
        const std::string& candidate = holder ? holder->text : at(i).text;
        // Inexact means a prefix, byte for byte: "ab" finds "abc" but not "cab" or "ABC".
        if (whole ? candidate == text : candidate.starts_with(text)) return i;
    }
    return -1;
}

// ---- Colours and fonts ------------------------------------------------------------------------

int ListViewElement::setColumnColours(int column, std::optional<std::int32_t> textColour,
                                      std::optional<std::int32_t> backColour) {
    if (!isReport() || !validColumn(column)) return 0;
    ListViewColumn& c = columns_[static_cast<std::size_t>(column - 1)];
    if (textColour) c.textColour = *textColour;
    if (backColour) c.backColour = *backColour;
    return 1;
}

namespace {

// Runs `change` on the row's fields (column 1), on one cell, or, without a column, on the
// row and every cell; false when the report refuses the address.
template <typename Change>
bool changeRowFields(ListViewItem* row, std::optional<int> column, int columnCount, const Change& change) {
    // All refusals come before the first change, so false means that nothing was touched.
    if (row == nullptr || (column && (*column < 1 || *column > columnCount))) return false;
    if (!column || *column == 1) change(*row);
    if (!column) {
        for (ListViewCell& c : row->cells) change(c);
    } else if (*column >= 2) {
        const auto k = static_cast<std::size_t>(*column - 2);
        // A row may hold fewer cells than the report has columns, so a valid column number is not
        // enough.
        if (k >= row->cells.size()) return false;
        change(row->cells[k]);
    }
    return true;
}

}  // namespace

int ListViewElement::setRowColours(int item, const RowColours& colours) {
    if (!isReport()) return 0;
    // The lambda takes auto& because it runs on both the row record and its cells, which share
    // these field names.
    const bool done = changeRowFields(itemRecord(item), colours.column, getColumnCount(), [&](auto& target) {
        if (colours.textColour) target.textColour = *colours.textColour;
        if (colours.backColour) target.backColour = *colours.backColour;
        if (colours.backAlpha) target.backAlpha = *colours.backAlpha;
        if (colours.subTextColour) target.subTextColour = *colours.subTextColour;
    });
    if (!done) return 0;
    if (colours.redraw.value_or(1) != 0) {
        ItemLock* lock = getLock();
        // The paint happens only if the lock is obtained, and only then is it left again. When it
        // is not, the colours are stored all the same and the answer is still 1.
        if (tryEnterLock(lock) != 0) {
            paint(9);
            leaveLock(lock);
        }
    }
    return 1;
}

int ListViewElement::setRowFont(int item, const RowFont& font) {
    if (!isReport()) return 0;
    const bool done = changeRowFields(itemRecord(item), font.column, getColumnCount(), [&](auto& target) {
        if (font.fontName) target.fontName = *font.fontName;
        if (font.fontSize) target.fontSize = *font.fontSize;
        if (font.fontStyle) target.fontStyle = *font.fontStyle;
        if (font.textEffect) target.textEffect = *font.textEffect;
        if (font.effectColour) target.effectColour = *font.effectColour;
        if (font.textColour) target.textColour = *font.textColour;
    });
    if (!done) return 0;
    // Only this row is drawn again, where setRowColours goes through paint.
    if (font.redraw.value_or(1) != 0) drawReportRow(item, nullptr);
    return 1;
}

int ListViewElement::setHeaderColour(std::int32_t colour, std::optional<int> alpha, std::optional<int> redraw) {
    if (!isReport()) return 0;
    s_.headerColour = colour;
    if (alpha) s_.headerAlpha = *alpha;
    // Only the header cells are redrawn, since no row uses these two values here.
    if (redraw.value_or(1) == 1) {
        for (int c = 1; c <= getColumnCount(); ++c) drawHeaderCell(c, nullptr);
    }
    return 1;
}

int ListViewElement::setBackground(int alpha, std::optional<std::int32_t> colour) {
    s_.cellBackAlpha = alpha;
    if (colour) s_.backColour = *colour;
    // The stored colour is passed on, so a call without one changes the alpha and keeps the colour
    // set earlier.
    ElementBase::setBackground(s_.backColour, s_.cellBackAlpha);
    applyRect({}, {}, {}, {});
    return 1;
}

}  // namespace sonivex
