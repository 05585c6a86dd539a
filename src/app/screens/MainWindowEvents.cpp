#include "app/screens/MainWindow.h"

namespace sonivex {

void bindMainWindowEvents() {}

}  // namespace sonivex
