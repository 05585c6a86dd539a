// Regions and the clip regions of device contexts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/gdi/gdi.h"

namespace platform {
namespace {

// The region's pixels in a w x h box as text rows ('#' inside, '.' outside).
std::string picture(Hrgn region, int w, int h) {
    std::string out;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) out += PtInRegion(region, x, y) ? '#' : '.';
        out += '\n';
    }
    return out;
}

TEST(RoundRectRegion, LeavesOutTheRightAndBottomEdgesAndCutsEllipticCorners) {
    // The right and bottom arguments are one past the last column and row covered, so 11 by 9
    // gives a 10 by 8 box. With corner radius 3, row 0 lies 2.5 from the corner's centre and is
    // inset by 3 - 3 * sqrt(1 - (2.5/3)^2), about 1.34, hence one pixel. Row 1 gives about 0.4,
    // hence none.
    Hrgn region = CreateRoundRectRgn(0, 0, 11, 9, 6, 6);
    Rect box;
    EXPECT_EQ(GetRgnBox(region, &box), COMPLEXREGION);
    EXPECT_EQ(box, (Rect{0, 0, 10, 8}));
    EXPECT_EQ(picture(region, 11, 9),
              ".########..\n"
              "##########.\n"
              "##########.\n"
              "##########.\n"
              "##########.\n"
              "##########.\n"
              "##########.\n"
              ".########..\n"
              "...........\n");
    DeleteObject(region);
}

// A large corner: each row's inset follows the ellipse at the row's pixel centre, and
// the four corners mirror each other.
TEST(RoundRectRegion, CornersFollowTheEllipseAndMirrorEachOther) {
    const int w = 40, h = 30, ew = 20, eh = 16;
    // One more each way makes up for the edges left out, so the region fills exactly the 40 by 30
    // pixels scanned below.
    Hrgn region = CreateRoundRectRgn(0, 0, w + 1, h + 1, ew, eh);
    for (int y = 0; y < h; ++y) {
        int first = 0;
        while (first < w && !PtInRegion(region, first, y)) ++first;
        int last = w - 1;
        while (last >= 0 && !PtInRegion(region, last, y)) --last;
        EXPECT_EQ(first, w - 1 - last) << "row " << y;
        int mirrorFirst = 0;
        while (mirrorFirst < w && !PtInRegion(region, mirrorFirst, h - 1 - y)) ++mirrorFirst;
        EXPECT_EQ(first, mirrorFirst) << "row " << y;
        // Vertical distance from the pixel's centre to the centre line of the nearer corner
        // ellipse, and 0 for rows 8 to 21 between the corners. Row 0 gives 8 - 0.5 = 7.5 and row
        // 29 gives 29.5 - 22 = 7.5.
        double dy = y < eh / 2 ? eh / 2.0 - (y + 0.5) : (y >= h - eh / 2 ? (y + 0.5) - (h - eh / 2.0) : 0.0);
        double t = dy / (eh / 2.0);
        // For row 0, t is 0.9375 and the inset is 10 - 10 * 0.348, about 6.52.
        double expected = ew / 2.0 - ew / 2.0 * std::sqrt(std::max(0.0, 1 - t * t));
        // The inset found is a whole number of pixels, so it may differ from the curve by up to
        // half a pixel. The tiny extra absorbs rounding when the curve falls exactly halfway.
        EXPECT_NEAR(first, expected, 0.5 + 1e-9) << "row " << y;
    }
    DeleteObject(region);
}

TEST(RoundRectRegion, SmallOrZeroCornersGiveARectangleAndHugeOnesAnEllipse) {
    Hrgn square = CreateRoundRectRgn(2, 2, 7, 7, 0, 0);
    Hrgn rect = CreateRectRgn(2, 2, 6, 6);
    EXPECT_TRUE(EqualRgn(square, rect));
    // Corners larger than the box are cut down to it, so the four quarter ellipses meet and form
    // the same region as CreateEllipticRgn with the same bounds.
    Hrgn huge = CreateRoundRectRgn(0, 0, 9, 9, 500, 500);
    Hrgn ellipse = CreateEllipticRgn(0, 0, 9, 9);
    EXPECT_TRUE(EqualRgn(huge, ellipse));
    EXPECT_FALSE(PtInRegion(ellipse, 0, 0));
    EXPECT_TRUE(PtInRegion(ellipse, 4, 0));
    EXPECT_TRUE(PtInRegion(ellipse, 4, 4));
    // Swapped corners are put in order, as GDI does.
    Hrgn swapped = CreateRoundRectRgn(9, 9, 0, 0, 500, 500);
    EXPECT_TRUE(EqualRgn(swapped, ellipse));
    for (Hrgn r : {square, rect, huge, ellipse, swapped}) DeleteObject(r);
}

struct CombineCase {
    const char* name;
    int mode;
    // What CombineRgn returns: SIMPLEREGION when the result is one rectangle, COMPLEXREGION when
    // it is not. Of these cases only Xor leaves two separate pieces.
    int expectedType;
    const char* row;  // row 0 of a 6-wide picture
};

class CombineModes : public ::testing::TestWithParam<CombineCase> {};

TEST_P(CombineModes, CombinesTwoOverlappingStrips) {
    const CombineCase& c = GetParam();
    // Covers columns 0 to 3 and the next strip 2 to 5, so they share 2 and 3. The order matters
    // for Diff, which takes b out of a, and for Copy, which takes a and ignores b.
    Hrgn a = CreateRectRgn(0, 0, 4, 1);
    Hrgn b = CreateRectRgn(2, 0, 6, 1);
    // CombineRgn writes into an existing region, so an empty one is made first to receive the
    // result.
    Hrgn dest = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(CombineRgn(dest, a, b, c.mode), c.expectedType);
    EXPECT_EQ(picture(dest, 6, 1), std::string(c.row) + "\n");
    for (Hrgn r : {a, b, dest}) DeleteObject(r);
}

INSTANTIATE_TEST_SUITE_P(Modes, CombineModes,
                         ::testing::Values(CombineCase{"And", RGN_AND, SIMPLEREGION, "..##.."},
                                           CombineCase{"Or", RGN_OR, SIMPLEREGION, "######"},
                                           CombineCase{"Xor", RGN_XOR, COMPLEXREGION, "##..##"},
                                           CombineCase{"Diff", RGN_DIFF, SIMPLEREGION, "##...."},
                                           CombineCase{"Copy", RGN_COPY, SIMPLEREGION, "####.."}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Regions, QueriesOffsetsAndRectLists) {
    // The empty rectangle adds nothing, which is why the list read back below has two entries.
    Hrgn region = CreateRgnFromRects({Rect{0, 0, 2, 2}, Rect{4, 0, 6, 2}, Rect{}});
    // Overlapping is enough, being contained is not needed: this one shares just pixel (1, 1) with
    // the left square and (4, 1) with the right.
    Rect spanning{1, 1, 5, 5};
    EXPECT_TRUE(RectInRegion(region, &spanning));
    // Touches both squares, but right edges are exclusive, so it covers only columns 2 and 3,
    // which belong to neither.
    Rect gap{2, 0, 4, 2};
    EXPECT_FALSE(RectInRegion(region, &gap));
    EXPECT_EQ(OffsetRgn(region, 10, 20), COMPLEXREGION);
    EXPECT_TRUE(PtInRegion(region, 10, 20));
    EXPECT_FALSE(PtInRegion(region, 0, 0));
    std::vector<Rect> rects;
    ASSERT_TRUE(GetRegionRects(region, rects));
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0], (Rect{10, 20, 12, 22}));
    EXPECT_EQ(rects[1], (Rect{14, 20, 16, 22}));
    // Emptying a region leaves its handle valid: the box query answers NULLREGION here, and
    // RGN_ERROR only once the region is deleted.
    EXPECT_TRUE(SetRectRgn(region, 0, 0, 0, 0));
    Rect box;
    EXPECT_EQ(GetRgnBox(region, &box), NULLREGION);
    EXPECT_TRUE(DeleteObject(region));
    EXPECT_FALSE(DeleteObject(region));
    EXPECT_EQ(GetRgnBox(region, &box), RGN_ERROR);
    EXPECT_FALSE(GetRegionRects(region, rects));
}

// A 6x1 memory DC filled through a clip set up by `setup`; the row of filled pixels.
class ClipFixture : public ::testing::Test {
protected:
    void SetUp() override {
        dc = CreateCompatibleDC(Hdc());
        SelectObject(dc, CreateCompatibleBitmap(dc, 6, 1));
        brush = CreateSolidBrush(RGB(255, 255, 255));
    }
    void TearDown() override {
        DeleteObject(brush);
        DeleteDC(dc);
    }
    // Shows the current clip as text. The surface is cleared directly first, so pixels from an
    // earlier call do not count, and then the whole row is filled through the DC, where only
    // columns inside the clip turn non-zero.
    std::string fillRow() {
        Surface* s = GetDCSurface(dc);
        s->fill(0);
        Rect all{0, 0, 6, 1};
        FillRect(dc, &all, brush);
        std::string row;
        for (int x = 0; x < 6; ++x) row += s->at(x, 0) ? '#' : '.';
        return row;
    }
    Hdc dc;
    Hbrush brush;
};

TEST_F(ClipFixture, ExtSelectClipRgnModesCombineWithTheCurrentClip) {
    struct Case {
        int mode;
        // The current clip is the first operand and the passed region the second. RGN_DIFF
        // therefore keeps columns 0 and 1, and RGN_COPY yields the passed region's columns 2 to 5.
        const char* row;
    } cases[] = {{RGN_AND, "..##.."}, {RGN_OR, "######"}, {RGN_XOR, "##..##"}, {RGN_DIFF, "##...."}, {RGN_COPY, "..####"}};
    Hrgn current = CreateRectRgn(0, 0, 4, 1);
    Hrgn other = CreateRectRgn(2, 0, 6, 1);
    for (const Case& c : cases) {
        // Each mode replaces the clip with its result, so the starting clip has to be set again
        // for every case.
        SelectClipRgn(dc, current);
        ExtSelectClipRgn(dc, other, c.mode);
        EXPECT_EQ(fillRow(), c.row) << "mode " << c.mode;
    }
    // RGN_COPY with no region turns clipping off; other modes need a region.
    EXPECT_EQ(ExtSelectClipRgn(dc, Hrgn(), RGN_COPY), SIMPLEREGION);
    EXPECT_EQ(fillRow(), "######");
    EXPECT_EQ(ExtSelectClipRgn(dc, Hrgn(), RGN_AND), RGN_ERROR);
    // One past RGN_COPY, the highest mode, so it is refused even with a valid region.
    EXPECT_EQ(ExtSelectClipRgn(dc, other, 6), RGN_ERROR);
    DeleteObject(current);
    DeleteObject(other);
}

TEST_F(ClipFixture, SelectedRegionIsACopyAndRectClipsStartFromTheWholeDc) {
    Hrgn region = CreateRectRgn(1, 0, 3, 1);
    EXPECT_EQ(SelectClipRgn(dc, region), SIMPLEREGION);
    DeleteObject(region);  // the DC keeps its own copy
    EXPECT_EQ(fillRow(), ".##...");
    EXPECT_EQ(SelectClipRgn(dc, Hrgn()), SIMPLEREGION);
    // With no clip set, the rectangle is cut from the full six columns, leaving 0, 1, 4 and 5. The
    // intersection that follows works on that result and drops column 0.
    EXPECT_EQ(ExcludeClipRect(dc, 2, 0, 4, 1), COMPLEXREGION);
    EXPECT_EQ(fillRow(), "##..##");
    EXPECT_EQ(IntersectClipRect(dc, 1, 0, 6, 1), COMPLEXREGION);
    EXPECT_EQ(fillRow(), ".#..##");
    Rect box;
    EXPECT_EQ(GetClipBox(dc, &box), COMPLEXREGION);
    // The box bounds all the pieces, so it runs from column 1 to 6 across the hole at 2 and 3.
    EXPECT_EQ(box, (Rect{1, 0, 6, 1}));
    Hrgn copy = CreateRectRgn(0, 0, 0, 0);
    // Returns 1 when the DC has a clip, copied into the region passed, and 0 when it has none, as
    // after the null region is selected below.
    EXPECT_EQ(GetClipRgn(dc, copy), 1);
    EXPECT_TRUE(PtInRegion(copy, 1, 0));
    EXPECT_FALSE(PtInRegion(copy, 2, 0));
    SelectObject(dc, Hrgn());
    EXPECT_EQ(GetClipRgn(dc, copy), 0);
    DeleteObject(copy);
}

}  // namespace
}  // namespace platform
