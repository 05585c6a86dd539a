// The interface font given to the main window's elements once they are all built.
#pragma once

namespace sonivex {

void applyMainWindowFonts();

}  // namespace sonivex
