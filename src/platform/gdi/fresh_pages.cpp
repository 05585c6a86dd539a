#include "platform/gdi/fresh_pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#include "platform/gdi/Surface.h"

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23  // Linux 5.14 on; older systems refuse it and nothing changes
#endif

namespace platform {

namespace {

// Fewer pages than this are cheaper to let fault than to ask about.
constexpr std::size_t kFewestPages = 8;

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

}  // namespace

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
