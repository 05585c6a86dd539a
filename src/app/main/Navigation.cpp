#include "app/main/Navigation.h"


#include <string>
#include <vector>

#include "app/globals/AppGlobals.h"
#include "app/skin/PopupMenus.h"
#include "app/skin/SkinIcons.h"
#include "app/board/Autosave.h"
#include "app/frame/MainForm.h"
#include "app/main/MainFonts.h"
#include "app/settings/AboutPage.h"
#include "app/settings/SettingsPage.h"
#include "app/board/SoundPlayback.h"
#include "app/settings/StartupConfig.h"
#include "app/board/BackgroundSave.h"
#include "app/windows/MiniWindow.h"
#include "app/windows/ExitSave.h"
#include "app/settings/OptionSwitches.h"
#include "platform/win/win.h"

namespace sonivex {

namespace {

enum TitleBarCommand : int { TITLE_SKIN = 1, TITLE_SEPARATOR = 2, TITLE_MINI = 3, TITLE_MINIMISE = 4, TITLE_CLOSE = 5 };

platform::Hwnd mainWindow() { return globals().mainFrame.getHwnd(); }

// The lists are drawn again when their page comes back, so that rows changed while it was
// hidden show as they are now.
void redrawPageList(int n) {
    ListViewElement* list = n == 2 ? &globals().soundList() : n == 3 ? &globals().resultList() : nullptr;
    if (list != nullptr && list->isCreated()) list->redraw();
}

// The settings page waits for completeSettingsPage to build it.
bool settingsPagePending = false;

}  // namespace

void showNavPage(RadioButtonElement& button) {
    auto& buttons = globals().navButtons;
    for (int n = 0; n < kNavButtonCount; ++n) {
        RadioButtonElement& other = buttons[static_cast<std::size_t>(n)];
        if (other.isCreated()) other.checked(0);
    }
    if (!button.isCreated()) return;
    // Checked by the program, not the mouse: the button takes its faces before it draws
    // checked, once the skin pass has given the first ones.
    if (navButtonsDressed()) dressNavButton(navButtonOfElement(button.getIndex()));
    button.checked(1);
}

void showNavigationPage(int n) {
    if (n < 1 || n > kNavButtonCount) return;
    AppGlobals& g = globals();
    const NavPage& target = kNavPages[n - 1];
    // Before anything shows, so that the page's first paint has them.
    dressSkinPage(target.page);
    for (int band : kFooterBands) {
        PictureElement& picture = g.mainPictures[static_cast<std::size_t>(band)];
        if (picture.isCreated()) picture.visible(band == target.footerBand ? 1 : 0);
    }
    if (target.panelPosition) completeSettingsPage();
    ScrollPanelElement& panel = g.settingsPanel();
    if (target.panelPosition && panel.isCreated()) panel.verticalPosition(*target.panelPosition);
    TabControlElement& pages = g.pageArea();
    if (pages.isCreated()) pages.selectPage(target.page);
}

void awaitSettingsPage() { settingsPagePending = true; }

void completeSettingsPage() {
    if (!settingsPagePending) return;
    settingsPagePending = false;
    // The switches take the states the restore (or a command since) gave them.
    buildSettingsPages();
    applySettingsPageFonts();
    dressSettingsPageButtons();
    TextBoxElement& box = globals().folderBox();
    if (box.isCreated()) box.text(startupConfig().soundFolder);
    giveAboutEmblemItsPicture();
    // Once the combo is there; a start on the settings page fills it before its first picture.
    loadOutputDevicesAfterFirstPicture();
}

void restoreNavPage(int n) {
    if (n < 1 || n > kNavButtonCount) return;
    showNavPage(globals().navButton(n));
    showNavigationPage(n);
}

void showMainWindowAtStart() {
    restoreNavPage(1);
    showMainForm(mainWindow());
}

void onSettingsChanged(platform::Hwnd, int elementIndex) {
    if (onOptionSwitchChanged(elementIndex)) return;
    const int n = navButtonOfElement(elementIndex) + 1;  // 1 to 5, else 0
    if (n == 0) return;
    showNavigationPage(n);
    redrawPageList(n);
    // The page shown is one of the exit's values: written with the page's key, by the
    // settings writer where another program grew the file, not by the autosave on this thread.
    std::vector<SettingsFile::Value> values = exitSettings();
    values.push_back({settings::kNavPage, std::to_string(n)});
    appSettings().writeChangedSoon(values);
}

void onTitleBarCommand(platform::Hwnd, int, int item) {
    AppGlobals& g = globals();
    switch (item) {
    case TITLE_SKIN:
        popupMenu(MENU_SKIN).popup({}, {}, 1);
        break;
    case TITLE_MINIMISE:
        platform::CloseWindow(mainWindow());
        break;
    case TITLE_CLOSE:
        closeMainWindow();
        break;
    case TITLE_MINI:
        // Only the category file: the mini window plays from the categories, and the rest
        // is saved at exit.
        saveCategoriesIfChanged();
        g.mainFrame.visible(0);
        g.playerEngine.close();
        enterMiniMode();
        break;
    default:  // the separator
        break;
    }
}

void closeMainWindow() {
    AppGlobals& g = globals();
    if (!appSettings().readFlag(settings::kCloseToTray, FlagWords::ZhenJia)) {
        g.mainFrame.visible(0);
        saveAndExit();
        return;
    }
    if (platform::TrayIconShown(mainWindow())) {
        g.mainFrame.visible(0);
    } else {
        // No tray holds the icon to bring a hidden window back: it goes to the task bar.
        platform::CloseWindow(mainWindow());
    }
}

}  // namespace sonivex
