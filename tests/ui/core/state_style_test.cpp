// State styles and their glow images.
#include <gtest/gtest.h>

#include "png_pixels.h"
#include "ui/core/Events.h"
#include "ui/core/GlowImages.h"
#include "ui/core/StateStyle.h"
#include "ui/support/HostScene.h"

namespace sonivex::testing {
namespace {

using namespace platform;

TEST(GlowImage, SizeHoleAndFadeForTheGivenSides) {
    for (const int side : {20, 6, 33}) {
        const PngPixels glow = decodePng(makeGlowImage(Argb(0xFF2080FF), side));
        // The hole is 8 px wide with side pixels around it, so side 20 gives 20 + 8 + 20 = 48, the
        // same as 2 * (20 + 4).
        const int full = 2 * (side + 4);
        ASSERT_EQ(glow.width, full) << side;
        ASSERT_EQ(glow.height, full) << side;
        int holeInk = 0;
        for (int y = side; y < side + 8; ++y) {
            // Each pixel that is not fully transparent adds 1, so a single inked pixel in the hole
            // fails the check.
            for (int x = side; x < side + 8; ++x) holeInk += glow.alpha(x, y) != 0;
        }
        EXPECT_EQ(holeInk, 0) << side;
        // Strong just outside the hole, fading to nothing at the image's corner.
        EXPECT_GT(glow.alpha(side - 1, side + 4), 64u) << side;
        EXPECT_EQ(glow.alpha(0, 0), 0u) << side;
        EXPECT_LT(glow.alpha(2, full / 2), glow.alpha(side - 1, full / 2)) << side;
        // The state colour's hue: blue over green over red.
        const std::uint32_t c = glow.at(side - 1, side + 4);
        // Blue is the lowest byte of an ARGB value, then green, then red. The order follows the
        // input colour's FF, 80 and 20.
        EXPECT_GT(c & 0xFF, (c >> 8) & 0xFF) << side;
        EXPECT_GT((c >> 8) & 0xFF, (c >> 16) & 0xFF) << side;
    }
    // A side of 0 answers empty bytes, not an image of zero size.
    EXPECT_TRUE(makeGlowImage(Argb(0xFFFFFFFF), 0).empty());
}

TEST(GlowImage, RoundedSquarePathStartsWithTheTopLeftArc) {
    GpPath* path = nullptr;
    // The path starts as null and is created by the call; the caller then owns it and deletes it.
    addRoundedSquarePath(path, 0, 0, 20, 10, 4);
    ASSERT_NE(path, nullptr);
    RectF bounds;
    GdipGetPathWorldBounds(path, &bounds, nullptr, nullptr);
    EXPECT_NEAR(bounds.x, 0, 0.01);
    EXPECT_NEAR(bounds.w, 20, 0.01);
    EXPECT_NEAR(bounds.h, 10, 0.01);
    GdipDeletePath(path);
}

class StateStyleTest : public HostScene {};

TEST_F(StateStyleTest, OnAnElementOnlyTheGivenStatesGetGlowsAndTheHostSkinStays) {
    TestElement e;
    ASSERT_EQ(e.create(window, 0, {10, 10, 60, 30}), 1);
    ASSERT_EQ(setElementStyle(e, {.size = 10, .mode = 1, .normalColor = 0xFF3366CCu, .redraw = 0}), 1);
    // This refers to the stored record, so the checks after the second style call see its changes
    // without fetching it again.
    const StateStyle& style = rec(1).stateStyle;
    EXPECT_FALSE(style.glowImages[0].empty());
    for (int i = 1; i < 4; ++i) EXPECT_TRUE(style.glowImages[static_cast<std::size_t>(i)].empty()) << i;
    // The margins are one more than the size: 10 gives 11 on all four sides.
    EXPECT_EQ(style.margins, (std::array<std::int32_t, 4>{11, 11, 11, 11}));
    EXPECT_EQ(hasStateStyle(hostTable().indexOfWindow(window), 1), 1);
    EXPECT_EQ(host.skinRecord().isSet(), 0);
    EXPECT_FALSE(hostRec().stateStyle.active());

    // A value not given keeps its field.
    ASSERT_EQ(setElementStyle(e, {.hoverColor = 0xFF00FF00u, .redraw = 0}), 1);
    EXPECT_EQ(style.normalColor, 0xFF3366CCu);
    // Glow images are indexed by state: the normal colour fills entry 0 and the hover colour entry
    // 1.
    EXPECT_FALSE(style.glowImages[1].empty());
}

TEST_F(StateStyleTest, OnAHostTheSkinTakesColourThenImageMode) {
    ASSERT_EQ(setElementStyle(host, {.size = 6, .mode = 0, .normalColor = 0xFF101010u, .redraw = 0}), 1);
    StateSkin skin;
    // The call fills the caller's skin from the host's style, so it has to be repeated after each
    // style change, as below.
    EXPECT_EQ(host.skin(&skin), 1);
    EXPECT_EQ(skin.isSet(), 1);
    EXPECT_EQ(skin.colorMode(), 1);
    EXPECT_EQ(skin.borderWidth(), 6);

    // No size is given, so the 6 from the first call stays and the glow images can be made.
    ASSERT_EQ(setElementStyle(host, {.mode = 1, .normalColor = 0xFF101010u, .redraw = 0}), 1);
    host.skin(&skin);
    EXPECT_EQ(skin.imageMode(), 1);
    EXPECT_EQ(skin.image(0), hostRec().stateStyle.glowImages[0]);
    EXPECT_EQ(skin.cornerRadius(), 3);
}

TEST_F(StateStyleTest, SizeZeroStaysInactiveAndANonHostAnswersZero) {
    TestElement e;
    ASSERT_EQ(e.create(window, 0, {0, 0, 20, 20}), 1);
    ASSERT_EQ(setElementStyle(e, {.size = 0, .mode = 0, .normalColor = 0xFFFFFFFFu, .redraw = 0}), 1);
    // Setting the style still answered 1, but a size of 0 leaves it inactive even though a colour
    // was given.
    EXPECT_EQ(hasStateStyle(hostTable().indexOfWindow(window), 1), 0);

    TestElement loose;  // never created: its window is no host
    EXPECT_EQ(setElementStyle(loose, {.size = 4}), 0);
}

TEST_F(StateStyleTest, RedrawAsksTheHostToRedrawTheState) {
    int redraws = 0;
    // The wrapper counts redraw requests and hands all four arguments on to this thunk, so the
    // host keeps working as before. Its count of 4 must cover a[0] to a[3].
    const Thunk previous = hostRec().hostProcThunk;
    hostRec().hostProcThunk = buildMethodThunk(
        [&](const std::intptr_t* a) {
            if (a[1] == EVT_REDRAW_STATE) ++redraws;
            return callThunk(previous, {a[0], a[1], a[2], a[3]});
        },
        4);
    TestElement e;
    ASSERT_EQ(e.create(window, 0, {0, 0, 20, 20}), 1);
    setElementStyle(e, {.size = 3, .normalColor = 0xFF0000FFu});
    setElementStyle(e, {.size = 3, .redraw = 0});
    // The first call leaves redraw at its default, which asks the host; the second sets it to 0
    // and stays silent. Creating the element must not ask either, since it already runs under the
    // wrapper.
    EXPECT_EQ(redraws, 1);
    freeThunk(hostRec().hostProcThunk);
    // The host gets its own thunk back before the fixture tears it down, because the wrapper
    // captures locals of this test.
    hostRec().hostProcThunk = previous;
}

}  // namespace
}  // namespace sonivex::testing
