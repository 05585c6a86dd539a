// The interface font given to the main window's elements once they are built (the settings
// page's once it is).
#pragma once

namespace sonivex {

void applyMainWindowFonts();
// The fonts of the settings page's elements with fonts of their own, given again once the
// page is built, after the rest of the window.
void applySettingsPageFonts();

}  // namespace sonivex
