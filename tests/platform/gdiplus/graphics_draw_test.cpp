// Geometry of the outline and fill primitives on a small image.
#include <cmath>

#include "graphics_fixture.h"

namespace platform {
namespace {

using namespace testing_graphics;

// Gives each test a solid red brush and a blue pen one pixel wide. GoogleTest builds a new fixture
// for every test, so a test may restyle the pen without affecting the others; within a test both
// outlive reset.
class Primitives : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no test draws with a
        // missing brush or pen.
        ASSERT_EQ(GdipCreateSolidFill(kRed, red.out()), GpStatus::Ok);
        ASSERT_EQ(GdipCreatePen1(kBlue, 1, GpUnit::Pixel, pen.out()), GpStatus::Ok);
    }
    BrushPtr red;
    PenPtr pen;
};

TEST_F(Primitives, AliasedRectanglesCoverTheirPixelsExactly) {
    struct Row {
        const char* name;
        float x, y, w, h;
        Rect expected;
    } rows[] = {
        {"integer", 2, 3, 10, 5, {2, 3, 12, 8}},
        {"fractional edges", 2.3f, 3.6f, 4.4f, 2, {3, 4, 7, 6}},
        {"empty width", 5, 5, 0, 5, {}},
        {"negative height", 5, 5, 5, -3, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        reset(20, 20);
        EXPECT_EQ(GdipFillRectangle(graphics, red.get(), row.x, row.y, row.w, row.h), GpStatus::Ok);
        EXPECT_EQ(inkBox(), row.expected);
        // An empty result has no corner pixel to look at. For the others the count shows that the
        // box is filled without holes.
        if (!row.expected.empty()) {
            EXPECT_EQ(inkedPixels(), row.expected.width() * row.expected.height());
            EXPECT_EQ(px(row.expected.left, row.expected.top), 0xFFFF0000u);
        }
    }
}

TEST_F(Primitives, AntiAliasingBlursIntegerEdgesUntilThePixelOffsetIsHalf) {
    GdipSetSmoothingMode(graphics, SmoothingMode::AntiAlias);
    GdipFillRectangleI(graphics, red.get(), 10, 10, 10, 10);
    // Pixel centres lie on integer coordinates: the edge pixels are half covered.
    EXPECT_NEAR(alpha(10, 15), 128, 2);
    // Pixel 20 spans 19.5 to 20.5, so the edge at 20 inks half of it although the rectangle ends
    // there.
    EXPECT_NEAR(alpha(20, 15), 128, 2);
    EXPECT_EQ(alpha(15, 15), 255);

    reset(40, 40);
    GdipSetSmoothingMode(graphics, SmoothingMode::AntiAlias);
    // Now pixel 10 spans 10 to 11 and the edges fall between pixels, leaving exactly 10 x 10 fully
    // covered ones.
    GdipSetPixelOffsetMode(graphics, PixelOffsetMode::Half);
    GdipFillRectangleI(graphics, red.get(), 10, 10, 10, 10);
    EXPECT_EQ(inkBox(), (Rect{10, 10, 20, 20}));
    EXPECT_EQ(alpha(10, 10), 255);
    EXPECT_EQ(inkedPixels(), 100);
}

// Around y = 5 a one-pixel pen covers 4.5 to 5.5, which is just what row 5 spans, so smoothing has
// nothing to blur. This relies on pixel centres lying on integer coordinates.
TEST_F(Primitives, OnePixelLinesOnIntegerCoordinatesAreCrisp) {
    for (SmoothingMode mode : {SmoothingMode::None, SmoothingMode::AntiAlias}) {
        SCOPED_TRACE(int(mode));
        reset(20, 20);
        GdipSetSmoothingMode(graphics, mode);
        EXPECT_EQ(GdipDrawLineI(graphics, pen.get(), 2, 5, 12, 5), GpStatus::Ok);
        // The end pixels 2 and 12 are left out, since the line covers them only in part.
        for (int x = 3; x < 12; ++x) EXPECT_EQ(px(x, 5), 0xFF0000FFu) << x;
        EXPECT_EQ(alpha(6, 4), 0);
        EXPECT_EQ(alpha(6, 6), 0);
    }
}

TEST_F(Primitives, RectangleOutlineIncludesItsRightAndBottomEdge) {
    GdipDrawRectangleI(graphics, pen.get(), 1, 1, 8, 8);
    EXPECT_EQ(inkBox(), (Rect{1, 1, 10, 10}));
    EXPECT_EQ(px(1, 5), 0xFF0000FFu);
    EXPECT_EQ(px(9, 5), 0xFF0000FFu);
    EXPECT_EQ(px(5, 9), 0xFF0000FFu);
    EXPECT_EQ(alpha(5, 5), 0);
    // The outline runs through columns and rows 1 to 9: a 9 x 9 square less its 7 x 7 inside is 32
    // pixels.
    EXPECT_EQ(inkedPixels(), 32);
}

TEST_F(Primitives, FilledCircleHasTheAreaOfItsBox) {
    GdipSetSmoothingMode(graphics, SmoothingMode::AntiAlias);
    EXPECT_EQ(GdipFillEllipse(graphics, red.get(), 10, 10, 20, 20), GpStatus::Ok);
    EXPECT_NEAR(inkedArea(), M_PI * 100, 3);
    EXPECT_EQ(alpha(20, 20), 255);
    // (11, 11) is about 12.7 from the centre (20, 20), beyond the radius of 10.
    EXPECT_EQ(alpha(11, 11), 0);  // outside the circle, inside its box
    const Rect box = inkBox();
    // The circle spans 10 to 30, and smoothing may touch the pixels at both ends; the right side
    // of the box is exclusive, hence 31.
    EXPECT_GE(box.left, 9);
    EXPECT_LE(box.right, 31);
}

TEST_F(Primitives, DotBoxStartsAtThePoint) {
    // The canvas draws a one-pixel pen's dot as the ellipse in x, y, 1.4, 1.4.
    GdipSetSmoothingMode(graphics, SmoothingMode::AntiAlias);
    GdipFillEllipse(graphics, red.get(), 7, 9, 1.4f, 1.4f);
    // Its centre (7.7, 9.7) is nearest the centre of pixel (8, 10).
    EXPECT_GT(alpha(8, 10), 100);
    EXPECT_GT(alpha(8, 10), alpha(7, 9));
    // The dot spans 7 to 8.4 and 9 to 10.4, so it touches columns 7 and 8 and rows 9 and 10. The
    // limits allow one pixel more at the left and top, none at the right and bottom.
    const Rect box = inkBox();
    EXPECT_GE(box.left, 6);
    EXPECT_GE(box.top, 8);
    EXPECT_LE(box.right, 9);
    EXPECT_LE(box.bottom, 11);
}

TEST_F(Primitives, PiesAndArcsFollowGdiAngles) {
    // Angles run clockwise from the positive x axis (y grows downwards).
    EXPECT_EQ(GdipFillPie(graphics, red.get(), 0, 0, 40, 40, 0, 90), GpStatus::Ok);
    // A sweep of 90 from angle 0 fills the lower right quarter; one point in each of the other
    // three must stay empty.
    EXPECT_EQ(alpha(30, 30), 255);
    EXPECT_EQ(alpha(10, 10), 0);
    EXPECT_EQ(alpha(30, 10), 0);
    EXPECT_EQ(alpha(10, 30), 0);

    reset(40, 40);
    EXPECT_EQ(GdipDrawArc(graphics, pen.get(), 0, 0, 40, 40, 180, 90), GpStatus::Ok);
    EXPECT_EQ(alpha(34, 34), 0);
    EXPECT_EQ(alpha(0, 19), 255);  // the arc starts at the left end
    EXPECT_EQ(alpha(19, 0), 255);  // and ends at the top
    // Just before the start and just past the end: the sweep must not overshoot on either side.
    EXPECT_EQ(alpha(0, 21) + alpha(21, 0), 0);
    // The arc crosses the diagonal at 20 - 14.14 = 5.86. Which pixel there is inked depends on
    // rasterisation, so any of the three will do.
    EXPECT_GT(alpha(6, 6) + alpha(5, 6) + alpha(6, 5), 0);
    EXPECT_EQ(alpha(34, 20), 0);
}

// A control point lies (next - previous) * tension / 3 from its point. At (12, 0) that is (24, 12)
// * 0.5 / 3 = (4, 2), giving (8, -2) before it and (16, 2) after. The end points use their single
// neighbour: (12, 0) / 6 = (2, 0).
TEST_F(Primitives, CardinalSplineControlPointsUseTensionOverThree) {
    PathPtr path;
    GdipCreatePath(FillMode::Alternate, path.out());
    const PointF points[3] = {{0, 0}, {12, 0}, {24, 12}};
    ASSERT_EQ(GdipAddPathCurve2(path.get(), points, 3, 0.5f), GpStatus::Ok);
    int count = 0;
    GdipGetPointCount(path.get(), &count);
    // One start point and three more for each of two segments. Fatal because `got` has room for
    // exactly seven.
    ASSERT_EQ(count, 7);
    PointF got[7];
    GdipGetPathPoints(path.get(), got, 7);
    const PointF expected[7] = {{0, 0}, {2, 0}, {8, -2}, {12, 0}, {16, 2}, {22, 10}, {24, 12}};
    for (int i = 0; i < 7; ++i) {
        EXPECT_NEAR(got[i].x, expected[i].x, 1e-4) << i;
        EXPECT_NEAR(got[i].y, expected[i].y, 1e-4) << i;
    }
}

TEST_F(Primitives, CurvesPassThroughTheirPointsAndDrawOnlyTheirSegments) {
    const Point points[4] = {{2, 20}, {12, 20}, {22, 20}, {32, 20}};
    EXPECT_EQ(GdipDrawCurve2I(graphics, pen.get(), points, 4, 0.0f), GpStatus::Ok);
    // The points lie on one line and the tension is 0, so the curve must be the straight row y =
    // 20 without breaks.
    for (int x = 3; x < 32; ++x) EXPECT_EQ(alpha(x, 20), 255) << x;

    reset(40, 40);
    // Segment 1 only: from the second point to the third.
    EXPECT_EQ(GdipDrawCurve3I(graphics, pen.get(), points, 4, 1, 1, 0.5f), GpStatus::Ok);
    EXPECT_EQ(alpha(17, 20), 255);
    // Columns 5 and 28 belong to the first and the last segment, which were not asked for.
    EXPECT_EQ(alpha(5, 20), 0);
    EXPECT_EQ(alpha(28, 20), 0);

    reset(40, 40);
    const PointF triangle[3] = {{5, 5}, {35, 5}, {20, 35}};
    GdipSetSmoothingMode(graphics, SmoothingMode::AntiAlias);
    EXPECT_EQ(GdipFillClosedCurve2(graphics, red.get(), triangle, 3, 0.5f, FillMode::Alternate), GpStatus::Ok);
    EXPECT_EQ(alpha(20, 15), 255);  // inside
    EXPECT_GT(inkedArea(), 30 * 30 / 2.0);  // a closed curve bulges beyond its polygon
}

TEST_F(Primitives, DashedPenLeavesGaps) {
    GdipSetPenDashStyle(pen.get(), DashStyle::Dash);
    GdipDrawLineI(graphics, pen.get(), 0, 5, 40, 5);
    int inked = 0;
    for (int x = 0; x < 40; ++x) inked += alpha(x, 5) != 0;
    // More than half but not all: the dashes are longer than the gaps, without tying the test to
    // an exact pattern.
    EXPECT_GT(inked, 20);
    EXPECT_LT(inked, 40);
}

TEST_F(Primitives, WorldPenScalesWithTheTransformAndPixelPenDoesNot) {
    PenPtr world;
    GdipCreatePen1(kBlue, 2, GpUnit::World, world.out());
    GdipScaleWorldTransform(graphics, 3, 3, MatrixOrder::Prepend);
    GdipDrawLineI(graphics, world.get(), 0, 5, 10, 5);  // 6 pixels thick at y = 15
    // The scaled line runs from x = 0 to 30, so column 15 crosses it well away from its ends; the
    // inked pixels there are its thickness, 2 * 3.
    int thick = 0;
    for (int y = 0; y < 40; ++y) thick += alpha(15, y) != 0;
    EXPECT_EQ(thick, 6);

    reset(40, 40);
    // The scale has to be exactly 3 again after reset. Unscaled, the line would end at x = 10 and
    // miss column 15; scaled twice, it would lie at y = 45, below the image.
    GdipScaleWorldTransform(graphics, 3, 3, MatrixOrder::Prepend);
    GdipDrawLineI(graphics, pen.get(), 0, 5, 10, 5);
    thick = 0;
    for (int y = 0; y < 40; ++y) thick += alpha(15, y) != 0;
    EXPECT_EQ(thick, 1);
}

TEST_F(Primitives, PolygonsFillByTheirFillMode) {
    // A star drawn in one stroke: its middle is a hole under the alternate rule only.
    const PointF star[5] = {{20, 2}, {31, 36}, {2, 14}, {38, 14}, {9, 36}};
    GdipFillPolygon(graphics, red.get(), star, 5, FillMode::Alternate);
    // The star's edge winds around the middle twice: an even count is outside under the alternate
    // rule, a non-zero one inside under the winding rule. The tip at (20, 8) is enclosed once and
    // filled either way.
    EXPECT_EQ(alpha(20, 20), 0);
    EXPECT_EQ(alpha(20, 8), 255);
    reset(40, 40);
    GdipFillPolygon(graphics, red.get(), star, 5, FillMode::Winding);
    EXPECT_EQ(alpha(20, 20), 255);
}

TEST_F(Primitives, ClearFillsTheClipWithTheColourItself) {
    GdipFillRectangleI(graphics, red.get(), 0, 0, 40, 40);
    // The opaque red beneath makes the difference visible: blending half-transparent black over it
    // would leave an opaque dark red, not 0x80000000.
    EXPECT_EQ(GdipGraphicsClear(graphics, Argb(0x80000000)), GpStatus::Ok);
    EXPECT_EQ(px(3, 3), 0x80000000u);  // replaced, not blended
}

}  // namespace
}  // namespace platform
