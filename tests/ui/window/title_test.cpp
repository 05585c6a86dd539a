// The host's own title: where the text and the icon go, the cut before the caption
// buttons, the title font, and drawing a new title alone over the saved background.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/backend/headless/Headless.h"
#include "platform/gdi/gdi.h"
#include "platform/win/win.h"
#include "ui/core/ComponentFonts.h"
#include "ui/core/WindowProperties.h"
#include "ui/draw/DrawHelpers.h"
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

constexpr const char* kLongTitle = "A title far too long for the window it belongs to, by far";

bool inked(std::uint32_t pixel) { return (pixel >> 24) != 0; }

class Title : public testing::HostDesktop {
protected:
    void make(HostCreateArgs args, const std::string& title = "Sound board") {
        args.x = args.x.value_or(100), args.y = args.y.value_or(100);
        args.width = args.width.value_or(240), args.height = args.height.value_or(60);
        args.title = title;
        window = host.create(args);
        ASSERT_TRUE(window);
        pump();
    }
    const Surface& layer() const { return *GetDCSurface(host.backgroundLayer()); }
    // The first (or last) column in [from, to) with a drawn pixel between the rows; -1.
    int inkColumn(int top, int bottom, int from, int to, bool last = false) const {
        const Surface& s = layer();
        for (int i = 0; i < to - from; ++i) {
            const int x = last ? to - 1 - i : from + i;
            for (int y = std::max(top, 0); y < std::min(bottom, s.height); ++y) {
                if (x >= 0 && x < s.width && inked(s.row(y)[x])) return x;
            }
        }
        return -1;
    }
    int firstInkRow() const {
        const Surface& s = layer();
        for (int y = 0; y < s.height; ++y) {
            for (int x = 0; x < s.width; ++x) {
                if (inked(s.row(y)[x])) return y;
            }
        }
        return -1;
    }
    std::vector<std::uint32_t> pixels() const { return layer().pixels; }

    HostWindow host;
    Hwnd window;
};

StateSkin skinWithBorder(int border) {
    StateSkin skin;
    skin.setColorMode(Argb(0xFF000000), {}, {}, {}, 0, border);
    return skin;
}

// ---- Layout ---------------------------------------------------------------------------------

// A skinned host with per-pixel alpha keeps a border one less than its skin's.
struct LayoutCase {
    const char* name;
    std::optional<int> skinBorder;
    int frameBorder;
    bool icon;
    int borderWidth, left, top;  // expected
};

class TitleLayout : public Title, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(TitleLayout, TheTextSitsInsideTheBorderAndRightOfTheIcon) {
    const LayoutCase& c = GetParam();
    const StateSkin skin = skinWithBorder(c.skinBorder.value_or(1));
    HostCreateArgs args;
    if (c.skinBorder) args.frameSkin = &skin;
    args.frameBorder = c.frameBorder;
    if (c.icon) args.titleIcon = fixtures::solidPng(4, 4, 0xFFFF0000);
    make(args);
    ASSERT_EQ(host.borderWidth(), c.borderWidth);
    const Rect r = host.titleTextRect();
    EXPECT_EQ(r.left, c.left);
    EXPECT_EQ(r.top, c.top);
    EXPECT_EQ(r.bottom, c.top + host.titleFont().size + 3);
    EXPECT_GT(r.right, r.left + 20);
}

const LayoutCase kLayouts[] = {
    {"NoBorderCountsAsThree", {}, 0, false, 0, 6, 6},
    {"BorderOneCountsAsThree", 2, 0, false, 1, 6, 6},
    {"FrameBorderTwoCountsAsThree", {}, 1, false, 2, 6, 6},
    {"BorderFive", 6, 0, false, 5, 8, 8},
    {"IconPutsTheTextTwentyFurther", {}, 0, true, 0, 26, 6},
    {"IconWithBorderFive", 6, 0, true, 5, 28, 8},
};

INSTANTIATE_TEST_SUITE_P(Title, TitleLayout, ::testing::ValuesIn(kLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Title, AWideTitleIsCutShortOfTheCaptionButtonsWithAnEllipsis) {
    HostCreateArgs args;
    args.layered = 0;
    args.width = 200;
    make(args, kLongTitle);
    EXPECT_EQ(host.titleTextRect().right, 100);
    const Rect r = host.titleTextRect();
    const int lastInk = inkColumn(r.top - 3, r.bottom + 3, 0, 200, true);
    EXPECT_GT(lastInk, 80);
    EXPECT_LE(lastInk, 100 + 2);  // the halo reaches a pixel or two past the text
    // A window of 100 pixels or less has no room to keep: the title is not cut.
    HostWindow narrow;
    HostCreateArgs small;
    small.x = 400, small.y = 400, small.width = 100, small.height = 40;
    small.title = kLongTitle;
    ASSERT_TRUE(narrow.create(small));
    EXPECT_GT(narrow.titleTextRect().right, 200);
}

// ---- The icon -----------------------------------------------------------------------------------

struct IconCase {
    const char* name;
    std::optional<int> skinBorder;
    std::array<float, 4> rect;
    Rect expected;  // where the icon's pixels are
};

class TitleIcon : public Title, public ::testing::WithParamInterface<IconCase> {};

TEST_P(TitleIcon, TheIconIsDrawnScaledIntoItsPlace) {
    const IconCase& c = GetParam();
    const StateSkin skin = skinWithBorder(c.skinBorder.value_or(1));
    HostCreateArgs args;
    if (c.skinBorder) args.frameSkin = &skin;
    args.titleIcon = fixtures::solidPng(4, 4, 0xFFFF0000);
    args.titleIconRect = c.rect;
    args.showTitle = 0;
    make(args);
    const Surface& s = layer();
    const Rect& e = c.expected;
    constexpr std::uint32_t kRed = 0xFFFF0000;
    EXPECT_EQ(s.row(e.top)[e.left], kRed);
    EXPECT_EQ(s.row(e.bottom - 1)[e.right - 1], kRed);
    EXPECT_NE(s.row(e.top)[e.left - 1], kRed);
    EXPECT_NE(s.row(e.top)[e.right], kRed);
    EXPECT_NE(s.row(e.bottom)[e.left], kRed);
    EXPECT_NE(s.row(e.top - 1)[e.left], kRed);
    EXPECT_EQ(host.titleIconAlign(), 4);
}

const IconCase kIcons[] = {
    // The icon takes the real border, unlike the text.
    {"DefaultsAtBorderZero", {}, {}, {3, 3, 20, 20}},
    {"DefaultsAtBorderTwo", 3, {}, {5, 5, 22, 22}},
    {"GivenPlaceAndSize", {}, {30, 2, 8, 8}, {30, 2, 38, 10}},
    {"ZeroValuesTakeTheirDefaults", {}, {0, 10, 0, 6}, {3, 10, 20, 16}},
};

INSTANTIATE_TEST_SUITE_P(Title, TitleIcon, ::testing::ValuesIn(kIcons),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Title, TheTextIsDrawnTwentyPixelsFurtherRightEvenWhenTheIconDoesNotDecode) {
    HostCreateArgs args;
    args.layered = 0;
    make(args);
    EXPECT_EQ(host.titleIconAlign(), 0);
    const Rect r = host.titleTextRect();
    const int plainInk = inkColumn(r.top - 4, r.bottom + 6, 0, 240);
    ASSERT_GE(plainInk, 0);
    DestroyWindow(window);

    args.titleIcon = "no icon here";
    make(args);
    EXPECT_EQ(host.titleIconAlign(), 4);
    EXPECT_EQ(inkColumn(r.top - 4, r.bottom + 6, 0, 240), plainInk + 20);
}

// ---- Font ---------------------------------------------------------------------------------------

TEST_F(Title, SetFontFallsBackForMissingFacesAndSizes) {
    make({});
    const std::string fallback = isFontInstalled("微软雅黑") == 1 ? "微软雅黑" : "宋体";
    host.setFont(std::string(), 0x123456, 0, 1, 0, 0x654321, 3);
    FontSpec font = host.titleFont();
    EXPECT_EQ(font.face, fallback);
    EXPECT_EQ(font.size, 14);
    EXPECT_EQ(font.colour, 0x123456);
    EXPECT_EQ(font.style, 1);
    EXPECT_EQ(font.glow, 0);
    EXPECT_EQ(font.glowColour, 0x654321);
    EXPECT_EQ(font.glowRadius, 3);
    host.setFont(std::string("No Such Face Anywhere"));
    EXPECT_EQ(host.titleFont().face, fallback);
    // Values not given keep theirs, the face too.
    host.setFont({}, {}, 20);
    font = host.titleFont();
    EXPECT_EQ(font.face, fallback);
    EXPECT_EQ(font.size, 20);
    EXPECT_EQ(font.colour, 0x123456);
    EXPECT_EQ(host.titleTextRect().bottom, host.titleTextRect().top + 23);
}

TEST_F(Title, ANewFontIsDrawnAloneOverTheSavedBackground) {
    HostCreateArgs args;
    args.backgroundColor = 0x102030;
    make(args);
    const Rect r = host.titleTextRect();
    const int presented = headless::presentCount(window);
    host.setFont({}, 0x0000FF, {}, {}, 0, {}, {}, 1);
    EXPECT_GT(headless::presentCount(window), presented);
    bool red = false;
    const Surface& s = layer();
    for (int y = r.top - 3; y < r.bottom + 3; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            const std::uint32_t p = s.row(y)[x];
            red = red || (((p >> 16) & 0xFF) > 0xC0 && ((p >> 8) & 0xFF) < 0x40);
        }
    }
    EXPECT_TRUE(red);
    const std::vector<std::uint32_t> alone = pixels();
    host.paint();
    EXPECT_EQ(pixels(), alone);
}

// The same physical font stands behind both names, so only the place differs.
// Measured against the English name of the same face, which draws the same glyphs: the
// shift goes with the name 微软雅黑 alone.
TEST_F(Title, TheYaHeiTitleIsDrawnThreePixelsHigher) {
    if (isFontInstalled("微软雅黑") != 1 || isFontInstalled("Microsoft YaHei") != 1) GTEST_SKIP() << "fonts missing";
    make({});
    host.setFont(std::string("Microsoft YaHei"), 0xFFFFFF, 16, 0, 0);
    host.paint();
    const int other = firstInkRow();
    host.setFont(std::string("微软雅黑"));
    host.paint();
    const int yahei = firstInkRow();
    ASSERT_GE(yahei, 0);
    EXPECT_EQ(other - yahei, 3);
}

TEST_F(Title, NoTitleIsDrawnOrMeasuredWhenShowTitleIsOff) {
    HostCreateArgs args;
    args.showTitle = 0;
    make(args, kLongTitle);
    EXPECT_EQ(firstInkRow(), -1);
    const Rect r = host.titleTextRect();
    EXPECT_EQ(r.width(), 0) << "a title that never shows is not measured";
    EXPECT_EQ(r.left, 6);
    host.setFont(std::string("微软雅黑"), {}, 20);
    EXPECT_EQ(host.titleTextRect().width(), 0);
    EXPECT_EQ(firstInkRow(), -1);
}

// A glow radius of 0 (the default after creation) leaves out the blurred glow image but
// still draws the four halo strings and the text.
TEST_F(Title, TheGlowRadiusDecidesWhetherTheGlowImageIsDrawn) {
    make({});
    for (const int radius : {0, 4}) {
        SCOPED_TRACE(radius);
        host.setFont({}, {}, {}, {}, 1, {}, radius);
        RecordingRoutine hook(0, 16);
        host.setDrawHook(hook.handle, 2);
        host.paint();
        host.setDrawHook(0, 0);
        std::vector<std::intptr_t> ops;
        for (const auto& call : hook.calls) ops.push_back(call[14]);
        const auto text = static_cast<std::intptr_t>(DrawOp::DRAW_OP_STRING);
        std::vector<std::intptr_t> expected(5, text);
        if (radius > 0) expected.insert(expected.begin(), static_cast<std::intptr_t>(DrawOp::DRAW_OP_IMAGE_RECT));
        EXPECT_EQ(ops, expected);
    }
}

// ---- A new window text --------------------------------------------------------------------------

// The new text is drawn at once, and the old title's place is restored first: after a
// longer and then a shorter title the layer is what a full paint of the short one gives.
TEST_F(Title, ANewWindowTextIsDrawnOverTheRestoredBackground) {
    HostCreateArgs args;
    args.backgroundColor = 0x102030;
    make(args, "Short");
    const Rect shortRect = host.titleTextRect();
    const std::vector<std::uint32_t> before = pixels();
    const int presented = headless::presentCount(window);
    SetWindowText(window, "A considerably longer title");
    EXPECT_EQ(host.getCaptionText(), "A considerably longer title");
    EXPECT_GT(host.titleTextRect().right, shortRect.right + 40);
    EXPECT_GT(headless::presentCount(window), presented);
    EXPECT_GT(inkColumn(shortRect.top, shortRect.bottom, shortRect.right + 30, 240), 0);
    SetWindowText(window, "Short");
    EXPECT_EQ(host.titleTextRect(), shortRect);
    EXPECT_EQ(pixels(), before);
    // What the window shows is the new composition.
    const Surface* shown = GetWindowSurface(window);
    ASSERT_NE(shown, nullptr);
    const std::vector<std::uint32_t> shownAfterTitle = shown->pixels;
    host.paint(1, 1);
    EXPECT_EQ(GetWindowSurface(window)->pixels, shownAfterTitle);
    // An empty title leaves the plain background.
    SetWindowText(window, "");
    for (const std::uint32_t p : pixels()) ASSERT_EQ(p, 0xFF302010u);  // the colour 0x102030
}

TEST_F(Title, CopyToHitLayerReplacesTheComposedLayer) {
    make({});
    const Hdc source = createMemoryDibDc({0, 0, 240, 60});
    GetDCSurface(source)->fill(0xFF445566);
    host.copyToHitLayer(source);
    const Hdc composed(static_cast<std::uint32_t>(GetProp(window, prop::Fcsx_gycj)));
    ASSERT_TRUE(composed);
    EXPECT_EQ(host.hitLayerDc(), composed);
    EXPECT_EQ(GetDCSurface(composed)->row(30)[120], 0xFF445566u);
    DeleteDC(source);
}

}  // namespace
}  // namespace sonivex
