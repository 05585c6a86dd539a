#include "platform/kernel/folderfill.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "platform/kernel/files.h"
#include "platform/kernel/folders.h"
#include "platform/kernel/openfile.h"
#include "platform/kernel/paths.h"

namespace platform {

namespace {

struct OwnedFd {
    int fd = -1;
    explicit OwnedFd(int f) : fd(f) {}
    OwnedFd(OwnedFd&& other) noexcept : fd(other.fd) { other.fd = -1; }
    OwnedFd(const OwnedFd&) = delete;
    OwnedFd& operator=(const OwnedFd&) = delete;
    OwnedFd& operator=(OwnedFd&&) = delete;
    ~OwnedFd() {
        if (fd >= 0) ::close(fd);
    }
};

bool syncFolder(const std::string& utf8Folder) {
    OwnedFd folder(::open(utf8Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return folder.fd >= 0 && ::fsync(folder.fd) == 0;
}

// Empties and removes the staging folder a cut-off fill left: only files of its own level
// are removed, so a folder holding anything else stays and the call fails.
bool clearStaging(const std::string& utf8Staging) {
    struct stat st {};
    if (::lstat(utf8Staging.c_str(), &st) != 0) return errno == ENOENT;
    // A link, or a folder another user made under the name, is not the program's to empty.
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return false;
    if (DIR* listing = ::opendir(utf8Staging.c_str())) {
        while (const dirent* entry = ::readdir(listing)) {
            const std::string name = entry->d_name;
            if (name == "." || name == "..") continue;
            const std::string path = utf8Staging + "/" + name;
            if (::lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) ::unlink(path.c_str());
        }
        ::closedir(listing);
    }
    return ::rmdir(utf8Staging.c_str()) == 0;
}

bool entryExists(const std::string& utf8Path) {
    struct stat st {};
    return ::lstat(utf8Path.c_str(), &st) == 0;
}

// Each missing file copied safely on its own (written, flushed and given its name where the
// name is free), with a new file's mode as the staged copies get.
int copyOneByOne(std::string_view source, std::string_view target, const std::vector<std::string>& names) {
    int copied = 0;
    for (const std::string& name : names) {
        const auto bytes = readWholeFile(std::string(source) + "\\" + name);
        if (bytes && writeNewFile(std::string(target) + "\\" + name, *bytes)) ++copied;
    }
    return copied;
}

// Writes the copies into the staging folder, by its descriptor: a name put in its place
// meanwhile (in a folder others can write) is never written through. The disk is asked to
// start on each copy at once and waited for once all are written (the first wait covers the
// rest). The names written.
std::vector<std::string> writeCopies(std::string_view source, int stagingFd, const std::vector<std::string>& names) {
    std::vector<std::string> written;
    std::vector<OwnedFd> files;
    for (const std::string& name : names) {
        const auto bytes = readWholeFile(std::string(source) + "\\" + name);
        const auto utf8Name = systemPath(name);
        if (!bytes || !utf8Name) continue;
        OwnedFd file(::openat(stagingFd, utf8Name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (file.fd < 0) {
            setLastFileError(errno);
            continue;
        }
        if (!writeAllToFd(file.fd, *bytes)) {
            setLastFileError(errno);
            ::unlinkat(stagingFd, utf8Name->c_str(), 0);
            continue;
        }
        ::sync_file_range(file.fd, 0, 0, SYNC_FILE_RANGE_WRITE);
        files.push_back(std::move(file));
        written.push_back(name);
    }
    std::vector<std::string> synced;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (::fdatasync(files[i].fd) == 0) {
            synced.push_back(written[i]);
        } else {
            setLastFileError(errno);
        }
    }
    return synced;
}

// The staging folder just made, opened without following a link, when it is this user's.
OwnedFd openOwnStaging(const std::string& utf8Staging) {
    OwnedFd folder(::open(utf8Staging.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (folder.fd >= 0 && (::fstat(folder.fd, &st) != 0 || st.st_uid != ::geteuid())) return OwnedFd(-1);
    return folder;
}

bool sameFolder(int fd, const std::string& utf8Path) {
    struct stat held {}, atPath {};
    return ::fstat(fd, &held) == 0 && ::lstat(utf8Path.c_str(), &atPath) == 0 && held.st_dev == atPath.st_dev &&
           held.st_ino == atPath.st_ino;
}

// Whether a rename failed because the file system offers no rename that replaces nothing.
bool noReplaceNotOffered(int error) { return error == EINVAL || error == EOPNOTSUPP || error == ENOSYS; }

}  // namespace

int fillFolder(std::string_view gbkSourceFolder, std::string_view gbkTargetFolder, std::string_view gbkPattern) {
    auto target = systemPath(gbkTargetFolder);
    while (target && target->size() > 1 && target->back() == '/') target->pop_back();
    if (!target || target->empty() || !isFolder(gbkSourceFolder)) return 0;
    // Another user's link or folder where the program makes its own is never written into;
    // asked again after each step that may have found the name taken.
    const auto refused = [&] {
        if (!isForeignFolder(gbkTargetFolder)) return false;
        setLastFileError(EACCES);
        return true;
    };
    if (refused()) return 0;
    const bool targetThere = isFolder(gbkTargetFolder);
    std::vector<std::string> missing;
    for (const FoundEntry& entry : findEntries(gbkSourceFolder, gbkPattern)) {
        const auto utf8Name = systemPath(entry.name);
        if (utf8Name && !entryExists(*target + "/" + *utf8Name)) missing.push_back(entry.name);
    }
    if (missing.empty() && targetThere) return 0;
    const std::size_t slash = target->rfind('/');
    const std::string above = slash == std::string::npos ? "." : slash == 0 ? "/" : target->substr(0, slash);
    const std::string staging = *target + std::string(kFillStagingSuffix);
    if (!targetThere) createFolders(parentFolder(withoutTrailingSeparators(gbkTargetFolder)));
    const OwnedFd stagingFd = clearStaging(staging) && ::mkdir(staging.c_str(), 0777) == 0 ? openOwnStaging(staging)
                                                                                           : OwnedFd(-1);
    if (stagingFd.fd < 0) {
        if ((!targetThere && !createFolders(gbkTargetFolder)) || refused()) return 0;
        return copyOneByOne(gbkSourceFolder, gbkTargetFolder, missing);
    }
    const std::vector<std::string> copies = writeCopies(gbkSourceFolder, stagingFd.fd, missing);
    ::fsync(stagingFd.fd);
    if (!targetThere && ::rename(staging.c_str(), target->c_str()) == 0) {
        syncFolder(above);
        // The folder that took the name is the one written, not one put in its place.
        if (!sameFolder(stagingFd.fd, *target)) {
            setLastFileError(EACCES);
            return 0;
        }
        // Some FUSE file systems lose what a renamed folder held: a copy not found under the
        // new name is made again on its own.
        std::vector<std::string> lost;
        for (const std::string& name : copies)
            if (!entryExists(*target + "/" + *systemPath(name))) lost.push_back(name);
        return static_cast<int>(copies.size() - lost.size()) + copyOneByOne(gbkSourceFolder, gbkTargetFolder, lost);
    }
    int copied = 0;
    std::vector<std::string> unmoved;
    // Each copy moves into the folder held open from here on: one put at its name meanwhile
    // gets none of them.
    const std::optional<HeldFolder> held =
        (targetThere || createFolders(gbkTargetFolder)) && !refused() ? HeldFolder::open(gbkTargetFolder) : std::nullopt;
    struct stat heldStat {};
    if (held && (::fstat(held->fd(), &heldStat) != 0 || heldStat.st_uid != ::geteuid())) {
        setLastFileError(EACCES);
    } else if (held) {
        for (const std::string& name : copies) {
            const std::string utf8Name = *systemPath(name);
            if (::renameat2(stagingFd.fd, utf8Name.c_str(), held->fd(), utf8Name.c_str(), RENAME_NOREPLACE) == 0) {
                ++copied;
            } else if (noReplaceNotOffered(errno)) {
                unmoved.push_back(name);
            }
        }
        syncFolder(systemPath(held->path()).value_or(*target));
        // A file system without such a rename takes each copy the safe way on its own.
        if (!unmoved.empty()) copied += copyOneByOne(gbkSourceFolder, held->path(), unmoved);
    }
    clearStaging(staging);
    return copied;
}

}  // namespace platform
