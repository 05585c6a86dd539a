// Reaching a name one part at a time, so that no link another user put on the way is followed.
//
// A path handed to the kernel whole is looked up anew at every use, and every link on it is
// followed, whoever put it there: whoever can write a folder on the way (a data folder others
// can write without the sticky bit) can put their link there between the program's look and its
// use, aimed at any file of this user's. Here a path is walked a name at a time, each part opened
// from the descriptor of the folder before it without following a link (O_PATH|O_NOFOLLOW). A
// link is followed only where the link itself, asked through the descriptor just opened, is this
// user's or the super-user's, and its text is read through that same descriptor (readlinkat): the
// link followed is the one that was looked at, whatever is put at its name afterwards. A walk
// gives the folder the last name stands in, held open, and that name; every later step (an open,
// a rename, a link, a removal) is made relative to the held folder, never by the path again.
//
// A folder held for the rest of the run (the data folder) is a root of every walk: a path that
// begins with the folder's name starts at its held descriptor, so nothing put at that name or on
// its way afterwards changes where the program's files are. "/proc/self/fd/N/..." starts at N.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/kernel/uniquefd.h"

namespace platform {

// A name and the folder it stands in (an O_PATH descriptor). The name is one part, never "."
// or "..", and, where the walk followed the links at it, no link of this user's.
struct Place {
    UniqueFd folder;
    std::string name;
};

enum class LastLink {
    Follow,  // this user's links at the last name are followed too (a file the user linked)
    Keep,    // the last name is taken as it stands, whatever it is (a removal, a rename from it)
};

// Where a system (UTF-8) path leads: relative paths start at the current directory. Nothing,
// with errno set, where a part on the way is missing (ENOENT) or no folder (ENOTDIR), where a
// link to follow belongs to another user (EACCES), or where links go round (ELOOP). The last
// name need not exist.
std::optional<Place> reachName(std::string_view utf8Path, LastLink last = LastLink::Follow);
// The folder a path names, links followed as above, held open (O_PATH|O_DIRECTORY); an
// invalid descriptor, with errno set, where it is no folder or cannot be reached.
UniqueFd reachFolder(std::string_view utf8Path);
// The same from a held folder: `relative` walked below `from` (a path that leaves it through
// ".." or an absolute link of the user's is followed like any other).
std::optional<Place> reachNameFrom(int from, std::string_view relative, LastLink last = LastLink::Follow);

// Whether the descriptor (O_PATH or not) is of something this user owns.
bool ownedBySelf(int fd);

// Makes the folder at the descriptor a root of every walk, for paths that begin with
// `utf8Folder` (taken without trailing separators); a later root of the same name replaces
// it. The descriptor is kept until the process ends or the roots are let go.
void holdRoot(std::string_view utf8Folder, UniqueFd folder);
// Tests: lets every held root go.
void releaseRootsForTesting();

}  // namespace platform
