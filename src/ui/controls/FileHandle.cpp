/*
 * Implements a byte buffer with file semantics in two layers. The lower one checks its position
 * and the size limit before it changes anything; the upper one looks up the open file, moves the
 * position and then calls one of those primitives. Since the position belongs to the file, an
 * operation through one handle also moves it for handles sharing that file.
 */
#include "ui/controls/FileHandle.h"

#include <algorithm>
#include <atomic>
#include <limits>

namespace sonivex {

namespace {

// 1, 2, ... and after the largest 32-bit number 1 again: never 0, which means "no file".
std::int32_t nextFileNumber() {
    static std::atomic<std::uint32_t> opened{0};
    constexpr std::uint32_t kLargest = std::numeric_limits<std::int32_t>::max();
    // fetch_add gives the old count: 0 becomes 1, 2147483646 becomes 2147483647, and 2147483647
    // starts again at 1.
    return static_cast<std::int32_t>(opened.fetch_add(1) % kLargest + 1);
}

}  // namespace

// --- MemoryFile

MemoryFile::MemoryFile() : number_(nextFileNumber()) {}

void MemoryFile::close() {
    open_ = false;
    // Swapping with a temporary releases the memory; clear() on the string could keep its
    // capacity.
    std::string().swap(bytes_);
    position_ = 0;
}

// Subtracting from the limit instead of adding to the size avoids overflow. The subtraction cannot
// go below zero, because write and insert both check here before growing.
bool MemoryFile::fits(std::size_t extra) const {
    // Lengths are 32-bit on the handle's interface.
    return extra <= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()) - bytes_.size();
}

std::string MemoryFile::read(std::int64_t n) {
    if (!positionInFile() || n <= 0) return {};
    const auto at = static_cast<std::size_t>(position_);
    // At the very end this is 0, so the read is empty and the position stays.
    const std::size_t taken = std::min(static_cast<std::size_t>(n), bytes_.size() - at);
    position_ += static_cast<std::int64_t>(taken);
    return bytes_.substr(at, taken);
}

bool MemoryFile::write(std::string_view bytes) {
    if (!positionInFile()) return false;
    const auto at = static_cast<std::size_t>(position_);
    // Only the part past the end counts as growth. Writing 5 bytes at position 4 of a 6-byte file
    // overwrites 2, adds 3, and leaves length and position at 9.
    const std::size_t overwritten = std::min(bytes.size(), bytes_.size() - at);
    if (!fits(bytes.size() - overwritten)) return false;
    bytes_.replace(at, overwritten, bytes);
    position_ += static_cast<std::int64_t>(bytes.size());
    return true;
}

bool MemoryFile::insert(std::string_view bytes) {
    if (!positionInFile() || !fits(bytes.size())) return false;
    bytes_.insert(static_cast<std::size_t>(position_), bytes);
    position_ += static_cast<std::int64_t>(bytes.size());
    return true;
}

bool MemoryFile::remove(std::int64_t n) {
    if (!positionInFile() || n < 0) return false;
    const auto at = static_cast<std::size_t>(position_);
    // The position does not move, so it then stands at the first byte after the deleted range.
    // Deleting at the end removes nothing and still succeeds.
    bytes_.erase(at, std::min(static_cast<std::size_t>(n), bytes_.size() - at));
    return true;
}

// --- FileHandle

std::int32_t FileHandle::open() {
    // Only this handle switches to the new file; copies made earlier keep the old one.
    file_ = std::make_shared<MemoryFile>();
    return file_->number();
}

MemoryFile* FileHandle::openFile() const { return (file_ && file_->isOpen()) ? file_.get() : nullptr; }

std::int32_t FileHandle::fileNumber() const {
    const MemoryFile* f = openFile();
    return f ? f->number() : 0;
}

void FileHandle::close() {
    // Closes the shared file itself rather than dropping the pointer, which is how copies see it
    // closed.
    if (file_) file_->close();
}

FileHandle FileHandle::copy() const {
    FileHandle twin;
    twin.file_ = file_;
    return twin;
}

std::int32_t FileHandle::length() const {
    const MemoryFile* f = openFile();
    return f ? f->length() : 0;
}

std::string FileHandle::read(std::optional<std::int32_t> offset, std::optional<std::int32_t> count) {
    MemoryFile* f = openFile();
    if (f == nullptr) return {};
    // A caller that gives only the offset reads the count it passed, not the rest.
    const std::int64_t n = (!offset && !count) ? f->length() : count.value_or(0);
    if (offset.value_or(0) >= 1) {
        f->seekTo(*offset);
    } else {
        f->seekStart();
    }
    return f->read(n);
}

bool FileHandle::replaceContents(std::string_view bytes) {
    // Clearing leaves the position at 0, where the write then starts. With no open file the clear
    // does nothing and the result is false.
    clear();
    MemoryFile* f = openFile();
    return f && f->write(bytes);
}

void FileHandle::clear() {
    if (MemoryFile* f = openFile()) {
        // The seek must come first: remove deletes from the position onward, and refuses if an
        // earlier seek left it outside the file.
        f->seekStart();
        f->remove(f->length());
    }
}

bool FileHandle::append(std::string_view bytes) {
    MemoryFile* f = openFile();
    if (f == nullptr) return false;
    f->seekEnd();
    return f->write(bytes);
}

bool FileHandle::insertAt(std::int32_t offset, std::string_view bytes) {
    MemoryFile* f = openFile();
    if (f == nullptr) return false;
    f->seekTo(offset);
    return f->insert(bytes);
}

bool FileHandle::deleteRange(std::int32_t offset, std::int32_t count) {
    MemoryFile* f = openFile();
    if (f == nullptr) return false;
    // The offset is not checked here; remove refuses one outside the file, and a negative count as
    // well.
    f->seekTo(offset);
    return f->remove(count);
}

}  // namespace sonivex
