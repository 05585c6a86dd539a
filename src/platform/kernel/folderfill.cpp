#include "platform/kernel/folderfill.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/kernel/files.h"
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
    if (!S_ISDIR(st.st_mode)) return false;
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

// Writes the copies into the staging folder; the disk is asked to start on each at once and
// waited for once all are written (the first wait covers the rest). The names written.
std::vector<std::string> writeCopies(std::string_view source, const std::string& utf8Staging,
                                     const std::vector<std::string>& names) {
    std::vector<std::string> written;
    std::vector<OwnedFd> files;
    for (const std::string& name : names) {
        const auto bytes = readWholeFile(std::string(source) + "\\" + name);
        const auto utf8Name = systemPath(name);
        if (!bytes || !utf8Name) continue;
        const std::string path = utf8Staging + "/" + *utf8Name;
        OwnedFd file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (file.fd < 0) {
            setLastFileError(errno);
            continue;
        }
        if (!writeAllToFd(file.fd, *bytes)) {
            setLastFileError(errno);
            ::unlink(path.c_str());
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

}  // namespace

int fillFolder(std::string_view gbkSourceFolder, std::string_view gbkTargetFolder, std::string_view gbkPattern) {
    auto target = systemPath(gbkTargetFolder);
    while (target && target->size() > 1 && target->back() == '/') target->pop_back();
    if (!target || target->empty() || !isFolder(gbkSourceFolder)) return 0;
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
    if (!targetThere) {
        std::string_view folder = gbkTargetFolder;
        while (!folder.empty() && endsWithSeparator(folder)) folder.remove_suffix(1);
        createFolders(parentFolder(folder));
    }
    if (!clearStaging(staging) || ::mkdir(staging.c_str(), 0777) != 0) {
        if (!targetThere && !createFolders(gbkTargetFolder)) return 0;
        return copyOneByOne(gbkSourceFolder, gbkTargetFolder, missing);
    }
    const std::vector<std::string> copies = writeCopies(gbkSourceFolder, staging, missing);
    syncFolder(staging);
    if (!targetThere && ::rename(staging.c_str(), target->c_str()) == 0) {
        syncFolder(above);
        return static_cast<int>(copies.size());
    }
    int copied = 0;
    if (targetThere || createFolders(gbkTargetFolder)) {
        for (const std::string& name : copies) {
            const std::string utf8Name = *systemPath(name);
            const std::string from = staging + "/" + utf8Name;
            const std::string to = *target + "/" + utf8Name;
            if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) ++copied;
        }
        syncFolder(*target);
    }
    clearStaging(staging);
    return copied;
}

}  // namespace platform
