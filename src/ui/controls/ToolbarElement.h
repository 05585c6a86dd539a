// A row or a column of item buttons drawn from one image list: each item shows one of
// four frames (normal, hover, pressed, disabled), optionally with a text over it, and may
// carry a tip text, a checked state and a value of the caller's. The toolbar follows the
// mouse itself: the item under it fades into its hover look and back, the pressed look
// shows while the left button is down, and the release calls one item-click routine with
// [host window, toolbar index, item under the mouse at release (0 for none)]. In check
// mode a press selects one item and clears all others.
//
// Hosts use one for their caption buttons (CaptionToolbar); the application uses one as
// its title bar. Items are numbered from 1 in display order; item rectangles are in the
// toolbar's own coordinates. The single tooltip tool follows the item under the mouse.
#pragma once

#include <memory>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/types.h"
#include "ui/controls/Tooltip.h"
#include "ui/core/ElementBase.h"
#include "ui/draw/ImageList.h"
#include "ui/draw/StateSkin.h"

namespace sonivex {

class Canvas;

// One item; frame numbers are 1-based numbers of the toolbar's image list.
struct ToolbarItem {
    std::int32_t checked = 0;   // always 0 unless the toolbar is in check mode
    std::int32_t disabled = 0;  // ignored by the hit test, drawn with its disabled frame
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::string text;     // drawn centred over the frame; empty for none
    std::string tipText;  // a caption button's name
    std::int32_t normalImage = 0;
    std::int32_t hoverImage = 0;
    std::int32_t pressedImage = 0;  // also the checked look
    std::int32_t disabledImage = 0;
    std::int32_t value = 0;
    friend bool operator==(const ToolbarItem&, const ToolbarItem&) = default;
};

// Where a toolbar goes; a size not given is the image list's total width and height.
struct ToolbarCreateArgs {
    int parentIndex = 0;
    int left = 0;
    int top = 0;
    std::optional<int> width;
    std::optional<int> height;
    int itemSpacing = 0;
    int checkMode = 0;
    int vertical = 0;
};

// addItem after the normal frame. Frames not given are the normal frame; a size not given
// is the normal frame's; no position appends.
struct ToolbarItemArgs {
    std::optional<int> hoverImage, pressedImage, disabledImage;
    std::string text;
    std::string tipText;
    std::optional<int> position;
    std::optional<int> width, height;
    int checked = 0;  // kept only in check mode
    std::int32_t value = 0;
};

// setItem: what is given replaces the item's own; sizes stay.
struct ToolbarItemChange {
    std::optional<int> normalImage, hoverImage, pressedImage, disabledImage;
    std::optional<std::string> text, tipText;
    int redraw = 1;
};

class ToolbarElement : public ElementBase {
public:
    ToolbarElement();
    // A copy of its own (control_copies.cpp): every value and owned member, nothing native
    // (buffer, timers, tooltip window); no element until it is created.
    std::unique_ptr<ToolbarElement> copy() const;
    // The same copy into an object that exists and was never created (a member of
    // another object that is being copied).
    void copyFrom(const ToolbarElement& other);

    // ---- Creating -----------------------------------------------------------------------
    // Takes a copy of the images. The element index, 0 when the window is no host; a
    // toolbar that is created already answers its index and changes nothing.
    int create(platform::Hwnd hostWindow, const ImageList& images, const ToolbarCreateArgs& args = {});
    // The toolbar's own copy of its images; with a replacement given, the copy is replaced
    // first (item sizes stay) and the toolbar repaints.
    ImageList imageList(const ImageList* replacement = nullptr);

    // ---- Items (0 or an empty answer for a number outside 1..count) ---------------------
    // The new item's number; 0 (nothing added) for a position below 1. A position above
    // the count appends; otherwise the item goes before the one at that position.
    int addItem(int normalImage, const ToolbarItemArgs& args = {});
    int setItem(int item, const ToolbarItemChange& change);
    int setItemDisabled(int item, std::optional<int> disabled = {});
    // Later items move up by one; the hovered, pointed and pressed numbers stay.
    int removeItem(int item);
    int itemCount() const { return static_cast<int>(items_.size()); }
    const ToolbarItem* item(int item) const;
    std::string itemTipText(int item) const;
    int setItemValue(int item, std::int32_t value);
    std::int32_t itemValue(int item) const;
    // A copy of the item's rectangle in toolbar coordinates; empty for no item.
    platform::Rect itemRect(int item) const;

    // ---- Check mode (0 and nothing changed while it is off) -----------------------------
    // Stores the state; with exclusive every other item takes the opposite state.
    int setItemChecked(int item, int checked, std::optional<int> exclusive = {});
    int isItemChecked(int item) const;
    // The given item, or every item, unchecked; 0 for a given item that does not exist.
    int uncheckItems(std::optional<int> item = {});

    // ---- Layout, hit test, drawing ------------------------------------------------------
    // One rectangle per item: a row centred vertically, or a column centred horizontally,
    // items `itemSpacing` apart, neither clipped nor wrapped.
    void layoutItems();
    // The first enabled item whose rectangle holds the host client point, every edge
    // inclusive; 0 for none.
    int hitTest(int x, int y) const;
    // Draws one item into the buffer; animate fades the new look in over the old one
    // (unless the host has an area waiting to be painted). In check mode `pressed` is the
    // item's checked state.
    void drawItem(int item, int present = 0, int animate = 0, int hover = 0, int pressed = 0);
    // Every item in its normal look (pressed when checked); mode 0 only draws.
    std::intptr_t paint(int mode) override;

    // The routine a release calls; 0 for none.
    void setItemClickHandler(Routine routine) { itemClickHandler_ = routine; }
    // Back to the state before creation (the tooltip window goes); create may run again.
    void onDestroy();

    // ---- State a caller may read --------------------------------------------------------
    int pointedItem() const { return pointedItem_; }
    int hoverItem() const { return hoverItem_; }
    int pressedItem() const { return pressedItem_; }
    Routine itemClickHandler() const { return itemClickHandler_; }
    int itemSpacing() const { return itemSpacing_; }
    int checkMode() const { return checkMode_; }
    int vertical() const { return vertical_; }
    int hoverParentWidth() const { return hoverParentWidth_; }
    int hoverParentHeight() const { return hoverParentHeight_; }
    const TooltipControl& tooltip() const { return tooltip_; }
    const StateSkin& itemSkin() const { return itemSkin_; }
    const ImageList& images() const { return imageList_; }

protected:
    std::optional<platform::LRESULT> onMessage(platform::Hwnd hwnd, platform::UINT msg, platform::WPARAM wParam,
                                               platform::LPARAM lParam) override;

private:
    bool exists(int item) const { return item >= 1 && item <= itemCount(); }
    ToolbarItem& at(int item) { return items_[static_cast<std::size_t>(item - 1)]; }
    const ToolbarItem& at(int item) const { return items_[static_cast<std::size_t>(item - 1)]; }
    void onMouseMove(platform::LPARAM lParam);
    void onMouseLeave();
    void onButton(platform::UINT msg, platform::LPARAM lParam);
    // Draws the item's face on the canvas with its top-left corner at (left, top).
    void drawFace(Canvas& canvas, int item, int left, int top, int hover, int pressed);
    // Hands the finished item picture to the buffer: copied at once or faded in.
    void placeItemPicture(int item, platform::Hdc picture, int present, int animate);
    // The size of the host window's parent window (0 x 0 without one).
    platform::Size hostParentSize() const;

    ImageList imageList_;
    std::vector<ToolbarItem> items_;
    std::vector<platform::Rect> itemRects_;
    int pointedItem_ = 0;
    int hoverItem_ = 0;
    int pressedItem_ = 0;
    Routine itemClickHandler_ = 0;
    int itemSpacing_ = 0;
    TooltipControl tooltip_;
    int checkMode_ = 0;
    int vertical_ = 0;
    int hoverParentWidth_ = 0;
    int hoverParentHeight_ = 0;
    platform::Hdc elementDc_;
    StateSkin itemSkin_;
    // While a paint answers a snapshot request: the one canvas every item is drawn on.
    Canvas* snapshotCanvas_ = nullptr;
};

}  // namespace sonivex
