// The about section: the lower part of the settings panel (SettingsPage.h), the program's
// emblem, its title, ten lines about it and three links that open their own addresses.
// Its texts are formed once, from the start-up values.
#pragma once

#include <string>

namespace sonivex {

// The height of a row of the section's lines, which is also how far an arrow click or a
// wheel notch scrolls the panel.
inline constexpr int kAboutRowPitch = 28;

// The author's contact number shown in the chat link's text.
inline constexpr const char* kAuthorContact = "80061376";

// The title line, the version line and the author line as the section shows them.
std::string aboutTitleText();
std::string aboutVersionText();
std::string aboutAuthorText();
std::string aboutContactLinkText();

// The section's elements on settingsPanel(), below the settings.
void buildAboutSection();
// The emblem at the section's top takes its picture, which the start leaves to the settings
// page's first show or the moment after its first picture (completeSettingsPage).
void giveAboutEmblemItsPicture();

}  // namespace sonivex
