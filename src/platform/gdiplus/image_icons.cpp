// Icons: .ico files, and icons and cursors made from the bytes of an icon resource.
// An icon image is stored either as PNG (every icon made in the last many years, at
// least its 256 x 256 image) or as a DIB whose height counts the colour and the mask
// rows. PNG images are decoded as PNG; a DIB is given the directory of a one-image .ico
// file and handed to the icon decoder, so that the decoder only ever sees one image
// that we have checked.
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdiplus/image_pixbuf.h"

namespace platform {

namespace image_detail {

namespace {

inline constexpr std::size_t kDirectoryHeader = 6;
inline constexpr std::size_t kDirectoryEntry = 16;

std::uint32_t le16(const std::uint8_t* p) { return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8); }
std::uint32_t le32(const std::uint8_t* p) { return le16(p) | (le16(p + 2) << 16); }
std::uint32_t be32(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

void putLe(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

bool isPng(const std::uint8_t* image, std::size_t n) {
    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (n < 8) return false;
    for (int i = 0; i < 8; ++i) {
        if (image[i] != kSignature[i]) return false;
    }
    return true;
}

// What an icon image says of itself: its size and colour depth. False when the bytes
// are too few to say.
struct IconImageFacts {
    long long width = 0;
    long long height = 0;
    int bits = 0;
    bool png = false;
};

bool readFacts(const std::uint8_t* image, std::size_t n, IconImageFacts& facts) {
    if (isPng(image, n)) {
        if (n < 24) return false;
        facts = {be32(image + 16), be32(image + 20), 32, true};
        return true;
    }
    if (n < 40) return false;
    facts.width = static_cast<std::int32_t>(le32(image + 4));
    facts.height = static_cast<std::int32_t>(le32(image + 8)) / 2;
    facts.bits = static_cast<int>(le16(image + 14));
    return true;
}

// Does a DIB (header, colour table, colour bits and, below 32 bits, the AND mask) fit in
// n bytes?
bool dibComplete(const std::uint8_t* dib, std::uint64_t n) {
    if (n < 40) return false;
    const std::uint64_t header = le32(dib);
    const std::int64_t width = static_cast<std::int32_t>(le32(dib + 4));
    const std::int64_t height = static_cast<std::int32_t>(le32(dib + 8)) / 2;
    const std::uint64_t bits = le16(dib + 14);
    if (header < 40 || width <= 0 || height <= 0 || bits == 0 || bits > 32) return false;
    std::uint64_t colours = le32(dib + 32);
    if (colours == 0 && bits <= 8) colours = 1ull << bits;
    if (le32(dib + 16) == 3) colours += 3;  // BI_BITFIELDS masks
    const std::uint64_t rows = static_cast<std::uint64_t>(height);
    const std::uint64_t colourRow = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
    const std::uint64_t maskRow = (static_cast<std::uint64_t>(width) + 31) / 32 * 4;
    std::uint64_t needed = header + colours * 4 + colourRow * rows;
    if (bits < 32) needed += maskRow * rows;
    return needed <= n;
}

// Is a directory entry's image inside the file and whole? PNG images are judged by the
// PNG decoder, which knows where a PNG ends.
bool entryInside(const std::uint8_t* d, std::size_t n, std::size_t entry, std::size_t directoryEnd) {
    const std::uint64_t bytes = le32(d + entry + 8);
    const std::uint64_t offset = le32(d + entry + 12);
    if (offset < directoryEnd || offset + bytes > n) return false;
    return isPng(d + offset, bytes) || dibComplete(d + offset, bytes);
}

// Larger pictures first, then deeper colours; the first of equals stays chosen.
bool betterThan(const IconImageFacts& a, const IconImageFacts& b) {
    const long long areaA = a.width * a.height, areaB = b.width * b.height;
    return areaA != areaB ? areaA > areaB : a.bits > b.bits;
}

}  // namespace

GpStatus decodeIconImage(const std::uint8_t* data, std::size_t size, std::unique_ptr<GpImage>& out) {
    out.reset();
    IconImageFacts facts;
    if (!data || !readFacts(data, size, facts)) return GpStatus::InvalidParameter;
    if (exceedsDecodeCap(facts.width, facts.height)) return GpStatus::OutOfMemory;
    if (facts.png) return decodeUncached(data, size, out);
    if (!dibComplete(data, size)) return GpStatus::InvalidParameter;
    std::vector<std::uint8_t> file = {0, 0, 1, 0, 1, 0};
    file.push_back(static_cast<std::uint8_t>(facts.width < 256 ? facts.width : 0));
    file.push_back(static_cast<std::uint8_t>(facts.height < 256 ? facts.height : 0));
    file.insert(file.end(), {0, 0});
    putLe(file, 1, 2);
    putLe(file, static_cast<std::uint32_t>(facts.bits), 2);
    putLe(file, static_cast<std::uint32_t>(size), 4);
    putLe(file, kDirectoryHeader + kDirectoryEntry, 4);
    file.insert(file.end(), data, data + size);
    return decodeStill("ico", ImageFormatIcon, file.data(), file.size(), out, PixelFormat32bppARGB);
}

GpStatus decodeIconFile(const std::uint8_t* d, std::size_t n, std::unique_ptr<GpImage>& out) {
    out.reset();
    if (n < kDirectoryHeader) return GpStatus::InvalidParameter;
    const std::size_t count = le16(d + 4);
    const std::size_t directoryEnd = kDirectoryHeader + kDirectoryEntry * count;
    if (count == 0 || directoryEnd > n) return GpStatus::InvalidParameter;
    std::size_t best = 0;
    IconImageFacts bestFacts;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t entry = kDirectoryHeader + kDirectoryEntry * i;
        // A file with any image cut short or outside it is damaged as a whole.
        if (!entryInside(d, n, entry, directoryEnd)) return GpStatus::InvalidParameter;
        const std::size_t offset = le32(d + entry + 12);
        IconImageFacts facts;
        if (!readFacts(d + offset, le32(d + entry + 8), facts)) return GpStatus::InvalidParameter;
        if (exceedsDecodeCap(facts.width, facts.height)) return GpStatus::OutOfMemory;
        if (i == 0 || betterThan(facts, bestFacts)) {
            best = entry;
            bestFacts = facts;
        }
    }
    const GpStatus status = decodeIconImage(d + le32(d + best + 12), le32(d + best + 8), out);
    if (status != GpStatus::Ok) return status;
    out->rawFormat = ImageFormatIcon;
    out->pixelFormat = PixelFormat32bppARGB;
    return GpStatus::Ok;
}

}  // namespace image_detail

namespace {

Surface scaled(const Surface& picture, int cx, int cy) {
    if (cx <= 0 || cy <= 0 || (cx == picture.width && cy == picture.height)) return picture;
    Surface out(cx, cy);
    for (int y = 0; y < cy; ++y) {
        const int sy = static_cast<int>((2LL * y + 1) * picture.height / (2LL * cy));
        for (int x = 0; x < cx; ++x)
            out.row(y)[x] = picture.row(sy)[static_cast<int>((2LL * x + 1) * picture.width / (2LL * cx))];
    }
    return out;
}

}  // namespace

Hicon CreateIconFromResourceEx(const std::uint8_t* bytes, DWORD size, BOOL isIcon, DWORD, int cx, int cy, UINT) {
    if (!bytes || cx < 0 || cy < 0 || cx > 1024 || cy > 1024) return Hicon();
    Point hotSpot;
    if (!isIcon) {
        if (size < 4) return Hicon();
        hotSpot = Point{static_cast<int>(image_detail::le16(bytes)), static_cast<int>(image_detail::le16(bytes + 2))};
        bytes += 4;
        size -= 4;
    }
    std::unique_ptr<GpImage> image;
    if (image_detail::decodeIconImage(bytes, size, image) != GpStatus::Ok || !image) return Hicon();
    return CreateIconFromSurface(scaled(image->pixels, cx, cy), isIcon != 0, hotSpot);
}

}  // namespace platform
