// The main window's event bindings: each element's handler routine bound to the function
// of the window, page or service that answers it. Run by the start-up once the main
// window is built; a handler set on an element before its creation stays with it.
#pragma once

#include "platform/types.h"

namespace sonivex {

void bindMainWindowEvents();

// The board's item click and hover, the category list's click, both lists' right button and
// the volume slider (part of bindMainWindowEvents).
void bindSoundPlaybackEvents();

// The item click handler of the seven popup menus, told apart by their windows: the main
// and the skin menu's commands (MainMenus.h), the board's menus (BoardCommands.h).
void onMenuItem(platform::Hwnd menuWindow, int position);

// The main window built (MainWindow.h) and its handlers bound: the whole window as the
// start-up makes it, before the restore.
void buildMainWindowWithEvents(platform::Hwnd form);

}  // namespace sonivex
