#include "platform/kernel/folderfill.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/kernel/files.h"
#include "platform/kernel/openfile.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/reach.h"
#include "platform/kernel/uniquefd.h"

namespace platform {

namespace {

// What a name holds: the file a rename over it must still find there.
struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    friend bool operator==(const FileId&, const FileId&) = default;
};

std::optional<FileId> idAt(int folder, const std::string& name) {
    struct stat st {};
    if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
    return FileId{st.st_dev, st.st_ino};
}

std::optional<FileId> idOf(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return std::nullopt;
    return FileId{st.st_dev, st.st_ino};
}

// One shipped file to copy: its name as the source lists it (GBK) and as the folders hold it,
// the name its finished copy has in the folder it was written in, and the cut copy of the
// program's own that the copy replaces at the target, if any.
struct Copy {
    std::string name;
    std::string utf8Name;
    std::string staged;
    std::optional<FileId> cut;
};

// Whether an error says the file system does not offer the call at all.
bool linkNotOffered(int error) { return error == EPERM || error == EOPNOTSUPP || error == ENOSYS; }
bool renameFlagNotOffered(int error) { return error == EINVAL || error == EOPNOTSUPP || error == ENOSYS; }

// The folder at the name in `parent`, opened without following a link (for reading it and
// flushing it), when it is this user's; else an invalid descriptor, with EACCES for anything
// that is not (another user's folder or link) and ENOENT for nothing there.
UniqueFd openOwnFolder(int parent, const std::string& name) {
    UniqueFd folder(::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder) {
        if (errno != ENOENT) errno = EACCES;
        return folder;
    }
    if (!ownedBySelf(folder.get())) {
        errno = EACCES;
        return UniqueFd();
    }
    return folder;
}

// The same after making the folder where there is none.
UniqueFd makeOwnFolder(int parent, const std::string& name) {
    if (::mkdirat(parent, name.c_str(), 0777) != 0 && errno != EEXIST) return UniqueFd();
    return openOwnFolder(parent, name);
}

// Makes every missing folder of the path, each in the folder before it, reached one name at a
// time (reach.h). Whether the folder is there afterwards.
bool makeFolders(const std::string& utf8Path) {
    if (reachFolder(utf8Path)) return true;
    if (errno != ENOENT) return false;
    std::optional<Place> place = reachName(utf8Path);
    if (!place && errno == ENOENT) {
        const std::size_t slash = utf8Path.rfind('/');
        if (slash == std::string::npos || slash == 0 || !makeFolders(utf8Path.substr(0, slash))) return false;
        place = reachName(utf8Path);
    }
    return place && (::mkdirat(place->folder.get(), place->name.c_str(), 0777) == 0 || errno == EEXIST);
}

// Where the target folder stands (its folder held, its name), the folders on the way made.
std::optional<Place> reachTarget(const std::string& utf8Target) {
    std::optional<Place> place = reachName(utf8Target);
    if (place || errno != ENOENT) return place;
    const std::size_t slash = utf8Target.rfind('/');
    if (slash == std::string::npos || !makeFolders(slash == 0 ? "/" : utf8Target.substr(0, slash))) return std::nullopt;
    return reachName(utf8Target);
}

// Whether the file at the name is a copy of `shipped` that a cut-off fill left short: this
// user's regular file holding the shipped file's first bytes and fewer than all of them (none
// at all: the claim of a copy killed before its rename, or one the old road cut).
std::optional<FileId> cutCopy(int target, const std::string& name, std::string_view shipped) {
    UniqueFd file(::openat(target, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (!file || ::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
        static_cast<std::size_t>(st.st_size) >= shipped.size())
        return std::nullopt;
    std::string chunk(64 * 1024, '\0');
    std::size_t at = 0;
    for (;;) {
        const ssize_t n = ::read(file.get(), chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 || at + static_cast<std::size_t>(n) >= shipped.size()) return std::nullopt;
        if (n == 0) break;
        if (shipped.compare(at, static_cast<std::size_t>(n), chunk.data(), static_cast<std::size_t>(n)) != 0)
            return std::nullopt;
        at += static_cast<std::size_t>(n);
    }
    return FileId{st.st_dev, st.st_ino};
}

// Removes what a fill cut off in the target itself left (the staging folder refused): this
// user's regular files in the program's temporary form for a shipped name.
void removeCutTemporaries(int target, const std::vector<FoundEntry>& shipped) {
    std::set<std::string, std::less<>> names;
    for (const FoundEntry& entry : shipped)
        if (const auto utf8Name = systemPath(entry.name)) names.insert(*utf8Name);
    DIR* listing = ::fdopendir(::fcntl(target, F_DUPFD_CLOEXEC, 0));
    if (listing == nullptr) return;
    constexpr std::size_t kRandom = 6;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (!isTemporaryName(name)) continue;
        const std::string_view stoodFor = name.substr(1, name.size() - 1 - kTemporaryMark.size() - kRandom);
        struct stat st {};
        if (names.contains(stoodFor) && ::fstatat(target, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
            ::unlinkat(target, entry->d_name, 0);
    }
    ::closedir(listing);
}

// The shipped files the target lacks, or holds cut short; every one where there is no target.
std::vector<Copy> copiesWanted(std::string_view source, const std::vector<FoundEntry>& shipped, int target) {
    std::vector<Copy> wanted;
    for (const FoundEntry& entry : shipped) {
        const auto utf8Name = systemPath(entry.name);
        if (!utf8Name) continue;
        Copy copy{entry.name, *utf8Name, {}, {}};
        struct stat st {};
        if (target >= 0 && ::fstatat(target, utf8Name->c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            // Only a file shorter than the shipped one is read, to tell a cut copy from the user's.
            if (!S_ISREG(st.st_mode) || st.st_size >= entry.size) continue;
            const auto shipped = readWholeFile(std::string(source) + "\\" + entry.name);
            copy.cut = shipped ? cutCopy(target, *utf8Name, *shipped) : std::nullopt;
            if (!copy.cut) continue;
        }
        wanted.push_back(std::move(copy));
    }
    return wanted;
}

// A fresh file of the program's temporary form (files.h) for `name` in the folder; its name
// goes to `staged`.
UniqueFd makeTemporaryIn(int folder, const std::string& name, std::string& staged) {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        staged = "." + name + std::string(kTemporaryMark);
        for (int i = 0; i < 6; ++i) staged += kLetters[random() % (sizeof(kLetters) - 1)];
        UniqueFd file(::openat(folder, staged.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (file || errno != EEXIST) return file;
    }
    return UniqueFd();
}

// Writes the copies into the folder, by its descriptor: at their own names (a staging folder of
// the program's, just made empty) or at temporary ones (the target itself). The disk is asked
// to start on each copy at once and waited for once all are written (the first wait covers the
// rest). The copies written whole and flushed.
std::vector<Copy> writeCopies(std::string_view source, int folder, const std::vector<Copy>& copies,
                              bool temporaryNames) {
    std::vector<Copy> written;
    std::vector<UniqueFd> files;
    for (Copy copy : copies) {
        const auto bytes = readWholeFile(std::string(source) + "\\" + copy.name);
        if (!bytes) continue;
        copy.staged = copy.utf8Name;
        UniqueFd file = temporaryNames ? makeTemporaryIn(folder, copy.utf8Name, copy.staged)
                                       : UniqueFd(::openat(folder, copy.staged.c_str(),
                                                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (!file) {
            setLastFileError(errno);
            continue;
        }
        if (!writeAllToFd(file.get(), *bytes)) {
            setLastFileError(errno);
            ::unlinkat(folder, copy.staged.c_str(), 0);
            continue;
        }
        ::sync_file_range(file.get(), 0, 0, SYNC_FILE_RANGE_WRITE);
        files.push_back(std::move(file));
        written.push_back(std::move(copy));
    }
    std::vector<Copy> synced;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (::fdatasync(files[i].get()) == 0) {
            synced.push_back(std::move(written[i]));
        } else {
            setLastFileError(errno);
            ::unlinkat(folder, written[i].staged.c_str(), 0);
        }
    }
    return synced;
}

// Gives the finished copy in `from` its name in `to`, replacing nothing but the cut copy it
// stands for, and that only while the name still holds it. Where the file system neither
// renames without replacing nor makes a second name (vfat), the copy itself takes the name over
// a claim (renameOverClaim): no copy is made again. 0 or the error number.
int nameCopy(int from, int to, const Copy& copy) {
    const char* staged = copy.staged.c_str();
    const char* name = copy.utf8Name.c_str();
    if (copy.cut) {
        if (idAt(to, copy.utf8Name) != copy.cut) return EEXIST;
        return ::renameat(from, staged, to, name) == 0 ? 0 : errno;
    }
    if (::renameat2(from, staged, to, name, RENAME_NOREPLACE) == 0) return 0;
    if (!renameFlagNotOffered(errno)) return errno;
    if (::linkat(from, staged, to, name, 0) == 0) {
        ::unlinkat(from, staged, 0);
        return 0;
    }
    if (!linkNotOffered(errno)) return errno;
    return renameOverClaim(from, staged, to, name);
}

// Names each copy (nameCopy) in the target; one that cannot be named goes. The number named.
int nameCopies(int from, int target, const std::vector<Copy>& copies) {
    int named = 0;
    for (const Copy& copy : copies) {
        const int error = nameCopy(from, target, copy);
        if (error == 0) {
            ++named;
            continue;
        }
        // A name that something took meanwhile is no fault of the disk's.
        if (error != EEXIST) setLastFileError(error);
        ::unlinkat(from, copy.staged.c_str(), 0);
    }
    ::fsync(target);
    return named;
}

// Each copy written beside its name in the target folder, flushed, and named there.
int copyOneByOne(std::string_view source, int target, const std::vector<Copy>& copies) {
    return nameCopies(target, target, writeCopies(source, target, copies, true));
}

// Empties and removes the staging folder a cut-off fill left: only files of its own level
// are removed, so a folder holding anything else stays and the call fails. A link, or a
// folder another user made under the name, is not the program's to empty.
bool clearStaging(int parent, const std::string& name) {
    UniqueFd staging = openOwnFolder(parent, name);
    if (!staging) return errno == ENOENT;
    if (DIR* listing = ::fdopendir(::fcntl(staging.get(), F_DUPFD_CLOEXEC, 0))) {
        while (const dirent* entry = ::readdir(listing)) {
            const std::string entryName = entry->d_name;
            struct stat st {};
            if (entryName == "." || entryName == "..") continue;
            if (::fstatat(staging.get(), entryName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(st.st_mode))
                ::unlinkat(staging.get(), entryName.c_str(), 0);
        }
        ::closedir(listing);
    }
    // Removed only while the name still holds the folder emptied.
    return idAt(parent, name) == idOf(staging.get()) && ::unlinkat(parent, name.c_str(), AT_REMOVEDIR) == 0;
}

// After the staging folder took the target's name: the folder at the name is the one written,
// not one put in its place. Some FUSE file systems lose what a renamed folder held: a copy not
// found in it is made again, into the folder held.
int settleRenamedStaging(std::string_view source, int parent, const std::string& name, int staging,
                         const std::vector<Copy>& copies) {
    // The walk holds the folder for lookups only (O_PATH): it is opened again to be flushed.
    const UniqueFd parentToFlush(::openat(parent, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (parentToFlush) ::fsync(parentToFlush.get());
    if (idAt(parent, name) != idOf(staging)) {
        setLastFileError(EACCES);
        return 0;
    }
    std::vector<Copy> lost;
    for (const Copy& copy : copies)
        if (!idAt(staging, copy.utf8Name)) lost.push_back(copy);
    return static_cast<int>(copies.size() - lost.size()) + copyOneByOne(source, staging, lost);
}

}  // namespace

int fillFolder(std::string_view gbkSourceFolder, std::string_view gbkTargetFolder, std::string_view gbkPattern) {
    auto utf8Target = systemPath(gbkTargetFolder);
    while (utf8Target && utf8Target->size() > 1 && utf8Target->back() == '/') utf8Target->pop_back();
    if (!utf8Target || utf8Target->empty() || !isFolder(gbkSourceFolder)) return 0;
    // From here every step is made in a folder held open: a name another user swaps in
    // meanwhile (a data folder others can write) is never written through.
    const std::optional<Place> place = reachTarget(*utf8Target);
    if (!place) {
        if (errno == EACCES) setLastFileError(EACCES);
        return 0;
    }
    const int parent = place->folder.get();
    UniqueFd target = openOwnFolder(parent, place->name);
    if (!target && errno != ENOENT) {
        // Another user's link or folder is not written into, nor is a file a folder.
        struct stat st {};
        const bool file = ::fstatat(parent, place->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
        setLastFileError(file ? ENOTDIR : EACCES);
        return 0;
    }
    const std::vector<FoundEntry> shipped = findEntries(gbkSourceFolder, gbkPattern);
    if (target) removeCutTemporaries(target.get(), shipped);
    const std::vector<Copy> wanted = copiesWanted(gbkSourceFolder, shipped, target ? target.get() : -1);
    const std::string stagingName = place->name + std::string(kFillStagingSuffix);
    if (wanted.empty() && target) {
        // A fill cut off after its last copy took its name left its staging folder.
        clearStaging(parent, stagingName);
        return 0;
    }
    const UniqueFd staging = clearStaging(parent, stagingName) ? makeOwnFolder(parent, stagingName) : UniqueFd();
    if (!staging) {
        if (!target) target = makeOwnFolder(parent, place->name);
        if (!target) {
            setLastFileError(errno);
            return 0;
        }
        return copyOneByOne(gbkSourceFolder, target.get(), wanted);
    }
    const std::vector<Copy> copies = writeCopies(gbkSourceFolder, staging.get(), wanted, false);
    ::fsync(staging.get());
    int copied = 0;
    // A target that did not exist takes the staging folder's place in one rename, where the
    // file system renames without replacing; elsewhere (vfat, which loses what a renamed
    // folder held besides) the target is made and each copy moves into it.
    if (!target && ::renameat2(parent, stagingName.c_str(), parent, place->name.c_str(), RENAME_NOREPLACE) == 0)
        return settleRenamedStaging(gbkSourceFolder, parent, place->name, staging.get(), copies);
    if (!target) target = makeOwnFolder(parent, place->name);
    if (target) {
        copied = nameCopies(staging.get(), target.get(), copies);
    } else {
        setLastFileError(errno);
    }
    clearStaging(parent, stagingName);
    return copied;
}

}  // namespace platform
