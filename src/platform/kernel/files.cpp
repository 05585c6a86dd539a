#include "platform/kernel/files.h"

#include "platform/kernel/codepage.h"
#include "platform/kernel/openfile.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/uniquefd.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <utility>

namespace platform {

namespace {

thread_local int tLastFileError = 0;

// Returns false, with the error kept for lastFileError.
bool failWith(int error) {
    tLastFileError = error != 0 ? error : EIO;
    return false;
}

// The tests' seams of a replacement.
struct CommitSeams {
    std::mutex mutex;
    std::function<int(const std::string&)> failure;
    std::function<void(const std::string&)> beforeRename;
};

CommitSeams& commitSeams() {
    static CommitSeams seams;
    return seams;
}

int injectedCommitFailure(const std::string& path) {
    CommitSeams& seams = commitSeams();
    std::lock_guard lock(seams.mutex);
    return seams.failure ? seams.failure(path) : 0;
}

// Called without the seams' lock: the hook may write files itself.
void runBeforeRenameSeam(const std::string& path) {
    std::function<void(const std::string&)> hook;
    {
        CommitSeams& seams = commitSeams();
        std::lock_guard lock(seams.mutex);
        hook = seams.beforeRename;
    }
    if (hook) hook(path);
}

// Whether the process may not write the regular file at the system path (see
// isReadOnlyFile). The kernel answers for the process's own rights, access control lists and
// the immutable attribute included; a file system mounted read-only is no choice of the
// user's and fails the write with its own reason. The super-user, whom the kernel lets write
// nearly anything, goes by the owner's write bit as well.
bool refusesWriting(const char* path, const struct stat& st) {
    if (::faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) != 0) return errno == EACCES || errno == EPERM;
    return ::geteuid() == 0 && (st.st_mode & S_IWUSR) == 0;
}

struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int release() {
        const int f = fd;
        fd = -1;
        return f;
    }
};

bool statPath(std::string_view gbkPath, struct stat& st) {
    const auto path = systemPath(gbkPath);
    return path && !path->empty() && ::stat(path->c_str(), &st) == 0;
}

std::optional<std::string> readAll(int fd) {
    std::string out;
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        out.append(chunk, static_cast<std::size_t>(n));
    }
    return out;
}

// The folder and the name of a system path ("." for a bare name).
std::pair<std::string, std::string> splitPath(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// A fresh temporary file of the program's form beside the path, its descriptor (-1 when
// none could be made); temp gets its path.
int makeTemporaryBeside(const std::string& path, std::string& temp) {
    const auto [folder, name] = splitPath(path);
    temp = folder + "/." + name + std::string(kTemporaryMark) + "XXXXXX";
    return ::mkstemp(temp.data());
}

// Removes the regular files of this user in the folder that have the temporary form (of
// that one name when given).
int removeTemporariesIn(const std::string& folder, std::optional<std::string_view> of) {
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir) return 0;
    const uid_t self = ::geteuid();
    int removed = 0;
    while (const dirent* entry = ::readdir(dir.get())) {
        if (!isTemporaryName(entry->d_name, of)) continue;
        struct stat st {};
        if (::fstatat(::dirfd(dir.get()), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != self)
            continue;
        if (::unlinkat(::dirfd(dir.get()), entry->d_name, 0) == 0) ++removed;
    }
    return removed;
}

// Flushes the folder that holds path: a rename lives in the folder, and flushing it makes
// the new file survive a power cut as well as a crash. The file itself is complete either
// way, so a folder that cannot be flushed fails nothing.
void flushFolderOf(const std::string& path) {
    Fd folderFd(::open(splitPath(path).first.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folderFd.fd >= 0) ::fsync(folderFd.fd);
}

// The mode a new file gets (0666 less the umask). The umask is read from /proc rather than
// by setting it, which would briefly change it for every other thread.
mode_t defaultFileMode() {
    mode_t mask = 022;
    if (FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        while (std::fgets(line, sizeof line, status) != nullptr) {
            unsigned value = 0;
            if (std::sscanf(line, "Umask: %o", &value) == 1) {
                mask = static_cast<mode_t>(value);
                break;
            }
        }
        std::fclose(status);
    }
    return static_cast<mode_t>(0666 & ~mask);
}

// The system form of a path given to a whole-file function; nothing (EINVAL) when it has none.
std::optional<std::string> givenPath(std::string_view gbkPath) {
    auto path = systemPath(gbkPath);
    if (path && !path->empty()) return path;
    failWith(EINVAL);
    return std::nullopt;
}

// How many links a write follows at most, as the kernel's own limit for a path.
constexpr int kMostLinkHops = 40;

// The whole regular file at a system path, opened with the flags given besides; nothing,
// with the reason kept, when it cannot be read. With `mode`, the mode of what was read.
std::optional<std::string> readFileAt(const std::string& path, int flags, std::optional<FileStamp>* stamp = nullptr,
                                      unsigned* mode = nullptr) {
    Fd file(openRegularFile(path.c_str(), O_RDONLY | O_CLOEXEC | flags));
    if (file.fd < 0) {
        failWith(errno);
        return std::nullopt;
    }
    auto bytes = readAll(file.fd);
    if (!bytes) failWith(errno);
    // Taken after the read: a write in place while it read gives another one.
    if (const auto taken = stamp && bytes ? fileStampOf(file.fd) : std::nullopt) *stamp = taken;
    struct stat st {};
    if (mode && bytes && ::fstat(file.fd, &st) == 0) *mode = st.st_mode & 07777;
    return bytes;
}

// The file at a system path, never through a link there: one put at the name after the
// caller looked counts as another user's (EACCES), as far as a reader can tell.
std::optional<std::string> readWithoutLink(const std::string& path, std::optional<FileStamp>* stamp, unsigned* mode) {
    auto bytes = readFileAt(path, O_NOFOLLOW, stamp, mode);
    if (!bytes && tLastFileError == ELOOP) failWith(EACCES);
    return bytes;
}

}  // namespace

std::optional<std::string> ownLinkTarget(const std::string& path) {
    std::string at = path;
    const uid_t self = ::geteuid();
    for (int hops = 0; hops < kMostLinkHops; ++hops) {
        struct stat st {};
        if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
        // Another user's link stands where this user's file did: whoever can write a shared
        // folder could aim it at any file of this user's.
        if (st.st_uid != self) {
            failWith(EACCES);
            return std::nullopt;
        }
        std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
        const ssize_t length = ::readlink(at.c_str(), target.data(), target.size());
        if (length < 0 || static_cast<std::size_t>(length) >= target.size()) {
            failWith(length < 0 ? errno : ENAMETOOLONG);
            return std::nullopt;
        }
        target.resize(static_cast<std::size_t>(length));
        at = target.starts_with('/') ? target : splitPath(at).first + "/" + target;
    }
    failWith(ELOOP);
    return std::nullopt;
}

bool writeAllToFd(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

int openRegularFile(const char* utf8Path, int flags, mode_t mode) {
    struct stat st {};
    // Refused before opening where possible: opening some devices has effects of its own.
    if (::stat(utf8Path, &st) == 0 && !S_ISREG(st.st_mode)) return -1;
    const int fd = ::open(utf8Path, flags | O_NONBLOCK | O_NOCTTY, mode);
    if (fd < 0) return -1;
    const int status = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || status < 0 ||
        ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool pathExists(std::string_view gbkPath) {
    struct stat st {};
    return statPath(gbkPath, st);
}

bool isFolder(std::string_view gbkPath) {
    struct stat st {};
    return statPath(gbkPath, st) && S_ISDIR(st.st_mode);
}

bool isRegularFile(std::string_view gbkPath) {
    struct stat st {};
    return statPath(gbkPath, st) && S_ISREG(st.st_mode);
}

bool createFolder(std::string_view gbkPath) {
    const auto path = systemPath(gbkPath);
    return path && !path->empty() && ::mkdir(path->c_str(), 0777) == 0;
}

bool createFolders(std::string_view gbkPath) {
    const auto path = systemPath(gbkPath);
    if (!path || path->empty()) return false;
    std::string partial;
    std::size_t pos = 0;
    while (pos <= path->size()) {
        std::size_t next = path->find('/', pos);
        if (next == std::string::npos) next = path->size();
        partial = path->substr(0, next);
        if (!partial.empty()) ::mkdir(partial.c_str(), 0777);
        pos = next + 1;
    }
    struct stat st {};
    return ::stat(path->c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool removeFolder(std::string_view gbkPath) {
    const auto path = systemPath(gbkPath);
    return path && !path->empty() && ::rmdir(path->c_str()) == 0;
}

int lastFileError() { return tLastFileError; }

void setLastFileError(int error) { failWith(error); }

void setFileCommitFailureForTesting(std::function<int(const std::string& systemPath)> failure) {
    CommitSeams& seams = commitSeams();
    std::lock_guard lock(seams.mutex);
    seams.failure = std::move(failure);
}

void setBeforeRenameForTesting(std::function<void(const std::string& systemPath)> hook) {
    CommitSeams& seams = commitSeams();
    std::lock_guard lock(seams.mutex);
    seams.beforeRename = std::move(hook);
}

bool isReadOnlyFile(std::string_view gbkPath) {
    const auto path = systemPath(gbkPath);
    struct stat st {};
    return path && !path->empty() && ::stat(path->c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           refusesWriting(path->c_str(), st);
}

std::optional<std::string> readWholeFile(std::string_view gbkPath) {
    const auto path = givenPath(gbkPath);
    return path ? readFileAt(*path, 0) : std::nullopt;
}

std::optional<std::string> readWholeFile(std::string_view gbkPath, std::optional<FileStamp>& stamp) {
    stamp.reset();
    const auto path = givenPath(gbkPath);
    return path ? readFileAt(*path, 0, &stamp) : std::nullopt;
}

std::optional<std::string> readOwnFile(std::string_view gbkPath, std::optional<FileStamp>* stamp, unsigned* mode) {
    if (stamp) stamp->reset();
    const auto given = givenPath(gbkPath);
    const auto path = given ? ownLinkTarget(*given) : std::nullopt;
    return path ? readWithoutLink(*path, stamp, mode) : std::nullopt;
}

bool writeWholeFile(std::string_view gbkPath, std::string_view bytes) { return writeWholeFile(gbkPath, bytes, {}); }

bool writeWholeFile(std::string_view gbkPath, std::string_view bytes, const std::function<bool()>& beforeRename) {
    std::optional<FileReplacement> file = FileReplacement::begin(gbkPath);
    return file && file->write(bytes) && file->commit(false, beforeRename);
}

bool writeNewFile(std::string_view gbkPath, std::string_view bytes, std::optional<unsigned> mode) {
    std::optional<FileReplacement> file = FileReplacement::create(gbkPath, mode);
    return file && file->write(bytes) && file->commit();
}

bool isForeignLink(std::string_view gbkPath) {
    const auto path = systemPath(gbkPath);
    if (!path || path->empty()) return false;
    const int kept = tLastFileError;
    const bool foreign = !ownLinkTarget(*path) && tLastFileError == EACCES;
    tLastFileError = kept;
    return foreign;
}

std::optional<FileReplacement> FileReplacement::begin(std::string_view gbkPath, std::optional<unsigned> mode) {
    const auto given = givenPath(gbkPath);
    if (!given) return std::nullopt;
    // Through this user's links the file they lead to is replaced; another user's link is
    // not followed, and a dangling link is an error and stays as it is.
    const auto path = ownLinkTarget(*given);
    if (!path) return std::nullopt;
    struct stat st {};
    const bool exists = ::stat(path->c_str(), &st) == 0;
    if (!exists && *path != *given) {
        failWith(ENOENT);
        return std::nullopt;
    }
    // Only a regular file is replaced: never a folder, and never a FIFO or device node.
    if (exists && !S_ISREG(st.st_mode)) {
        failWith(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
        return std::nullopt;
    }
    // The rename would replace a read-only file as well: its folder is what it changes.
    if (exists && refusesWriting(path->c_str(), st)) {
        failWith(EACCES);
        return std::nullopt;
    }
    std::optional<FileReplacement> file = beside(*path, mode.value_or(exists ? (st.st_mode & 07777) : defaultFileMode()));
    if (file) {
        file->replaces_ = exists;
        file->replacedMode_ = exists ? (st.st_mode & 07777) : 0;
    }
    return file;
}

std::optional<FileReplacement> FileReplacement::create(std::string_view gbkPath, std::optional<unsigned> mode) {
    const auto path = givenPath(gbkPath);
    std::optional<FileReplacement> file = path ? beside(*path, mode.value_or(defaultFileMode())) : std::nullopt;
    if (file) file->newOnly_ = true;
    return file;
}

std::optional<FileReplacement> FileReplacement::beside(const std::string& path, unsigned mode) {
    std::string temp;
    const int fd = makeTemporaryBeside(path, temp);
    if (fd < 0) {
        failWith(errno);
        return std::nullopt;
    }
    return FileReplacement(path, std::move(temp), fd, mode);
}

std::optional<std::string> FileReplacement::readReplaced(std::optional<FileStamp>* stamp, unsigned* mode) const {
    if (!replaces_) return std::nullopt;
    return readTarget(stamp, mode);
}

std::optional<std::string> FileReplacement::readTarget(std::optional<FileStamp>* stamp, unsigned* mode) const {
    if (stamp) stamp->reset();
    // Read where it was found: a link put there meanwhile is not followed.
    return readWithoutLink(target_, stamp, mode);
}

FileReplacement::FileReplacement(std::string target, std::string temp, int fd, unsigned mode)
    : target_(std::move(target)), temp_(std::move(temp)), fd_(fd), mode_(mode) {}

FileReplacement::FileReplacement(FileReplacement&& other) noexcept
    : target_(std::move(other.target_)), temp_(std::move(other.temp_)), fd_(other.fd_), mode_(other.mode_),
      replacedMode_(other.replacedMode_), error_(other.error_), failed_(other.failed_), replaces_(other.replaces_),
      newOnly_(other.newOnly_) {
    other.fd_ = -1;
    other.temp_.clear();
}

FileReplacement::~FileReplacement() { discard(); }

void FileReplacement::discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
}

bool FileReplacement::write(std::string_view bytes) {
    if (fd_ < 0 || failed_) return failWith(failed_ ? error_ : EBADF);
    failed_ = !writeAllToFd(fd_, bytes);
    if (!failed_) return true;
    error_ = errno != 0 ? errno : EIO;
    return failWith(error_);
}

namespace {

// ---- Giving a finished file a name that is free ----------------------------------------
// Not every file system makes a second name for a file (vfat, exFAT and many network and
// FUSE mounts refuse link(2)), nor renames without replacing (RENAME_NOREPLACE); each road
// below is taken where the one before it is refused, and none ever takes a name that stands.

// The tests' stand-in for such a file system: the errors the two calls give (0: the system's).
std::atomic<int> gLinkRefusal{0};
std::atomic<int> gNoReplaceRefusal{0};

// Whether an error says the file system does not offer the call at all, rather than that it
// failed for this file.
bool notOffered(int error) { return error == EPERM || error == EOPNOTSUPP || error == ENOSYS; }
bool renameFlagNotOffered(int error) { return error == EINVAL || error == EOPNOTSUPP || error == ENOSYS; }

// 0 or the error number of each call.
int linkName(const char* from, const char* to) {
    if (const int refusal = gLinkRefusal.load()) return refusal;
    return ::link(from, to) == 0 ? 0 : errno;
}

int renameNoReplace(const char* from, const char* to) {
    if (const int refusal = gNoReplaceRefusal.load()) return refusal;
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0 ? 0 : errno;
}

// A file system that keeps no modes (vfat through FUSE) does not offer to change one: the
// file then has the mode its mount gives every file.
bool setMode(int fd, unsigned mode) {
    return ::fchmod(fd, static_cast<mode_t>(mode)) == 0 || errno == ENOSYS || errno == EOPNOTSUPP;
}

}  // namespace

int renameOverClaim(int fromFolder, const char* fromName, int toFolder, const char* toName) {
    struct stat claimed {}, atName {};
    {
        // Closed before the rename replaces it: FUSE keeps a replaced file that is still open
        // under a hidden name of its own until it is closed.
        const UniqueFd claim(::openat(toFolder, toName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!claim || ::fstat(claim.get(), &claimed) != 0) return errno;
    }
    const auto stillTheClaim = [&] {
        return ::fstatat(toFolder, toName, &atName, AT_SYMLINK_NOFOLLOW) == 0 && atName.st_dev == claimed.st_dev &&
               atName.st_ino == claimed.st_ino;
    };
    // Another file that took the name since it was claimed (a folder others can write) is not ours.
    if (!stillTheClaim()) return EEXIST;
    if (::renameat(fromFolder, fromName, toFolder, toName) == 0) return 0;
    const int error = errno;
    if (stillTheClaim()) ::unlinkat(toFolder, toName, 0);
    return error;
}

namespace {

// The last road, where the file system makes no second name and has no rename that replaces
// nothing: the name claimed, the finished file renamed over the claim (renameOverClaim). 0 or
// the error number; `moved` where the file took the name.
int claimFreeName(const std::string& temp, const std::string& target, bool& moved) {
    const auto [tempFolder, tempName] = splitPath(temp);
    const auto [targetFolder, targetName] = splitPath(target);
    const UniqueFd from(::open(tempFolder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    const UniqueFd to(::open(targetFolder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!from || !to) return errno;
    const int error = renameOverClaim(from.get(), tempName.c_str(), to.get(), targetName.c_str());
    moved = error == 0;
    return error;
}

// Gives the flushed file at `temp` the free name `target`: a second name where the file
// system makes one, else the rename that replaces nothing, else over a claim (then `moved`). 0 or
// the error number (EEXIST for a name that holds anything).
int nameAtFreeName(const std::string& temp, const std::string& target, bool& moved) {
    moved = false;
    const int linkError = linkName(temp.c_str(), target.c_str());
    if (!notOffered(linkError)) return linkError;
    const int renameError = renameNoReplace(temp.c_str(), target.c_str());
    moved = renameError == 0;
    if (!renameFlagNotOffered(renameError)) return renameError;
    return claimFreeName(temp, target, moved);
}

}  // namespace

void setFileNamingRefusalForTesting(int linkError, int noReplaceError) {
    gLinkRefusal = linkError;
    gNoReplaceRefusal = noReplaceError;
}

bool FileReplacement::commit(bool keepExisting, const std::function<bool()>& beforeRename) {
    if (fd_ < 0) return failWith(EBADF);
    keepExisting = keepExisting || newOnly_;
    int error = failed_ ? error_ : injectedCommitFailure(target_);
    const auto step = [&error](bool done) {
        if (!done && error == 0) error = errno != 0 ? errno : EIO;
        return done;
    };
    const bool written = error == 0 && step(setMode(fd_, mode_)) && step(::fsync(fd_) == 0);
    const bool closed = step(::close(fd_) == 0);
    fd_ = -1;
    if (written && closed) {
        runBeforeRenameSeam(target_);
        tLastFileError = 0;
        if (beforeRename && !beforeRename()) error = tLastFileError != 0 ? tLastFileError : EBUSY;
    }
    // A free name only: a name that is taken fails it, and the temporary file then goes.
    bool moved = false;
    const bool named = written && closed && error == 0 &&
                       (keepExisting ? (error = nameAtFreeName(temp_, target_, moved)) == 0
                                     : (moved = step(::rename(temp_.c_str(), target_.c_str()) == 0)));
    if (moved) temp_.clear();
    discard();
    if (!named) return failWith(error);
    flushFolderOf(target_);
    tLastFileError = 0;
    return true;
}

bool isTemporaryName(std::string_view entry, std::optional<std::string_view> of) {
    constexpr std::size_t kRandom = 6;
    const std::size_t tail = kTemporaryMark.size() + kRandom;
    // "." + a name of at least one character + the mark + the random part.
    if (entry.size() < 2 + tail || entry[0] != '.') return false;
    if (of && entry.substr(1, entry.size() - 1 - tail) != *of) return false;
    if (entry.substr(entry.size() - tail, kTemporaryMark.size()) != kTemporaryMark) return false;
    for (char c : entry.substr(entry.size() - kRandom)) {
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    }
    return true;
}

std::optional<std::string> setAsideAsTemporary(std::string_view gbkPath) {
    const auto path = systemPath(gbkPath);
    struct stat st {};
    if (!path || path->empty() || ::lstat(path->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    std::string temp;
    const int fd = makeTemporaryBeside(*path, temp);
    if (fd < 0) return std::nullopt;
    ::close(fd);
    const std::optional<std::string> gbkTemp = programPath(temp);
    if (!gbkTemp || ::rename(path->c_str(), temp.c_str()) != 0) {
        ::unlink(temp.c_str());
        return std::nullopt;
    }
    return gbkTemp;
}

int removeLeftoverTemporaries(std::string_view gbkPath) {
    const auto path = systemPath(gbkPath);
    if (!path || path->empty() || path->back() == '/') return 0;
    const auto [folder, name] = splitPath(*path);
    return removeTemporariesIn(folder, name);
}

int removeLeftoverTemporariesIn(std::string_view gbkFolder) {
    const auto folder = systemPath(gbkFolder);
    if (!folder || folder->empty()) return 0;
    return removeTemporariesIn(*folder, std::nullopt);
}

std::optional<std::int64_t> fileSize(std::string_view gbkPath) {
    struct stat st {};
    if (!statPath(gbkPath, st) || S_ISDIR(st.st_mode)) return std::nullopt;
    return static_cast<std::int64_t>(st.st_size);
}

bool moveFile(std::string_view fromPath, std::string_view toPath) {
    const auto from = systemPath(fromPath);
    const auto to = systemPath(toPath);
    if (!from || !to || from->empty() || to->empty()) return false;
    struct stat st {};
    if (::lstat(to->c_str(), &st) == 0) return false;
    int error = renameNoReplace(from->c_str(), to->c_str());
    if (renameFlagNotOffered(error)) {
        // A second name, then the first one goes: no more than the rename, and still nothing
        // replaced. Where neither is offered the name was free a moment ago.
        error = linkName(from->c_str(), to->c_str());
        if (error == 0) return ::unlink(from->c_str()) == 0 || errno == ENOENT;
        if (notOffered(error)) error = ::rename(from->c_str(), to->c_str()) == 0 ? 0 : errno;
    }
    if (error == 0) return true;
    if (error != EXDEV) return false;
    return copyFile(fromPath, toPath, true) && deleteFile(fromPath);
}

bool copyFile(std::string_view fromPath, std::string_view toPath, bool failIfExists) {
    const auto from = systemPath(fromPath);
    if (!from || from->empty()) return failWith(EINVAL);
    Fd source(openRegularFile(from->c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    if (source.fd < 0 || ::fstat(source.fd, &st) != 0) return failWith(errno);
    const auto bytes = readAll(source.fd);
    if (!bytes) return failWith(errno);
    // The copy is for no more eyes than the file it copies.
    const unsigned mode = st.st_mode & 07777;
    if (failIfExists) return writeNewFile(toPath, *bytes, mode);
    std::optional<FileReplacement> file = FileReplacement::begin(toPath, mode);
    return file && file->write(*bytes) && file->commit();
}

bool deleteFile(std::string_view gbkPath) {
    const auto path = systemPath(gbkPath);
    struct stat st {};
    if (!path || path->empty() || ::lstat(path->c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    return ::unlink(path->c_str()) == 0;
}

namespace {

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::size_t charLength(std::string_view text, std::size_t i) {
    return (isGbkLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) ? 2 : 1;
}

bool matchFrom(std::string_view name, std::size_t n, std::string_view pattern, std::size_t p) {
    while (p < pattern.size()) {
        const char pc = pattern[p];
        if (pc == '*') {
            while (p < pattern.size() && pattern[p] == '*') ++p;
            if (p == pattern.size()) return true;
            for (std::size_t at = n; at <= name.size(); at += (at < name.size() ? charLength(name, at) : 1)) {
                if (matchFrom(name, at, pattern, p)) return true;
            }
            return false;
        }
        if (n >= name.size()) return false;
        const std::size_t nl = charLength(name, n);
        if (pc == '?') {
            n += nl;
            ++p;
            continue;
        }
        const std::size_t pl = charLength(pattern, p);
        if (pl != nl) return false;
        for (std::size_t k = 0; k < pl; ++k) {
            const char a = pl == 1 ? asciiLower(pattern[p]) : pattern[p + k];
            const char b = nl == 1 ? asciiLower(name[n]) : name[n + k];
            if (a != b) return false;
        }
        n += nl;
        p += pl;
    }
    return n == name.size();
}

}  // namespace

bool matchesWildcard(std::string_view gbkName, std::string_view gbkPattern) {
    if (gbkPattern == "*.*") return true;
    return matchFrom(gbkName, 0, gbkPattern, 0);
}

std::vector<FoundEntry> findEntries(std::string_view gbkFolder, std::string_view gbkPattern, FindWhat what) {
    std::vector<FoundEntry> out;
    const auto folder = systemPath(gbkFolder.empty() ? std::string_view(".") : gbkFolder);
    if (!folder) return out;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder->c_str()), ::closedir);
    if (!dir) return out;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string_view raw(entry->d_name);
        if (raw == "." || raw == "..") continue;
        const auto name = programPath(raw);
        if (!name || !matchesWildcard(*name, gbkPattern)) continue;  // no GBK form: skipped
        struct stat st {};
        const std::string full = *folder + "/" + std::string(raw);
        if (::stat(full.c_str(), &st) != 0) continue;
        const bool folderEntry = S_ISDIR(st.st_mode);
        if ((what == FindWhat::FilesOnly && folderEntry) || (what == FindWhat::FoldersOnly && !folderEntry)) {
            continue;
        }
        out.push_back({*name, folderEntry, folderEntry ? 0 : static_cast<std::int64_t>(st.st_size)});
    }
    return out;
}

// ---- Replacing a program in place ----------------------------------------------------

bool renameOver(std::string_view fromPath, std::string_view toPath) {
    const auto from = systemPath(fromPath);
    const auto to = systemPath(toPath);
    if (!from || !to || from->empty() || to->empty()) return false;
    return ::rename(from->c_str(), to->c_str()) == 0;
}

bool linkFile(std::string_view existingPath, std::string_view secondPath) {
    const auto existing = systemPath(existingPath);
    const auto second = systemPath(secondPath);
    if (!existing || !second || existing->empty() || second->empty()) return false;
    const int error = linkName(existing->c_str(), second->c_str());
    // A file system without second names keeps a copy under the name instead.
    return error == 0 || (notOffered(error) && copyFile(existingPath, secondPath, true));
}

bool makeOwnerExecutable(std::string_view gbkPath) {
    const auto path = systemPath(gbkPath);
    struct stat st {};
    if (!path || path->empty() || ::stat(path->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    return ::chmod(path->c_str(), (st.st_mode & 07777) | S_IRUSR | S_IXUSR) == 0;
}

}  // namespace platform
