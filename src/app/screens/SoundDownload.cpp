/*
 * Defines collectResultRow with an empty body: calling it changes nothing.
 */
#include "app/screens/SoundDownload.h"

namespace sonivex {

void collectResultRow(int) {}

}  // namespace sonivex
