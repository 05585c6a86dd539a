/*
 * Gathers pointers to one column's fields in a row, so writes through the holder change the row
 * itself and a holder must not outlive a move of the row or its cells.
 */
#include "ui/listview/listview_holder.h"

namespace sonivex {

CellHolder holderOf(ListViewItem& row, int column) {
    CellHolder h;
    if (column == 1) {
        // Values bind by member order; swapping two of one type, such as flow and align, would
        // still compile.
        h = {&row.buttons, &row.buttonRects, nullptr, &row.rect, &row.buttonFlow, &row.buttonAlign, &row.buttonGap,
             {&row.dockedButton3, &row.dockedButton4, &row.dockedButton5, &row.dockedButton6},
             &row.textRect, &row.subTextRect, &row.progress, &row.text, &row.tip, &row.backImage, &row.backImageMode};
    } else if (column >= 2 && static_cast<std::size_t>(column - 1) <= row.cells.size()) {
        // With 3 cells, column 4 passes (3 <= 3) and takes index 2; column 5 stays empty.
        ListViewCell& c = row.cells[static_cast<std::size_t>(column - 2)];
        h = {&c.buttons, &c.buttonRects, &c.buttonOffsets, &c.rect, &c.buttonFlow, &c.buttonAlign, &c.buttonGap,
             {&c.dockedButton3, &c.dockedButton4, &c.dockedButton5, &c.dockedButton6},
             &c.textRect, &c.subTextRect, &c.progress, &c.text, &c.tip, &c.backImage, &c.backImageMode};
    }
    return h;
}

}  // namespace sonivex
