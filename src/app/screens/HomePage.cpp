#include "app/screens/MainWindow.h"

namespace sonivex {

void buildLeftStripItems() {}
void buildSearchBox() {}
void buildHomePageAndNavigation() {}

}  // namespace sonivex
