/*
 * Turns a group of PNG files into icon handles, standing in for icon resources. A request's name
 * is checked and lowercased into a file stem, the files of that stem are read and measured, and
 * the best fitting picture is made into an icon. Nothing is cached, so each request that gets as
 * far as the files reads the whole group again.
 */
#include "platform/win/icons.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdiplus/text.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/files.h"

namespace platform {
namespace {

constexpr int kGroupSizes[] = {16, 24, 32, 48, 64, 128, 256};
constexpr std::size_t kLongestName = 64;

struct GroupPicture {
    int size = 0;
    std::string bytes;
};

// The file stem of a resource name; none for a name that is not one. "#129" and "129" are
// the default group's id.
std::optional<std::string> groupStem(const std::string& name) {
    if (name == "#129" || name == std::to_string(kDefaultIconGroupId)) return std::string("default_icon");
    if (name.empty() || name.size() > kLongestName) return std::nullopt;
    std::string stem;
    for (unsigned char c : name) {
        // One bad character rejects the whole name, so no dot or slash can reach the path built
        // from the stem. This also refuses "#" names other than the one matched above.
        if (!std::isalnum(c) && c != '_' && c != '-') return std::nullopt;
        stem.push_back(static_cast<char>(std::tolower(c)));
    }
    return stem;
}

// The side of a PNG picture from its header; 0 when the bytes are no square PNG.
int pngSide(std::string_view bytes) {
    static constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);
    // The 24 bytes are the 8-byte signature, the chunk's length and type at 8 and 12, then width
    // and height at 16 and 20; the size check keeps the reads below in range.
    if (bytes.size() < 24 || bytes.substr(0, 8) != kSignature || bytes.substr(12, 4) != "IHDR") return 0;
    auto be32 = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
        return v;
    };
    const std::uint32_t width = be32(16), height = be32(20);
    return width == height && width > 0 && width <= 256 ? static_cast<int>(width) : 0;
}

// The pictures of a group, each with its side as its header gives it.
std::vector<GroupPicture> readGroup(const std::string& stem) {
    const std::string folder = assetsDir() + "/ui/";
    std::vector<GroupPicture> pictures;
    auto add = [&](const std::string& file) {
        std::optional<std::string> bytes = readWholeFile(utf8ToGbk(folder + file));
        if (!bytes) return;
        // The header decides the size, not the file name; unreadable or non-square files are
        // skipped.
        if (int side = pngSide(*bytes)) pictures.push_back({side, std::move(*bytes)});
    };
    add(stem + ".png");
    for (int size : kGroupSizes) add(stem + "_" + std::to_string(size) + ".png");
    return pictures;
}

// The same size, else the smallest larger one, else the largest.
const GroupPicture* bestFit(const std::vector<GroupPicture>& pictures, int size) {
    const GroupPicture* best = nullptr;
    for (const GroupPicture& p : pictures) {
        if (!best) {
            best = &p;
            continue;
        }
        const bool fits = p.size >= size, bestFits = best->size >= size;
        // For 24 among 16, 32 and 48, 32 replaces 16 because it fits, and 48 loses as the larger
        // fit. For 64 nothing fits, so 48 wins. On equal sizes the earlier picture stays, so the
        // plain file goes before a suffixed one.
        if (fits != bestFits ? fits : (fits ? p.size < best->size : p.size > best->size)) best = &p;
    }
    return best;
}

Hicon iconFrom(const GroupPicture& picture, int cx, int cy) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(picture.bytes.data());
    return CreateIconFromResourceEx(bytes, static_cast<DWORD>(picture.bytes.size()), 1, 0x30000, cx, cy, 0);
}

}  // namespace

Hicon LoadImage(Hmodule, const std::string& name, UINT type, int cx, int cy, UINT) {
    if (type != IMAGE_ICON || cx < 0 || cy < 0) return Hicon();
    const std::optional<std::string> stem = groupStem(name);
    if (!stem) return Hicon();
    const std::vector<GroupPicture> pictures = readGroup(*stem);
    // The longer side picks the picture; 32 stands in when both are 0.
    const GroupPicture* picture = bestFit(pictures, std::max(cx, cy) > 0 ? std::max(cx, cy) : 32);
    return picture ? iconFrom(*picture, cx, cy) : Hicon();
}

bool loadDefaultIcons(Hicon* small, Hicon* big) {
    std::vector<GroupPicture> pictures = readGroup("default_icon");
    if (pictures.empty()) return false;
    // The check above keeps bestFit from returning null here.
    if (small) *small = iconFrom(*bestFit(pictures, 16), 0, 0);
    if (big) *big = iconFrom(*bestFit(pictures, 32), 0, 0);
    return true;
}

}  // namespace platform
