#include "platform/gdi/fresh_pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/gdi/Surface.h"
#include "platform/kernel/process.h"

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23  // Linux 5.14 on; older systems refuse it and nothing changes
#endif

namespace platform {

namespace {

// Fewer pages than this are cheaper to let fault than to ask about.
constexpr std::size_t kFewestPages = 8;
// A block with fewer whole pages than this is cheaper to clear than to ask about.
constexpr std::size_t kFewestUnclearedPages = 4;
// The system's large pages, in which the start heap is held.
constexpr std::size_t kLargePageBytes = 2u << 20;
// Pages asked about at a time: the answer's bytes stay on the stack.
constexpr std::size_t kPagesPerQuestion = 512;

struct PageSpan {
    std::uintptr_t first = 0;
    std::size_t count = 0;
};

// The whole pages inside the block: its neighbours' are not ours to ask about.
PageSpan wholePages(const void* pixels, std::size_t bytes) {
    const std::uintptr_t page = pageBytes();
    const auto from = reinterpret_cast<std::uintptr_t>(pixels);
    const std::uintptr_t first = (from + page - 1) / page * page;
    const std::uintptr_t last = (from + bytes) / page * page;
    return last > first ? PageSpan{first, (last - first) / page} : PageSpan{};
}

// Clears the pages of a run the system holds. The others read as zero: never touched, or
// given back. A page the system moved out to swap reads as absent too but keeps its data,
// so the absent pages are given up as well, which costs next to nothing where nothing is
// there, and makes a swapped page read as zero.
void clearHeldPages(unsigned char* first, std::size_t count) {
    const std::size_t page = pageBytes();
    unsigned char resident[kPagesPerQuestion];
    for (std::size_t done = 0; done < count;) {
        unsigned char* at = first + done * page;
        const std::size_t n = std::min(count - done, kPagesPerQuestion);
        done += n;
        if (mincore(at, n * page, resident) != 0) {
            std::memset(at, 0, n * page);
            continue;
        }
        for (std::size_t i = 0; i < n;) {
            const bool held = (resident[i] & 1) != 0;
            std::size_t end = i + 1;
            while (end < n && ((resident[end] & 1) != 0) == held) ++end;
            unsigned char* from = at + i * page;
            const std::size_t bytes = (end - i) * page;
            if (held || madvise(from, bytes, MADV_DONTNEED) != 0) std::memset(from, 0, bytes);
            i = end;
        }
    }
}

bool inStartHeap(const void* block) {
    const HeapRange heap = startHeapRange();
    const auto at = reinterpret_cast<std::uintptr_t>(block);
    const auto from = reinterpret_cast<std::uintptr_t>(heap.from);
    return at >= from && at - from < heap.bytes;
}

}  // namespace

void* allocateZeroed(std::size_t bytes) {
    // One page more than the fewest: a block's ends take up to one page of it.
    if (bytes < (kFewestUnclearedPages + 1) * pageBytes()) return std::calloc(1, bytes);
    auto* block = static_cast<unsigned char*>(std::malloc(bytes));
    if (block == nullptr) return nullptr;
    // In the start heap, a block smaller than a large page lies in large pages that the heap's
    // records at its ends have brought in already: every page is held, and asking only adds
    // to the clear.
    if (bytes < kLargePageBytes && inStartHeap(block)) {
        std::memset(block, 0, bytes);
        return block;
    }
    const PageSpan pages = wholePages(block, bytes);
    auto* first = reinterpret_cast<unsigned char*>(pages.first);
    unsigned char* end = first + pages.count * pageBytes();
    // The ends share their pages with the heap's own records and other blocks.
    std::memset(block, 0, static_cast<std::size_t>(first - block));
    std::memset(end, 0, static_cast<std::size_t>(block + bytes - end));
    clearHeldPages(first, pages.count);
    return block;
}

std::size_t pageBytes() {
    static const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return page;
}

void prepareForWriting(void* pixels, std::size_t bytes) {
    const PageSpan span = wholePages(pixels, bytes);
    if (span.count > 0) madvise(reinterpret_cast<void*>(span.first), span.count * pageBytes(), MADV_POPULATE_WRITE);
}

std::size_t absentPages(const void* pixels, std::size_t bytes) {
    const PageSpan span = wholePages(pixels, bytes);
    if (span.count == 0) return 0;
    const std::size_t page = pageBytes();
    std::vector<unsigned char> resident(span.count);
    if (mincore(reinterpret_cast<void*>(span.first), span.count * page, resident.data()) != 0) return 0;
    std::size_t absent = 0;
    for (unsigned char r : resident) absent += (r & 1) == 0 ? 1 : 0;
    return absent;
}

bool mostlyAbsent(const void* pixels, std::size_t bytes) {
    const PageSpan span = wholePages(pixels, bytes);
    if (span.count < kFewestPages) return false;
    const std::size_t page = pageBytes();
    unsigned char lastResident = 0;
    if (mincore(reinterpret_cast<void*>(span.first + (span.count - 1) * page), page, &lastResident) != 0 ||
        (lastResident & 1) != 0)
        return false;
    return absentPages(pixels, bytes) * 4 >= span.count;
}

void prepareFreshPages(void* pixels, std::size_t bytes) {
    if (mostlyAbsent(pixels, bytes)) prepareForWriting(pixels, bytes);
}

}  // namespace platform
