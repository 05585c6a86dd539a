// Sound files dropped onto the main window join the board.
#pragma once

#include <string>

namespace sonivex {

// The full paths of the dropped files joined by CR LF. ".mp3" and ".wav" files (in any
// letter case) join the current category, in order, as rows of soundList and items of the
// store; folders and other files are skipped. The category's title shows the new count.
// Nothing is added while no category is current.
void onSoundFilesDropped(const std::string& paths);

}  // namespace sonivex
