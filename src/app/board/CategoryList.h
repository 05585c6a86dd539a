// The category list beside the board, and the sound menus its right button and the
// board's open.
#pragma once

#include "platform/types.h"

namespace sonivex {

// The category list's item handler: a click on a category makes it current and shows its
// sounds on the board.
void onCategoryListItem(platform::Hwnd window, int elementIndex, int item, int column);

// The right-button press on the board or the category list: on the board's empty space the
// sound list's menu; on a tile the sound's menu, its "move to" submenu first filled with the
// categories; on the category list the category menu, with that row kept as the category it
// acts on and marked in the list, and the "move all" submenu filled with the categories. The
// current category stays as it is, and is the marked one again once the menu closes with
// nothing chosen, or the command chosen (held by a CategoryMenuCommand) has ended.
void onCategoryListClick(platform::Hwnd window, int elementIndex, int item);

// Held while a command of the category menu or its "move all" submenu runs, the questions it
// asks included: the list keeps marking the row the menu acts on, and marks the category on
// show again when the command ends, whatever it did or was answered.
class CategoryMenuCommand {
public:
    CategoryMenuCommand();
    ~CategoryMenuCommand();
    CategoryMenuCommand(const CategoryMenuCommand&) = delete;
    CategoryMenuCommand& operator=(const CategoryMenuCommand&) = delete;
};

}  // namespace sonivex
