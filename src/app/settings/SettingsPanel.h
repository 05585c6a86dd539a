// The scroll panel of the settings page, settingsPanel() of the globals, and what both of its sections
// (the settings, and the about section below them) are made of.
#pragma once

#include <cstdint>
#include <string>

#include "app/frame/ScreenElements.h"


namespace sonivex {

class LabelElement;
class MovableTextElement;

// The page's content as it scrolls: the first row of the about section.
inline constexpr int kAboutContentTop = 620;

// The panel's element index.
int settingsPanelIndex();

// Placed on the panel: a line filled in the colour at alpha 50, without text or
// image; a caption on one line, left-aligned and centred in its height (30 when no height
// is given), cut at its right edge.
void placePanelLine(MovableTextElement& line, Place place, std::uint32_t colour);
void placePanelCaption(LabelElement& label, Place place, const std::string& text);

}  // namespace sonivex
