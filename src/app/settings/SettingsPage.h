// The settings page: one scroll panel, settingsPanels[1], on the page picture of page 5,
// holding the settings from the top and the about section (AboutPage.h) below them. The
// switches are the core's option switches (OptionSwitches.h): their index in
// optionSwitches, not their place on the page, names the setting each stands for. The
// page reads and writes no setting itself; the start-up restore fills it.
#pragma once

#include <cstdint>
#include <string>

#include "app/frame/ScreenElements.h"

namespace sonivex {

class LabelElement;
class MovableTextElement;

// The page's content as it scrolls: the first row of the about section.
inline constexpr int kAboutContentTop = 620;

// What both sections of the panel are made of, placed on settingsPanels[1]: a line filled
// in the colour at alpha 50, without text or image; a caption on one line, left-aligned
// and centred in its height (30 when no height is given), cut at its right edge.
void placePanelLine(MovableTextElement& line, Place place, std::uint32_t colour);
void placePanelCaption(LabelElement& label, Place place, const std::string& text);

// The download folder typed into the folder box: an existing folder becomes the folder
// downloads go to, ending in "\"; anything else puts the folder in use back into the box.
// The folder in use afterwards.
std::string takeTypedSoundFolder();
// The folder box's key-down (Enter takes the typed folder) and its loss of focus.
void onSoundFolderBoxKey(int elementIndex, int keyCode);
void onSoundFolderBoxFocusLost(int elementIndex);

}  // namespace sonivex
