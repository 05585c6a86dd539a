// The buttons of headers, items and cells: adding one, the setters that change one button,
// a whole list or a cell's lists across every group, and the getters; then the item
// pictures and the disabled items. Every index is checked before the first change, so a
// refused call leaves the element as it was.
#include <algorithm>
#include <functional>
#include <utility>

#include "ui/draw/ColorMatrix.h"
#include "ui/draw/Canvas.h"
#include "ui/grouplist/GroupListElement.h"

namespace sonivex {

// One list of buttons a setter changes, with the buttons chosen in it (0-based).
struct GroupListElement::ButtonTarget {
    // Borrowed pointer into the group, item or cell that owns the list. A target serves only
    // within the call that built it, and no row or cell may be added or removed while it is in
    // use.
    GroupListButtonRow* row = nullptr;
    // Part 1 is the header or item itself and part n from 2 up is its cell n - 1; item 0 stands
    // for the group's header.
    int part = 0, group = 0, item = 0;
    std::vector<std::size_t> buttons;
};

// Casting const away is sound here because this overload runs on a non-const element. Keeping the
// lookup in the const version gives both the same rules.
GroupListButtonRow* GroupListElement::buttonRow(int part, int group, int item) {
    return const_cast<GroupListButtonRow*>(std::as_const(*this).buttonRow(part, group, item));
}

// Resolves a 1-based address to the button list it names. An item below 1 means the header, and a
// cell the row does not have gives null, so callers test the result even after checking the column
// count.
const GroupListButtonRow* GroupListElement::buttonRow(int part, int group, int item) const {
    if (part < 1 || !validGroup(group)) return nullptr;
    if (item >= 1 && !validItem(group, item)) return nullptr;
    const GroupListGroup& g = groupAt(group);
    // The cast gives both branches one pointer type; an item pointer and a group pointer do not
    // convert to each other.
    if (part == 1) return item >= 1 ? static_cast<const GroupListButtonRow*>(&itemAt(group, item)) : &g;
    const std::vector<GroupListSubItem>& cells = item >= 1 ? itemAt(group, item).subItems : g.subItems;
    // Part 2 is the first cell, index 0. Parts below 2 have already returned, so the subtraction
    // cannot wrap.
    const std::size_t cell = static_cast<std::size_t>(part - 2);
    return cell < cells.size() ? &cells[cell] : nullptr;
}

// Appends one button, or fills the placeholder, and returns 1; a refused address or a missing
// state image returns 0 before anything is touched. Sizes not given come from the column, header
// or row the button sits in.
int GroupListElement::addButton(int part, int group, const GroupButtonArgs& args) {
    if (!validGroup(group) || part < 1 || part > getColumnCount()) return 0;
    // The normal image is the fallback for the other three states, so a button of kind 2 cannot do
    // without it.
    if (args.kind == 2 && args.normalImage.empty()) return 0;
    if (args.item != 0 && !validItem(group, args.item)) return 0;
    const int item = std::max(args.item, 0);
    GroupListButtonRow* row = buttonRow(part, group, item);
    if (row == nullptr) return 0;
    int defaultWidth = 0, defaultHeight = 18;
    if (part >= 2) {
        // Cells keep the default height of 18 and take only their width from the column: a column
        // 100 wide gives a button 94 wide.
        defaultWidth = column(part)->width - 6;
    } else if (item == 0) {
        defaultWidth = groupAt(group).headerRect.width() + 1;
        defaultHeight = s_.groupHeaderHeight;
    } else {
        defaultWidth = rowRect(group, item).width() - 2;
        defaultHeight = s_.itemHeight;
    }
    std::vector<GroupListButton>& buttons = row->buttons;
    // A list whose single entry is not present counts as empty, and that entry is reused. In both
    // cases the new button is the last one afterwards, which the code below relies on.
    if (!(buttons.size() == 1 && buttons[0].present == 0)) buttons.emplace_back();
    // Rectangles run parallel to the buttons; drawButtonOf skips a button that has none.
    row->buttonRects.resize(buttons.size());
    GroupListButton& b = buttons.back();
    b.icon = args.icon;
    if (!args.icon.empty()) b.greyIcon = colorMatrixImageCopy(args.icon);
    b.text = args.text;
    b.width = args.width.value_or(defaultWidth);
    b.height = args.height.value_or(defaultHeight);
    // The flags remember which sizes were defaulted: a given width of 40 with no height leaves
    // autoWidth 0 and autoHeight 1.
    b.autoWidth = args.width ? 0 : 1;
    b.autoHeight = args.height ? 0 : 1;
    b.present = 1;
    b.kind = args.kind;
    b.tip = args.tip;
    b.fillColour = 0xDDCA22;
    b.disabledTextColour = 0x606060;
    b.hotEffect = 1;
    b.placement = 0;
    b.textBelowIcon = args.textBelowIcon;
    if (args.kind == 2) {
        b.normalImage = args.normalImage;
        b.hotImage = args.hotImage.value_or(args.normalImage);
        b.pressedImage = args.pressedImage.value_or(args.normalImage);
        b.disabledImage = args.disabledImage.value_or(args.normalImage);
        // drawGroupButton draws from this stored skin. A header cell builds its skin at each
        // drawing and the item drawers pass none, so the other buttons get none here.
        if (part == 1 && item == 0) b.skin.setNineGridMode(b.normalImage, b.hotImage, b.pressedImage, b.disabledImage);
    }
    if (args.redraw.value_or(1) != 0) {
        // The button indices stay empty because refreshButtons works by row and reads only the
        // address.
        ButtonTarget target{row, part, group, item, {}};
        refreshButtons({target}, false, true);
    }
    return 1;
}

// ---- Choosing and refreshing -----------------------------------------------------------------

bool GroupListElement::chooseButtons(const GroupButtonAddress& at, std::vector<ButtonTarget>& out, bool& everyGroup) {
    everyGroup = false;
    if (at.part < 1 || at.part > getColumnCount()) return false;
    // A cell part without a group addresses that column in every group, and the item and button of
    // the address are ignored. Counting items from 0 takes in the header's cell too: a group with
    // 3 items gives up to 4 targets.
    if (at.part >= 2 && at.group < 1) {
        everyGroup = true;
        for (int g = 1; g <= getGroupCount(); ++g) {
            for (int i = 0; i <= getItemCount(g); ++i) {
                GroupListButtonRow* row = buttonRow(at.part, g, i);
                // Rows may have fewer cells than the list has columns; those are passed over, not
                // treated as an error.
                if (row == nullptr) continue;
                ButtonTarget t{row, at.part, g, i, {}};
                for (std::size_t k = 0; k < row->buttons.size(); ++k) t.buttons.push_back(k);
                out.push_back(std::move(t));
            }
        }
        return true;
    }
    if (!validGroup(at.group) || (at.item >= 1 && !validItem(at.group, at.item))) return false;
    const int item = std::max(at.item, 0);
    GroupListButtonRow* row = buttonRow(at.part, at.group, item);
    if (row == nullptr) return false;
    ButtonTarget t{row, at.part, at.group, item, {}};
    // A button below 1 chooses the whole list, so 0 on a list of three gives indices 0, 1 and 2.
    // An empty list still succeeds with nothing chosen, while button 4 of three refuses the call.
    if (at.button < 1) {
        for (std::size_t k = 0; k < row->buttons.size(); ++k) t.buttons.push_back(k);
    } else if (static_cast<std::size_t>(at.button) <= row->buttons.size()) {
        t.buttons.push_back(static_cast<std::size_t>(at.button - 1));
    } else {
        return false;
    }
    out.push_back(std::move(t));
    return true;
}

void GroupListElement::refreshButtons(const std::vector<ButtonTarget>& targets, bool everyGroup, bool relayout) {
    // One redraw lays out and paints the whole element once, instead of once per row. It ignores
    // the relayout flag, since redraw includes the layout.
    if (everyGroup) {
        redraw();
        return;
    }
    for (const ButtonTarget& t : targets) {
        if (relayout) {
            if (t.part == 1) {
                layoutButtons(t.group, t.item, t.item >= 1 ? 1 : 0);
            } else if (t.item >= 1) {
                // The cell layouts count cells from 1, so part 3 becomes cell 2.
                layoutItemSubItemButtons(t.group, t.item, t.part - 1);
            } else {
                layoutGroupSubItemButtons(t.group, t.part - 1);
            }
        }
        if (t.item >= 1) {
            paintItem(t.group, t.item);
        } else {
            paintGroupHeader(t.group);
        }
    }
}

// Shared path of the simple setters: choose, change, repaint. The choice is complete before the
// first change, so a refusal alters nothing. The callback must not add or remove buttons, because
// the chosen indices would no longer fit.
int GroupListElement::changeButtons(const GroupButtonAddress& at,
                                    const std::function<void(GroupListButton&)>& change, bool repaint) {
    std::vector<ButtonTarget> targets;
    bool everyGroup = false;
    if (!chooseButtons(at, targets, everyGroup)) return 0;
    for (const ButtonTarget& t : targets) {
        for (std::size_t k : t.buttons) change(t.row->buttons[k]);
    }
    if (repaint) refreshButtons(targets, everyGroup, false);
    return 1;
}

// ---- Setters ---------------------------------------------------------------------------------

int GroupListElement::setButtonColours(const GroupButtonAddress& at, std::optional<std::int32_t> fill,
                                       std::optional<std::int32_t> text, std::optional<std::int32_t> disabledText) {
    // A colour not given keeps its present value in each chosen button.
    return changeButtons(at, [&](GroupListButton& b) {
        if (fill) b.fillColour = *fill;
        if (text) b.textColour = *text;
        if (disabledText) b.disabledTextColour = *disabledText;
    });
}

int GroupListElement::setButtonContent(const GroupButtonAddress& at, const std::optional<std::string>& text,
                                       const std::optional<std::string>& icon) {
    // One grey copy serves every chosen button.
    const std::string grey = icon && !icon->empty() ? colorMatrixImageCopy(*icon) : std::string();
    return changeButtons(at, [&](GroupListButton& b) {
        if (text) b.text = *text;
        if (!icon) return;
        b.icon = *icon;
        if (!icon->empty()) b.greyIcon = grey;
    });
}

// Leaving the argument out disables; only an explicit 0 enables again.
int GroupListElement::setButtonDisabled(const GroupButtonAddress& at, std::optional<int> disabled) {
    return changeButtons(at, [&](GroupListButton& b) { b.disabled = disabled.value_or(1); });
}

int GroupListElement::setButtonImages(const GroupButtonAddress& at, std::optional<int> kind,
                                      const std::optional<std::string>& normal, const std::optional<std::string>& hot,
                                      const std::optional<std::string>& pressed,
                                      const std::optional<std::string>& disabled) {
    // State images are stored only when this very call passes kind 2; with another kind or none,
    // the image arguments are ignored. The check for a normal image comes before any button is
    // changed.
    const bool states = kind.value_or(0) == 2;
    const std::string base = normal.value_or(std::string());
    if (states && base.empty()) return 0;
    return changeButtons(at, [&](GroupListButton& b) {
        if (kind) b.kind = *kind;
        if (!states) return;
        b.normalImage = base;
        // States not given fall back to the normal image and do not keep their earlier one.
        b.hotImage = hot.value_or(base);
        b.pressedImage = pressed.value_or(base);
        b.disabledImage = disabled.value_or(base);
    });
}

int GroupListElement::setButtonHotEffect(const GroupButtonAddress& at, std::optional<int> hotEffect) {
    return changeButtons(
            at, [&](GroupListButton& b) {
                // No repaint is asked for, so the new value shows with the next painting.
                if (hotEffect) b.hotEffect = *hotEffect;
            },
            false);
}

// Has its own loop instead of using changeButtons because docking also changes the row's record of
// who holds each docked place. It returns 1 even when a button was passed over because its place
// was taken.
int GroupListElement::setButtonLayout(const GroupButtonAddress& at, std::optional<int> placement,
                                      std::optional<int> rowAlignment, std::optional<int> redraw) {
    std::vector<ButtonTarget> targets;
    bool everyGroup = false;
    if (!chooseButtons(at, targets, everyGroup)) return 0;
    const int wanted = placement.value_or(0);
    for (const ButtonTarget& t : targets) {
        // The alignment belongs to the whole list, so it is ignored when the call names a single
        // button.
        if (rowAlignment && (everyGroup || at.button < 1)) t.row->buttonRowAlignment = *rowAlignment;
        for (std::size_t k : t.buttons) {
            GroupListButton& b = t.row->buttons[k];
            if (isDockedPlacement(wanted)) {
                // A docked place is free while nobody holds it or its holder was laid out
                // without width.
                std::int32_t& holder = dockedButton(*t.row, wanted);
                if (holder != 0 && dockedWidth(t.part, t.group, t.item, wanted) > 0) continue;
                b.placement = wanted;
                // Holders are stored 1-based so that 0 can mean free: the button at index 2 is
                // recorded as 3.
                holder = static_cast<std::int32_t>(k + 1);
                continue;
            }
            if (isDockedPlacement(b.placement)) dockedButton(*t.row, b.placement) = 0;
            if (placement) b.placement = wanted;
        }
    }
    // Placement and alignment move rectangles, so this refresh includes the layout, unlike the one
    // in changeButtons.
    if (redraw.value_or(1) != 0) refreshButtons(targets, everyGroup, true);
    return 1;
}

// ---- Getters ---------------------------------------------------------------------------------

const GroupListButton* GroupListElement::findButton(int part, int group, int item, int button) const {
    // buttonRow checks a part against the row's cells but not against the column count, so the
    // upper bound is tested here.
    if (part > getColumnCount()) return nullptr;
    const GroupListButtonRow* row = buttonRow(part, group, std::max(item, 0));
    if (row == nullptr || button < 1 || static_cast<std::size_t>(button) > row->buttons.size()) return nullptr;
    return &row->buttons[static_cast<std::size_t>(button - 1)];
}

// The icon goes out through the pointer, which may be null and is left untouched when the button
// is not found.
std::string GroupListElement::buttonContent(int part, int group, int item, int button, std::string* icon) const {
    const GroupListButton* b = findButton(part, group, item, button);
    if (b == nullptr) return {};
    if (icon != nullptr) *icon = b->icon;
    return b->text;
}

// Three answers: -1 for no such button, otherwise 0 or 1, whatever non-zero value was stored.
int GroupListElement::isButtonDisabled(int part, int group, int item, int button) const {
    const GroupListButton* b = findButton(part, group, item, button);
    return b == nullptr ? -1 : (b->disabled != 0 ? 1 : 0);
}

std::int32_t GroupListElement::buttonFillColour(int part, int group, int item, int button) const {
    const GroupListButton* b = findButton(part, group, item, button);
    return b == nullptr ? -1 : b->fillColour;
}

std::int32_t GroupListElement::buttonTextColour(int part, int group, int item, int button) const {
    const GroupListButton* b = findButton(part, group, item, button);
    return b == nullptr ? -1 : b->textColour;
}

// An empty result means either no such button or a button without a tip.
std::string GroupListElement::buttonTip(int part, int group, int item, int button) const {
    const GroupListButton* b = findButton(part, group, item, button);
    return b == nullptr ? std::string() : b->tip;
}

// ---- Pictures and disabled items ---------------------------------------------------------------

int GroupListElement::setItemDisabled(int group, int item, std::optional<int> disabled) {
    if (!validItem(group, item)) return 0;
    GroupListItem& it = itemAt(group, item);
    it.disabled = disabled.value_or(1);
    // The grey copy is made once; enabling keeps it, and a new image does not renew it.
    if (it.greyImage.empty() && it.disabled != 0) it.greyImage = colorMatrixImageCopy(it.image);
    paintItem(group, item);
    return 1;
}

// Without a position, or with -1, the picture goes to the end; a position from 1 to n + 1 inserts
// before the picture now there. Pictures, rectangles and texts are parallel lists and must grow
// together.
int GroupListElement::addPicture(int group, int item, const std::string& image, const std::string& text,
                                 std::optional<int> position) {
    if (!validItem(group, item)) return 0;
    GroupListItem& it = itemAt(group, item);
    const int n = static_cast<int>(it.pictures.size());
    const int p = position.value_or(-1);
    if (p == -1) {
        // A single empty picture is a placeholder to overwrite: with it the place is 1, with one
        // real picture it is 2, and with an empty list it is 1.
        const int place = n == 1 && it.pictures[0].empty() ? 1 : n + 1;
        it.pictures.resize(static_cast<std::size_t>(place));
        it.pictureRects.resize(static_cast<std::size_t>(place));
        it.pictureTexts.resize(static_cast<std::size_t>(place));
        it.pictureTexts[static_cast<std::size_t>(place - 1)] = text;
        it.pictures[static_cast<std::size_t>(place - 1)] = image;
    } else if (p >= 1 && p <= n + 1) {
        const auto at = static_cast<long>(p - 1);
        it.pictures.insert(it.pictures.begin() + at, image);
        // The rectangle and text lists may be shorter than the pictures, so the offset is held to
        // their end; an iterator beyond it would be undefined behaviour.
        it.pictureRects.insert(it.pictureRects.begin() + std::min(at, static_cast<long>(it.pictureRects.size())),
                               platform::Rect{});
        it.pictureTexts.insert(it.pictureTexts.begin() + std::min(at, static_cast<long>(it.pictureTexts.size())),
                               text);
    } else {
        // A place outside the list adds nothing and says so.
        return 0;
    }
    // An inserted rectangle is still empty and the later pictures have moved up one place, so the
    // row's pictures are laid out again.
    layoutPictures(group, item);
    return 1;
}

}  // namespace sonivex
