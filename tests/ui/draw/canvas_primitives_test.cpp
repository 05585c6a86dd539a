// Geometry of the outline, fill and text primitives on small surfaces, the host's brush
// mode, and bad input.
#include <gtest/gtest.h>

#include "draw_test_support.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's count; GCC ships no header that declares it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace sonivex {
namespace {

using platform::PointF;
using platform::Rect;
using testing::BrushHolder;
using testing::FakeHostTable;
using testing::HeadlessDesktop;
using testing::ImageHolder;
using testing::MemorySurface;
using testing::PenHolder;
using testing::RecordingHook;

// Bytes the process has allocated and not freed (the sanitizer's allocator keeps its own count).
std::size_t bytesInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    // The count covers the whole process, so a single reading means little; the memory check at
    // the end compares two of them.
    return mallinfo2().uordblks;
#endif
}

// Edges of a drawn shape may move by one pixel with anti-aliasing and pixel centres.
void expectBoxNear(const Rect& got, const Rect& want, const char* what) {
    EXPECT_NEAR(got.left, want.left, 1) << what;
    EXPECT_NEAR(got.top, want.top, 1) << what;
    EXPECT_NEAR(got.right, want.right, 1) << what;
    EXPECT_NEAR(got.bottom, want.bottom, 1) << what;
}

// Opens a canvas on a small blank surface for each test and provides a red one-pixel pen and a red
// brush, so ink from either has the same colour.
class PrimitiveTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(canvas.beginOnDc(surface.dc())); }
    void TearDown() override { canvas.end(); }

    MemorySurface surface{48, 48};
    Canvas canvas;
    PenHolder pen{0xFFFF0000, 1};
    BrushHolder red{0xFFFF0000};
};

TEST_F(PrimitiveTest, CircleIsDrawnInTheBoxAtItsCornerNotAroundIt) {
    EXPECT_TRUE(canvas.drawCircle(pen.pen, 10, 10, 20));
    // The point is the corner of the box and 20 is the diameter. The pen is centred on the edge
    // and touches pixel 30 as well, which puts the exclusive right and bottom at 31.
    expectBoxNear(surface.inkBounds(1), {10, 10, 31, 31}, "outline");
    EXPECT_EQ(surface.alphaAt(20, 20), 0) << "an outline, not a disc";
    // The centre is (20, 20) and the radius 10. The pixel (11, 11) is about 12.7 away from the
    // centre and so lies outside the outline.
    EXPECT_EQ(surface.alphaAt(11, 11), 0) << "the box's corner stays clear";
}

TEST_F(PrimitiveTest, FilledCircleCoversItsBox) {
    EXPECT_TRUE(canvas.fillCircle(red.brush, 10, 10, 20));
    expectBoxNear(surface.inkBounds(), {10, 10, 30, 30}, "disc");
    EXPECT_EQ(surface.alphaAt(20, 20), 255);
    EXPECT_EQ(surface.alphaAt(10, 10), 0) << "round, not square";
}

TEST_F(PrimitiveTest, IntegerCircleTruncatesItsSize) {
    EXPECT_TRUE(canvas.fillCircleI(red.brush, 4, 4, 7.9f));
    // A size of 7.9 becomes 7, so the box runs from 4 to 4 + 7 = 11.
    expectBoxNear(surface.inkBounds(), {4, 4, 11, 11}, "7 by 7");
    EXPECT_EQ(surface.alphaAt(12, 7), 0);
}

TEST_F(PrimitiveTest, DotStartsAtThePointAndIsAsWideAsThePen) {
    struct Case {
        const char* name;
        float width;
        QuadF box;
    };
    // The side of the box is the pen width without its fraction, plus 0.4: 2.6 becomes 2 and then
    // 2.4, while 1 and 6 give 1.4 and 6.4.
    const Case cases[] = {
        {"one pixel pen", 1.0f, {5, 5, 1.4f, 1.4f}},
        {"pen of 2.6", 2.6f, {5, 5, 2.4f, 2.4f}},
        {"pen of 6", 6.0f, {5, 5, 6.4f, 6.4f}},
    };
    FakeHostTable hosts;
    hosts.addHost(platform::Hwnd(50), 1);
    RecordingHook hook;
    hosts.element(1, 1).routine = hook.routine();
    hosts.element(1, 1).enabled = 1;
    for (const Case& c : cases) {
        MemorySurface dots(24, 24);
        PenHolder dotPen(0xFF0000FF, c.width);
        Canvas target;
        ASSERT_TRUE(target.beginOnDc(dots.dc(), std::nullopt, 1, platform::Hwnd(50)));
        QuadF offered{};
        QuadF filled{};
        hook.inspect = [&](const DrawHookArgs& args) {
            // The cast waits until the opcode has matched, since other calls may pass a different
            // record in this argument.
            const auto record = [&] { return *reinterpret_cast<const QuadF*>(args[4]); };
            if (args[HOOK_OPCODE] == static_cast<std::intptr_t>(DrawOp::DRAW_OP_POINT)) offered = record();
            if (args[HOOK_OPCODE] == static_cast<std::intptr_t>(DrawOp::DRAW_OP_FILL_ELLIPSE)) filled = record();
        };
        EXPECT_TRUE(target.drawPoint(dotPen.pen, 5, 5)) << c.name;
        target.end();
        // The callback holds references to offered and filled, which end with this pass of the
        // loop, while the hook lives on into the next one.
        hook.inspect = nullptr;
        EXPECT_EQ(offered, c.box) << c.name;
        EXPECT_EQ(filled, c.box) << c.name << ": the dot is that box filled";
        // The dot lies right and below the point, not around it.
        const Rect ink = dots.inkBounds(1);
        EXPECT_FALSE(ink.empty()) << c.name;
        EXPECT_GE(ink.left, 5) << c.name;
        EXPECT_GE(ink.top, 5) << c.name;
        // The right edge is exclusive and may include one partly covered pixel: for the one-pixel
        // pen the box ends at 5 + 1.4 = 6.4, so ink may reach 5 + 1 + 1 = 7.
        EXPECT_LE(ink.right, 5 + static_cast<int>(c.box[2]) + 1) << c.name;
    }
}

TEST_F(PrimitiveTest, IntegerDotBoxEqualsThePenWidth) {
    PenHolder twoPixels(0xFF0000FF, 2);
    EXPECT_TRUE(canvas.drawPointI(twoPixels.pen, 8, 9));
    // The integer form adds no fraction: a pen of 2 gives a box from (8, 9) to (10, 11).
    expectBoxNear(surface.inkBounds(1), {8, 9, 10, 11}, "2 by 2 dot");
}

TEST_F(PrimitiveTest, ArraysWithoutPointsAreRefusedByGdiplus) {
    // Three element types are tried because the float points, integer points and rectangles go
    // through different calls.
    std::vector<PointF> none;
    std::vector<platform::Point> noneI;
    std::vector<platform::RectF> noRects;
    EXPECT_FALSE(canvas.drawPolygon(pen.pen, none));
    // The status is checked directly after a refusal, since a later call may overwrite it.
    EXPECT_EQ(lastGdipStatus, platform::GpStatus::InvalidParameter);
    EXPECT_FALSE(canvas.drawPolygonI(pen.pen, noneI));
    EXPECT_FALSE(canvas.fillPolygon(red.brush, none));
    EXPECT_EQ(lastGdipStatus, platform::GpStatus::InvalidParameter);
    EXPECT_FALSE(canvas.drawLines(pen.pen, none));
    EXPECT_FALSE(canvas.drawCurve3(pen.pen, none, 0, 1, 0.5f));
    EXPECT_FALSE(canvas.fillClosedCurve2(red.brush, none, 0.5f));
    EXPECT_FALSE(canvas.fillRectangles(red.brush, noRects));
    EXPECT_TRUE(surface.blank());
}

TEST_F(PrimitiveTest, EmptyAndNegativeSizesDrawNothing) {
    canvas.fillRectangle(red.brush, 10, 10, 0, 0);
    canvas.fillRectangle(red.brush, 10, 10, -5, -5);
    canvas.fillEllipseI(red.brush, 10, 10, -8, 4);
    canvas.drawRectangleI(pen.pen, 10, 10, 0, 0);
    canvas.fillCircle(red.brush, 3, 3, -4);
    canvas.drawArc(pen.pen, 0, 0, 0, 0, 0, 90);
    const Rect ink = surface.inkBounds(1);
    // The limit applies to the box around all ink, not to the number of inked pixels. Two stray
    // dots at (0, 0) and (10, 10) would span 11 by 11 and fail, so the shapes together may leave
    // one tiny spot at most.
    EXPECT_LE(ink.width() * ink.height(), 4) << "at most a point's worth of ink";
}

TEST_F(PrimitiveTest, MissingObjectsFailWithoutDrawing) {
    EXPECT_FALSE(canvas.drawLine(nullptr, 0, 0, 10, 10));
    EXPECT_FALSE(canvas.fillRectangle(nullptr, 0, 0, 10, 10));
    EXPECT_FALSE(canvas.drawPath(pen.pen, nullptr));
    EXPECT_FALSE(canvas.fillRegion(red.brush, nullptr));
    const platform::RectF layout{0, 0, 40, 20};
    EXPECT_FALSE(canvas.drawString("音效", nullptr, red.brush, layout)) << "no font";
    platform::RectF bounds{};
    EXPECT_FALSE(canvas.measureString("音效", nullptr, layout, nullptr, bounds));
    std::vector<PointF> glyphs{{0, 10}};
    EXPECT_FALSE(canvas.drawDriverString("音效", nullptr, red.brush, glyphs));
    // The result is not looked at here; the blank surface is what counts.
    canvas.drawPoint(nullptr, 3, 3);
    EXPECT_TRUE(surface.blank());
}

TEST_F(PrimitiveTest, DriverStringNeedsAPositionPerGlyph) {
    platform::GpFontFamily* family = nullptr;
    platform::GdipGetGenericFontFamilySansSerif(&family);
    platform::GpFont* font = nullptr;
    platform::GdipCreateFont(family, 12, platform::FontStyleRegular, platform::GpUnit::Pixel, &font);
    std::vector<PointF> onlyOne{{2, 20}};
    // Four characters come with a single position. The call has to be refused as a whole, because
    // drawing would need three more positions than the vector holds.
    EXPECT_FALSE(canvas.drawDriverString("ABCD", font, red.brush, onlyOne));
    EXPECT_EQ(lastGdipStatus, platform::GpStatus::InvalidParameter);
    EXPECT_TRUE(surface.blank());
    platform::GdipDeleteFont(font);
    platform::GdipDeleteFontFamily(family);
}

TEST_F(PrimitiveTest, CharacterRangesNeedAtLeastOneRegion) {
    // The pointer value 1 is only a marker and must never be dereferenced or deleted. It fills the
    // vector so that a refused call which cleared or resized it would show.
    std::vector<platform::GpRegion*> regions{reinterpret_cast<platform::GpRegion*>(1)};
    const platform::RectF layout{0, 0, 40, 20};
    // The count of 0 asks for no regions at all.
    EXPECT_FALSE(canvas.measureCharacterRanges("ab", nullptr, layout, nullptr, 0, regions));
    EXPECT_EQ(lastGdipStatus, platform::GpStatus::InvalidParameter);
    EXPECT_EQ(regions.size(), 1u) << "left alone";
}

TEST_F(PrimitiveTest, CharacterRangesGiveOneRegionPerRange) {
    platform::GpFontFamily* family = nullptr;
    platform::GdipGetGenericFontFamilySansSerif(&family);
    platform::GpFont* font = nullptr;
    platform::GdipCreateFont(family, 12, platform::FontStyleRegular, platform::GpUnit::Pixel, &font);
    platform::GpStringFormat* format = nullptr;
    platform::GdipCreateStringFormat(0, 0, &format);
    // Each range is a start and a length: "a", "b" and "cd". They travel inside the string format,
    // and the count passed to the measuring call matches the three set here.
    const platform::CharacterRange ranges[3] = {{0, 1}, {1, 1}, {2, 2}};
    platform::GdipSetStringFormatMeasurableCharacterRanges(format, 3, ranges);
    std::vector<platform::GpRegion*> regions;
    const platform::RectF layout{0, 0, 200, 40};
    EXPECT_TRUE(canvas.measureCharacterRanges("abcd", font, layout, format, 3, regions));
    ASSERT_EQ(regions.size(), 3u);
    for (platform::GpRegion* region : regions) {
        EXPECT_NE(region, nullptr);
        // The regions are handed over to the caller, who has to delete each one.
        platform::GdipDeleteRegion(region);
    }
    platform::GdipDeleteStringFormat(format);
    platform::GdipDeleteFont(font);
    platform::GdipDeleteFontFamily(family);
}

TEST_F(PrimitiveTest, ChineseTextInksAndMeasuresToASaneSize) {
    platform::GpFontFamily* family = nullptr;
    // Stops here if the family cannot be found, since the font below is built from it.
    ASSERT_EQ(platform::GdipCreateFontFamilyFromName(u"微软雅黑", nullptr, &family), platform::GpStatus::Ok);
    platform::GpFont* font = nullptr;
    platform::GdipCreateFont(family, 12, platform::FontStyleRegular, platform::GpUnit::Pixel, &font);
    // The layout is wider than the surface so that the four characters stay on one line while
    // being measured.
    const platform::RectF layout{0, 0, 200, 40};
    platform::RectF bounds{};
    EXPECT_TRUE(canvas.measureString("默认音效", font, layout, nullptr, bounds));
    // Four full-width characters at 12 pixels take about 48 pixels. The bounds of 32 and 80 leave
    // room for differences between fonts but reject an empty or a wrapped measurement.
    EXPECT_GT(bounds.w, 4 * 8.0f);
    EXPECT_LT(bounds.w, 4 * 20.0f);
    EXPECT_GT(bounds.h, 10.0f);
    EXPECT_LT(bounds.h, 30.0f);
    EXPECT_TRUE(canvas.drawString("默认音效", font, red.brush, layout));
    EXPECT_FALSE(surface.blank());
    platform::GdipDeleteFont(font);
    platform::GdipDeleteFontFamily(family);
}

// Fills on a host window whose brush mode forbids or flattens non-solid brushes.
class BrushModeTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = desktop.window(40, 20);
        host = hosts.addHost(window);
    }

    // Fills the whole surface with the brush on a canvas of the host; the fill's result.
    bool fillUnder(int mode, platform::GpBrush* brush) {
        // The mode is stored in the host's record before the canvas begins. A new canvas is used
        // for each fill, so nothing carries over from an earlier mode.
        hosts.host(host).brushMode = mode;
        Canvas canvas;
        // The 0 names no element, so the canvas works for the host window itself, found through
        // its handle.
        EXPECT_TRUE(canvas.beginOnDc(surface.dc(), std::nullopt, 0, window));
        const bool result = canvas.fillRectangle(brush, 0, 0, 40, 20);
        canvas.end();
        return result;
    }

    // Makes a horizontal gradient as wide as the surface, so the colours run exactly once from
    // left to right. The caller owns the brush; the tests hand it to a BrushHolder.
    static platform::GpBrush* gradient(std::uint32_t first, std::uint32_t second) {
        const platform::RectF area{0, 0, 40, 20};
        platform::GpLineGradient* brush = nullptr;
        platform::GdipCreateLineBrushFromRect(&area, platform::Argb(first), platform::Argb(second),
                                              platform::LinearGradientMode::Horizontal, platform::WrapMode::Tile,
                                              &brush);
        return brush;
    }

    HeadlessDesktop desktop;
    FakeHostTable hosts;
    platform::Hwnd window;
    int host = 0;
    MemorySurface surface{40, 20};
};

TEST_F(BrushModeTest, ModeZeroDrawsTheGradient) {
    BrushHolder brush(gradient(0xFF00FF00, 0xFF0000FF));
    EXPECT_TRUE(fillUnder(0, brush.brush));
    // The two pixels lie near opposite ends, where an undisturbed gradient has clearly different
    // colours.
    EXPECT_NE(surface.at(1, 10), surface.at(38, 10));
}

TEST_F(BrushModeTest, ModeOneSkipsNonSolidBrushesButNotSolidOnes) {
    BrushHolder brush(gradient(0xFF00FF00, 0xFF0000FF));
    lastGdipStatus = platform::GpStatus::Ok;
    EXPECT_FALSE(fillUnder(1, brush.brush));
    EXPECT_TRUE(surface.blank());
    BrushHolder solid(0xFF123456);
    // The same mode lets a solid brush through, so the refusal above comes from the kind of brush
    // and not from the mode alone.
    EXPECT_TRUE(fillUnder(1, solid.brush));
    EXPECT_EQ(surface.at(20, 10), 0xFF123456u);
}

TEST_F(BrushModeTest, OtherModesFlattenToTheBrushsMainColour) {
    struct Case {
        const char* name;
        // A function rather than a finished brush, because every combination of row and mode gets
        // a brush of its own.
        std::function<platform::GpBrush*()> make;
        std::uint32_t expected;
    };
    // The main colour is the first one that is not zero, in a fixed order. A line gradient offers
    // its first and then its second colour. The path gradient has a zero centre and the surround
    // colours 0, green and red, so green is chosen.
    const Case cases[] = {
        {"linear gradient: its first colour", [] { return gradient(0xFF00FF00, 0xFF0000FF); }, 0xFF00FF00},
        {"linear gradient with no first colour: its second", [] { return gradient(0, 0xFF0000FF); }, 0xFF0000FF},
        {"hatch: its foreground",
         [] {
             platform::GpHatch* brush = nullptr;
             platform::GdipCreateHatchBrush(platform::HatchStyle::Cross, platform::Argb(0xFFFF0000),
                                            platform::Argb(0xFFFFFFFF), &brush);
             return brush;
         },
         0xFFFF0000},
        {"path gradient with no centre: its first surround colour",
         [] {
             const PointF triangle[3] = {{0, 0}, {40, 0}, {20, 20}};
             platform::GpPathGradient* brush = nullptr;
             platform::GdipCreatePathGradient(triangle, 3, platform::WrapMode::Clamp, &brush);
             platform::GdipSetPathGradientCenterColor(brush, platform::Argb(0));
             const platform::Argb surround[3] = {platform::Argb(0), platform::Argb(0xFF00FF00),
                                                 platform::Argb(0xFFFF0000)};
             // GDI+ takes the count through a pointer, which is why it needs a variable.
             int count = 3;
             platform::GdipSetPathGradientSurroundColorsWithCount(brush, surround, &count);
             return brush;
         },
         0xFF00FF00},
    };
    for (const Case& c : cases) {
        // Values above 1 behave alike: 2 and 7 stand for the modes that flatten.
        for (const int mode : {2, 7}) {
            surface.clear();
            BrushHolder brush(c.make());
            EXPECT_TRUE(fillUnder(mode, brush.brush)) << c.name;
            EXPECT_EQ(surface.at(2, 2), c.expected) << c.name << ", mode " << mode;
            // A second pixel far from the first shows that the fill is flat. For the path gradient
            // this one lies outside the triangle, where the gradient itself would paint nothing.
            EXPECT_EQ(surface.at(37, 17), c.expected) << c.name << ", mode " << mode;
            // Starts with the very type that is ruled out below, so a query that left the variable
            // untouched would fail the check.
            platform::BrushType type = platform::BrushType::SolidColor;
            EXPECT_EQ(platform::GdipGetBrushType(brush.brush, &type), platform::GpStatus::Ok)
                << c.name << ": the caller's brush stays alive";
            EXPECT_NE(type, platform::BrushType::SolidColor);
        }
    }
}

TEST_F(BrushModeTest, TextureUnderAFlatteningModeDrawsNothing) {
    ImageHolder tile(4, 4, 0xFFFF00FF);
    platform::GpTexture* texture = nullptr;
    platform::GdipCreateTexture(tile.image, platform::WrapMode::Tile, &texture);
    BrushHolder brush(texture);
    // A texture has no single colour to flatten to, so the fill is dropped and answers false. Mode
    // 0 then draws with the same brush, which shows that the brush itself works.
    EXPECT_FALSE(fillUnder(2, brush.brush));
    EXPECT_TRUE(surface.blank());
    EXPECT_TRUE(fillUnder(0, brush.brush));
    EXPECT_EQ(surface.at(5, 5), 0xFFFF00FFu);
}

TEST_F(BrushModeTest, FillPathUsesAndDeletesTheReplacement) {
    BrushHolder brush(gradient(0xFF00FF00, 0xFF0000FF));
    hosts.host(host).brushMode = 2;
    RecordingHook hook;
    // The routine is set on the host's own record and not on an element, matching the 0 passed to
    // beginOnDc below.
    hosts.host(host).routine = hook.routine();
    hosts.host(host).enabled = 1;
    platform::GpPath* path = nullptr;
    platform::GdipCreatePath(platform::FillMode::Alternate, &path);
    platform::GdipAddPathRectangle(path, 0, 0, 40, 20);
    platform::GpBrush* offered = nullptr;
    hook.inspect = [&](const DrawHookArgs& args) {
        // The replacement lives only as long as the fill, so its type has to be queried here,
        // inside the hook. Afterwards the pointer is compared as an address and not used as a
        // brush.
        offered = reinterpret_cast<platform::GpBrush*>(args[5]);
        // Starts with a type that is neither expected nor given, so a failed query cannot pass for
        // a solid brush.
        platform::BrushType type = platform::BrushType::HatchFill;
        platform::GdipGetBrushType(offered, &type);
        EXPECT_EQ(type, platform::BrushType::SolidColor) << "the hook sees the brush the fill uses";
        EXPECT_EQ(args[6], static_cast<std::intptr_t>(platform::BrushType::LinearGradient)) << "and the given type";
    };
    Canvas canvas;
    ASSERT_TRUE(canvas.beginOnDc(surface.dc(), std::nullopt, 0, window));
    EXPECT_TRUE(canvas.fillPath(brush.brush, path));
    canvas.end();
    platform::GdipDeletePath(path);
    EXPECT_EQ(surface.at(20, 10), 0xFF00FF00u);
    ASSERT_NE(offered, nullptr);
    // The brush offered is another object than the caller's, which must still be alive and answer
    // the query below.
    EXPECT_NE(offered, brush.brush);
    platform::BrushType type;
    EXPECT_EQ(platform::GdipGetBrushType(brush.brush, &type), platform::GpStatus::Ok);

    // The replacement is the canvas's own and is deleted after each fill: flattened fills,
    // with or without a hook that takes them over, leave no memory in use behind them. A few
    // hundred bytes may come and go with Cairo's caches, whose tables hash addresses; one
    // brush kept per fill would be kilobytes.
    hook.inspect = nullptr;
    // Each round makes two flattened fills, one through a path and one through a rectangle, so a
    // call with 30 covers 60 replacement brushes. Path and canvas are created and closed within
    // the round and leave nothing of their own behind.
    auto fillTimes = [&](int count) {
        for (int i = 0; i < count; ++i) {
            platform::GpPath* rectangle = nullptr;
            platform::GdipCreatePath(platform::FillMode::Alternate, &rectangle);
            platform::GdipAddPathRectangle(rectangle, 0, 0, 40, 20);
            Canvas again;
            EXPECT_TRUE(again.beginOnDc(surface.dc(), std::nullopt, 0, window));
            EXPECT_TRUE(again.fillPath(brush.brush, rectangle));
            EXPECT_TRUE(again.fillRectangle(brush.brush, 0, 0, 40, 20));
            again.end();
            platform::GdipDeletePath(rectangle);
        }
        // What the test itself records of the calls is dropped, so only the canvas's memory counts.
        hook.calls.clear();
        // Clearing a vector keeps its capacity, which would still count as memory in use;
        // shrinking gives that storage back before the reading is taken.
        hook.calls.shrink_to_fit();
        hosts.valueCounts.clear();
        hosts.valueCounts.shrink_to_fit();
    };
    // With 1 the hook takes the fill over and the canvas draws nothing, yet the fill still answers
    // true and the replacement still has to be deleted.
    for (const std::intptr_t takeOver : {0, 1}) {
        hook.answer = takeOver;
        fillTimes(30);  // Cairo's and the handle tables' caches settle first
        const std::size_t before = bytesInUse();
        fillTimes(30);
        // Spread over the 60 fills, 1024 bytes allow about 17 bytes each, far less than a brush
        // that was kept.
        EXPECT_LT(bytesInUse(), before + 1024) << (takeOver ? "hook takes the fills over" : "canvas draws the fills");
    }
}

}  // namespace
}  // namespace sonivex
