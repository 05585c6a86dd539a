// The commands of the sound board's popup menus: a sound's menu, the sound list's menu, the
// category menu and the two move menus. Each menu item acts on its 1-based position in its
// menu (PopupMenus.h gives the order), the menu being told by its window. The main and
// the skin menu's commands are MainMenus.h's; the start-up's one item handler of all
// seven menus (onMenuItem, MainWindowEvents.h) hands each click to its menu's commands.
//
// A sound's menu: the sound a box was opened for is taken before the box and keeps its
// name and tag whatever happens meanwhile; rows beyond the 100 hotkey slots get no hotkey.
// The move menus never move into the category itself; the board is shown again from the
// store and the hotkeys registered anew as the switch shows, so each plays its own sound.
#pragma once

#include <string>

#include "platform/types.h"

namespace sonivex {

// The board's menus' item clicks: the menu's window and the clicked position. A menu this
// file does not serve, or a position it has no command for, does nothing; whatever a
// command changed is written soon.
void onPopupMenuCommand(platform::Hwnd menuWindow, int position);

// What asks the user for a name (mode 0) or a hotkey (mode 1) and returns the answer, ""
// when the question was dismissed: the input box (askInput, InputBox.h), which stands
// above the board; the start-up hands it in (bindUpwardCalls). Until then every question
// is taken as dismissed.
using InputQuestion = std::string (*)(const std::string& title, const std::string& tip, const std::string& fieldLabel,
                                      int mode);
void setInputQuestion(InputQuestion ask);

// The filter of the dialog that adds sound files to a category.
inline constexpr char kSoundFileFilter[] = "MP3文件（*.MP3）|*.mp3|WAV文件（*.wav）|*.wav|所有文件（*.*）|*.*";

}  // namespace sonivex
