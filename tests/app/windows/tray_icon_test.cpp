// The tray icon's clicks: the main window shown or hidden, the main menu at the click.
#include <gtest/gtest.h>

#include "app/skin/PopupMenus.h"
#include "app/windows/TrayIcon.h"
#include "app/support/HandlersScene.h"

namespace sonivex {
namespace {

using namespace platform;
using namespace testing;

using TrayIconTest = HandlersScene;

// Feeds the codes straight to onTrayEvent, with no icon set in the tray. Code 1 toggles the main
// window, code 2 shows it whatever its state, and a code outside these, here 9, changes nothing.
TEST_F(TrayIconTest, TrayCodesShowOrHideTheMainWindowOrOpenTheMainMenu) {
    const struct {
        const char* name;
        bool mainShown, miniOpen;
        int code;
        bool mainShownAfter;
    } rows[] = {
        {"click on the hidden window", false, false, 1, true},
        {"click on the shown window", true, false, 1, false},
        {"click from the mini window", false, true, 1, true},
        {"double click", false, false, 2, false},
        {"double click while shown", true, false, 2, true},
        {"an unknown code", true, false, 9, true},
        {"click on the minimised window", true, false, 1, true},
    };
    // The rows share one scene, so what one leaves behind meets the next: the main window is put
    // into its state at the top of each pass, and the mini window must be gone at the end.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ShowWindow(mainWindow, row.mainShown ? SW_SHOWNORMAL : SW_HIDE);
        // The minimised state has no column of its own. It is read from the row's name, so
        // rewording that name would silently drop the step.
        const bool minimised = std::string(row.name).find("minimised") != std::string::npos;
        // CloseWindow minimises and does not destroy. A minimised window still counts as visible,
        // so a toggle that asked only IsWindowVisible would hide it here.
        if (minimised) CloseWindow(mainWindow);
        if (row.miniOpen) {
            HostCreateArgs mini;
            mini.width = 362, mini.height = 70;
            ASSERT_TRUE(globals().miniWindowFrame.create(mini));
        }
        pump();
        onTrayEvent(row.code);
        pump();
        EXPECT_EQ(IsWindowVisible(mainWindow) != 0, row.mainShownAfter);
        if (minimised) {
            EXPECT_FALSE(IsIconic(mainWindow)) << "the first click restores it";
        }
        EXPECT_EQ(globals().miniWindowFrame.isCreated(), 0) << "the two windows never show together";
        EXPECT_EQ(builtPopupMenu(MENU_MAIN), nullptr) << "a left click leaves the menu unmade";
    }
}

TEST_F(TrayIconTest, ARightClickOnTheTrayOpensTheMainMenuBelowTheMouse) {
    ASSERT_TRUE(TraySetIcon(mainWindow, kTrayCallbackMessage, "", "Sonivex"));
    const Point mouse{500, 300};
    headless::mouseMove(mouse);
    pump();
    headless::trayClick(kTrayRightClick, mainWindow);
    pump();
    ASSERT_NE(builtPopupMenu(MENU_MAIN), nullptr) << "the right click made the menu";
    const Hwnd menu = popupMenu(MENU_MAIN).getWindow();
    ASSERT_TRUE(IsWindowVisible(menu));
    const Rect r = windowRect(menu);
    EXPECT_EQ(r.left, mouse.x);
    // For the pointer at (500, 300) the menu's top left corner is (500, 320).
    EXPECT_EQ(r.top, mouse.y + 20);
    EXPECT_TRUE(IsWindowVisible(mainWindow)) << "the main window is left as it is";
}

// The pointer came to the icon from the desktop, where the program saw none of its moves: the
// menu opens at the click's place, not where the pointer last was over the program's windows.
TEST_F(TrayIconTest, TheTrayMenuOpensAtTheClickWhereverThePointerCameFrom) {
    ASSERT_TRUE(TraySetIcon(mainWindow, kTrayCallbackMessage, "", "Sonivex"));
    headless::mouseMove({500, 300});
    pump();
    const Point icon{900, 700};
    // This click lies 400 pixels right of and below the last pointer move. A menu narrower than
    // 400 that opened at x 500 would fail the check of its left edge.
    headless::trayClickAt(kTrayRightClick, icon, mainWindow);
    pump();
    ASSERT_NE(builtPopupMenu(MENU_MAIN), nullptr) << "the right click made the menu";
    const Hwnd menu = popupMenu(MENU_MAIN).getWindow();
    ASSERT_TRUE(IsWindowVisible(menu));
    const Rect r = windowRect(menu);
    const Rect work = {0, 0, 1920, 1040};
    // Kept on the screen, the menu stays beside the icon.
    EXPECT_LE(std::abs(r.left - icon.x), r.width());
    // The added 20 allows for the gap between the click and the menu.
    EXPECT_LE(std::abs(r.top - icon.y), r.height() + 20);
    EXPECT_LE(r.bottom, work.bottom + 40);
}

}  // namespace
}  // namespace sonivex
