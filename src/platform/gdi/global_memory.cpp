/*
 * Keeps byte blocks in one process-wide table behind integer handles and builds seekable,
 * reference-counted streams on them. A stream stores a handle and a position but no bytes, so its
 * reads and writes go through the same table as the Global functions, and two streams on one block
 * see each other's changes. One mutex guards the table and the bytes while a call runs. It is not
 * recursive, so code holding it must call findBlock and not a function that locks again.
 */
#include "platform/gdi/global_memory.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace platform {

namespace {

struct Blocks {
    std::mutex mutex;
    std::unordered_map<std::int32_t, std::vector<std::uint8_t>> blocks;
    // Starts at 1 and wraps back to 1, so 0 stays free to mean no block.
    std::int32_t next = 1;
};

Blocks& blocks() {
    static Blocks* b = new Blocks;  // never destroyed: blocks may be freed at exit
    return *b;
}

// The caller must hold the mutex, and the pointer is good only until the block is erased, so it
// should not be kept after the lock is released.
std::vector<std::uint8_t>* findBlock(Hglobal handle) {
    auto& map = blocks().blocks;
    auto it = map.find(handle.value);
    return it == map.end() ? nullptr : &it->second;
}

}  // namespace

Hglobal GlobalAlloc(UINT, std::size_t bytes) {
    if (bytes > kMaxGlobalBlock) return Hglobal();
    Blocks& b = blocks();
    std::lock_guard guard(b.mutex);
    std::int32_t h = b.next;
    b.next = b.next == INT32_MAX ? 1 : b.next + 1;
    b.blocks[h].assign(bytes, 0);
    return Hglobal(h);
}

// A refused size or unknown handle returns the null handle and leaves the table unchanged, so the
// caller still has the old block to free. Bytes added by growing are zero.
Hglobal GlobalReAlloc(Hglobal handle, std::size_t bytes, UINT) {
    if (bytes > kMaxGlobalBlock) return Hglobal();
    std::lock_guard guard(blocks().mutex);
    auto* block = findBlock(handle);
    if (!block) return Hglobal();
    block->resize(bytes, 0);
    return handle;
}

void* GlobalLock(Hglobal handle) {
    std::lock_guard guard(blocks().mutex);
    auto* block = findBlock(handle);
    return block && !block->empty() ? block->data() : nullptr;
}

// No lock count is kept: the result only tells whether the handle still names a block.
BOOL GlobalUnlock(Hglobal handle) {
    std::lock_guard guard(blocks().mutex);
    return findBlock(handle) ? 1 : 0;
}

std::size_t GlobalSize(Hglobal handle) {
    std::lock_guard guard(blocks().mutex);
    auto* block = findBlock(handle);
    return block ? block->size() : 0;
}

Hglobal GlobalFree(Hglobal handle) {
    std::lock_guard guard(blocks().mutex);
    return blocks().blocks.erase(handle.value) ? Hglobal() : handle;
}

std::vector<std::uint8_t> GlobalBytes(Hglobal handle) {
    std::lock_guard guard(blocks().mutex);
    auto* block = findBlock(handle);
    return block ? *block : std::vector<std::uint8_t>();
}

// ---- streams ---------------------------------------------------------------------------

IStream::~IStream() {
    if (ownsBlock_) GlobalFree(block_);
}

HRESULT IStream::Read(void* buffer, std::uint32_t count, std::uint32_t* read) {
    if (read) *read = 0;
    if (!buffer && count) return E_POINTER;
    std::lock_guard guard(blocks().mutex);
    auto* block = findBlock(block_);
    if (!block) return E_FAIL;
    // A position at or past the end leaves nothing to read, and the test keeps the unsigned
    // subtraction from wrapping. With 10 bytes, position 8 and count 5, 2 bytes are copied and the
    // result is S_FALSE, which FAILED does not report.
    std::uint64_t available = position_ < block->size() ? block->size() - position_ : 0;
    std::uint32_t n = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, available));
    if (n) std::memcpy(buffer, block->data() + position_, n);
    position_ += n;
    if (read) *read = n;
    return n == count ? S_OK : S_FALSE;
}

HRESULT IStream::Write(const void* buffer, std::uint32_t count, std::uint32_t* written) {
    if (written) *written = 0;
    if (!buffer && count) return E_POINTER;
    std::lock_guard guard(blocks().mutex);
    auto* block = findBlock(block_);
    if (!block) return E_FAIL;
    // Writing past the end fills the gap with zeros: with 4 bytes, position 6 and count 3, the
    // block grows to 9 and bytes 4 and 5 are zero. A count of 0 beyond the end still grows the
    // block to the position.
    std::uint64_t end = position_ + count;
    if (end > kMaxGlobalBlock) return STG_E_MEDIUMFULL;
    // The block grows as the writer goes, as a stream on a moveable block does.
    if (end > block->size()) block->resize(static_cast<std::size_t>(end), 0);
    if (count) std::memcpy(block->data() + position_, buffer, count);
    position_ = end;
    if (written) *written = count;
    return S_OK;
}

HRESULT IStream::Seek(std::int64_t move, DWORD origin, std::uint64_t* newPosition) {
    std::lock_guard guard(blocks().mutex);
    auto* block = findBlock(block_);
    if (!block) return E_FAIL;
    std::int64_t base = 0;
    switch (origin) {
    case STREAM_SEEK_SET: base = 0; break;
    case STREAM_SEEK_CUR: base = static_cast<std::int64_t>(position_); break;
    case STREAM_SEEK_END: base = static_cast<std::int64_t>(block->size()); break;
    default: return STG_E_INVALIDFUNCTION;
    }
    std::int64_t target = base + move;
    // Only positions before the start are refused. One past the end is kept, and the block does
    // not grow until a write.
    if (target < 0) return STG_E_INVALIDFUNCTION;
    position_ = static_cast<std::uint64_t>(target);
    if (newPosition) *newPosition = position_;
    return S_OK;
}

HRESULT IStream::SetSize(std::uint64_t size) {
    if (size > kMaxGlobalBlock) return STG_E_MEDIUMFULL;
    std::lock_guard guard(blocks().mutex);
    auto* block = findBlock(block_);
    if (!block) return E_FAIL;
    // The position stays put, so after shrinking it may lie past the end.
    block->resize(static_cast<std::size_t>(size), 0);
    return S_OK;
}

HRESULT IStream::GetSize(std::uint64_t* size) {
    if (!size) return E_POINTER;
    std::lock_guard guard(blocks().mutex);
    auto* block = findBlock(block_);
    if (!block) return E_FAIL;
    *size = block->size();
    return S_OK;
}

std::uint32_t IStream::AddRef() { return ++refs_; }

std::uint32_t IStream::Release() {
    // The count is kept in a local because the object may be gone by the return. Deleting an
    // owning stream locks the mutex in GlobalFree, so the caller must not hold it.
    std::uint32_t left = --refs_;
    if (left == 0) delete this;
    return left;
}

bool IStream::readToEnd(std::vector<std::uint8_t>& out) {
    std::lock_guard guard(blocks().mutex);
    auto* block = findBlock(block_);
    if (!block) return false;
    // A position past the end gives empty output, and the position then moves back to the end.
    std::size_t from = position_ < block->size() ? static_cast<std::size_t>(position_) : block->size();
    out.assign(block->begin() + static_cast<std::ptrdiff_t>(from), block->end());
    position_ = block->size();
    return true;
}

HRESULT CreateStreamOnHGlobal(Hglobal block, BOOL deleteOnRelease, IStream** stream) {
    if (!stream) return E_INVALIDARG;
    *stream = nullptr;
    if (!block) {
        block = GlobalAlloc(GMEM_MOVEABLE, 0);
        if (!block) return E_OUTOFMEMORY;
    } else {
        // Locked in this branch only, since GlobalAlloc in the other takes the mutex itself.
        std::lock_guard guard(blocks().mutex);
        if (!findBlock(block)) return E_INVALIDARG;
    }
    *stream = new IStream(block, deleteOnRelease != 0);
    return S_OK;
}

// Ownership does not move: if the stream owns the block, the handle goes stale at the last
// Release.
HRESULT GetHGlobalFromStream(IStream* stream, Hglobal* block) {
    if (!stream || !block) return E_INVALIDARG;
    *block = stream->block();
    return S_OK;
}

IStream* CreateStreamOnBytes(const void* data, std::size_t size) {
    Hglobal block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!block) return nullptr;
    // GlobalLock gives nullptr for an empty block, so size 0 skips the copy.
    if (size) std::memcpy(GlobalLock(block), data, size);
    GlobalUnlock(block);
    IStream* stream = nullptr;
    if (FAILED(CreateStreamOnHGlobal(block, 1, &stream))) {
        // No stream took the block over, so it is freed here.
        GlobalFree(block);
        return nullptr;
    }
    return stream;
}

}  // namespace platform
