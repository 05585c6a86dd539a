// Groups and items coming into being, and reading them back.
#include <iterator>

#include "ui/grouplist/GroupListElement.h"

namespace sonivex {

namespace {

// -1 appends (the new index is count + 1); 1..count + 1 inserts there; 0 refuses.
int placeFor(std::optional<int> position, int count) {
    const int p = position.value_or(-1);
    if (p == -1) return count + 1;
    return p >= 1 && p <= count + 1 ? p : 0;
}

}  // namespace

void GroupListElement::fillSubItems(std::vector<GroupListSubItem>& cells) {
    const FontSpec font = getFont();
    // Column 1 belongs to the row itself, so four columns make three cells. The lower bound of 0
    // matters with no columns, where -1 would turn into a huge unsigned size.
    cells.assign(static_cast<std::size_t>(std::max(getColumnCount() - 1, 0)), GroupListSubItem{});
    for (GroupListSubItem& cell : cells) {
        cell.fontFace = font.face;
        cell.fontSize = font.size;
        cell.fontStyle = font.style;
        cell.textColour = font.colour;
        cell.fontGlow = font.glow;
        cell.fontGlowColour = font.glowColour;
        cell.horizontalAlignment = 0;
        cell.verticalAlignment = 1;
    }
}

int GroupListElement::insertGroup(const std::string& caption, int expanded, std::optional<int> position,
                                  std::optional<int> redraw) {
    const int at = placeFor(position, getGroupCount());
    if (at == 0) return -1;
    GroupListGroup made;
    made.caption = caption;
    made.expanded = expanded;
    fillSubItems(made.subItems);
    groups_.insert(groups_.begin() + (at - 1), std::move(made));
    // callOnRow compares this counter around a handler, so each insertion has to raise it even
    // when no kept index moves.
    ++rowsChanged_;
    // Kept indexes name the same group after the ones from `at` on moved up.
    if (s_.selectedGroup >= at) ++s_.selectedGroup;
    if (s_.hotGroup >= at) ++s_.hotGroup;
    for (GroupListButtonRef* ref : {&s_.hotButton, &s_.pressedButton}) {
        if (ref->names() && ref->group >= at) ++ref->group;
    }
    if (redraw.value_or(1) != 0) this->redraw();
    return at;
}

int GroupListElement::insertItem(int group, const GroupItemArgs& args) {
    if (!validGroup(group)) return -1;
    GroupListGroup& g = groupAt(group);
    const int at = placeFor(args.position, static_cast<int>(g.items.size()));
    if (at == 0) return -1;
    GroupListItem made;
    made.text = args.text;
    made.thirdText = args.thirdText;
    made.image = args.image;
    made.secondText = args.secondText;
    made.dataText = args.dataText;
    if (args.thirdTextFont) {
        made.thirdTextFont = *args.thirdTextFont;
    } else {
        made.thirdTextFont.face = "宋体";
        made.thirdTextFont.size = 12;
    }
    // The third text's font must be settled first: without a font of its own the second text takes
    // that one, whether given or the default.
    made.secondTextFont = args.secondTextFont.value_or(made.thirdTextFont);
    fillSubItems(made.subItems);
    g.items.insert(g.items.begin() + (at - 1), std::move(made));
    ++rowsChanged_;
    // Only rows of the same group shift. A selected header has item 0, which lies below every
    // possible place, so it stays selected.
    if (s_.selectedGroup == group && s_.selectedItem >= at) ++s_.selectedItem;
    if (s_.hotGroup == group && s_.hotItem >= at) ++s_.hotItem;
    for (GroupListButtonRef* ref : {&s_.hotButton, &s_.pressedButton}) {
        if (ref->names() && ref->group == group && ref->item >= at) ++ref->item;
    }
    if (args.redraw.value_or(1) != 0) redraw();
    return at;
}

// An unknown group reads as 0, the same as an empty one.
int GroupListElement::getItemCount(int group) const {
    return validGroup(group) ? static_cast<int>(groupAt(group).items.size()) : 0;
}

// The pointer leads into the vector of groups, so it should be used at once: inserting a group can
// move the records.
const GroupListGroup* GroupListElement::group(int index) const {
    return validGroup(index) ? &groupAt(index) : nullptr;
}

const GroupListItem* GroupListElement::item(int group, int index) const {
    return validItem(group, index) ? &itemAt(group, index) : nullptr;
}

// Columns count from 1, and an index past the end gives null, which layoutCells turns into a width
// of 0.
const GroupListColumn* GroupListElement::column(int index) const {
    return index >= 1 && index <= getColumnCount() ? &columns_[static_cast<std::size_t>(index - 1)] : nullptr;
}

}  // namespace sonivex
