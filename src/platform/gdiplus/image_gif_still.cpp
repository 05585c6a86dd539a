// A GIF of one frame decoded here rather than through gdk-pixbuf, whose GIF loader is a
// module of its own loaded at the first GIF: the small pictures of one frame (buttons,
// marks) that a window shows at its start then load nothing. Only a plain, whole file is
// taken: a colour table for the frame, the frame inside the canvas, LZW data that makes
// exactly its pixels and every index inside the table. Anything else is left to
// gdk-pixbuf, so a damaged or unusual file comes out as it always did. The picture is the
// canvas, transparent where the frame does not cover it or shows its transparent index,
// as gdk-pixbuf composes a first frame.
#include <array>
#include <cstring>
#include <vector>

#include "platform/gdi/blend.h"
#include "platform/gdiplus/image_internal.h"

namespace platform::image_detail {

namespace {

inline constexpr int kMostCodes = 4096;

std::uint32_t le16(const std::uint8_t* p) { return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8); }

std::size_t tableBytes(std::uint8_t packed) { return (packed & 0x80) ? 3u * (1u << ((packed & 7) + 1)) : 0u; }

// The frame's description, as far as the still decoder needs it.
struct Frame {
    int left = 0, top = 0, width = 0, height = 0;
    bool interlaced = false;
    const std::uint8_t* table = nullptr;  // RGB triples
    int tableSize = 0;
    int transparent = -1;
    int minCodeSize = 0;
    std::size_t dataStart = 0;  // the first data sub-block
};

// Moves past data sub-blocks and their terminator (or to the end of the data).
void skipSubBlocks(const std::uint8_t* d, std::size_t n, std::size_t& pos) {
    while (pos < n && d[pos] != 0) pos += d[pos] + 1u;
    ++pos;
}

// Does the file end with its trailer after nothing but extensions (no second frame)?
bool onlyExtensionsToTheTrailer(const std::uint8_t* d, std::size_t n, std::size_t pos) {
    while (pos + 1 < n && d[pos] == 0x21) {
        pos += 2;
        skipSubBlocks(d, n, pos);
    }
    return pos < n && d[pos] == 0x3B;
}

// Finds the one frame; false when the blocks are not those of a plain still GIF.
bool findFrame(const std::uint8_t* d, std::size_t n, Frame& frame) {
    if (n < 13) return false;
    std::size_t pos = 13;
    const std::uint8_t* globalTable = (d[10] & 0x80) ? d + pos : nullptr;
    const int globalSize = (d[10] & 0x80) ? 1 << ((d[10] & 7) + 1) : 0;
    pos += tableBytes(d[10]);
    while (pos < n) {
        const std::uint8_t kind = d[pos++];
        if (kind == 0x2C) {
            if (pos + 10 > n) return false;
            frame.left = static_cast<int>(le16(d + pos));
            frame.top = static_cast<int>(le16(d + pos + 2));
            frame.width = static_cast<int>(le16(d + pos + 4));
            frame.height = static_cast<int>(le16(d + pos + 6));
            const std::uint8_t packed = d[pos + 8];
            frame.interlaced = (packed & 0x40) != 0;
            pos += 9;
            frame.table = globalTable;
            frame.tableSize = globalSize;
            if (packed & 0x80) {
                frame.table = d + pos;
                frame.tableSize = 1 << ((packed & 7) + 1);
                pos += tableBytes(packed);
            }
            if (pos >= n) return false;
            frame.minCodeSize = d[pos++];
            frame.dataStart = pos;
            skipSubBlocks(d, n, pos);
            return frame.table != nullptr && onlyExtensionsToTheTrailer(d, n, pos);
        }
        if (kind != 0x21 || pos >= n) return false;
        const std::uint8_t label = d[pos++];
        if (label == 0xF9 && pos + 4 < n && d[pos] >= 4 && (d[pos + 1] & 1)) frame.transparent = d[pos + 4];
        skipSubBlocks(d, n, pos);
    }
    return false;
}

// The frame's LZW data decoded into exactly width x height indices; false on any
// irregularity (a bad code, too few or too many pixels).
bool decodeIndices(const std::uint8_t* d, std::size_t n, const Frame& frame, std::vector<std::uint8_t>& out) {
    if (frame.minCodeSize < 2 || frame.minCodeSize > 8) return false;
    const std::size_t wanted = static_cast<std::size_t>(frame.width) * frame.height;
    out.clear();
    out.reserve(wanted);
    const int clear = 1 << frame.minCodeSize, end = clear + 1;
    std::array<std::uint16_t, kMostCodes> prefix{};
    std::array<std::uint8_t, kMostCodes> suffix{}, first{};
    std::array<std::uint16_t, kMostCodes> length{};
    for (int c = 0; c < clear; ++c) suffix[c] = first[c] = static_cast<std::uint8_t>(c), length[c] = 1;
    int width = frame.minCodeSize + 1, next = end + 1, previous = -1;
    std::uint32_t bits = 0;
    int held = 0;
    std::size_t pos = frame.dataStart;
    std::size_t blockLeft = 0;
    for (;;) {
        while (held < width) {
            if (blockLeft == 0) {
                if (pos >= n || d[pos] == 0) return out.size() == wanted;  // the data ends
                blockLeft = d[pos++];
            }
            if (pos >= n) return false;
            bits |= std::uint32_t(d[pos++]) << held;
            held += 8;
            --blockLeft;
        }
        const int code = static_cast<int>(bits & ((1u << width) - 1));
        bits >>= width;
        held -= width;
        if (code == clear) {
            width = frame.minCodeSize + 1, next = end + 1, previous = -1;
            continue;
        }
        if (code == end) return out.size() == wanted;
        if (code > next || (code == next && previous < 0)) return false;
        const int entry = code == next ? previous : code;
        const std::size_t start = out.size();
        if (start + length[entry] + (code == next ? 1u : 0u) > wanted) return false;
        out.resize(start + length[entry]);
        for (int c = entry, at = length[entry] - 1; at >= 0; c = prefix[c], --at) out[start + at] = suffix[c];
        if (code == next) out.push_back(first[previous]);
        if (previous >= 0 && next < kMostCodes) {
            prefix[next] = static_cast<std::uint16_t>(previous);
            suffix[next] = first[code == next ? previous : code];
            first[next] = first[previous];
            length[next] = static_cast<std::uint16_t>(length[previous] + 1);
            ++next;
            if (next == (1 << width) && width < 12) ++width;
        }
        previous = code;
    }
}

// The row of the frame the n-th decoded row is: interlaced files send every eighth row
// from 0, every eighth from 4, every fourth from 2, then every second from 1.
int rowOf(int n, int height, bool interlaced) {
    if (!interlaced) return n;
    const int passes[4][2] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};
    for (const auto& pass : passes) {
        const int rows = height > pass[0] ? (height - pass[0] + pass[1] - 1) / pass[1] : 0;
        if (n < rows) return pass[0] + n * pass[1];
        n -= rows;
    }
    return -1;
}

}  // namespace

bool decodeStillGif(const std::uint8_t* data, std::size_t size, std::unique_ptr<GpImage>& out) {
    const int canvasWidth = static_cast<int>(le16(data + 6)), canvasHeight = static_cast<int>(le16(data + 8));
    Frame frame;
    if (canvasWidth <= 0 || canvasHeight <= 0 || !findFrame(data, size, frame)) return false;
    if (frame.width <= 0 || frame.height <= 0 || frame.left + frame.width > canvasWidth ||
        frame.top + frame.height > canvasHeight)
        return false;
    std::vector<std::uint8_t> indices;
    if (!decodeIndices(data, size, frame, indices)) return false;
    for (const std::uint8_t index : indices)
        if (index >= frame.tableSize) return false;
    auto image = std::make_unique<GpImage>();
    image->rawFormat = ImageFormatGIF;
    image->pixelFormat = PixelFormat8bppIndexed;
    image->pixels = Surface(canvasWidth, canvasHeight);
    for (int n = 0; n < frame.height; ++n) {
        const std::uint8_t* row = indices.data() + static_cast<std::size_t>(n) * frame.width;
        std::uint32_t* target = image->pixels.row(frame.top + rowOf(n, frame.height, frame.interlaced)) + frame.left;
        for (int x = 0; x < frame.width; ++x) {
            if (row[x] == frame.transparent) continue;
            const std::uint8_t* rgb = frame.table + 3 * row[x];
            target[x] = 0xFF000000u | (std::uint32_t(rgb[0]) << 16) | (std::uint32_t(rgb[1]) << 8) | rgb[2];
        }
    }
    out = std::move(image);
    return true;
}

}  // namespace platform::image_detail
