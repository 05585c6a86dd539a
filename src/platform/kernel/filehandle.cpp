/*
 * Opens regular files with Win32 access, share and disposition values, and enforces the share
 * modes through one table of open files for the whole process. An open resolves the path, gets a
 * descriptor, checks it against the table and only then adds its own record. Closing takes that
 * record out again, so each live object owns one descriptor and one record. One mutex guards the
 * table; reads, writes and seeks go to the descriptor without it.
 */
#include "platform/kernel/filehandle.h"

#include "platform/kernel/openfile.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/reach.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <vector>

namespace platform {

namespace {

// One successful open. Device and inode identify the file, so two hard links to it, or two
// spellings of its path, fall under the same share rules.
struct OpenRecord {
    std::uint64_t device;
    std::uint64_t inode;
    std::uint32_t access;
    std::uint32_t share;
};

std::mutex& tableMutex() {
    static std::mutex m;
    return m;
}

std::vector<OpenRecord>& openTable() {
    static std::vector<OpenRecord> table;
    return table;
}

// The Win32 rule: each open's share mode must allow the other's access.
bool shareAllows(const OpenRecord& held, std::uint32_t access, std::uint32_t share) {
    // The first two tests ask what the earlier open lets others do, the last two what the new one
    // tolerates. Held with FILE_SHARE_READ only, a GENERIC_WRITE request fails at the second.
    if ((access & GENERIC_READ) && !(held.share & FILE_SHARE_READ)) return false;
    if ((access & GENERIC_WRITE) && !(held.share & FILE_SHARE_WRITE)) return false;
    if ((held.access & GENERIC_READ) && !(share & FILE_SHARE_READ)) return false;
    if ((held.access & GENERIC_WRITE) && !(share & FILE_SHARE_WRITE)) return false;
    return true;
}

// Neither truncating disposition gets O_TRUNC here, since open() empties the file itself later. An
// unknown disposition gives -1, which open() refuses.
int openFlags(std::uint32_t access, std::uint32_t disposition) {
    int flags = O_CLOEXEC;
    const bool r = access & GENERIC_READ;
    const bool w = access & GENERIC_WRITE;
    flags |= (r && w) ? O_RDWR : (w ? O_WRONLY : O_RDONLY);
    switch (disposition) {
        case CREATE_NEW: return flags | O_CREAT | O_EXCL;
        case CREATE_ALWAYS: return flags | O_CREAT;
        case OPEN_EXISTING: return flags;
        case OPEN_ALWAYS: return flags | O_CREAT;
        case TRUNCATE_EXISTING: return flags;
        default: return -1;
    }
}

}  // namespace

std::optional<File> File::open(std::string_view gbkPath, std::uint32_t access, std::uint32_t share,
                               std::uint32_t disposition) {
    const auto path = systemPath(gbkPath);
    const int flags = openFlags(access, disposition);
    if (!path || path->empty() || flags < 0) return std::nullopt;
    const bool truncates = disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING;
    // Tested before anything is opened, so CREATE_ALWAYS without write access does not leave a new
    // empty file behind.
    if (truncates && !(access & GENERIC_WRITE)) return std::nullopt;
    // Reached by the link rule (reach.h): through this user's links only, since another user's
    // link where a file of this user's is expected could lead to any file of theirs, and
    // opened in the folder reached, so that nothing put at a name on the way afterwards counts.
    const std::optional<Place> place = reachName(*path);
    if (!place) return std::nullopt;
    // Held from the open to the new record, so two threads cannot both pass the share check before
    // either is listed.
    std::lock_guard lock(tableMutex());
    const int fd = openRegularFileAt(place->folder.get(), place->name.c_str(), flags);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return std::nullopt;
    }
    const auto dev = static_cast<std::uint64_t>(st.st_dev);
    const auto ino = static_cast<std::uint64_t>(st.st_ino);
    for (const OpenRecord& held : openTable()) {
        if (held.device == dev && held.inode == ino && !shareAllows(held, access, share)) {
            ::close(fd);
            return std::nullopt;
        }
    }
    // Truncation waits until the share check has passed, so a refused open changes nothing.
    if (truncates && ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return std::nullopt;
    }
    openTable().push_back({dev, ino, access, share});
    return File(fd, access, share, dev, ino);
}

File::File(int fd, std::uint32_t access, std::uint32_t share, std::uint64_t device, std::uint64_t inode)
    : fd_(fd), access_(access), share_(share), device_(device), inode_(inode) {}

File::File(File&& other) noexcept
    : fd_(other.fd_), access_(other.access_), share_(other.share_), device_(other.device_), inode_(other.inode_) {
    // The table record now belongs to the new object; with -1 here, the old one's destructor
    // neither erases it nor closes the descriptor.
    other.fd_ = -1;
}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        // Must come before the fields are overwritten, because close() finds the old record by
        // them.
        close();
        fd_ = other.fd_;
        access_ = other.access_;
        share_ = other.share_;
        device_ = other.device_;
        inode_ = other.inode_;
        other.fd_ = -1;
    }
    return *this;
}

File::~File() { close(); }

// Safe to repeat, as a closed or moved-from object returns at once. Records with equal fields are
// interchangeable, so erasing the first match is enough.
void File::close() {
    if (fd_ < 0) return;
    std::lock_guard lock(tableMutex());
    auto& table = openTable();
    const auto it = std::find_if(table.begin(), table.end(), [&](const OpenRecord& r) {
        return r.device == device_ && r.inode == inode_ && r.access == access_ && r.share == share_;
    });
    if (it != table.end()) table.erase(it);
    ::close(fd_);
    fd_ = -1;
}

std::optional<std::int64_t> File::size() const {
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return std::nullopt;
    return static_cast<std::int64_t>(st.st_size);
}

// Loops over short reads until n bytes or the end of the file. With 4 bytes left and n of 10, the
// result is 4 bytes; at the end it is an empty string, not nothing.
std::optional<std::string> File::read(std::size_t n) {
    if (fd_ < 0 || !(access_ & GENERIC_READ)) return std::nullopt;
    std::string out(n, '\0');
    std::size_t done = 0;
    while (done < n) {
        const ssize_t got = ::read(fd_, out.data() + done, n - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    out.resize(done);
    return out;
}

bool File::write(std::string_view bytes) {
    return fd_ >= 0 && (access_ & GENERIC_WRITE) && writeAllToFd(fd_, bytes);
}

bool File::seek(std::int64_t offset) { return fd_ >= 0 && offset >= 0 && ::lseek(fd_, offset, SEEK_SET) >= 0; }

bool File::flush() { return fd_ >= 0 && ::fsync(fd_) == 0; }

}  // namespace platform
