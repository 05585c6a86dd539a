/*
 * Tests where pictures are placed, tiled, clipped and blended on a DC. The layout tests call
 * alignedDestination() and forEachTile() on bare numbers, without drawing. The others share a
 * fixture that attaches a DeviceContext to a 40 by 40 target, draws a small picture and reads
 * single pixels back. Clips stay on the DC and pixels stay on the target between draws, so a test
 * with several steps has to clear the target and remove or replace the clip itself.
 */
#include "ui/draw/DeviceContext.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "draw_fixtures.h"
#include "draw_test_support.h"
#include "platform/gdi/gdi.h"
#include "ui/draw/PictureBuffer.h"

namespace sonivex {
namespace {

using fixtures::Bitmap;
using fixtures::DcTarget;

constexpr std::uint32_t kRed = 0xFFFF0000;
constexpr std::uint32_t kGreen = 0xFF00FF00;

TEST(DeviceContextLayoutTest, Modes) {
    struct Case {
        const char* name;
        int mode;
        int x, y, w, h;
        IntBox expected;
    };
    // Centring halves the whole sum and truncates towards zero. With x = 10, width 5 and a picture
    // 10 wide, (10 + 15 - 10) / 2 = 15 / 2 = 7, whereas 10 + (5 - 10) / 2 would give 8. A larger
    // picture at 0 gives -5 / 2 = -2, not -3. Modes outside the known range fall back to the top
    // left corner.
    const Case cases[] = {
        {"centre", 2, 0, 0, 25, 25, {7, 7, 10, 10}},
        {"centre, larger picture", 2, 0, 0, 5, 5, {-2, -2, 10, 10}},
        {"centre, offset", 2, 10, 10, 5, 5, {7, 7, 10, 10}},
        {"bottom right", 6, 100, 50, 40, 30, {130, 70, 10, 10}},
        {"top left", 0, 3, 4, 40, 30, {3, 4, 10, 10}},
        {"unknown 11", 11, 3, 4, 40, 30, {3, 4, 10, 10}},
        {"unknown -1", -1, 3, 4, 40, 30, {3, 4, 10, 10}},
        {"top right", 1, 100, 50, 40, 30, {130, 50, 10, 10}},
        {"stretch", 3, 100, 50, 40, 30, {100, 50, 40, 30}},
        {"tile", 4, 100, 50, 40, 30, {100, 50, 40, 30}},
        {"bottom left", 5, 100, 50, 40, 30, {100, 70, 10, 10}},
        {"bottom centre", 7, 100, 50, 41, 30, {115, 70, 10, 10}},
        {"middle right", 8, 100, 50, 40, 31, {130, 60, 10, 10}},
        {"top centre", 9, 100, 50, 40, 30, {115, 50, 10, 10}},
        {"middle left", 10, 100, 50, 40, 30, {100, 60, 10, 10}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(alignedDestination(c.mode, c.x, c.y, c.w, c.h, 10, 10), c.expected) << c.name;
    }
}

// Records the tiles in the order they are visited. The callback returns false at stopAtRow to
// imitate a failed copy, after the tile has been recorded; the default of -1 matches no row,
// because rows start at 0.
std::vector<std::pair<int, int>> tiles(int w, int h, int pw, int ph, int stopAtRow = -1) {
    std::vector<std::pair<int, int>> found;
    forEachTile(w, h, pw, ph, [&](int tx, int ty) {
        found.emplace_back(tx, ty);
        return ty != stopAtRow;
    });
    return found;
}

TEST(DeviceContextLayoutTest, TilePositions) {
    using Tiles = std::vector<std::pair<int, int>>;
    // Tiles run down each column before moving right. A width of 25 gives columns at 0, 10 and 20,
    // and a height of 15 gives rows at 0 and 10, so the last tiles reach past the edge and cutting
    // them is left to the caller.
    EXPECT_EQ(tiles(25, 15, 10, 10), (Tiles{{0, 0}, {0, 10}, {10, 0}, {10, 10}, {20, 0}, {20, 10}}));
    // A failed copy skips the rest of its column only.
    EXPECT_EQ(tiles(25, 25, 10, 10, 10), (Tiles{{0, 0}, {0, 10}, {10, 0}, {10, 10}, {20, 0}, {20, 10}}));
    // Tile sizes below 1 would never advance: nothing.
    EXPECT_TRUE(tiles(25, 15, 0, 10).empty());
    EXPECT_TRUE(tiles(25, 15, 10, -1).empty());
    EXPECT_TRUE(tiles(0, 15, 10, 10).empty());
}

// The picture is green with one red pixel at its top left corner, so a red pixel on the target
// marks where a copy begins and a green one shows that its body arrived.
class DeviceContextDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        Bitmap image(10, 10, kGreen);
        image.set(0, 0, kRed);
        ASSERT_TRUE(picture.loadFromBytes(image.png()));
        dc.attach(target.dc());
    }
    // Members are destroyed in reverse order, so with target declared first its DC outlives the
    // DeviceContext attached to it.
    DcTarget target{40, 40};
    PictureBuffer picture;
    DeviceContext dc;
    testing::BrushHolder blue{0xFF0000FF};
};

TEST_F(DeviceContextDrawTest, AttachGivesThePreviousDc) {
    DeviceContext fresh;
    EXPECT_FALSE(fresh.attach(target.dc()));
    EXPECT_EQ(fresh.attach(platform::Hdc()), target.dc());
}

TEST_F(DeviceContextDrawTest, CentredBlend) {
    // Mode 2 centres the 10 by 10 picture in the 25 by 25 box at (7, 7), so it covers 7 to 16 and
    // pixels 6 and 17 stay untouched.
    EXPECT_EQ(dc.drawImageAligned(picture, 0, 0, 25, 25, 2), 1);
    EXPECT_EQ(target.at(7, 7), kRed);
    EXPECT_EQ(target.at(16, 16), kGreen);
    EXPECT_EQ(target.at(6, 6), 0u);
    EXPECT_EQ(target.at(17, 17), 0u);
}

TEST_F(DeviceContextDrawTest, TilesCutAtTheEdge) {
    EXPECT_EQ(dc.drawImageAligned(picture, 0, 0, 25, 15, 4), 1);
    // Each of the six tiles must show its red corner. The box ends at 25 and 15, so (24, 14) is
    // the last pixel painted, and the rest of the overhanging tiles must not appear.
    for (auto [x, y] : {std::pair{0, 0}, {10, 0}, {20, 0}, {0, 10}, {10, 10}, {20, 10}}) {
        EXPECT_EQ(target.at(x, y), kRed) << x << "," << y;
    }
    EXPECT_EQ(target.at(24, 14), kGreen);
    EXPECT_EQ(target.at(25, 0), 0u);
    EXPECT_EQ(target.at(0, 15), 0u);
}

TEST_F(DeviceContextDrawTest, AlphaAndMissingPictures) {
    // Alpha 0 leaves the target unchanged but still returns 1: the result reports whether the call
    // worked, not whether anything became visible. A missing picture gives 0 or false instead.
    EXPECT_EQ(dc.drawImage(picture, 0, 0, 0), 1);
    EXPECT_EQ(target.at(5, 5), 0u);
    EXPECT_EQ(dc.drawImage(picture, 0, 0), 1);
    EXPECT_EQ(target.at(5, 5), kGreen);

    PictureBuffer empty;
    EXPECT_EQ(dc.drawImage(empty, 0, 0), 0);
    EXPECT_EQ(dc.drawImageAlpha(empty, 0, 0, 5, 5), 0);
    EXPECT_EQ(dc.drawImageAligned(empty, 0, 0, 5, 5, 4), 0);
    EXPECT_FALSE(dc.drawImagePart(empty, 0, 0, 5, 5, 0, 0, 5, 5));
    EXPECT_FALSE(dc.drawImagePartAligned(empty, 0, 0, 5, 5, 0, 0, 5, 5, 4));
}

TEST_F(DeviceContextDrawTest, PartsAndEmptyTiles) {
    EXPECT_TRUE(dc.drawImagePart(picture, 20, 20, 10, 10, 0, 0, 1, 1));  // the red pixel, stretched
    EXPECT_EQ(target.at(29, 29), kRed);
    // The 2 by 2 part holds the red pixel and three green ones, and repeats every 2 pixels. Even
    // coordinates such as (2, 2) are therefore red, and (3, 3) is green.
    EXPECT_TRUE(dc.drawImagePartAligned(picture, 0, 0, 12, 12, 0, 0, 2, 2, 4));
    EXPECT_EQ(target.at(2, 2), kRed);
    EXPECT_EQ(target.at(3, 3), kGreen);
    // A part of width 0 would tile forever: nothing is drawn.
    EXPECT_FALSE(dc.drawImagePartAligned(picture, 0, 20, 15, 15, 0, 0, 0, 10, 4));
    EXPECT_EQ(target.at(5, 25), 0u);
}

TEST_F(DeviceContextDrawTest, Clipping) {
    // With the last argument true the rectangle is cut out of the clip: 10 to 14 is protected,
    // while 9 and 15 on either side are still drawn.
    dc.clipRect(10, 10, 5, 5, true);
    dc.drawImageAlpha(picture, 0, 0, 30, 30);
    EXPECT_EQ(target.at(12, 12), 0u);
    EXPECT_NE(target.at(9, 9), 0u);
    EXPECT_NE(target.at(15, 15), 0u);

    target.clear();
    const platform::Hrgn region = platform::CreateRectRgn(0, 0, 5, 5);
    // The clip with the hole is still set here, and without a mode the region replaces it. The
    // region is deleted before the draw and the clip still holds, so the caller keeps ownership
    // and may free it at once.
    dc.clipRegion(region);
    platform::DeleteObject(region);
    dc.drawImageAlpha(picture, 0, 0, 30, 30);
    EXPECT_NE(target.at(3, 3), 0u);
    EXPECT_EQ(target.at(6, 6), 0u);

    target.clear();
    platform::GpPath* path = nullptr;
    platform::GdipCreatePath(platform::FillMode::Alternate, &path);
    platform::GdipAddPathRectangle(path, 0, 0, 8, 8);
    dc.removeClip();
    // The result is a region type, where 0 means an error, so non-zero is enough to show that the
    // path was taken.
    EXPECT_NE(dc.clipPath(path), 0);
    platform::GdipDeletePath(path);
    dc.drawImageAlpha(picture, 0, 0, 30, 30);
    EXPECT_NE(target.at(4, 4), 0u);
    EXPECT_EQ(target.at(10, 10), 0u);

    target.clear();
    dc.removeClip();
    dc.drawImageAlpha(picture, 0, 0, 30, 30);
    EXPECT_NE(target.at(20, 20), 0u);
}

// Clip modes combine the region with the clip already there (a rectangle A); no mode, or a
// number outside RGN_AND..RGN_COPY, selects the region alone. A path gives the same clip as
// the region of its outline.
TEST_F(DeviceContextDrawTest, ClipModesCombineWithTheClipThere) {
    struct Case {
        const char* name;
        std::optional<int> mode;
        // The type tells whether the resulting clip is one rectangle. For "and" it is the square
        // from 10 to 20, which is simple; for "diff" it is A without its lower right quarter, an L
        // shape, which is complex.
        int type;
        bool onlyA, both, onlyB;
    };
    const Case cases[] = {
        {"and", platform::RGN_AND, platform::SIMPLEREGION, false, true, false},
        {"or", platform::RGN_OR, platform::COMPLEXREGION, true, true, true},
        {"xor", platform::RGN_XOR, platform::COMPLEXREGION, true, false, true},
        {"diff", platform::RGN_DIFF, platform::COMPLEXREGION, true, false, false},
        {"copy", platform::RGN_COPY, platform::SIMPLEREGION, false, true, true},
        {"no mode", std::nullopt, platform::SIMPLEREGION, false, true, true},
        {"mode 0", 0, platform::SIMPLEREGION, false, true, true},
        {"mode 6", 6, platform::SIMPLEREGION, false, true, true},
    };
    for (const Case& c : cases) {
        for (const bool viaPath : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (viaPath ? ", path" : ", region"));
            target.clear();
            // The clip of the previous round is still on the DC, so it must go before A is set, or
            // A would not start from an unclipped DC.
            dc.removeClip();
            EXPECT_EQ(dc.clipRect(0, 0, 20, 20), platform::SIMPLEREGION);  // A
            int type = 0;
            if (viaPath) {
                platform::GpPath* path = nullptr;
                platform::GdipCreatePath(platform::FillMode::Alternate, &path);
                platform::GdipAddPathRectangle(path, 10, 10, 20, 20);  // B
                type = dc.clipPath(path, c.mode);
                platform::GdipDeletePath(path);
            } else {
                // CreateRectRgn takes two corners while the path call takes a width and height, so
                // 10, 10, 30, 30 here is the same square as 10, 10, 20, 20 there.
                const platform::Hrgn region = platform::CreateRectRgn(10, 10, 30, 30);  // B
                type = dc.clipRegion(region, c.mode);
                platform::DeleteObject(region);
            }
            EXPECT_EQ(type, c.type);
            // The picture is stretched over the whole target, so a pixel left at 0 can only have
            // been held back by the clip.
            dc.drawImageAlpha(picture, 0, 0, 40, 40);
            EXPECT_EQ(target.at(5, 15) != 0, c.onlyA) << "inside A only";
            EXPECT_EQ(target.at(15, 15) != 0, c.both) << "inside both";
            EXPECT_EQ(target.at(25, 25) != 0, c.onlyB) << "inside B only";
            EXPECT_EQ(target.at(35, 5), 0u) << "outside both";
        }
    }
}

TEST_F(DeviceContextDrawTest, ExcludedRectangleCutsAHoleAndRemovingTheClipDrawsEverywhere) {
    EXPECT_EQ(dc.clipRect(10, 10, 5, 5, true), platform::COMPLEXREGION);
    EXPECT_EQ(dc.removeClip(), platform::SIMPLEREGION);
    dc.drawImageAlpha(picture, 0, 0, 40, 40);
    EXPECT_EQ(target.at(12, 12), kGreen) << "the hole is gone with the clip";
    EXPECT_EQ(target.at(39, 39), kGreen);
}

// Every drawing form blends with the constant alpha on top of the picture's own: half of an
// opaque green over nothing is premultiplied half green, and over opaque blue it leaves
// half the blue.
TEST_F(DeviceContextDrawTest, PartialAlphaBlendsEveryFormAlike) {
    struct Form {
        const char* name;
        std::function<void(DeviceContext&, int)> draw;
    };
    // The arguments make each form draw the picture once, unscaled, at (0, 0), so the same pixels
    // can be checked for all of them. The tile box is exactly one picture in size, and the top
    // left box is larger to show that the picture is not stretched into it.
    const Form forms[] = {
        {"drawImage", [this](DeviceContext& d, int alpha) { d.drawImage(picture, 0, 0, alpha); }},
        {"drawImageAlpha", [this](DeviceContext& d, int alpha) { d.drawImageAlpha(picture, 0, 0, 10, 10, alpha); }},
        {"drawImageAligned, top left",
         [this](DeviceContext& d, int alpha) { d.drawImageAligned(picture, 0, 0, 20, 20, LAYOUT_TOP_LEFT, alpha); }},
        {"drawImageAligned, tile",
         [this](DeviceContext& d, int alpha) { d.drawImageAligned(picture, 0, 0, 10, 10, LAYOUT_TILE, alpha); }},
        {"drawImagePart",
         [this](DeviceContext& d, int alpha) { d.drawImagePart(picture, 0, 0, 10, 10, 0, 0, 10, 10, alpha); }},
        {"drawImagePartAligned",
         [this](DeviceContext& d, int alpha) {
             d.drawImagePartAligned(picture, 0, 0, 10, 10, 0, 0, 10, 10, LAYOUT_STRETCH, alpha);
         }},
    };
    for (const Form& form : forms) {
        SCOPED_TRACE(form.name);
        target.clear();
        form.draw(dc, 128);
        // Alpha 128 scales green 255 to 128 (0x80), and the pixel's own alpha becomes 128 as well.
        EXPECT_EQ(target.at(5, 5), 0x80008000u) << "over nothing";
        EXPECT_EQ(target.at(0, 0), 0x80800000u) << "the red pixel, over nothing";

        target.canvas().fillRectangleI(blue.brush, 0, 0, 40, 40);
        form.draw(dc, 128);
        // The blue below keeps 255 - 128 = 127 (0x7F) and green adds 128, while the alpha parts
        // 128 and 127 sum to 255, so the result stays opaque.
        EXPECT_EQ(target.at(5, 5), 0xFF00807Fu) << "over opaque blue";
        EXPECT_EQ(target.at(15, 15), 0xFF0000FFu) << "beside the picture";
    }
}

}  // namespace
}  // namespace sonivex
