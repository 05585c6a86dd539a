// What a save, a download or an update cut off by a crash or a kill leaves behind, and the
// start's clean-up of it. Every file of the program is replaced through a temporary file
// beside it, named in the program's own temporary form (platform/kernel/files.h), and one
// whose replacement never finished stays there, as large as the file; a downloaded sound is
// tagged from a copy of that form too. The update's helper leaves its staged and kept
// programs beside the executable under names of the program's own. A start removes those,
// and nothing else: a user's own copies ("qvdat.dll.backup") are never of that form.
#pragma once

#include <string>
#include <string_view>

namespace sonivex {

// Removes, after the instance lock is taken: the program's temporary files in the run
// directory and in the download folder that its settings file names (the built-in "mp3cf"
// folder when it names none); beside the executable the update's staged, kept and marked
// programs (unless the update's helper waits for this very start) and their temporaries.
// The number of files removed.
int removeSaveLeftovers(std::string_view runDirectory, std::string_view executable);

// The folder downloads go to for the stored sound folder, ending in its separator. An empty
// folder or a separator alone (a folder box left empty) would put downloads at the root: the
// program's own "mp3cf" folder in the run directory serves instead.
std::string downloadFolderFor(std::string_view storedFolder, std::string_view runDirectory);

}  // namespace sonivex
