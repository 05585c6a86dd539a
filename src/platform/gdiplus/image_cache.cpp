// Decoded pictures kept by the content of their bytes. The component library keeps its
// images as encoded bytes (image-list frames, skin images, built-in pictures) and
// decodes them around every drawing, so the same few small files come back on every
// paint. Each is decoded once; later requests get a fresh copy of the decoded image,
// which the caller owns and may draw on, select frames of or dispose of without
// touching what is kept. The cache is small and bounded, and forgets the least
// recently used pictures first.
#include <cstring>
#include <list>
#include <mutex>
#include <string_view>
#include <unordered_map>

#include "platform/gdiplus/image_internal.h"

namespace platform::image_detail {

namespace {

// Bytes of encoded data and pixels kept together, and the most that one picture may
// take: skin pieces, frames and icons fit many times over; a photograph is not kept.
inline constexpr std::size_t kCacheBudget = std::size_t{32} << 20;
inline constexpr std::size_t kLargestEntry = std::size_t{4} << 20;

struct Entry {
    std::size_t hash = 0;
    std::vector<std::uint8_t> bytes;
    std::unique_ptr<const GpImage> image;
    std::size_t cost = 0;
};

struct Cache {
    std::mutex mutex;
    std::list<Entry> entries;  // most recently used first
    std::unordered_map<std::size_t, std::list<Entry>::iterator> byHash;
    std::size_t used = 0;
    std::size_t decodes = 0;
};

Cache& cache() {
    static Cache* c = new Cache;  // never destroyed: images may be decoded at exit
    return *c;
}

std::size_t costOf(const GpImage& image, std::size_t encodedBytes) {
    std::size_t pixels = image.pixels.pixels.size();
    for (const Surface& frame : image.frames) pixels += frame.pixels.size();
    return encodedBytes + pixels * sizeof(std::uint32_t);
}

void evictBeyond(Cache& c, std::size_t budget) {
    while (c.used > budget && !c.entries.empty()) {
        Entry& last = c.entries.back();
        c.used -= last.cost;
        c.byHash.erase(last.hash);
        c.entries.pop_back();
    }
}

void remember(Cache& c, std::size_t hash, const std::uint8_t* data, std::size_t size, const GpImage& image) {
    const std::size_t cost = costOf(image, size);
    if (cost > kLargestEntry) return;
    if (auto old = c.byHash.find(hash); old != c.byHash.end()) {
        // Another picture whose bytes share the hash: the newer one takes its place.
        c.used -= old->second->cost;
        c.entries.erase(old->second);
        c.byHash.erase(old);
    }
    c.entries.push_front(Entry{hash, std::vector<std::uint8_t>(data, data + size), std::make_unique<GpImage>(image), cost});
    c.byHash[hash] = c.entries.begin();
    c.used += cost;
    evictBeyond(c, kCacheBudget);
}

}  // namespace

GpStatus decodeImage(const std::uint8_t* data, std::size_t size, std::unique_ptr<GpImage>& out, bool keep) {
    out.reset();
    if (!data || size == 0) return decodeUncached(data, size, out);
    const std::size_t hash = std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(data), size));
    Cache& c = cache();
    {
        std::lock_guard guard(c.mutex);
        auto found = c.byHash.find(hash);
        if (found != c.byHash.end()) {
            const Entry& entry = *found->second;
            if (entry.bytes.size() == size && std::memcmp(entry.bytes.data(), data, size) == 0) {
                c.entries.splice(c.entries.begin(), c.entries, found->second);
                out = std::make_unique<GpImage>(*entry.image);
                return GpStatus::Ok;
            }
        }
    }
    // Decoded outside the lock: other threads' pictures need not wait for this one.
    const GpStatus status = decodeUncached(data, size, out);
    std::lock_guard guard(c.mutex);
    ++c.decodes;
    if (keep && status == GpStatus::Ok && out) remember(c, hash, data, size, *out);
    return status;
}

std::size_t decodeCount() {
    std::lock_guard guard(cache().mutex);
    return cache().decodes;
}

void clearDecodeCache() { ReleaseDecodedImages(); }

}  // namespace platform::image_detail

namespace platform {

std::size_t ReleaseDecodedImages() {
    image_detail::Cache& c = image_detail::cache();
    std::lock_guard guard(c.mutex);
    const std::size_t held = c.used;
    image_detail::evictBeyond(c, 0);
    return held;
}

}  // namespace platform
