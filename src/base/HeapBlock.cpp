/*
 * Manages one heap allocation laid out as two 32-bit words followed by the data bytes.
 * allocHeapBlock creates the storage, moves pass it on and the destructor frees it, so each
 * allocation has one owner. The count word may be lower than allocated_, and bytes shows only that
 * many.
 */
#include "base/HeapBlock.h"

#include "platform/kernel/process.h"

#include <cstring>
#include <limits>

namespace sonivex {

namespace {
constexpr std::int32_t kHeaderBytes = 8;  // dimension count and element count
}  // namespace

HeapBlock::HeapBlock(HeapBlock&& other) noexcept : storage_(other.storage_), allocated_(other.allocated_) {
    // The source must let go of the pointer, or both destructors would free the same storage.
    other.storage_ = nullptr;
    other.allocated_ = 0;
}

HeapBlock& HeapBlock::operator=(HeapBlock&& other) noexcept {
    if (this != &other) {
        platform::heapFree(storage_);
        storage_ = other.storage_;
        allocated_ = other.allocated_;
        other.storage_ = nullptr;
        other.allocated_ = 0;
    }
    return *this;
}

HeapBlock::~HeapBlock() { platform::heapFree(storage_); }

std::int32_t HeapBlock::count() const {
    if (storage_ == nullptr) return 0;
    std::int32_t n = 0;
    std::memcpy(&n, storage_ + 4, sizeof n);
    return n;
}

bool HeapBlock::setCount(std::int32_t n) {
    // Bounding n by allocated_ keeps the view from bytes inside the storage.
    if (storage_ == nullptr || n < 0 || n > allocated_) return false;
    std::memcpy(storage_ + 4, &n, sizeof n);
    return true;
}

std::uint8_t* HeapBlock::data() { return storage_ == nullptr ? nullptr : storage_ + kHeaderBytes; }

const std::uint8_t* HeapBlock::data() const { return storage_ == nullptr ? nullptr : storage_ + kHeaderBytes; }

std::string_view HeapBlock::bytes() const {
    if (storage_ == nullptr) return {};
    return {reinterpret_cast<const char*>(data()), static_cast<std::size_t>(count())};
}

HeapBlock allocHeapBlock(std::int32_t n) {
    HeapBlock block;
    if (n <= 0 || n > std::numeric_limits<std::int32_t>::max() - kHeaderBytes) return block;
    auto* storage = static_cast<std::uint8_t*>(platform::heapAlloc(static_cast<std::size_t>(n) + kHeaderBytes));
    if (storage == nullptr) return block;
    const std::int32_t dims = 1;
    std::memcpy(storage, &dims, sizeof dims);
    // The count starts at the full n: a request for 10240 takes 10248 bytes and shows 10240
    // elements until setCount lowers it.
    std::memcpy(storage + 4, &n, sizeof n);
    block.storage_ = storage;
    block.allocated_ = n;
    return block;
}

}  // namespace sonivex
