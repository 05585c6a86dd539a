// Changing and reading the model after insertion: columns, deleting and clearing, expanding
// and collapsing, the selection, texts, data and the element's text font. Every kept
// index (hot, selected, buttons) follows a removal, so it goes on naming the record it
// named, or nothing when that record went.
#include <algorithm>

#include "ui/grouplist/GroupListElement.h"

namespace sonivex {

namespace {

// An omitted flag counts as 1, and a value other than 0 redraws. expandGroup and setItem are
// stricter: they act on exactly 1, so a flag of 2 redraws here but not there.
void redrawIf(GroupListElement& list, std::optional<int> redraw) {
    if (redraw.value_or(1) != 0) list.redraw();
}

// A kept index after entry `removed` went: 0 when it named it, one less when it came later.
int afterRemoval(int kept, int removed) {
    // With entry 3 removed, a kept 5 becomes 4, a kept 2 stays 2 and a kept 3 becomes 0. A kept 0,
    // which names nothing, passes through unchanged because removed indexes start at 1.
    if (kept == removed) return 0;
    return kept > removed ? kept - 1 : kept;
}

// Cell `part` - 1 of a header (item 0) or an item; nullptr when any index is out of range.
template <typename Groups>
auto* findCell(Groups& groups, int group, int item, int part) {
    // The operand of decltype is not evaluated, so empty vectors do no harm here. The pointer
    // comes out const or not according to Groups, which lets partText read and setItem write
    // through the same template.
    decltype(&groups[0].subItems[0]) none = nullptr;
    // Part 1 is the record's own text and has no cell, so part 2 is cells[0]. Rejecting parts
    // below 2 also keeps the unsigned subtraction further down from wrapping round.
    if (part < 2 || group < 1 || group > static_cast<int>(groups.size())) return none;
    auto& g = groups[static_cast<std::size_t>(group - 1)];
    if (item < 0 || item > static_cast<int>(g.items.size())) return none;
    auto& cells = item == 0 ? g.subItems : g.items[static_cast<std::size_t>(item - 1)].subItems;
    const std::size_t index = static_cast<std::size_t>(part - 2);
    return index < cells.size() ? &cells[index] : none;
}

}  // namespace

// Positions count from 1. An omitted, negative or too large position means the end: with three
// columns, 9 becomes 4. Positions 0 and 1 are refused with 0 before anything changes, because the
// first column's content lives in the header or item itself and not in a cell.
int GroupListElement::insertColumn(std::optional<int> width, std::optional<int> position, std::optional<int> redraw) {
    const int n = getColumnCount();
    const int w = width.value_or(-1);
    const GroupListColumn made = w <= -1 ? GroupListColumn{1, 0} : GroupListColumn{0, w};
    int at = position.value_or(-1);
    if (at > n + 1 || at <= -1) at = n + 1;
    if (at == 0 || at == 1) return 0;
    columns_.insert(columns_.begin() + (at - 1), made);
    GroupListSubItem cell;
    cell.fontFace = "宋体";
    cell.fontSize = 12;
    cell.verticalAlignment = 1;
    // Cells missing in front of the new one are made too, so every header and item keeps
    // one cell per column after the first.
    auto place = [&](std::vector<GroupListSubItem>& cells) {
        // Cell 0 belongs to column 2, so a column inserted at 4 gets cell index 2. A row that
        // holds one cell is first filled up to two and then receives the new one, which keeps the
        // insert iterator within the vector.
        const std::size_t index = static_cast<std::size_t>(at - 2);
        if (cells.size() < index) cells.resize(index, cell);
        cells.insert(cells.begin() + static_cast<long>(index), cell);
    };
    for (GroupListGroup& g : groups_) {
        place(g.subItems);
        for (GroupListItem& it : g.items) place(it.subItems);
    }
    redrawIf(*this, redraw);
    return 1;
}

// The kept indexes are moved first and the group is erased last; group stays a valid position
// until then. With group 2 deleted, a selection in group 5 moves to group 4, and a selection in
// group 2 is dropped together with its item.
int GroupListElement::deleteGroup(int group, std::optional<int> redraw) {
    if (!validGroup(group)) return 0;
    const int hot = afterRemoval(s_.hotGroup, group);
    // An item index means nothing without its group, so both halves of the pair go to 0 together.
    if (hot == 0) s_.hotItem = 0;
    s_.hotGroup = hot;
    const int selected = afterRemoval(s_.selectedGroup, group);
    if (selected == 0) s_.selectedItem = 0;
    s_.selectedGroup = selected;
    for (GroupListButtonRef* ref : {&s_.hotButton, &s_.pressedButton}) {
        if (!ref->names()) continue;
        ref->group = afterRemoval(ref->group, group);
        // The whole reference is reset, since the item and button numbers left in it would
        // otherwise belong to no group.
        if (ref->group == 0) *ref = {};
    }
    groups_.erase(groups_.begin() + (group - 1));
    ++rowsChanged_;
    redrawIf(*this, redraw);
    return 1;
}

// Only indexes inside this group move. If the hot item itself goes, hotItem becomes 0 while
// hotGroup stays, which leaves the pair naming the group's header.
int GroupListElement::deleteItem(int group, int item, std::optional<int> redraw) {
    if (!validItem(group, item)) return 0;
    if (s_.hotGroup == group) s_.hotItem = afterRemoval(s_.hotItem, item);
    // The >= test leaves out a selected header (item 0) and items before the deleted one, as
    // neither needs to move.
    if (s_.selectedGroup == group && s_.selectedItem >= item) {
        s_.selectedItem = afterRemoval(s_.selectedItem, item);
        // The header takes over the selection of a deleted item, flag and all.
        if (s_.selectedItem == 0) groupAt(group).selected = 1;
    }
    for (GroupListButtonRef* ref : {&s_.hotButton, &s_.pressedButton}) {
        // Buttons of the header have item 0 and must be skipped: afterRemoval would leave them at
        // 0, and the test below would then take them for buttons of the deleted item.
        if (!ref->names() || ref->group != group || ref->item == 0) continue;
        ref->item = afterRemoval(ref->item, item);
        if (ref->item == 0) *ref = {};
    }
    GroupListGroup& g = groupAt(group);
    g.items.erase(g.items.begin() + (item - 1));
    ++rowsChanged_;
    redrawIf(*this, redraw);
    return 1;
}

// The columns stay; only the groups with their items go. With no record left, every kept index is
// zeroed outright instead of being moved.
int GroupListElement::clearGroups(std::optional<int> redraw) {
    groups_ = {};
    ++rowsChanged_;
    s_.selectedGroup = s_.selectedItem = 0;
    s_.hotGroup = s_.hotItem = 0;
    s_.hotButton = s_.pressedButton = {};
    redrawIf(*this, redraw);
    return 1;
}

int GroupListElement::clearGroupItems(int group, std::optional<int> redraw) {
    if (!validGroup(group)) return 0;
    groupAt(group).items = {};
    ++rowsChanged_;
    if (s_.hotGroup == group) s_.hotItem = 0;
    // A selection on one of the items passes to the header, flag included, as in deleteItem. A
    // selected header has selectedItem 0 and is left as it is.
    if (s_.selectedGroup == group && s_.selectedItem != 0) {
        s_.selectedItem = 0;
        groupAt(group).selected = 1;
    }
    for (GroupListButtonRef* ref : {&s_.hotButton, &s_.pressedButton}) {
        if (ref->group == group && ref->item != 0) *ref = {};
    }
    redrawIf(*this, redraw);
    return 1;
}

// Expanding a group that is already open still returns 1 but repaints nothing.
int GroupListElement::expandGroup(int group, std::optional<int> redraw) {
    if (!validGroup(group)) return 0;
    GroupListGroup& g = groupAt(group);
    if (g.expanded == 0) {
        g.expanded = 1;
        if (redraw.value_or(1) == 1) this->redraw();
    }
    return 1;
}

int GroupListElement::collapseGroup(int group) {
    if (!validGroup(group)) return 0;
    GroupListGroup& g = groupAt(group);
    if (g.expanded != 0) {
        g.expanded = 0;
        // A hidden item keeps no place on the element (the layout visits only the rows on
        // it, so it would not clear them).
        for (GroupListItem& it : g.items) it.itemRect = {};
        // Only a hot item is dropped, because it is hidden now. A hot header stays hot, and the
        // selection stays even when it names a hidden item.
        if (s_.hotGroup == group && s_.hotItem >= 1) s_.hotGroup = s_.hotItem = 0;
        redraw();
    }
    return 1;
}

int GroupListElement::itemAtPoint(int x, int y, int& group, int& item) const {
    return hitTest(x, y, group, item) ? 1 : 0;
}

// The answer comes from the selected flags, not from the kept pair, and the first flag found wins,
// a header before its own items. For a header only group is written, so the caller must set item
// to 0 beforehand to tell the two cases apart. When 0 is returned neither is written.
int GroupListElement::getSelection(int& group, int& item) const {
    for (int g = 1; g <= getGroupCount(); ++g) {
        if (groupAt(g).selected != 0) {
            group = g;
            return 1;
        }
        for (int i = 1; i <= getItemCount(g); ++i) {
            if (itemAt(g, i).selected != 0) {
                group = g;
                item = i;
                return 1;
            }
        }
    }
    return 0;
}

int GroupListElement::selectItem(int group, std::optional<int> item, std::optional<int> ensureVisible) {
    const int i = item.value_or(0);
    // An item that is not there selects nothing rather than leave the pair and the flags apart.
    if (!validGroup(group) || (i != 0 && !validItem(group, i))) return 0;
    // Selecting the record that is already selected skips selectRecord, yet the scroll below still
    // runs, so a repeated call can bring the row back into view.
    if (group != s_.selectedGroup || i != s_.selectedItem) selectRecord(group, i);
    if (ensureVisible.value_or(0) != 0) {
        // The group is opened before scrolling, since the items of a collapsed group have no place
        // to scroll to. The results of both calls are dropped: without a scroll bar the selection
        // still succeeds and 1 is returned.
        expandGroup(group);
        scrollToItem(group, i);
    }
    return 1;
}

int GroupListElement::setInvertTextColour(std::optional<int> flag) {
    s_.invertTextColour = flag.value_or(1);
    redraw();
    return 1;
}

// Fields left unset keep their present values, so a caller can change one property alone. The
// redraw follows even when no field was given.
int GroupListElement::setTextFont(const GroupTextFont& font) {
    if (font.face) s_.fontFace = *font.face;
    if (font.size) s_.fontSize = *font.size;
    if (font.textColour) s_.textColour = *font.textColour;
    if (font.style) s_.fontStyle = *font.style;
    if (font.glow) s_.fontGlow = *font.glow;
    if (font.glowColour) s_.fontGlowColour = *font.glowColour;
    if (font.secondaryTextColour) s_.secondaryTextColour = *font.secondaryTextColour;
    if (font.thirdTextColour) s_.thirdTextColour = *font.thirdTextColour;
    redraw();
    return 1;
}

// Part 1 reads the record itself and higher parts read its cells. A bad group, item or part gives
// an empty string, which a caller can't tell from a text that is empty. Parts of 0 or less end in
// findCell, which rejects them.
std::string GroupListElement::partText(int group, int item, int part, bool third) const {
    if (part == 1) {
        if (item == 0) return validGroup(group) ? (third ? groupAt(group).thirdText : groupAt(group).caption) : "";
        if (!validItem(group, item)) return {};
        return third ? itemAt(group, item).thirdText : itemAt(group, item).text;
    }
    const GroupListSubItem* cell = findCell(groups_, group, item, part);
    if (cell == nullptr) return {};
    return third ? cell->cellThirdText : cell->cellText;
}

std::string GroupListElement::getText(int group, std::optional<int> item, std::optional<int> part) const {
    return partText(group, item.value_or(0), part.value_or(1), false);
}

std::string GroupListElement::getThirdText(int group, std::optional<int> item, std::optional<int> part) const {
    return partText(group, item.value_or(0), part.value_or(1), true);
}

std::string GroupListElement::getItemData(int group, int item) const {
    return validItem(group, item) ? itemAt(group, item).dataText : std::string();
}

int GroupListElement::setItemData(int group, int item, const std::optional<std::string>& data) {
    if (!validItem(group, item)) return 0;
    // Omitted data leaves the stored text alone and the call still returns 1; an empty string that
    // is given clears it.
    if (data) itemAt(group, item).dataText = *data;
    return 1;
}

// The target is chosen by item and part: a missing or negative item means the header, part 1 the
// record's own fields, and part 2 and up a cell. All checks come before the first write, so a
// refused call changes nothing.
int GroupListElement::setItem(int group, const GroupItemChange& change) {
    if (!validGroup(group)) return 0;
    const int i = std::max(change.item.value_or(0), 0);
    if (i != 0 && !validItem(group, i)) return 0;
    const int p = change.part.value_or(1);
    if (p < 1) return 0;
    // Headers, items and cells name their fields differently, so the three targets are passed in
    // by reference. An unset field keeps its old value, while an empty string overwrites it.
    auto apply = [&change](std::string& text, std::string& third, std::string& image) {
        if (change.text) text = *change.text;
        if (change.thirdText) third = *change.thirdText;
        if (change.image) image = *change.image;
    };
    if (p >= 2) {
        GroupListSubItem* cell = findCell(groups_, group, i, p);
        if (cell == nullptr) return 0;
        apply(cell->cellText, cell->cellThirdText, cell->image);
    } else if (i == 0) {
        GroupListGroup& g = groupAt(group);
        apply(g.caption, g.thirdText, g.image);
    } else {
        GroupListItem& it = itemAt(group, i);
        apply(it.text, it.thirdText, it.image);
        // Only an item's own part has a second text; the field is ignored for headers and cells.
        if (change.secondText) it.secondText = *change.secondText;
    }
    // Just the changed row is painted. The painters return by themselves when the row is out of
    // view, and paintItem does so too when the group is collapsed.
    if (change.redraw.value_or(1) == 1) {
        if (i == 0) {
            paintGroupHeader(group);
        } else {
            paintItem(group, i);
        }
    }
    return 1;
}

int GroupListElement::scrollToItem(int group, int item) {
    if (!validItem(group, item) || !scrollBar_->isCreated()) return 0;
    // With an item height of 20 and a content height of 150, item 10 gives 200 - 150 + 20 + 2 =
    // 72.
    scrollBar_->position(item * s_.itemHeight - s_.contentHeight + s_.itemHeight + 2);
    auxiliaryCallback(0, 0, 0);
    return 1;
}

}  // namespace sonivex
