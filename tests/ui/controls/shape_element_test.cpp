// Shape: create defaults, the guard that draws nothing, what lines, double lines and
// gradients fill, and where glow lines sit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/controls/ShapeElement.h"
#include "ui/controls/control_scene.h"
#include "ui/controls/face_recorder.h"

namespace sonivex::testing {
namespace {

using namespace platform;

// Checks what a shape element puts on its canvas, chiefly from the list of recorded drawing
// primitives. Creation arguments, and a gradient if there is one, go through a helper that creates
// a shape, draws it once into a recorder of the same size and destroys it, so cases share no
// element. The tests then count fills and pictures in that list, or read the rectangle and colours
// of its last entry, which makes the drawing order part of what is checked. Two tests compare
// pixels instead: one sets dashed outlines against a directly stroked reference, the other reads
// the paint buffer around a gradient change.
class ShapeTest : public ControlScene {
protected:
    // Draws a new shape of the arguments, with an optional gradient, through a recorder.
    std::vector<Primitive> drawn(ShapeCreateArgs args, std::optional<ShapeGradient> gradient = {}) {
        ShapeElement shape;
        args.host = window;
        EXPECT_GT(shape.create(args), 0);
        // The gradient is set after create and before draw, so the single draw below already shows
        // it.
        if (gradient) shape.setGradient(*gradient);
        FaceRecorder recorder(args.width, args.height);
        shape.draw(recorder.canvas());
        shape.destroyElement();
        std::vector<Primitive> out;
        for (const Primitive& p : recorder.all()) {
            // The end-of-paint entry is dropped so that an empty list means the shape drew
            // nothing, and so that back() on the result is the last thing really drawn.
            if (p.op != DrawOp::DRAW_OP_END_PAINT) out.push_back(p);
        }
        return out;
    }
    static int count(const std::vector<Primitive>& list, DrawOp op) {
        int n = 0;
        for (const Primitive& p : list) n += p.op == op ? 1 : 0;
        return n;
    }
    // An opaque green picture. Shapes given it record one DRAW_OP_IMAGE_SCALED when they draw it,
    // which is what the image counts below look for.
    const std::string picture = fixtures::solidPng(6, 6, 0xFF00FF00);
};

// The colour joins border alpha 250 (0xFA) with black, giving 0xFA000000. The outline of the 200
// by 160 shape is 199 by 159, one pixel less each way, so that a one-pixel pen on the far edges
// stays inside the surface.
TEST_F(ShapeTest, DefaultsGiveARoundedOnePixelBlackOutline) {
    ShapeElement shape;
    ASSERT_GT(shape.create({.host = window}), 0);
    EXPECT_EQ(shape.width(), 200);
    EXPECT_EQ(shape.height(), 160);
    EXPECT_EQ(shape.borderAlpha(), 250);
    const std::vector<Primitive> all = drawn({});
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].op, DrawOp::DRAW_OP_PATH);
    EXPECT_EQ(all[0].colour, 0xFA000000u);
    expectRect(all[0].rect, 0, 0, 199, 159, "outline");
    ShapeElement other;
    ASSERT_GT(other.create({.host = window, .borderAlpha = 256}), 0);
    EXPECT_EQ(other.borderAlpha() & 0xFF, 0);  // used through its low byte
}

TEST_F(ShapeTest, ANegativeColourOrThinBorderDrawsNothingAtAll) {
    // The first two cases also carry a picture and an opaque fill, which would show if the guard
    // stopped only the outline. One bad value, be it colour, width, kind or style, must suppress
    // everything.
    const ShapeCreateArgs cases[] = {{.image = picture, .borderColor = -1, .fillColor = 0xFF, .fillAlpha = 255},
                                     {.image = picture, .borderWidth = 0, .fillColor = 0xFF, .fillAlpha = 255},
                                     {.shapeKind = -1}, {.borderStyle = -2}};
    for (const ShapeCreateArgs& c : cases) EXPECT_TRUE(drawn(c).empty());
}

// A fill needs a closed figure, a colour that is not negative and an alpha above 0; the two line
// kinds get none even at alpha 255. With styles 0 and 1 the picture is drawn whether or not there
// is a fill. In the rows with styles 6 and 7 it comes and goes with the fill: the rounded shape at
// alpha 255 has both, at alpha 0 neither.
TEST_F(ShapeTest, FillsByKindStyleAndFillValues) {
    const struct {
        int kind, style;
        std::int32_t fill;
        int alpha;
        int fills, images;
    } cases[] = {
        {SHAPE_RECTANGLE, 1, 0x0000FF, 200, 1, 1}, {SHAPE_RECTANGLE, 1, 0x0000FF, 0, 0, 1},
        {SHAPE_RECTANGLE, 1, -1, 255, 0, 1},       {SHAPE_HLINE, 1, 0x0000FF, 255, 0, 1},
        {SHAPE_VLINE, 0, 0x0000FF, 255, 0, 1},     {SHAPE_ELLIPSE, 6, -1, 0, 0, 0},
        {SHAPE_ROUNDED, 7, 0x0000FF, 255, 1, 1},   {SHAPE_ROUNDED, 7, 0x0000FF, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const std::vector<Primitive> all = drawn(
            {.image = picture, .shapeKind = c.kind, .borderStyle = c.style, .fillColor = c.fill, .fillAlpha = c.alpha});
        EXPECT_EQ(count(all, DrawOp::DRAW_OP_FILL_PATH), c.fills) << c.kind << "/" << c.style << "/" << c.alpha;
        EXPECT_EQ(count(all, DrawOp::DRAW_OP_IMAGE_SCALED), c.images) << c.kind << "/" << c.style << "/" << c.alpha;
    }
}

// Modes 1 to 6 fill, while 0 and 7, just outside that range, do not, and neither does a line in a
// valid mode. Modes 2 and 4 swap the ends: color1 0x0000FF with alpha 0x80 is 0x80FF0000, and
// there it becomes the second stop instead of the first.
TEST_F(ShapeTest, GradientModes) {
    const std::uint32_t c1 = 0x80FF0000, c2 = 0x400000FF;  // ARGB of COLORREF 0x0000FF / 0xFF0000
    const struct {
        int mode, kind;
        int fills;
        std::uint32_t from, to;
    } cases[] = {{1, SHAPE_RECTANGLE, 1, c1, c2}, {2, SHAPE_RECTANGLE, 1, c2, c1}, {3, SHAPE_ELLIPSE, 1, c1, c2},
                 {4, SHAPE_ROUNDED, 1, c2, c1},   {5, SHAPE_RECTANGLE, 1, c1, c2}, {6, SHAPE_RECTANGLE, 1, c1, c2},
                 {0, SHAPE_RECTANGLE, 0, 0, 0},   {7, SHAPE_RECTANGLE, 0, 0, 0},   {1, SHAPE_HLINE, 0, 0, 0}};
    for (const auto& c : cases) {
        const std::vector<Primitive> all =
            drawn({.image = picture, .shapeKind = c.kind, .borderStyle = 0},
                  ShapeGradient{.mode = c.mode, .color1 = 0x0000FF, .alpha1 = 0x80, .color2 = 0xFF0000, .alpha2 = 0x40});
        EXPECT_EQ(count(all, DrawOp::DRAW_OP_IMAGE_SCALED), 1) << "mode " << c.mode;  // the picture stays
        ASSERT_EQ(count(all, DrawOp::DRAW_OP_FILL_PATH), c.fills) << "mode " << c.mode;
        // Without a gradient fill the last primitive is not a fill, so there are no stops to
        // compare.
        if (c.fills == 0) continue;
        // The gradient has to be the last thing drawn, over the picture; anything painted after it
        // would be read here in its place.
        const Primitive& fill = all.back();
        EXPECT_EQ(fill.gradient[0], c.from) << "mode " << c.mode;
        EXPECT_EQ(fill.gradient[1], c.to) << "mode " << c.mode;
    }
}

// Rectangles are given as x, y, width and height. Lines sit 6 pixels from the top or left edge,
// not in the middle: in a shape 20 high the line is at y 6, with height 0.
TEST_F(ShapeTest, GlowStylesInsetTheFigureAndLines) {
    for (int style : {8, 9}) {
        const std::vector<Primitive> h = drawn({.width = 80, .height = 20, .shapeKind = SHAPE_HLINE, .borderStyle = style});
        ASSERT_FALSE(h.empty());
        expectRect(h.back().rect, 0, 6, 80, 0, "horizontal line");
        const std::vector<Primitive> v = drawn({.width = 20, .height = 80, .shapeKind = SHAPE_VLINE, .borderStyle = style});
        expectRect(v.back().rect, 6, 0, 0, 80, "vertical line");
        const std::vector<Primitive> r = drawn({.width = 80, .height = 40, .shapeKind = SHAPE_RECTANGLE, .borderStyle = style});
        // No picture is passed in, so the one scaled image counted here can only come from the
        // glow itself.
        EXPECT_EQ(count(r, DrawOp::DRAW_OP_IMAGE_SCALED), 1) << "the glow image, style " << style;
        // Style 9 leaves 6 pixels on all four sides: 80 - 12 = 68 and 40 - 12 = 28. Style 8 starts
        // at the corner and gives up 6 pixels only at the right and bottom, leaving 74 by 34.
        if (style == 9) expectRect(r.back().rect, 6, 6, 68, 28, "outside glow's figure");
        if (style == 8) expectRect(r.back().rect, 0, 0, 74, 34, "inside glow's figure");
    }
}

// A dashed outline is stroked once and laid as a picture on every shape alike. Each shape
// still shows the pixels a stroke of its own gives over its fill (the recorder's canvas,
// whose hook sees every primitive, strokes it directly); shapes drawn in turn that differ
// in figure, size or pen each show their own outline, not the last one made. A canvas that
// puts shapes on pixel edges (its pixel offset a half) shows the stroke it gives there.
TEST_F(ShapeTest, DashedOutlinesShowTheirOwnStrokesPixelsWhenLaidAsAPicture) {
    const ShapeCreateArgs rounded{.width = 175, .height = 187, .shapeKind = SHAPE_ROUNDED, .borderColor = 0xC0C0C0,
                                  .borderStyle = 3, .borderWidth = 2, .cornerRadius = 5, .fillColor = 0x3080F0,
                                  .fillAlpha = 200};
    // Copies the base frame and applies one change, so each row differs from the dotted frame only
    // in what its lambda sets.
    auto with = [&rounded](auto change) {
        ShapeCreateArgs args = rounded;
        change(args);
        return args;
    };
    // The order of the rows matters. The repeat directly after the first row and the return to it
    // after other figures, sizes and pens would show an outline wrongly kept or wrongly reused.
    // When adding a row, place it next to the one it could be confused with.
    const struct {
        const char* name;
        ShapeCreateArgs args;
        PixelOffsetMode offset = PixelOffsetMode::Default;
    } cases[] = {
        {"dotted frame", rounded},
        {"the same frame again", rounded},
        {"dashed", with([](ShapeCreateArgs& a) { a.borderStyle = 2; })},
        {"dash-dot", with([](ShapeCreateArgs& a) { a.borderStyle = 4; })},
        {"dash-dot-dot, half see-through", with([](ShapeCreateArgs& a) { a.borderStyle = 5, a.borderAlpha = 120; })},
        {"another colour", with([](ShapeCreateArgs& a) { a.borderColor = 0x2040A0; })},
        {"wider pen", with([](ShapeCreateArgs& a) { a.borderWidth = 3; })},
        {"smaller", with([](ShapeCreateArgs& a) { a.width = 120, a.height = 90; })},
        {"rounder", with([](ShapeCreateArgs& a) { a.cornerRadius = 12; })},
        {"ellipse", with([](ShapeCreateArgs& a) { a.shapeKind = SHAPE_ELLIPSE; })},
        {"dash-dot ellipse, opaque outline",
         with([](ShapeCreateArgs& a) { a.shapeKind = SHAPE_ELLIPSE, a.borderStyle = 4, a.borderAlpha = 255; })},
        {"dash-dot ellipse, opaque outline, wider pen", with([](ShapeCreateArgs& a) {
             // Only the pen width differs from the row before, 3 instead of the base 2, so a
             // picture matched without regard to width would fail here.
             a.shapeKind = SHAPE_ELLIPSE, a.borderStyle = 4, a.borderAlpha = 255, a.borderWidth = 3;
         })},
        {"the dotted frame once more", rounded},
        {"offset by half a pixel", rounded, PixelOffsetMode::Half},
        {"dashed, offset for quality", with([](ShapeCreateArgs& a) { a.borderStyle = 2; }), PixelOffsetMode::HighQuality},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShapeElement shape;
        ShapeCreateArgs args = c.args;
        args.host = window;
        ASSERT_GT(shape.create(args), 0);
        FaceRecorder stroked(args.width, args.height);
        // Both canvases must get the same offset before drawing; otherwise the pixels would differ
        // because of the setting and not because of the outline.
        GdipSetPixelOffsetMode(stroked.canvas().graphics(), c.offset);
        shape.draw(stroked.canvas());
        // Makes sure the reference really was stroked. If it too had laid a picture, the
        // comparison would set two pictures side by side and prove nothing about the stroke.
        ASSERT_EQ(stroked.of(DrawOp::DRAW_OP_PATH).size(), 1u) << "the reference strokes the outline itself";
        MemorySurface laid(args.width, args.height);
        Canvas canvas;
        ASSERT_TRUE(canvas.beginOnDc(laid.dc()));
        GdipSetPixelOffsetMode(canvas.graphics(), c.offset);
        shape.draw(canvas);
        canvas.end();
        shape.destroyElement();
        // The match is exact, with no tolerance: for the 175 by 187 frame all 32725 pixels have to
        // agree.
        int differing = 0;
        for (int y = 0; y < args.height; ++y)
            for (int x = 0; x < args.width; ++x) differing += laid.at(x, y) != stroked.surface().at(x, y) ? 1 : 0;
        EXPECT_EQ(differing, 0) << "pixels unlike the stroke's";
        // Two empty surfaces would also agree in every pixel, so the laid one must hold something.
        EXPECT_FALSE(laid.blank());
    }
}

TEST_F(ShapeTest, GradientWithoutRedrawChangesNothingUntilThePaint) {
    ShapeElement shape;
    ASSERT_GT(shape.create({.host = window, .shapeKind = SHAPE_RECTANGLE, .borderStyle = 0}), 0);
    // This first paint fills the buffer, giving the later comparison a picture from before the
    // gradient.
    shape.paint(9);
    const std::uint32_t before = bufferPixel(shape.getIndex(), 50, 50);
    // Both ends are the same opaque red, so the pixel read after the next paint is 0xFFFF0000
    // wherever it lies along the gradient.
    shape.setGradient({.mode = 1, .color1 = 0xFF, .alpha1 = 255, .color2 = 0xFF, .alpha2 = 255});
    EXPECT_EQ(shape.gradientOn(), 1);
    EXPECT_EQ(bufferPixel(shape.getIndex(), 50, 50), before);
    shape.paint(9);
    EXPECT_EQ(bufferPixel(shape.getIndex(), 50, 50), 0xFFFF0000u);
}

}  // namespace
}  // namespace sonivex::testing
