// Sorting the rows by a column's texts. Whole rows move: a row's data, value, icon,
// looks, buttons, progress cell, mark and flags go wherever its text goes, so a click on
// a sorted row still acts on what it shows. Keys compare as unsigned bytes (GBK text is
// never collated), an empty text first, and equal keys keep their order.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "ui/listview/ListViewElement.h"

namespace sonivex {

namespace {

struct SortKey {
    // The first eight bytes, the first in the highest byte and zeros past the end: two keys
    // whose heads differ compare as these numbers do, without a call to compare bytes.
    std::uint64_t head;
    std::string_view text;
    int row;
};

std::uint64_t headOf(std::string_view text) {
    std::uint64_t head = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        head = head << 8 | (i < text.size() ? static_cast<unsigned char>(text[i]) : 0U);
    }
    return head;
}

// The text a row is sorted by: its own (column 1) or a cell's; nullptr for a row without
// that cell, which sorts as an empty text.
const std::string* keyText(const ListViewItem& row, int column) {
    if (column == 1) return &row.text;
    const auto cell = static_cast<std::size_t>(column - 2);
    return cell < row.cells.size() ? &row.cells[cell].text : nullptr;
}

// string_view compares through char_traits<char>, which orders bytes as unsigned.
bool before(const SortKey& a, const SortKey& b) { return a.head != b.head ? a.head < b.head : a.text < b.text; }

}  // namespace

void ListViewElement::sortRows(int column, std::optional<int> descending, std::optional<int> redraw) {
    const bool byCell = column >= 2 && isReport() && column <= getColumnCount();
    if (column == 1 || byCell) {
        const int n = getItemCount();
        // The keys are copied end to end into one buffer, once: the sort then compares bytes
        // that lie together instead of reaching into a row record per comparison.
        std::string packed;
        std::vector<SortKey> keys(static_cast<std::size_t>(n));
        std::vector<std::size_t> ends(static_cast<std::size_t>(n));
        // Each row record lies in its own allocation, and a cell's text in its cells'
        // array: the walk asks for the record and the text some rows ahead so that their
        // loads overlap rather than wait one after the other.
        constexpr int kAhead = 8;
        for (int row = 1; row <= n; ++row) {
            if (row + 2 * kAhead <= n) __builtin_prefetch(&at(row + 2 * kAhead));
            if (row + kAhead <= n) {
                if (const std::string* ahead = keyText(at(row + kAhead), column)) __builtin_prefetch(ahead->data());
            }
            if (const std::string* text = keyText(at(row), column)) packed += *text;
            ends[static_cast<std::size_t>(row - 1)] = packed.size();
        }
        std::size_t start = 0;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const std::string_view text = std::string_view(packed).substr(start, ends[i] - start);
            keys[i] = {headOf(text), text, static_cast<int>(i) + 1};
            start = ends[i];
        }
        if (descending.value_or(0) == 1) {
            std::stable_sort(keys.begin(), keys.end(), [](const SortKey& a, const SortKey& b) { return before(b, a); });
        } else {
            std::stable_sort(keys.begin(), keys.end(), before);
        }
        std::vector<int> newIndexOf(static_cast<std::size_t>(n) + 1, 0);
        std::vector<int> sourceOf(static_cast<std::size_t>(n));
        for (int position = 1; position <= n; ++position) {
            const int old = keys[static_cast<std::size_t>(position - 1)].row;
            newIndexOf[static_cast<std::size_t>(old)] = position;
            sourceOf[static_cast<std::size_t>(position - 1)] = old - 1;
        }
        items_.reorder(sourceOf);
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
