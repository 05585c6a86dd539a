// Starting programs and opening addresses and folders. Every call passes an argument
// vector to the child (posix_spawn); no text ever goes through a shell. While the trace
// seam records, nothing is started and the request is recorded instead.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Starts a program (GBK path or a name looked up in PATH) with its arguments (GBK) and
// does not wait for it; false when it could not be started. Trace kind "start-program",
// text: the program and its arguments joined by one blank.
bool startProgram(std::string_view gbkProgram, const std::vector<std::string>& gbkArgs);

// Opens a web address with the desktop's browser (xdg-open). Only http:// and https://
// addresses are opened; anything else (file:, javascript:, a path...) is refused with false.
// Trace kind "open-address".
bool openAddress(std::string_view gbkAddress);

// Is the text an http or https address (scheme case-insensitive)?
bool isWebAddress(std::string_view gbkAddress);

// Opens an existing folder in the file browser (xdg-open). Trace kind "open-folder".
bool openFolder(std::string_view gbkFolder);

// Shows a file in the file browser: its folder is opened (the file itself is never opened,
// so a sound or program is not run by its type). False when the file does not exist.
// Trace kind "show-in-folder", text: the file's path.
bool showInFolder(std::string_view gbkFile);

// Runs a program with arguments (UTF-8), waits for it and gives its standard output; the
// exit status goes to *status (-1 when it could not be run). Used by the dialog provider.
std::string runAndCapture(const std::vector<std::string>& utf8Argv, int* status);

}  // namespace platform
