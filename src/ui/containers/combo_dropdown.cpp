// The combo box's drop-down: a host window of its own, attached to the combo box's host
// and created on each opening below the field (above it where it would end below the
// work area), holding a report-mode list view with one row per item; a press on a row
// picks it, and deactivation closes the window.

#include "platform/win/win.h"
#include "ui/containers/ComboBox.h"
#include "ui/containers/PopupMenu.h"
#include "ui/core/Events.h"

namespace sonivex {

using namespace platform;

namespace {

constexpr int kEmptyListHeight = 26;
constexpr int kSmallestList = 6;
constexpr std::int32_t kDropBackground = 0xFFFFFF;
constexpr int kDropOpacity = 230;
constexpr std::int32_t kGridColour = 0xC0C0C0;

}  // namespace

int ComboBoxElement::dropHeight() const {
    const int h = itemCount() * rowHeight_ + 2 * borderWidth_ + 2;
    if (h >= maxListHeight_) return maxListHeight_;
    return h <= kSmallestList ? kEmptyListHeight : h;
}

void ComboBoxElement::showDropDown() {
    // A window still closing (its close effect running) is not opened again.
    if (dropOpen_ != 0 || IsWindow(dropHost_->getHwnd())) return;
    StateSkin skinCopy;
    int skinInUse = 0;
    if (buttonWidth_ == 0) skinInUse = skin(&skinCopy);
    const Rect element = getHostRect();
    Rect hostWindow;
    GetWindowRect(hwnd_, &hostWindow);
    const int height = dropHeight();
    int y = element.bottom + 1;
    int closeEffect = kComboCloseBelow;
    raise(dropOpeningHandler_);
    const int usableBottom = GetSystemMetrics(SM_CYSCREEN) - taskbarHeight();
    if (hostWindow.top + y + height > usableBottom) {
        y = element.top - height;
        closeEffect = kComboCloseAbove;
    }
    HostCreateArgs args;
    args.owner = hwnd_;
    args.x = element.left;
    args.y = y;
    args.width = element.width();
    args.height = height;
    args.visible = 1;
    args.backgroundColor = kDropBackground;
    args.opacity = kDropOpacity;
    args.edgeResizing = 0;
    args.followsOwner = 1;
    args.layered = 1;
    args.createdHandler = makeOwnMethodThunk(1, 1);
    args.frameSkin = &skinCopy;
    args.frameBorder = skinInUse != 0 ? 0 : 1;
    args.frameColor = borderColour_;
    args.showEffect = 0;
    args.closeEffect = closeEffect;
    args.taskbarButton = 0;
    args.frameStyle = 1;
    if (!dropHost_->create(args)) dropOpen_ = 0;
}

int ComboBoxElement::onDropHostCreated() {
    HostWindow& host = *dropHost_;
    Rect inner;
    if (skinEnabled_ != 0) {
        inner = host.getInnerRect();
    } else {
        GetClientRect(host.getHwnd(), &inner);
    }
    ReportModeArgs list;
    list.left = inner.left;
    list.top = inner.top;
    list.width = inner.width();
    list.height = inner.height();
    list.rowHeight = rowHeight_;
    list.headerVisible = 0;
    list.headerHeight = 0;
    list.multiSelect = 0;
    list.hotTracking = 1;
    list.gridLines = listOptions_.gridLines;
    list.bordered = listOptions_.frame;
    list.backColour = listOptions_.backColour;
    list.backAlpha = listOptions_.backAlpha;
    list.vScrollMode = listScrollBar_;
    dropList_->createReportMode(host.getHwnd(), list);
    dropList_->setGridLineColour(kGridColour, 0);
    const FontSpec font = listFont_.face.empty() ? getFont() : listFont_;
    dropList_->setFont({font.face, font.colour, font.size, font.style, font.glow, font.glowColour, font.glowRadius});
    HighlightColours colours;
    colours.hotColour = highlightColour_;
    colours.hotAlpha = backAlpha_;
    colours.selectColour = highlightColour_;
    dropList_->setHighlightColours(colours);
    dropList_->setKeepSelectionVisible(1, 1);
    fillDropList();
    dropList_->repaintBuffer();
    dropOpen_ = 1;
    dropList_->setItemClickHandler(makeOwnMethodThunk(2, 4));
    host.setKillFocusHandler(makeOwnMethodThunk(3, 2));
    dropList_->redraw();
    return 0;
}

void ComboBoxElement::fillDropList() {
    dropList_->appendItems(items_.size(), [this](std::size_t i, ItemArgs& row) {
        row.icon = items_[i].icon;
        row.text = row.data = items_[i].text;
    });
    if (currentIndex_ > 0) dropList_->selectItem(currentIndex_);
}

int ComboBoxElement::onListItemClicked(Hwnd, int, int item, int) {
    const std::string text = dropList_->getCellText(item, 1);
    setCaptionText(text);
    if (listOnly_ != 0) {
        caption(text);
    } else if (edit_->isCreated()) {
        edit_->caption(text, 1);
        if (selectAllOnPick_ == 1) edit_->selectAll();
    }
    dropOpen_ = 0;
    currentIndex_ = item;
    setIcon(dropList_->getItemIcon(item), 1);
    if (selectionHandler_) callRoutine(selectionHandler_, {hwnd_.raw(), elementIndex_, item});
    // A selection handler may have closed the list itself (hideDropDown): closed once, it
    // is not closed again, nor is the closed handler told twice.
    if (dropHost_->isClosing() == 0) {
        dropHost_->close();
        raise(dropClosedHandler_);
    }
    focusEdit();
    return 1;
}

int ComboBoxElement::closeDropDown() {
    if (dropOpen_ == 0) return 0;
    dropHost_->close();
    dropOpen_ = 0;
    drawButton(0, 0, nullptr, 0);
    raise(dropClosedHandler_);
    focusEdit();
    justClosed_ = 1;
    return 0;
}

void ComboBoxElement::hideDropDown() {
    dropOpen_ = 1;
    closeDropDown();
}

}  // namespace sonivex
