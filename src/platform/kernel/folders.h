// Well-known folders and the current directory, as GBK text.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The folder of the executable (/proc/self/exe), without a trailing separator. When its
// name has no GBK form, "." (the current directory) stands in.
std::string runDirectory();
// Tests point the run directory at a folder of their own; the empty text undoes it.
void setRunDirectoryForTesting(std::string_view gbkFolder);

// The executable's own full path (GBK); empty when it has no GBK form.
std::string executablePath();
// The same path in UTF-8, as the system names it (for autostart entries).
std::string executablePathUtf8();

// GetTempPathA: $TMPDIR or /tmp, ending in a separator.
std::string tempFolder();

// The user's desktop folder from the XDG user dirs ($XDG_CONFIG_HOME/user-dirs.dirs),
// else $HOME/Desktop; without a trailing separator.
std::string desktopFolder();

// GetCurrentDirectoryA / SetCurrentDirectoryA.
std::string currentDirectory();
bool setCurrentDirectory(std::string_view gbkPath);

// $HOME in UTF-8 (the password entry when unset).
std::string homeFolderUtf8();

}  // namespace platform
