#include "app/main/MainMenus.h"

#include <cstdint>
#include <optional>
#include <string>

#include "app/core/SettingsFile.h"
#include "app/globals/AppGlobals.h"
#include "app/frame/AppLook.h"
#include "app/settings/StartupConfig.h"
#include "app/windows/MiniWindow.h"
#include "app/main/Navigation.h"
#include "app/windows/ExitSave.h"
#include "app/skin/PopupMenus.h"
#include "app/main/SkinColour.h"
#include "platform/shell/launch.h"
#include "platform/win/win.h"

namespace sonivex {

namespace {

constexpr int kSettingsNavButton = 4;
constexpr int kAboutNavButton = 5;

// A shown window is restored from the taskbar and activated; a hidden one (the program
// in the tray, or in the mini window) comes back in place of the mini window.
void bringMainWindowToFront() {
    const platform::Hwnd main = globals().mainFrame.getHwnd();
    if (platform::IsWindowVisible(main)) {
        platform::OpenIcon(main);
        return;
    }
    showMainWindowInsteadOfMini();
}

// The settings and the about button's page, as a click on the button shows it.
void showSettingsPanelPage(int navButton) {
    bringMainWindowToFront();
    showNavPage(globals().navButton(navButton));
    showNavigationPage(navButton);
}

void openWebAddress(const std::string& address) { platform::openAddress(webAddressOf(address)); }

void openHelp() {
    const std::string& announced = globals().values.helpUrl;
    openWebAddress(announced.empty() ? startupConfig().helpSiteUrl : announced);
}

}  // namespace

void onMainMenuCommand(int position) {
    switch (position) {
    case MAIN_MENU_MAKER_SITE: openWebAddress(startupConfig().makerSiteUrl); break;
    case MAIN_MENU_SHOW_WINDOW: bringMainWindowToFront(); break;
    case MAIN_MENU_SETTINGS: showSettingsPanelPage(kSettingsNavButton); break;
    case MAIN_MENU_HELP: openHelp(); break;
    case MAIN_MENU_FEEDBACK: openWebAddress(makerChatAddress()); break;
    case MAIN_MENU_ABOUT: showSettingsPanelPage(kAboutNavButton); break;
    case MAIN_MENU_EXIT: saveAndExit(); break;
    default: break;  // the separators
    }
}

void onSkinMenuCommand(int position) {
    platform::ColorRef colour = kDefaultSkinColour;
    if (position == SKIN_MENU_CUSTOM) {
        // chooseColor tells a cancel apart from a choice; pickColor would hand back the
        // colour of an earlier choice instead.
        const std::optional<std::int32_t> chosen = skinColourPicker().chooseColor();
        if (!chosen) return;
        colour = platform::ColorRef(static_cast<std::uint32_t>(*chosen) & 0xFFFFFF);
    } else if (position != SKIN_MENU_DEFAULT) {
        return;
    }
    appLook().skinColour = colour;
    checkSkinMenuItem(position);
    const SettingsFile settings = appSettings();
    settings.write(settings::kSkinMenuItem, std::to_string(position));
    settings.write(settings::kSkinColour, std::to_string(colour.value));
    applySkinColour();
}

}  // namespace sonivex
