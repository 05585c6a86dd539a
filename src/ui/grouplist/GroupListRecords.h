// The records a group list keeps its groups, items, cells, columns and buttons in. They
// are plain values: a copy is deep and nothing is shared between records. Rectangles are
// in element coordinates with the scroll position already subtracted, written by the
// layout (every header; the rows, cells, buttons and pictures of the items on the
// element) or by the painters (the measured texts and the icon as drawn); insertion leaves
// them zero. An item off the element keeps the place it was given when it left; the hit
// tests and painters work out an item's row from its header.
//
// A fresh group or item is not empty: it holds one blank button (`present` 0) with one
// rectangle, which the first button added reuses; an item also holds one empty entry in
// each of its part arrays.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/types.h"
#include "ui/controls/ButtonFace.h"
#include "ui/core/Records.h"
#include "ui/draw/StateSkin.h"

namespace sonivex {

// A column: column 1 holds the main texts, column k + 1 the cells of sub-item k.
struct GroupListColumn {
    std::int32_t autoWidth = 0;  // 1: takes the width the other columns leave
    std::int32_t width = 0;
    friend bool operator==(const GroupListColumn&, const GroupListColumn&) = default;
};

// One button named by its place; `button` 0 names nothing, whatever the other fields hold.
struct GroupListButtonRef {
    std::int32_t part = 0;  // 1 = the group's or item's own buttons, k >= 2 = those of sub-item k - 1
    std::int32_t group = 0;
    std::int32_t item = 0;  // 0 = the group header
    std::int32_t button = 0;
    bool names() const { return button > 0; }
    friend bool operator==(const GroupListButtonRef&, const GroupListButtonRef&) = default;
};

// The picture record a button keeps for its painter.
struct GroupListButtonImages {
    std::int32_t word1 = 0, word2 = 0;
    std::string texts[5];
    std::int32_t words[4] = {};
    friend bool operator==(const GroupListButtonImages&, const GroupListButtonImages&) = default;
};

struct GroupListButton {
    std::string icon, greyIcon;
    std::string text;
    std::int32_t present = 0;  // 0: a blank slot, skipped by the painters and the hit test
    std::int32_t width = 0, height = 0;
    // The size was not given: each layout makes the button as wide as its row (a header's
    // width, an item's less 2) or as high as the row less 2.
    std::int32_t autoWidth = 0, autoHeight = 0;
    std::int32_t hot = 0;
    std::int32_t pressed = 0;
    std::int32_t disabled = 0;
    std::int32_t kind = 0;
    std::string normalImage, hotImage, pressedImage, disabledImage;
    std::int32_t textBelowIcon = 0;
    std::string tip;
    std::int32_t fillColour = 0, textColour = 0, disabledTextColour = 0;
    // 1 start, 2 end, else centred across the row or stack; 3 and 4 sit before and after
    // the owner's text, 5 and 6 before and after its second text (docked: no room taken).
    std::int32_t placement = 0;
    std::int32_t hotEffect = 0;
    std::int32_t layoutWord1 = 0, layoutWord2 = 0;
    GroupListButtonImages images;
    platform::Rect rect;
    StateSkin skin;
    ButtonStyle style{};
};

inline bool isDockedPlacement(std::int32_t placement) { return placement >= 3 && placement <= 6; }

// The buttons of a header, an item or a cell, with their layout, and the texts as the
// painter last measured them (the docked buttons are placed beside these).
struct GroupListButtonRow {
    std::vector<GroupListButton> buttons{1};
    std::vector<platform::Rect> buttonRects{1};
    // A header's or item's row: 1 left, 2 right, else centred; a cell's stack: 1 top,
    // 2 bottom, else centred.
    std::int32_t buttonRowAlignment = 0;
    std::int32_t dockedButton3 = 0, dockedButton4 = 0;  // button indexes, 0 none
    platform::RectF textRect, secondTextRect;
    std::int32_t dockedButton5 = 0, dockedButton6 = 0;
};

// The field that holds docked place 3, 4, 5 or 6 of a list.
inline std::int32_t& dockedButton(GroupListButtonRow& row, int placement) {
    switch (placement) {
        case 3: return row.dockedButton3;
        case 4: return row.dockedButton4;
        case 5: return row.dockedButton5;
        default: return row.dockedButton6;
    }
}
inline std::int32_t dockedButton(const GroupListButtonRow& row, int placement) {
    return dockedButton(const_cast<GroupListButtonRow&>(row), placement);
}

// A cell of a header or an item.
struct GroupListSubItem : GroupListButtonRow {
    platform::Rect cellRect;
    std::string image;
    std::string cellText;
    std::string cellThirdText;  // drawn as the cell's second line
    std::int32_t secondTextColour = 0;  // 0: the second font's colour, else the element's
    std::int32_t horizontalAlignment = 0;  // 0 near, 1 centre, 2 far
    std::int32_t verticalAlignment = 0;
    std::int32_t textColour = 0;
    std::string fontFace;
    std::int32_t fontSize = 0, fontStyle = 0, fontGlow = 0, fontGlowColour = 0;
    FontSpec secondTextFont;
};

// An item: its text, a second line under it, a third text at the right end of the row,
// and small pictures with tips along the bottom edge, shown while the item is hot.
struct GroupListItem : GroupListButtonRow {
    GroupListItem() : pictures(1), pictureRects(1), pictureTexts(1) {}
    std::string text;
    std::string secondText;
    std::string thirdText;
    std::string dataText;  // never drawn: the caller's own
    std::string image;
    std::int32_t hot = 0;
    std::int32_t selected = 0;
    platform::Rect itemRect;
    std::string greyImage;  // made from `image` when the item is first disabled
    std::int32_t disabled = 0;
    // One entry each per picture; a single entry with an empty picture is a free place.
    std::vector<std::string> pictures;
    std::vector<platform::Rect> pictureRects;
    std::vector<std::string> pictureTexts;
    std::int32_t hotPicture = 0;
    std::int32_t previousHotPicture = 0;
    platform::Rect iconRect;  // where the image was last drawn
    std::vector<GroupListSubItem> subItems;
    FontSpec thirdTextFont;
    FontSpec secondTextFont;
};

struct GroupListGroup : GroupListButtonRow {
    std::string caption;
    std::string image;
    std::string thirdText;
    platform::Rect headerRect;
    platform::Rect stripRect;  // the 10 pixels at the header's left end
    std::int32_t expanded = 0;
    std::int32_t hot = 0;
    std::int32_t selected = 0;
    std::vector<GroupListItem> items;
    std::vector<GroupListSubItem> subItems;
    std::int32_t subItemButtonAlign = 0;  // the cells' button stacks: 1 top, 2 bottom, else centred
    std::string collapsedImage, expandedImage;  // empty: the element's images apply
    platform::Rect iconRect;  // where the expander was last drawn
};

}  // namespace sonivex
