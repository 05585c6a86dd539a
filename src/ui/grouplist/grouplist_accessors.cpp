// The group list's small public operations: the painters' style setters, removing
// buttons, the icon clicks, the cell accessors, and the object's destroy and deep copy.
#include <algorithm>

#include "ui/grouplist/GroupListElement.h"

namespace sonivex {

using namespace platform;

// ---- Style setters ---------------------------------------------------------------------------

int GroupListElement::setSeparatorLine(std::optional<int> show, std::optional<std::int32_t> colour,
                                       std::optional<int> alpha) {
    s_.separatorShown = show.value_or(1);
    s_.separatorColour = colour.value_or(0x808080);
    s_.separatorAlpha = alpha.value_or(255);
    redraw();
    return 1;
}

int GroupListElement::setStateColors(std::optional<std::int32_t> hotColour, std::optional<int> hotAlpha,
                                     std::optional<std::int32_t> selectedColour, std::optional<int> selectedAlpha) {
    if (hotColour) s_.hotColour = *hotColour;
    if (hotAlpha) s_.hotAlpha = *hotAlpha;
    if (selectedColour) s_.selectedColour = *selectedColour;
    if (selectedAlpha) s_.selectedAlpha = *selectedAlpha;
    return 1;
}

int GroupListElement::setGroupIcons(const std::string& collapsed, const std::optional<std::string>& expanded,
                                    int group) {
    const std::string& open = expanded ? *expanded : collapsed;
    s_.collapsedImage = collapsed;
    s_.expandedImage = open;
    if (validGroup(group)) {
        groupAt(group).collapsedImage = collapsed;
        groupAt(group).expandedImage = open;
        paintGroupHeader(group);
    }
    return 1;
}

int GroupListElement::setIconClickHandler(std::optional<int> enabled, Routine routine) {
    s_.linksEnabled = enabled.value_or(1);
    if (s_.linksEnabled != 0) s_.linkClickHandler = routine;
    return 1;
}

// ---- Removing buttons ------------------------------------------------------------------------

namespace {

// A docked index after button `removed` went: 0 when it named it, one less behind it.
void shiftDocked(std::int32_t& docked, int removed) {
    if (docked == removed) {
        docked = 0;
    } else if (docked > removed) {
        --docked;
    }
}

}  // namespace

int GroupListElement::removeButton(int part, int group, std::optional<int> item, std::optional<int> button) {
    const int i = std::max(item.value_or(0), 0);
    if (part < 1 || part > getColumnCount() || !validGroup(group) || (i > 0 && !validItem(group, i))) return 0;
    GroupListButtonRow* row = buttonRow(part, group, i);
    if (row == nullptr) return 0;
    const int b = button.value_or(0);
    const int count = static_cast<int>(row->buttons.size());
    // A button past the list names nothing: it removes nothing, rather than every button.
    if (b > count) return 0;
    if (b < 1) {
        row->buttons.clear();
        row->buttonRects.clear();
        row->dockedButton3 = row->dockedButton4 = row->dockedButton5 = row->dockedButton6 = 0;
    } else {
        row->buttons.erase(row->buttons.begin() + (b - 1));
        if (static_cast<std::size_t>(b) <= row->buttonRects.size()) row->buttonRects.erase(row->buttonRects.begin() + (b - 1));
        // Every docked index keeps naming its button, or nothing when that one went.
        for (std::int32_t* docked : {&row->dockedButton3, &row->dockedButton4, &row->dockedButton5, &row->dockedButton6}) {
            shiftDocked(*docked, b);
        }
        if (part == 1) {
            layoutButtons(group, i, i > 0 ? 1 : 0);
        } else if (i > 0) {
            layoutItemSubItemButtons(group, i, part - 1);
        } else {
            layoutGroupSubItemButtons(group, part - 1);
        }
    }
    // The hot and pressed references follow the list too.
    for (GroupListButtonRef* ref : {&s_.hotButton, &s_.pressedButton}) {
        if (!ref->names() || ref->part != part || ref->group != group || ref->item != i) continue;
        std::int32_t index = ref->button;
        shiftDocked(index, b < 1 ? ref->button : b);
        if (index == 0) {
            *ref = {};
        } else {
            ref->button = index;
        }
    }
    if (i > 0) {
        paintItem(group, i);
    } else {
        paintGroupHeader(group);
    }
    return 1;
}

// ---- Cell accessors --------------------------------------------------------------------------

std::string GroupListElement::groupCaption(int group, const std::optional<std::string>& text) {
    if (!validGroup(group)) return {};
    if (text) groupAt(group).caption = *text;
    return groupAt(group).caption;
}

int GroupListElement::setCellFont(int group, int item, std::optional<int> part, const std::optional<FontSpec>& font,
                                  const std::optional<FontSpec>& secondFont) {
    if (!validGroup(group)) return 0;
    const int p = part.value_or(1);
    if (p == 1) {
        if (!validItem(group, item)) return 0;
        GroupListItem& it = itemAt(group, item);
        if (font) {
            it.secondTextFont = *font;
        } else if (secondFont) {
            it.thirdTextFont = *secondFont;
        }
        return 1;
    }
    if (p < 1 || (item != 0 && !validItem(group, item))) return 0;
    std::vector<GroupListSubItem>& cells = item == 0 ? groupAt(group).subItems : itemAt(group, item).subItems;
    // A cell past the row's cells is not there.
    if (static_cast<std::size_t>(p - 1) > cells.size()) return 0;
    if (font) cells[static_cast<std::size_t>(p - 2)].secondTextFont = *font;
    return 1;
}

int GroupListElement::columnWidth(int column, std::optional<int> width, std::optional<int> autoWidth) {
    if (column < 1 || column > getColumnCount()) return -1;
    GroupListColumn& c = columns_[static_cast<std::size_t>(column - 1)];
    if (width) c.width = *width;
    // A width given fixes the column unless the flag is given too; a mere reading keeps
    // the column as it is.
    if (autoWidth) {
        c.autoWidth = *autoWidth;
    } else if (width) {
        c.autoWidth = 0;
    }
    return c.width;
}

int GroupListElement::setPictureRect(int group, int item, int picture, const PictureRect& r) {
    if (!validItem(group, item)) return 0;
    GroupListItem& it = itemAt(group, item);
    if (picture < 1 || static_cast<std::size_t>(picture) > it.pictureRects.size()) return 0;
    Rect& rect = it.pictureRects[static_cast<std::size_t>(picture - 1)];
    if (r.x) rect.left = *r.x;
    if (r.y) rect.top = *r.y;
    if (r.width) rect.right = rect.left + *r.width;
    if (r.height) rect.bottom = rect.top + *r.height;
    if (r.redraw == 1) redraw();
    return 1;
}

std::string GroupListElement::itemRightText(int group, int item) const {
    return validItem(group, item) ? itemAt(group, item).thirdText : std::string();
}

// ---- Destroy and copy ------------------------------------------------------------------------

void GroupListElement::destroy() {
    groups_ = {};
    columns_ = {};
    ++rowsChanged_;
    tooltip_.destroyWindow();
    extraSkin_.clear();
    s_.collapsedImage.clear();
    s_.expandedImage.clear();
    s_.fontFace.clear();
}

std::unique_ptr<GroupListElement> GroupListElement::copy() const {
    auto twin = std::make_unique<GroupListElement>();
    twin->copyElementFrom(*this);
    twin->s_ = s_;
    // The buffer belongs to the source's host record; the copy paints nowhere until it is
    // created, and shares no window: its tooltip and scroll bar are its own objects.
    twin->s_.memoryDc = {};
    twin->s_.inAuxiliaryCallback = 0;
    twin->groups_ = groups_;
    twin->placed_ = placed_;
    twin->columns_ = columns_;
    twin->scrollBar_ = scrollBar_->copy();
    twin->extraSkin_ = extraSkin_;
    return twin;
}

}  // namespace sonivex
