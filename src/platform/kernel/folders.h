// Well-known folders and the current directory, as GBK text.
#pragma once

#include <optional>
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

// ---- the per-user data folder ----
// Where a program keeps its data when its executable may stand in a read-only place:
// $XDG_DATA_HOME/<name>, or $HOME/.local/share/<name> when that variable is unset or not
// an absolute path (as the XDG rules say); GBK, without a trailing separator. Empty when
// the path has no GBK form. Nothing is created.
std::string userDataFolder(std::string_view utf8Name);
// Makes `gbkFolder` the run directory for the rest of the process (the empty text goes
// back to the executable's folder).
void setRunDirectory(std::string_view gbkFolder);

// Whether the program must not write into the folder it makes at this path (the sound
// folder, a staging folder) because another user put something there first: a link another
// user owns, at the name or on the way through this user's links (whoever can write a shared
// data folder could aim it at any folder of this user's), or a folder another user owns.
// This user's own links are followed; a path that holds nothing is no refusal.
bool isForeignFolder(std::string_view gbkFolder);

// A folder held open for what is written into it over a while (a download). path() names it
// through the descriptor (/proc/self/fd/N/), so a link put at the folder's name or on its way
// after the open changes nothing of where a file function given that path reads or writes.
class HeldFolder {
public:
    // Opens the folder, following this user's links. Nothing, with EACCES for lastFileError
    // (files.h), where it is reached through a link another user owns (isForeignLink), even
    // one that stood there only while it was opened; nothing, with the system's reason, where
    // it cannot be opened.
    static std::optional<HeldFolder> open(std::string_view gbkFolder);

    HeldFolder(HeldFolder&& other) noexcept;
    HeldFolder& operator=(HeldFolder&& other) noexcept;
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;
    ~HeldFolder();

    // The folder's path for the file functions, ending in a separator. Where the system has no
    // /proc to name a descriptor by, the name it was opened by.
    const std::string& path() const { return path_; }
    // The descriptor itself (O_PATH), for the *at calls.
    int fd() const { return fd_; }

private:
    HeldFolder(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}

    int fd_ = -1;
    std::string path_;
};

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
