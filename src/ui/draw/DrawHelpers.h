// Small stateless helpers of the drawing layer: rounded-rectangle paths, 32-bit DIB
// sections and memory DCs for off-screen composition, the layered-window update, the
// COLORREF to ARGB conversion, record packers, word splitting and the work area.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "platform/gdiplus/GpImage.h"
#include "platform/types.h"
#include "ui/draw/DrawHook.h"

namespace platform {
struct GpPath;
}

namespace sonivex {

// --- rounded rectangles ---

// One arc of a path: its bounding box, start and sweep in degrees.
struct PathArc {
    float x = 0, y = 0, width = 0, height = 0;
    float startAngle = 0, sweepAngle = 0;
    friend bool operator==(const PathArc&, const PathArc&) = default;
};

// The figure a rounded-rectangle path receives: either the plain rectangle, or four
// arcs (top right, bottom right, bottom left, top left) and an optional top line.
struct RoundRectFigure {
    bool plain = false;
    platform::RectF rect;
    std::array<PathArc, 4> arcs{};
    bool hasLine = false;
    platform::PointF lineFrom, lineTo;
};

// Corner size 0 or -1 gives the plain rectangle; otherwise it is clamped to 1..100.
// The arcs' boxes are whole pixels (truncated toward zero) and a top line closes the gap.
RoundRectFigure roundRectFigure(float x, float y, float width, float height, int corner);
// Float boxes; the bottom-right box is one pixel larger and one pixel further up and left.
RoundRectFigure roundRectFigureF(float x, float y, float width, float height, float corner);

void addRoundRectPath(platform::GpPath* path, float x, float y, float width, float height, int corner);
platform::GpStatus addRoundRectPathF(platform::GpPath* path, float x, float y, float width, float height,
                                     float corner);

// --- bitmaps and memory DCs ---

// A 32-bit BI_RGB DIB section on no DC; a positive height is bottom-up.
platform::Hbitmap createDibSection32(int width, int height);
// A screen-compatible memory DC holding a (right - left) x (bottom - top) bottom-up DIB
// section. Deleting the DC releases the bitmap with it.
platform::Hdc createMemoryDibDc(const platform::Rect& rect);
// The same for a picture that is drawn whole at once (a layer, a composition, an animation's
// frame): its memory comes in one request rather than a page fault for each page.
platform::Hdc createWholeDibDc(const platform::Rect& rect);

// --- layered windows ---

// UpdateLayeredWindow with per-pixel alpha times the constant alpha. Position and size
// not given are the window's own.
void updateLayeredWindowFromDc(platform::Hwnd window, platform::Hdc sourceDc, std::intptr_t unused = 0,
                               std::optional<int> alpha = {}, std::optional<int> x = {},
                               std::optional<int> y = {}, std::optional<int> width = {},
                               std::optional<int> height = {}, int sourceX = 0, int sourceY = 0);
// Shows `area` of the source (window coordinates, the source's origin at the window's) on
// the layered window in its place and size: the rest of its picture stays as shown.
void updateLayeredWindowArea(platform::Hwnd window, platform::Hdc sourceDc, const platform::Rect& area);
bool isLayeredWindow(platform::Hwnd window);

// --- colours and records ---

// COLORREF 0x00BBGGRR to ARGB 0xAARRGGBB with the given alpha.
constexpr platform::Argb argbFromRgb(platform::ColorRef colour, int alpha = 255) {
    return platform::Argb((static_cast<std::uint32_t>(alpha & 0xFF) << 24) |
                          (static_cast<std::uint32_t>(colour.r()) << 16) |
                          (static_cast<std::uint32_t>(colour.g()) << 8) | colour.b());
}

constexpr QuadI makeQuad(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) { return {a, b, c, d}; }
constexpr QuadF makeRectF(float x, float y, float width, float height) { return {x, y, width, height}; }
constexpr platform::PointF makePointF(float x, float y) { return {x, y}; }

// 32-bit arithmetic that wraps as the machine's registers do.
constexpr std::int32_t addInts(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
constexpr std::int32_t subtractInts(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

// Unsigned low half (0..65535) and signed high half of a message parameter.
constexpr int loWord(std::intptr_t x) { return static_cast<int>(x & 0xFFFF); }
constexpr int hiWord(std::intptr_t x) { return static_cast<std::int16_t>((x >> 16) & 0xFFFF); }

// The address of a variable, as draw-hook values carry references.
template <typename T>
std::intptr_t variableAddress(T& variable) {
    return reinterpret_cast<std::intptr_t>(&variable);
}

// Exchanges the objects two variables refer to; nothing when b refers to none.
template <typename T>
void swapObjectVariables(T*& a, T*& b) {
    if (b != nullptr) std::swap(a, b);
}
// The same, only when both refer to an object.
template <typename T>
void swapObjectVariablesChecked(T*& a, T*& b) {
    if (a != nullptr && b != nullptr) std::swap(a, b);
}

// --- elements and the desktop ---

// The element's rectangle in host client coordinates ({left, top, right, bottom}), or
// relative to its parent element; a zero rectangle when the element answers none. The
// component core answers it (element messages 1154 and 1158) through the query it sets.
using ElementRectQuery = std::function<bool(platform::Hwnd host, int elementIndex, bool parentRelative,
                                            platform::Rect& rect)>;
void setElementRectQuery(ElementRectQuery query);
platform::Rect queryElementRect(platform::Hwnd host, int elementIndex, bool parentRelative);

int workAreaWidth();
int workAreaHeight();

}  // namespace sonivex
