// What a save cut off by a crash or a kill leaves behind: every file of the program is
// replaced through a temporary file beside it (its name + "." + six letters or digits),
// and one whose replacement never finished stays there, as large as the file. A start
// removes those of the program's own files, and nothing else.
#pragma once

#include <string_view>

namespace sonivex {

// Removes the leftover temporary files beside the program's files in the run directory
// (the settings file, the two list files and their damage copies, the update's batch) and
// beside the executable (the staged new program). The number of files removed.
int removeSaveLeftovers(std::string_view runDirectory, std::string_view executable);

}  // namespace sonivex
