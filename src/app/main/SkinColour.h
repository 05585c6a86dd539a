// The one accent colour of the interface pushed into every element that shows it. The
// pictures it tints are made at their first need (SkinIcons.h): a run renews those of the
// checked navigation button and of whatever took pictures before, and leaves the rest to
// their first need: a page's to its first show, another navigation button's to its first
// hover, press, focus or check.
#pragma once

namespace sonivex {

inline constexpr int kListHotAlpha = 25, kListSelectAlpha = 45;

// Recolours the main window's elements, the menus made so far, and the input box and the
// update window once they exist, from appLook().skinColour and textColour. Runs after the
// start-up restore and after each pick from the skin menu.
void applySkinColour();

}  // namespace sonivex
