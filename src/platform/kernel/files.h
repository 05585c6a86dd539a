// Files and folders by GBK path ("\" and "/" alike). Every function answers failure by
// its result; none throws. A name that has no UTF-8 form cannot reach the file system,
// and a system name with no GBK form is skipped by listings.
//
// The link rule: every function that looks at, changes, makes or removes a name, and
// readOwnFile, reaches it by reach.h (the folder it stands in walked to a part at a time and
// held, this user's links followed, another user's never: EACCES) and then acts in the held
// folder, never by the path again, so that a link another user puts at a name on the way
// between a look and a use leads nowhere. A path under a held root (the data folder) starts
// at the folder held. readWholeFile, for the program's shipped files and the files a user
// picks, and the source of copyFile follow links as the kernel does.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/filestamp.h"
#include "platform/kernel/reach.h"
#include "platform/kernel/uniquefd.h"

namespace platform {

// PathFileExistsA: a file or a folder is there. Looked at by the link rule: another user's
// link at the name is something there, but no file or folder of the user's, and no size.
bool pathExists(std::string_view gbkPath);
bool isFolder(std::string_view gbkPath);
bool isRegularFile(std::string_view gbkPath);

// CreateDirectoryA: one level; false when it already exists or its parent is missing.
bool createFolder(std::string_view gbkPath);
// Every missing level, each made in the folder held before it; true when the folder exists
// afterwards. Another user's link on the way ends it (false).
bool createFolders(std::string_view gbkPath);
// An empty folder.
bool removeFolder(std::string_view gbkPath);

// GetLastError for the whole-file functions: the system's error number (errno) of the last
// readWholeFile, writeWholeFile or FileReplacement step of this thread that failed, 0 after
// a writeWholeFile or commit that succeeded. A read-only file that a write refused gives
// EACCES; a path that names no file the system can take (no UTF-8 form) gives EINVAL.
int lastFileError();

// Whether the file is one the user made read-only (chmod a-w, the Windows attribute a copy
// brought along, an access control list, chattr +i): a regular file the system does not let
// the process write, or, for a process of the super-user, who could write it anyway, one
// whose owner's write bit is clear. A file on a file system mounted read-only is not one. A
// write never replaces such a file, although the rename that replaces a file needs only its
// folder to be writable.
bool isReadOnlyFile(std::string_view gbkPath);

// The whole file; nothing when it cannot be opened or read, or is not a regular file (a
// FIFO or device is refused, never waited on). With `stamp`, the stamp of what was read,
// taken after the read through its descriptor (nothing when nothing was read).
std::optional<std::string> readWholeFile(std::string_view gbkPath);
std::optional<std::string> readWholeFile(std::string_view gbkPath, std::optional<FileStamp>& stamp);
// The whole file as readWholeFile reads it, where the name is this user's own: through this
// user's links to the file they lead to, but never through a link another user owns, at the
// name or on the way (EACCES), nor through one put there while the name was reached. The
// files of a data folder others can write are read so. With `mode`, the mode of the file read.
std::optional<std::string> readOwnFile(std::string_view gbkPath, std::optional<FileStamp>* stamp = nullptr,
                                       unsigned* mode = nullptr);
// Replaces the file as a whole: written to a temporary name in the same folder, flushed,
// then renamed over the target, so that no exit or crash leaves it half written. Through a
// symbolic link of this user's the file it leads to is replaced and the link kept; a link
// another user owns is never followed (isForeignLink: EACCES, as the kernel refuses such a
// link in a shared folder), and it, a dangling link, a folder, a FIFO, a device or a
// read-only file (isReadOnlyFile) fails and is left as it is. A write that fails part way
// (a full disk) leaves the old file whole and takes its temporary file away.
bool writeWholeFile(std::string_view gbkPath, std::string_view bytes);
// Makes a file that was not there, whole or not at all, with the mode given (a new file's
// usual mode when none): a name that holds anything, a link (dangling or not) included,
// fails with EEXIST and is neither replaced nor followed. On a file system that makes no
// second names (link(2): vfat, exFAT, many network and FUSE mounts) the finished file takes
// the name by a rename that replaces nothing, and where that is not offered either, by a rename
// over an empty file that claimed the name (renameOverClaim, openfile.h): a reader sees nothing,
// the empty claim or the whole file, never a part of it.
bool writeNewFile(std::string_view gbkPath, std::string_view bytes, std::optional<unsigned> mode = std::nullopt);

// Whether a write of the path would have to follow a link that another user owns: the
// name, a folder on the way, or a link of this user's that one of them leads to, is such a
// link (the walk's EACCES).
bool isForeignLink(std::string_view gbkPath);
// The same, with `beforeRename` called once the bytes are flushed, just before the rename
// (FileReplacement::commit).
bool writeWholeFile(std::string_view gbkPath, std::string_view bytes, const std::function<bool()>& beforeRename);

// Tests: makes the replacement of a file fail as the system would, with the error number
// the function gives for the file's system path (0 lets it go on), as a disk that is full
// fails it: after the bytes are written, before the rename. nullptr ends it.
void setFileCommitFailureForTesting(std::function<int(const std::string& systemPath)> failure);
// Tests: makes link(2) fail with `linkError` and the rename that replaces nothing with
// `noReplaceError`, as a file system that offers neither fails them (vfat: EPERM; many FUSE
// mounts: EINVAL); 0 gives each back to the system.
void setFileNamingRefusalForTesting(int linkError, int noReplaceError);
// Tests: called with the target's system path as a replacement is about to be renamed to it
// (before the caller's beforeRename), so that a test can write the file as another program
// would at that moment. nullptr ends it.
void setBeforeRenameForTesting(std::function<void(const std::string& systemPath)> hook);

std::optional<std::int64_t> fileSize(std::string_view gbkPath);

// A file written in pieces that takes its path only when whole: the pieces go to a fresh
// temporary file beside it, named in the program's own temporary form (below), and
// commit() flushes it and renames it to the path. Both are made in the folder begin reached
// and held, whatever is put at its name or on its way meanwhile. Dropped without a commit, or
// after a failed one, the temporary file goes. The path rules are writeWholeFile's; the new
// file keeps the mode of the one it replaces, or takes the one given.
class FileReplacement {
public:
    static std::optional<FileReplacement> begin(std::string_view gbkPath, std::optional<unsigned> mode = std::nullopt);
    // A file that takes a free name only (writeNewFile's rules): its commit fails on a name
    // that holds anything.
    static std::optional<FileReplacement> create(std::string_view gbkPath, std::optional<unsigned> mode = std::nullopt);
    FileReplacement(FileReplacement&& other) noexcept;
    FileReplacement& operator=(FileReplacement&&) = delete;
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;
    ~FileReplacement();

    // The file it replaces, read where begin found it (a link put there since is not
    // followed: EACCES); nothing when there was none or it cannot be read. Whether there was
    // one, and its mode. With `stamp` and `mode`, those of what was read.
    std::optional<std::string> readReplaced(std::optional<FileStamp>* stamp = nullptr, unsigned* mode = nullptr) const;
    // Whatever file stands now where the rename will put this one (one that came there since
    // begin as well), read the same way; nothing (ENOENT) when there is none.
    std::optional<std::string> readTarget(std::optional<FileStamp>* stamp = nullptr, unsigned* mode = nullptr) const;
    bool replacesFile() const { return replaces_; }
    unsigned replacedMode() const { return replacedMode_; }

    bool write(std::string_view bytes);
    // True when the whole file now has the path. With keepExisting a file that appeared at
    // the path meanwhile is left alone and the commit fails. `beforeRename`, when given, is
    // called once the bytes are flushed, just before the file takes the path: false leaves
    // the path as it is and fails the commit with the error it left (lastFileError), EBUSY
    // when none.
    bool commit(bool keepExisting = false, const std::function<bool()>& beforeRename = {});

private:
    FileReplacement(std::string target, Place place, std::string temp, UniqueFd file, unsigned mode);
    // With a fresh temporary file beside the name, in the folder held.
    static std::optional<FileReplacement> beside(const std::string& path, Place place, unsigned mode);
    void discard();

    std::string target_;  // the system path given (the tests' seams name it)
    // The folder the file is replaced in, held from begin to the rename (reach.h), and the
    // names of the file and of its temporary there.
    UniqueFd folder_;
    std::string name_, temp_;
    UniqueFd file_;  // the temporary file, open until the commit
    unsigned mode_ = 0;
    unsigned replacedMode_ = 0;
    int error_ = 0;  // the first write's failure
    bool failed_ = false;
    bool replaces_ = false;
    bool newOnly_ = false;
};

// ---- The program's temporary files --------------------------------------------------
// Every temporary file the program makes is named "." + the name of the file it stands
// for + kTemporaryMark + six letters or digits: hidden, and a form no person types for a
// copy of their own, so that a clean-up can never take "x.dll.backup" or "x.dll.201224"
// for one of the program's leftovers.
inline constexpr std::string_view kTemporaryMark = ".sxtmp-";

// Whether a file name (no folder) has the program's temporary form; with a name, whether it
// is a temporary file of that very name.
bool isTemporaryName(std::string_view entry, std::optional<std::string_view> of = std::nullopt);

// Moves the file to a fresh temporary name of the program's form beside it (see above), so
// that a clean-up takes it should the program be cut off before it is done with it. The
// new path (GBK), or nothing with the file left as it was.
std::optional<std::string> setAsideAsTemporary(std::string_view gbkPath);

// Removes what an interrupted replacement of the file left beside it: regular files of this
// user named in the program's temporary form for exactly the file's name. Nothing else,
// never a link or a folder; listed and removed in the folder reached by the link rule and
// held. The number of files removed.
int removeLeftoverTemporaries(std::string_view gbkPath);
// The same for every file of the folder: each regular file of this user there whose name has
// the program's temporary form, whatever file it stood for.
int removeLeftoverTemporariesIn(std::string_view gbkFolder);

// MoveFileA: fails when the target exists, and never replaces a file that takes the name
// meanwhile where the file system can tell (a rename that replaces nothing, else a second
// name). Works across file systems (copy + delete).
bool moveFile(std::string_view fromPath, std::string_view toPath);
// CopyFileA: with failIfExists an existing target is left alone and the call fails;
// otherwise the target is replaced atomically (writeWholeFile's rules). The copy takes the
// mode of the file it copies.
bool copyFile(std::string_view fromPath, std::string_view toPath, bool failIfExists);
// DeleteFileA: files only.
bool deleteFile(std::string_view gbkPath);

// One entry found by a listing: the name in GBK as the file system holds it.
struct FoundEntry {
    std::string name;
    bool folder = false;
    std::int64_t size = 0;
};

enum class FindWhat { FilesOnly, FoldersOnly, Both };

// FindFirstFileA/FindNextFileA over a folder: every entry whose whole name matches the
// wildcard pattern ("*" any run, "?" one character; ASCII letters match case-insensitively;
// "*.*" and "*" match everything), in the order the file system gives them. "." and ".."
// are never listed. Unlike the Windows search, no short-name alias takes part, so "*.mp3"
// never yields "x.mp3a", and FindWhat::FilesOnly keeps folders named "*.mp3" out.
std::vector<FoundEntry> findEntries(std::string_view gbkFolder, std::string_view gbkPattern,
                                    FindWhat what = FindWhat::FilesOnly);

// The wildcard rule of findEntries, on GBK names (a double-byte character is one "?").
bool matchesWildcard(std::string_view gbkName, std::string_view gbkPattern);

// ---- Replacing a program in place ----------------------------------------------------
// rename(2): the file takes the target's name in one step, replacing it (same file
// system only); false on failure, with both files as they were.
bool renameOver(std::string_view fromPath, std::string_view toPath);
// A second name for an existing file (a hard link); where the file system makes none, a
// copy at the name (copyFile's failIfExists rules). False when the name is taken.
bool linkFile(std::string_view existingPath, std::string_view secondPath);
// Gives the file's owner the right to run it (and keeps the other rights).
bool makeOwnerExecutable(std::string_view gbkPath);

}  // namespace platform
