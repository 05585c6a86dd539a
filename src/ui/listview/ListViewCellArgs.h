// The argument records of the list view's cell operations: writing a cell, adding a cell
// button, styling a progress cell and opening the cell editor. A member left unset is an
// argument not given; each operation says what that means.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ui/controls/ButtonFace.h"
#include "ui/core/ComponentBase.h"
#include "ui/core/Records.h"
#include "ui/listview/ListViewRecords.h"

namespace sonivex {

// setCell's arguments after the row: each one given replaces its field.
struct CellChange {
    std::optional<int> column;  // 1
    std::optional<std::string> text, icon, secondText;
    std::optional<int> redraw;  // 1
    std::optional<std::int32_t> textColour;  // cells of columns 2 and later only
    std::optional<std::string> tip;
    std::optional<FontSpec> secondTextFont;
};

// addCellButton's arguments after the row and column.
struct CellButtonArgs {
    std::string icon;
    std::string text;
    std::optional<int> width;   // the column's width - 6
    std::optional<int> height;  // 18
    std::string tip;
    int textBelowIcon = 0;
    std::optional<int> kind;  // 0; 2 needs a normal image
    std::string normalImage;
    std::optional<std::string> hotImage, pressedImage, disabledImage;  // the normal image
    std::optional<CellButtonBadge> badge;  // taken only with a normal image
    std::optional<int> redraw;             // 1
    int placement = 0;
    std::optional<ButtonStyle> style;         // all zero
    std::optional<std::int32_t> colour;       // the column's button colour
    std::int32_t textColour = 0;
    std::optional<ValuePair> offset;  // {0, 0}: placed by the flow
};

// setProgressCellStyle's arguments after the row and column.
struct ProgressStyleArgs {
    std::optional<int> width;    // the cell's width - 6
    std::optional<int> height;   // 15
    std::optional<int> maximum;  // 100
    std::optional<int> position;  // 0
    std::optional<int> showText;  // 0
    int barAlignX = 0, barAlignY = 0;  // 1 start, 2 end, other centred
    int squareBar = 0;
    int noBorder = 0;
};

// setProgressColours' arguments after the row and column; each one given replaces its field.
struct ProgressColours {
    std::optional<std::int32_t> textColour = {}, barColour = {};
    std::optional<int> barAlpha = {};
    std::optional<int> barAlignX = {}, barAlignY = {};
    std::optional<int> repaint = {};  // 1
};

// beginCellEdit's arguments. Column and row 0 take the column and row under the mouse.
struct CellEditArgs {
    int column = 0;
    int item = 0;
    Routine keyDownHandler = 0;
    Routine focusLossHandler = 0;
    int commitOnScroll = 0;
    std::optional<std::int32_t> backColour;  // 0xFFFFFF
    std::optional<std::int32_t> backAlpha;   // the editor's own default
    std::optional<int> borderShown;          // 1
    std::optional<int> alignment;            // the editor's own default
};

}  // namespace sonivex
