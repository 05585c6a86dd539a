#include "platform/kernel/filestamp.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "platform/kernel/paths.h"
#include "platform/kernel/reach.h"

namespace platform {

namespace {

std::int64_t nanoseconds(const timespec& at) {
    return static_cast<std::int64_t>(at.tv_sec) * 1000000000 + static_cast<std::int64_t>(at.tv_nsec);
}

FileStamp stampOf(const struct stat& st) {
    return FileStamp{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                     static_cast<std::int64_t>(st.st_size), nanoseconds(st.st_mtim), nanoseconds(st.st_ctim),
                     S_ISREG(st.st_mode)};
}

}  // namespace

std::optional<FileStamp> fileStamp(std::string_view gbkPath) {
    const auto path = systemPath(gbkPath);
    if (!path || path->empty()) return std::nullopt;
    struct stat st {};
    // The user's own links are followed to the file they lead to; another user's link at the
    // name is stamped as itself (something there, no regular file), and one on the way leaves
    // nothing to stamp: what lies behind it is none of the program's files.
    std::optional<Place> place = reachName(*path, LastLink::Follow);
    if (!place && errno == EACCES) place = reachName(*path, LastLink::Keep);
    if (place) {
        if (::fstatat(place->folder.get(), place->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
        return stampOf(st);
    }
    // A path that names no last part ("/", a trailing "..") is a folder, reached whole.
    if (errno != EISDIR && errno != EINVAL) return std::nullopt;
    const UniqueFd folder = reachFolder(*path);
    if (!folder || ::fstat(folder.get(), &st) != 0) return std::nullopt;
    return stampOf(st);
}

std::optional<FileStamp> fileStampOf(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return std::nullopt;
    return stampOf(st);
}

bool coarseStamp(const FileStamp& stamp) {
    constexpr std::int64_t kSecond = 1000000000;
    return stamp.modifiedNs % kSecond == 0 && stamp.changedNs % kSecond == 0;
}

std::optional<FileStamp> settledStamp(const std::optional<FileStamp>& stamp, std::int64_t nowNs, std::int64_t settledMs) {
    // A clock that cannot tell two writes of one step apart leaves the same stamp however long
    // after it is asked: only the bytes tell there.
    if (!stamp || coarseStamp(*stamp)) return std::nullopt;
    // A time set ahead of the clock (a copy that kept its times) counts by the later of both.
    const std::int64_t latest = std::max(stamp->modifiedNs, stamp->changedNs);
    if (nowNs - latest < settledMs * 1000000) return std::nullopt;
    return stamp;
}

std::optional<FileStamp> settledStampNow(const std::optional<FileStamp>& stamp) {
    std::timespec now{};
    std::timespec_get(&now, TIME_UTC);
    return settledStamp(stamp, static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec, kSettledStampMs);
}

}  // namespace platform
