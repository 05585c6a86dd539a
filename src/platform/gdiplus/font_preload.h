// Loading the program's font configuration ahead of its first use.
#pragma once

namespace platform {

// Starts reading the program's fontconfig configuration (the system's files it includes
// and the font caches) on a thread of its own, so that the start-up's other work runs
// meanwhile; the first font or text call waits for it to end, or loads it itself when it
// comes first. Nothing of the outcome differs from loading it at that call. Only the
// first call starts anything.
void preloadFontConfiguration();

}  // namespace platform
