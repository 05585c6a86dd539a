// The group list's messages: hot tracking under the mouse, the wheel, presses that select,
// expand and collapse, and the caller's handlers for clicks, double clicks and right clicks.
// Every kept index is checked against the model before a record is touched: groups and
// items may have gone since the index was stored.
#include <initializer_list>
#include <vector>

#include "platform/win/messages.h"
#include "ui/core/Events.h"
#include "ui/core/UiLibrary.h"
#include "ui/grouplist/GroupListElement.h"

namespace sonivex {

using namespace platform;

namespace {

constexpr int kArrowCursor = 0;

}  // namespace

// Each branch falls through to the same empty result, so this handler reports no value of its own
// for any message it acts on.
std::optional<LRESULT> GroupListElement::onMessage(Hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_DESTROY:
            // The buffer DC belongs to the element's buffers, which the common teardown frees.
            s_.memoryDc = {};
            resetStyle();
            break;
        case WM_SIZE:
            // layout() moves the scroll bar only while this flag is 0 and then sets it to 1, so it
            // has to be cleared first for the bar to follow the new size.
            s_.layoutValid = 0;
            layout();
            break;
        case WM_MOUSEMOVE: onMouseMove(lParam); break;
        case WM_LBUTTONDOWN: onLeftButtonDown(lParam); break;
        case WM_LBUTTONUP:
            s_.mouseDown = 0;
            onLeftButtonUp();
            break;
        case WM_LBUTTONDBLCLK: callAtPoint(s_.doubleClickHandler, lParam); break;
        case WM_RBUTTONDOWN: callAtPoint(s_.rightButtonDownHandler, lParam); break;
        case WM_RBUTTONUP: callAtPoint(s_.rightButtonUpHandler, lParam); break;
        case WM_MOUSEWHEEL: onWheel(wParam); break;
        case WM_MOUSEHOVER: s_.mouseInside = 1; break;
        case WM_MOUSELEAVE: onMouseLeave(); break;
        default: break;
    }
    return std::nullopt;
}

// A press on a header reaches the handler with item 0, because hitTest leaves i at its starting
// value there. A zero handler or a point off the rows ends the call quietly.
void GroupListElement::callAtPoint(Routine handler, LPARAM lParam) {
    int g = 0, i = 0;
    if (handler == 0 || hitTest(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), g, i) == 0) return;
    callRoutine(handler, {hwnd_.raw(), elementIndex_, g, i});
}

void GroupListElement::onWheel(WPARAM wParam) {
    if (s_.scrollable == 0) return;
    if (s_.animationMode != 0) cancelAnimation();
    // HIWORD yields an unsigned word, so the cast restores the sign: 0xFF88 becomes -120 and
    // counts as a turn down. Only the sign is used, so each message makes one scroll step whatever
    // the size of the delta.
    const int delta = static_cast<std::int16_t>(HIWORD(wParam));
    scrollBar_->performScrollAction(delta > 0 ? 0 : 1, ScrollAction::Wheel);
}

// Takes the hot look off a header (item 0) or an item that is still there.
void GroupListElement::unhot(int group, int item, std::optional<int> animate) {
    // An item index that no longer passes the check falls through to its group's header, which is
    // then cleared and painted instead.
    if (validItem(group, item)) {
        itemAt(group, item).hot = 0;
        paintItem(group, item, nullptr, animate);
    } else if (validGroup(group)) {
        groupAt(group).hot = 0;
        paintGroupHeader(group, nullptr, animate);
    }
}

// Finds the button record a stored reference names, or null once its row, cell or button has gone.
// Part 1 is the row's own buttons and part 2 the first cell, so part 3 reads cells[1]. The pointer
// leads into a vector and must not be kept across a change to rows or buttons.
GroupListButton* GroupListElement::buttonOf(const GroupListButtonRef& ref) {
    if (!ref.names() || ref.part < 1) return nullptr;
    GroupListButtonRow* row = nullptr;
    std::vector<GroupListSubItem>* cells = nullptr;
    if (ref.item == 0 && validGroup(ref.group)) {
        row = &groupAt(ref.group);
        cells = &groupAt(ref.group).subItems;
    } else if (validItem(ref.group, ref.item)) {
        row = &itemAt(ref.group, ref.item);
        cells = &itemAt(ref.group, ref.item).subItems;
    }
    if (row == nullptr) return nullptr;
    if (ref.part >= 2) {
        const std::size_t cell = static_cast<std::size_t>(ref.part - 2);
        row = cell < cells->size() ? &(*cells)[cell] : nullptr;
    }
    // Button numbers start at 1: with two buttons in the row, 2 is the last one accepted and reads
    // buttons[1].
    if (row == nullptr || static_cast<std::size_t>(ref.button) > row->buttons.size()) return nullptr;
    return &row->buttons[static_cast<std::size_t>(ref.button - 1)];
}

// A button is painted by painting the whole row that holds it. The group is not checked here:
// callers pass one they have tested or have just hit.
void GroupListElement::repaintOwner(const GroupListButtonRef& ref, std::optional<int> animate) {
    if (ref.item == 0) {
        paintGroupHeader(ref.group, nullptr, animate);
    } else {
        paintItem(ref.group, ref.item, nullptr, animate);
    }
}

void GroupListElement::clearHotButton(std::optional<int> animate) {
    const GroupListButtonRef ref = s_.hotButton;
    // The stored reference is dropped before the checks, so one whose group has gone is forgotten
    // too and not tried again on the next move.
    s_.hotButton = {};
    if (!ref.names() || !validGroup(ref.group)) return;
    if (GroupListButton* button = buttonOf(ref)) button->hot = 0;
    repaintOwner(ref, animate);
}

void GroupListElement::onMouseMove(LPARAM lParam) {
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    const int animate = s_.animationMode;
    int g = 0, i = 0;
    // Off every row nothing may stay hot, so the button and the row are both cleared and the
    // indexes go back to 0, the value for no row.
    if (hitTest(x, y, g, i) == 0) {
        clearHotButton(animate);
        unhot(s_.hotGroup, s_.hotItem, animate);
        s_.hotGroup = s_.hotItem = 0;
        return;
    }
    const int overLink = isOverLink(x, y, g, i);
    GroupListButtonRef found;
    showButtonTip(x, y, g, i, found);
    if (overLink != 0) setCursorFromFile({}, {}, uiLibrary().handCursor);
    // Over a button the move ends inside this branch: only the hot button changes, while the hot
    // row, its handler and the picture test are left alone.
    if (found.names()) {
        setCursorFromFile({}, {}, uiLibrary().handCursor);
        // Moves within the same button stop here, so it is not painted again for every mouse
        // message.
        if (found != s_.hotButton) {
            // The old button goes first, since clearHotButton works from s_.hotButton and empties
            // it; the new reference is stored only after that.
            clearHotButton(animate);
            if (GroupListButton* button = buttonOf(found)) button->hot = 1;
            repaintOwner(found, animate);
            s_.hotButton = found;
        }
        return;
    }
    if (overLink == 0) setCursorFromFile(kArrowCursor);
    clearHotButton(animate);
    if (g != s_.hotGroup || i != s_.hotItem) {
        // The old pair is copied because the fields are overwritten before the handler runs, and
        // the handler gets both the new and the old row.
        const int oldGroup = s_.hotGroup, oldItem = s_.hotItem;
        unhot(oldGroup, oldItem, animate);
        if (i < 1) {
            groupAt(g).hot = 1;
            paintGroupHeader(g, nullptr, animate);
        } else if (groupAt(g).expanded != 0) {
            itemAt(g, i).hot = 1;
            paintItem(g, i, nullptr, animate);
        }
        s_.hotGroup = g;
        s_.hotItem = i;
        if (s_.hotChangedHandler != 0) {
            callRoutine(s_.hotChangedHandler, {hwnd_.raw(), elementIndex_, g, i, oldGroup, oldItem});
        }
    }
    s_.hotGroup = g;
    s_.hotItem = i;
    if (i > 0) {
        GroupListItem& it = itemAt(g, i);
        // The number counts from 1, with 0 for no picture. onLeftButtonDown reads this stored
        // value later to decide whether a press belongs to a picture.
        it.hotPicture = showPictureTip(g, i, x, y);
        // The row is painted again only when the pointer enters, leaves or changes pictures, not
        // on each move inside one.
        if (it.hotPicture != it.previousHotPicture) paintItem(g, i, nullptr, animate);
        it.previousHotPicture = it.hotPicture;
    }
}

void GroupListElement::onMouseLeave() {
    s_.mouseInside = 0;
    s_.mouseDown = 0;
    if (s_.animationMode != 0) cancelAnimation();
    unhot(s_.hotGroup, s_.hotItem, {});
    s_.hotItem = s_.hotGroup = 0;
    clearHotButton();
    // Leaving counts as a release: a button still held down loses its pressed look here, as no
    // button-up message need arrive once the pointer is outside.
    onLeftButtonUp();
}

// ---- Presses --------------------------------------------------------------------------------

void GroupListElement::selectRecord(int group, int item) {
    const int animate = s_.animationMode;
    // The old selection is cleared through its stored indexes before they are overwritten.
    // Selecting the row that is already selected therefore turns its flag off and on again.
    const int oldGroup = s_.selectedGroup, oldItem = s_.selectedItem;
    if (validItem(oldGroup, oldItem)) {
        itemAt(oldGroup, oldItem).selected = 0;
        paintItem(oldGroup, oldItem, nullptr, animate);
    } else if (validGroup(oldGroup)) {
        groupAt(oldGroup).selected = 0;
        paintGroupHeader(oldGroup);
    }
    s_.selectedGroup = group;
    s_.selectedItem = item;
    if (item == 0) {
        groupAt(group).selected = 1;
        paintGroupHeader(group);
    } else {
        itemAt(group, item).selected = 1;
        paintItem(group, item, nullptr, animate);
    }
}

// Returns true only if an item lost its selection; a header, or no selection at all, gives false.
// The stored indexes are left as they were, so the caller has to set the new ones.
// onLeftButtonDown picks its path by this result.
bool GroupListElement::deselect(std::optional<int> itemAnimate) {
    const int g = s_.selectedGroup, i = s_.selectedItem;
    // The group is tested before its items are counted: it may have gone.
    if (validItem(g, i)) {
        itemAt(g, i).selected = 0;
        paintItem(g, i, nullptr, itemAnimate);
        return true;
    }
    if (!validGroup(g)) return false;
    groupAt(g).selected = 0;
    if (itemAnimate.value_or(0) != 0) cancelAnimation(g, 1);
    paintGroupHeader(g);
    return false;
}

// A handler may add or delete rows or destroy the host: afterwards the press goes on only
// while its rows are untouched.
bool GroupListElement::callOnRow(Routine handler, std::initializer_list<std::intptr_t> values, int group, int item) {
    // insertGroup and insertItem raise this counter. Checking the indexes alone would not do: if
    // the handler inserts a group above group 2, index 2 is still valid but names another row.
    const std::uint32_t before = rowsChanged_;
    if (handler != 0) {
        std::vector<std::intptr_t> args{hwnd_.raw(), elementIndex_};
        args.insert(args.end(), values);
        callRoutine(handler, args);
    }
    return rowsChanged_ == before && (item == 0 ? validGroup(group) : validItem(group, item));
}

// Marks the button and remembers it so that onLeftButtonUp can undo the mark. Painting is left to
// the caller, which knows whether a header or an item holds the button.
void GroupListElement::pressButton(const GroupListButtonRef& hit) {
    setCursorFromFile({}, {}, uiLibrary().handCursor);
    if (GroupListButton* button = buttonOf(hit)) button->pressed = 1;
    s_.pressedButton = hit;
}

void GroupListElement::onLeftButtonDown(LPARAM lParam) {
    s_.mouseDown = 1;
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    int g = 0, i = 0;
    if (hitTest(x, y, g, i) == 0) return;
    const int onIcon = isOverLink(x, y, g, i);
    const int animate = s_.animationMode;
    GroupListButtonRef hit;
    showButtonTip(x, y, g, i, hit);
    if (i == 0) {
        if (hit.names()) {
            pressButton(hit);
            if (animate != 0) cancelAnimation();
            paintGroupHeader(hit.group);
            callOnRow(s_.buttonClickHandler, {hit.part, hit.group, hit.item, hit.button}, g, 0);
        } else if (onIcon != 0) {
            setCursorFromFile({}, {}, uiLibrary().handCursor);
            callOnRow(s_.linkClickHandler, {g, 0}, g, 0);
        } else {
            pressHeader(g);
        }
        return;
    }
    // Copied before any handler runs, as the record may move or go during one. The value dates
    // from the last mouse move and is not tested again at the press point.
    const int picture = itemAt(g, i).hotPicture;
    bool deselected = false;
    if (hit.names()) {
        pressButton(hit);
        paintItem(hit.group, hit.item, nullptr, animate);
    } else if (picture > 0 || onIcon != 0) {
        if (onIcon != 0) setCursorFromFile({}, {}, uiLibrary().handCursor);
    } else {
        // Only a press on the plain row deselects here; for a button, picture or icon selectRecord
        // below clears the old selection itself.
        deselected = deselect(animate);
    }
    // Every press on an item calls the click handler once, before a button, picture or
    // icon handler.
    bool clicked = false;
    // With item 2 selected and a plain press on item 3, deselect returned true, so this block is
    // skipped and the last branch selects item 3 and calls the click handler. With no item
    // selected before, the handler runs here and the last branch does not repeat it.
    if (!deselected) {
        selectRecord(g, i);
        if (!callOnRow(s_.clickHandler, {g, i}, g, i)) return;
        clicked = true;
    }
    if (hit.names()) {
        callOnRow(s_.buttonClickHandler, {hit.part, hit.group, hit.item, hit.button}, g, i);
    } else if (picture > 0) {
        callOnRow(s_.itemPartClickHandler, {g, i, picture}, g, i);
    } else if (onIcon != 0) {
        callOnRow(s_.linkClickHandler, {g, i}, g, i);
    } else {
        itemAt(g, i).selected = 1;
        paintItem(g, i, nullptr, animate);
        s_.selectedGroup = g;
        s_.selectedItem = i;
        if (!clicked) callOnRow(s_.clickHandler, {g, i}, g, i);
    }
}

// A press on a header off its buttons and icon: it becomes the selection and its group
// opens or closes, with the expand or collapse handler before the click handler.
void GroupListElement::pressHeader(int g) {
    if (s_.animationMode != 0) cancelAnimation();
    deselect({});
    groupAt(g).selected = 1;
    paintGroupHeader(g);
    // Read before the group is toggled, because the handler chosen below must match the step that
    // was taken.
    const bool open = groupAt(g).expanded != 0;
    if (open) {
        collapseGroup(g);
    } else {
        expandGroup(g);
    }
    if (!callOnRow(open ? s_.groupCollapsedHandler : s_.groupExpandedHandler, {g}, g, 0)) return;
    s_.selectedGroup = g;
    s_.selectedItem = 0;
    callOnRow(s_.clickHandler, {g, 0}, g, 0);
}

void GroupListElement::onLeftButtonUp() {
    const GroupListButtonRef ref = s_.pressedButton;
    // The reference is emptied first, so a second release, such as the pointer leaving after the
    // button came up, finds nothing to do.
    s_.pressedButton = {};
    if (!ref.names() || !validGroup(ref.group)) return;
    if (GroupListButton* button = buttonOf(ref)) button->pressed = 0;
    repaintOwner(ref, s_.animationMode);
}

}  // namespace sonivex
