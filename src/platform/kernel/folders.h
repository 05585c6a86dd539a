// Well-known folders and the current directory, as GBK text.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/kernel/uniquefd.h"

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

// What holdDataFolder found at the data folder's path.
enum class DataFolderHold {
    Held,                // held: the run directory and the current directory from now on
    AnotherUsersLink,    // a link another user owns at its name or on its way (EACCES)
    AnotherUsersFolder,  // a folder another user owns (EACCES)
    Failed,              // it could not be made or reached (lastFileError, files.h, says why)
};
// The data folder, held for the rest of the run. Its missing levels are made one at a time,
// each inside the folder above it as that one was reached, this user's own links on the way
// followed and no other user's (reach.h); the folder reached must be this user's. It then is
// a root of every walk (holdRoot): every path under it starts at the descriptor held, so
// whoever can write a folder on its way (a data home every user may write) and puts their
// link at its name once the board runs changes nothing of where the board's files are. It
// becomes the run directory and the current directory. Another user's link or folder is left
// as it is, nothing under it made, read or written: the board has no folder of this user's
// to keep its files in. lastFileError gives EACCES for those, the system's reason otherwise.
DataFolderHold holdDataFolder(std::string_view gbkFolder);

// Whether the program must not write into the folder it makes at this path (the sound
// folder, a staging folder) because another user put something there first: a link another
// user owns, at the name or on the way through this user's links (whoever can write a shared
// data folder could aim it at any folder of this user's), or a folder or file another user
// owns. Asked as a walk to the name (reach.h) tells it, link by link, never by a look at the
// name followed by a second lookup. This user's own links are followed; a path that holds
// nothing is no refusal.
bool isForeignFolder(std::string_view gbkFolder);

// A folder held open for what is written into it over a while (a download). path() names it
// through the descriptor (/proc/self/fd/N/), where every walk of a path (reach.h) starts at
// the descriptor itself: a link put at the folder's name or on its way after the open changes
// nothing of where a file function given that path reads or writes.
class HeldFolder {
public:
    // Reaches the folder a part at a time (reachFolder), following this user's links and no
    // other user's: nothing, with EACCES for lastFileError (files.h), where a link another
    // user owns stands at its name or on its way, even one that stood there only for a moment
    // while it was reached; nothing, with the system's reason, where it cannot be reached.
    static std::optional<HeldFolder> open(std::string_view gbkFolder);

    HeldFolder(HeldFolder&& other) noexcept = default;
    HeldFolder& operator=(HeldFolder&& other) noexcept = default;
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;
    ~HeldFolder() = default;

    // The folder's path for the file functions, "/proc/self/fd/N/".
    const std::string& path() const { return path_; }
    // The descriptor itself (O_PATH), for the *at calls.
    int fd() const { return fd_.get(); }

private:
    HeldFolder(UniqueFd fd, std::string path) : fd_(std::move(fd)), path_(std::move(path)) {}

    UniqueFd fd_;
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
