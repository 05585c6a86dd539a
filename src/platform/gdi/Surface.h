// A raster surface: premultiplied ARGB pixels, top-down rows, stride in pixels equal to
// the width. Top-level windows keep one as their composed picture; memory DCs and DIB
// sections draw into one; Cairo wraps one without copying (CAIRO_FORMAT_ARGB32).
//
// The pixels live on the heap, except where a back end gives a top-level window's surface
// memory it shares with its display server (`PixelMemory`), so that presenting hands the
// server the window's own pixels instead of a copy. That memory goes with the pixels when a
// surface is moved or swapped; a copy of a surface is always on the heap.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/types.h"

namespace platform {

// Has the system give the pages of `bytes` from `pixels` on at once, where all of them are
// about to be written (a new picture copied or drawn whole): one request instead of a page
// fault for each page, which costs several times the writing itself. Pages already there
// cost nothing; a system that cannot do it lets them fault in as they are written.
void prepareForWriting(void* pixels, std::size_t bytes);

// `bytes` of zeroed heap memory (calloc), or nullptr when there is none. A block of several
// pages is cleared only where it may hold old data: the pages the system holds for it and
// the parts of pages it shares with its neighbours. A page the system has not given yet
// reads as zero and is left to fault in when something draws on it; calloc would clear
// it, since it cannot tell fresh pages from a reused block's once the heap has grown and
// shrunk. A block smaller than a large page in the start heap is cleared whole: the heap
// has brought in the large pages it lies in.
void* allocateZeroed(std::size_t bytes);

class PixelMemory {
public:
    struct Block {
        void* pixels = nullptr;
        bool zeroed = false;  // fresh from the system, so zero already; else cleared by the caller
    };
    virtual ~PixelMemory() = default;
    // `bytes` of its own memory, or no pixels when it has none to give (the heap is used).
    virtual Block allocate(std::size_t bytes) = 0;
    // Takes back memory it gave; false for memory it did not give.
    virtual bool release(void* block, std::size_t bytes) = 0;
};

template <class T>
class PixelAllocator {
public:
    using value_type = T;
    using propagate_on_container_copy_assignment = std::false_type;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;
    using is_always_equal = std::false_type;

    PixelAllocator() = default;
    explicit PixelAllocator(std::shared_ptr<PixelMemory> memory) : memory_(std::move(memory)) {}
    template <class U>
    PixelAllocator(const PixelAllocator<U>& other) : memory_(other.memory()) {}
    // Copied, never moved: a surface moved from keeps allocating where it did.
    PixelAllocator(const PixelAllocator&) = default;
    PixelAllocator& operator=(const PixelAllocator&) = default;

    // Zeroed memory. From the heap through allocateZeroed, and from the back end's memory
    // cleared only where it reused a block: memory the system hands out fresh is zero already
    // and is not written, so a new picture's pages are faulted in by what draws them, not by
    // a clear before it.
    T* allocate(std::size_t count) {
        if (memory_) {
            if (const PixelMemory::Block block = memory_->allocate(count * sizeof(T)); block.pixels) {
                if (!block.zeroed) std::memset(block.pixels, 0, count * sizeof(T));
                return static_cast<T*>(block.pixels);
            }
        }
        if (count > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
        if (void* block = allocateZeroed(count * sizeof(T))) return static_cast<T*>(block);
        throw std::bad_alloc();
    }
    void deallocate(T* block, std::size_t count) {
        if (memory_ && memory_->release(block, count * sizeof(T))) return;
        std::free(block);
    }
    // An element made without a value keeps what the memory holds: zero, since allocate
    // zeroes. So a vector of these is only sized up from empty (a new vector for each
    // size), never shrunk and grown again in place, which would bring back old values.
    template <class U>
    void construct(U* at) noexcept {
        ::new (static_cast<void*>(at)) U;
    }
    template <class U, class... Args>
    void construct(U* at, Args&&... args) {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
    PixelAllocator select_on_container_copy_construction() const { return PixelAllocator(); }
    const std::shared_ptr<PixelMemory>& memory() const { return memory_; }
    friend bool operator==(const PixelAllocator& a, const PixelAllocator& b) { return a.memory_ == b.memory_; }

private:
    std::shared_ptr<PixelMemory> memory_;
};

// The pixel rows; reads as a std::vector of pixels, and converts to one.
class PixelVector : public std::vector<std::uint32_t, PixelAllocator<std::uint32_t>> {
public:
    using Base = std::vector<std::uint32_t, PixelAllocator<std::uint32_t>>;
    using Base::Base;
    PixelVector() = default;
    operator std::vector<std::uint32_t>() const { return std::vector<std::uint32_t>(begin(), end()); }
    friend bool operator==(const PixelVector& a, const std::vector<std::uint32_t>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
};

struct Surface {
    int width = 0;
    int height = 0;
    PixelVector pixels;  // premultiplied 0xAARRGGBB, row after row

    Surface() = default;
    Surface(int w, int h) { resize(w, h); }
    // A surface whose pixels come from `memory` (the heap where it has none to give).
    Surface(int w, int h, std::shared_ptr<PixelMemory> memory)
        : pixels(PixelAllocator<std::uint32_t>(std::move(memory))) {
        resize(w, h);
    }

    // All pixels transparent (0). The pixels are new zeroed memory, never a clear of the old:
    // memory fresh from the system is not touched until drawn on. Memory a back end gave
    // that holds the new size is cleared in place instead, so that the surface keeps it.
    void resize(int w, int h) {
        width = w > 0 ? w : 0;
        height = h > 0 ? h : 0;
        const std::size_t count = static_cast<std::size_t>(width) * height;
        if (pixels.get_allocator().memory() && count <= pixels.capacity()) {
            pixels.resize(count);
            std::fill(pixels.begin(), pixels.end(), 0u);
        } else {
            pixels = PixelVector(count, pixels.get_allocator());
        }
    }
    bool empty() const { return width == 0 || height == 0; }
    std::uint32_t* row(int y) { return pixels.data() + static_cast<std::size_t>(y) * width; }
    const std::uint32_t* row(int y) const { return pixels.data() + static_cast<std::size_t>(y) * width; }
    // Premultiplied pixel; 0 outside the surface.
    std::uint32_t at(int x, int y) const {
        return (x < 0 || y < 0 || x >= width || y >= height) ? 0 : row(y)[x];
    }
    void fill(std::uint32_t premultiplied) { pixels.assign(pixels.size(), premultiplied); }
};

}  // namespace platform
