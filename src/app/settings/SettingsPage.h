// The settings page: one scroll panel, settingsPanel(), on the page picture of page 5,
// holding the settings from the top and the about section (AboutPage.h) below them. The
// switches are the core's option switches (OptionSwitches.h): their index in
// optionSwitches, not their place on the page, names the setting each stands for. The
// page reads and writes no setting itself; the start-up restore fills it.
#pragma once

#include <string>

namespace sonivex {

// Builds the panel with the settings and, below them, the about section.
void buildSettingsPages();

// The download folder typed into the folder box: an existing folder becomes the folder
// downloads go to, ending in "\"; anything else puts the folder in use back into the box.
// The folder in use afterwards.
std::string takeTypedSoundFolder();
// How a newly taken folder gets written soon: it marks the settings changed for the
// autosave (markFilesChanged with SAVED_SETTINGS, Autosave.h, which stands above the
// settings); the start-up hands it in (bindUpwardCalls). Until then the folder is written
// at the exit.
void setSettingsChangeMark(void (*markSettingsChanged)());
// The folder box's key-down (Enter takes the typed folder) and its loss of focus.
void onSoundFolderBoxKey(int elementIndex, int keyCode);
void onSoundFolderBoxFocusLost(int elementIndex);

}  // namespace sonivex
