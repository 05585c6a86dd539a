// Icons and cursors made from the bytes of an icon resource: the resource is given the
// directory of a one-image .ico file and decoded like any other image.
#include "platform/gdi/gdi.h"
#include "platform/gdiplus/image_internal.h"

namespace platform {

namespace {

std::uint32_t le16(const std::uint8_t* p) { return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8); }
std::uint32_t le32(const std::uint8_t* p) { return le16(p) | (le16(p + 2) << 16); }

void putLe(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

Surface scaled(const Surface& picture, int cx, int cy) {
    if (cx <= 0 || cy <= 0 || (cx == picture.width && cy == picture.height)) return picture;
    Surface out(cx, cy);
    for (int y = 0; y < cy; ++y) {
        int sy = static_cast<int>((2LL * y + 1) * picture.height / (2LL * cy));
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
        hotSpot = Point{static_cast<int>(le16(bytes)), static_cast<int>(le16(bytes + 2))};
        bytes += 4;
        size -= 4;
    }
    std::unique_ptr<GpImage> image;
    GpStatus status = GpStatus::InvalidParameter;
    if (size >= 8 && bytes[0] == 0x89 && bytes[1] == 'P') {
        status = image_detail::decodeImage(bytes, size, image);
    } else if (size >= 40 && le32(bytes) >= 40) {
        // A one-entry icon directory in front of the DIB.
        std::vector<std::uint8_t> file = {0, 0, 1, 0, 1, 0};
        std::uint32_t width = le32(bytes + 4), height = le32(bytes + 8) / 2;
        file.push_back(static_cast<std::uint8_t>(width < 256 ? width : 0));
        file.push_back(static_cast<std::uint8_t>(height < 256 ? height : 0));
        file.insert(file.end(), {0, 0});
        putLe(file, 1, 2);
        putLe(file, le16(bytes + 14), 2);
        putLe(file, size, 4);
        putLe(file, 22, 4);
        file.insert(file.end(), bytes, bytes + size);
        status = image_detail::decodeImage(file.data(), file.size(), image);
    }
    if (status != GpStatus::Ok || !image) return Hicon();
    return CreateIconFromSurface(scaled(image->pixels, cx, cy), isIcon != 0, hotSpot);
}

}  // namespace platform
