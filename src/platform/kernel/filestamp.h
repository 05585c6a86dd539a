// What a file's metadata says of the version it holds, without reading it: the file (its
// device and inode), its size and the times of its last change. A replacement by rename
// gives another inode, a write in place another change time, so two equal stamps mean
// the same bytes, except for a write made within the clock step of the stamp's own change
// time (file systems keep a coarse clock): a caller trusts a stamp only when its change
// time lies well behind the moment it was taken (settledStamp).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;  // the wall clock's nanoseconds since the epoch
    std::int64_t changedNs = 0;   // the same for the inode's last change
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// The stamp of the regular file at the path (through a symbolic link, the file it leads
// to); nothing when there is none.
std::optional<FileStamp> fileStamp(std::string_view gbkPath);

// The stamp, when its change lies at least `settledMs` behind the wall clock's `nowNs`:
// no later write can give a file that carries it the same times.
std::optional<FileStamp> settledStamp(const std::optional<FileStamp>& stamp, std::int64_t nowNs, std::int64_t settledMs);

}  // namespace platform
