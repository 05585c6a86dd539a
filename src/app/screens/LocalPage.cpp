#include "app/screens/MainWindow.h"

namespace sonivex {

void buildLocalPage() {}

}  // namespace sonivex
