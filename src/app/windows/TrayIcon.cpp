/*
 * Puts the program's icon in the notification area or takes it away, and turns clicks on it into
 * hiding or showing the main window or opening the main menu.
 */
#include "app/windows/TrayIcon.h"


#include "app/frame/AppAssets.h"
#include "app/settings/StartupConfig.h"
#include "app/windows/MiniWindow.h"
#include "app/globals/AppGlobals.h"
#include "app/skin/PopupMenus.h"
#include "platform/win/win.h"

namespace sonivex {

int addTrayIcon(platform::Hwnd window) {
    return platform::TraySetIcon(window, kTrayCallbackMessage, appAssetBytes(kTrayIconFile),
                                 startupConfig().productName);
}

// The tray facility's own way to take an icon away: an empty icon with an empty tip.
void removeTrayIcon(platform::Hwnd window) { platform::TraySetIcon(window, kTrayCallbackMessage, {}, {}); }

void onTrayEvent(int code) {
    AppGlobals& g = globals();
    const platform::Hwnd main = g.mainFrame.getHwnd();
    if (code == kTrayLeftClick) {
        // A minimised window still counts as visible to Windows, so both tests are needed: a click
        // on the icon then restores the window and doesn't hide it.
        if (platform::IsWindowVisible(main) && !platform::IsIconic(main)) {
            platform::ShowWindowAsync(main, platform::SW_HIDE);
            return;
        }
        showMainWindowInsteadOfMini();
    } else if (code == kTrayRightClick) {
        popupMenu(MENU_MAIN).popup({}, {}, 1, kTrayMenuOffset);
    }
}

}  // namespace sonivex
