// Opening a file by its system (UTF-8) name for the kernel's own file code. Only regular
// files are opened: a FIFO or a device under a program path would block the open or the
// read (a FIFO waits for a writer, "/dev/zero" never ends), so it is refused at once.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// open(2) with the flags and mode, refusing anything that exists and is not a regular file
// (a directory, FIFO, device or socket), without blocking on it. The descriptor it returns
// is blocking again; -1 when refused or on an error.
int openRegularFile(const char* utf8Path, int flags, mode_t mode = 0666);
// The same for the name `name` of a held folder (reach.h), never through a link at the name:
// a link there fails with ELOOP (O_NOFOLLOW).
int openRegularFileAt(int folder, const char* name, int flags, mode_t mode = 0666);

// Writes every byte to the descriptor (again after an interruption); false on an error.
bool writeAllToFd(int fd, std::string_view bytes);

// Gives the finished file `fromName` of the folder `fromFolder` the free name `toName` in
// `toFolder` where the file system neither makes a second name nor renames without replacing
// (vfat through FUSE): the name is claimed by an empty file made with O_CREAT|O_EXCL|O_NOFOLLOW,
// then the file is renamed over the claim while the name still holds it (its device and inode).
// A reader sees nothing, the empty claim or the whole file; a cut-off leaves at most the empty
// claim, of this user's, at a name that was free. 0 or the error number (EEXIST where the name
// holds anything, or was taken from the claim); on failure the claim goes where it is still the
// claim, and the file stays where it was. The folders are descriptors (O_PATH will do).
int renameOverClaim(int fromFolder, const char* fromName, int toFolder, const char* toName);

// Keeps the error number for lastFileError (files.h) when the kernel's file code fails.
void setLastFileError(int error);

}  // namespace platform
