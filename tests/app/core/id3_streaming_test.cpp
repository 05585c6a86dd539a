// The tag writers on a large file: a block at a time, whatever the file's size. The heap in
// use is counted by this program's own operator new while a write runs.
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>

#include "app/core/Id3Writer.h"
#include "app/core/id3_reader.h"
#include "platform/kernel/files.h"
#include "platform/kernel/temp_folder.h"

namespace {

std::atomic<bool> counting{false};
std::atomic<long long> inUse{0};
std::atomic<long long> peak{0};

void* counted(std::size_t n) {
    void* block = std::malloc(n == 0 ? 1 : n);
    if (block == nullptr) throw std::bad_alloc();
    if (counting) {
        const long long now = inUse += static_cast<long long>(malloc_usable_size(block));
        long long high = peak;
        while (now > high && !peak.compare_exchange_weak(high, now)) {
        }
    }
    return block;
}

void uncounted(void* block) {
    if (block == nullptr) return;
    if (counting) inUse -= static_cast<long long>(malloc_usable_size(block));
    std::free(block);
}

// The most heap the call had in use at once, beyond what was in use before it.
template <class Call>
long long peakHeapOf(Call call) {
    inUse = 0;
    peak = 0;
    counting = true;
    call();
    counting = false;
    return peak;
}

}  // namespace

void* operator new(std::size_t n) { return counted(n); }
void* operator new[](std::size_t n) { return counted(n); }
void operator delete(void* block) noexcept { uncounted(block); }
void operator delete[](void* block) noexcept { uncounted(block); }
void operator delete(void* block, std::size_t) noexcept { uncounted(block); }
void operator delete[](void* block, std::size_t) noexcept { uncounted(block); }
// The standard library's temporary buffers (a stable sort's) come from the nothrow form and go
// back through the sized delete above: both forms are this file's, or the sanitizer's
// allocator sees a block it handed out freed by another.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return counted(n);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t& tag) noexcept { return operator new(n, tag); }
void operator delete(void* block, const std::nothrow_t&) noexcept { uncounted(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { uncounted(block); }

namespace sonivex {
namespace {

std::string audioBytes(std::size_t n) {
    std::string audio(n, '\0');
    for (std::size_t i = 0; i < n; ++i) audio[i] = static_cast<char>((i * 31 + i / 4099) & 0xFF);
    return audio;
}

std::size_t leftoverFiles(const std::string& folder) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

TEST(Id3Streaming, ALargeFileIsTaggedABlockAtATime) {
    testutil::TempFolder folder;
    const std::string audio = audioBytes((24u << 20) + 123);
    const std::string oldTag = std::string("ID3\x04\x00\x00", 6) + synchsafeBytes(3000) + std::string(3000, 'p');
    const std::string before = oldTag + audio;
    DownloadTag fields;
    fields.title = "鼓 声";
    fields.artist = "Tarnelsoft-Sonivex专用";
    fields.year = "2019";
    const std::string newTag = buildId3Tag(fields);
    const std::string source = folder / "sound.MP3.tmp", target = folder / "sound.MP3";
    ASSERT_TRUE(platform::writeWholeFile(source, before));

    // A small block: the heap in use stays near the block, not the file.
    const long long copyPeak =
        peakHeapOf([&] { EXPECT_TRUE(writeTaggedCopy(source, target, newTag, true, 64 << 10)); });
    EXPECT_LT(copyPeak, 1 << 20);
    const std::string written = platform::readWholeFile(target).value_or("");
    EXPECT_TRUE(written == newTag + audio) << "the new tag, then the audio byte for byte";
    EXPECT_EQ(sxtest::readId3Frames(written), sxtest::readId3Frames(newTag)) << "the tag reads as it always did";
    EXPECT_TRUE(platform::readWholeFile(source) == before) << "the source is only read";

    // A file already at the target is kept, and nothing is left beside it.
    DownloadTag other;
    other.title = "x";
    EXPECT_FALSE(writeTaggedCopy(source, target, buildId3Tag(other), true, 64 << 10));
    EXPECT_TRUE(platform::readWholeFile(target) == newTag + audio);
    EXPECT_EQ(leftoverFiles(folder.path()), 2u);

    // In place with the default block: a few MB at most for a file of 24.
    const long long inPlacePeak = peakHeapOf([&] { EXPECT_TRUE(writeId3Tag(source, fields)); });
    EXPECT_LT(inPlacePeak, 4 << 20);
    EXPECT_TRUE(platform::readWholeFile(source) == newTag + audio);
    EXPECT_EQ(leftoverFiles(folder.path()), 2u);
}

}  // namespace
}  // namespace sonivex
