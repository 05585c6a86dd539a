/*
 * Checks the drawing layer's free helper functions: colour conversion, word splitting,
 * round-rectangle geometry, memory DCs, layered windows, the work area and the element-rectangle
 * query. The geometry tests first compare computed arc boxes with exact numbers, then fill or
 * measure a real path. Named case tables put the case into the failure message. The
 * element-rectangle query is installed state, so its test removes it again at the end.
 */
#include "ui/draw/DrawHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "draw_test_support.h"

namespace sonivex {
namespace {

using platform::Argb;
using platform::ColorRef;

// A ColorRef keeps red in its lowest byte and Argb keeps blue there, so the outer two colour bytes
// trade places. In the last case 0x123456 has red 0x56, green 0x34 and blue 0x12, which gives
// 0x563412, and alpha 0x1FF is cut to 0xFF.
TEST(ArgbFromRgb, SwapsRedAndBlueAndPutsTheAlphaOnTop) {
    struct Case {
        const char* name;
        std::uint32_t colorRef;
        int alpha;
        std::uint32_t argb;
    };
    const Case cases[] = {
        {"red", 0x0000FF, 255, 0xFFFF0000},
        {"magenta at half alpha", 0xFF00FF, 128, 0x80FF00FF},
        {"green 64 blue 255", 0xFF4000, 255, 0xFF0040FF},
        {"black transparent", 0x000000, 0, 0x00000000},
        {"alpha keeps its low byte only", 0x123456, 0x1FF, 0xFF563412},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(argbFromRgb(ColorRef(c.colorRef), c.alpha), Argb(c.argb)) << c.name;
    }
    EXPECT_EQ(argbFromRgb(ColorRef(0x0000FF)), Argb(0xFFFF0000)) << "alpha defaults to opaque";
}

TEST(WordSplitting, LowHalfIsUnsignedAndHighHalfKeepsItsSign) {
    // Both halves hold 0xFFFD. Read as unsigned that is 65533, read as signed 16 bits it is -3, so
    // one value tells the two readings apart.
    const std::intptr_t lParam = platform::MAKELPARAM(-3, -3);
    EXPECT_EQ(loWord(lParam), 65533);
    EXPECT_EQ(hiWord(lParam), -3);
    EXPECT_EQ(hiWord(static_cast<std::intptr_t>(static_cast<std::int32_t>(0xFFFF0000))), -1);
    EXPECT_EQ(hiWord(platform::MAKELPARAM(10, 300)), 300);
    // Plain signed addition would overflow here, which is undefined in C++, so the helper has to
    // reach the wrapped result another way.
    EXPECT_EQ(addInts(0x7FFFFFFF, 1), std::int32_t(0x80000000)) << "wraps like the registers";
    EXPECT_EQ(subtractInts(std::int32_t(0x80000000), 1), 0x7FFFFFFF);
}

TEST(RoundRectFigure, CornerSizeIsClampedOrGivesThePlainRectangle) {
    struct Case {
        const char* name;
        int corner;
        bool plain;
        // The size the arcs are expected to have: -5 is raised to 1 and 250 lowered to 100, while
        // 0 and -1 give no arcs and are compared by rectangle only.
        float usedCorner;
    };
    const Case cases[] = {
        {"zero", 0, true, 0}, {"minus one", -1, true, 0}, {"minus five", -5, false, 1},
        {"one", 1, false, 1}, {"forty", 40, false, 40},   {"two hundred fifty", 250, false, 100},
    };
    for (const Case& c : cases) {
        // The fractional origin separates truncated from untouched values. For corner 40 the right
        // boxes start at trunc(10.5 + 300 - 40) = 270 and the bottom ones at trunc(20.7 + 200 -
        // 40) = 180.
        const RoundRectFigure figure = roundRectFigure(10.5f, 20.7f, 300, 200, c.corner);
        EXPECT_EQ(figure.plain, c.plain) << c.name;
        if (c.plain) {
            EXPECT_EQ(figure.rect, (platform::RectF{10.5f, 20.7f, 300, 200})) << c.name;
            continue;
        }
        const float r = c.usedCorner;
        // Whole-pixel boxes: right = trunc(x + w - r), bottom = trunc(y + h - r).
        const float right = std::trunc(10.5f + 300 - r);
        const float bottom = std::trunc(20.7f + 200 - r);
        // The arcs run top right, bottom right, bottom left, top left. Each sweeps 90 degrees
        // clockwise and starts at the angle where the one before it ended.
        EXPECT_EQ(figure.arcs[0], (PathArc{right, 20, r, r, 270, 90})) << c.name;
        EXPECT_EQ(figure.arcs[1], (PathArc{right, bottom, r, r, 0, 90})) << c.name;
        EXPECT_EQ(figure.arcs[2], (PathArc{10, bottom, r, r, 90, 90})) << c.name;
        EXPECT_EQ(figure.arcs[3], (PathArc{10, 20, r, r, 180, 90})) << c.name;
        EXPECT_TRUE(figure.hasLine) << c.name;
        // The top line is not truncated and ends half a corner short of the right edge: for corner
        // 40 it runs from 50.5 to 290.5.
        EXPECT_EQ(figure.lineFrom, (platform::PointF{10.5f + r, 20.7f})) << c.name;
        EXPECT_EQ(figure.lineTo, (platform::PointF{10.5f + 300 - r / 2, 20.7f})) << c.name;
    }
}

TEST(RoundRectFigure, CornerBoxesTruncateTheExactSumNotARoundedOne) {
    // 0.99999994 + 100 rounds to 101 in single precision; the exact 100.99999994 - 1
    // truncates to 99.
    const float x = std::nextafter(1.0f, 0.0f);
    // Adding in float first would give 101 - 1 = 100 for the right and bottom boxes, one pixel too
    // far.
    const RoundRectFigure figure = roundRectFigure(x, x, 100, 100, 1);
    EXPECT_EQ(figure.arcs[0], (PathArc{99, 0, 1, 1, 270, 90}));
    EXPECT_EQ(figure.arcs[1], (PathArc{99, 99, 1, 1, 0, 90}));
}

TEST(RoundRectFigureF, FloatCornerClampsAndWidensTheBottomRightBox) {
    struct Case {
        const char* name;
        float corner;
        bool plain;
        // Here -1 and 5e-8 both count as no corner, 0.5 rises to 1 and 100.5 drops to 100. The
        // upper limit ignores the rectangle, so 100 is kept even for this 50 x 40 one.
        float usedCorner;
    };
    const Case cases[] = {
        {"zero", 0.0f, true, 0},           {"almost zero", 5e-8f, true, 0}, {"minus one", -1.0f, true, 0},
        {"half", 0.5f, false, 1},          {"twelve and a half", 12.5f, false, 12.5f},
        {"above the limit", 100.5f, false, 100},
    };
    for (const Case& c : cases) {
        const RoundRectFigure figure = roundRectFigureF(2, 3, 50, 40, c.corner);
        EXPECT_EQ(figure.plain, c.plain) << c.name;
        if (c.plain) continue;
        const float r = c.usedCorner;
        EXPECT_EQ(figure.arcs[0], (PathArc{2 + 50 - r, 3, r, r, 270, 90})) << c.name;
        // This box starts one unit further up and left and is one larger, so its far edges stay
        // put. For corner 12.5 it starts at (38.5, 29.5) with size 13.5 and ends at (52, 43).
        EXPECT_EQ(figure.arcs[1], (PathArc{2 + 50 - r - 1, 3 + 40 - r - 1, r + 1, r + 1, 0, 90})) << c.name;
        EXPECT_EQ(figure.arcs[2], (PathArc{2, 3 + 40 - r, r, r, 90, 90})) << c.name;
        EXPECT_EQ(figure.arcs[3], (PathArc{2, 3, r, r, 180, 90})) << c.name;
        EXPECT_FALSE(figure.hasLine) << c.name;
    }
}

TEST(RoundRectPath, FillsARectangleWithRoundedCorners) {
    testing::MemorySurface surface(40, 40);
    testing::BrushHolder red(0xFFFF0000);
    platform::GpPath* path = nullptr;
    platform::GdipCreatePath(platform::FillMode::Alternate, &path);
    addRoundRectPath(path, 0, 0, 40, 40, 16);
    Canvas canvas;
    ASSERT_TRUE(canvas.beginOnDc(surface.dc()));
    EXPECT_TRUE(canvas.fillPath(red.brush, path));
    canvas.end();
    platform::GdipDeletePath(path);

    EXPECT_EQ(surface.alphaAt(20, 20), 255) << "centre";
    EXPECT_EQ(surface.alphaAt(20, 1), 255) << "middle of the top edge";
    EXPECT_EQ(surface.alphaAt(1, 20), 255) << "middle of the left edge";
    EXPECT_EQ(surface.alphaAt(0, 0), 0) << "top-left corner is cut";
    // Corner 16 is the arc box, so the radius is 8 and this arc's centre is (32, 8). The middle of
    // pixel (38, 1) is 6.5 away on both axes, about 9.2 in all, so it lies outside.
    EXPECT_EQ(surface.alphaAt(38, 1), 0) << "top-right corner is cut";
    EXPECT_EQ(surface.alphaAt(1, 38), 0) << "bottom-left corner is cut";
}

TEST(RoundRectPath, PlainRectangleForCornerZero) {
    platform::GpPath* path = nullptr;
    platform::GdipCreatePath(platform::FillMode::Alternate, &path);
    addRoundRectPath(path, 1, 2, 30, 20, 0);
    platform::RectF bounds;
    platform::GdipGetPathWorldBounds(path, &bounds, nullptr, nullptr);
    int points = 0;
    platform::GdipGetPointCount(path, &points);
    platform::GdipDeletePath(path);
    EXPECT_EQ(bounds, (platform::RectF{1, 2, 30, 20}));
    // A closed rectangle is stored as its four corners; arcs would add Bezier points.
    EXPECT_EQ(points, 4);
}

TEST(MemoryDibDc, HoldsABottomUp32BitSectionOfTheRectanglesSize) {
    // The rectangle does not start at the origin, so 100 x 50 can only come from right minus left
    // and bottom minus top.
    const platform::Hdc dc = createMemoryDibDc({10, 10, 110, 60});
    ASSERT_TRUE(dc);
    const platform::Hbitmap bitmap = platform::GetCurrentBitmap(dc);
    platform::DIBSECTION section;
    ASSERT_GT(platform::GetObject(bitmap, sizeof(section), &section), 0);
    EXPECT_EQ(section.dsBm.bmWidth, 100);
    EXPECT_EQ(section.dsBm.bmHeight, 50);
    EXPECT_EQ(section.dsBm.bmBitsPixel, 32);
    EXPECT_EQ(section.dsBmih.biHeight, 50) << "positive height: bottom-up rows";
    EXPECT_TRUE(platform::IsBottomUpDIB(bitmap));
    const platform::Surface* pixels = platform::GetBitmapSurface(bitmap);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels->pixels[0], 0u) << "starts cleared";

    // Its callers only ever delete the DC; the section goes with it.
    platform::DeleteDC(dc);
    EXPECT_EQ(platform::GetBitmapSurface(bitmap), nullptr);
}

// Without a size there is no section: the DC still comes, holding only the 1x1 stock
// bitmap every memory DC starts with, and deleting it leaves nothing behind.
TEST(MemoryDibDc, EmptyAndInvertedRectanglesGiveNoSectionButNoCrash) {
    struct Case {
        const char* name;
        platform::Rect rect;
    };
    const Case cases[] = {
        {"empty at the origin", {0, 0, 0, 0}},
        {"empty elsewhere", {30, 40, 30, 40}},
        {"no width", {5, 5, 5, 60}},
        {"no height", {5, 5, 60, 5}},
        {"inverted both ways", {50, 50, 10, 10}},
        {"inverted left and right", {50, 0, 10, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const platform::Hdc dc = createMemoryDibDc(c.rect);
        ASSERT_TRUE(dc);
        EXPECT_TRUE(platform::IsDC(dc));
        // Fetched while the DC lives, because the last check looks the bitmap up after the DC is
        // gone.
        const platform::Hbitmap held = platform::GetCurrentBitmap(dc);
        platform::BITMAP info;
        ASSERT_GT(platform::GetObject(held, sizeof(info), &info), 0);
        EXPECT_EQ(info.bmWidth, 1);
        EXPECT_EQ(info.bmHeight, 1);
        EXPECT_FALSE(platform::IsBottomUpDIB(held));
        EXPECT_TRUE(platform::BitBlt(dc, 0, 0, 5, 5, dc, 0, 0, platform::SRCCOPY));
        EXPECT_TRUE(platform::DeleteDC(dc));
        EXPECT_FALSE(platform::IsDC(dc));
        EXPECT_NE(platform::GetBitmapSurface(held), nullptr) << "the shared stock bitmap outlives the DC";
    }
    // One side that is zero or negative is enough for a refusal, whatever the other side is.
    for (const auto& [width, height] : {std::pair{0, 10}, {-4, 10}, {10, 0}, {0, 0}, {-3, -3}}) {
        EXPECT_FALSE(createDibSection32(width, height)) << width << " x " << height;
    }
}

TEST(LayeredWindow, UpdateWithOnlyWindowAndDcKeepsPlaceAndSizeFullyOpaque) {
    testing::HeadlessDesktop desktop;
    const platform::Hwnd layered = desktop.window(30, 20, platform::WS_EX_LAYERED);
    const platform::Hwnd plain = desktop.window(30, 20);
    EXPECT_TRUE(isLayeredWindow(layered));
    EXPECT_FALSE(isLayeredWindow(plain));
    platform::Rect before;
    platform::GetWindowRect(layered, &before);

    testing::MemorySurface picture(30, 20);
    testing::BrushHolder red(0xFFFF0000);
    Canvas canvas;
    ASSERT_TRUE(canvas.beginOnDc(picture.dc()));
    canvas.fillRectangleI(red.brush, 0, 0, 30, 20);
    canvas.end();
    // Only the window and the DC are passed, so the defaults have to keep position and size and
    // use full alpha.
    updateLayeredWindowFromDc(layered, picture.dc());

    platform::Rect after;
    platform::GetWindowRect(layered, &after);
    EXPECT_EQ(after, before);
    const platform::Surface* shown = platform::GetWindowSurface(layered);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->at(15, 10), 0xFFFF0000u) << "constant alpha 255";

    // Here 128 is the constant alpha and (40, 50) the new corner. The size is kept, so the window
    // ends at 40 + 30 = 70 and 50 + 20 = 70.
    updateLayeredWindowFromDc(layered, picture.dc(), 0, 128, 40, 50);
    platform::GetWindowRect(layered, &after);
    EXPECT_EQ(after, (platform::Rect{40, 50, 70, 70}));
    EXPECT_NEAR(static_cast<int>(platform::GetWindowSurface(layered)->at(15, 10) >> 24), 128, 1);
}

TEST(WorkArea, IsTheDesktopsUsableSize) {
    testing::HeadlessDesktop desktop;
    platform::Rect area;
    ASSERT_TRUE(platform::SystemParametersInfo(platform::SPI_GETWORKAREA, 0, &area, 0));
    EXPECT_GT(workAreaWidth(), 0);
    EXPECT_EQ(workAreaWidth(), area.width());
    EXPECT_EQ(workAreaHeight(), area.height());
}

TEST(ElementRect, ZeroRectangleUntilTheComponentCoreAnswers) {
    // Holds only while no query is installed, so it has to come before the call below.
    EXPECT_EQ(queryElementRect(platform::Hwnd(7), 2, false), platform::Rect{});
    setElementRectQuery([](platform::Hwnd host, int element, bool parentRelative, platform::Rect& rect) {
        if (host != platform::Hwnd(7) || element != 2) return false;
        rect = parentRelative ? platform::Rect{1, 2, 3, 4} : platform::Rect{10, 20, 30, 40};
        return true;
    });
    EXPECT_EQ(queryElementRect(platform::Hwnd(7), 2, false), (platform::Rect{10, 20, 30, 40}));
    EXPECT_EQ(queryElementRect(platform::Hwnd(7), 2, true), (platform::Rect{1, 2, 3, 4}));
    EXPECT_EQ(queryElementRect(platform::Hwnd(7), 3, false), platform::Rect{});
    // The query outlives this test body, so without the reset a later lookup would still reach the
    // lambda above.
    setElementRectQuery(nullptr);
}

}  // namespace
}  // namespace sonivex
