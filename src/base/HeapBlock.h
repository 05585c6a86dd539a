// A byte array on the process heap in the library's byte-array layout: the storage under
// every ByteBuffer. Kept apart from the file helpers so that the buffer, which loads and
// saves files, and the file helpers do not need each other.
#pragma once

#include <cstdint>
#include <string_view>

namespace sonivex {

// A byte array on the process heap, zero-filled: a 32-bit dimension count (1), a 32-bit
// element count, then the bytes. A default-constructed block is the shared empty byte
// array: it has no storage and is never written to.
class HeapBlock {
public:
    HeapBlock() = default;
    HeapBlock(HeapBlock&& other) noexcept;
    HeapBlock& operator=(HeapBlock&& other) noexcept;
    HeapBlock(const HeapBlock&) = delete;
    HeapBlock& operator=(const HeapBlock&) = delete;
    ~HeapBlock();

    bool isSharedEmpty() const { return storage_ == nullptr; }
    // Bytes the block was allocated for.
    std::int32_t allocated() const { return allocated_; }
    // The element-count word (the visible length).
    std::int32_t count() const;
    // Sets the element-count word within the allocation; false on the shared empty array.
    bool setCount(std::int32_t n);
    std::uint8_t* data();
    const std::uint8_t* data() const;
    // The first count() bytes.
    std::string_view bytes() const;

private:
    friend HeapBlock allocHeapBlock(std::int32_t n);
    std::uint8_t* storage_ = nullptr;
    std::int32_t allocated_ = 0;
};

// A zero-filled heap block of n bytes, or the shared empty byte array when n <= 0 or the
// heap has no memory.
HeapBlock allocHeapBlock(std::int32_t n);

}  // namespace sonivex
