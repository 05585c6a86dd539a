// The text box's growable byte buffer: a handle on an in-memory file, with whole-buffer
// operations (length, read, replace, clear, append, insert at an offset, delete a range)
// written over the file's own primitives (move, read, write, insert, delete).
//
// The memory file keeps any position it is moved to, but outside 0..length nothing is
// read there and every write, insert or delete there fails and changes nothing, so an
// offset past the end or below the start is a refused request, never a gap of zeros or a
// write outside the buffer. A delete that reaches past the end stops at the end.
//
// A copy of a handle shares its file (content and position), as two handles on one open
// file do; closing through either closes the file for both, and after that every
// operation answers as on a file that was never opened: length 0, nothing read, every
// change refused. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace sonivex {

class MemoryFile {
public:
    MemoryFile();

    // A positive number of its own (counted up from 1 for the process).
    std::int32_t number() const { return number_; }
    bool isOpen() const { return open_; }
    // Frees the content; every later operation fails.
    void close();

    std::int32_t length() const { return static_cast<std::int32_t>(bytes_.size()); }
    std::int64_t position() const { return position_; }
    void seekStart() { position_ = 0; }
    void seekEnd() { position_ = length(); }
    void seekTo(std::int64_t offset) { position_ = offset; }

    // Up to n bytes from the position, which moves past them; nothing for n <= 0.
    std::string read(std::int64_t n);
    // Writes over the bytes from the position, growing the file at the end.
    bool write(std::string_view bytes);
    // Inserts at the position; the later bytes move back. The position ends after them.
    bool insert(std::string_view bytes);
    // Deletes n bytes from the position (fewer at the end); false for n < 0.
    bool remove(std::int64_t n);

private:
    bool positionInFile() const { return open_ && position_ >= 0 && position_ <= length(); }
    bool fits(std::size_t extra) const;

    std::string bytes_;
    std::int64_t position_ = 0;
    std::int32_t number_;
    bool open_ = true;
};

class FileHandle {
public:
    FileHandle() = default;
    FileHandle(FileHandle&&) noexcept = default;
    FileHandle& operator=(FileHandle&&) noexcept = default;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    // Lets go of the file; a copy that shares it keeps it.
    ~FileHandle() = default;

    // Opens a new, empty in-memory file on this handle; its number.
    std::int32_t open();
    // The number of the open file; 0 when none has been opened or it was closed.
    std::int32_t fileNumber() const;
    void close();
    // A new handle on the same file.
    FileHandle copy() const;

    std::int32_t length() const;
    // With neither argument: the whole file. With either: `count` bytes (0 when not given)
    // from `offset` (the start when it is not given or below 1); fewer at the end.
    std::string read(std::optional<std::int32_t> offset = std::nullopt,
                     std::optional<std::int32_t> count = std::nullopt);
    // clear, then the bytes written at the start.
    bool replaceContents(std::string_view bytes);
    void clear();
    bool append(std::string_view bytes);
    // The offset is taken as given: past the end or below 0 the call fails.
    bool insertAt(std::int32_t offset, std::string_view bytes);
    bool deleteRange(std::int32_t offset, std::int32_t count);

private:
    // The file to act on; nullptr when none is open.
    MemoryFile* openFile() const;

    std::shared_ptr<MemoryFile> file_;
};

}  // namespace sonivex
