// The main window's event bindings: each element's handler routine bound to the function
// of the window, page or service that answers it, and each call a service makes upward
// bound to the window or page above it that answers (bindUpwardCalls). Run by the start-up
// once the main window is built; a handler set on an element before its creation stays
// with it.
#pragma once

#include "platform/types.h"

namespace sonivex {

void bindMainWindowEvents();

// The calls the services make upward, to a window or page above them that they may not
// include, each bound to the function that answers it (part of bindMainWindowEvents): a
// press on a tile ends an online preview, the board's commands ask through the input box,
// a search shows the online page, the hotkey switch registers or takes off the board's
// hotkeys, and a newly taken download folder is marked for the autosave.
void bindUpwardCalls();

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
