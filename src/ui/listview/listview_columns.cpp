// Report columns: inserting a column (and its cell in every row), the column and header
// accessors, and the grid. Column 1 is the rows' own fields; column c >= 2 is entry c - 1
// of every row's cells, so a column's insertion shifts the cells of every row with it.
#include "ui/listview/ListViewElement.h"

namespace sonivex {

namespace {

constexpr std::int32_t kSubTextColour = 0x606060;

// The cell a new column brings into each row.
ListViewCell columnCell(std::int32_t cellBackAlpha) {
    ListViewCell fresh;
    fresh.backColour = kNoColour;
    fresh.backAlpha = cellBackAlpha;
    fresh.textColour = kNoColour;
    fresh.subTextColour = kSubTextColour;
    return fresh;
}

}  // namespace

// No position, or -1, appends. Any other position names the column the new one goes in front of:
// with three columns, 3 puts it before the third, and 4 is refused along with 0. The checks come
// before any edit, so a refused call changes nothing.
int ListViewElement::insertColumn(const ColumnArgs& args) {
    if (!isReport()) return 0;
    const int count = static_cast<int>(columns_.size());
    int position = args.position.value_or(-1);
    if (position == 0 || position > count) return 0;
    ListViewColumn added;
    added.width = args.width.value_or(50);
    if (args.headerTextAlign) added.headerTextAlign = *args.headerTextAlign;
    if (args.textAlign) added.textAlign = *args.textAlign;
    added.headerImage = args.headerImage;
    added.headerText = args.headerText;
    added.headerSeparator = args.headerSeparator.value_or(1);
    added.buttonColour = args.buttonColour.value_or(0xFFFFFF);

    if (position == -1) {
        columns_.push_back(std::move(added));
        const auto n = columns_.size();
        if (n > 1) {
            // The very first column adds no cell, as it is the rows' own fields. When the third is
            // appended, n is 3: each row is sized to two cells and index 1 is the new one. The
            // resize also fills up rows that were short of cells.
            for (ListViewItem& row : items_) {
                row.cells.resize(n - 1);
                row.cells[n - 2] = columnCell(s_.cellBackAlpha);
            }
        }
    } else {
        // Column 1 is the rows' own: nothing goes before it.
        if (position < 2) position = 2;
        columns_.insert(columns_.begin() + (position - 1), std::move(added));
        for (ListViewItem& row : items_) {
            ListViewCell fresh = columnCell(s_.cellBackAlpha);
            fresh.buttonGap = 3;
            // Inserting past the end of a vector is undefined, so a short row takes the cell at
            // its end. Position 4 means index 2, but a row with one cell gets it at index 1.
            const auto at = std::min(static_cast<std::size_t>(position - 2), row.cells.size());
            row.cells.insert(row.cells.begin() + static_cast<std::ptrdiff_t>(at), std::move(fresh));
        }
    }
    if (args.redraw.value_or(1) != 0) redraw();
    return 1;
}

// -1 means no such column or not a report. The parameter is c because one called column would hide
// the accessor used here.
int ListViewElement::getColumnWidth(int c) const { return isReport() && validColumn(c) ? column(c)->width : -1; }

int ListViewElement::getColumnTextAlign(int c) const {
    return isReport() && validColumn(c) ? column(c)->textAlign : -1;
}

std::string ListViewElement::getColumnHeaderText(int c) const {
    return isReport() && validColumn(c) ? column(c)->headerText : std::string();
}

int ListViewElement::getColumnHeaderAlign(int c) const {
    return isReport() && validColumn(c) ? column(c)->headerTextAlign : -1;
}

// The redraw parameter hides the method of that name, hence this->redraw() below. A narrower
// column 1 also shifts its buttons at the next paint, since drawItemButton keeps them inside this
// width.
int ListViewElement::setColumnWidth(int c, int width, std::optional<int> headerSeparator, std::optional<int> redraw) {
    if (!isReport() || !validColumn(c)) return 0;
    ListViewColumn& target = columns_[static_cast<std::size_t>(c - 1)];
    target.width = width;
    if (headerSeparator) target.headerSeparator = *headerSeparator;
    if (redraw.value_or(1) != 0) this->redraw();
    return 1;
}

int ListViewElement::setColumnTextAlign(int c, int align, std::optional<int> redraw) {
    if (!isReport() || !validColumn(c)) return 0;
    columns_[static_cast<std::size_t>(c - 1)].textAlign = align;
    if (redraw.value_or(1) != 0) this->redraw();
    return 1;
}

// Refused while the header is hidden, and then the alignment is not stored either. Only the one
// header cell is repainted, as the rows do not use this value.
int ListViewElement::setColumnHeaderAlign(int c, int align, std::optional<int> repaint) {
    if (!isReport() || s_.headerVisible == 0 || !validColumn(c)) return 0;
    columns_[static_cast<std::size_t>(c - 1)].headerTextAlign = align;
    if (repaint.value_or(1) == 1) repaintHeaderCell(c);
    return 1;
}

// Outside a report nothing is stored, though the result is still 1.
int ListViewElement::setGridLines(int mode, std::optional<int> redraw) {
    if (isReport()) {
        s_.gridLines = mode;
        if (redraw.value_or(1) == 1) paint(9);
    }
    return 1;
}

// Works only while grid lines are on, so call setGridLines with a nonzero mode first; a colour
// given earlier is refused, not remembered.
int ListViewElement::setGridLineColour(std::int32_t colour, std::optional<int> redraw) {
    if (!isReport() || s_.gridLines == 0) return 0;
    s_.gridColour = colour;
    if (redraw.value_or(1) == 1) paint(9);
    return 1;
}

// An image not given keeps the current one, while a given empty string replaces it. The text is
// always replaced in a report; in other modes the column is not checked and nothing is stored.
int ListViewElement::setColumnHeader(int c, const std::string& headerText, const std::optional<std::string>& headerImage,
                                     std::optional<int> repaint) {
    if (isReport()) {
        if (!validColumn(c)) return 0;
        ListViewColumn& target = columns_[static_cast<std::size_t>(c - 1)];
        target.headerText = headerText;
        if (headerImage) target.headerImage = *headerImage;
    }
    if (repaint.value_or(1) == 1) repaintHeaderCell(c);
    return 1;
}

}  // namespace sonivex
