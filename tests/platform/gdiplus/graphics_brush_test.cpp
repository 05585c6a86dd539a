// Brush kinds: what callers read back, and how each one paints.
#include "graphics_fixture.h"

namespace platform {
namespace {

using namespace testing_graphics;

// Pixels are 0xAARRGGBB, so shift 16 picks red, 8 green and 0 blue: channel(0xFFFF0000, 16) is
// 255. The result is a signed int, so it can be compared with plain limits and tolerances.
int channel(std::uint32_t pixel, int shift) { return int((pixel >> shift) & 0xFF); }

// Makes one brush by each of five creation calls, checks the type each reports, then reads back
// what belongs to its kind. Creation uses ASSERT because the later calls need a real brush.
TEST(Brushes, TypeAndColoursReadBack) {
    BrushPtr solid, hatch, texture, linear, gradient;
    GpImage tile = makeImage(1, 1, {0xFF102030});
    ASSERT_EQ(GdipCreateSolidFill(kRed, solid.out()), GpStatus::Ok);
    ASSERT_EQ(GdipCreateHatchBrush(HatchStyle::Cross, kGreen, kBlue, hatch.out()), GpStatus::Ok);
    ASSERT_EQ(GdipCreateTexture(&tile, WrapMode::Tile, texture.out()), GpStatus::Ok);
    const PointF a{0, 0}, b{10, 0};
    ASSERT_EQ(GdipCreateLineBrush(&a, &b, kWhite, kBlack, WrapMode::Tile, linear.out()), GpStatus::Ok);
    // Three boundary points set the limit for the surround colours below: three are accepted, four
    // refused.
    const PointF triangle[3] = {{0, 0}, {10, 0}, {5, 10}};
    ASSERT_EQ(GdipCreatePathGradient(triangle, 3, WrapMode::Clamp, gradient.out()), GpStatus::Ok);

    struct Row {
        const char* name;
        GpBrush* brush;
        BrushType type;
    } rows[] = {
        {"solid", solid.get(), BrushType::SolidColor},
        {"hatch", hatch.get(), BrushType::HatchFill},
        {"texture", texture.get(), BrushType::TextureFill},
        {"path gradient", gradient.get(), BrushType::PathGradient},
        {"linear", linear.get(), BrushType::LinearGradient},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BrushType type{};
        EXPECT_EQ(GdipGetBrushType(row.brush, &type), GpStatus::Ok);
        EXPECT_EQ(type, row.type);
        // A question for another kind of brush is refused.
        Argb colour;
        // The hatch is left out because the same call succeeds on it; that case is checked after
        // the loop.
        if (row.type != BrushType::HatchFill) {
            EXPECT_EQ(GdipGetHatchForegroundColor(row.brush, &colour), GpStatus::InvalidParameter);
        }
    }

    Argb colour;
    EXPECT_EQ(GdipGetHatchForegroundColor(hatch.get(), &colour), GpStatus::Ok);
    EXPECT_EQ(colour, kGreen);
    Argb pair[2];
    EXPECT_EQ(GdipGetLineColors(linear.get(), pair), GpStatus::Ok);
    EXPECT_EQ(pair[0], kWhite);
    EXPECT_EQ(pair[1], kBlack);

    // Centre 0 and surround colours 0, green, red: what a flattening host reads.
    GdipSetPathGradientCenterColor(gradient.get(), Argb(0));
    const Argb surround[3] = {Argb(0), kGreen, kRed};
    // The count goes in by pointer, so it needs a variable. It is filled again from the brush
    // below before the colours are read.
    int count = 3;
    EXPECT_EQ(GdipSetPathGradientSurroundColorsWithCount(gradient.get(), surround, &count), GpStatus::Ok);
    EXPECT_EQ(GdipGetPathGradientCenterColor(gradient.get(), &colour), GpStatus::Ok);
    EXPECT_EQ(colour, Argb(0));
    EXPECT_EQ(GdipGetPathGradientSurroundColorCount(gradient.get(), &count), GpStatus::Ok);
    // Fatal on purpose: this count is passed on with `back`, which has room for three colours.
    ASSERT_EQ(count, 3);
    Argb back[3];
    EXPECT_EQ(GdipGetPathGradientSurroundColorsWithCount(gradient.get(), back, &count), GpStatus::Ok);
    EXPECT_EQ(back[1], kGreen);
    EXPECT_EQ(back[2], kRed);
    count = 4;  // more colours than boundary points
    EXPECT_EQ(GdipSetPathGradientSurroundColorsWithCount(gradient.get(), surround, &count),
              GpStatus::InvalidParameter);

    // The clone must report both its kind and its colours, since a line colour query on another
    // kind would be refused.
    BrushPtr copy;
    ASSERT_EQ(GdipCloneBrush(linear.get(), copy.out()), GpStatus::Ok);
    EXPECT_EQ(GdipGetLineColors(copy.get(), pair), GpStatus::Ok);
    EXPECT_EQ(pair[1], kBlack);
}

using BrushPainting = DrawingTest;

// The hatch is fixed to device pixels and repeats every eight: its red line falls on rows 0 and 8.
// Had it followed the translation by 3, the line would be on rows 3 and 11.
TEST_F(BrushPainting, HatchIsAnEightPixelPatternOnTheDevice) {
    BrushPtr hatch;
    GdipCreateHatchBrush(HatchStyle::Horizontal, kRed, kBlue, hatch.out());
    GdipTranslateWorldTransform(graphics, 3, 3, MatrixOrder::Prepend);  // does not move the pattern
    // Starting at -3 cancels the translation, so the fill covers device pixels 0 to 15 both ways
    // and row 0 can be checked.
    GdipFillRectangleI(graphics, hatch.get(), -3, -3, 16, 16);
    EXPECT_EQ(px(4, 0), 0xFFFF0000u);
    EXPECT_EQ(px(4, 8), 0xFFFF0000u);
    EXPECT_EQ(px(4, 1), 0xFF0000FFu);
    EXPECT_EQ(px(4, 7), 0xFF0000FFu);

    reset(16, 16);
    BrushPtr checker;
    // With a transparent second colour only the foreground leaves ink, so inkedPixels counts the
    // red half of the pattern.
    GdipCreateHatchBrush(HatchStyle::Percent50, kRed, Argb(0), checker.out());
    GdipFillRectangleI(graphics, checker.get(), 0, 0, 16, 16);
    // Half of 16 x 16 = 256. This holds only if the fill covers the whole target, so the earlier
    // translation must no longer apply after reset.
    EXPECT_EQ(inkedPixels(), 128);
    // Fully inked rows alternating with empty ones would also give 128; differing neighbours in
    // one row rule that out.
    EXPECT_NE(alpha(0, 0), alpha(1, 0));
}

TEST_F(BrushPainting, EveryHatchStyleMixesItsTwoColours) {
    // Walks the styles by number, which needs the enumerators to run from 0 to SolidDiamond
    // without gaps. A style added after SolidDiamond would not be reached.
    for (int style = 0; style <= int(HatchStyle::SolidDiamond); ++style) {
        SCOPED_TRACE(style);
        // Eight by eight is one full period of a hatch, so a style's whole pattern is seen in 64
        // pixels.
        reset(8, 8);
        BrushPtr hatch;
        ASSERT_EQ(GdipCreateHatchBrush(HatchStyle(style), kRed, kBlue, hatch.out()), GpStatus::Ok);
        GdipFillRectangleI(graphics, hatch.get(), 0, 0, 8, 8);
        int red = 0;
        for (std::uint32_t p : target.pixels.pixels) red += p == 0xFFFF0000u;
        // Between 1 and 63 red pixels with all 64 inked means that the second colour was painted
        // too, whatever the style's proportions.
        EXPECT_GT(red, 0);
        EXPECT_LT(red, 64);
        EXPECT_EQ(inkedPixels(), 64);
    }
}

TEST_F(BrushPainting, LinearGradientRunsBetweenItsPoints) {
    // 101 pixels wide, so that column 50 lies exactly halfway between the points at 0 and 100.
    reset(101, 4);
    BrushPtr linear;
    const PointF a{0, 0}, b{100, 0};
    GdipCreateLineBrush(&a, &b, kRed, kBlue, WrapMode::Tile, linear.out());
    GdipFillRectangleI(graphics, linear.get(), 0, 0, 101, 4);
    // One pixel in from each end, because Tile starts over with the other colour at the end point.
    // At x = 1 red is still 99%, about 252.
    EXPECT_GT(channel(px(1, 1), 16), 240);
    EXPECT_GT(channel(px(99, 1), 0), 240);
    // Halfway, red and blue are each about 127.5; the tolerance leaves room for rounding and for
    // how the gradient is sampled.
    EXPECT_NEAR(channel(px(50, 1), 16), 128, 8);
    EXPECT_NEAR(channel(px(50, 1), 0), 128, 8);
    EXPECT_EQ(alpha(50, 1), 255);
}

// The circle has its centre at (20, 20) and radius 20. Focus scales of 0.5 keep the centre colour
// out to radius 10, and the blend takes up the remaining 10. White to black is grey, so one
// channel is enough to measure it.
TEST_F(BrushPainting, PathGradientBlendsFromCentreToSurroundWithinItsFocus) {
    reset(41, 41);
    PathPtr circle;
    GdipCreatePath(FillMode::Alternate, circle.out());
    GdipAddPathEllipse(circle.get(), 0, 0, 40, 40);
    BrushPtr gradient;
    ASSERT_EQ(GdipCreatePathGradientFromPath(circle.get(), gradient.out()), GpStatus::Ok);
    GdipSetPathGradientCenterColor(gradient.get(), kWhite);
    const Argb black = kBlack;
    // A single surround colour serves the whole boundary, however many points the ellipse's path
    // has.
    int one = 1;
    GdipSetPathGradientSurroundColorsWithCount(gradient.get(), &black, &one);
    GdipSetPathGradientFocusScales(gradient.get(), 0.5f, 0.5f);
    GdipSetSmoothingMode(graphics, SmoothingMode::AntiAlias);
    ASSERT_EQ(GdipFillPath(graphics, gradient.get(), circle.get()), GpStatus::Ok);
    EXPECT_GT(channel(px(20, 20), 8), 250);  // the centre colour
    EXPECT_GT(channel(px(26, 20), 8), 250);  // still inside the focus (radius 10)
    const int halfway = channel(px(35, 20), 8);  // three quarters out: half blended
    EXPECT_NEAR(halfway, 128, 30);
    // At distance 19 the blend is (19 - 10) / 10 = 0.9 of the way, leaving about 26 of 255.
    EXPECT_LT(channel(px(39, 20), 8), 40);   // near the boundary: the surround colour
    EXPECT_EQ(alpha(1, 1), 0);               // outside the path
}

// The tile is two pixels wide, so even columns are red and odd ones blue until the transform
// shifts them by one. Each fill uses rows of its own, so no check sees an earlier fill's pixels.
TEST_F(BrushPainting, TextureTilesAndFollowsItsTransform) {
    GpImage tile = makeImage(2, 1, {0xFFFF0000, 0xFF0000FF});
    BrushPtr texture;
    ASSERT_EQ(GdipCreateTexture(&tile, WrapMode::Tile, texture.out()), GpStatus::Ok);
    GdipFillRectangleI(graphics, texture.get(), 0, 0, 6, 2);
    EXPECT_EQ(px(0, 0), 0xFFFF0000u);
    EXPECT_EQ(px(1, 0), 0xFF0000FFu);
    EXPECT_EQ(px(4, 1), 0xFFFF0000u);
    EXPECT_EQ(px(5, 1), 0xFF0000FFu);

    // The nine-grid translates a texture to where a cell is drawn.
    EXPECT_EQ(GdipTranslateTextureTransform(texture.get(), 1, 0, MatrixOrder::Prepend), GpStatus::Ok);
    GdipFillRectangleI(graphics, texture.get(), 0, 10, 6, 2);
    // Column 1 was blue before the shift; red here shows that the pattern moved while the filled
    // rectangle stayed at 0.
    EXPECT_EQ(px(1, 10), 0xFFFF0000u);
    EXPECT_EQ(px(2, 10), 0xFF0000FFu);

    // A texture keeps its own copy: the image may go away.
    tile.pixels.fill(0);
    GdipFillRectangleI(graphics, texture.get(), 0, 20, 2, 1);
    // The translation by 1 still applies, so the red pixel is in column 1, not 0.
    EXPECT_EQ(px(1, 20), 0xFFFF0000u);
}

TEST_F(BrushPainting, TextureOfAPartOfTheImage) {
    GpImage strip = makeImage(3, 1, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF});
    BrushPtr texture;
    // Takes the one green pixel out of the middle. Any red or blue in the fill would mean that
    // neighbouring pixels of the strip leaked in.
    ASSERT_EQ(GdipCreateTexture2(&strip, WrapMode::Tile, 1, 0, 1, 1, texture.out()), GpStatus::Ok);
    GdipFillRectangleI(graphics, texture.get(), 0, 0, 4, 4);
    EXPECT_EQ(px(0, 0), 0xFF00FF00u);
    EXPECT_EQ(px(3, 3), 0xFF00FF00u);
    BrushPtr outside;
    // Columns 2 to 6 are asked of a strip three wide: a part reaching past the image is refused,
    // not trimmed.
    EXPECT_EQ(GdipCreateTexture2(&strip, WrapMode::Tile, 2, 0, 5, 1, outside.out()), GpStatus::InvalidParameter);
}

TEST_F(BrushPainting, PenFromAGradientBrushStrokesWithIt) {
    reset(101, 5);
    BrushPtr linear;
    const PointF a{0, 0}, b{100, 0};
    GdipCreateLineBrush(&a, &b, kRed, kBlue, WrapMode::Tile, linear.out());
    PenPtr pen;
    ASSERT_EQ(GdipCreatePen2(linear.get(), 1, GpUnit::World, pen.out()), GpStatus::Ok);
    GdipDrawLineI(graphics, pen.get(), 0, 2, 100, 2);
    // The stroke takes its colour from the position along the gradient: at x = 2 red is 98%, about
    // 250. The limit is loose because only the direction of the blend matters here.
    EXPECT_GT(channel(px(2, 2), 16), 200);
    EXPECT_GT(channel(px(98, 2), 0), 200);
}

}  // namespace
}  // namespace platform
