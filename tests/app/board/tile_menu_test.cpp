// The sound menu of a tile on the whole main window: a right click on a tile marks that
// tile while its menu shows, whichever tile was clicked or played before.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/board/SoundTiles.h"
#include "app/main/Navigation.h"
#include "app/skin/PopupMenus.h"
#include "app/support/MainWindowScene.h"
#include "platform/backend/headless/Headless.h"

namespace sonivex {
namespace {

using namespace platform;

class TileMenuTest : public testing::MainWindowScene {
protected:
    static ListViewElement& board() { return g().soundLists[0]; }
};

TEST_F(TileMenuTest, TheRightClickedTileIsTheMarkedOneWhileItsMenuShows) {
    restoreNavPage(2);
    for (const char* name : {"鼓掌", "欢呼", "笑声", "口哨"}) addSoundRow(name, std::string("/nowhere/") + name + ".mp3");
    board().redraw();
    pump();
    const struct {
        const char* name;
        int markedBefore;  // the tile last clicked or played; 0 for none
        int clicked;
    } rows[] = {{"another tile marked", 1, 3}, {"none marked", 0, 2}, {"the marked tile itself", 4, 4}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        board().deselectAll();
        if (row.markedBefore) board().selectItem(row.markedBefore);
        // Onto the tile first, as a hand does: the board knows the tile under the mouse.
        const Point at = middleOfItem(board(), row.clicked);
        headless::mouseMove(at);
        pump();
        headless::click(at, 2);
        pump();
        const PopupMenuElement* menu = builtPopupMenu(MENU_SOUND_ITEM);
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(IsWindowVisible(menu->getWindow())) << "no sound menu";
        EXPECT_EQ(g().values.hoverSoundRow, row.clicked) << "the menu acts on another tile";
        EXPECT_EQ(board().getSelectedIndex(), row.clicked);
        for (int tile = 1; tile <= board().getItemCount(); ++tile)
            EXPECT_EQ(board().isItemSelected(tile), tile == row.clicked ? 1 : 0) << "tile " << tile;
        popupMenu(MENU_SOUND_ITEM).hide(1);
        pump();
    }
}

}  // namespace
}  // namespace sonivex
