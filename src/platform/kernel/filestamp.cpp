#include "platform/kernel/filestamp.h"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>

#include "platform/kernel/paths.h"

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
    struct stat st {};
    if (!path || path->empty() || ::stat(path->c_str(), &st) != 0) return std::nullopt;
    return stampOf(st);
}

std::optional<FileStamp> fileStampOf(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return std::nullopt;
    return stampOf(st);
}

std::optional<FileStamp> settledStamp(const std::optional<FileStamp>& stamp, std::int64_t nowNs, std::int64_t settledMs) {
    if (!stamp) return std::nullopt;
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
