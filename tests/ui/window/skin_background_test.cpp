// The skin background painter on small hosts: outline and colour, the frame outlines,
// the image placements, the nine-grid background and the host's own skin, read from the
// background layer's pixels and from the primitives the host's draw hook sees.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/win/win.h"
#include "ui/draw/DrawHook.h"
#include "ui/draw/StateSkin.h"
#include "ui/draw/draw_fixtures.h"
#include "ui/support/HostDesktop.h"
#include "ui/support/TestElement.h"
#include "ui/window/HostWindow.h"

namespace sonivex {
namespace {

using namespace platform;
using testing::RecordingRoutine;

// COLORREF values and the premultiplied ARGB pixels they paint at full alpha.
constexpr std::int32_t kBlueRef = 0xFF0000, kRedRef = 0x0000FF, kGreenRef = 0x00FF00;
constexpr std::uint32_t kBlue = 0xFF0000FF, kRed = 0xFFFF0000, kGreen = 0xFF00FF00;
constexpr int kW = 40, kH = 30;

class SkinBackground : public testing::HostDesktop {
protected:
    // A 40 x 30 host without a title, made from the arguments.
    void make(HostCreateArgs args) {
        args.x = 100, args.y = 100, args.width = kW, args.height = kH;
        args.showTitle = 0;
        window = host.create(args);
        ASSERT_TRUE(window);
    }
    // The primitives a paint of the host draws, as its draw hook sees them one by one.
    std::vector<std::vector<std::intptr_t>> paintedPrimitives() {
        RecordingRoutine hook(0, 16);
        host.setDrawHook(hook.handle, 2);
        host.paint();
        host.setDrawHook(0, 0);
        return hook.calls;
    }
    std::uint32_t at(int x, int y) const {
        const Surface* s = GetDCSurface(host.backgroundLayer());
        return s && x >= 0 && y >= 0 && x < s->width && y < s->height ? s->row(y)[x] : 0xDEADBEEF;
    }

    HostWindow host;
    Hwnd window;
};

// ---- Outline and colour -------------------------------------------------------------------

struct OutlineCase {
    const char* name;
    int layered, opacity;
    std::int32_t colour;
    int frameBorder, roundCorners;
    std::vector<std::pair<Point, std::uint32_t>> pixels;
};

class Outlines : public SkinBackground, public ::testing::WithParamInterface<OutlineCase> {};

TEST_P(Outlines, TheColourFillsTheOutlineAndALayeredFrameClearsWhatLiesOutside) {
    const OutlineCase& c = GetParam();
    HostCreateArgs args;
    args.layered = c.layered;
    args.opacity = c.opacity;
    args.backgroundColor = c.colour;
    args.frameBorder = c.frameBorder;
    args.roundCorners = c.roundCorners;
    args.frameColor = kRedRef;
    args.frameColor2 = kGreenRef;
    args.frameAlpha2 = 255;
    make(args);
    for (const auto& [p, expected] : c.pixels) {
        EXPECT_EQ(at(p.x, p.y), expected) << "at " << p.x << ", " << p.y;
    }
}

const OutlineCase kOutlines[] = {
    {"LayeredFillsEveryPixel", 1, 255, kBlueRef, 0, 0, {{{0, 0}, kBlue}, {{39, 29}, kBlue}}},
    {"LayeredFillTakesTheOpacity", 1, 128, kBlueRef, 0, 0, {{{20, 15}, 0x80000080}}},
    {"PlainWindowFillsOpaque", 0, 128, kBlueRef, 0, 0, {{{20, 15}, kBlue}}},
    {"NoColourLeavesALayeredHostTransparent", 1, 255, -1, 0, 0, {{{20, 15}, 0}}},
    {"NoColourLeavesAPlainWindowEmpty", 0, 255, -1, 0, 0, {{{20, 15}, 0}}},
    // The corner outside the rounded outline (corner 8) is cleared; the frame's outer
    // rounded outline passes inside it.
    {"LayeredRoundCornersAreSeeThrough", 1, 255, kBlueRef, 1, 1,
     {{{0, 0}, 0}, {{39, 0}, 0}, {{0, 29}, 0}, {{39, 29}, 0}, {{20, 15}, kBlue}}},
    // Square: the outer outline in colour A, the middle one drawn in B then covered by A,
    // the inner one in B.
    {"LayeredSquareFrameHasThreeOutlines", 1, 255, kBlueRef, 1, 0,
     {{{0, 0}, kRed}, {{0, 15}, kRed}, {{1, 15}, kRed}, {{2, 15}, kGreen}, {{3, 15}, kBlue}, {{39, 15}, kRed},
      {{38, 15}, kRed}, {{37, 15}, kGreen}}},
    {"PlainSquareFrameHasTwoOutlines", 0, 255, kBlueRef, 1, 0,
     {{{0, 15}, kRed}, {{1, 15}, kGreen}, {{2, 15}, kBlue}, {{39, 15}, kRed}, {{38, 15}, kGreen}}},
    // Without per-pixel alpha nothing is cleared: the corner keeps the colour.
    {"PlainRoundFrameKeepsItsCorners", 0, 255, kBlueRef, 1, 1, {{{0, 0}, kBlue}, {{39, 29}, kBlue}}},
};

INSTANTIATE_TEST_SUITE_P(Painter, Outlines, ::testing::ValuesIn(kOutlines),
                         [](const auto& info) { return std::string(info.param.name); });

// A stretched image covers the corners too: a layered framed host clears them again, a
// plain window keeps them.
TEST_F(SkinBackground, OnlyALayeredFramedHostClearsTheImageOutsideItsOutline) {
    for (const int layered : {1, 0}) {
        SCOPED_TRACE(layered);
        HostWindow framed;
        HostCreateArgs args;
        args.x = 100, args.y = 100, args.width = kW, args.height = kH;
        args.layered = layered;
        args.showTitle = 0;
        args.frameBorder = 1;
        args.roundCorners = 1;
        args.frameColor = kRedRef;
        args.backgroundImage = fixtures::solidPng(10, 6, 0xFF00FF00);
        args.backgroundMode = 3;
        const Hwnd w = framed.create(args);
        ASSERT_TRUE(w);
        const Surface& s = *GetDCSurface(framed.backgroundLayer());
        EXPECT_EQ(s.row(0)[0], layered ? 0u : kGreen);
        EXPECT_EQ(s.row(29)[39], layered ? 0u : kGreen);
        EXPECT_EQ(s.row(15)[20], kGreen);
        DestroyWindow(w);
    }
}

// ---- Frame outlines as the draw hook sees them -----------------------------------------------

struct FrameCase {
    const char* name;
    int layered, frameStyle;
    std::vector<std::uint32_t> penColours;  // A red, B green, in drawing order
};

class FrameOutlines : public SkinBackground, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(FrameOutlines, EachOutlineIsOnePixelWideInItsColour) {
    const FrameCase& c = GetParam();
    HostCreateArgs args;
    args.layered = c.layered;
    args.frameBorder = 1;
    args.frameStyle = c.frameStyle;
    args.frameColor = kRedRef;
    args.frameColor2 = kGreenRef;
    args.frameAlpha2 = 255;
    args.backgroundColor = kBlueRef;
    make(args);
    const auto calls = paintedPrimitives();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0][14], static_cast<std::intptr_t>(DrawOp::DRAW_OP_FILL_PATH));
    std::vector<std::uint32_t> colours;
    for (const auto& call : calls) {
        if (call[14] != static_cast<std::intptr_t>(DrawOp::DRAW_OP_PATH)) continue;
        EXPECT_EQ(call[6], 1) << "pen width";
        colours.push_back(static_cast<std::uint32_t>(call[7]));
    }
    EXPECT_EQ(colours, c.penColours);
}

const FrameCase kFrames[] = {
    {"LayeredThreeOutlines", 1, 0, {kRed, kGreen, kRed, kGreen}},
    {"LayeredOneOutline", 1, 1, {kGreen, kRed}},
    {"PlainTwoOutlines", 0, 0, {kGreen, kRed, kGreen}},
    {"PlainOneOutline", 0, 1, {kGreen, kRed}},
};

INSTANTIATE_TEST_SUITE_P(Painter, FrameOutlines, ::testing::ValuesIn(kFrames),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SkinBackground, WithoutAFrameBorderNoOutlineIsDrawn) {
    HostCreateArgs args;
    args.backgroundColor = kBlueRef;
    args.frameColor = kRedRef;
    make(args);
    for (const auto& call : paintedPrimitives()) {
        EXPECT_NE(call[14], static_cast<std::intptr_t>(DrawOp::DRAW_OP_PATH));
    }
}

// ---- Image placements -----------------------------------------------------------------------

struct PlacementCase {
    const char* name;
    int layered, mode;
    std::vector<Point> inside, outside;  // pixels of the 10 x 6 green image, and not
};

class Placements : public SkinBackground, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(Placements, TheImageLandsWhereItsModeSays) {
    const PlacementCase& c = GetParam();
    HostCreateArgs args;
    args.layered = c.layered;
    args.backgroundImage = fixtures::solidPng(10, 6, 0xFF00FF00);
    args.backgroundMode = c.mode;
    make(args);
    for (const Point p : c.inside) EXPECT_EQ(at(p.x, p.y), kGreen) << "inside at " << p.x << ", " << p.y;
    for (const Point p : c.outside) EXPECT_EQ(at(p.x, p.y), 0u) << "outside at " << p.x << ", " << p.y;
}

const PlacementCase kPlacements[] = {
    {"TopLeft", 1, 0, {{0, 0}, {9, 5}}, {{10, 0}, {0, 6}}},
    {"TopRight", 1, 1, {{30, 0}, {39, 5}}, {{29, 0}, {30, 6}}},
    {"Centred", 1, 2, {{15, 12}, {24, 17}}, {{14, 12}, {25, 12}, {15, 11}, {15, 18}}},
    {"Stretched", 1, 3, {{0, 0}, {39, 29}, {20, 15}}, {}},
    // Tiling is for windows without per-pixel alpha; a layered host draws the image once.
    {"LayeredTileDrawsOnce", 1, 4, {{0, 0}, {9, 5}}, {{10, 0}, {0, 6}, {35, 25}}},
    {"PlainCentred", 0, 2, {{15, 12}, {24, 17}}, {{14, 12}, {25, 12}}},
    {"PlainTiles", 0, 4, {{0, 0}, {10, 0}, {0, 6}, {39, 29}, {25, 17}}, {}},
    {"PlainStretched", 0, 3, {{0, 0}, {39, 29}}, {}},
};

INSTANTIATE_TEST_SUITE_P(Painter, Placements, ::testing::ValuesIn(kPlacements),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SkinBackground, TilesStartAtTheCornerAndAreSeenByTheHookAsOneFill) {
    fixtures::Bitmap halves(10, 6, 0xFF00FF00);
    halves.fill(5, 0, 5, 6, 0xFFFF0000);
    HostCreateArgs args;
    args.layered = 0;
    args.backgroundImage = halves.png();
    args.backgroundMode = 4;
    make(args);
    EXPECT_EQ(at(10, 0), kGreen);
    EXPECT_EQ(at(15, 0), kRed);
    EXPECT_EQ(at(20, 6), kGreen);
    const auto calls = paintedPrimitives();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0][14], static_cast<std::intptr_t>(DrawOp::DRAW_OP_FILL_RECTANGLE));
}

TEST_F(SkinBackground, AnImageThatDoesNotDecodeDrawsNothing) {
    HostCreateArgs args;
    args.backgroundImage = "not an image";
    args.backgroundMode = 3;
    args.backgroundColor = kBlueRef;
    make(args);
    EXPECT_EQ(at(0, 0), kBlue);
    EXPECT_EQ(at(20, 15), kBlue);
}

// ---- The host's skin, nine-grid backgrounds ----------------------------------------------------

StateSkin outlineSkin(int border) {
    StateSkin skin;
    skin.setColorMode(Argb(kRed), {}, {}, {}, 0, border);
    return skin;
}

// A layered skinned host places its image inside the skin's border; maximized, the
// outline lies one pixel outside the window, so nothing is cleared and no skin is drawn.
TEST_F(SkinBackground, ALayeredSkinInsetsTheImageUnlessMaximized) {
    const StateSkin skin = outlineSkin(4);
    HostCreateArgs args;
    args.frameSkin = &skin;
    args.backgroundColor = kBlueRef;
    args.backgroundImage = fixtures::solidPng(10, 6, 0xFF00FF00);
    make(args);
    const int b = host.borderWidth();
    ASSERT_GE(b, 2);
    EXPECT_EQ(at(b, b), kGreen);
    EXPECT_EQ(at(b + 9, b + 5), kGreen);
    EXPECT_EQ(at(b + 10, b), kBlue);
    EXPECT_EQ(at(b, b + 10), kBlue);
    EXPECT_EQ(at(b - 1, b + 10), 0u);  // outside the outline (the skin's border less one): cleared
    EXPECT_EQ(at(0, 15), kRed);        // then the skin's own outline is drawn
    host.setBackgroundMode(1);
    host.paint();
    EXPECT_EQ(at(kW - 10 - b, b), kGreen);
    EXPECT_EQ(at(kW - 11 - b, b), kBlue);

    SendMessage(window, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    ASSERT_EQ(host.isMaximized(), 1);
    host.setBackgroundMode({}, 1);  // no mode: 0; the redraw paints the host again
    EXPECT_EQ(host.backgroundMode(), 0);
    EXPECT_EQ(at(0, 0), kBlue);
    EXPECT_EQ(at(0, 15), kBlue);
    EXPECT_EQ(at(b, b), kGreen);
}

TEST_F(SkinBackground, ANineGridBackgroundCoversTheWindowAndKeepsTheMode) {
    const std::string marked = fixtures::markerPng(30, 20, {10, 20}, {6, 14});
    HostCreateArgs args;
    args.backgroundImage = marked;
    args.backgroundMode = 2;
    make(args);
    EXPECT_EQ(at(20, 15), 0xFF808080);
    EXPECT_EQ(at(2, 2), 0xFF808080);
    EXPECT_EQ(at(37, 27), 0xFF808080);
    // Painting reads the placement; it never rewrites it.
    EXPECT_EQ(host.backgroundMode(), 2);
}

// With opacity 0 a layered host paints as a plain window: the nine-grid skin is drawn
// straight into the layer, and the (alpha 0) colour adds nothing.
TEST_F(SkinBackground, ALayeredHostWithOpacityZeroPaintsAsAPlainWindow) {
    HostCreateArgs args;
    args.backgroundImage = fixtures::markerPng(30, 20, {10, 20}, {6, 14});
    args.opacity = 0;
    args.backgroundColor = kBlueRef;
    make(args);
    EXPECT_EQ(at(20, 15), 0xFF808080);

    HostWindow plain;
    HostCreateArgs solid;
    solid.x = 200, solid.y = 200, solid.width = kW, solid.height = kH;
    solid.opacity = 0;
    solid.backgroundColor = kBlueRef;
    ASSERT_TRUE(plain.create(solid));
    EXPECT_EQ(GetDCSurface(plain.backgroundLayer())->row(15)[20], 0u);
}

// ---- Background entries ------------------------------------------------------------------------

class BackgroundEntries : public testing::HostDesktop {
protected:
    void TearDown() override {
        for (Hdc dc : dcs) DeleteDC(dc);
        HostDesktop::TearDown();
    }
    Hdc dc(int w, int h, std::uint32_t fill = 0) {
        dcs.push_back(createMemoryDibDc({0, 0, w, h}));
        if (fill) GetDCSurface(dcs.back())->fill(fill);
        return dcs.back();
    }
    static std::uint32_t at(Hdc target, int x, int y) { return GetDCSurface(target)->row(y)[x]; }
    static BackgroundEntry imageEntry(Hdc image, int imageW, int imageH, int x, int y, int w, int h, int alpha = 255) {
        BackgroundEntry e;
        e.kind = 1;
        e.imageDc = image;
        e.imageWidth = imageW, e.imageHeight = imageH;
        e.x = x, e.y = y, e.width = w, e.height = h;
        e.alpha = alpha;
        return e;
    }
    std::vector<Hdc> dcs;
};

TEST_F(BackgroundEntries, ALargerImageIsCutAndASmallerOneStretched) {
    // 20 x 20: red top-left quarter, blue elsewhere.
    const Hdc large = dc(20, 20, kBlue);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) GetDCSurface(large)->row(y)[x] = kRed;
    // 4 x 4: left half green, right half red.
    const Hdc small = dc(4, 4, kGreen);
    for (int y = 0; y < 4; ++y)
        for (int x = 2; x < 4; ++x) GetDCSurface(small)->row(y)[x] = kRed;
    const Hdc target = dc(40, 30);
    std::vector<BackgroundEntry> entries{imageEntry(large, 20, 20, 2, 2, 10, 10),
                                         imageEntry(small, 4, 4, 20, 2, 8, 8)};
    drawBackgroundEntries(target, entries, Hwnd(), 40, 30);
    EXPECT_EQ(at(target, 2, 2), kRed);
    EXPECT_EQ(at(target, 11, 11), kRed);  // the image's top-left part, unscaled
    EXPECT_EQ(at(target, 12, 12), 0u);
    EXPECT_EQ(at(target, 20, 2), kGreen);
    EXPECT_EQ(at(target, 23, 9), kGreen);  // two pixels became four
    EXPECT_EQ(at(target, 24, 2), kRed);
    EXPECT_EQ(at(target, 27, 9), kRed);
    EXPECT_EQ(at(target, 28, 2), 0u);
}

TEST_F(BackgroundEntries, EachEntryIsBlendedAtItsAlphaInListOrder) {
    const Hdc image = dc(10, 10, kBlue);
    const Hdc target = dc(40, 30);
    BackgroundEntry skinEntry;
    skinEntry.skin.setNineGridMode(fixtures::markerPng(30, 20, {10, 20}, {6, 14}));
    skinEntry.x = 0, skinEntry.y = 0, skinEntry.width = 20, skinEntry.height = 20;
    std::vector<BackgroundEntry> entries;
    entries.push_back(skinEntry);
    entries.push_back(imageEntry(image, 10, 10, 15, 15, 10, 10, 128));
    drawBackgroundEntries(target, entries, Hwnd(), 40, 30);
    EXPECT_EQ(at(target, 5, 5), 0xFF808080);
    EXPECT_EQ(at(target, 21, 5), 0u);
    EXPECT_EQ(at(target, 22, 22), 0x80000080);  // half of blue over nothing
    // Over the skin, the half-transparent blue lies on the grey.
    const std::uint32_t mixed = at(target, 17, 17);
    EXPECT_EQ(mixed >> 24, 0xFFu);
    EXPECT_GT(mixed & 0xFF, 0x80u);
    EXPECT_LT((mixed >> 16) & 0xFF, 0x80u);
}

}  // namespace
}  // namespace sonivex
