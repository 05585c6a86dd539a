// Basic value types of the platform layer: message values, handles, geometry and colours.
// Everything above src/platform/ speaks these types; nothing here includes a system header.
#pragma once

#include <cstdint>
#include <functional>

namespace platform {

// Message parameters, results, property values and routine arguments are pointer-wide.
using WPARAM = std::intptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using BOOL = int;
using UINT = std::uint32_t;
using DWORD = std::uint32_t;

// A handle is a small positive integer from a handle table (0: none) that fits in 32 bits
// where a record keeps one. Message values are intptr_t, never dereferenced on trust.
template <typename Tag>
struct Handle {
    std::int32_t value = 0;

    constexpr Handle() = default;
    constexpr explicit Handle(std::intptr_t v) : value(static_cast<std::int32_t>(v)) {}
    constexpr explicit operator bool() const { return value != 0; }
    constexpr std::intptr_t raw() const { return value; }
    friend constexpr bool operator==(Handle, Handle) = default;
};

struct HwndTag;
struct HdcTag;
struct HbitmapTag;
struct HrgnTag;
struct HcursorTag;
struct HiconTag;
struct HfontTag;
struct HbrushTag;
struct HpenTag;
struct HthreadTag;
struct HglobalTag;
struct HmoduleTag;

using Hwnd = Handle<HwndTag>;
using Hdc = Handle<HdcTag>;
using Hbitmap = Handle<HbitmapTag>;
using Hrgn = Handle<HrgnTag>;
using Hcursor = Handle<HcursorTag>;
using Hicon = Handle<HiconTag>;
using Hfont = Handle<HfontTag>;
using Hbrush = Handle<HbrushTag>;
using Hpen = Handle<HpenTag>;
using Hthread = Handle<HthreadTag>;
using Hglobal = Handle<HglobalTag>;
using Hmodule = Handle<HmoduleTag>;

// Geometry. Rect keeps edges (right and bottom exclusive), as Win32 rectangles do.
struct Point {
    int x = 0;
    int y = 0;
    friend constexpr bool operator==(Point, Point) = default;
};

struct Size {
    int cx = 0;
    int cy = 0;
    friend constexpr bool operator==(Size, Size) = default;
};

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    constexpr int width() const { return right - left; }
    constexpr int height() const { return bottom - top; }
    constexpr bool empty() const { return right <= left || bottom <= top; }
    constexpr bool contains(Point p) const {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    friend constexpr bool operator==(Rect, Rect) = default;
};

struct PointF {
    float x = 0;
    float y = 0;
    friend constexpr bool operator==(PointF, PointF) = default;
};

// RectF keeps a corner and a size, as GDI+ rectangles do.
struct RectF {
    float x = 0;
    float y = 0;
    float w = 0;
    float h = 0;
    friend constexpr bool operator==(RectF, RectF) = default;
};

// Colours: COLORREF (0x00BBGGRR) at the component library's interface, ARGB
// (0xAARRGGBB) inside the drawing layer. Two types, so a mix-up does not compile.
struct ColorRef {
    std::uint32_t value = 0;
    constexpr ColorRef() = default;
    constexpr explicit ColorRef(std::uint32_t v) : value(v) {}
    constexpr std::uint8_t r() const { return value & 0xFF; }
    constexpr std::uint8_t g() const { return (value >> 8) & 0xFF; }
    constexpr std::uint8_t b() const { return (value >> 16) & 0xFF; }
    friend constexpr bool operator==(ColorRef, ColorRef) = default;
};

struct Argb {
    std::uint32_t value = 0;
    constexpr Argb() = default;
    constexpr explicit Argb(std::uint32_t v) : value(v) {}
    constexpr std::uint8_t a() const { return value >> 24; }
    constexpr std::uint8_t r() const { return (value >> 16) & 0xFF; }
    constexpr std::uint8_t g() const { return (value >> 8) & 0xFF; }
    constexpr std::uint8_t b() const { return value & 0xFF; }
    friend constexpr bool operator==(Argb, Argb) = default;
};

constexpr ColorRef RGB(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return ColorRef(std::uint32_t(r) | (std::uint32_t(g) << 8) | (std::uint32_t(b) << 16));
}

constexpr Argb toArgb(ColorRef c, std::uint8_t alpha = 255) {
    return Argb((std::uint32_t(alpha) << 24) | (std::uint32_t(c.r()) << 16) |
                (std::uint32_t(c.g()) << 8) | c.b());
}

constexpr ColorRef toColorRef(Argb c) { return RGB(c.r(), c.g(), c.b()); }

// 16-bit word packing of message parameters (mouse coordinates, WM_SIZE). The
// coordinate words are signed, as GET_X_LPARAM reads them.
constexpr LPARAM MAKELPARAM(int low, int high) {
    return static_cast<LPARAM>(static_cast<std::int32_t>(
        (static_cast<std::uint32_t>(high & 0xFFFF) << 16) | static_cast<std::uint32_t>(low & 0xFFFF)));
}
constexpr int LOWORD(std::intptr_t v) { return static_cast<int>(v & 0xFFFF); }
constexpr int HIWORD(std::intptr_t v) { return static_cast<int>((v >> 16) & 0xFFFF); }
constexpr int GET_X_LPARAM(LPARAM v) { return static_cast<std::int16_t>(v & 0xFFFF); }
constexpr int GET_Y_LPARAM(LPARAM v) { return static_cast<std::int16_t>((v >> 16) & 0xFFFF); }

}  // namespace platform

template <typename Tag>
struct std::hash<platform::Handle<Tag>> {
    std::size_t operator()(platform::Handle<Tag> h) const noexcept { return std::hash<std::int32_t>{}(h.value); }
};
