// The records a list view keeps its rows, cells, columns and cell buttons in. They are
// plain values: a copy is deep and nothing is shared between rows. Row and cell
// rectangles are in element coordinates with the scroll positions already subtracted,
// written by the layout and read as they stand by the painters and the hit tests.
//
// A fresh row or cell is not empty: it holds one blank button (`present` 0) with one
// rectangle (and, for a cell, one offset pair), which the first button added reuses.
// That blank entry is only made when something writes to its list (see SlotList), so a
// row that never gets a button costs no button record.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/types.h"
#include "ui/controls/ButtonFace.h"
#include "ui/core/Records.h"
#include "ui/draw/StateSkin.h"

namespace sonivex {

// A list that starts out holding one default entry. The entry is made only when the list
// is first written to (`edit`); until then readers see a shared default value, so a
// thousand fresh rows cost no button records and no allocations for them.
template <typename T>
class SlotList {
public:
    std::size_t size() const { return blank_ ? 1 : items_.size(); }
    bool empty() const { return size() == 0; }
    std::span<const T> view() const {
        return blank_ ? std::span<const T>(&blankEntry(), 1) : std::span<const T>(items_);
    }
    const T& operator[](std::size_t i) const { return view()[i]; }
    const T& at(std::size_t i) const {
        if (i >= size()) throw std::out_of_range("SlotList::at");
        return view()[i];
    }
    auto begin() const { return view().begin(); }
    auto end() const { return view().end(); }
    // The list for writing; the pending default entry becomes a real one first.
    std::vector<T>& edit() {
        if (blank_) {
            items_.emplace_back();
            blank_ = false;
        }
        return items_;
    }

private:
    static const T& blankEntry() {
        static const T entry{};
        return entry;
    }

    std::vector<T> items_;
    bool blank_ = true;
};

// A colour field that holds no colour: the next source applies.
inline constexpr std::int32_t kNoColour = -1;

// One cell button named by its place; all zero names no button.
struct CellButtonRef {
    std::int32_t item = 0;
    std::int32_t column = 0;  // 1 = the row's own buttons, c >= 2 = those of cell c - 1
    std::int32_t button = 0;
    std::int32_t onBadge = 0;
    friend bool operator==(const CellButtonRef&, const CellButtonRef&) = default;
};

// The progress bar a cell may show instead of its text.
struct ProgressCellState {
    std::int32_t modeWord = 0;
    std::int32_t maximum = 0;
    std::int32_t position = 0;  // never above maximum
    std::int32_t showText = 0;
    platform::Rect barRect;
    std::int32_t barAlignX = 0, barAlignY = 0;
    std::int32_t barWidth = 0, barHeight = 0;
    std::int32_t textColour = 0;
    std::int32_t troughColour = 0, troughAlpha = 0;
    std::int32_t barColour = 0, barAlpha = 0;
    std::int32_t squareBar = 0;
    std::int32_t noBorder = 0;
    std::int32_t visible = 0;
    friend bool operator==(const ProgressCellState&, const ProgressCellState&) = default;
};

// The small image button over a corner of a cell button.
struct CellButtonBadge {
    std::int32_t alwaysShown = 0;
    std::int32_t corner = 0;  // 0 top-right, 1 bottom-right, 2 top-left, 3 bottom-left
    std::string normalImage, hotImage, pressedImage, disabledImage;
    std::string tip;
    std::int32_t width = 0, height = 0;
    std::int32_t offsetX = 0, offsetY = 0;
    friend bool operator==(const CellButtonBadge&, const CellButtonBadge&) = default;
};

// Placements across the button flow; 3..6 dock a button beside a text instead.
inline constexpr int kPlaceStart = 1;
inline constexpr int kPlaceEnd = 2;
inline constexpr int kDockBeforeText = 3;
inline constexpr int kDockAfterSubText = 6;

struct ListViewCellButton {
    std::string icon;
    std::string greyIcon;
    std::string text;
    std::int32_t textAlign = 0;
    std::int32_t present = 0;  // 0: a blank slot, skipped by the painters and hit tests
    std::int32_t width = 0, height = 0;
    std::int32_t hot = 0, pressed = 0, disabled = 0, hidden = 0;
    std::int32_t kind = 0;  // 0 face drawn from style, 2 the four state images
    std::string normalImage, hotImage, pressedImage, disabledImage;
    std::int32_t textBelowIcon = 0;
    std::string tip;
    std::int32_t fillColour = 0;
    std::int32_t textColour = 0;
    std::int32_t disabledTextColour = 0;
    std::int32_t placement = 0;
    std::int32_t hotEffect = 0;
    std::int32_t hasBadge = 0;
    std::int32_t badgeHot = 0, badgePressed = 0, badgeDisabled = 0;
    CellButtonBadge badge;
    platform::Rect badgeRect;
    StateSkin skin;
    ButtonStyle style;

    bool docked() const { return placement >= kDockBeforeText && placement <= kDockAfterSubText; }
};

// An image's pixel size as the drawing layer reports it.
struct ImageSizeF {
    float width = 0;
    float height = 0;
    friend bool operator==(const ImageSizeF&, const ImageSizeF&) = default;
};

// What a row's column 1 and its cells share: text, looks, buttons and progress.
struct ListViewCell {
    platform::RectF rect;
    std::string icon;
    std::string text;
    std::string subText;
    std::int32_t subTextColour = 0;
    std::int32_t backColour = 0;
    std::int32_t backAlpha = 0;
    std::int32_t textColour = 0;
    std::string fontName;
    std::int32_t fontSize = 0, fontStyle = 0, textEffect = 0;
    std::int32_t effectColour = 0;
    std::string backImage;
    std::int32_t backImageMode = 0;
    std::int32_t buttonFlow = 0;  // 1 side by side, other stacked
    SlotList<ListViewCellButton> buttons;
    SlotList<platform::Rect> buttonRects;
    SlotList<ValuePair> buttonOffsets;  // a fixed place inside the cell when both are non-zero
    std::int32_t buttonGap = 0;
    std::int32_t buttonAlign = 0;  // 1 start, 2 end, other centred
    std::int32_t dockedButton3 = 0, dockedButton4 = 0;
    platform::RectF textRect, subTextRect;
    std::int32_t dockedButton5 = 0, dockedButton6 = 0;
    ProgressCellState progress;
    std::string tip;
    FontSpec subTextFont;
};

// One row. Its own fields are column 1; `cells` entry k is column k + 1.
struct ListViewItem {
    platform::RectF rect;
    std::string icon;
    std::string text;
    std::int32_t value = 0;
    std::string subText;
    std::string data;
    std::int32_t subTextColour = 0;
    std::int32_t hot = 0, selected = 0, pressed = 0;
    std::int32_t backColour = 0;
    std::int32_t backAlpha = 0;
    std::string backImage;
    std::int32_t backImageMode = 0;
    std::int32_t textColour = 0;
    std::string fontName;
    std::int32_t fontSize = 0, fontStyle = 0, textEffect = 0;
    std::int32_t effectColour = 0;
    std::int32_t buttonAlign = 0;
    SlotList<ListViewCellButton> buttons;
    SlotList<platform::Rect> buttonRects;
    std::array<std::int32_t, 4> iconRect{};
    std::int32_t buttonFlow = 0;
    std::int32_t buttonGap = 0;
    std::int32_t dockedButton3 = 0, dockedButton4 = 0;
    platform::RectF textRect, subTextRect;
    std::int32_t dockedButton5 = 0, dockedButton6 = 0;
    std::vector<ListViewCell> cells;  // an icon-list row holds one, a report row one per further column
    ProgressCellState progress;
    std::string tip;
    std::string hoverImage, pressedImage;
    std::string markImage0, markImage1, markImage2;
    ValuePair markOffset{};
    std::int32_t markVisible = 0;
    std::int32_t markState = 0;
    ImageSizeF markSize;
    FontSpec subTextFont;
};

// One report column; column 1 describes the rows' own fields.
struct ListViewColumn {
    platform::RectF headerRect;
    std::int32_t width = 0;
    std::int32_t textAlign = 0;        // 0 near, 1 centre, 2 far
    std::int32_t headerTextAlign = 0;  // likewise
    std::string headerImage;
    std::string headerText;
    std::int32_t buttonColour = 0;
    std::int32_t backColour = kNoColour;
    std::int32_t textColour = kNoColour;
    std::int32_t headerSeparator = 0;
};

}  // namespace sonivex
