// Moving about the main window: the five navigation buttons and the pages they show, the
// title bar's commands, and the program's own exit.
//
// Navigation button n (1 to 5) is navButton(n) of the globals. Each shows one page of the page area
// and one of the three footer bands below it; the settings and the about button share the
// settings page, scrolled to the part they name.
#pragma once

#include <optional>

#include "platform/types.h"

namespace sonivex {

class RadioButtonElement;

inline constexpr int kNavButtonCount = 5;
// Where the settings panel stands for the settings part (clamped to the top) and the about part.
inline constexpr int kSettingsPanelSettingsView = -530;
inline constexpr int kSettingsPanelAboutView = 601;

struct NavPage {
    int page;                          // of pageArea()
    int footerBand;                    // mainPictures index: footerBand(), playStrip() or statusStrip()
    std::optional<int> panelPosition;  // settingsPanel(), scrolled first
};
// Row n - 1 belongs to navigation button n.
inline constexpr NavPage kNavPages[kNavButtonCount] = {
    {1, 11, {}}, {2, 4, {}}, {3, 12, {}}, {5, 11, kSettingsPanelSettingsView}, {5, 11, kSettingsPanelAboutView},
};
inline constexpr int kFooterBands[] = {11, 4, 12};

// Unchecks every navigation button and checks the given one; the caller shows the page.
void showNavPage(RadioButtonElement& button);
// The footer band and the page of navigation button n (1 to 5, else nothing); what exists
// of them so far is shown, its elements in their skin pictures (dressSkinPage).
void showNavigationPage(int n);
// The page of navigation button n shown with its button checked, as the start-up restores
// a saved page.
void restoreNavPage(int n);
// The main window's build leaves the settings page to completeSettingsPage.
void awaitSettingsPage();
// The settings page is built, its switches in the states given to them so far, its download
// folder box given the folder in use, the about emblem its picture and the device combo its
// list once the sound libraries are in: once, when the page shows or after the start's
// first picture, whichever comes first.
void completeSettingsPage();
// The main window shown on the home page: the start-up's way until the saved state is
// restored, and the restore's when no page was saved.
void showMainWindowAtStart();

// Click handler of the option switches and the navigation buttons (host window, element
// index). A navigation button shows its page and is remembered in the settings file as
// "daohan"/"weizhi"; an index that names none of them does nothing.
void onSettingsChanged(platform::Hwnd host, int elementIndex);

// Title-bar items: 1 the skin menu at the mouse, 2 (separator) nothing, 3 mini mode: the
// category file written, the window hidden, the player closed and the mini window shown;
// 4 minimise, 5 close (closeMainWindow).
void onTitleBarCommand(platform::Hwnd host, int elementIndex, int item);
// The close of the title bar and of the window manager (its close button, Alt+F4, a task
// bar's close): the window hides and the program saves and exits (saveAndExit,
// ExitSave.h), unless "chuangkou"/"zzhijieguanbi" is "zhen": then the program stays in the
// tray, or, when no tray holds its icon, the window is minimised to the task bar instead
// of being lost.
void closeMainWindow();

}  // namespace sonivex
