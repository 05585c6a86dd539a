// A readable, seekable run of bytes that a decoder pulls from: a local file, bytes in
// memory, or an address still arriving (StreamBuffer.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform::audio {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Up to count bytes; 0 at the end or on a read error.
    virtual std::size_t read(void* buffer, std::size_t count) = 0;
    // lseek semantics (SEEK_SET, SEEK_CUR, SEEK_END); -1 on failure.
    virtual std::int64_t seek(std::int64_t offset, int whence) = 0;
    virtual std::int64_t tell() const = 0;
    // -1 when not known yet (a sound still arriving without an announced length).
    virtual std::int64_t size() const = 0;
    // False while more bytes may still arrive (size() may then be an estimate).
    virtual bool complete() const { return true; }
};

// Where an lseek-style seek lands (size -1: unknown, so SEEK_END fails); -1 for an unknown
// whence, a place before the start, or a sum that overflows.
std::int64_t seekTarget(std::int64_t offset, int whence, std::int64_t current, std::int64_t size);

// A regular file by UTF-8 path; nothing for a missing file, a folder, a pipe or a device
// (opening a FIFO must not block the worker).
std::unique_ptr<ByteSource> openFileSource(const std::string& utf8Path);
std::unique_ptr<ByteSource> makeMemorySource(std::string bytes);

// The first bytes of a source, the position put back at 0.
std::string peekBytes(ByteSource& source, std::size_t count);
// Everything from the start, up to limit bytes; nothing when there is more than that.
std::optional<std::string> readWhole(ByteSource& source, std::size_t limit);

}  // namespace platform::audio
