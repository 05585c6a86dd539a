// Heap memory for pictures: every new surface reads transparent over memory that held other
// pictures, and a large new one leaves the pages the system has not given yet untouched.
// Each test runs in a process of its own (the test run again alone), since the start heap
// changes how the whole process's heap works.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/Surface.h"
#include "platform/gdi/fresh_pages.h"
#include "platform/kernel/process.h"

namespace platform {
namespace {

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "failed: %s\n", what.c_str());
    std::exit(1);
}

struct Size2 {
    int w, h;
};

// Sizes from a pixel to a picture larger than a window: within a page, a few pages (the
// smallest block cleared by pages), odd widths whose ends fall inside pages, window sized,
// and larger than a large page.
constexpr Size2 kSizes[] = {{1, 1},     {40, 30},   {64, 64},    {64, 81},     {100, 51},
                            {650, 520}, {1100, 700}, {2049, 1025}, {3000, 1500}};

// Blocks of every size above, written all over and freed: the heap's next blocks of these
// sizes are this memory again, pages held and full of old data.
void dirtyTheHeap(unsigned char value) {
    std::vector<void*> blocks;
    for (const Size2& s : kSizes) {
        const std::size_t bytes = static_cast<std::size_t>(s.w) * s.h * 4;
        void* block = std::malloc(bytes);
        if (block == nullptr) fail("no memory");
        std::memset(block, value, bytes);
        blocks.push_back(block);
    }
    // Read back, so that the compiler keeps the writes to blocks it sees freed.
    unsigned sum = 0;
    for (void* block : blocks) sum += *static_cast<volatile unsigned char*>(block);
    if (sum != value * std::size(kSizes)) fail("a block lost its data");
    for (void* block : blocks) std::free(block);
}

// Surfaces of every size at once, then again after they were drawn on and freed: each
// reads transparent to its last pixel.
void expectTransparentSurfaces(const char* heap) {
    for (int round = 0; round < 2; ++round) {
        std::vector<Surface> surfaces;
        for (const Size2& s : kSizes) {
            surfaces.emplace_back(s.w, s.h);
            const Surface& made = surfaces.back();
            const auto clear = std::count(made.pixels.begin(), made.pixels.end(), 0u);
            if (clear != static_cast<long>(s.w) * s.h)
                fail(std::string(heap) + ", round " + std::to_string(round) + ": a " + std::to_string(s.w) + "x" +
                     std::to_string(s.h) + " surface has " + std::to_string(s.w * s.h - clear) + " pixels not clear");
        }
        for (Surface& s : surfaces) s.fill(0xFF5A5A5A);
    }
}

TEST(HeapPixels, EveryNewSurfaceReadsTransparentOverReusedMemory) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto run = [] {
        // The heap as a process finds it: large blocks straight from the system.
        dirtyTheHeap(0xA5);
        expectTransparentSurfaces("the usual heap");
        // The program's start heap: large blocks on the heap, in large pages, partly held.
        prepareStartHeap();
        dirtyTheHeap(0x5A);
        expectTransparentSurfaces("the start heap");
        // After a compaction the free pages went back to the system; what the heap kept
        // still holds old data.
        dirtyTheHeap(0xC3);
        heapCompact();
        expectTransparentSurfaces("the compacted heap");
        dirtyTheHeap(0x3C);
        expectTransparentSurfaces("the compacted heap, reused");
        std::exit(0);
    };
    EXPECT_EXIT(run(), testing::ExitedWithCode(0), "");
}

// A window-sized picture taken from the start heap, whose free space the heap no longer knows
// as fresh: the pages the system has not given stay so until something draws on them.
TEST(HeapPixels, ANewLargeSurfaceOnTheStartHeapLeavesItsFreshPagesAlone) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers keep a heap of their own";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto run = [] {
        prepareStartHeap();
        const HeapRange heap = startHeapRange();
        if (heap.bytes == 0) fail("no start heap");
        Surface s(2400, 1600);  // 15 MB
        const auto at = reinterpret_cast<std::uintptr_t>(s.pixels.data());
        const auto from = reinterpret_cast<std::uintptr_t>(heap.from);
        if (at < from || at >= from + heap.bytes) fail("the surface is not on the start heap");
        const std::size_t bytes = s.pixels.size() * sizeof(std::uint32_t);
        // The heap's records at the block's ends bring in the large pages there.
        if (absentPages(s.pixels.data(), bytes) * 2 < bytes / pageBytes()) fail("the new surface's pages were brought in");
        if (s.at(0, 0) != 0 || s.at(1200, 800) != 0 || s.at(2399, 1599) != 0) fail("the surface is not transparent");
        std::exit(0);
    };
    EXPECT_EXIT(run(), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace platform
