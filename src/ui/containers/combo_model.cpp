// The combo box's creation with its edit, the items, the properties the application sets,
// and the explicit copy.
#include <algorithm>

#include "platform/win/win.h"
#include "ui/containers/ComboBox.h"
#include "ui/core/Events.h"
#include "ui/core/WindowProperties.h"

namespace sonivex {

using namespace platform;

namespace {

constexpr int kDefaultWidth = 120;
constexpr int kDefaultHeight = 22;
constexpr int kDefaultMaxListHeight = 160;
constexpr int kDefaultRowHeight = 20;
constexpr std::int32_t kHighlightColour = 0xB26600;
constexpr int kHighlightAlpha = 255;
// Used by setListFont when the size given is 0.
constexpr int kListFontSize = 14;

}  // namespace

ComboBoxElement::ComboBoxElement() {
    initComponentBase();
    initElementBase();
}

ComboBoxElement::~ComboBoxElement() {
    // The drop-down goes first, while this object can still hear its deactivation.
    dropOpen_ = 0;
    // With dropOpen_ already 0, a deactivation raised by this call makes closeDropDown return at
    // once, before it draws, calls a handler or moves the focus.
    if (IsWindow(dropHost_->getHwnd())) DestroyWindow(dropHost_->getHwnd());
    releaseNative();
}

// Returns the new element's index, or 0 on failure. The fields that layout and the painting read
// are set before the base element is created; the first picture waits until the rectangles and the
// edit exist.
int ComboBoxElement::create(Hwnd host, const ComboCreateArgs& a) {
    listScrollBar_ = a.listScrollBar;
    // The host must carry a positive value under this property, or nothing is created.
    if (GetProp(host, prop::Fc_lbID) <= 0) return 0;
    maxListHeight_ = a.maxListHeight.value_or(kDefaultMaxListHeight);
    captionLineAlignment_ = 1;
    captionAlignment_ = 0;
    iconImage_ = a.icon;
    borderColour_ = a.borderColour;
    // Without a set skin the border is the one-pixel outline that drawFace draws.
    borderWidth_ = a.skin && a.skin->isSet() ? a.skin->borderWidth() : 1;
    listOnly_ = a.listOnly;
    // Items are numbered from 1; -1 means that none is selected.
    currentIndex_ = -1;
    buttonWidth_ = a.buttonWidth;
    rowHeight_ = a.rowHeight.value_or(kDefaultRowHeight);

    ElementCreateArgs base;
    base.host = host;
    base.parentIndex = a.parentIndex;
    base.left = a.left;
    base.top = a.top;
    base.width = a.width.value_or(kDefaultWidth);
    // A height below kComboMinHeight is raised to it.
    base.height = std::max(kComboMinHeight, a.height.value_or(kDefaultHeight));
    base.caption = a.text;
    base.backColour = a.backColour.value_or(0xFFFFFF);
    base.backAlpha = a.backAlpha.value_or(200);
    base.skin = a.skin;
    const int index = ElementBase::create(base, CLASS_COMBO_BOX, 1, FirstPaint::AfterLayout);
    if (index == 0) return 0;
    layout();
    // Set before createEdit, which hands both values to the edit as its selection colours.
    highlightColour_ = kHighlightColour;
    highlightAlpha_ = kHighlightAlpha;
    if (listOnly_ == 0) createEdit(a);
    paintFirstFrame();
    return index;
}

// Needs layout to have run, since the edit is placed at editRect_. The edit gets the combo box's
// font before it is created.
void ComboBoxElement::createEdit(const ComboCreateArgs& a) {
    const FontSpec font = getFont();
    edit_->setFont({font.face, font.colour, font.size, font.style, font.glow, font.glowColour, font.glowRadius});
    TextBoxCreateArgs args;
    args.parentIndex = elementIndex_;
    args.left = editRect_.left;
    args.top = editRect_.top;
    args.width = editRect_.width();
    args.height = editRect_.height();
    args.text = a.text;
    args.backColour = -1;
    args.borderShown = 0;
    args.selectionColour = highlightColour_;
    args.selectionAlpha = highlightAlpha_;
    args.alignment = a.editAlignment;
    edit_->create(hwnd_, args);
    // Number 4 leads through ownMethod to onEditTextChanged, which keeps the caption equal to what
    // is typed.
    edit_->setTextChangedHandler(makeOwnMethodThunk(4, 2));
    // The handler is kept in the combo box, so one set before the edit existed is passed on here.
    if (editRightButtonUpHandler_) edit_->setRightButtonUpHandler(editRightButtonUpHandler_);
    edit_->redraw();
}

// Without a text this is a plain query. With one, the stored caption, the edit and the picture are
// all updated; an omitted redraw counts as 1, and 0 leaves the face unpainted.
std::string ComboBoxElement::caption(std::optional<std::string> text, std::optional<int> redraw) {
    if (!text) return getCaptionText();
    setCaptionText(*text);
    if (edit_->isCreated()) edit_->caption(*text, redraw);
    if (redraw.value_or(1) != 0) paint(9);
    return *text;
}

// In list-only mode the text is part of the face, so showing it means painting the whole combo box
// through caption(). Otherwise the edit shows it and the face is not painted.
void ComboBoxElement::showText(const std::string& text, std::optional<int> redraw) {
    if (listOnly_ != 0) {
        if (redraw.value_or(1) != 0) {
            caption(text);
        } else {
            setCaptionText(text);
        }
        return;
    }
    setCaptionText(text);
    if (edit_->isCreated()) edit_->caption(text, redraw);
}

// An omitted value changes nothing, while an empty one removes the icon. Either way of setting it
// can shift the edit: with height 22 and border 1 its left edge goes from 22 to 2 when the icon is
// removed, so layout runs before the move.
void ComboBoxElement::setIcon(std::optional<std::string> bytes, std::optional<int> redraw) {
    if (!bytes) return;
    iconImage_ = *bytes;
    layout(width_, height_);
    if (edit_->isCreated()) edit_->move(editRect_.left, editRect_.top, editRect_.width(), editRect_.height());
    if (redraw.value_or(1) != 0) paint(9);
}

// Puts the edit back on the current editRect_ without laying out again.
void ComboBoxElement::fitEdit() {
    if (edit_->isCreated()) edit_->move(editRect_.left, editRect_.top, editRect_.width(), editRect_.height(), 1);
}

// ---- items ---------------------------------------------------------------------------------

int ComboBoxElement::addItem(const std::string& text, const std::string& icon, std::int32_t value,
                             std::optional<int> position, const std::string& extraText) {
    ComboItem item{icon, text, value, extraText};
    // Without a position, or with -1, the item goes to the end, and the new count is also its
    // number.
    if (!position || *position == -1) {
        items_.push_back(std::move(item));
        return itemCount();
    }
    // Out-of-range positions are pulled in: with three items, 0 becomes 1 and 9 becomes 4, which
    // is the end. The result is the item's number, counted from 1.
    const int at = std::clamp(*position, 1, itemCount() + 1);
    items_.insert(items_.begin() + (at - 1), std::move(item));
    return at;
}

int ComboBoxElement::deleteItem(int n) {
    if (validItem(n)) items_.erase(items_.begin() + (n - 1));
    // Keeps the selection within the list: with the third of three items selected, a deletion
    // leaves 2, and deleting the only item leaves 0. The shown text stays as it was.
    if (currentIndex_ > itemCount()) currentIndex_ = itemCount();
    return itemCount();
}

void ComboBoxElement::clearItems() {
    items_.clear();
    // The selection goes back to the value create gives it; caption and edit keep their text.
    currentIndex_ = -1;
}

// The -1 for an invalid number cannot be told apart from a stored value of -1.
int ComboBoxElement::itemValue(int n) const { return validItem(n) ? at(n).value : -1; }

int ComboBoxElement::setItemValue(int n, std::int32_t value) {
    if (!validItem(n)) return 0;
    at(n).value = value;
    return 1;
}

// Omitted fields keep their value. Unlike in caption and setIcon, an omitted redraw here means no
// painting.
int ComboBoxElement::setItem(int n, std::optional<std::string> text, std::optional<std::string> icon,
                             std::optional<int> redraw) {
    if (!validItem(n)) return 0;
    if (text) at(n).text = *text;
    if (icon) at(n).icon = *icon;
    if (n == currentIndex_) {
        setCaptionText(at(n).text);
        if (redraw.value_or(0) == 1) paint(9);
    }
    return 1;
}

// Serves as query and setter: after a change it returns the new text, and for an invalid number an
// empty one.
std::string ComboBoxElement::itemExtraText(int n, std::optional<std::string> text) {
    if (!validItem(n)) return {};
    if (text) at(n).extraText = *text;
    return at(n).extraText;
}

std::string ComboBoxElement::itemText(int n) const { return validItem(n) ? at(n).text : std::string(); }

std::string ComboBoxElement::itemIcon(int n) const { return validItem(n) ? at(n).icon : std::string(); }

// Selects the first item whose text starts with the prefix, byte for byte and so case-sensitively;
// an empty prefix matches item 1. Returns -1 and keeps the selection when nothing matches. The
// selection handler is not called, as that belongs to a pick in the list.
int ComboBoxElement::selectByPrefix(const std::string& prefix) {
    for (int n = 1; n <= itemCount(); ++n) {
        const std::string& text = at(n).text;
        if (text.size() < prefix.size() || text.compare(0, prefix.size(), prefix) != 0) continue;
        currentIndex_ = n;
        showText(text, 1);
        return n;
    }
    return -1;
}

int ComboBoxElement::currentIndex(std::optional<int> n, std::optional<int> redraw) {
    if (!n) return currentIndex_;
    // An invalid number answers 0 and leaves the selection alone.
    if (!validItem(*n)) return 0;
    currentIndex_ = *n;
    // The icon is set without painting because showText follows; in list-only mode one paint then
    // shows both.
    setIcon(at(*n).icon, 0);
    showText(at(*n).text, redraw.value_or(1));
    return currentIndex_;
}

// ---- properties ----------------------------------------------------------------------------

void ComboBoxElement::setListColors(std::int32_t colour, std::optional<int> alpha, std::optional<int> selectAll) {
    // These values are read when the list window and the edit are created, so an open list and an
    // existing edit keep their colours. The list takes the new ones at its next opening.
    highlightColour_ = colour;
    if (alpha) highlightAlpha_ = *alpha;
    if (selectAll) selectAllOnPick_ = *selectAll;
}

// Repaints nothing; the new alignment shows at the next paint. The answer is the horizontal value.
int ComboBoxElement::setCaptionAlignment(std::optional<int> vertical, std::optional<int> horizontal) {
    if (vertical) captionLineAlignment_ = *vertical;
    if (horizontal) captionAlignment_ = *horizontal;
    return captionAlignment_;
}

FontSpec ComboBoxElement::setListFont(const FontSpec& font) {
    listFont_ = font;
    // Once this has run the face is no longer empty, so onDropHostCreated stops falling back to
    // the combo box's own font.
    if (listFont_.face.empty()) listFont_.face = "宋体";
    if (listFont_.size == 0) listFont_.size = kListFontSize;
    return listFont_;
}

// The numbers are those passed first to makeOwnMethodThunk: 1 to 3 by the drop-down code, 4 by
// createEdit. Both sides must change together; an unknown number gives an empty function.
ThunkMethod ComboBoxElement::ownMethod(int n) {
    switch (n) {
        case 1: return [this](const std::intptr_t*) { return std::intptr_t(onDropHostCreated()); };
        case 2:
            return [this](const std::intptr_t* a) {
                return std::intptr_t(onListItemClicked(Hwnd(a[0]), static_cast<int>(a[1]), static_cast<int>(a[2]),
                                                       static_cast<int>(a[3])));
            };
        case 3: return [this](const std::intptr_t*) { return std::intptr_t(closeDropDown()); };
        case 4: return [this](const std::intptr_t*) { return std::intptr_t(onEditTextChanged()); };
        default: return {};
    }
}

// Copies field by field, so a field added to the class must be added here too. The handlers are
// carried over, so both combo boxes call the same routines.
std::unique_ptr<ComboBoxElement> ComboBoxElement::copy() const {
    auto twin = std::make_unique<ComboBoxElement>();
    twin->copyElementFrom(*this);
    twin->listOnly_ = listOnly_;
    twin->maxListHeight_ = maxListHeight_;
    twin->iconImage_ = iconImage_;
    twin->borderWidth_ = borderWidth_;
    twin->borderColour_ = borderColour_;
    // List and edit are cloned through their own copy(), so the twin drives objects of its own.
    twin->dropList_ = dropList_->copy();
    twin->edit_ = edit_->copy();
    twin->buttonWidth_ = buttonWidth_;
    twin->buttonRect_ = buttonRect_;
    twin->iconRect_ = iconRect_;
    twin->editRect_ = editRect_;
    twin->hotPart_ = hotPart_;
    twin->items_ = items_;
    twin->currentIndex_ = currentIndex_;
    twin->textChangedHandler_ = textChangedHandler_;
    twin->selectionHandler_ = selectionHandler_;
    twin->dropOpeningHandler_ = dropOpeningHandler_;
    twin->dropClosedHandler_ = dropClosedHandler_;
    twin->buttonHot_ = buttonHot_;
    twin->buttonPressed_ = buttonPressed_;
    twin->mouseOver_ = mouseOver_;
    twin->focusLook_ = focusLook_;
    twin->highlightColour_ = highlightColour_;
    twin->highlightAlpha_ = highlightAlpha_;
    twin->selectAllOnPick_ = selectAllOnPick_;
    twin->rowHeight_ = rowHeight_;
    twin->editRightButtonUpHandler_ = editRightButtonUpHandler_;
    twin->mouseLocked_ = mouseLocked_;
    twin->greyArrow_ = greyArrow_;
    twin->captionLineAlignment_ = captionLineAlignment_;
    twin->captionAlignment_ = captionAlignment_;
    twin->listFont_ = listFont_;
    twin->listOptions_ = listOptions_;
    twin->listScrollBar_ = listScrollBar_;
    twin->justClosed_ = justClosed_;
    // The copy's list is closed: it has no window of its own yet.
    return twin;
}

}  // namespace sonivex
