/*
 * Supplies the font step of buildMainWindow, which does nothing here.
 */
#include "app/screens/MainWindow.h"

namespace sonivex {

void applyMainWindowFonts() {}

}  // namespace sonivex
