// Cursors loaded from files: a .cur (or .ico) directory, or an animated .ani cursor, of
// which the first frame is shown.
#include <optional>
#include <string_view>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/kernel/files.h"
#include "platform/win/internal.h"

namespace platform {
namespace {

std::uint32_t le16(std::string_view b, std::size_t at) {
    auto byte = [&](std::size_t i) { return std::uint32_t(static_cast<unsigned char>(b[i])); };
    return byte(at) | (byte(at + 1) << 8);
}
std::uint32_t le32(std::string_view b, std::size_t at) { return le16(b, at) | (le16(b, at + 2) << 16); }

// The picture of the largest image of an icon or cursor directory. Every image must lie
// inside the file: a directory entry pointing past its end is refused, never followed.
Hicon pictureFromDirectory(std::string_view file) {
    if (file.size() < 6 || le16(file, 0) != 0) return Hicon();
    std::uint32_t type = le16(file, 2), count = le16(file, 4);
    if ((type != 1 && type != 2) || count == 0 || file.size() < 6 + 16 * std::size_t{count}) return Hicon();
    std::size_t best = 6;
    auto width = [&](std::size_t entry) { return file[entry] ? static_cast<unsigned char>(file[entry]) : 256u; };
    for (std::size_t entry = 6; entry < 6 + 16 * std::size_t{count}; entry += 16)
        if (width(entry) > width(best)) best = entry;
    std::size_t size = le32(file, best + 8), offset = le32(file, best + 12);
    if (offset < 6 + 16 * std::size_t{count} || offset > file.size() || size > file.size() - offset) return Hicon();
    // A cursor resource is its hot spot followed by the image; an .ico has no hot spot.
    std::vector<std::uint8_t> resource(4, 0);
    if (type == 2)
        for (int i = 0; i < 4; ++i) resource[i] = static_cast<std::uint8_t>(file[best + 4 + i]);
    resource.insert(resource.end(), file.begin() + static_cast<std::ptrdiff_t>(offset),
                    file.begin() + static_cast<std::ptrdiff_t>(offset + size));
    return CreateIconFromResourceEx(resource.data(), static_cast<DWORD>(resource.size()), 0, 0x30000, 0, 0, 0);
}

// The first "icon" chunk of an .ani file (RIFF "ACON", frames in LIST "fram").
std::optional<std::string_view> firstAniFrame(std::string_view file) {
    if (file.size() < 12 || file.substr(0, 4) != "RIFF" || file.substr(8, 4) != "ACON") return std::nullopt;
    std::size_t at = 12;
    while (at + 8 <= file.size()) {
        std::string_view id = file.substr(at, 4);
        std::size_t size = le32(file, at + 4);
        if (size > file.size() - at - 8) return std::nullopt;
        if (id == "LIST" && size >= 4 && file.substr(at + 8, 4) == "fram") {
            at += 12;  // into the list
            continue;
        }
        if (id == "icon") return file.substr(at + 8, size);
        at += 8 + size + (size & 1);  // chunks are padded to even sizes
    }
    return std::nullopt;
}

}  // namespace

Hcursor LoadCursorFromFile(const std::string& path) {
    using namespace detail;
    if (!isRegularFile(path)) return Hcursor();
    std::optional<std::string> bytes = readWholeFile(path);
    if (!bytes) return Hcursor();
    std::string_view directory = *bytes;
    if (auto frame = firstAniFrame(directory)) directory = *frame;
    Hicon picture = pictureFromDirectory(directory);
    if (!picture) return Hcursor();  // not a cursor: the caller keeps the one it has
    State& s = state();
    std::int32_t handle = 0x100000 + s.nextCursor++;
    s.cursors[handle] = Cursor{IDC_ARROW, false, picture};
    return Hcursor(handle);
}

}  // namespace platform
