// What a file's metadata says of the version it holds, without reading it: the file (its
// device and inode), its size and the times of its last change. A replacement by rename
// gives another inode, a write in place another change time, so two equal stamps mean
// the same bytes, except for a write made within the clock step of the stamp's own change
// time (file systems keep a coarse clock): a caller trusts a stamp only when its change
// time lies well behind the moment it was taken, on a clock that counts below the second
// (settledStamp). Where it cannot (FAT, many network mounts), the bytes decide.
//
// The one answer to "is this still the file I read": the stamp taken as a read read the file
// (through its descriptor, files.h), or later from its path, compared whole. A path with
// nothing at it has no stamp, so that one that had none and still has none is unchanged;
// anything else at a path has one (a folder, a FIFO: `regular` false), so that such a thing
// put where there was nothing is a change.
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
    bool regular = true;          // a regular file, not a folder, FIFO or device
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// The stamp of whatever is at the path; nothing when there is nothing. The path is walked a
// name at a time (reach.h): through a link of the user's own, of what it leads to; another
// user's link at the name is stamped as itself (no regular file), and nothing is stamped
// behind one on the way.
std::optional<FileStamp> fileStamp(std::string_view gbkPath);
// The stamp of the file open at the descriptor; nothing when it cannot be asked.
std::optional<FileStamp> fileStampOf(int fd);

// Whether the stamp's times come from a clock of whole or two-second steps (FAT, many network
// mounts): both the change and the modification in whole seconds. Two writes within one step
// leave such a stamp as it was, so that an equal stamp does not say the file is unchanged.
bool coarseStamp(const FileStamp& stamp);

// The stamp, when its change lies at least `settledMs` behind the wall clock's `nowNs` and
// its times count below the second: no later write can give a file that carries it the same
// times. Times in whole seconds (both the change and the modification) come from a clock of
// whole or two-second steps (FAT, many network mounts), where two writes a moment apart, or
// a second apart, leave one stamp: such a stamp is never settled, and the file is read again.
std::optional<FileStamp> settledStamp(const std::optional<FileStamp>& stamp, std::int64_t nowNs, std::int64_t settledMs);
// The same against the wall clock now, with the margin the program's files use: well beyond
// the step of a file system's clock (a tick, 10 ms at most).
inline constexpr std::int64_t kSettledStampMs = 100;
std::optional<FileStamp> settledStampNow(const std::optional<FileStamp>& stamp);

}  // namespace platform
