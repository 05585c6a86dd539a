// ToolbarElement: creation, items, check mode, layout, hit test and the mouse. The
// drawing of items is in ToolbarPaint.cpp.
#include "ui/controls/ToolbarElement.h"

#include "platform/win/win.h"
#include "ui/core/Events.h"

namespace sonivex {

using namespace platform;

namespace {

constexpr int kToolbarFontSize = 12;
constexpr std::int32_t kToolbarGlowColour = 0xFFFFFF;

// The cast to 16 signed bits keeps points left of or above the client area negative: a low word of
// 0xFFFF becomes -1, not 65535.
int xOf(LPARAM lParam) { return static_cast<std::int16_t>(lParam & 0xFFFF); }
int yOf(LPARAM lParam) { return static_cast<std::int16_t>((lParam >> 16) & 0xFFFF); }

}  // namespace

ToolbarElement::ToolbarElement() {
    initComponentBase();
    initElementBase();
}

// ---- Creating ---------------------------------------------------------------------------

int ToolbarElement::create(Hwnd hostWindow, const ImageList& images, const ToolbarCreateArgs& args) {
    if (isCreated()) return getIndex();
    imageList_ = images;
    ElementCreateArgs base;
    base.host = hostWindow;
    base.parentIndex = args.parentIndex;
    base.left = args.left;
    base.top = args.top;
    // The images must be copied before this point, because a size left out is read from
    // imageList_.
    base.width = args.width.value_or(imageList_.totalWidth());
    base.height = args.height.value_or(imageList_.height());
    itemSpacing_ = args.itemSpacing;
    checkMode_ = args.checkMode;
    vertical_ = args.vertical;
    const int index = ElementBase::create(base, CLASS_TOOLBAR, 1);
    if (index == 0) {
        // A failed create leaves the layout options at 0 as before; the image copy stays until the
        // next create overwrites it.
        itemSpacing_ = checkMode_ = vertical_ = 0;
        return 0;
    }
    FontArgs font;
    font.face = std::string("宋体");
    font.colour = 0;
    font.size = kToolbarFontSize;
    font.glowColour = kToolbarGlowColour;
    setFont(font);
    const Size parent = hostParentSize();
    // The starting size that onMouseLeave compares with; WM_MOUSEHOVER refreshes it later.
    hoverParentWidth_ = parent.cx;
    hoverParentHeight_ = parent.cy;
    elementDc_ = Hdc();
    // One tool for the whole toolbar; it moves to the item under the mouse.
    tooltip_.create(hostWindow);
    Rect nowhere;
    // The element index serves as the tool's id, so it can be added only after the base create has
    // succeeded. setItem, onMouseMove and the WM_SHOWWINDOW case address the tool by the same id.
    tooltip_.addTool(nowhere, true, {}, static_cast<std::uintptr_t>(index));
    return index;
}

ImageList ToolbarElement::imageList(const ImageList* replacement) {
    if (replacement) {
        imageList_.reset();
        imageList_ = *replacement;
        layoutItems();
        paint(9);
    }
    return imageList_;
}

Size ToolbarElement::hostParentSize() const {
    const Hwnd parent = GetParent(hwnd_);
    Rect r;
    if (!parent || !GetWindowRect(parent, &r)) return {};
    return {r.width(), r.height()};
}

// Reached from WM_DESTROY and open to direct calls. The item numbers and the click routine are
// cleared together with the items, so nothing from the old set is carried into a later create.
void ToolbarElement::onDestroy() {
    tooltip_.destroyWindow();
    cancelAnimation();
    imageList_.reset();
    itemSkin_.clear();
    items_.clear();
    itemRects_.clear();
    elementDc_ = Hdc();
    pointedItem_ = hoverItem_ = pressedItem_ = 0;
    itemClickHandler_ = 0;
    itemSpacing_ = checkMode_ = vertical_ = 0;
    hoverParentWidth_ = hoverParentHeight_ = 0;
}

// ---- Items ------------------------------------------------------------------------------

int ToolbarElement::addItem(int normalImage, const ToolbarItemArgs& args) {
    if (args.position && *args.position < 1) return 0;
    ToolbarItem entry;
    entry.checked = checkMode_ != 0 ? args.checked : 0;
    entry.width = args.width.value_or(imageList_.frameWidth(normalImage));
    entry.height = args.height.value_or(imageList_.frameHeight(normalImage));
    entry.text = args.text;
    entry.tipText = args.tipText;
    entry.normalImage = normalImage;
    entry.hoverImage = args.hoverImage.value_or(normalImage);
    entry.pressedImage = args.pressedImage.value_or(normalImage);
    entry.disabledImage = args.disabledImage.value_or(normalImage);
    entry.value = args.value;
    // With 3 items, position 2 gives number 2 and the old items 2 and 3 become 3 and 4; position 9
    // gives number 4, and the insertion point is then the end of the vector.
    const int number = args.position && *args.position <= itemCount() ? *args.position : itemCount() + 1;
    items_.insert(items_.begin() + (number - 1), std::move(entry));
    layoutItems();
    // A host not yet shown draws nothing here (beginPaint): its first show draws the bar.
    paint(9);
    return number;
}

int ToolbarElement::setItem(int item, const ToolbarItemChange& change) {
    if (!exists(item)) return 0;
    ToolbarItem& entry = at(item);
    if (change.normalImage) entry.normalImage = *change.normalImage;
    if (change.hoverImage) entry.hoverImage = *change.hoverImage;
    if (change.pressedImage) entry.pressedImage = *change.pressedImage;
    if (change.disabledImage) entry.disabledImage = *change.disabledImage;
    if (change.text) entry.text = *change.text;
    if (change.tipText) entry.tipText = *change.tipText;
    layoutItems();
    tooltip_.updateTipText(static_cast<std::uintptr_t>(elementIndex_), entry.tipText);
    if (change.redraw != 0) paint(9);
    return 1;
}

int ToolbarElement::setItemDisabled(int item, std::optional<int> disabled) {
    if (!exists(item)) return 0;
    // Called without a value this disables the item; 0 enables it again, and hitTest finds it once
    // more.
    at(item).disabled = disabled.value_or(1);
    paint(9);
    return 1;
}

int ToolbarElement::removeItem(int item) {
    if (!exists(item)) return 0;
    items_.erase(items_.begin() + (item - 1));
    // itemRects_ is matched to items_ by index alone, so it has to be rebuilt before the repaint
    // whenever an item comes or goes.
    layoutItems();
    paint(9);
    return 1;
}

const ToolbarItem* ToolbarElement::item(int item) const { return exists(item) ? &at(item) : nullptr; }

std::string ToolbarElement::itemTipText(int item) const { return exists(item) ? at(item).tipText : std::string(); }

int ToolbarElement::setItemValue(int item, std::int32_t value) {
    if (!exists(item)) return 0;
    at(item).value = value;
    return 1;
}

std::int32_t ToolbarElement::itemValue(int item) const { return exists(item) ? at(item).value : 0; }

Rect ToolbarElement::itemRect(int item) const {
    return exists(item) && item <= static_cast<int>(itemRects_.size()) ? itemRects_[static_cast<std::size_t>(item - 1)]
                                                                       : Rect{};
}

// ---- Check mode -------------------------------------------------------------------------

int ToolbarElement::setItemChecked(int item, int checked, std::optional<int> exclusive) {
    if (checkMode_ == 0 || !exists(item)) return 0;
    const int old = at(item).checked;
    at(item).checked = checked;
    if (exclusive.value_or(0) != 0) {
        // Only the lowest bit counts here: checked 1 gives the others 0, and checked 0 gives them
        // 1.
        const int others = 1 - (checked & 1);
        for (int i = 1; i <= itemCount(); ++i) {
            if (i == item) continue;
            at(i).checked = others;
            // Present is 0, so these items are only drawn into the buffer, which saves one screen
            // update per item.
            drawItem(i, 0, 0, 0, others);
        }
    }
    // This present shows the other items too.
    if (old != checked) drawItem(item, 1, 0, 0, checked);
    return 1;
}

// Answers 0 outside check mode, which lets the mouse code use it for any toolbar without testing
// the mode first.
int ToolbarElement::isItemChecked(int item) const { return checkMode_ != 0 && exists(item) ? at(item).checked : 0; }

int ToolbarElement::uncheckItems(std::optional<int> item) {
    if (checkMode_ == 0 || (item && !exists(item.value()))) return 0;
    // A given item makes a range of one, for example 3 to 3; without one the range is 1 to the
    // count, and on an empty toolbar the loop does not run.
    const int first = item.value_or(1);
    const int last = item.value_or(itemCount());
    for (int i = first; i <= last; ++i) {
        const int was = at(i).checked;
        at(i).checked = 0;
        if (was != 0) drawItem(i, 1, 0, 0, 0);
    }
    return 1;
}

// ---- Layout and hit test ----------------------------------------------------------------

void ToolbarElement::layoutItems() {
    // Each rectangle starts from the end of the one before, so the order of items_ decides the
    // places. In a row with spacing 4, two items 30 wide take 0 to 30 and 34 to 64. Across the row
    // they are centred: height 40 with an item of 30 gives top 5, and an item of 50 gives top -5.
    itemRects_.clear();
    itemRects_.reserve(items_.size());
    for (const ToolbarItem& entry : items_) {
        Rect r;
        if (vertical_ == 0) {
            r.top = (height_ - entry.height) / 2;
            r.left = itemRects_.empty() ? 0 : itemRects_.back().right + itemSpacing_;
        } else {
            r.left = (width_ - entry.width) / 2;
            r.top = itemRects_.empty() ? 0 : itemRects_.back().bottom + itemSpacing_;
        }
        r.right = r.left + entry.width;
        r.bottom = r.top + entry.height;
        itemRects_.push_back(r);
    }
}

int ToolbarElement::hitTest(int x, int y) const {
    // The mouse comes in host client coordinates while the rectangles are relative to the toolbar:
    // with hostLeft_ 100, an x of 130 is tested as 30.
    const int localX = x - hostLeft_;
    const int localY = y - hostTop_;
    for (int i = 1; i <= static_cast<int>(itemRects_.size()) && i <= itemCount(); ++i) {
        const Rect& r = itemRects_[static_cast<std::size_t>(i - 1)];
        const bool inside = r.left <= localX && localX <= r.right && r.top <= localY && localY <= r.bottom;
        // With spacing 0, neighbours share an edge, and the lower number wins there. A disabled
        // item does not end the search, so on a shared edge its enabled neighbour is still found.
        if (inside && at(i).disabled == 0) return i;
    }
    return 0;
}

// ---- Messages ---------------------------------------------------------------------------

std::optional<LRESULT> ToolbarElement::onMessage(Hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_DESTROY: onDestroy(); break;
        case WM_MOUSEMOVE: onMouseMove(lParam); break;
        // Records the parent's size while the mouse rests here, so that onMouseLeave can tell
        // whether it changed in between.
        case WM_MOUSEHOVER: {
            const Size parent = hostParentSize();
            hoverParentWidth_ = parent.cx;
            hoverParentHeight_ = parent.cy;
            break;
        }
        case WM_MOUSELEAVE: onMouseLeave(); break;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP: onButton(msg, lParam); break;
        case WM_MOVE: cancelAnimation(); break;
        case WM_SHOWWINDOW:
            // A hidden toolbar shows no tip.
            if (wParam != 1) tooltip_.setToolRect(static_cast<std::uintptr_t>(elementIndex_), Rect{});
            break;
        default: break;
    }
    // No case gives a result of its own: the toolbar acts on the message and leaves the answer
    // open.
    return std::nullopt;
}

void ToolbarElement::onMouseMove(LPARAM lParam) {
    pointedItem_ = hitTest(xOf(lParam), yOf(lParam));
    // Moves within one item, or within the empty space, end here, so the fade is not started again
    // at every mouse message.
    if (pointedItem_ == hoverItem_) return;
    // The number can be 0, or beyond the count after removeItem, which leaves it unchanged; it is
    // therefore checked before use.
    if (exists(hoverItem_)) {
        // A checked item keeps its pressed look; any other fades back to normal.
        if (isItemChecked(hoverItem_) == 0) {
            drawItem(hoverItem_, 1, 1, 0, 0);
        } else {
            drawItem(hoverItem_, 1, 0, 0, 1);
        }
    }
    if (exists(pointedItem_)) {
        const auto tool = static_cast<std::uintptr_t>(elementIndex_);
        tooltip_.updateTipText(tool, at(pointedItem_).tipText);
        drawItem(pointedItem_, 1, 1, 1);
        Rect r = itemRect(pointedItem_);
        // itemRect returns a copy in toolbar coordinates; adding the host offset turns it into the
        // host client coordinates that hitTest started from, and the stored rectangle is not
        // altered.
        r.left += hostLeft_, r.right += hostLeft_;
        r.top += hostTop_, r.bottom += hostTop_;
        tooltip_.setToolRect(tool, r);
    }
    // Stored last, because the drawing above still needs the number of the item being left.
    hoverItem_ = pointedItem_;
}

void ToolbarElement::onMouseLeave() {
    if (exists(hoverItem_)) {
        // After the host's parent window changed size (resized, maximised) the look
        // changes at once.
        const Size parent = hostParentSize();
        const bool sameParent = parent.cx == hoverParentWidth_ && parent.cy == hoverParentHeight_;
        // The checked state goes in as the pressed argument, so a checked item returns to its
        // pressed look and any other to normal.
        drawItem(hoverItem_, 1, sameParent ? 1 : 0, 0, isItemChecked(hoverItem_));
    }
    hoverItem_ = pointedItem_ = pressedItem_ = 0;
}

void ToolbarElement::onButton(UINT msg, LPARAM lParam) {
    // Runs for the press and the release alike, each with its own hit test, so a release over
    // another item counts for that item and not for the one pressed.
    pressedItem_ = hitTest(xOf(lParam), yOf(lParam));
    const int hit = pressedItem_;
    if (exists(hit)) {
        cancelAnimation(hit, 1);
        if (checkMode_ == 1) {
            // The release repeats this call. On the same item the state is already 1, so the item
            // is not drawn a second time; on another item the selection moves there.
            setItemChecked(hit, 1, 1);
        } else if (msg == WM_LBUTTONDOWN) {
            drawItem(hit, 1, 0, 0, 1);
        } else {
            // At the release the mouse is still over the item, so it goes back to the hover look
            // and not to normal.
            drawItem(hit, 1, 0, 1, 0);
        }
    }
    if (msg != WM_LBUTTONUP) return;
    // The press is over before the routine runs: it may close the window or destroy the
    // toolbar, and nothing of the toolbar is touched after it.
    pressedItem_ = 0;
    // The item number comes from the local copy, since pressedItem_ is already 0, and the
    // arguments are read from the members before the routine starts.
    if (const Routine clicked = itemClickHandler_) callRoutine(clicked, {hwnd_.raw(), elementIndex_, hit});
}

}  // namespace sonivex
