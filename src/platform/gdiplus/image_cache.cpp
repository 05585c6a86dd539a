// Decoded pictures kept by the content of their bytes. The component library keeps its
// images as encoded bytes (image-list frames, skin images, built-in pictures) and
// decodes them around every drawing, so the same few small files come back on every
// paint. Each is decoded once; later requests get a fresh copy of the decoded image,
// which the caller owns and may draw on, select frames of or dispose of without
// touching what is kept. The cache is small and bounded, and forgets the least
// recently used pictures first.
//
// Pictures the program encodes for itself (a tinted skin icon, an image list's cut, an
// expander glyph) are mostly decoded again moments later by what draws them. The encoder
// makes their decoded form from its own rows as it writes them, and that is kept beside
// the bytes until bytes equal to them are first decoded: the decode is then a copy instead
// of an inflate. Only small pictures, a few of them, the oldest dropped first.
#include <cstring>
#include <list>
#include <mutex>
#include <new>
#include <string_view>
#include <unordered_map>

#include "platform/gdiplus/image_internal.h"

namespace platform::image_detail {

namespace {

// Bytes of encoded data and pixels kept together, and the most that one picture may
// take: skin pieces, frames and icons fit many times over; a photograph is not kept.
inline constexpr std::size_t kCacheBudget = std::size_t{32} << 20;
inline constexpr std::size_t kLargestEntry = std::size_t{4} << 20;

// The encoder's pictures not decoded yet: icons and cuts, not window-sized paintings,
// whose copy would cost fresh memory for bytes that are rarely decoded again.
inline constexpr std::size_t kMadeEntries = 16;
inline constexpr std::size_t kMadeBudget = std::size_t{1} << 20;
inline constexpr std::size_t kLargestMade = std::size_t{256} << 10;

struct Entry {
    std::size_t hash = 0;
    std::vector<std::uint8_t> bytes;
    std::unique_ptr<GpImage> image;
    std::size_t cost = 0;
};

struct Cache {
    std::mutex mutex;
    std::list<Entry> entries;  // most recently used first
    std::unordered_map<std::size_t, std::list<Entry>::iterator> byHash;
    std::size_t used = 0;
    std::size_t decodes = 0;
    std::list<Entry> made;  // the encoder's pictures, newest first
    std::size_t madeUsed = 0;
};

Cache& cache() {
    static Cache* c = new Cache;  // never destroyed: images may be decoded at exit
    return *c;
}

std::size_t hashOf(const std::uint8_t* data, std::size_t size) {
    return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(data), size));
}

bool holds(const Entry& entry, std::size_t hash, const std::uint8_t* data, std::size_t size) {
    return entry.hash == hash && entry.bytes.size() == size && std::memcmp(entry.bytes.data(), data, size) == 0;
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

void dropMadeBeyond(Cache& c, std::size_t entries, std::size_t budget) {
    while ((c.made.size() > entries || c.madeUsed > budget) && !c.made.empty()) {
        c.madeUsed -= c.made.back().cost;
        c.made.pop_back();
    }
}

// The encoder's picture of bytes equal to `data`, taken out of the list; null when none.
std::unique_ptr<GpImage> takeMade(Cache& c, std::size_t hash, const std::uint8_t* data, std::size_t size) {
    for (auto it = c.made.begin(); it != c.made.end(); ++it) {
        if (!holds(*it, hash, data, size)) continue;
        std::unique_ptr<GpImage> image = std::move(it->image);
        c.madeUsed -= it->cost;
        c.made.erase(it);
        return image;
    }
    return nullptr;
}

// Keeps the decoded form of bytes just encoded, unless bytes equal to them are kept already
// (the same icon tinted alike for two buttons): their decode is served either way.
void rememberMade(Cache& c, const std::vector<std::uint8_t>& bytes, std::unique_ptr<GpImage> image) {
    const std::size_t hash = hashOf(bytes.data(), bytes.size());
    if (auto kept = c.byHash.find(hash); kept != c.byHash.end() && holds(*kept->second, hash, bytes.data(), bytes.size()))
        return;
    for (const Entry& entry : c.made) {
        if (holds(entry, hash, bytes.data(), bytes.size())) return;
    }
    const std::size_t cost = costOf(*image, bytes.size());
    c.made.push_front(Entry{hash, bytes, std::move(image), cost});
    c.madeUsed += cost;
    dropMadeBeyond(c, kMadeEntries, kMadeBudget);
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
    const std::size_t hash = hashOf(data, size);
    Cache& c = cache();
    {
        std::lock_guard guard(c.mutex);
        auto found = c.byHash.find(hash);
        if (found != c.byHash.end() && holds(*found->second, hash, data, size)) {
            c.entries.splice(c.entries.begin(), c.entries, found->second);
            out = std::make_unique<GpImage>(*found->second->image);
            return GpStatus::Ok;
        }
        if (std::unique_ptr<GpImage> made = takeMade(c, hash, data, size)) {
            if (keep) remember(c, hash, data, size, *made);
            out = std::move(made);
            return GpStatus::Ok;
        }
    }
    // Decoded outside the lock: other threads' pictures need not wait for this one.
    const GpStatus status = decodeUncached(data, size, out);
    std::lock_guard guard(c.mutex);
    ++c.decodes;
    if (keep && status == GpStatus::Ok && out) remember(c, hash, data, size, *out);
    return status;
}

GpStatus encodePictureBytes(const Surface& pixels, std::vector<std::uint8_t>& out) {
    if (pixels.empty() || pixels.pixels.size() * sizeof(std::uint32_t) > kLargestMade)
        return encodePng(pixels, out, PngUse::Picture);
    std::unique_ptr<GpImage> decoded;
    try {
        decoded = std::make_unique<GpImage>();
        decoded->pixels.resize(pixels.width, pixels.height);
    } catch (const std::bad_alloc&) {
        return encodePng(pixels, out, PngUse::Picture);
    }
    const GpStatus status = encodePng(pixels, out, PngUse::Picture, &decoded->pixels);
    if (status != GpStatus::Ok) return status;
    // What decodePng reports for bytes with an alpha channel and no resolution chunk.
    decoded->rawFormat = ImageFormatPNG;
    decoded->pixelFormat = PixelFormat32bppARGB;
    Cache& c = cache();
    std::lock_guard guard(c.mutex);
    try {
        rememberMade(c, out, std::move(decoded));
    } catch (const std::bad_alloc&) {
        // Not kept: the bytes are decoded as any others.
    }
    return GpStatus::Ok;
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
    const std::size_t held = c.used + c.madeUsed;
    image_detail::evictBeyond(c, 0);
    image_detail::dropMadeBeyond(c, 0, 0);
    return held;
}

}  // namespace platform
