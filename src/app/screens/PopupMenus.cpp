#include "app/screens/MainWindow.h"

namespace sonivex {

void buildPopupMenus() {}

}  // namespace sonivex
