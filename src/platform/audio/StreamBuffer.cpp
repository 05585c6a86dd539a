#include "platform/audio/StreamBuffer.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <thread>
#include <utility>

namespace platform::audio {
namespace {

// The stop flag is an atomic nobody notifies on: waits look at it this often.
constexpr auto kStopPollInterval = std::chrono::milliseconds(10);

class StreamSource final : public ByteSource {
public:
    StreamSource(std::shared_ptr<StreamBuffer> buffer, const std::atomic<bool>& stop)
        : buffer_(std::move(buffer)), stop_(stop) {}

    std::size_t read(void* out, std::size_t count) override {
        // Past the announced end nothing will come: answer at once rather than wait for
        // the fetch to end (a WAV reader looks for chunks after its data).
        const std::int64_t announced = buffer_->size();
        if (announced >= 0 && position_ >= announced) return 0;
        // Filled like a file read, short only at the end: a reader that takes a short read
        // for a partial sample would drop the bytes of its other half.
        std::size_t filled = 0;
        while (filled < count) {
            const std::size_t got = buffer_->readAt(position_, static_cast<char*>(out) + filled, count - filled, stop_);
            if (got == 0) break;
            filled += got;
            position_ += static_cast<std::int64_t>(got);
        }
        return filled;
    }
    std::int64_t seek(std::int64_t offset, int whence) override {
        const std::int64_t target = seekTarget(offset, whence, position_, size());
        if (target >= 0) position_ = target;
        return target;
    }
    std::int64_t tell() const override { return position_; }
    std::int64_t size() const override { return buffer_->size(); }
    bool complete() const override { return buffer_->finished(); }

private:
    std::shared_ptr<StreamBuffer> buffer_;
    const std::atomic<bool>& stop_;
    std::int64_t position_ = 0;
};

}  // namespace

StreamBuffer::Block::Block() {
    void* pages = ::mmap(nullptr, kBlockBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) throw std::bad_alloc();
    data_ = static_cast<char*>(pages);
}

StreamBuffer::Block::~Block() {
    if (data_ != nullptr) ::munmap(data_, kBlockBytes);
}

StreamBuffer::Block::Block(Block&& other) noexcept : data_(std::exchange(other.data_, nullptr)) {}

void StreamBuffer::setExpectedSize(std::int64_t size) {
    std::lock_guard<std::mutex> guard(mutex_);
    expected_ = size;
}

void StreamBuffer::append(const char* data, std::size_t count) {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        while (count > 0) {
            const auto offset = static_cast<std::size_t>(stored_) % kBlockBytes;
            if (offset == 0 && static_cast<std::size_t>(stored_) / kBlockBytes == blocks_.size()) {
                if (blocks_.size() >= mostBlocks_) throw std::bad_alloc();
                blocks_.emplace_back();
            }
            const std::size_t n = std::min(count, kBlockBytes - offset);
            std::memcpy(blocks_.back().data() + offset, data, n);
            data += n;
            count -= n;
            stored_ += static_cast<std::int64_t>(n);
        }
        // A body longer than announced makes the announcement worthless.
        if (expected_ >= 0 && stored_ > expected_) expected_ = -1;
    }
    arrived_.notify_all();
}

void StreamBuffer::finish(bool ok) {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        finished_ = true;
        ok_ = ok;
    }
    arrived_.notify_all();
}

std::size_t StreamBuffer::readAt(std::int64_t position, void* out, std::size_t count, const std::atomic<bool>& stop) {
    std::unique_lock<std::mutex> lock(mutex_);
    while (stored_ <= position && !finished_ && !stop.load()) arrived_.wait_for(lock, kStopPollInterval);
    if (stop.load() || position < 0 || stored_ <= position) return 0;
    // Up to the end of the block it starts in: the reader asks again for the rest.
    const auto start = static_cast<std::size_t>(position);
    const std::size_t offset = start % kBlockBytes;
    const std::size_t n = std::min({count, static_cast<std::size_t>(stored_) - start, kBlockBytes - offset});
    std::memcpy(out, blocks_[start / kBlockBytes].data() + offset, n);
    return n;
}

std::int64_t StreamBuffer::size() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return finished_ ? stored_ : expected_;
}

bool StreamBuffer::finished() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return finished_;
}

bool StreamBuffer::succeeded() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return finished_ && ok_;
}

std::string StreamBuffer::take() {
    std::lock_guard<std::mutex> guard(mutex_);
    std::string body;
    body.reserve(static_cast<std::size_t>(stored_));
    for (std::size_t i = 0; i < blocks_.size(); ++i)
        body.append(blocks_[i].data(), std::min(kBlockBytes, static_cast<std::size_t>(stored_) - i * kBlockBytes));
    blocks_.clear();
    stored_ = 0;
    return body;
}

std::unique_ptr<ByteSource> makeStreamSource(std::shared_ptr<StreamBuffer> buffer, const std::atomic<bool>& stop) {
    return std::make_unique<StreamSource>(std::move(buffer), stop);
}

}  // namespace platform::audio
