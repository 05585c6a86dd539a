#include "app/screens/MainWindow.h"

namespace sonivex {

void buildOnlinePage() {}

}  // namespace sonivex
