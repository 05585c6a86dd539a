// The main window's icon in the notification area: the program's icon with the product
// name as its tip, from start-up until the exit removes it. Clicks on it reach the main
// window as kTrayCallbackMessage with the click code in lParam (1 left button up, 2 left
// double click, 3 right button up).
#pragma once

#include "platform/types.h"
#include "platform/win/messages.h"

namespace sonivex {

inline constexpr platform::UINT kTrayCallbackMessage = platform::WM_USER + 0x0F00;
inline constexpr const char* kTrayIconFile = "app_icon.ico";

// The tray icon's codes.
inline constexpr int kTrayLeftClick = 1;
inline constexpr int kTrayDoubleClick = 2;
inline constexpr int kTrayRightClick = 3;
// How far from the mouse the main menu opens from the tray: below it at a tray along the
// top, above it at one along the bottom, clear of the icon either way.
inline constexpr int kTrayMenuOffset = 20;

// 1 when the icon is in place; without the icon file the tip alone stands in the tray.
int addTrayIcon(platform::Hwnd window);
void removeTrayIcon(platform::Hwnd window);

// 1 shows the hidden or minimised main window (closing the mini window) or hides the shown
// one; 3 opens the main menu at the mouse; other codes do nothing.
void onTrayEvent(int code);

}  // namespace sonivex
