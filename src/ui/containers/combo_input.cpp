// The combo box's message procedure (the mouse over the field and its button, focus, size
// and the reset on WM_DESTROY), the layout of icon, edit and button, and the hit test.
// Keys reach the edit while it has the focus; the open list takes its own keys and wheel.
#include <cmath>

#include "platform/win/win.h"
#include "ui/containers/ComboBox.h"
#include "ui/core/Events.h"
#include "ui/draw/DrawHelpers.h"

namespace sonivex {

using namespace platform;

namespace {

// Stands in for buttonWidth_ when that is 0, the setting in which the combo box draws its own
// arrow button.
constexpr int kDefaultButtonWidth = 16;

// All four edges count as inside, so a point on r.right or r.bottom still hits.
bool inside(const Rect& r, int x, int y) { return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom; }

}  // namespace

// The rectangles are built left to right, each from the one before, so their order matters. At 120
// by 22 with border 1, button 16 and no icon, the edit spans x 2 to 100 and y 2 to 20, and the
// button x 102 to 117 and y 3 to 19. With an icon, that takes 2 to 20 and the edit starts at 22.
void ComboBoxElement::layout(std::optional<int> width, std::optional<int> height) {
    const int w = width.value_or(width_), h = height.value_or(height_);
    const int b = borderWidth_, g = buttonWidth_ > 0 ? buttonWidth_ : kDefaultButtonWidth;
    iconRect_ = iconImage_.empty() ? Rect{} : Rect{b + 1, b + 1, h - b - 1, h - b - 1};
    editRect_ = {iconImage_.empty() ? b + 1 : iconRect_.right + 2, b + 1, w - b - g - 3, h - 2 * b};
    buttonRect_.left = editRect_.right + 2;
    buttonRect_.top = static_cast<int>(std::trunc((h - g) / 2.0));
    buttonRect_.right = buttonRect_.left + g - 1;
    buttonRect_.bottom = buttonRect_.top + g;
}

// Mouse positions arrive in host coordinates, while the rectangles count from the element's own
// corner. The edit's area and the bare face both answer COMBO_PART_NONE.
int ComboBoxElement::hitTest(int x, int y) {
    const int localX = x - hostLeft_, localY = y - hostTop_;
    if (inside(buttonRect_, localX, localY)) return COMBO_PART_BUTTON;
    if (inside(iconRect_, localX, localY)) return COMBO_PART_ICON;
    return COMBO_PART_NONE;
}

std::optional<LRESULT> ComboBoxElement::onMessage(Hwnd, UINT msg, WPARAM, LPARAM lParam) {
    switch (msg) {
        case WM_DESTROY: resetState(); break;
        case WM_SIZE:
            // The new size is taken from the message, not from width_ and height_.
            layout(loWord(lParam), hiWord(lParam));
            if (edit_->isCreated()) edit_->move(editRect_.left, editRect_.top, editRect_.width(), editRect_.height());
            break;
        case WM_MOUSEMOVE: {
            const int part = hitTest(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            // Redraws when the pointer crosses from one part to another, not on each move.
            if (part != hotPart_) {
                buttonHot_ = part == COMBO_PART_BUTTON ? 1 : 0;
                drawButton(buttonHot_, 0, nullptr, 0);
                hotPart_ = part;
            }
            break;
        }
        case WM_LBUTTONDOWN:
            if (mouseLocked_ == 0) onLeftButtonDown(hitTest(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
            break;
        case WM_LBUTTONUP:
            // Cleared before the lock is tested, so the flag lasts until the next release even
            // while the mouse is locked.
            justClosed_ = 0;
            if (mouseLocked_ == 0) onLeftButtonUp(hitTest(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
            break;
        case WM_MOUSEHOVER:
            mouseOver_ = 1;
            paint(9);
            break;
        case WM_MOUSELEAVE:
            // Without this, the next move onto the button would find the same hot part and not
            // light it again.
            if (hotPart_ == COMBO_PART_BUTTON) hotPart_ = COMBO_PART_NONE;
            buttonHot_ = buttonPressed_ = mouseOver_ = 0;
            paint(9);
            break;
        case WM_SETFOCUS:
            // With a positive button width focusLook_ carries the pressed look instead, set by
            // drawButton.
            if (buttonWidth_ == 0) focusLook_ = 1;
            if (edit_->isCreated()) sendElementEvent(edit_->getIndex(), hwnd_, WM_SETFOCUS, 0, 0);
            break;
        case WM_KILLFOCUS: focusLook_ = 0; break;
        default: break;
    }
    return std::nullopt;
}

void ComboBoxElement::onLeftButtonDown(int part) {
    if (part == COMBO_PART_BUTTON) {
        drawButton(0, justClosed_ != 0 ? 0 : 1, nullptr, 0);
        buttonPressed_ = 1;
    } else if (part == COMBO_PART_NONE && listOnly_ != 0) {
        buttonPressed_ = 1;
        drawButton(0, 1, nullptr, 0);
    } else if (part == COMBO_PART_ICON) {
        buttonHot_ = buttonPressed_ = 0;
    }
    // In list-only mode a press on any part, the icon included, toggles the list. dropOpen_ turns
    // 1 in onDropHostCreated, not in showDropDown itself.
    if (listOnly_ != 0) {
        // The list that this press deactivated is still closing: showDropDown refuses.
        if (dropOpen_ == 0) {
            showDropDown();
        } else {
            closeDropDown();
        }
        return;
    }
    focusEdit();
    // With an edit, a press anywhere closes an open list, but opening takes the button.
    if (dropOpen_ != 0) {
        closeDropDown();
    } else if (part == COMBO_PART_BUTTON) {
        // The press that closed the list through its deactivation does not open it again.
        if (justClosed_ != 0) {
            justClosed_ = 0;
        } else {
            showDropDown();
        }
    }
}

void ComboBoxElement::onLeftButtonUp(int part) {
    if (part == COMBO_PART_BUTTON) {
        drawButton(1, 0, nullptr, 0);
        buttonHot_ = 1;
        buttonPressed_ = 0;
    } else if (part == COMBO_PART_NONE && listOnly_ != 0) {
        drawButton(0, 0, nullptr, 0);
        buttonPressed_ = 0;
    } else if (part == COMBO_PART_ICON) {
        buttonHot_ = buttonPressed_ = 0;
    }
}

void ComboBoxElement::focusEdit() {
    // Does nothing in list-only mode, where create makes no edit.
    if (edit_->isCreated()) sendHostEvent(hwnd_, MSG_HOST_SET_FOCUS, edit_->getIndex(), 0);
}

void ComboBoxElement::raise(Routine routine) {
    if (routine) callRoutine(routine, {hwnd_.raw(), elementIndex_});
}

int ComboBoxElement::onEditTextChanged() {
    // The caption is updated before the handler runs, so a handler that calls caption() reads the
    // new text.
    setCaptionText(edit_->text());
    raise(textChangedHandler_);
    return 0;
}

void ComboBoxElement::resetState() {
    // An open list closes with its combo box: left open it would pick into a torn-down field.
    if (IsWindow(dropHost_->getHwnd())) dropHost_->close();
    listOnly_ = maxListHeight_ = borderWidth_ = 0;
    borderColour_ = 0;
    buttonWidth_ = hotPart_ = dropOpen_ = currentIndex_ = 0;
    // Handlers and items are dropped here and create does not restore them, so they must be set
    // again after a new creation. The list font, list options and mouse lock survive.
    textChangedHandler_ = selectionHandler_ = dropOpeningHandler_ = dropClosedHandler_ = 0;
    buttonHot_ = buttonPressed_ = 0;
    paintDc_ = Hdc();
    mouseOver_ = focusLook_ = 0;
    highlightColour_ = 0;
    highlightAlpha_ = selectAllOnPick_ = 0;
    iconImage_.clear();
    buttonRect_ = iconRect_ = editRect_ = Rect{};
    items_.clear();
}

}  // namespace sonivex
