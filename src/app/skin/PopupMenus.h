// The main window's seven popup menus with their items, in the order whose 1-based
// positions the menu commands act on (MainMenus.h, BoardCommands.h), and the skin colour
// picker.
//
// None of them shows before the user opens one, so the start makes none: each is made at
// its first need, through popupMenu or skinColourPicker, and nothing reaches
// AppGlobals::popupMenus or skinColourPicker another way. A menu is made as the start
// would have made it and then as everything since would have changed it: its items (the
// submenu an item opens is made first), its icon strip, the item font, the style in the
// current skin colour, the click handler bound so far and, for the skin menu, the item
// checked so far. What is set on the menus before they exist waits in ProgramValues.
// Below the pages: it reads only the shared look, the shipped pictures and the start-up
// values.
#pragma once

#include <cstdint>

#include "app/globals/AppGlobals.h"

namespace sonivex {

// The menu at index `menu` (MenuIndex), made now if it was not yet.
PopupMenuElement& popupMenu(int menu);
// The menu when it has been made, else nullptr; for work that only concerns a menu the
// user has seen (a new skin colour, a click to tell apart).
PopupMenuElement* builtPopupMenu(int menu);
// Whether `window` is the window of menu `menu`; a menu not made yet has no window to match.
bool isPopupMenuWindow(platform::Hwnd window, int menu);

// The one click handler of all seven menus, for the menus made so far and those made later.
void setPopupMenuClickHandler(std::intptr_t routine);
// Checks item `position` of the skin menu and clears its other items, now or when it is made.
void checkSkinMenuItem(int position);
// The style of every menu made so far, in appLook().skinColour.
void colourPopupMenus();
// The item font of every menu made so far, for the items it holds.
void fontPopupMenus();

// The main menu is dark where the other menus are white.
inline constexpr int kMenuWhite = 16777215, kMainMenuDark = 3156003;

// The skin menu's hidden colour picker, made now if it was not yet.
ColorPickerElement& skinColourPicker();

}  // namespace sonivex
