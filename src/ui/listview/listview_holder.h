// One column of a report row as the cell operations see it: column 1 is the row's own
// fields, column c >= 2 is entry c - 2 of the row's cells (the cell of column c). Every
// operation that addresses a row's column by number goes through holderOf, so the
// convention lives in one place.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/listview/ListViewRecords.h"

namespace sonivex {

struct CellHolder {
    SlotList<ListViewCellButton>* buttons = nullptr;
    SlotList<platform::Rect>* rects = nullptr;
    SlotList<ValuePair>* offsets = nullptr;  // cells only
    platform::RectF* rect = nullptr;
    std::int32_t* flow = nullptr;
    std::int32_t* align = nullptr;
    std::int32_t* gap = nullptr;
    std::array<std::int32_t*, 4> docked{};  // the buttons holding placements 3, 4, 5 and 6
    platform::RectF* textRect = nullptr;
    platform::RectF* subTextRect = nullptr;
    ProgressCellState* progress = nullptr;
    std::string* text = nullptr;
    std::string* tip = nullptr;
    std::string* backImage = nullptr;
    std::int32_t* backImageMode = nullptr;

    explicit operator bool() const { return buttons != nullptr; }
    int buttonCount() const { return buttons ? static_cast<int>(buttons->size()) : 0; }
    // Button b (1-based) to read, or nullptr; reading never makes a blank slot real.
    const ListViewCellButton* find(int b) const {
        return b >= 1 && b <= buttonCount() ? &(*buttons)[static_cast<std::size_t>(b - 1)] : nullptr;
    }
    const platform::Rect* findRect(int b) const {
        return b >= 1 && rects && b <= static_cast<int>(rects->size()) ? &(*rects)[static_cast<std::size_t>(b - 1)]
                                                                        : nullptr;
    }
    // Button b (1-based) to write, or nullptr.
    ListViewCellButton* button(int b) const {
        return find(b) ? &buttons->edit()[static_cast<std::size_t>(b - 1)] : nullptr;
    }
    platform::Rect* buttonRect(int b) const {
        return findRect(b) ? &rects->edit()[static_cast<std::size_t>(b - 1)] : nullptr;
    }
    // The holder's slot for a docked placement (3..6); nullptr for any other.
    std::int32_t* dockedSlot(int placement) const {
        return placement >= kDockBeforeText && placement <= kDockAfterSubText
                   ? docked[static_cast<std::size_t>(placement - kDockBeforeText)]
                   : nullptr;
    }
    // The laid-out width of the button holding a docked placement; 0 when none holds it.
    int dockedWidth(int placement) const {
        const std::int32_t* role = dockedSlot(placement);
        const platform::Rect* r = role ? findRect(*role) : nullptr;
        return r ? r->width() : 0;
    }
};

// The holder of the column in the row; an empty holder for a column the row has no cell
// for (0, negative, or beyond its cells).
CellHolder holderOf(ListViewItem& row, int column);

}  // namespace sonivex
