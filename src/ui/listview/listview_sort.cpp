// Sorting the rows by a column's texts. Whole rows move: a row's data, value, icon,
// looks, buttons, progress cell, mark and flags go wherever its text goes, so a click on
// a sorted row still acts on what it shows. Keys compare as unsigned bytes (GBK text is
// never collated), an empty text first, and equal keys keep their order.
#include <algorithm>
#include <numeric>

#include "ui/listview/ListViewElement.h"

namespace sonivex {

void ListViewElement::sortRows(int column, std::optional<int> descending, std::optional<int> redraw) {
    const bool byCell = column >= 2 && isReport() && column <= getColumnCount();
    if (column == 1 || byCell) {
        const int n = getItemCount();
        // The keys are looked up once; the sort then moves row numbers, not rows.
        static const std::string none;
        std::vector<const std::string*> keys(static_cast<std::size_t>(n) + 1, &none);
        for (int row = 1; row <= n; ++row) {
            const CellHolder h = holderOf(at(row), column);
            if (h) keys[static_cast<std::size_t>(row)] = h.text;
        }
        auto key = [&keys](int row) -> const std::string& { return *keys[static_cast<std::size_t>(row)]; };
        std::vector<int> order(static_cast<std::size_t>(n));
        std::iota(order.begin(), order.end(), 1);
        // std::string compares through char_traits<char>, which orders bytes as unsigned.
        if (descending.value_or(0) == 1) {
            std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return key(b) < key(a); });
        } else {
            std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return key(a) < key(b); });
        }
        std::vector<ListViewItem> sorted;
        sorted.reserve(items_.size());
        std::vector<int> newIndexOf(static_cast<std::size_t>(n) + 1, 0);
        for (int position = 1; position <= n; ++position) {
            const int old = order[static_cast<std::size_t>(position - 1)];
            newIndexOf[static_cast<std::size_t>(old)] = position;
            sorted.push_back(std::move(at(old)));
        }
        items_ = std::move(sorted);
        remapRowIndexes(newIndexOf);
    }
    if (redraw.value_or(1) == 1) this->redraw();
}

void ListViewElement::remapRowIndexes(const std::vector<int>& newIndexOf) {
    auto remap = [&newIndexOf](std::int32_t& index) {
        if (index >= 1 && static_cast<std::size_t>(index) < newIndexOf.size()) {
            index = newIndexOf[static_cast<std::size_t>(index)];
        }
    };
    for (std::int32_t* kept : {&s_.selectedItem, &s_.previousSelectedItem, &s_.hotItem, &s_.lastHotItem,
                               &s_.anchorItem, &s_.editItem}) {
        remap(*kept);
    }
    for (int& selected : selectedItems_) remap(selected);
    for (CellButtonRef* ref : {&s_.hotButton, &s_.lastHotButton, &s_.pressedButton}) remap(ref->item);
}

}  // namespace sonivex
