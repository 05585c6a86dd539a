/*
 * Provides the file and in-memory forms of ByteSource, plus helpers that work on any source. Both
 * forms keep their own read position and leave the arithmetic of a seek to seekTarget; a refused
 * seek returns -1 and does not move the position. Nothing here locks, so a source must not be used
 * by two threads at once.
 */
#include "platform/audio/ByteSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform::audio {
namespace {

// Owns the descriptor and closes it when destroyed; a copy would close it a second time, hence no
// copying.
class FileSource final : public ByteSource {
public:
    FileSource(int fd, std::int64_t size) : fd_(fd), size_(size) {}
    ~FileSource() override { ::close(fd_); }
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    std::size_t read(void* buffer, std::size_t count) override {
        for (;;) {
            // pread takes the offset from position_, so the descriptor's own offset plays no part
            // and seek needs no system call. It may return fewer bytes than asked for.
            const ssize_t got = ::pread(fd_, buffer, count, static_cast<off_t>(position_));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return 0;
            position_ += got;
            return static_cast<std::size_t>(got);
        }
    }
    std::int64_t seek(std::int64_t offset, int whence) override {
        const std::int64_t target = seekTarget(offset, whence, position_, size_);
        // A target past the end is accepted, as with lseek; the next read there returns 0.
        if (target >= 0) position_ = target;
        return target;
    }
    std::int64_t tell() const override { return position_; }
    std::int64_t size() const override { return size_; }

private:
    int fd_;
    // Taken once at opening; SEEK_END counts from it even if the file changes later.
    std::int64_t size_;
    std::int64_t position_ = 0;
};

class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::string bytes) : bytes_(std::move(bytes)) {}

    std::size_t read(void* buffer, std::size_t count) override {
        const std::int64_t size = this->size();
        // Must come before the subtraction below: after a seek to 12 in 10 bytes, size - position_
        // would be -2 and turn into a huge count for memcpy.
        if (position_ >= size) return 0;
        const auto n = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(count), size - position_));
        std::memcpy(buffer, bytes_.data() + position_, n);
        position_ += static_cast<std::int64_t>(n);
        return n;
    }
    std::int64_t seek(std::int64_t offset, int whence) override {
        const std::int64_t target = seekTarget(offset, whence, position_, size());
        if (target >= 0) position_ = target;
        return target;
    }
    std::int64_t tell() const override { return position_; }
    std::int64_t size() const override { return static_cast<std::int64_t>(bytes_.size()); }

private:
    std::string bytes_;
    std::int64_t position_ = 0;
};

}  // namespace

// With size 1000, offset -128 from SEEK_END gives 872, while -1200 would give -200 and is refused
// with -1.
std::int64_t seekTarget(std::int64_t offset, int whence, std::int64_t current, std::int64_t size) {
    std::int64_t base = 0;
    switch (whence) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = current; break;
    case SEEK_END:
        if (size < 0) return -1;
        base = size;
        break;
    default: return -1;
    }
    // The offset comes from a decoder reading a file's own fields: a huge one must not
    // wrap around to a place that looks valid.
    std::int64_t target = 0;
    if (__builtin_add_overflow(base, offset, &target) || target < 0) return -1;
    return target;
}

std::unique_ptr<ByteSource> openFileSource(const std::string& utf8Path) {
    // O_NONBLOCK so that a FIFO given as a sound does not hang the open; only regular
    // files are read.
    const int fd = ::open(utf8Path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return nullptr;
    struct stat info {};
    // Checks the opened descriptor, not the path, so the file tested is the one that is read. A
    // folder can be opened for reading too, and is turned away here.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // From here on the FileSource owns fd.
    return std::make_unique<FileSource>(fd, static_cast<std::int64_t>(info.st_size));
}

std::unique_ptr<ByteSource> makeMemorySource(std::string bytes) {
    return std::make_unique<MemorySource>(std::move(bytes));
}

std::string peekBytes(ByteSource& source, std::size_t count) {
    std::string head(count, '\0');
    source.seek(0, SEEK_SET);
    std::size_t filled = 0;
    // A single read may come back short, so it repeats until count is reached or the source gives
    // 0. Asking for 16 bytes of a 5-byte source returns 5.
    while (filled < count) {
        const std::size_t got = source.read(head.data() + filled, count - filled);
        if (got == 0) break;
        filled += got;
    }
    head.resize(filled);
    source.seek(0, SEEK_SET);
    return head;
}

std::optional<std::string> readWhole(ByteSource& source, std::size_t limit) {
    std::string text;
    char chunk[4096];
    source.seek(0, SEEK_SET);
    for (;;) {
        const std::size_t got = source.read(chunk, sizeof chunk);
        if (got == 0) return text;
        // Tested before appending, so text never outgrows limit. With a limit of 5000, chunks of
        // 4096 and 904 bytes pass, and one byte more gives nothing. An empty source gives an empty
        // string, and the position is not put back.
        if (text.size() + got > limit) return std::nullopt;
        text.append(chunk, got);
    }
}

}  // namespace platform::audio
