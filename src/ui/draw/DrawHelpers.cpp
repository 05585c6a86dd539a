/*
 * Works out rounded-rectangle figures and replays them into GDI+ paths, creates DIB surfaces for
 * off-screen composition, and hands finished pictures to layered windows. Each rounded rectangle
 * takes two steps: a figure function does the geometry, and its matching add function feeds the
 * arcs clockwise from the top right, leaving GDI+ to join them with straight edges. The DIB
 * functions build on one another, from bitmap to DC to prepared memory. Only the element rectangle
 * lookup keeps state: it answers an empty rectangle until a query has been set.
 */
#include "ui/draw/DrawHelpers.h"

#include <algorithm>
#include <cmath>

#include "platform/gdi/Surface.h"
#include "platform/gdi/gdi.h"
#include "platform/gdiplus/gdiplus.h"
#include "platform/win/win.h"

namespace sonivex {
namespace {

ElementRectQuery& elementRectQuery() {
    // Being local to the function, the query is constructed on first use, so it can be set even
    // from another file's static initialiser.
    static ElementRectQuery query;
    return query;
}

}  // namespace

RoundRectFigure roundRectFigure(float x, float y, float width, float height, int corner) {
    RoundRectFigure figure;
    if (corner == 0 || corner == -1) {
        figure.plain = true;
        figure.rect = {x, y, width, height};
        return figure;
    }
    // This is the size of an arc's box, so the visible radius is half of it. Corner 10 on a 100 x
    // 50 rectangle at 0, 0 puts the right arcs at x = 90 and the lower ones at y = 40, with radius
    // 5. Negative values other than -1 end up as 1.
    const int r = corner < 1 ? 1 : (corner > 100 ? 100 : corner);
    const float size = static_cast<float>(r);
    // Integer arc boxes: the corners snap to whole pixels toward zero, from sums taken
    // exactly (a single-precision sum could round up across a whole pixel first).
    const auto whole = [](double v) { return static_cast<float>(std::trunc(v)); };
    const float right = whole(static_cast<double>(x) + width - r);
    const float bottom = whole(static_cast<double>(y) + height - r);
    const float left = whole(x);
    const float top = whole(y);
    figure.arcs = {{{right, top, size, size, 270, 90},
                    {right, bottom, size, size, 0, 90},
                    {left, bottom, size, size, 90, 90},
                    {left, top, size, size, 180, 90}}};
    figure.hasLine = true;
    // In that example the arcs touch the top edge at x = 5 and x = 95. The line runs from 10 to
    // 95, ending where the first arc began, and GDI+ itself bridges 5 to 10.
    figure.lineFrom = {x + size, y};
    figure.lineTo = {x + width - size / 2.0f, y};
    return figure;
}

RoundRectFigure roundRectFigureF(float x, float y, float width, float height, float corner) {
    constexpr double kEpsilon = 1e-7;
    RoundRectFigure figure;
    // The tolerance lets a computed corner that misses 0 or -1 by rounding still count as plain,
    // rather than be raised to 1 below.
    if (std::fabs(corner) <= kEpsilon || std::fabs(corner + 1.0) <= kEpsilon) {
        figure.plain = true;
        figure.rect = {x, y, width, height};
        return figure;
    }
    float r = corner;
    if (r - 1.0 < -kEpsilon) r = 1.0f;
    if (r - 100.0 > kEpsilon) r = 100.0f;
    figure.arcs = {{{x + width - r, y, r, r, 270, 90},
                    {x + width - r - 1, y + height - r - 1, r + 1, r + 1, 0, 90},
                    {x, y + height - r, r, r, 90, 90},
                    {x, y, r, r, 180, 90}}};
    return figure;
}

void addRoundRectPath(platform::GpPath* path, float x, float y, float width, float height, int corner) {
    const RoundRectFigure figure = roundRectFigure(x, y, width, height, corner);
    if (figure.plain) {
        platform::GdipAddPathRectangle(path, x, y, width, height);
        return;
    }
    for (const PathArc& arc : figure.arcs) {
        // The casts lose nothing, because roundRectFigure() has already truncated the boxes to
        // whole numbers.
        platform::GdipAddPathArcI(path, static_cast<int>(arc.x), static_cast<int>(arc.y), static_cast<int>(arc.width),
                                  static_cast<int>(arc.height), arc.startAngle, arc.sweepAngle);
    }
    platform::GdipAddPathLine(path, figure.lineFrom.x, figure.lineFrom.y, figure.lineTo.x, figure.lineTo.y);
    platform::GdipClosePathFigure(path);
}

platform::GpStatus addRoundRectPathF(platform::GpPath* path, float x, float y, float width, float height,
                                     float corner) {
    const RoundRectFigure figure = roundRectFigureF(x, y, width, height, corner);
    if (figure.plain) return platform::GdipAddPathRectangle(path, x, y, width, height);
    for (const PathArc& arc : figure.arcs) {
        platform::GdipAddPathArc(path, arc.x, arc.y, arc.width, arc.height, arc.startAngle, arc.sweepAngle);
    }
    // This variant has no explicit top line, so closing the figure draws that edge, from the end
    // of the top left arc back to the start of the top right one.
    return platform::GdipClosePathFigure(path);
}

platform::Hbitmap createDibSection32(int width, int height) {
    platform::BITMAPINFO info;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    return platform::CreateDIBSection(platform::Hdc(), &info, platform::DIB_RGB_COLORS, nullptr);
}

platform::Hdc createMemoryDibDc(const platform::Rect& rect) {
    const platform::Hdc dc = platform::CreateCompatibleDC(platform::Hdc());
    // The first bitmap selected into a memory DC is released by DeleteDC with it, so the
    // section lives exactly as long as the DC its callers keep.
    const platform::Hbitmap bitmap = createDibSection32(rect.right - rect.left, rect.bottom - rect.top);
    if (dc && bitmap) platform::SelectObject(dc, bitmap);
    return dc;
}

platform::Hdc createWholeDibDc(const platform::Rect& rect) {
    const platform::Hdc dc = createMemoryDibDc(rect);
    // The request is in bytes while the buffer counts 32-bit pixels: 200 x 100 is 20,000 pixels,
    // or 80,000 bytes. Without a DC or a surface the step is skipped.
    if (platform::Surface* pixels = dc ? platform::GetDCSurface(dc) : nullptr)
        platform::prepareForWriting(pixels->pixels.data(), pixels->pixels.size() * sizeof(std::uint32_t));
    return dc;
}

void updateLayeredWindowFromDc(platform::Hwnd window, platform::Hdc sourceDc, std::intptr_t, std::optional<int> alpha,
                               std::optional<int> x, std::optional<int> y, std::optional<int> width,
                               std::optional<int> height, int sourceX, int sourceY) {
    platform::Rect current;
    platform::GetWindowRect(window, &current);
    const platform::Point position{x.value_or(current.left), y.value_or(current.top)};
    const platform::Size size{width.value_or(current.width()), height.value_or(current.height())};
    const platform::Point source{sourceX, sourceY};
    platform::BLENDFUNCTION blend;
    blend.BlendOp = platform::AC_SRC_OVER;
    blend.BlendFlags = 0;
    // An alpha left out means opaque. Clamping precedes the cast, as 256 would otherwise wrap to 0
    // and make the window invisible.
    blend.SourceConstantAlpha = static_cast<std::uint8_t>(std::clamp(alpha.value_or(255), 0, 255));
    blend.AlphaFormat = platform::AC_SRC_ALPHA;
    platform::UpdateLayeredWindow(window, platform::Hdc(), &position, &size, sourceDc, &source, platform::ColorRef(0),
                                  &blend, platform::ULW_ALPHA);
}

void updateLayeredWindowArea(platform::Hwnd window, platform::Hdc sourceDc, const platform::Rect& area) {
    if (area.empty()) return;
    const platform::Point source{0, 0};
    platform::BLENDFUNCTION blend;
    blend.BlendOp = platform::AC_SRC_OVER;
    blend.SourceConstantAlpha = 255;
    blend.AlphaFormat = platform::AC_SRC_ALPHA;
    platform::UPDATELAYEREDWINDOWINFO info;
    info.hdcSrc = sourceDc;
    // The source point stays at 0, 0 even for a partial update, because source and window share
    // coordinates: an area of {10, 20, 50, 60} shows source columns 10 to 49 and rows 20 to 59 at
    // that same spot.
    info.pptSrc = &source;
    info.pblend = &blend;
    info.dwFlags = platform::ULW_ALPHA;
    info.prcDirty = &area;
    platform::UpdateLayeredWindowIndirect(window, &info);
}

bool isLayeredWindow(platform::Hwnd window) {
    return (platform::GetWindowLong(window, platform::GWL_EXSTYLE) & platform::WS_EX_LAYERED) != 0;
}

namespace {

platform::Rect workArea() {
    platform::Rect area;
    // Windows reports the primary monitor's desktop without the taskbar. It is asked on every
    // call, so a moved or resized taskbar is noticed.
    platform::SystemParametersInfo(platform::SPI_GETWORKAREA, 0, &area, 0);
    return area;
}

}  // namespace

int workAreaWidth() { return workArea().width(); }

int workAreaHeight() { return workArea().height(); }

void setElementRectQuery(ElementRectQuery query) { elementRectQuery() = std::move(query); }

platform::Rect queryElementRect(platform::Hwnd host, int elementIndex, bool parentRelative) {
    platform::Rect rect;
    const ElementRectQuery& query = elementRectQuery();
    // When the query declines, a fresh empty rectangle is returned, so values it may have half
    // written never reach the caller.
    if (!query || !query(host, elementIndex, parentRelative, rect)) return {};
    return rect;
}

}  // namespace sonivex
