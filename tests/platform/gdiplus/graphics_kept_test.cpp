// What drawing keeps between calls (a graphics' Cairo context, and the coverage of shapes
// filled or stroked before): fills and outlines give the pixels Cairo gives drawing each
// path anew, wherever the shapes are moved and however they are clipped, and the kept
// context follows the clip, the DC's clip and the bitmap selected into the DC.
#include <gtest/gtest.h>

#include <cairo.h>

#include <functional>
#include <vector>

#include "graphics_fixture.h"
#include "platform/gdi/gdi.h"
#include "platform/gdiplus/GpObjects.h"

namespace platform {
namespace {

using namespace testing_graphics;

// Opaque, with three different colour bytes, so a wrong blend, a shape drawn twice or two swapped
// channels would change the pixel.
constexpr std::uint32_t kBackground = 0xFF203040;

// One fill of a sequence: a solid colour, or a gradient from top to bottom.
struct Fill {
    Argb from;
    Argb to;
    // When false, `to` is ignored and `from` is the solid colour.
    bool gradient;
};

// The colour goes in with straight alpha; Cairo multiplies the channels by it itself, so they must
// not be premultiplied here.
void setCairoColour(cairo_t* cr, Argb c) {
    cairo_set_source_rgba(cr, c.r() / 255.0, c.g() / 255.0, c.b() / 255.0, c.a() / 255.0);
}

// The same fills drawn the plain way: each path built and filled by Cairo on its own.
void fillByHand(Surface& pixels, const GpPath& path, const cairo_matrix_t& world, const Fill* fills, int count,
                RectF box) {
    // Cairo draws straight into the Surface's own memory. The stride of width * 4 assumes rows
    // without padding, and the pixels must not be resized until the surface is destroyed.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(pixels.pixels.data()), CAIRO_FORMAT_ARGB32, pixels.width, pixels.height,
        pixels.width * 4);
    cairo_t* cr = cairo_create(surface);
    for (int i = 0; i < count; ++i) {
        // The half-pixel shift is for the path alone. Cairo turns points into device coordinates
        // as they are appended, so (4, 4) under the identity is kept as (4.5, 4.5) whatever matrix
        // is set afterwards.
        cairo_matrix_t shifted = world;
        shifted.x0 += 0.5, shifted.y0 += 0.5;  // GDI+'s pixel offset
        cairo_set_matrix(cr, &shifted);
        cairo_new_path(cr);
        appendPath(cr, path);
        // Even-odd is the counterpart of FillMode::Alternate, with which the tests create their
        // paths.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        // Back to the unshifted world before the source is set: a gradient takes its place from
        // the matrix in force at that moment, so one from y = 4 starts at 4, not 4.5.
        cairo_set_matrix(cr, &world);
        if (fills[i].gradient) {
            cairo_pattern_t* pattern = cairo_pattern_create_linear(box.x, box.y, box.x, box.y + box.h);
            cairo_pattern_add_color_stop_rgba(pattern, 0, fills[i].from.r() / 255.0, fills[i].from.g() / 255.0,
                                              fills[i].from.b() / 255.0, fills[i].from.a() / 255.0);
            cairo_pattern_add_color_stop_rgba(pattern, 1, fills[i].to.r() / 255.0, fills[i].to.g() / 255.0,
                                              fills[i].to.b() / 255.0, fills[i].to.a() / 255.0);
            // Repeating matches the WrapMode::Tile of the brush it is compared with. It shows
            // where a shape reaches beyond the gradient's box.
            cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
            cairo_set_source(cr, pattern);
            // The context holds its own reference to the pattern, so this gives up just the one
            // from its creation.
            cairo_pattern_destroy(pattern);
        } else {
            setCairoColour(cr, fills[i].from);
        }
        // Filling also clears the path. Each fill blends over those before it, so the order of the
        // list is part of the expected result.
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    // Flushing completes any pending drawing into the shared memory before the caller compares it.
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
}

// A rounded rectangle as the button faces build it.
void addRoundedRectangle(GpPath* path, float x, float y, float w, float h, float r) {
    // Four quarter arcs run clockwise from the top right, and the path joins their ends with the
    // straight sides. Each arc's box is 2r wide: with x = 2, w = 17 and r = 3 the first spans 13
    // to 19, ending on the right edge.
    GdipAddPathArc(path, x + w - 2 * r, y, 2 * r, 2 * r, 270, 90);
    GdipAddPathArc(path, x + w - 2 * r, y + h - 2 * r, 2 * r, 2 * r, 0, 90);
    GdipAddPathArc(path, x, y + h - 2 * r, 2 * r, 2 * r, 90, 90);
    GdipAddPathArc(path, x, y, 2 * r, 2 * r, 180, 90);
    GdipClosePathFigure(path);
}

// The outline stroked the plain way, as a pen of the given width draws it.
void strokeByHand(Surface& pixels, const GpPath& path, double width, Argb colour, Rect clip) {
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(pixels.pixels.data()), CAIRO_FORMAT_ARGB32, pixels.width, pixels.height,
        pixels.width * 4);
    cairo_t* cr = cairo_create(surface);
    // The clip is set before the half-pixel shift, so its edges fall between pixels and cut
    // cleanly. cairo_clip also uses up the rectangle, which would otherwise be stroked along with
    // the outline.
    cairo_rectangle(cr, clip.left, clip.top, clip.width(), clip.height());
    cairo_clip(cr);
    cairo_translate(cr, 0.5, 0.5);
    appendPath(cr, path);
    // The appended points already carry the half-pixel shift and keep it; under the identity the
    // line width is plain device pixels.
    cairo_identity_matrix(cr);
    cairo_set_line_width(cr, width);
    cairo_set_miter_limit(cr, 10);
    setCairoColour(cr, colour);
    cairo_stroke(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
}

// Compares exactly, without tolerance. Both surfaces must have the same size, as the index runs
// over the first one's pixels.
int differingPixels(const Surface& a, const Surface& b) {
    int differing = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) differing += a.pixels[i] != b.pixels[i];
    return differing;
}

class KeptFills : public DrawingTest {};

// Each shape is filled twelve times through one graphics and one path object, then the same fills
// are made by hand on a second surface. Reusing coverage is right only if the two agree bit for
// bit.
TEST_F(KeptFills, RepeatedFillsGiveWhatCairoGivesFillingEachTime) {
    struct Row {
        const char* name;
        std::function<void(GpPath*)> shape;
        RectF box;  // the gradient's extent
        cairo_matrix_t world;
    };
    const cairo_matrix_t identity{1, 0, 0, 1, 0, 0};
    cairo_matrix_t rotated;
    // The angle is in radians, about 17 degrees, so the ellipse's axes no longer run along the
    // pixel rows.
    cairo_matrix_init_rotate(&rotated, 0.3);
    rotated.x0 = 12;
    const Row rows[] = {
        {"rounded rectangle", [](GpPath* p) {
             GdipAddPathArc(p, 51, 4, 6, 6, 270, 90);
             GdipAddPathArc(p, 51, 25, 6, 6, 0, 90);
             GdipAddPathArc(p, 4, 25, 6, 6, 90, 90);
             GdipAddPathArc(p, 4, 4, 6, 6, 180, 90);
             GdipClosePathFigure(p);
         }, {4, 4, 53, 27}, identity},
        {"ellipse off the pixel grid", [](GpPath* p) { GdipAddPathEllipse(p, 3.3f, 5.7f, 40.2f, 21.9f); },
         {3, 5, 41, 23}, identity},
        {"rotated ellipse", [](GpPath* p) { GdipAddPathEllipse(p, 10, 2, 30, 18); }, {10, 2, 30, 18}, rotated},
        {"rectangle larger than the kept coverage", [](GpPath* p) { GdipAddPathRectangle(p, -300, -300, 700, 700); },
         {0, 0, 60, 40}, identity},
        {"ellipse partly outside the picture", [](GpPath* p) { GdipAddPathEllipse(p, -10, 20, 50, 40); },
         {0, 20, 60, 20}, identity},
    };
    // The look of a face (fill, overlay, gloss), then solid colours of many alphas.
    std::vector<Fill> fills = {
        {Argb(0xFFECECEC), {}, false},
        {Argb(0x32ECECEC), {}, false},
        {Argb(0x50FFFFFF), Argb(0x1E000000), true},
    };
    // The colour varies with the alpha: 1 gives 0x013469A0 and 255 gives 0xFF356A93. For these
    // alphas the sum stays below 0x1000000, so it does not spill into the alpha byte. The last
    // fill, with alpha 0, must leave the picture as it is.
    for (std::uint32_t alpha : {1u, 2u, 60u, 127u, 128u, 200u, 254u, 255u, 0u})
        fills.push_back({Argb((alpha << 24) | (0x336699u + alpha * 0x010307u % 0xFFFFFFu)), {}, false});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        reset(64, 40);
        // Both pictures must start from the same background, since translucent fills keep part of
        // what lies under them.
        target.pixels.fill(kBackground);
        GpMatrix world;
        world.m = row.world;
        GdipSetWorldTransform(graphics, &world);
        GdipSetSmoothingMode(graphics, SmoothingMode::AntiAlias);
        PathPtr path;
        GdipCreatePath(FillMode::Alternate, path.out());
        row.shape(path.get());
        for (const Fill& fill : fills) {
            BrushPtr brush;
            if (fill.gradient) {
                // The two points share their x, so the colour changes from top to bottom, along
                // the same line as the pattern in fillByHand.
                const PointF from{row.box.x, row.box.y}, to{row.box.x, row.box.y + row.box.h};
                GdipCreateLineBrush(&from, &to, fill.from, fill.to, WrapMode::Tile, brush.out());
            } else {
                GdipCreateSolidFill(fill.from, brush.out());
            }
            ASSERT_EQ(GdipFillPath(graphics, brush.get(), path.get()), GpStatus::Ok);
        }
        Surface expected(64, 40);
        expected.fill(kBackground);
        fillByHand(expected, *path.get(), row.world, fills.data(), int(fills.size()), row.box);
        EXPECT_EQ(differingPixels(expected, target.pixels), 0);
        EXPECT_GT(inkedPixels(), 0);
    }
}

// One rounded rectangle is stroked at seven places, on the graphics and by hand in the same order.
// The order counts with the thick pen: the first outline reaches x = 20.75 and the second starts
// at 19.25, so their translucent edges blend.
TEST_F(KeptFills, OutlinesMovedAboutKeepCairosPixelsWhereverTheyLandAndWhateverClipsThem) {
    struct Row {
        const char* name;
        float width;
        Rect clip;
    };
    // The last clip cuts off the left side of the first outline, at x = 2, and the lower part of
    // every outline, since they are 40 high and the clip ends at row 23.
    const Row rows[] = {
        {"hairline", 1, {0, 0, 200, 60}},
        {"thick pen", 2.5f, {0, 0, 200, 60}},
        {"clipped through", 1, {3, 4, 150, 23}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        reset(200, 60);
        target.pixels.fill(kBackground);
        Surface expected(200, 60);
        expected.fill(kBackground);
        GdipSetSmoothingMode(graphics, SmoothingMode::AntiAlias);
        GdipSetClipRectI(graphics, row.clip.left, row.clip.top, row.clip.width(), row.clip.height(),
                         CombineMode::Replace);
        PenPtr pen;
        // With no world transform set, World units equal pixels, so strokeByHand can take the same
        // width. The colour is translucent, so a pixel covered twice shows.
        GdipCreatePen1(Argb(0xA0102030), row.width, GpUnit::World, pen.out());
        // Whole-pixel moves first, so that later shapes meet the kept ones; then fractions.
        const float places[][2] = {{2, 3}, {20, 3}, {41, 9}, {60, 3}, {80.25f, 3.5f}, {100.5f, 5}, {121, 3.75f}};
        for (const auto& at : places) {
            // A new path is built for each place, with the move in its points rather than in the
            // world transform.
            PathPtr path;
            GdipCreatePath(FillMode::Alternate, path.out());
            addRoundedRectangle(path.get(), at[0], at[1], 17, 40, 3);
            ASSERT_EQ(GdipDrawPath(graphics, pen.get(), path.get()), GpStatus::Ok);
            strokeByHand(expected, *path.get(), row.width, Argb(0xA0102030), row.clip);
        }
        EXPECT_EQ(differingPixels(expected, target.pixels), 0);
    }
}

// One path is filled three times with the same brush while the clip changes and a pixel is
// overwritten from outside. Only coverage may be carried over, not the clip or earlier pixel
// values.
TEST_F(KeptFills, APathFilledAgainFollowsTheNewClipAndPixelsDrawnMeanwhile) {
    target.pixels.fill(0);
    PathPtr path;
    GdipCreatePath(FillMode::Alternate, path.out());
    GdipAddPathEllipse(path.get(), 2, 2, 36, 36);
    BrushPtr half;
    GdipCreateSolidFill(Argb(0x80FF0000), half.out());
    GdipSetClipRectI(graphics, 0, 0, 20, 40, CombineMode::Replace);
    GdipFillPath(graphics, half.get(), path.get());
    // Half-opaque red over nothing, premultiplied: alpha 0x80 and red 255 * 128 / 255 = 0x80.
    EXPECT_EQ(px(10, 20), 0x80800000u);
    EXPECT_EQ(px(30, 20), 0u);
    // Pixels written past the graphics between its calls are drawn over as they are.
    target.pixels.pixels[20 * 40 + 10] = 0xFF0000FF;
    GdipSetClipRectI(graphics, 20, 0, 20, 40, CombineMode::Replace);
    GdipFillPath(graphics, half.get(), path.get());
    EXPECT_EQ(px(30, 20), 0x80800000u) << "the new clip lets the fill through";
    EXPECT_EQ(px(10, 20), 0xFF0000FFu) << "and keeps the old part out";
    GdipResetClip(graphics);
    GdipFillPath(graphics, half.get(), path.get());
    // The fill blends over the blue written directly: red 0x80, blue 255 * 127 / 255 = 0x7F, and
    // alpha back to 0xFF.
    EXPECT_EQ(px(10, 20), 0xFF80007Fu);
    // The second coat here: 128 + 128 * 127 / 255 rounds to 192, or 0xC0, in both alpha and red.
    EXPECT_EQ(px(30, 20), 0xC0C00000u);
}

TEST(KeptContextOnDc, FollowsTheBitmapSelectedIntoTheDcAndItsClip) {
    BITMAPINFO info;
    info.bmiHeader.biWidth = 20;
    // A negative height makes the bitmap top-down, so pixel (x, y) is at y * 20 + x in its bits.
    info.bmiHeader.biHeight = -20;
    void* firstBits = nullptr;
    void* secondBits = nullptr;
    const Hdc dc = CreateCompatibleDC(Hdc());
    const Hbitmap first = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &firstBits);
    const Hbitmap second = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &secondBits);
    ASSERT_TRUE(first && second);
    // Kept so that it can be selected back at the end, releasing the test's bitmaps from the DC
    // before they are deleted.
    const Hbitmap original = SelectObject(dc, first);
    GpGraphics* graphics = nullptr;
    ASSERT_EQ(GdipCreateFromHDC(dc, &graphics), GpStatus::Ok);
    BrushPtr red;
    GdipCreateSolidFill(kRed, red.out());
    PathPtr path;
    GdipCreatePath(FillMode::Alternate, path.out());
    GdipAddPathEllipse(path.get(), 0, 0, 19, 19);
    GdipFillPath(graphics, red.get(), path.get());
    const auto* a = static_cast<const std::uint32_t*>(firstBits);
    const auto* b = static_cast<const std::uint32_t*>(secondBits);
    EXPECT_EQ(a[10 * 20 + 10], 0xFFFF0000u);

    // Bitmap and clip both change while the graphics lives on, without any call to tell it; the
    // next fill has to notice.
    SelectObject(dc, second);
    IntersectClipRect(dc, 0, 0, 10, 20);
    BrushPtr blue;
    GdipCreateSolidFill(kBlue, blue.out());
    GdipFillPath(graphics, blue.get(), path.get());
    EXPECT_EQ(b[10 * 20 + 5], 0xFF0000FFu) << "drawn into the bitmap selected now";
    EXPECT_EQ(b[10 * 20 + 15], 0u) << "inside the DC's new clip";
    // Pixel (5, 10) lies inside the ellipse and the new clip, so a fill still going to the old
    // bitmap would have turned it blue.
    EXPECT_EQ(a[10 * 20 + 5], 0xFFFF0000u) << "the first bitmap is left alone";

    // The graphics goes before the DC it draws on. The bits behind `a` and `b` belong to the
    // bitmaps and must not be read once those are deleted.
    GdipDeleteGraphics(graphics);
    SelectObject(dc, original);
    DeleteObject(first);
    DeleteObject(second);
    DeleteDC(dc);
}

}  // namespace
}  // namespace platform
