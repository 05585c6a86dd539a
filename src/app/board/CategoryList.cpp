#include "app/board/CategoryList.h"

#include <string>
#include <vector>

#include "app/board/SoundHotkeys.h"
#include "app/board/SoundStore.h"
#include "app/frame/AppLook.h"
#include "app/globals/AppGlobals.h"
#include "app/skin/PopupMenus.h"

namespace sonivex {

using namespace platform;

void onCategoryListItem(Hwnd, int elementIndex, int item, int) {
    AppGlobals& g = globals();
    if (elementIndex != g.categoryList().getIndex()) return;
    if (item < 1 || item > g.soundGroupList.getGroupCount()) return;
    g.values.currentCategory = item;
    showCategorySounds(item);
    // The hotkeys are the shown category's: each plays the sound that carries its tag,
    // never the tile that took the same place in another category.
    renewSoundHotkeys();
}

namespace {

// One item per text, in the interface font and text colour, the menu emptied first.
void fillCategoryMenu(PopupMenuElement& menu, const std::vector<std::string>& texts) {
    menu.clearItems();
    const PopupMenuFont font{.face = appLook().uiFontName, .textColor = appLook().textColour};
    for (const std::string& text : texts) {
        const int position = menu.insertItem({.text = text});
        if (position > 0) menu.setItemFont(position, font);
    }
}

}  // namespace

void onCategoryListClick(Hwnd, int elementIndex, int item) {
    AppGlobals& g = globals();
    ListViewElement& categories = g.categoryList();
    ListViewElement& board = g.soundList();
    if (board.isCreated() && elementIndex == board.getIndex()) {
        if (item <= 0) {
            popupMenu(MENU_SOUND_LIST).popup();
            return;
        }
        // The sound's menu acts on the tile under the mouse, which is the one marked while
        // the menu shows, not the one clicked or played last.
        g.values.hoverSoundRow = item;
        board.deselectAll();
        board.selectItem(item);
        std::vector<std::string> rows;
        for (int row = 1; row <= categories.getItemCount(); ++row) rows.push_back(categories.getCellText(row));
        fillCategoryMenu(popupMenu(MENU_MOVE_SOUND), rows);
        popupMenu(MENU_SOUND_ITEM).popup();
    } else if (categories.isCreated() && elementIndex == categories.getIndex()) {
        g.values.selectedCategoryRow = item > 0 ? item : 0;
        // The row the menu acts on ("本分类") is the one marked, as a tile's menu marks its
        // tile; the board goes on showing the current category until a left click.
        if (item > 0) {
            categories.deselectAll();
            categories.selectItem(item);
        }
        std::vector<std::string> captions;
        for (int group = 1; group <= g.soundGroupList.getGroupCount(); ++group)
            captions.push_back(g.soundGroupList.groupCaption(group));
        fillCategoryMenu(popupMenu(MENU_MOVE_ALL), captions);
        popupMenu(MENU_CATEGORY).popup();
    }
}

}  // namespace sonivex
