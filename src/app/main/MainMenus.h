// The commands of the main menu (the tray icon's menu) and of the skin menu (the title
// bar's skin item). Each acts on the 1-based position of the clicked item, separators
// counted, as PopupMenus.h lays the items out.
#pragma once

namespace sonivex {

// The main menu's positions.
enum MainMenuPosition : int {
    MAIN_MENU_MAKER_SITE = 1,
    MAIN_MENU_SHOW_WINDOW = 3,
    MAIN_MENU_SETTINGS = 4,
    MAIN_MENU_HELP = 5,
    MAIN_MENU_FEEDBACK = 6,
    MAIN_MENU_ABOUT = 8,
    MAIN_MENU_EXIT = 9,
};

// The skin menu's positions; each is also the value kept as "piflx"/"zhi".
enum SkinMenuPosition : int { SKIN_MENU_DEFAULT = 1, SKIN_MENU_CUSTOM = 2 };

// 1 the maker's site, 3 the main window brought back (in place of the mini window), 4 the
// settings page, 5 the help address, 6 the feedback chat, 8 the about page, 9 the exit
// that saves; the separators (2, 7) and any other position do nothing.
void onMainMenuCommand(int position);

// 1 the default skin colour, 2 a colour from the colour dialog (a cancelled dialog changes
// nothing). The chosen item is checked, "piflx"/"zhi" and "ysz"/"zhi" are written and the
// window is recoloured.
void onSkinMenuCommand(int position);

}  // namespace sonivex
