// Bytes to and from a COM stream on a global memory block: how images travel into and
// out of the image functions.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/types.h"

namespace platform {
class IStream;
}

namespace sonivex {

// Owns the block it makes: the stream on it does not, and destruction frees both. A
// block taken over with a stream (attachStream) stays its maker's: destruction drops
// the stream only, so the block is never freed twice.
class MemoryStream {
public:
    MemoryStream() = default;
    ~MemoryStream() { release(ownsBlock_); }
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    // A stream at position 0 on a new zero-filled block of `size` bytes (the byte count
    // when not given) holding the bytes. A size beyond the bytes copies only the bytes
    // there are. The previous stream and block are released. nullptr when no block.
    platform::IStream* fromBytes(const std::string& bytes, std::optional<std::size_t> size = {});
    // Releases the stream; with freeBlock the block too.
    void release(bool freeBlock = false);
    std::size_t size() const;
    platform::IStream* stream() const { return stream_; }
    platform::Hglobal hglobal() const { return block_; }
    // Takes a stream (and a reference to it) and its block, which stays its maker's;
    // true when it has a block.
    bool attachStream(platform::IStream* stream);
    // A copy of the whole block.
    std::string toBytes() const;

private:
    platform::Hglobal block_{};
    void* lockedPointer_ = nullptr;  // only while copying
    platform::IStream* stream_ = nullptr;
    bool ownsBlock_ = false;  // made here by fromBytes, not taken by attachStream
};

}  // namespace sonivex
