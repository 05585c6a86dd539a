// The one accent colour of the interface pushed into every element that shows it. The
// pictures it tints are made at their first need (SkinIcons.h): a run renews those of the
// navigation buttons, which are always in view, and of the pages shown so far, and leaves
// the rest to the first show of their page.
#pragma once

namespace sonivex {

inline constexpr int kListHotAlpha = 25, kListSelectAlpha = 45;

// Recolours the main window's elements, the menus made so far, and the input box and the
// update window once they exist, from appLook().skinColour and textColour. Runs after the
// start-up restore and after each pick from the skin menu.
void applySkinColour();

}  // namespace sonivex
