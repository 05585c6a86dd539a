#include "platform/kernel/files.h"

#include "platform/kernel/codepage.h"
#include "platform/kernel/openfile.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/reach.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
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

// Whether the process may not write the regular file `name` of the held folder (see
// isReadOnlyFile). The kernel answers for the process's own rights, access control lists and
// the immutable attribute included; a file system mounted read-only is no choice of the
// user's and fails the write with its own reason. The super-user, whom the kernel lets write
// nearly anything, goes by the owner's write bit as well.
bool refusesWriting(int folder, const char* name, const struct stat& st) {
    if (::faccessat(folder, name, W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0)
        return errno == EACCES || errno == EPERM;
    return ::geteuid() == 0 && (st.st_mode & S_IWUSR) == 0;
}

std::optional<std::string> readAll(int fd) {
    std::string out;
    // Room for the whole file at once: grown by the chunk, a large file passes through buffers
    // of twice its size.
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        out.reserve(static_cast<std::size_t>(st.st_size) + 1);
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

// A file made fresh in a held folder, open, and its name there.
struct Temporary {
    UniqueFd file;
    std::string name;
};

// A fresh temporary file of the program's form beside `name` in the held folder, made there
// with O_EXCL and without following a link (mkstemp's way, relative to the folder); an
// invalid descriptor, with errno set, when none could be made.
Temporary makeTemporaryIn(int folder, const std::string& name) {
    static constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    constexpr int kMostTries = 100;
    for (int tries = 0; tries < kMostTries; ++tries) {
        unsigned char random[6] = {};
        if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) return {};
        std::string temp = "." + name + std::string(kTemporaryMark);
        for (const unsigned char r : random) temp += kLetters[r % kLetters.size()];
        UniqueFd file(::openat(folder, temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (file || errno != EEXIST) return {std::move(file), std::move(temp)};
    }
    errno = EEXIST;
    return {};
}

// Whether `name` of the held folder is still the file described by `st` (its device and inode).
bool stillThere(int folder, const std::string& name, const struct stat& st) {
    struct stat now {};
    return ::fstatat(folder, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == st.st_dev &&
           now.st_ino == st.st_ino;
}

// Removes the regular files of this user in the held folder that have the temporary form (of
// that one name when given). The listing and each removal are made in the folder held, so a
// link put at the folder's name meanwhile leads them nowhere.
int removeTemporariesIn(int folder, std::optional<std::string_view> of) {
    UniqueFd listing(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!listing) return 0;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(listing.get()), ::closedir);
    if (!dir) return 0;
    listing.release();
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

// Flushes the held folder: a rename lives in the folder, and flushing it makes the new file
// survive a power cut as well as a crash. The file itself is complete either way, so a folder
// that cannot be flushed fails nothing.
void flushFolder(int folder) {
    const UniqueFd readable(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (readable) ::fsync(readable.get());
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

// Where a path leads by the link rule (reach.h); nothing when it has no system form or a part
// of it cannot be reached (errno tells why). Leaves lastFileError as it is.
std::optional<Place> reachGiven(std::string_view gbkPath, LastLink last) {
    const auto path = systemPath(gbkPath);
    if (!path || path->empty()) {
        errno = EINVAL;
        return std::nullopt;
    }
    return reachName(*path, last);
}

// The same for a whole-file function: the reason kept for lastFileError.
std::optional<Place> placeOf(std::string_view gbkPath, LastLink last) {
    auto place = reachGiven(gbkPath, last);
    if (!place) failWith(errno);
    return place;
}

// What stands at a path, looked at by the link rule: this user's links followed, another
// user's link at the last name taken as the link it is, never as what it leads to.
bool lookAt(std::string_view gbkPath, struct stat& st) {
    auto place = reachGiven(gbkPath, LastLink::Follow);
    if (!place && errno == EACCES) place = reachGiven(gbkPath, LastLink::Keep);
    if (!place && errno == EISDIR) {
        // A path that names no last part ("/", "."): the folder it is.
        const auto path = systemPath(gbkPath);
        const UniqueFd folder = path ? reachFolder(*path) : UniqueFd();
        return folder && ::fstat(folder.get(), &st) == 0;
    }
    return place && ::fstatat(place->folder.get(), place->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// The whole regular file open at `file` (-1: the open failed, errno set); nothing, with the
// reason kept, when it cannot be read. With `stamp` and `mode`, those of what was read.
std::optional<std::string> readOpened(const UniqueFd& file, std::optional<FileStamp>* stamp, unsigned* mode) {
    if (!file) {
        failWith(errno);
        return std::nullopt;
    }
    auto bytes = readAll(file.get());
    if (!bytes) failWith(errno);
    // Taken after the read: a write in place while it read gives another one.
    if (const auto taken = stamp && bytes ? fileStampOf(file.get()) : std::nullopt) *stamp = taken;
    struct stat st {};
    if (mode && bytes && ::fstat(file.get(), &st) == 0) *mode = st.st_mode & 07777;
    return bytes;
}

// The file `name` of the held folder, never through a link there: a walk by the link rule
// left none of this user's at the name, so one found there now was put by someone else since
// (EACCES, as another user's link is refused).
std::optional<std::string> readWithoutLink(int folder, const std::string& name, std::optional<FileStamp>* stamp,
                                           unsigned* mode) {
    const UniqueFd file(openRegularFileAt(folder, name.c_str(), O_RDONLY));
    if (!file && errno == ELOOP) errno = EACCES;
    return readOpened(file, stamp, mode);
}

// Whether the last name of the path is a link (a dangling one of this user's, where the walk
// that follows it found nothing).
bool namesALink(const std::string& path) {
    const auto place = reachName(path, LastLink::Keep);
    struct stat st {};
    return place && ::fstatat(place->folder.get(), place->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISLNK(st.st_mode);
}

// The reason a file that is not a regular one is refused.
int refusalOf(const struct stat& st) { return S_ISDIR(st.st_mode) ? EISDIR : EINVAL; }

// The descriptor opened without blocking, kept only where it is of a regular file, blocking
// again; -1 otherwise, with errno set.
int keepIfRegular(int fd) {
    if (fd < 0) return -1;
    struct stat st {};
    const int status = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && status >= 0 && ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) == 0)
        return fd;
    const int error = st.st_mode != 0 && !S_ISREG(st.st_mode) ? refusalOf(st) : errno;
    ::close(fd);
    errno = error;
    return -1;
}

}  // namespace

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
    if (::stat(utf8Path, &st) == 0 && !S_ISREG(st.st_mode)) {
        errno = refusalOf(st);
        return -1;
    }
    return keepIfRegular(::open(utf8Path, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode));
}

int openRegularFileAt(int folder, const char* name, int flags, mode_t mode) {
    struct stat st {};
    // A link falls to O_NOFOLLOW below (ELOOP); anything else that is no regular file is refused
    // before the open, which has effects of its own for some devices.
    if (::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
        errno = refusalOf(st);
        return -1;
    }
    return keepIfRegular(::openat(folder, name, flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode));
}

bool pathExists(std::string_view gbkPath) {
    struct stat st {};
    return lookAt(gbkPath, st);
}

bool isFolder(std::string_view gbkPath) {
    struct stat st {};
    return lookAt(gbkPath, st) && S_ISDIR(st.st_mode);
}

bool isRegularFile(std::string_view gbkPath) {
    struct stat st {};
    return lookAt(gbkPath, st) && S_ISREG(st.st_mode);
}

std::optional<std::int64_t> fileSize(std::string_view gbkPath) {
    struct stat st {};
    if (!lookAt(gbkPath, st) || S_ISDIR(st.st_mode) || S_ISLNK(st.st_mode)) return std::nullopt;
    return static_cast<std::int64_t>(st.st_size);
}

bool createFolder(std::string_view gbkPath) {
    const auto place = reachGiven(gbkPath, LastLink::Keep);
    return place && ::mkdirat(place->folder.get(), place->name.c_str(), 0777) == 0;
}

bool createFolders(std::string_view gbkPath) {
    const auto path = systemPath(gbkPath);
    if (!path || path->empty()) return false;
    // One level at a time, each made in the folder held before it; a level that cannot be
    // reached (another user's link on the way) ends it.
    std::size_t end = 0;
    do {
        end = path->find('/', end + 1);
        const std::string level = path->substr(0, end);
        if (level.back() == '/' || reachFolder(level)) continue;
        const auto place = errno == ENOENT ? reachName(level, LastLink::Keep) : std::nullopt;
        if (!place || (::mkdirat(place->folder.get(), place->name.c_str(), 0777) != 0 && errno != EEXIST)) return false;
    } while (end != std::string::npos);
    return reachFolder(*path).valid();
}

bool removeFolder(std::string_view gbkPath) {
    const auto place = reachGiven(gbkPath, LastLink::Keep);
    return place && ::unlinkat(place->folder.get(), place->name.c_str(), AT_REMOVEDIR) == 0;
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
    const auto place = reachGiven(gbkPath, LastLink::Follow);
    struct stat st {};
    return place && ::fstatat(place->folder.get(), place->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISREG(st.st_mode) && refusesWriting(place->folder.get(), place->name.c_str(), st);
}

std::optional<std::string> readWholeFile(std::string_view gbkPath) {
    const auto path = givenPath(gbkPath);
    return path ? readOpened(UniqueFd(openRegularFile(path->c_str(), O_RDONLY)), nullptr, nullptr) : std::nullopt;
}

std::optional<std::string> readWholeFile(std::string_view gbkPath, std::optional<FileStamp>& stamp) {
    stamp.reset();
    const auto path = givenPath(gbkPath);
    return path ? readOpened(UniqueFd(openRegularFile(path->c_str(), O_RDONLY)), &stamp, nullptr) : std::nullopt;
}

std::optional<std::string> readOwnFile(std::string_view gbkPath, std::optional<FileStamp>* stamp, unsigned* mode) {
    if (stamp) stamp->reset();
    const auto place = placeOf(gbkPath, LastLink::Follow);
    return place ? readWithoutLink(place->folder.get(), place->name, stamp, mode) : std::nullopt;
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
    // The walk refuses another user's link with EACCES, at the name or on the way.
    return !reachGiven(gbkPath, LastLink::Follow) && errno == EACCES;
}

std::optional<FileReplacement> FileReplacement::begin(std::string_view gbkPath, std::optional<unsigned> mode) {
    const auto path = givenPath(gbkPath);
    // Through this user's links the file they lead to is replaced; another user's link, at
    // the name or on the way, is not followed (EACCES).
    auto place = path ? placeOf(gbkPath, LastLink::Follow) : std::nullopt;
    if (!place) return std::nullopt;
    const int folder = place->folder.get();
    struct stat st {};
    const bool exists = ::fstatat(folder, place->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    // A link at the name now was put there since the walk, by someone else.
    if (exists && S_ISLNK(st.st_mode)) {
        failWith(EACCES);
        return std::nullopt;
    }
    // A dangling link is an error and stays as it is: what it names is not made.
    if (!exists && namesALink(*path)) {
        failWith(ENOENT);
        return std::nullopt;
    }
    // Only a regular file is replaced: never a folder, and never a FIFO or device node.
    if (exists && !S_ISREG(st.st_mode)) {
        failWith(refusalOf(st));
        return std::nullopt;
    }
    // The rename would replace a read-only file as well: its folder is what it changes.
    if (exists && refusesWriting(folder, place->name.c_str(), st)) {
        failWith(EACCES);
        return std::nullopt;
    }
    std::optional<FileReplacement> file =
        beside(*path, std::move(*place), mode.value_or(exists ? (st.st_mode & 07777) : defaultFileMode()));
    if (file) {
        file->replaces_ = exists;
        file->replacedMode_ = exists ? (st.st_mode & 07777) : 0;
    }
    return file;
}

std::optional<FileReplacement> FileReplacement::create(std::string_view gbkPath, std::optional<unsigned> mode) {
    const auto path = givenPath(gbkPath);
    // The name itself is taken, whatever stands there: a link at it is neither followed nor
    // replaced (the commit finds the name taken).
    auto place = path ? placeOf(gbkPath, LastLink::Keep) : std::nullopt;
    std::optional<FileReplacement> file =
        place ? beside(*path, std::move(*place), mode.value_or(defaultFileMode())) : std::nullopt;
    if (file) file->newOnly_ = true;
    return file;
}

std::optional<FileReplacement> FileReplacement::beside(const std::string& path, Place place, unsigned mode) {
    Temporary temp = makeTemporaryIn(place.folder.get(), place.name);
    if (!temp.file) {
        failWith(errno);
        return std::nullopt;
    }
    return FileReplacement(path, std::move(place), std::move(temp.name), std::move(temp.file), mode);
}

std::optional<std::string> FileReplacement::readReplaced(std::optional<FileStamp>* stamp, unsigned* mode) const {
    if (!replaces_) return std::nullopt;
    return readTarget(stamp, mode);
}

std::optional<std::string> FileReplacement::readTarget(std::optional<FileStamp>* stamp, unsigned* mode) const {
    if (stamp) stamp->reset();
    // Read where it was found: a link put there meanwhile is not followed.
    return readWithoutLink(folder_.get(), name_, stamp, mode);
}

FileReplacement::FileReplacement(std::string target, Place place, std::string temp, UniqueFd file, unsigned mode)
    : target_(std::move(target)), folder_(std::move(place.folder)), name_(std::move(place.name)),
      temp_(std::move(temp)), file_(std::move(file)), mode_(mode) {}

FileReplacement::FileReplacement(FileReplacement&& other) noexcept
    : target_(std::move(other.target_)), folder_(std::move(other.folder_)), name_(std::move(other.name_)),
      temp_(std::exchange(other.temp_, std::string())), file_(std::move(other.file_)), mode_(other.mode_),
      replacedMode_(other.replacedMode_), error_(other.error_), failed_(other.failed_), replaces_(other.replaces_),
      newOnly_(other.newOnly_) {}

FileReplacement::~FileReplacement() { discard(); }

void FileReplacement::discard() {
    file_.reset();
    if (!temp_.empty()) ::unlinkat(folder_.get(), temp_.c_str(), 0);
    temp_.clear();
}

bool FileReplacement::write(std::string_view bytes) {
    if (!file_ || failed_) return failWith(failed_ ? error_ : EBADF);
    failed_ = !writeAllToFd(file_.get(), bytes);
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

// 0 or the error number of each call, names of held folders.
int linkName(int fromFolder, const char* from, int toFolder, const char* to) {
    if (const int refusal = gLinkRefusal.load()) return refusal;
    return ::linkat(fromFolder, from, toFolder, to, 0) == 0 ? 0 : errno;
}

int renameNoReplace(int fromFolder, const char* from, int toFolder, const char* to) {
    if (const int refusal = gNoReplaceRefusal.load()) return refusal;
    return ::renameat2(fromFolder, from, toFolder, to, RENAME_NOREPLACE) == 0 ? 0 : errno;
}

// A file system that keeps no modes (vfat through FUSE) does not offer to change one: the
// file then has the mode its mount gives every file.
bool setMode(int fd, unsigned mode) {
    return ::fchmod(fd, static_cast<mode_t>(mode)) == 0 || errno == ENOSYS || errno == EOPNOTSUPP;
}

}  // namespace

int renameOverClaim(int fromFolder, const char* fromName, int toFolder, const char* toName) {
    struct stat claimed {};
    {
        // Closed before the rename replaces it: FUSE keeps a replaced file that is still open
        // under a hidden name of its own until it is closed.
        const UniqueFd claim(::openat(toFolder, toName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!claim || ::fstat(claim.get(), &claimed) != 0) return errno;
    }
    // Another file that took the name since it was claimed (a folder others can write) is not ours.
    if (!stillThere(toFolder, toName, claimed)) return EEXIST;
    if (::renameat(fromFolder, fromName, toFolder, toName) == 0) return 0;
    const int error = errno;
    if (stillThere(toFolder, toName, claimed)) ::unlinkat(toFolder, toName, 0);
    return error;
}

namespace {

// Gives the flushed file `temp` of the held folder the free name `name` there: a second name
// where the file system makes one, else the rename that replaces nothing, else over a claim
// (renameOverClaim; then `moved`). 0 or the error number (EEXIST for a name that holds anything).
int nameAtFreeName(int folder, const std::string& temp, const std::string& name, bool& moved) {
    moved = false;
    const int linkError = linkName(folder, temp.c_str(), folder, name.c_str());
    if (!notOffered(linkError)) return linkError;
    const int renameError = renameNoReplace(folder, temp.c_str(), folder, name.c_str());
    moved = renameError == 0;
    if (!renameFlagNotOffered(renameError)) return renameError;
    const int claimError = renameOverClaim(folder, temp.c_str(), folder, name.c_str());
    moved = claimError == 0;
    return claimError;
}

}  // namespace

void setFileNamingRefusalForTesting(int linkError, int noReplaceError) {
    gLinkRefusal = linkError;
    gNoReplaceRefusal = noReplaceError;
}

bool FileReplacement::commit(bool keepExisting, const std::function<bool()>& beforeRename) {
    if (!file_) return failWith(EBADF);
    keepExisting = keepExisting || newOnly_;
    int error = failed_ ? error_ : injectedCommitFailure(target_);
    const auto step = [&error](bool done) {
        if (!done && error == 0) error = errno != 0 ? errno : EIO;
        return done;
    };
    const bool written = error == 0 && step(setMode(file_.get(), mode_)) && step(::fsync(file_.get()) == 0);
    const bool closed = step(::close(file_.release()) == 0);
    if (written && closed) {
        runBeforeRenameSeam(target_);
        tLastFileError = 0;
        if (beforeRename && !beforeRename()) error = tLastFileError != 0 ? tLastFileError : EBUSY;
    }
    // A free name only: a name that is taken fails it, and the temporary file then goes. The
    // rename is made in the folder held since begin, whatever has been put at its name.
    const int folder = folder_.get();
    bool moved = false;
    const bool named =
        written && closed && error == 0 &&
        (keepExisting ? (error = nameAtFreeName(folder, temp_, name_, moved)) == 0
                      : (moved = step(::renameat(folder, temp_.c_str(), folder, name_.c_str()) == 0)));
    if (moved) temp_.clear();
    discard();
    if (!named) return failWith(error);
    flushFolder(folder);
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
    const auto place = reachGiven(gbkPath, LastLink::Keep);
    struct stat st {};
    if (!path || !place || ::fstatat(place->folder.get(), place->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(st.st_mode))
        return std::nullopt;
    const int folder = place->folder.get();
    Temporary temp = makeTemporaryIn(folder, place->name);
    struct stat claimed {};
    if (!temp.file || ::fstat(temp.file.get(), &claimed) != 0) return std::nullopt;
    temp.file.reset();
    const std::optional<std::string> gbkTemp = programPath(splitPath(*path).first + "/" + temp.name);
    if (!gbkTemp || ::renameat(folder, place->name.c_str(), folder, temp.name.c_str()) != 0) {
        if (stillThere(folder, temp.name, claimed)) ::unlinkat(folder, temp.name.c_str(), 0);
        return std::nullopt;
    }
    return gbkTemp;
}

int removeLeftoverTemporaries(std::string_view gbkPath) {
    const auto path = systemPath(gbkPath);
    if (!path || path->empty() || path->back() == '/') return 0;
    const auto place = reachName(*path, LastLink::Keep);
    return place ? removeTemporariesIn(place->folder.get(), place->name) : 0;
}

int removeLeftoverTemporariesIn(std::string_view gbkFolder) {
    const auto path = systemPath(gbkFolder);
    const UniqueFd folder = path && !path->empty() ? reachFolder(*path) : UniqueFd();
    return folder ? removeTemporariesIn(folder.get(), std::nullopt) : 0;
}

bool moveFile(std::string_view fromPath, std::string_view toPath) {
    const auto from = reachGiven(fromPath, LastLink::Keep);
    const auto to = reachGiven(toPath, LastLink::Keep);
    struct stat st {};
    if (!from || !to || ::fstatat(to->folder.get(), to->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return false;
    const int fromFolder = from->folder.get(), toFolder = to->folder.get();
    const char* fromName = from->name.c_str();
    const char* toName = to->name.c_str();
    int error = renameNoReplace(fromFolder, fromName, toFolder, toName);
    if (renameFlagNotOffered(error)) {
        // A second name, then the first one goes: no more than the rename, and still nothing
        // replaced. Where neither is offered the name was free a moment ago.
        error = linkName(fromFolder, fromName, toFolder, toName);
        if (error == 0) return ::unlinkat(fromFolder, fromName, 0) == 0 || errno == ENOENT;
        if (notOffered(error)) error = ::renameat(fromFolder, fromName, toFolder, toName) == 0 ? 0 : errno;
    }
    if (error == 0) return true;
    if (error != EXDEV) return false;
    return copyFile(fromPath, toPath, true) && deleteFile(fromPath);
}

bool copyFile(std::string_view fromPath, std::string_view toPath, bool failIfExists) {
    const auto from = systemPath(fromPath);
    if (!from || from->empty()) return failWith(EINVAL);
    const UniqueFd source(openRegularFile(from->c_str(), O_RDONLY));
    struct stat st {};
    if (!source || ::fstat(source.get(), &st) != 0) return failWith(errno);
    const auto bytes = readAll(source.get());
    if (!bytes) return failWith(errno);
    // The copy is for no more eyes than the file it copies.
    const unsigned mode = st.st_mode & 07777;
    if (failIfExists) return writeNewFile(toPath, *bytes, mode);
    std::optional<FileReplacement> file = FileReplacement::begin(toPath, mode);
    return file && file->write(*bytes) && file->commit();
}

bool deleteFile(std::string_view gbkPath) {
    const auto place = reachGiven(gbkPath, LastLink::Keep);
    struct stat st {};
    return place && ::fstatat(place->folder.get(), place->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
           !S_ISDIR(st.st_mode) && ::unlinkat(place->folder.get(), place->name.c_str(), 0) == 0;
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
    const auto from = reachGiven(fromPath, LastLink::Keep);
    const auto to = reachGiven(toPath, LastLink::Keep);
    return from && to && ::renameat(from->folder.get(), from->name.c_str(), to->folder.get(), to->name.c_str()) == 0;
}

bool linkFile(std::string_view existingPath, std::string_view secondPath) {
    const auto existing = reachGiven(existingPath, LastLink::Keep);
    const auto second = reachGiven(secondPath, LastLink::Keep);
    if (!existing || !second) return false;
    const int error =
        linkName(existing->folder.get(), existing->name.c_str(), second->folder.get(), second->name.c_str());
    // A file system without second names keeps a copy under the name instead.
    return error == 0 || (notOffered(error) && copyFile(existingPath, secondPath, true));
}

bool makeOwnerExecutable(std::string_view gbkPath) {
    const auto place = reachGiven(gbkPath, LastLink::Follow);
    const UniqueFd file(place ? ::openat(place->folder.get(), place->name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC)
                              : -1);
    struct stat st {};
    if (!file || ::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // A descriptor opened only to name the file (O_PATH) changes no mode itself; its entry in
    // /proc names that very file, whatever stands at its name now.
    const std::string opened = "/proc/self/fd/" + std::to_string(file.get());
    return ::chmod(opened.c_str(), (st.st_mode & 07777) | S_IRUSR | S_IXUSR) == 0;
}

}  // namespace platform
