#include "platform/kernel/ownfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/kernel/openfile.h"
#include "platform/kernel/paths.h"

namespace platform {

namespace {

// The system form of one name of a folder; nothing (EINVAL) for a path, "." or "..".
std::optional<std::string> oneName(std::string_view gbkName) {
    std::optional<std::string> name = systemPath(gbkName);
    if (!name || name->empty() || name->find('/') != std::string::npos || *name == "." || *name == "..") {
        errno = EINVAL;
        return std::nullopt;
    }
    return name;
}

// The errno for what stands at the name, where it is not a file of the program's own.
int refusalOf(const struct stat& st) {
    if (S_ISLNK(st.st_mode)) return ELOOP;
    if (!S_ISREG(st.st_mode)) return EINVAL;
    if (st.st_uid != ::geteuid() || st.st_nlink != 1) return EACCES;
    return 0;
}

}  // namespace

std::optional<OwnFile> OwnFile::open(int folder, std::string_view gbkName, Use use) {
    const std::optional<std::string> name = oneName(gbkName);
    if (!name) return std::nullopt;
    // Looked at before the open where possible, as opening some devices has effects of its own;
    // what counts is the look at the descriptor below.
    struct stat st {};
    if (::fstatat(folder, name->c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
    if (const int refused = refusalOf(st)) {
        errno = refused;
        return std::nullopt;
    }
    const int access = use == Use::Read ? O_RDONLY : O_WRONLY | O_APPEND;
    UniqueFd fd(::openat(folder, name->c_str(), access | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd) return std::nullopt;
    if (::fstat(fd.get(), &st) != 0) return std::nullopt;
    if (const int refused = refusalOf(st)) {
        errno = refused;
        return std::nullopt;
    }
    const int status = ::fcntl(fd.get(), F_GETFL);
    if (status < 0 || ::fcntl(fd.get(), F_SETFL, status & ~O_NONBLOCK) != 0) return std::nullopt;
    return OwnFile(std::move(fd));
}

std::optional<OwnFile> OwnFile::create(int folder, std::string_view gbkName) {
    const std::optional<std::string> name = oneName(gbkName);
    if (!name) return std::nullopt;
    UniqueFd fd(::openat(folder, name->c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!fd) return std::nullopt;
    return OwnFile(std::move(fd));
}

std::int64_t OwnFile::size() const {
    struct stat st {};
    if (!fd_ || ::fstat(fd_.get(), &st) != 0) return -1;
    return static_cast<std::int64_t>(st.st_size);
}

std::optional<std::string> OwnFile::readAtMost(std::size_t most) const {
    if (!fd_) {
        errno = EBADF;
        return std::nullopt;
    }
    // One byte past the most tells a bigger file from one that fits; the length it claims is
    // not trusted, as the file may grow while it is read.
    std::string bytes(most + 1, '\0');
    std::size_t held = 0;
    while (held < bytes.size()) {
        const ssize_t got = ::pread(fd_.get(), bytes.data() + held, bytes.size() - held, static_cast<off_t>(held));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        if (got == 0) break;
        held += static_cast<std::size_t>(got);
    }
    if (held > most) {
        errno = EFBIG;
        return std::nullopt;
    }
    bytes.resize(held);
    return bytes;
}

bool OwnFile::append(std::string_view bytes) { return fd_ && writeAllToFd(fd_.get(), bytes); }

bool OwnFile::isAt(int folder, std::string_view gbkName) const {
    const std::optional<std::string> name = oneName(gbkName);
    struct stat named {}, opened {};
    return name && fd_ && ::fstatat(folder, name->c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           ::fstat(fd_.get(), &opened) == 0 && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

}  // namespace platform
