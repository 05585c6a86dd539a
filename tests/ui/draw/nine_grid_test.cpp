/*
 * Checks how an image is cut into nine cells and where those cells land on a target. Marker
 * positions become split lines, split lines become source cells, and cells become destination
 * rectangles, so the early tests feed each step by hand and the later ones run it from PNG bytes.
 * Three ways of cutting are covered: magenta marker pixels, a uniform border width, and four fixed
 * margins. Their cell orders differ, so an index that means one corner in one test can mean
 * another in the next. The last test watches the integer rectangles through a draw hook instead of
 * reading pixels.
 */
#include "ui/draw/NineGrid.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>

#include "draw_fixtures.h"
#include "draw_test_support.h"
#include "ui/draw/StateSkin.h"

namespace sonivex {
namespace {

using platform::RectF;

// Stands in for an image's marker row or column. The set is captured by value, so the predicate
// stays valid after the argument is gone.
std::function<bool(int)> markersAt(std::set<int> positions) {
    return [positions](int x) { return positions.count(x) != 0; };
}

struct SplitCase {
    const char* name;
    int size;
    std::set<int> markers;
    int a, b;
    bool split;
};

// Lines found on both sides give a and b, while a lone line is stored in both. With none, a and b
// equal the size and split is false, so a caller has to test split before using them. Position 0
// never counts, but size - 1 does.
TEST(NineGridSplitTest, SearchFromTheMiddle) {
    const SplitCase cases[] = {
        {"two markers", 100, {10, 90}, 10, 90, true},
        {"single left of middle", 100, {30}, 30, 30, true},
        {"single right of middle", 100, {70}, 70, 70, true},
        {"none", 100, {}, 100, 100, false},
        // Found twice on the left before the right one: those two are the lines.
        {"twice on one side", 100, {30, 40, 90}, 30, 40, true},
        {"column 0 is picture, not a marker", 100, {0}, 100, 100, false},
        {"last column counts", 100, {99}, 99, 99, true},
        {"one pixel wide", 1, {0, 1}, 1, 1, false},
        {"empty", 0, {0}, 0, 0, false},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SplitLines lines = findSplitLines(c.size, markersAt(c.markers));
        EXPECT_EQ(lines.a, c.a);
        EXPECT_EQ(lines.b, c.b);
        EXPECT_EQ(lines.split, c.split);
    }
}

// With lines at 10 and 90, the left cell is 10 - 1 = 9 wide, the right one starts at 90 + 1 = 91
// and the middle runs from 11 for 90 - 10 - 1 = 79. Without a horizontal split these three take
// the full height of 40, and the other six stay zero.
TEST(NineGridCellsTest, VerticalSplitOnly) {
    const auto cells = markedNineGridCells(100, 40, {10, 90, true}, {40, 40, false});
    EXPECT_EQ(cells[0], (RectF{0, 0, 9, 40}));
    EXPECT_EQ(cells[2], (RectF{91, 0, 9, 40}));
    EXPECT_EQ(cells[5], (RectF{11, 0, 79, 40}));
    // The message counts cells from 1 while the array counts from 0.
    for (int k : {1, 3, 4, 6, 7, 8}) EXPECT_EQ(cells[k], RectF{}) << "cell " << k + 1;
}

// A lone line gives a == b, so the middle width 30 - 30 - 1 would be -1. The cell is left zero
// instead of carrying a negative size.
TEST(NineGridCellsTest, SingleSplitLeavesNoEdge) {
    const auto cells = markedNineGridCells(100, 40, {30, 30, true}, {40, 40, false});
    EXPECT_EQ(cells[0], (RectF{0, 0, 29, 40}));
    EXPECT_EQ(cells[2], (RectF{31, 0, 69, 40}));
    EXPECT_EQ(cells[5], RectF{});
}

TEST(NineGridCellsTest, BothAxes) {
    const auto cells = markedNineGridCells(30, 24, {10, 20, true}, {8, 16, true});
    const RectF expected[9] = {
        {0, 0, 9, 7},      // top-left
        {0, 17, 9, 7},     // bottom-left
        {21, 0, 9, 7},     // top-right
        {21, 17, 9, 7},    // bottom-right
        {0, 9, 9, 7},      // left edge
        {11, 0, 9, 7},     // top edge
        {21, 9, 9, 7},     // right edge
        {11, 17, 9, 7},    // bottom edge
        {11, 9, 9, 7},     // centre
    };
    for (int k = 0; k < 9; ++k) EXPECT_EQ(cells[k], expected[k]) << "cell " << k + 1;
}

// End cells keep their source size, so only the middle absorbs the extra width. In a target 300
// wide the right cell starts at 300 - 9 = 291, which leaves 291 - 9 = 282 between the ends.
TEST(NineGridCellsTest, DestinationsTileTheMiddle) {
    const auto cells = markedNineGridCells(100, 40, {10, 90, true}, {40, 40, false});
    const std::vector<RectF> list(cells.begin(), cells.end());
    const auto dest = nineCellDestinations({5, 7, 300, 40}, list);
    EXPECT_EQ(dest[0], (RectF{5, 7, 9, 40}));
    EXPECT_EQ(dest[2], (RectF{5 + 291, 7, 9, 40}));
    // The top edge runs from x + 9 to x + 291.
    EXPECT_EQ(dest[5], (RectF{5 + 9, 7, 282, 40}));
}

// Here index 1 is the top right and index 2 the bottom left, the reverse of the marked cells. The
// centre of a 20 x 10 image with border 3 is 20 - 6 = 14 by 10 - 6 = 4.
TEST(NineGridCellsTest, UniformCells) {
    const auto cells = uniformNineGridCells(20, 10, 3);
    EXPECT_EQ(cells[1], (RectF{17, 0, 3, 3}));
    EXPECT_EQ(cells[2], (RectF{0, 7, 3, 3}));
    EXPECT_EQ(cells[8], (RectF{3, 3, 14, 4}));
}

// These parts run row by row, so index 4 is the centre and not the last one. The other eight have
// to be empty in at least one direction, which leaves them nothing to paint.
TEST(NineGridPartsTest, ZeroMarginsStretchTheWholeImageIntoTheCentre) {
    const auto parts = nineGridParts(4, 6, 50, 30, 20, 10, {});
    EXPECT_EQ(parts[4].destination, (IntBox{4, 6, 50, 30}));
    EXPECT_EQ(parts[4].source, (IntBox{0, 0, 20, 10}));
    for (int k : {0, 1, 2, 3, 5, 6, 7, 8}) {
        EXPECT_TRUE(parts[k].destination.w == 0 || parts[k].destination.h == 0) << "part " << k;
    }
}

// The margins are left, top, right, bottom. Right and bottom parts are measured from the far side
// in both spaces: x is 100 - 3 = 97 in the target and 20 - 3 = 17 in the image, y is 50 - 4 = 46
// and 10 - 4 = 6.
TEST(NineGridPartsTest, MarginsCutTheImage) {
    const auto parts = nineGridParts(0, 0, 100, 50, 20, 10, {5, 2, 3, 4});
    EXPECT_EQ(parts[2].destination, (IntBox{97, 0, 3, 2}));
    EXPECT_EQ(parts[2].source, (IntBox{17, 0, 3, 2}));
    EXPECT_EQ(parts[8].destination, (IntBox{97, 46, 3, 4}));
    EXPECT_EQ(parts[8].source, (IntBox{17, 6, 3, 4}));
}

// The result packs the height into the high 16 bits and the width into the low 16. One record is
// reused throughout, so each call has to overwrite what the previous one left.
TEST(NineGridImageTest, ParseMarkedImage) {
    SkinStateRecord record;
    const std::string png = fixtures::markerPng(100, 40, {10, 90}, {});
    EXPECT_EQ(StateSkin::parseNineGridImage(png, record), (40 << 16) | 100);
    EXPECT_EQ(record.imageBytes, png);
    EXPECT_EQ(record.plain, 0);
    ASSERT_EQ(record.cells.size(), 9u);
    EXPECT_EQ(record.cells[0], (RectF{0, 0, 9, 40}));
    EXPECT_EQ(record.cells[2], (RectF{91, 0, 9, 40}));
    EXPECT_EQ(record.cells[5], (RectF{11, 0, 79, 40}));

    EXPECT_EQ(StateSkin::parseNineGridImage(fixtures::markerPng(30, 24, {10, 20}, {8, 16}), record),
              (24 << 16) | 30);
    EXPECT_EQ(record.cells[8], (RectF{11, 9, 9, 7}));

    EXPECT_EQ(StateSkin::parseNineGridImage(fixtures::solidPng(12, 7, 0xFF000000), record), (7 << 16) | 12);
    EXPECT_EQ(record.plain, 1);
    // Bytes that are no image have size 0: no split either way, so plain, cells zero.
    record.cells.assign(9, RectF{1, 1, 1, 1});
    // The record is filled with wrong values first, so the checks below fail if parsing returns
    // early without resetting it.
    record.plain = 0;
    EXPECT_EQ(StateSkin::parseNineGridImage("not an image", record), 0);
    EXPECT_EQ(record.imageBytes, "not an image");
    EXPECT_EQ(record.plain, 1);
    ASSERT_EQ(record.cells.size(), 9u);
    for (const RectF& cell : record.cells) EXPECT_EQ(cell, RectF{});
}

// A marker must be fully opaque magenta: alpha 0xFE already disqualifies it. The data must also be
// a PNG within the byte limit, since the same pixel in a BMP does not count.
TEST(NineGridImageTest, MarkerDetection) {
    fixtures::Bitmap bmpSource(20, 20, 0xFF808080);
    bmpSource.set(5, 1, 0xFFFF00FF);
    fixtures::Bitmap edgeOnly(20, 20, 0xFF808080);
    edgeOnly.set(5, 0, 0xFFFF00FF);
    edgeOnly.set(0, 5, 0xFFFF00FF);
    // This pixel lies in column 1 but at position 0 of it, which is not a marker position.
    edgeOnly.set(1, 0, 0xFFFF00FF);
    std::string padded = fixtures::markerPng(20, 20, {5}, {});
    // Trailing zeros after a marked PNG take it one byte past the limit, so the length alone
    // decides this case.
    padded.resize(kNineGridMaxBytes + 1, '\0');
    struct Case {
        const char* name;
        std::string bytes;
        bool marked;
    };
    const Case cases[] = {
        {"row marker", fixtures::markerPng(20, 20, {5}, {}), true},
        {"column marker", fixtures::markerPng(20, 20, {}, {19}), true},
        {"no marker", fixtures::solidPng(20, 20, 0xFF808080), false},
        {"translucent magenta", fixtures::markerPng(20, 20, {5}, {5}, 0xFEFF00FF), false},
        {"marker in row 0 and column 0 only", edgeOnly.png(), false},
        {"marked but BMP", imageToBytes(bmpSource.get(), kImageFormatBmpText), false},
        {"GIF", fixtures::gif1x1(), false},
        {"longer than the limit", padded, false},
        {"garbage", "garbage", false},
        {"empty", "", false},
    };
    for (const Case& c : cases) EXPECT_EQ(hasNineGridMarkers(c.bytes), c.marked) << c.name;
}

// The single green pixel in the last corner grows to a 10 x 10 block when 4 x 4 becomes 40 x 40,
// so finding it at (39, 39) shows that the whole image was stretched.
TEST(NineGridImageTest, FixedMarginsWithZeroMarginsStretchTheWhole) {
    fixtures::Bitmap image(4, 4, 0xFFFF0000);
    image.set(3, 3, 0xFF00FF00);
    fixtures::DcTarget target(40, 40);
    drawNineGrid(target.canvas(), image.get(), 0, 0, 40, 40, {});
    EXPECT_EQ(target.at(0, 0), 0xFFFF0000u);
    EXPECT_EQ(target.at(39, 39), 0xFF00FF00u);
}

TEST(NineGridImageTest, UniformGrid) {
    fixtures::DcTarget target(20, 20);
    std::vector<RectF> cells;
    const std::string png = fixtures::solidPng(10, 8, 0xFF000000);
    EXPECT_EQ(drawUniformNineGrid(target.canvas(), png, cells, 0, 20, 20), 0);
    EXPECT_EQ(target.at(1, 1), 0u);
    EXPECT_EQ(drawUniformNineGrid(target.canvas(), "garbage", cells, 2, 20, 20), 0);

    // Without a guide colour the returned string is empty, yet the cells are still filled. An
    // empty result is therefore no sign of failure here.
    EXPECT_EQ(makeUniformNineGrid(png, 2, cells), "");
    ASSERT_EQ(cells.size(), 9u);
    EXPECT_EQ(cells[3], (RectF{8, 6, 2, 2}));
    const std::string guides = makeUniformNineGrid(png, 2, cells, platform::Argb(0xFFFF00FF));
    // The guides lie at the border width: y = 2 crosses column 5 and x = 2 crosses row 4. The
    // pixel at (5, 4) is on neither and keeps the image's black.
    EXPECT_EQ(fixtures::pixelOf(guides, 5, 2), 0xFFFF00FFu);
    EXPECT_EQ(fixtures::pixelOf(guides, 2, 4), 0xFFFF00FFu);
    EXPECT_EQ(fixtures::pixelOf(guides, 5, 4), 0xFF000000u);
}

// Target sizes that no int holds (a caller's float record, NaN) are held at the ends of
// the 32-bit range instead of converting to whatever the processor makes of them. The
// draw hook sees the integer rectangles of the five stretched parts.
TEST(NineGridImageTest, UniformGridSaturatesTargetSizes) {
    constexpr platform::Hwnd kWindow{4343};
    testing::FakeHostTable hosts;
    testing::RecordingHook hook;
    // Element 1 is the id that beginOnDc receives below together with kWindow. That pair leads the
    // canvas to this hook.
    testing::FakeHostTable::Element& element = hosts.element(hosts.addHost(kWindow, 1), 1);
    element.routine = hook.routine();
    element.enabled = 1;
    std::vector<platform::RectI> stretched;
    hook.inspect = [&](const DrawHookArgs& args) {
        // Corners arrive under another opcode and are skipped, so the five entries are the
        // stretched parts in drawing order, with the top edge at index 1 and the centre at index
        // 4.
        if (static_cast<DrawOp>(args[HOOK_OPCODE]) == DrawOp::DRAW_OP_IMAGE_RECTS_I)
            stretched.push_back(*reinterpret_cast<const platform::RectI*>(args[4]));
    };
    // Answering 1 tells the canvas that the hook has drawn the piece, so the huge rectangles are
    // recorded without being painted.
    hook.answer = 1;
    const std::string png = fixtures::solidPng(10, 10, 0xFFFF0000);
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        float width, height;
        platform::RectI top, centre;
    };
    // The ordinary centre is 30 - 2 * 3 = 24 by 20 - 2 * 3 = 14. Sizes out of range stop at kMax
    // or kMin, and NaN becomes 0, while the fixed offsets and border sizes stay at 3.
    const Case cases[] = {
        {"ordinary", 30, 20, {3, 0, 24, 3}, {3, 3, 24, 14}},
        {"wider than any int", 1e12f, 20, {3, 0, kMax, 3}, {3, 3, kMax, 14}},
        {"both beyond the range", 3e9f, -3e9f, {3, 0, kMax, 3}, {3, 3, kMax, kMin}},
        {"not a number", nan, nan, {3, 0, 0, 3}, {3, 3, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stretched.clear();
        testing::MemorySurface surface(8, 8);
        Canvas canvas;
        ASSERT_TRUE(canvas.beginOnDc(surface.dc(), std::nullopt, 1, kWindow));
        std::vector<RectF> cells;
        EXPECT_EQ(drawUniformNineGrid(canvas, png, cells, 3, c.width, c.height), 1);
        canvas.end();
        ASSERT_EQ(stretched.size(), 5u);
        EXPECT_EQ(stretched[1], c.top);
        EXPECT_EQ(stretched[4], c.centre);
    }
}

}  // namespace
}  // namespace sonivex
