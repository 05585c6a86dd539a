// Clipping, transforms, saved states and regions, and graphics on a device context.
#include <algorithm>
#include <cmath>
#include <vector>

#include "graphics_fixture.h"
#include "platform/gdi/gdi.h"

namespace platform {
namespace {

using namespace testing_graphics;

// Adds an opaque red brush. Most tests set a clip, flood the target with fillAll and read the
// clip's shape from the ink.
class StateTest : public DrawingTest {
protected:
    void SetUp() override {
        // The base must run first, as it creates the target and the graphics.
        DrawingTest::SetUp();
        ASSERT_EQ(GdipCreateSolidFill(kRed, red.out()), GpStatus::Ok);
    }
    // The rectangle is in world units, so it covers the whole target only under an identity
    // transform; tests that move the world reset it first.
    void fillAll() { GdipFillRectangleI(graphics, red.get(), 0, 0, 40, 40); }
    BrushPtr red;
};

TEST_F(StateTest, ClipByRectangleAndExclusion) {
    ASSERT_EQ(GdipSetClipRectI(graphics, 5, 5, 10, 10, CombineMode::Replace), GpStatus::Ok);
    fillAll();
    EXPECT_EQ(inkBox(), (Rect{5, 5, 15, 15}));
    EXPECT_EQ(inkedPixels(), 100);

    // A reset makes a new graphics, so the clip set above is gone.
    reset(40, 40);
    GdipSetClipRectI(graphics, 0, 0, 20, 20, CombineMode::Replace);
    EXPECT_EQ(GdipSetClipRectI(graphics, 5, 5, 10, 10, CombineMode::Exclude), GpStatus::Ok);
    fillAll();
    // The 20 x 20 clip less its 10 x 10 hole leaves 300 pixels.
    EXPECT_EQ(inkedPixels(), 400 - 100);
    EXPECT_EQ(alpha(7, 7), 0);
    EXPECT_EQ(alpha(2, 2), 255);
    EXPECT_EQ(alpha(25, 25), 0);

    RectF bounds;
    EXPECT_EQ(GdipGetClipBounds(graphics, &bounds), GpStatus::Ok);
    // The bounds are the box around the clip; a hole inside does not shrink them.
    EXPECT_EQ(bounds, (RectF{0, 0, 20, 20}));
    GdipResetClip(graphics);
    fillAll();
    EXPECT_EQ(inkedPixels(), 1600);
}

// The circle, 10 to 30, lies wholly inside the 32 x 32 rectangle. So intersect looks like replace,
// union like the rectangle and xor like exclude, while complement, the circle less the rectangle,
// is empty.
TEST_F(StateTest, ClipByPathWithEveryCombineMode) {
    PathPtr circle;
    GdipCreatePath(FillMode::Alternate, circle.out());
    GdipAddPathEllipse(circle.get(), 10, 10, 20, 20);
    struct Row {
        const char* name;
        CombineMode mode;
        bool centre, corner, outside;  // (20, 20), (2, 2) inside the first rectangle, (35, 35)
    } rows[] = {
        {"replace", CombineMode::Replace, true, false, false},
        {"intersect", CombineMode::Intersect, true, false, false},
        {"union", CombineMode::Union, true, true, false},
        {"xor", CombineMode::Xor, false, true, false},
        {"exclude", CombineMode::Exclude, false, true, false},
        {"complement", CombineMode::Complement, false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        reset(40, 40);
        GdipSetClipRectI(graphics, 0, 0, 32, 32, CombineMode::Replace);
        ASSERT_EQ(GdipSetClipPath(graphics, circle.get(), row.mode), GpStatus::Ok);
        fillAll();
        EXPECT_EQ(alpha(20, 20) != 0, row.centre);
        EXPECT_EQ(alpha(2, 2) != 0, row.corner);
        EXPECT_EQ(alpha(35, 35) != 0, row.outside);
    }
    // 9 is outside the enumeration, and must be refused rather than treated as some mode.
    EXPECT_EQ(GdipSetClipPath(graphics, circle.get(), CombineMode(9)), GpStatus::InvalidParameter);
}

// A four-cornered figure as a clip: a rectangle takes exactly the pixels whose integer
// points lie inside, whichever way round its corners run and however the world moves
// it; a figure that only shares a rectangle's bounds does not fill them.
TEST_F(StateTest, ClipByFourCorneredPaths) {
    struct Row {
        const char* name;
        std::vector<PointF> corners;
        float scale, dx;
        Rect box;  // the clip in device pixels, before cutting to the 40x40 target
        // True when the ink must fill the whole box; false when it must touch the box's sides yet
        // leave part of it empty.
        bool rectangle;
    };
    // In the half-pixel row the sides land on 5.5 and 25.5. The integer points between them are 6
    // to 25, hence a box from 6 to 26, still 20 wide.
    const Row rows[] = {
        {"clockwise", {{5, 6}, {25, 6}, {25, 18}, {5, 18}}, 1, 0, {5, 6, 25, 18}, true},
        {"anticlockwise from the far corner", {{25, 18}, {25, 6}, {5, 6}, {5, 18}}, 1, 0, {5, 6, 25, 18}, true},
        {"closed with its first corner again", {{5, 6}, {25, 6}, {25, 18}, {5, 18}, {5, 6}}, 1, 0, {5, 6, 25, 18},
         true},
        {"past the target", {{-10, -4}, {60, -4}, {60, 30}, {-10, 30}}, 1, 0, {-10, -4, 60, 30}, true},
        {"scaled by the world", {{2, 3}, {10, 3}, {10, 9}, {2, 9}}, 2, 0, {4, 6, 20, 18}, true},
        {"moved half a pixel", {{5, 6}, {25, 6}, {25, 18}, {5, 18}}, 1, 0.5f, {6, 6, 26, 18}, true},
        {"of no width", {{5, 6}, {5, 6}, {5, 18}, {5, 18}}, 1, 0, {}, true},
        {"diamond", {{20, 0}, {40, 20}, {20, 40}, {0, 20}}, 1, 0, {0, 0, 40, 40}, false},
        {"trapezoid", {{5, 6}, {25, 6}, {30, 18}, {5, 18}}, 1, 0, {5, 6, 30, 18}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        reset(40, 40);
        PathPtr path;
        GdipCreatePath(FillMode::Alternate, path.out());
        GdipAddPathPolygon(path.get(), row.corners.data(), static_cast<int>(row.corners.size()));
        // With Prepend the later call acts on a point first, so corners are scaled and then moved:
        // (2, 3) at scale 2 becomes (4, 6).
        GdipTranslateWorldTransform(graphics, row.dx, 0, MatrixOrder::Prepend);
        GdipScaleWorldTransform(graphics, row.scale, row.scale, MatrixOrder::Prepend);
        ASSERT_EQ(GdipSetClipPath(graphics, path.get(), CombineMode::Replace), GpStatus::Ok);
        // Otherwise fillAll would be moved and scaled too. The clip is already fixed in device
        // pixels and stays.
        GdipResetWorldTransform(graphics);
        fillAll();
        // The box past the target, (-10, -4) to (60, 30), is cut to (0, 0) to (40, 30), so 1200
        // pixels are expected.
        const Rect on{std::max(row.box.left, 0), std::max(row.box.top, 0), std::min(row.box.right, 40),
                      std::min(row.box.bottom, 40)};
        // inkBox gives a default Rect when nothing is drawn, so an empty expectation must take the
        // same form to compare equal.
        const Rect expected = on.empty() ? Rect{} : on;
        EXPECT_EQ(inkBox(), expected);
        if (row.rectangle) {
            EXPECT_EQ(inkedPixels(), expected.width() * expected.height());
        } else {
            // The trapezoid's box holds 25 * 12 = 300 pixels; a clip that took the bounds for the
            // shape would fill them all.
            EXPECT_LT(inkedPixels(), expected.width() * expected.height());
        }
    }
}

TEST_F(StateTest, ClipByAGdiRegion) {
    // Right and bottom edges here, not width and height as in GdipSetClipRectI.
    const Hrgn region = CreateRectRgn(2, 3, 12, 8);
    ASSERT_EQ(GdipSetClipHrgn(graphics, region, CombineMode::Replace), GpStatus::Ok);
    // Deleted before anything is drawn, so the clip must not depend on the handle any more.
    DeleteObject(region);
    fillAll();
    EXPECT_EQ(inkBox(), (Rect{2, 3, 12, 8}));
    EXPECT_EQ(GdipSetClipHrgn(graphics, Hrgn(), CombineMode::Replace), GpStatus::InvalidParameter);
}

TEST_F(StateTest, ClipStaysInDevicePixelsWhenTheTransformChanges) {
    GdipTranslateWorldTransform(graphics, 10, 0, MatrixOrder::Prepend);
    GdipSetClipRectI(graphics, 0, 0, 5, 5, CombineMode::Replace);  // device 10..15
    // A clip kept in world units would slide back to 0..5 at this point.
    GdipResetWorldTransform(graphics);
    fillAll();
    EXPECT_EQ(inkBox(), (Rect{10, 0, 15, 5}));
}

TEST_F(StateTest, TransformsMoveRotateAndScaleDrawing) {
    GdipTranslateWorldTransform(graphics, 10, 20, MatrixOrder::Prepend);
    GdipFillRectangleI(graphics, red.get(), 0, 0, 5, 5);
    EXPECT_EQ(inkBox(), (Rect{10, 20, 15, 25}));

    // Rotating about a point: translate to it, rotate, translate back.
    reset(40, 40);
    // Prepended calls act on a point in reverse order. The bar, x 20..30 and y 18..22, moves to
    // 0..10 and -2..2, turns clockwise to -2..2 and 0..10, and returns to 18..22 and 20..30.
    GdipTranslateWorldTransform(graphics, 20, 20, MatrixOrder::Prepend);
    GdipRotateWorldTransform(graphics, 90, MatrixOrder::Prepend);
    GdipTranslateWorldTransform(graphics, -20, -20, MatrixOrder::Prepend);
    GdipFillRectangleI(graphics, red.get(), 20, 18, 10, 4);  // a bar to the right of the point
    const Rect box = inkBox();
    EXPECT_EQ(box, (Rect{18, 20, 22, 30}));  // now below it

    MatrixPtr matrix;
    GdipCreateMatrix(matrix.out());
    EXPECT_EQ(GdipGetWorldTransform(graphics, matrix.get()), GpStatus::Ok);
    float e[6];
    GdipGetMatrixElements(matrix.get(), e);
    // The three steps combine to x' = 40 - y and y' = x, which gives 0 and 1 for the first two
    // elements and 40 and 0 for the offsets. The tolerances allow for rounding in the sine and
    // cosine.
    EXPECT_NEAR(e[0], 0, 1e-6);
    EXPECT_NEAR(e[1], 1, 1e-6);
    EXPECT_NEAR(e[4], 40, 1e-4);
    EXPECT_NEAR(e[5], 0, 1e-4);
}

TEST_F(StateTest, SaveAndRestoreBringBackTransformClipAndSettings) {
    GraphicsState saved = 0;
    GdipSetSmoothingMode(graphics, SmoothingMode::None);
    ASSERT_EQ(GdipSaveGraphics(graphics, &saved), GpStatus::Ok);
    GdipTranslateWorldTransform(graphics, 30, 30, MatrixOrder::Prepend);
    GdipSetClipRectI(graphics, 0, 0, 2, 2, CombineMode::Replace);
    GdipSetSmoothingMode(graphics, SmoothingMode::AntiAlias);
    ASSERT_EQ(GdipRestoreGraphics(graphics, saved), GpStatus::Ok);
    SmoothingMode mode{};
    GdipGetSmoothingMode(graphics, &mode);
    EXPECT_EQ(mode, SmoothingMode::None);
    // One fill tests both: a transform left behind would move the ink to (30, 30), and a clip left
    // behind, at 30..32, would leave none.
    GdipFillRectangleI(graphics, red.get(), 0, 0, 4, 4);
    EXPECT_EQ(inkBox(), (Rect{0, 0, 4, 4}));
}

TEST_F(StateTest, RegionsCombineIntoPixelScans) {
    RegionPtr region;
    const RectI outer{0, 0, 10, 10}, inner{2, 2, 6, 6};
    ASSERT_EQ(GdipCreateRegionRectI(&outer, region.out()), GpStatus::Ok);
    ASSERT_EQ(GdipCombineRegionRectI(region.get(), &inner, CombineMode::Exclude), GpStatus::Ok);
    int count = 0;
    // Without a buffer the call just reports the number of scans, which sizes the vector for the
    // second call.
    ASSERT_EQ(GdipGetRegionScansI(region.get(), nullptr, &count, nullptr), GpStatus::Ok);
    std::vector<RectI> scans(count);
    GdipGetRegionScansI(region.get(), scans.data(), &count, nullptr);
    int area = 0;
    // The area is checked rather than the number of scans, so the region may be split in any way
    // as long as its rectangles do not overlap.
    for (const RectI& r : scans) area += r.w * r.h;
    EXPECT_EQ(area, 100 - 36);
    // Starts as true, so the false expected for the hole has to be written by the call.
    BOOL inside = 1;
    GdipIsVisibleRegionPoint(region.get(), 5, 5, nullptr, &inside);
    EXPECT_FALSE(inside);
    GdipIsVisibleRegionPoint(region.get(), 1, 5, nullptr, &inside);
    EXPECT_TRUE(inside);

    GdipFillRegion(graphics, red.get(), region.get());
    EXPECT_EQ(inkedPixels(), 64);
}

TEST_F(StateTest, RegionFromAPathBecomesAGdiRegionOfTheSamePixels) {
    PathPtr circle;
    GdipCreatePath(FillMode::Alternate, circle.out());
    GdipAddPathEllipse(circle.get(), 0, 0, 20, 20);
    RegionPtr region;
    ASSERT_EQ(GdipCreateRegionPath(circle.get(), region.out()), GpStatus::Ok);
    Hrgn hrgn;
    ASSERT_EQ(GdipGetRegionHRgn(region.get(), graphics, &hrgn), GpStatus::Ok);
    ASSERT_TRUE(hrgn);
    std::vector<Rect> rects;
    ASSERT_TRUE(GetRegionRects(hrgn, rects));
    int area = 0;
    for (const Rect& r : rects) area += r.width() * r.height();
    // A circle of radius 10 covers about 314; the margin of 20 allows for its stepped edge.
    EXPECT_NEAR(area, M_PI * 100, 20);
    EXPECT_TRUE(PtInRegion(hrgn, 10, 10));
    EXPECT_FALSE(PtInRegion(hrgn, 1, 1));
    // The same pixels as an aliased fill of the path.
    GdipFillPath(graphics, red.get(), circle.get());
    // No smoothing mode has been set on this graphics. The count takes in any pixel with some
    // alpha, so soft edges would add to it.
    EXPECT_EQ(inkedPixels(), area);
    DeleteObject(hrgn);

    RegionPtr infinite;
    GdipCreateRegion(infinite.out());
    EXPECT_EQ(GdipGetRegionHRgn(infinite.get(), graphics, &hrgn), GpStatus::Ok);
    // An infinite region succeeds with a null handle. The variable still held the earlier region's
    // handle, so this also shows that it was overwritten.
    EXPECT_FALSE(hrgn);
}

// The graphics sets no clip of its own, so what holds the fill to the left half is the DC's clip
// alone.
TEST(GraphicsOnDc, DrawsIntoTheSelectedBitmapInsideTheDcClip) {
    BITMAPINFO info;
    info.bmiHeader.biWidth = 20;
    info.bmiHeader.biHeight = -20;
    void* bits = nullptr;
    const Hdc dc = CreateCompatibleDC(Hdc());
    const Hbitmap bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits);
    ASSERT_TRUE(bitmap);
    SelectObject(dc, bitmap);
    IntersectClipRect(dc, 0, 0, 10, 20);
    GpGraphics* graphics = nullptr;
    ASSERT_EQ(GdipCreateFromHDC(dc, &graphics), GpStatus::Ok);
    BrushPtr red;
    GdipCreateSolidFill(kRed, red.out());
    EXPECT_EQ(GdipFillRectangleI(graphics, red.get(), 0, 0, 20, 20), GpStatus::Ok);
    const auto* pixels = static_cast<const std::uint32_t*>(bits);
    EXPECT_EQ(pixels[5 * 20 + 5], 0xFFFF0000u);
    EXPECT_EQ(pixels[5 * 20 + 15], 0u);  // outside the DC's clip
    GdipDeleteGraphics(graphics);
    DeleteDC(dc);

    GpGraphics* none = nullptr;
    // A null DC must fail and leave the output pointer null.
    EXPECT_NE(GdipCreateFromHDC(Hdc(), &none), GpStatus::Ok);
    EXPECT_EQ(none, nullptr);
}

TEST(GraphicsOnDc, WindowDcDrawsAtItsOriginInsideItsBounds) {
    // A child window's DC inside its top-level's surface: device (0, 0) is surface (10, 5).
    Surface surface(40, 30);
    // The bounds are in surface pixels, so the window is 20 x 20 in device pixels.
    const Hdc dc = CreateSurfaceDC(&surface, {10, 5}, Rect{10, 5, 30, 25});
    GpGraphics* graphics = nullptr;
    ASSERT_EQ(GdipCreateFromHDC(dc, &graphics), GpStatus::Ok);
    BrushPtr red;
    GdipCreateSolidFill(kRed, red.out());
    // Device (2, 2) is surface (12, 7), the first pixel drawn. Clip and fill both reach far past
    // the window, so its bounds must stop them on the right and below.
    GdipSetClipRectI(graphics, 2, 2, 100, 100, CombineMode::Replace);
    GdipFillRectangleI(graphics, red.get(), -5, -5, 100, 100);
    EXPECT_EQ(surface.at(12, 7), 0xFFFF0000u);
    // The last pixel inside, as the right and bottom edges, 30 and 25, are exclusive.
    EXPECT_EQ(surface.at(29, 24), 0xFFFF0000u);
    EXPECT_EQ(surface.at(11, 7), 0u);   // the graphics' clip, in device pixels
    EXPECT_EQ(surface.at(30, 24), 0u);  // the window's bounds
    EXPECT_EQ(surface.at(12, 25), 0u);
    GdipDeleteGraphics(graphics);
    DeleteDC(dc);
}

}  // namespace
}  // namespace platform
