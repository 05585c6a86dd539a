// Start with the session: the stand-in for a value under the Run key. One XDG autostart
// entry per user, $XDG_CONFIG_HOME/autostart/<name>.desktop (~/.config when unset), whose
// Exec line holds the real executable path, quoted, so that blanks and quotes in the path
// cannot split or change the command.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Writes the entry for the program name (GBK) that starts the executable (UTF-8 path;
// empty means this process's own executable). False when it cannot be written or the path
// holds a line break. Trace kind "autostart-set", text: name + "\t" + the executable path
// in GBK; while recording nothing is written.
bool setAutostart(std::string_view gbkName, std::string_view utf8Executable = {});

// Removes the entry; true when it is gone afterwards. Trace kind "autostart-delete", text:
// the name.
bool deleteAutostart(std::string_view gbkName);

// The entry's path (UTF-8).
std::string autostartFilePath(std::string_view gbkName);

// One argument of a desktop entry's Exec key, quoted by the Desktop Entry rules: inside
// double quotes '"', '`', '$' and '\' are escaped with '\', then every '\' is escaped once
// more as a string value (so '"' becomes \\" and '\' becomes four), and '%' is doubled.
std::string quoteExecArgument(std::string_view utf8Argument);

}  // namespace platform
