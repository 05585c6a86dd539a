// Image and arrow primitives: sizes drawn, cuts, opacity, arrow heads and barbs.
#include <gtest/gtest.h>

#include <cmath>

#include "draw_test_support.h"

namespace sonivex {
namespace {

using platform::PointF;
using platform::Rect;
using testing::BrushHolder;
using testing::FakeHostTable;
using testing::ImageHolder;
using testing::MemorySurface;
using testing::PenHolder;
using testing::RecordingHook;

// Opens a canvas on a fresh surface for each test. The surface is large enough for the biggest
// draw below, which ends at (207, 108), so no expected box is cut at the border.
class ImageTest : public ::testing::Test {
protected:
    // A fatal failure here makes googletest skip the test body, so no test draws on a canvas that
    // did not begin.
    void SetUp() override { ASSERT_TRUE(canvas.beginOnDc(surface.dc())); }
    void TearDown() override { canvas.end(); }

    MemorySurface surface{220, 120};
    Canvas canvas;
};

// One row of the size table: the call to make and the box its ink should fill, with right and
// bottom exclusive.
struct SizeCase {
    const char* name;
    std::function<bool(Canvas&, platform::GpImage*)> draw;
    Rect drawn;
};

// Scaling may blur an edge by a pixel; unscaled draws are exact.
void expectDrawn(const MemorySurface& surface, const Rect& want, const char* name) {
    const Rect got = surface.inkBounds();
    EXPECT_NEAR(got.left, want.left, 1) << name;
    EXPECT_NEAR(got.top, want.top, 1) << name;
    EXPECT_NEAR(got.right, want.right, 1) << name;
    EXPECT_NEAR(got.bottom, want.bottom, 1) << name;
}

TEST_F(ImageTest, ScaledAndSizedDrawTheSizesTheirArgumentsAsk) {
    ImageHolder image(200, 100, 0xFF3366CC);
    // With a 200 by 100 image the two families differ when one side is missing. The scaled calls
    // keep the image's own length for it, so width 50 gives 50 by 100. The sized calls keep the
    // proportions: width 50 gives 50 * 100 / 200 = 25, height 50 gives width 100, and integer
    // width 33 gives 16.5, expected as 16 within the one-pixel tolerance.
    const SizeCase cases[] = {
        {"scaled, no size: its own", [](Canvas& c, platform::GpImage* i) { return c.drawImageScaled(i, 5, 6); },
         {5, 6, 205, 106}},
        {"scaled, only width: height stays its own",
         [](Canvas& c, platform::GpImage* i) { return c.drawImageScaled(i, 5, 6, 50.0f); }, {5, 6, 55, 106}},
        {"scaled integer, both", [](Canvas& c, platform::GpImage* i) { return c.drawImageScaledI(i, 2, 3, 40, 10); },
         {2, 3, 42, 13}},
        {"sized, only width 50", [](Canvas& c, platform::GpImage* i) { return c.drawImageSized(i, 0, 0, 50.0f); },
         {0, 0, 50, 25}},
        {"sized, only height 50",
         [](Canvas& c, platform::GpImage* i) { return c.drawImageSized(i, 0, 0, std::nullopt, 50.0f); },
         {0, 0, 100, 50}},
        {"sized integer, only width 33", [](Canvas& c, platform::GpImage* i) { return c.drawImageSizedI(i, 0, 0, 33); },
         {0, 0, 33, 16}},
        {"sized, neither", [](Canvas& c, platform::GpImage* i) { return c.drawImageSized(i, 1, 1); }, {1, 1, 201, 101}},
        {"sized, both kept as given",
         [](Canvas& c, platform::GpImage* i) { return c.drawImageSized(i, 0, 0, 30.0f, 30.0f); }, {0, 0, 30, 30}},
        {"rect at its own size", [](Canvas& c, platform::GpImage* i) { return c.drawImageRect(i, 7, 8); },
         {7, 8, 207, 108}},
        {"rects: source onto destination",
         [](Canvas& c, platform::GpImage* i) { return c.drawImageRectsI(i, 10, 10, 20, 30, 0, 0, 100, 50); },
         {10, 10, 30, 40}},
    };
    for (const SizeCase& c : cases) {
        // Ink left from the row before would widen the measured box.
        surface.clear();
        EXPECT_TRUE(c.draw(canvas, image.image)) << c.name;
        expectDrawn(surface, c.drawn, c.name);
    }
}

TEST_F(ImageTest, RectRectCopiesTheCutUnscaledToThePoint) {
    ImageHolder image(40, 40, 0);
    // The red block is exactly the cut taken below, and the green pixel marks its first corner. A
    // source origin that is off by one would lose the green or move it away from the destination
    // point.
    image.paint({10, 10, 30, 30}, 0xFFFF0000);
    image.paint({10, 10, 11, 11}, 0xFF00FF00);
    EXPECT_TRUE(canvas.drawImageRectRect(image.image, 5, 5, 10, 10, 20, 20));
    // Nothing is scaled, so the box is compared exactly: 5 + 20 = 25 on both axes.
    EXPECT_EQ(surface.inkBounds(), (Rect{5, 5, 25, 25}));
    EXPECT_EQ(surface.at(5, 5), 0xFF00FF00u) << "the cut's own corner lands on the point";
    EXPECT_EQ(surface.at(24, 24), 0xFFFF0000u);

    surface.clear();
    // The integer twin takes the destination point first, then the source corner and the size of
    // the cut.
    EXPECT_TRUE(canvas.drawImagePointRectI(image.image, 50, 60, 10, 10, 20, 20));
    EXPECT_EQ(surface.inkBounds(), (Rect{50, 60, 70, 80}));
    EXPECT_EQ(surface.at(50, 60), 0xFF00FF00u);
}

TEST_F(ImageTest, RectRectTellsTheHookItsPointInTwoHalfWords) {
    FakeHostTable hosts;
    hosts.addHost(platform::Hwnd(60), 1);
    RecordingHook hook;
    // The hook sits on element 1 of host 1. The 1 and the window handed to beginOnDc lead the
    // canvas to that element, and enabled is set along with the routine.
    hosts.element(1, 1).routine = hook.routine();
    hosts.element(1, 1).enabled = 1;
    ImageHolder image(40, 40, 0xFFFF0000);
    MemorySurface target(40, 40);
    Canvas hooked;
    ASSERT_TRUE(hooked.beginOnDc(target.dc(), std::nullopt, 1, platform::Hwnd(60)));
    hooked.drawImageRectRect(image.image, 5, 5, 10, 10, 20, 20);
    hooked.end();
    // Stops the test before calls[0] is read from an empty list.
    ASSERT_FALSE(hook.calls.empty());
    // The horizontal position is in the low half-word and the vertical one in the high half-word,
    // so the point (5, 5) travels as 0x00050005.
    const std::intptr_t packed = hook.calls[0].args[8];
    EXPECT_EQ(loWord(packed), 5);
    EXPECT_EQ(hiWord(packed), 5);
}

TEST_F(ImageTest, ScaledDrawsItsOwnSizeWhateverTheHookWritesIntoTheRecord) {
    FakeHostTable hosts;
    hosts.addHost(platform::Hwnd(61), 1);
    RecordingHook hook;
    hosts.element(1, 1).routine = hook.routine();
    hosts.element(1, 1).enabled = 1;
    // Overwrites width and height in the record the canvas offers. The float and the integer call
    // pass different record types, so the cast has to follow the opcode.
    hook.inspect = [](const DrawHookArgs& args) {
        if (args[HOOK_OPCODE] == static_cast<std::intptr_t>(DrawOp::DRAW_OP_IMAGE_SCALED)) {
            auto& record = *reinterpret_cast<QuadF*>(args[4]);
            record[2] = record[3] = 1;
        }
        if (args[HOOK_OPCODE] == static_cast<std::intptr_t>(DrawOp::DRAW_OP_IMAGE_SCALED_I)) {
            auto& record = *reinterpret_cast<QuadI*>(args[4]);
            record[2] = record[3] = 1;
        }
    };
    ImageHolder image(20, 10, 0xFFFF0000);
    MemorySurface target(60, 30);
    Canvas hooked;
    ASSERT_TRUE(hooked.beginOnDc(target.dc(), std::nullopt, 1, platform::Hwnd(61)));
    EXPECT_TRUE(hooked.drawImageScaled(image.image, 2, 3, 30.0f, 20.0f));
    EXPECT_TRUE(hooked.drawImageScaledI(image.image, 34, 3, 20, 20));
    hooked.end();
    // At (2, 3) a 30 by 20 draw covers x 2 to 31 and y 3 to 22. The pixel (29, 20) is inked only
    // at that full size: neither the hook's 1 by 1 nor the image's own 20 by 10 reaches it. In the
    // same way the integer draw covers x 34 to 53, which takes in (51, 20).
    EXPECT_EQ(target.alphaAt(29, 20), 255) << "float twin: 30 by 20";
    EXPECT_EQ(target.alphaAt(51, 20), 255) << "integer twin: 20 by 20";
}

TEST_F(ImageTest, PointsMapTheImageOntoAParallelogram) {
    ImageHolder image(10, 10, 0xFF0000FF);
    // The three points are the destinations of the image's upper left, upper right and lower left
    // corners. The fourth follows from them: (50 + 10 - 10, 10 + 30 - 10) = (50, 30).
    EXPECT_TRUE(canvas.drawImagePoints(image.image, 10, 10, 50, 10, 10, 30));
    expectDrawn(surface, {10, 10, 50, 30}, "upright rectangle");
}

TEST_F(ImageTest, OpacityScalesTheImagesAlpha) {
    ImageHolder image(10, 10, 0xFFFF0000);
    struct Case {
        const char* name;
        float opacity;
        int alpha;
    };
    // Opacity runs from 0 to 255 and scales the alpha of an image that is itself opaque, so the
    // expected alpha equals the opacity with its fraction cut off.
    const Case cases[] = {{"opaque", 255, 255}, {"invisible", 0, 0}, {"127.9 is 127", 127.9f, 127}, {"half", 128, 128}};
    for (const Case& c : cases) {
        surface.clear();
        canvas.drawImageAlpha(image.image, 0, 0, 10, 10, 0, 0, 10, 10, c.opacity);
        EXPECT_NEAR(surface.alphaAt(5, 5), c.alpha, 1) << c.name;
        // Full opacity has to leave the colour exactly as it was, not merely within the tolerance
        // used for alpha.
        if (c.alpha == 255) {
            EXPECT_EQ(surface.at(5, 5), 0xFFFF0000u) << c.name << ": unchanged";
        }
    }
}

TEST_F(ImageTest, MissingImageIsRefusedAndDrawsNothing) {
    EXPECT_FALSE(canvas.drawImageScaled(nullptr, 0, 0));
    // The status is read right after the first refusal, before the next call can replace it.
    EXPECT_EQ(lastGdipStatus, platform::GpStatus::InvalidParameter);
    EXPECT_FALSE(canvas.drawImageSized(nullptr, 0, 0, std::nullopt, 40.0f));
    EXPECT_FALSE(canvas.drawImageSizedI(nullptr, 0, 0, 40));
    EXPECT_FALSE(canvas.drawImageRect(nullptr, 0, 0));
    EXPECT_FALSE(canvas.drawImageAt(nullptr, 0, 0));
    EXPECT_FALSE(canvas.drawImageRectRect(nullptr, 0, 0, 0, 0, 5, 5));
    EXPECT_FALSE(canvas.drawImagePoints(nullptr, 0, 0, 1, 0, 0, 1));
    EXPECT_FALSE(canvas.drawCachedBitmap(nullptr, 0, 0));
    // The result of this call is not looked at; the blank surface below stands for it.
    canvas.drawImageAlpha(nullptr, 0, 0, 5, 5, 0, 0, 5, 5, 255);
    EXPECT_TRUE(surface.blank());
}

TEST_F(ImageTest, SizedWithAZeroSideDrawsNothing) {
    ImageHolder image(20, 10, 0xFF00FF00);
    // A given 0 is a size and differs from a missing one. The height derived from it is 0 * 10 /
    // 20 = 0, so the draw is empty instead of falling back to the image's own size.
    canvas.drawImageSized(image.image, 0, 0, 0.0f);
    canvas.drawImageSizedI(image.image, 0, 0, std::nullopt, 0);
    canvas.drawImageScaled(image.image, 0, 0, -10.0f, -10.0f);
    EXPECT_TRUE(surface.inkBounds().empty());
}

TEST(ArrowGeometry, HeadPointsBackAlongTheShaft) {
    struct Case {
        const char* name;
        int x, y, dx, dy, length;
        std::array<PointF, 3> head;
    };
    // The tip is (x + dx, y + dy). The other two points lie the head's length back from it, 30
    // degrees to either side of the shaft, and are rounded to whole pixels. For length 10 that is
    // 8.66 back and 5 aside: pointing left from tip 10 gives 18.66, hence 19. Length 20 gives
    // 17.32 and 10, hence (10, 17). A shaft of zero length has no direction but still yields a
    // fixed head.
    const Case cases[] = {
        {"to the right", 0, 0, 100, 0, 10, {{{100, 0}, {91, 5}, {91, -5}}}},
        {"downward", 0, 0, 0, 100, 10, {{{0, 100}, {-5, 91}, {5, 91}}}},
        {"to the left", 50, 10, -40, 0, 10, {{{10, 10}, {19, 5}, {19, 15}}}},
        {"upward, longer head", 0, 100, 0, -100, 20, {{{0, 0}, {10, 17}, {-10, 17}}}},
        {"zero length", 5, 5, 0, 0, 10, {{{5, 5}, {10, 0}, {0, 10}}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(arrowHeadPoints(c.x, c.y, c.dx, c.dy, c.length), c.head) << c.name;
    }
    // At the ends of the range the functions answer fixed decimals. They differ from the library's
    // pi values around the eleventh decimal place, so exact comparison tells the two apart.
    // Between the ends a tolerance is enough.
    EXPECT_EQ(arcSine(1.0), 1.57079632675);
    EXPECT_EQ(arcSine(-1.0), -1.57079632675);
    EXPECT_EQ(arcCosine(-1.0), 3.1415926535);
    EXPECT_EQ(arcCosine(1.0), 0.0);
    EXPECT_NEAR(arcSine(0.5), 0.5235987756, 1e-9);
    EXPECT_NEAR(arcCosine(0.5), 1.0471975512, 1e-9);
}

TEST(ArrowGeometry, BarbsFormAKiteBehindTheTip) {
    // The arguments after the two points are the barb angle in degrees, the barb length and the
    // depth of the base. The base lies on the shaft at 100 - 8 = 92, and the barbs at 100 - 10 *
    // cos 30 = 91.34, 5 to either side. Which side comes first is left open; only the mirror
    // symmetry is checked.
    const auto barbs = arrowBarbPoints({0, 0}, {100, 0}, 30, 10, 8);
    EXPECT_NEAR(barbs[1].x, 92, 1e-4);
    EXPECT_NEAR(barbs[1].y, 0, 1e-4);
    EXPECT_NEAR(barbs[0].x, 91.34, 0.01);
    EXPECT_NEAR(std::abs(barbs[0].y), 5, 1e-4);
    EXPECT_NEAR(barbs[2].x, 91.34, 0.01);
    EXPECT_NEAR(barbs[2].y, -barbs[0].y, 1e-4);
    // Without a direction of its own the arrow is treated as vertical, and the base lands at 3 + 8
    // = 11.
    const auto still = arrowBarbPoints({3, 3}, {3, 3}, 30, 10, 8);
    EXPECT_NEAR(still[1].x, 3, 1e-4) << "coinciding points: the shaft points down";
    EXPECT_NEAR(still[1].y, 11, 1e-4);
}

// Draws arrows on a hooked canvas, so a test can check the nested primitives by the geometry
// offered to the hook as well as by pixels. Lines are collected in drawing order, while only the
// last polygon is kept, which suffices for arrows with a single head.
class ArrowTest : public ::testing::Test {
protected:
    void SetUp() override {
        hosts.addHost(platform::Hwnd(70), 1);
        hosts.element(1, 1).routine = hook.routine();
        hosts.element(1, 1).enabled = 1;
        ASSERT_TRUE(canvas.beginOnDc(surface.dc(), std::nullopt, 1, platform::Hwnd(70)));
        // Records the geometry of every nested primitive while it is offered.
        hook.inspect = [this](const DrawHookArgs& args) {
            if (args[HOOK_OPCODE] == static_cast<std::intptr_t>(DrawOp::DRAW_OP_LINE)) {
                lines.push_back(*reinterpret_cast<const QuadF*>(args[4]));
            }
            // An outlined and a filled head pass the same kind of point list in this argument, so
            // one cast serves both opcodes.
            if (args[HOOK_OPCODE] == static_cast<std::intptr_t>(DrawOp::DRAW_OP_POLYGON) ||
                args[HOOK_OPCODE] == static_cast<std::intptr_t>(DrawOp::DRAW_OP_FILL_POLYGON)) {
                polygon = *reinterpret_cast<const std::vector<PointF>*>(args[4]);
            }
        };
    }
    void TearDown() override { canvas.end(); }

    FakeHostTable hosts;
    RecordingHook hook;
    MemorySurface surface{120, 40};
    Canvas canvas;
    PenHolder pen{0xFF000000, 1};
    std::vector<QuadF> lines;
    std::vector<PointF> polygon;
};

TEST_F(ArrowTest, LineWithOutlinedHead) {
    PointF from{0, 20};
    PointF to{100, 20};
    canvas.drawArrowLine(pen.pen, from, to);
    // The arrow is offered as a whole first, then the shaft and the head it is made of, in the
    // order they are drawn.
    EXPECT_EQ(hook.opcodes(), (std::vector<DrawOp>{DrawOp::DRAW_OP_ARROW_LINE, DrawOp::DRAW_OP_LINE,
                                                   DrawOp::DRAW_OP_POLYGON}));
    EXPECT_EQ(lines, (std::vector<QuadF>{{0, 20, 100, 20}}));
    // No length was passed, and the head comes out as for length 10: 100 - 8.66 rounds to 91, and
    // 20 plus or minus 5 gives 25 and 15.
    EXPECT_EQ(polygon, (std::vector<PointF>{{100, 20}, {91, 25}, {91, 15}}));
    EXPECT_GT(surface.alphaAt(50, 20), 0);
    EXPECT_GT(surface.alphaAt(93, 24), 0) << "a barb";
}

TEST_F(ArrowTest, LineWithFilledHeadIsNotOutlined) {
    BrushHolder brush(0xFF0000FF);
    PointF from{10, 30};
    PointF to{10, 5};
    canvas.drawArrowLineFilled(brush.brush, pen.pen, from, to, 8);
    EXPECT_EQ(hook.opcodes(), (std::vector<DrawOp>{DrawOp::DRAW_OP_ARROW_LINE_FILLED, DrawOp::DRAW_OP_LINE,
                                                   DrawOp::DRAW_OP_FILL_POLYGON}));
    // The shaft points up and the length is 8: 8 * cos 30 = 6.93 back from the tip, so 5 + 6.93
    // rounds to 12, and 8 * sin 30 = 4 to each side of x = 10.
    EXPECT_EQ(polygon, (std::vector<PointF>{{10, 5}, {14, 12}, {6, 12}}));
    // This pixel also lies on the black shaft, so finding the brush's blue shows that the head is
    // painted after the line.
    EXPECT_EQ(surface.at(10, 10), 0xFF0000FFu) << "the head is filled with the brush";
}

TEST_F(ArrowTest, BarbsAreFiveStrokes) {
    PointF from{0, 20};
    PointF to{100, 20};
    canvas.drawArrowBarbs(from, to, 30, 10, 8, platform::Argb(0xFF00AA00), 1);
    ASSERT_EQ(lines.size(), 5u);
    const QuadF shaft = lines[0];
    // The shaft ends at the base of the head, 100 - 8 = 92, and not at the tip.
    EXPECT_EQ(shaft, (QuadF{0, 20, 92, 20}));
    // The barbs are taken from the recorded strokes because their side is not fixed in advance.
    // The checks then follow the closed outline: first barb, tip, other barb, base and back.
    const PointF a{lines[1][0], lines[1][1]};
    EXPECT_EQ((PointF{lines[1][2], lines[1][3]}), to) << "barb to the tip";
    EXPECT_EQ((PointF{lines[2][0], lines[2][1]}), to) << "tip to the other barb";
    const PointF c{lines[2][2], lines[2][3]};
    EXPECT_EQ(lines[3], (QuadF{c.x, c.y, 92, 20})) << "other barb to the base";
    EXPECT_EQ(lines[4], (QuadF{92, 20, a.x, a.y})) << "base to the first barb";
    EXPECT_NEAR(a.x, 91.34, 0.01);
    EXPECT_NEAR(c.x, 91.34, 0.01);
    EXPECT_NEAR(std::abs(a.y - 20), 5, 1e-4);
    // The barbs mirror each other about the shaft at y = 20, so their heights add up to 40.
    EXPECT_NEAR(a.y + c.y, 40, 1e-4);
    EXPECT_GT(surface.alphaAt(40, 20), 0);
}

TEST_F(ArrowTest, HookAnsweringTheArrowDrawsNoneOfIt) {
    // A nonzero answer tells the canvas that the hook has dealt with the call. The arrow is then
    // dropped as a whole, and its line and head are not even offered.
    hook.answer = 1;
    PointF from{0, 20};
    PointF to{100, 20};
    canvas.drawArrowLine(pen.pen, from, to);
    EXPECT_EQ(hook.opcodes(), std::vector<DrawOp>{DrawOp::DRAW_OP_ARROW_LINE});
    EXPECT_TRUE(surface.blank());
}

}  // namespace
}  // namespace sonivex
