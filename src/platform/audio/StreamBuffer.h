// Bytes of an address that arrive while the sound already plays: the fetch appends, the
// decoder reads through a byte source that waits for bytes not yet there.
//
// The bytes are kept in blocks of their own pages: what arrives is never copied into a
// larger buffer (which would hold the old and the new one at once, up to three times the
// body), so the memory held is the body and one block at most, bounded by the fetch's byte
// limit; and each block goes back to the system when the buffer goes, rather than staying
// with the allocator for the program's lifetime.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/ByteSource.h"

namespace platform::audio {

class StreamBuffer {
public:
    StreamBuffer() = default;
    // Tests: a buffer that takes mostBlocks blocks at most, as if memory ran out then.
    explicit StreamBuffer(std::size_t mostBlocks) : mostBlocks_(mostBlocks) {}

    // The announced length of the body (Content-Length), once the answer is known.
    void setExpectedSize(std::int64_t size);
    // Throws std::bad_alloc when no memory for a block is left; what was appended before
    // stays.
    void append(const char* data, std::size_t count);
    // No more bytes will come; ok false when the fetch failed or was cancelled.
    void finish(bool ok);

    // The reader gave up (its sound ended or was stopped): the fetch ends early.
    void abandon() { abandoned_.store(true); }
    bool abandoned() const { return abandoned_.load(); }

    // Copies bytes from position into out, waiting until some are there, the fetch ended,
    // or stop becomes true; 0 then. Never waits past the fetch's own time-outs.
    std::size_t readAt(std::int64_t position, void* out, std::size_t count, const std::atomic<bool>& stop);
    // Length of the body: final once finished, else the announced length, else -1.
    std::int64_t size() const;
    bool finished() const;
    bool succeeded() const;
    // The whole body; only meaningful once finished.
    std::string take();

    // The bytes of one block.
    static constexpr std::size_t kBlockBytes = 1 << 20;

private:
    // Pages of kBlockBytes mapped for the buffer alone, unmapped when it goes.
    class Block {
    public:
        Block();
        ~Block();
        Block(Block&& other) noexcept;
        Block& operator=(Block&&) = delete;
        Block(const Block&) = delete;
        char* data() const { return data_; }

    private:
        char* data_;
    };

    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<Block> blocks_;
    std::size_t mostBlocks_ = SIZE_MAX;
    std::int64_t stored_ = 0;  // bytes in the blocks
    std::int64_t expected_ = -1;
    bool finished_ = false;
    bool ok_ = false;
    std::atomic<bool> abandoned_{false};
};

// A seekable source over a stream buffer. Reading where bytes have not arrived yet waits
// for them (stop honoured); the size is the announced length, or -1 while the body is
// still arriving without one.
std::unique_ptr<ByteSource> makeStreamSource(std::shared_ptr<StreamBuffer> buffer, const std::atomic<bool>& stop);

}  // namespace platform::audio
