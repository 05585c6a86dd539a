// The combo box: a one-line field (an optional icon, a text area and an arrow button) with
// a list of items that drops down below it, or above it where the screen ends. The text
// area is an embedded text box the user types in, or, in list-only mode (every combo box
// of the program), the caption drawn by the element itself.
//
// The drop-down is a real host window of its own, attached to the combo box's host and
// created on each opening, holding a report-mode list view with one row per item. A press
// on a row picks it; deactivating the window (a click anywhere else, the arrow included)
// closes it. The window's close runs its close effect first, so a press on the arrow that
// deactivated the list finds the window still there and the just-closed mark set: it does
// not open the list again.
//
// Sources: combo_model.cpp (creation, items, properties, copy), combo_input.cpp (the
// message procedure, the field's layout and hit test, the reset), combo_paint.cpp (face,
// arrow button and caption) and combo_dropdown.cpp (opening, the pick and closing).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/types.h"
#include "ui/controls/TextBoxElement.h"
#include "ui/core/ElementBase.h"
#include "ui/listview/ListViewElement.h"
#include "ui/window/HostWindow.h"

namespace sonivex {

class Canvas;

struct ComboItem {
    std::string icon;  // image bytes; empty = no icon
    std::string text;
    std::int32_t value = 0;
    std::string extraText;
    friend bool operator==(const ComboItem&, const ComboItem&) = default;
};

// Parts of the field under a point.
enum ComboPart : int { COMBO_PART_NONE = 0, COMBO_PART_BUTTON = 1, COMBO_PART_ICON = 2 };

// create's arguments after the host window; each one not given takes its default.
struct ComboCreateArgs {
    int parentIndex = 0;
    int left = 0, top = 0;
    std::optional<int> width, height;  // 120 x 22; a height below 20 becomes 20
    std::string text;
    std::optional<int> maxListHeight;  // 160
    int listOnly = 0;
    std::string icon;
    std::optional<std::int32_t> backColour;  // 0xFFFFFF
    std::optional<int> backAlpha;            // 200
    std::int32_t borderColour = 0;
    const StateSkin* skin = nullptr;
    int buttonWidth = 0;               // 0: a 16-pixel arrow button; above 0: a skinned face
    std::optional<int> rowHeight;      // 20
    int editAlignment = 0;
    int listScrollBar = 0;             // 0: the drop-down's bar stays hidden
};

// The list's own look, handed to the drop-down list when it opens.
struct ComboListOptions {
    int gridLines = 0;
    int frame = 0;
    std::int32_t backColour = 0;
    int backAlpha = 0;
};

inline constexpr int kComboMinHeight = 20;
// The close effects of a list below and above the field.
inline constexpr int kComboCloseBelow = 5;
inline constexpr int kComboCloseAbove = 6;

class ComboBoxElement final : public ElementBase {
public:
    ComboBoxElement();
    ~ComboBoxElement() override;

    // ---- Creation, items and properties (combo_model.cpp) ---------------------------------
    // The element index; 0 when the window is no host (only the list's scroll-bar flag is
    // kept then).
    int create(platform::Hwnd host, const ComboCreateArgs& args = {});
    // Nothing given: the caption. Given: the caption and the edit's text, repainted unless
    // redraw is 0.
    std::string caption(std::optional<std::string> text = {}, std::optional<int> redraw = {}) override;
    // Nothing happens when no bytes are given; otherwise the icon, the layout and the edit
    // follow, repainted unless redraw is 0.
    void setIcon(std::optional<std::string> bytes, std::optional<int> redraw = {});
    // Appends (no position, or -1: the new count) or inserts at the position held to
    // 1..count + 1 (the position). Nothing repaints; the current index stays as it is.
    int addItem(const std::string& text, const std::string& icon = {}, std::int32_t value = 0,
                std::optional<int> position = {}, const std::string& extraText = {});
    // The count after the call; a current index beyond the new count becomes the count.
    int deleteItem(int n);
    void clearItems();
    int itemCount() const { return static_cast<int>(items_.size()); }
    int itemValue(int n) const;
    int setItemValue(int n, std::int32_t value);
    int setItem(int n, std::optional<std::string> text, std::optional<std::string> icon = {},
                std::optional<int> redraw = {});
    std::string itemExtraText(int n, std::optional<std::string> text = {});
    std::string itemText(int n) const;
    std::string itemIcon(int n) const;
    // The first item whose text starts with the bytes becomes current and is shown; its
    // index, or -1 when none matches.
    int selectByPrefix(const std::string& prefix);
    // Nothing given: the current index. n in 1..count becomes current and is shown (the
    // selection handler is not called); 0 for an n outside.
    int currentIndex(std::optional<int> n = {}, std::optional<int> redraw = {});
    void setTextChangedHandler(Routine r) { textChangedHandler_ = r; }
    void setSelectionHandler(Routine r) { selectionHandler_ = r; }
    void setDropOpeningHandler(Routine r) { dropOpeningHandler_ = r; }
    void setDropClosedHandler(Routine r) { dropClosedHandler_ = r; }
    void setListColors(std::int32_t colour, std::optional<int> alpha = {}, std::optional<int> selectAll = {});
    // Reaches the edit only through a later create.
    void setEditRightButtonUpHandler(Routine r) { editRightButtonUpHandler_ = r; }
    void fitEdit();
    void setMouseLocked(int locked) { mouseLocked_ = locked; }
    int setCaptionAlignment(std::optional<int> vertical, std::optional<int> horizontal);
    // An empty face becomes "宋体" and a size of 0 becomes 14; the stored copy.
    FontSpec setListFont(const FontSpec& font);
    void setListOptions(const ComboListOptions& options) { listOptions_ = options; }
    // A combo box with the same items, settings and handlers, owning fresh member objects
    // (the edit and the list copied, the drop-down window empty); it belongs to no host.
    std::unique_ptr<ComboBoxElement> copy() const;

    // ---- Drop-down (combo_dropdown.cpp) -----------------------------------------------------
    void showDropDown();
    // The drop-down window's creation routine: builds and fills the list.
    int onDropHostCreated();
    // A press on row `item` of the list: the pick.
    int onListItemClicked(platform::Hwnd window, int index, int item, int column);
    // Closes an open list; also the drop-down window's deactivation handler.
    int closeDropDown();
    // Closes the list whatever the open flag says.
    void hideDropDown();

    // ---- Input, layout and the reset (combo_input.cpp) ------------------------------------
    void layout(std::optional<int> width = {}, std::optional<int> height = {});
    // The part under a host client point.
    int hitTest(int x, int y);
    void resetState();
    int onEditTextChanged();

    // ---- Painting (combo_paint.cpp) ---------------------------------------------------------
    std::intptr_t paint(int mode) override;
    void drawFace(Canvas& canvas, platform::Hdc dc);
    // Outside a paint (inPaint 0) the button is drawn alone into the buffer and presented.
    void drawButton(int hot, int pressed, Canvas* canvas, int inPaint);
    void drawCaption(Canvas* canvas, int inPaint);

    // ---- Reading ------------------------------------------------------------------------------
    const std::vector<ComboItem>& items() const { return items_; }
    int listOnly() const { return listOnly_; }
    int maxListHeight() const { return maxListHeight_; }
    int borderWidth() const { return borderWidth_; }
    int buttonWidth() const { return buttonWidth_; }
    int rowHeight() const { return rowHeight_; }
    int dropOpen() const { return dropOpen_; }
    int justClosed() const { return justClosed_; }
    int hotPart() const { return hotPart_; }
    int buttonHot() const { return buttonHot_; }
    int buttonPressed() const { return buttonPressed_; }
    int mouseOver() const { return mouseOver_; }
    int focusLook() const { return focusLook_; }
    int mouseLocked() const { return mouseLocked_; }
    std::int32_t highlightColour() const { return highlightColour_; }
    int highlightAlpha() const { return highlightAlpha_; }
    int listScrollBar() const { return listScrollBar_; }
    const std::string& iconImage() const { return iconImage_; }
    const std::string& greyArrow() const { return greyArrow_; }
    const FontSpec& listFont() const { return listFont_; }
    platform::Rect buttonRect() const { return buttonRect_; }
    platform::Rect iconRect() const { return iconRect_; }
    platform::Rect editRect() const { return editRect_; }
    int captionLineAlignment() const { return captionLineAlignment_; }
    int captionAlignment() const { return captionAlignment_; }
    HostWindow& dropHost() { return *dropHost_; }
    ListViewElement& dropList() { return *dropList_; }
    TextBoxElement& edit() { return *edit_; }

protected:
    std::optional<platform::LRESULT> onMessage(platform::Hwnd hwnd, platform::UINT msg, platform::WPARAM wParam,
                                               platform::LPARAM lParam) override;
    ThunkMethod ownMethod(int n) override;

private:
    bool validItem(int n) const { return n >= 1 && n <= itemCount(); }
    const ComboItem& at(int n) const { return items_[static_cast<std::size_t>(n - 1)]; }
    ComboItem& at(int n) { return items_[static_cast<std::size_t>(n - 1)]; }
    // The item's text in the field: the caption (list-only) or the edit's text.
    void showText(const std::string& text, std::optional<int> redraw);
    void createEdit(const ComboCreateArgs& args);
    void onLeftButtonDown(int part);
    void onLeftButtonUp(int part);
    void raise(Routine routine);
    void focusEdit();
    // The drop-down's height for the items, and where it goes.
    int dropHeight() const;
    void fillDropList();

    int listOnly_ = 0;
    int maxListHeight_ = 0;
    std::string iconImage_;
    int borderWidth_ = 0;
    std::int32_t borderColour_ = 0;
    std::unique_ptr<HostWindow> dropHost_ = std::make_unique<HostWindow>();
    std::unique_ptr<ListViewElement> dropList_ = std::make_unique<ListViewElement>();
    std::unique_ptr<TextBoxElement> edit_ = std::make_unique<TextBoxElement>();
    int buttonWidth_ = 0;
    platform::Rect buttonRect_{}, iconRect_{}, editRect_{};
    int hotPart_ = 0;
    int dropOpen_ = 0;
    std::vector<ComboItem> items_;
    int currentIndex_ = 0;
    Routine textChangedHandler_ = 0, selectionHandler_ = 0, dropOpeningHandler_ = 0, dropClosedHandler_ = 0;
    int buttonHot_ = 0, buttonPressed_ = 0;
    platform::Hdc paintDc_;
    int mouseOver_ = 0;
    int focusLook_ = 0;
    std::int32_t highlightColour_ = 0;
    int highlightAlpha_ = 0;
    int selectAllOnPick_ = 0;
    int rowHeight_ = 0;
    Routine editRightButtonUpHandler_ = 0;
    int mouseLocked_ = 0;
    std::string greyArrow_;
    int captionLineAlignment_ = 0, captionAlignment_ = 0;
    FontSpec listFont_;
    ComboListOptions listOptions_;
    int listScrollBar_ = 0;
    int justClosed_ = 0;
};

}  // namespace sonivex
