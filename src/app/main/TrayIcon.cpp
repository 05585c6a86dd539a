#include "app/main/TrayIcon.h"

#include "app/frame/AppAssets.h"
#include "app/start/MainStartup.h"
#include "platform/win/win.h"

namespace sonivex {

int addTrayIcon(platform::Hwnd window) {
    return platform::TraySetIcon(window, kTrayCallbackMessage, appAssetBytes(kTrayIconFile),
                                 startupConfig().productName);
}

// The tray facility's own way to take an icon away: an empty icon with an empty tip.
void removeTrayIcon(platform::Hwnd window) { platform::TraySetIcon(window, kTrayCallbackMessage, {}, {}); }

}  // namespace sonivex
