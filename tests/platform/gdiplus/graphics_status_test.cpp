// Bad input gets GDI+'s status and never a crash.
#include <limits>

#include "graphics_fixture.h"

namespace platform {
namespace {

using namespace testing_graphics;

// The fixture adds a solid red brush and a one pixel blue pen to the drawing surface of its base,
// and the tests call the flat drawing functions with counts, sizes, objects and numbers at or past
// their limits. Each call's status is compared with the expected one, and reads of the surface
// then show whether ink was left. Some degenerate shapes are accepted and draw nothing, while
// others are refused, so the tests pin which is which. The last test needs no surface and checks
// startup tokens and the allocator.
class BadInput : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        // A fatal failure here keeps the test body from running, so the tests use the brush and
        // pen without checking them again.
        ASSERT_EQ(GdipCreateSolidFill(kRed, brush.out()), GpStatus::Ok);
        ASSERT_EQ(GdipCreatePen1(kBlue, 1, GpUnit::Pixel, pen.out()), GpStatus::Ok);
    }
    BrushPtr brush;
    PenPtr pen;
};

TEST_F(BadInput, ArraysAndObjectsGetInvalidParameter) {
    // Bezier chains need 3n + 1 points, so 4 or 7 would fit and 5 does not. An open curve through
    // these five points has four segments, so starting at segment 3 and asking for 2 runs past the
    // end.
    const PointF points[5] = {{1, 1}, {10, 1}, {10, 10}, {1, 10}, {5, 5}};
    const Point pointsI[2] = {{1, 1}, {10, 1}};
    const RectF rects[1] = {{1, 1, 5, 5}};
    // A local copy, because one row below passes its address as an output. The check after the
    // loop shows that the refused call left it alone.
    GpGraphics* g = graphics;
    GpPen* p = pen.get();
    GpBrush* b = brush.get();
    // The calls run in order while the array is being filled; the loop further down only compares
    // the stored statuses.
    struct Row {
        const char* name;
        GpStatus status;
    } rows[] = {
        {"lines, no points", GdipDrawLines(g, p, points, 0)},
        {"lines, one point", GdipDrawLines(g, p, points, 1)},
        {"lines, null array", GdipDrawLinesI(g, p, nullptr, 2)},
        {"polygon, no points", GdipDrawPolygon(g, p, points, 0)},
        {"fill polygon, no points", GdipFillPolygon(g, b, points, 0, FillMode::Alternate)},
        {"fill polygon, negative count", GdipFillPolygonI(g, b, pointsI, -2, FillMode::Alternate)},
        {"rectangles, none", GdipDrawRectangles(g, p, rects, 0)},
        {"fill rectangles, none", GdipFillRectangles(g, b, rects, 0)},
        {"beziers, 5 points", GdipDrawBeziers(g, p, points, 5)},
        {"curve, one point", GdipDrawCurve(g, p, points, 1)},
        {"curve3, past the end", GdipDrawCurve3(g, p, points, 5, 3, 2, 0.5f)},
        {"curve3, no segments", GdipDrawCurve3(g, p, points, 5, 0, 0, 0.5f)},
        {"closed curve, two points", GdipDrawClosedCurve(g, p, points, 2)},
        {"fill closed curve, none", GdipFillClosedCurve2(g, b, points, 0, 0.5f, FillMode::Alternate)},
        {"null graphics", GdipFillRectangle(nullptr, b, 0, 0, 5, 5)},
        {"null brush", GdipFillRectangle(g, nullptr, 0, 0, 5, 5)},
        {"null pen", GdipDrawLine(g, nullptr, 0, 0, 5, 5)},
        {"null path", GdipDrawPath(g, p, nullptr)},
        {"null region", GdipFillRegion(g, b, nullptr)},
        {"arc of no size", GdipDrawArc(g, p, 0, 0, 0, 10, 0, 90)},
        {"pie of negative size", GdipFillPie(g, b, 0, 0, -5, 10, 0, 90)},
        {"bad combine mode", GdipSetClipRectI(g, 0, 0, 5, 5, CombineMode(7))},
        {"bad smoothing mode", GdipSetSmoothingMode(g, SmoothingMode(9))},
        {"null image graphics", GdipGetImageGraphicsContext(nullptr, &g)},
        {"pen in display units", GdipCreatePen1(kRed, 1, GpUnit::Display, nullptr)},
        {"zero scale", GdipScaleWorldTransform(g, 0, 1, MatrixOrder::Prepend)},
    };
    for (const Row& row : rows) {
        // Puts the row's name into a failure message, since the compared line is the same for all
        // rows.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.status, GpStatus::InvalidParameter);
    }
    EXPECT_EQ(graphics, g);
    EXPECT_EQ(inkedPixels(), 0);
}

// A fill without area succeeds, unlike the arc and pie of bad size above. Two polygon points are
// likewise accepted as a shape with no area, whereas zero points are refused.
TEST_F(BadInput, EmptyAndNegativeShapesDrawNothing) {
    EXPECT_EQ(GdipFillRectangleI(graphics, brush.get(), 5, 5, 0, 10), GpStatus::Ok);
    EXPECT_EQ(GdipFillRectangleI(graphics, brush.get(), 5, 5, -10, -10), GpStatus::Ok);
    EXPECT_EQ(GdipFillEllipse(graphics, brush.get(), 5, 5, 0, 0), GpStatus::Ok);
    EXPECT_EQ(GdipFillEllipse(graphics, brush.get(), 5, 5, -4, 8), GpStatus::Ok);
    const PointF two[2] = {{1, 1}, {10, 10}};
    EXPECT_EQ(GdipFillPolygon(graphics, brush.get(), two, 2, FillMode::Alternate), GpStatus::Ok);
    // This count has to come before the line below, which does leave ink.
    EXPECT_EQ(inkedPixels(), 0);
    // Far outside the surface is drawn and clipped, not refused.
    EXPECT_EQ(GdipFillRectangle(graphics, brush.get(), -1e7f, -1e7f, 5e6f, 5e6f), GpStatus::Ok);
    // The line is two million units long, yet the part that crosses the surface at y = 5 must
    // still come out opaque.
    EXPECT_EQ(GdipDrawLine(graphics, pen.get(), -1e6f, 5, 1e6f, 5), GpStatus::Ok);
    EXPECT_EQ(alpha(20, 5), 255);
}

// Drawing calls here mostly accept numbers that are not finite, but the world transform refuses
// them: a NaN stored in the matrix would spread to the coordinates later put through it.
TEST_F(BadInput, AbsurdNumbersNeitherCrashNorDraw) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(GdipFillRectangle(graphics, brush.get(), nan, 0, 10, 10), GpStatus::Ok);
    EXPECT_EQ(GdipFillEllipse(graphics, brush.get(), 0, 0, inf, 10), GpStatus::Ok);
    // One array mixes NaN, huge and infinite coordinates, and serves as polygon, curve and clip
    // path.
    const PointF wild[3] = {{nan, 1}, {1e30f, -1e30f}, {5, inf}};
    EXPECT_EQ(GdipFillPolygon(graphics, brush.get(), wild, 3, FillMode::Alternate), GpStatus::Ok);
    EXPECT_EQ(GdipDrawCurve(graphics, pen.get(), wild, 3), GpStatus::Ok);
    EXPECT_EQ(GdipTranslateWorldTransform(graphics, nan, 0, MatrixOrder::Prepend), GpStatus::InvalidParameter);
    EXPECT_EQ(GdipScaleWorldTransform(graphics, inf, 1, MatrixOrder::Prepend), GpStatus::InvalidParameter);
    PathPtr path;
    GdipCreatePath(FillMode::Alternate, path.out());
    GdipAddPathPolygon(path.get(), wild, 3);
    EXPECT_EQ(GdipSetClipPath(graphics, path.get(), CombineMode::Replace), GpStatus::Ok);
    // Drops the clip made from the wild path before the next clip is tried.
    GdipResetClip(graphics);
    // The rectangle reaches from -1e30 to 2e30, far beyond the range of a 32-bit integer.
    EXPECT_EQ(GdipSetClipRect(graphics, -1e30f, -1e30f, 3e30f, 3e30f, CombineMode::Replace), GpStatus::Ok);
    GpImage image = makeImage(1, 1, {0xFFFF0000});
    EXPECT_EQ(GdipDrawImageRectRect(graphics, &image, nan, 0, 5, 5, 0, 0, 1e30f, 1, GpUnit::Pixel, nullptr, nullptr,
                                    nullptr),
              GpStatus::Ok);
    FontFamilyPtr family;
    ASSERT_EQ(GdipCreateFontFamilyFromName(u"宋体", nullptr, family.out()), GpStatus::Ok);
    FontPtr font;
    EXPECT_EQ(GdipCreateFont(family.get(), 1e9f, 0, GpUnit::Pixel, font.out()), GpStatus::InvalidParameter);
    ASSERT_EQ(GdipCreateFont(family.get(), 12, 0, GpUnit::Pixel, font.out()), GpStatus::Ok);
    // A huge but finite layout rectangle is accepted, while a NaN in its origin is refused.
    const RectF huge{0, 0, 1e30f, 1e30f}, broken{nan, 0, 10, 10};
    EXPECT_EQ(GdipDrawString(graphics, u"默认", -1, font.get(), &huge, nullptr, brush.get()), GpStatus::Ok);
    EXPECT_EQ(GdipDrawString(graphics, u"默认", -1, font.get(), &broken, nullptr, brush.get()),
              GpStatus::InvalidParameter);
}

TEST_F(BadInput, BrushesAndPathsRefuseDegenerateInput) {
    BrushPtr brushOut;
    // The same point as both ends gives a gradient line of no length, which is reported as
    // OutOfMemory and not as InvalidParameter.
    const PointF same{3, 3};
    EXPECT_EQ(GdipCreateLineBrush(&same, &same, kRed, kBlue, WrapMode::Tile, brushOut.out()), GpStatus::OutOfMemory);
    EXPECT_EQ(GdipCreatePathGradient(&same, 0, WrapMode::Clamp, brushOut.out()), GpStatus::InvalidParameter);
    EXPECT_EQ(GdipCreateTexture(nullptr, WrapMode::Tile, brushOut.out()), GpStatus::InvalidParameter);
    GpImage empty;
    EXPECT_EQ(GdipCreateTexture(&empty, WrapMode::Tile, brushOut.out()), GpStatus::InvalidParameter);
    EXPECT_EQ(GdipCreateHatchBrush(HatchStyle(99), kRed, kBlue, brushOut.out()), GpStatus::InvalidParameter);
    // After the five refusals above the output must still hold no brush.
    EXPECT_EQ(brushOut.get(), nullptr);

    PathPtr path;
    GdipCreatePath(FillMode::Alternate, path.out());
    EXPECT_EQ(GdipAddPathPolygon(path.get(), &same, 0), GpStatus::InvalidParameter);
    // A first Bezier segment takes four points. Both refused additions must leave the path empty
    // for the checks that follow.
    EXPECT_EQ(GdipAddPathBeziers(path.get(), &same, 1), GpStatus::InvalidParameter);
    // An empty path draws and fills nothing.
    EXPECT_EQ(GdipFillPath(graphics, brush.get(), path.get()), GpStatus::Ok);
    EXPECT_EQ(GdipDrawPath(graphics, pen.get(), path.get()), GpStatus::Ok);
    RectF bounds;
    EXPECT_EQ(GdipGetPathWorldBounds(path.get(), &bounds, nullptr, nullptr), GpStatus::Ok);
    EXPECT_EQ(bounds, RectF{});
    EXPECT_EQ(inkedPixels(), 0);
}

TEST(GdiplusLifeCycle, StartupGivesTokensAndAllocatesMemory) {
    // Two startups in a row both succeed and must hand out different tokens, the first of them not
    // zero.
    std::uintptr_t first = 0, second = 0;
    GdiplusStartupInput input;
    EXPECT_EQ(GdiplusStartup(&first, &input, nullptr), GpStatus::Ok);
    EXPECT_EQ(GdiplusStartup(&second, &input, nullptr), GpStatus::Ok);
    EXPECT_NE(first, 0u);
    EXPECT_NE(first, second);
    EXPECT_EQ(GdiplusStartup(nullptr, &input, nullptr), GpStatus::InvalidParameter);
    void* block = GdipAlloc(64);
    ASSERT_NE(block, nullptr);
    GdipFree(block);
    EXPECT_EQ(GdipDeleteGraphics(nullptr), GpStatus::InvalidParameter);
}

}  // namespace
}  // namespace platform
