// The main window's seven popup menus with their items, in the order whose 1-based
// positions the menu commands act on (MainMenus.h, BoardCommands.h), and the skin colour
// picker.
#pragma once

namespace sonivex {

void buildPopupMenus();

}  // namespace sonivex
