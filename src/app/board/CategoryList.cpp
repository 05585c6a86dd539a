#include "app/board/CategoryList.h"

#include <string>
#include <vector>

#include "app/board/SoundHotkeys.h"
#include "app/board/SoundStore.h"
#include "app/frame/AppLook.h"
#include "app/globals/AppGlobals.h"
#include "app/skin/PopupMenus.h"
#include "platform/win/Callables.h"
#include "platform/win/win.h"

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

// Commands of the category menu running now: their boxes ask about the row the menu acts
// on, which stays the marked one until they end.
int categoryCommandsRunning = 0;

// The category on show, whose sounds the board holds and where new sounds go, marked in the
// list as the only one.
void markShownCategory() {
    AppGlobals& g = globals();
    ListViewElement& categories = g.categoryList();
    if (!categories.isCreated()) return;
    categories.deselectAll();
    const int shown = g.values.currentCategory;
    if (shown >= 1 && shown <= categories.getItemCount()) categories.selectItem(shown);
}

bool categoryMenuShows() {
    const PopupMenuElement* menu = builtPopupMenu(MENU_CATEGORY);
    return menu && IsWindowVisible(menu->getWindow());
}

// The category menu gone from the screen, however it went. An item chosen runs its command
// right after the menu hides, within the same click, so the mark goes back only once that
// click has been taken: by then a command holds it (and gives it back as it ends), or the
// menu closed with nothing chosen. A menu opened again meanwhile keeps its own row.
std::intptr_t categoryMenuHook() {
    static const TIMERPROC afterTheClick =
        MakeTimerProc([](Hwnd, UINT, std::intptr_t timer, DWORD) {
            KillTimer(Hwnd(), timer);
            if (categoryCommandsRunning == 0 && !categoryMenuShows()) markShownCategory();
        });
    static const std::intptr_t hook = RegisterCallable(
        [](const std::intptr_t* args, int) -> std::intptr_t {
            if (static_cast<UINT>(args[2]) == WM_SHOWWINDOW && args[3] == 0) SetTimer(Hwnd(), 0, 0, afterTheClick);
            return 0;
        },
        5);
    return hook;
}

}  // namespace

CategoryMenuCommand::CategoryMenuCommand() { ++categoryCommandsRunning; }

CategoryMenuCommand::~CategoryMenuCommand() {
    if (--categoryCommandsRunning == 0) markShownCategory();
}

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
        // The row the menu acts on ("本分类") is the one marked while the menu and the boxes
        // of its command show, as a tile's menu marks its tile; the board goes on showing
        // the current category, which is marked again once the menu is done.
        if (item > 0) {
            categories.deselectAll();
            categories.selectItem(item);
        }
        std::vector<std::string> captions;
        for (int group = 1; group <= g.soundGroupList.getGroupCount(); ++group)
            captions.push_back(g.soundGroupList.groupCaption(group));
        fillCategoryMenu(popupMenu(MENU_MOVE_ALL), captions);
        PopupMenuElement& menu = popupMenu(MENU_CATEGORY);
        menu.setMessageHook(categoryMenuHook(), 1);
        menu.popup();
    }
}

}  // namespace sonivex
