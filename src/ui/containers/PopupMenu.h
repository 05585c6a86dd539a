// The library's custom-drawn popup menu. It is no element of a host: each menu owns one
// top-level layered window of its own, registered in the host table like a host window
// (so "Fc_lbID" lookups and draw hooks find it), and draws itself into that window with
// per-pixel alpha. Items are 1-based; an item may open a submenu, which is simply another
// menu whose window the item names. A submenu's window carries "Cd_Fckjb", the window of
// the menu that opens it, so closing walks up to the root.
//
// Sources: popup_menu_model.cpp (items, layout, style, create and reset),
// popup_menu_window.cpp (placement, the window procedure, closing) and
// popup_menu_paint.cpp (the whole-menu paint and single-item repaints).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/types.h"
#include "ui/core/MethodThunk.h"
#include "ui/draw/ImageList.h"
#include "ui/draw/StateSkin.h"

namespace sonivex {

class Canvas;

// Private messages a menu window handles.
inline constexpr platform::UINT kMenuSetCursor = 97524;   // wParam: standard cursor number
inline constexpr platform::UINT kMenuAutoClose = 97588;  // wParam 1: close when the mouse leaves

// The modifier a hot key may ask for (virtual-key codes).
inline constexpr int kHotKeyShift = 0x10;
inline constexpr int kHotKeyCtrl = 0x11;
inline constexpr int kHotKeyAlt = 0x12;

struct PopupMenuItem {
    std::intptr_t itemData = 0;
    std::string extraBytes;
    std::int32_t icon = 0;  // frame of the menu's image list, 0 = none
    std::string text;       // "&" marks the hot key
    platform::Hwnd submenuWindow;
    std::string fontName;
    platform::ColorRef textColor;
    std::int32_t fontSize = 0;
    std::int32_t fontStyle = 0;
    std::int32_t glow = 0;
    platform::ColorRef glowColor;
    std::int32_t separator = 0;
    std::int32_t checked = 0;
    std::int32_t radioGroup = 0;
    std::int32_t disabled = 0;
    std::int32_t hidden = 0;
    std::string hotKey;  // the character after the first "&", empty for none
    platform::Rect bounds;
    std::string extraText;
    std::int32_t hotKeyModifier = 0;  // kHotKeyShift, kHotKeyCtrl, kHotKeyAlt or 0
    friend bool operator==(const PopupMenuItem&, const PopupMenuItem&) = default;
};

// What insertItem takes; position outside 1..count appends.
struct PopupMenuItemArgs {
    int position = 0;
    std::string text{};
    int icon = 0;
    int separator = 0;
    int radioGroup = 0;
    int checked = 0;
    platform::Hwnd submenu{};
    int disabled = 0;
    int hidden = 0;
    std::intptr_t itemData = 0;
    std::string extraText{};
    int hotKeyModifier = 0;
};

// The twelve values of setStyle; a value left unset keeps its field.
struct PopupMenuStyle {
    std::optional<int> itemHeight{};
    std::optional<StateSkin> frameSkin{};
    std::optional<platform::ColorRef> borderColor{};
    std::optional<int> cornerRadius{};
    std::optional<platform::ColorRef> highlightColor{};
    std::optional<platform::ColorRef> backgroundColor{};
    std::optional<platform::ColorRef> hotTextColor{};
    std::optional<int> backgroundAlpha{};
    std::optional<int> stripeShown{};
    std::optional<platform::ColorRef> stripeColor{};
    std::optional<int> stripeAlpha{};
    std::optional<int> highlightAlpha{};
};

// setItemFont's values; -1 as glow colour switches the glow off.
struct PopupMenuFont {
    std::optional<std::string> face{};
    std::optional<int> size{};
    std::optional<int> style{};
    std::optional<platform::ColorRef> textColor{};
    std::optional<std::int64_t> glowColor{};
};

// The menu's state, readable as a whole (the painter and tests read it).
struct PopupMenuFields {
    platform::Hwnd window;
    std::string className;
    int width = 0;
    Thunk windowProcedure = 0;
    ImageList imageList;
    int backgroundAlpha = 0;
    StateSkin frameSkin;
    platform::ColorRef borderColor;
    int cornerRadius = 0;
    int borderWidth = 0;
    int itemHeight = 0;
    int separatorHeight = 0;
    int hotItem = 0;
    int lastHotItem = 0;
    std::vector<PopupMenuItem> menuItems;  // entry n - 1 is item n
    platform::ColorRef highlightColor;
    platform::ColorRef backgroundColor;
    int stripeWidth = 0;
    std::string fontName;
    platform::ColorRef textColor;
    int fontStyle = 0;
    int fontSize = 0;
    // From here to highlightAlpha a reset clears every field.
    platform::Hdc memoryDc;
    std::intptr_t clickHandler = 0;
    platform::ColorRef hotTextColor;
    int mouseTracked = 0;
    int pressedItem = 0;
    int closed = 0;
    int stripeShown = 0;
    int flatStyle = 0;
    platform::ColorRef stripeColor;
    int stripeAlpha = 0;
    int highlightAlpha = 0;
    // Kept by a reset.
    int autoCloseOnLeave = 0;
    std::intptr_t messageHook = 0;
    int messageHookPhase = 0;
    std::intptr_t drawHook = 0;
    std::intptr_t closingHandler = 0;
    int mouseEntered = 0;
    std::uint32_t extendedStyle = 0;
    int drawHookMode = 0;
    platform::Hcursor cursor;
    platform::Hwnd ownerWindow;
    int hostIndex = 0;
    int iconWidth = 0;
    int iconHeight = 0;
};

class PopupMenuElement {
public:
    PopupMenuElement() = default;
    // Destroys a window this object made, so that its procedure never reaches a dead object.
    ~PopupMenuElement();
    PopupMenuElement(const PopupMenuElement&) = delete;
    PopupMenuElement& operator=(const PopupMenuElement&) = delete;

    // Every field copied, items, skin and image list duplicated; the window handle and the
    // routines are shared as values (the copy never destroys that window).
    std::unique_ptr<PopupMenuElement> copy() const;
    // Frees the members; the window is left alone.
    void destroy();

    // --- window (popup_menu_model.cpp) ---
    // The menu window (hidden), or the existing one when there is one already.
    platform::Hwnd create(platform::Hwnd owner, std::optional<int> width = {}, std::optional<int> itemHeight = {},
                          const ImageList& images = {}, int flatStyle = 0, std::optional<int> stripeShown = {});
    platform::Hwnd getWindow() const { return f_.window; }
    // Destroys the window; its last message resets the object.
    int destroyWindow();
    // Unconfigures the object (the window's last message runs it) and destroys the window.
    int reset();

    // --- items ---
    // The item's position; 0 when the menu has no window.
    int insertItem(const PopupMenuItemArgs& args);
    int deleteItem(int index);
    void clearItems();
    int itemCount() const { return static_cast<int>(f_.menuItems.size()); }
    int itemChecked(int index, std::optional<int> value = {});
    int itemDisabled(int index, std::optional<int> value = {});
    int itemHidden(int index, std::optional<int> value = {});
    void checkRadioItem(int index);
    int setItemText(int index, std::optional<std::string> text = {}, std::optional<int> icon = {});
    std::string getItemText(int index) const;
    int getItemIcon(int index) const;
    platform::Rect itemRect(int index) const;
    int setItemData(int index, std::intptr_t value);
    std::intptr_t getItemData(int index) const;
    std::string itemExtraText(int index, std::optional<std::string> text = {});
    // Item n after an optional replacement by a copy of `record`; out of range, the record.
    PopupMenuItem itemRecord(int index, const std::optional<PopupMenuItem>& record = {});

    // --- layout and hit tests ---
    void layout();
    int itemAtPoint(int x, int y) const;
    int itemAtY(int y) const;

    // --- look ---
    void setStyle(const PopupMenuStyle& style);
    // Only item `index` when given, else every item.
    void setItemFont(std::optional<int> index, const PopupMenuFont& font);
    // A cursor file path, else cursor bytes (one byte: a standard number), else the
    // standard cursor `standard`; it becomes the window's class cursor.
    platform::Hcursor setCursor(int standard, const std::string& path = {}, const std::string& bytes = {});
    void setIconSize(int width, int height);

    // --- routines ---
    void setClickHandler(std::intptr_t routine) { f_.clickHandler = routine; }
    void setMessageHook(std::intptr_t routine, int phase);
    void setDrawHook(std::intptr_t routine, int mode);
    void setClosingHandler(std::intptr_t routine) { f_.closingHandler = routine; }
    int hasMouseEntered() const { return f_.mouseEntered; }
    int autoClose(std::optional<int> value = {});

    // --- showing and closing (popup_menu_window.cpp) ---
    // Screen position, the cursor's by default. The y offset moves the menu that far from
    // the point on the side it opens (down below the point, up above it); the menu then
    // stays wholly inside the work area.
    void popup(std::optional<int> x = {}, std::optional<int> y = {}, std::optional<int> autoClose = {},
               int yOffset = 0);
    void showSubmenu(int index);
    void hide(int skipClosingHandler = 0);
    void closeUnlessSubmenuOpen();
    platform::LRESULT windowProc(platform::Hwnd window, platform::UINT msg, platform::WPARAM wParam,
                                 platform::LPARAM lParam);

    // --- painting (popup_menu_paint.cpp) ---
    void paint();
    // Mode 1 draws onto the canvas paint() began; mode 0 repairs the item's area on the
    // menu's surface by itself and presents the window.
    void drawItem(int index, Canvas& canvas, int mode);

    const PopupMenuFields& fields() const { return f_; }

private:
    PopupMenuItem* item(int index);
    const PopupMenuItem* item(int index) const;
    void freeWindowRecord();
    void redrawItem(int index);
    void onMouseMove(int x, int y);
    void onMouseLeave();
    void onKeyUp(int virtualKey);
    void onShowWindow(bool shown);
    void hideOpenSubmenus();
    int handleMessage(platform::UINT msg, platform::WPARAM wParam, platform::LPARAM lParam);
    void paintBackground(Canvas& canvas, int width, int height, bool skinFrame);
    void drawItemContent(int index, Canvas& canvas);

    PopupMenuFields f_;
    bool ownsWindow_ = false;
    bool hidingSubmenus_ = false;  // submenus that name each other end the walk here
    // Cleared when the object goes, so that a procedure running a routine that destroyed
    // the menu does not touch the object afterwards.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The height of a taskbar along the bottom of the screen: what the work area leaves free
// below it; 0 when the panels sit elsewhere.
int taskbarHeight();

}  // namespace sonivex
