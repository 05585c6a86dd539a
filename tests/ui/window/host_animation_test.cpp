// Show and close animations: the frame tables, the flip's geometry, and the effects played
// by a host on the headless desktop, watched frame by frame through the animation observer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "platform/backend/headless/Headless.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/Surface.h"
#include "platform/win/win.h"
#include "ui/containers/TabControl.h"
#include "ui/core/HostTable.h"
#include "ui/core/UiLibrary.h"
#include "ui/core/WindowProperties.h"
#include "ui/support/HostDesktop.h"
#include "ui/support/PaintedElement.h"
#include "ui/support/TestElement.h"
#include "ui/window/HostAnimation.h"
#include "ui/window/HostWindow.h"
// After the window system's headers: the X headers define macros its names would trip on.
#include "support/XvfbSuite.h"

namespace sonivex {
namespace {

using namespace platform;
using testing::PaintedElement;
using testing::RecordingRoutine;

constexpr Rect kWindow{100, 100, 500, 400};  // 400 x 300 at (100, 100)

std::vector<int> field(const std::vector<AnimationFrame>& frames, int AnimationFrame::*member) {
    std::vector<int> out;
    for (const AnimationFrame& f : frames) out.push_back(f.*member);
    return out;
}

// ---- Frame tables ---------------------------------------------------------------------------

TEST(ShowEffectFrames, NoNumberFadesInPlaceWithGrowingSleeps) {
    const std::vector<AnimationFrame> frames = showEffectFrames(SHOW_FADE, kWindow);
    ASSERT_EQ(frames.size(), 10u);
    EXPECT_EQ(field(frames, &AnimationFrame::alpha), (std::vector<int>{25, 50, 75, 100, 125, 150, 175, 200, 225, 255}));
    EXPECT_EQ(field(frames, &AnimationFrame::sleepMs), (std::vector<int>{4, 8, 12, 16, 20, 24, 28, 32, 36, 40}));
    for (const AnimationFrame& f : frames) EXPECT_EQ((Rect{f.x, f.y, f.x + f.width, f.y + f.height}), kWindow);
}

// The first frame of each growing effect and its sleep unit; every effect ends on the
// window's own rectangle at full alpha.
struct ShowCase {
    const char* name;
    int effect;
    AnimationFrame first;
};

class ShowTable : public ::testing::TestWithParam<ShowCase> {};

TEST_P(ShowTable, FirstFrameAndFinalFrame) {
    const ShowCase& c = GetParam();
    const std::vector<AnimationFrame> frames = showEffectFrames(c.effect, kWindow);
    ASSERT_EQ(frames.size(), 10u);
    EXPECT_EQ(frames[0], c.first);
    EXPECT_EQ(frames[9], (AnimationFrame{100, 100, 400, 300, 255, c.first.sleepMs * 10}));
}

INSTANTIATE_TEST_SUITE_P(
    Effects, ShowTable,
    ::testing::Values(
        // w0 = 120, h0 = 90 centred at (240, 205); steps 28 x 21; y = 205 - 10.5 cut to 194.
        ShowCase{"ZoomFade", SHOW_ZOOM_FADE, {226, 194, 148, 111, 25, 2}},
        ShowCase{"ZoomBounce", SHOW_ZOOM_BOUNCE, {216, 187, 166, 125, 25, 5}},
        ShowCase{"GrowRight", SHOW_GROW_RIGHT, {100, 100, 40, 300, 25, 2}},
        ShowCase{"GrowLeft", SHOW_GROW_LEFT, {460, 100, 40, 300, 25, 2}},
        ShowCase{"GrowUp", SHOW_GROW_UP, {100, 370, 400, 30, 25, 2}},
        ShowCase{"GrowDown", SHOW_GROW_DOWN, {100, 100, 400, 30, 25, 2}},
        ShowCase{"OpenVertical", SHOW_OPEN_VERTICAL, {100, 235, 400, 30, 25, 2}},
        ShowCase{"OpenHorizontal", SHOW_OPEN_HORIZONTAL, {280, 100, 40, 300, 25, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShowEffectFrames, TheBounceOvershootsThenSettles) {
    const std::vector<AnimationFrame> frames = showEffectFrames(SHOW_ZOOM_BOUNCE, kWindow);
    ASSERT_EQ(frames.size(), 10u);
    EXPECT_EQ(frames[5].width, 399);
    EXPECT_EQ(frames[5].height, 299);
    for (int k = 6; k <= 8; ++k) {
        EXPECT_EQ(frames[k].width, frames[k - 1].width - 6) << k;
        EXPECT_EQ(frames[k].height, frames[k - 1].height - 6) << k;
        EXPECT_EQ(frames[k].x, frames[k - 1].x + 3) << k;
    }
    EXPECT_EQ(showTargetMargin(SHOW_ZOOM_BOUNCE), 24);
    EXPECT_EQ(showTargetMargin(SHOW_FADE), 0);
}

TEST(ShowEffectFrames, TheFlipAndUnknownNumbersHaveNoTable) {
    for (int effect : {0, int{SHOW_FLIP}, 11, -1}) EXPECT_TRUE(showEffectFrames(effect, kWindow).empty()) << effect;
    for (int effect : {0, int{CLOSE_FLIP}, 12, -3}) EXPECT_TRUE(closeEffectFrames(effect, kWindow).empty()) << effect;
}

TEST(CloseEffectFrames, TheFadeSlowsToOneMillisecondAndEndsTransparent) {
    const std::vector<AnimationFrame> frames = closeEffectFrames(CLOSE_FADE, kWindow);
    EXPECT_EQ(field(frames, &AnimationFrame::sleepMs), (std::vector<int>{77, 71, 62, 50, 35, 17, 1, 1, 1, 1}));
    EXPECT_EQ(field(frames, &AnimationFrame::alpha), (std::vector<int>{230, 205, 180, 155, 130, 105, 80, 55, 30, 0}));
    // A first delay replaces the 80.
    EXPECT_EQ(closeEffectFrames(CLOSE_FADE, kWindow, 40)[0].sleepMs, 37);
}

TEST(CloseEffectFrames, ThePulseShrinksFiveTimesAndGrowsBack) {
    const std::vector<AnimationFrame> frames = closeEffectFrames(CLOSE_PULSE, kWindow);
    std::vector<int> widths = field(frames, &AnimationFrame::width), heights = field(frames, &AnimationFrame::height);
    EXPECT_EQ(widths, (std::vector<int>{392, 384, 376, 368, 360, 368, 376, 384, 392, 400}));
    EXPECT_EQ(heights, (std::vector<int>{294, 288, 282, 276, 270, 276, 282, 288, 294, 300}));
    EXPECT_EQ(frames[4].x, 120);
    EXPECT_EQ(frames[4].y, 115);
    EXPECT_EQ(field(frames, &AnimationFrame::sleepMs), (std::vector<int>{28, 26, 24, 22, 20, 18, 16, 14, 12, 10}));
}

// First frame and draw of the collapsing effects; all fade 230 .. 5 and sleep 20 - k.
struct CloseCase {
    const char* name;
    int effect;
    AnimationFrame first;
};

class CloseTable : public ::testing::TestWithParam<CloseCase> {};

TEST_P(CloseTable, FirstFrameAlphasAndSleeps) {
    const CloseCase& c = GetParam();
    const std::vector<AnimationFrame> frames = closeEffectFrames(c.effect, kWindow);
    ASSERT_EQ(frames.size(), 10u);
    EXPECT_EQ(frames[0], c.first);
    EXPECT_EQ(frames[9].alpha, 5);
    EXPECT_EQ(frames[9].sleepMs, 10);
    // Ten equal steps take the collapsing side to nothing.
    EXPECT_TRUE(frames[9].width == 0 || frames[9].height == 0);
}

INSTANTIATE_TEST_SUITE_P(
    Effects, CloseTable,
    ::testing::Values(CloseCase{"Shrink", CLOSE_SHRINK, {120, 115, 360, 270, 230, 19}},
                      CloseCase{"Middle", CLOSE_COLLAPSE_MIDDLE, {100, 115, 400, 270, 230, 19, FrameDraw::Blend}},
                      CloseCase{"Up", CLOSE_COLLAPSE_UP, {100, 100, 400, 270, 230, 19}},
                      CloseCase{"Down", CLOSE_COLLAPSE_DOWN, {100, 130, 400, 270, 230, 19}},
                      CloseCase{"Left", CLOSE_COLLAPSE_LEFT, {100, 100, 360, 300, 230, 19}},
                      CloseCase{"Right", CLOSE_COLLAPSE_RIGHT, {140, 100, 360, 300, 230, 19}},
                      CloseCase{"Centre", CLOSE_COLLAPSE_CENTRE, {120, 100, 360, 300, 230, 19}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CloseEffectFrames, SwitchOffEndsAsANarrowingWhiteLine) {
    const std::vector<AnimationFrame> frames = closeEffectFrames(CLOSE_SWITCH_OFF, kWindow);
    ASSERT_EQ(frames.size(), 10u);
    EXPECT_EQ(frames[6].height, 90);
    EXPECT_EQ(frames[6].whiteAlpha, 0);
    // Frame 8: h 60 less a third; frame 9: 40 - 30 = 10 less a third, cut.
    EXPECT_EQ(frames[7].height, 40);
    EXPECT_EQ(frames[8].height, 6);
    EXPECT_LT(frames[9].height, 0);
    EXPECT_EQ(field(frames, &AnimationFrame::whiteAlpha), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 50, 30, 10}));
    EXPECT_EQ(field(frames, &AnimationFrame::lineWidth), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 400, 200, 133}));
    EXPECT_EQ(field(frames, &AnimationFrame::alpha),
              (std::vector<int>{230, 205, 180, 155, 130, 105, 80, 255, 255, 255}));
    EXPECT_EQ(field(frames, &AnimationFrame::sleepMs), (std::vector<int>{19, 18, 17, 16, 15, 14, 13, 42, 41, 40}));
}

// Frames are presented in the window's own rectangle. Cutting to whole pixels after every
// step can push a frame past an edge, by less than a pixel a frame; that sliver is cut off.
TEST(EffectFrames, FramesStayWithinAPixelAFrameOfTheWindow) {
    for (const Rect window : {kWindow, Rect{-7, 3, 398, 224}, Rect{0, 0, 33, 31}}) {
        for (int effect = 1; effect <= 11; ++effect) {
            std::vector<AnimationFrame> frames = showEffectFrames(effect, window);
            const std::vector<AnimationFrame> closing = closeEffectFrames(effect, window);
            frames.insert(frames.end(), closing.begin(), closing.end());
            int worst = 0;
            for (const AnimationFrame& f : frames) {
                const int right = f.x + std::max(f.width, 0), bottom = f.y + std::max(f.height, 0);
                worst = std::max({worst, window.left - f.x, window.top - f.y, right - window.right,
                                  bottom - window.bottom});
            }
            EXPECT_LE(worst, 10) << effect;
        }
    }
}

// ---- The flip's geometry ------------------------------------------------------------------

TEST(FlipGeometry, AnglesTurnPastNinetyByAHalfTurn) {
    EXPECT_EQ(flipAngle(1, false), 9);
    EXPECT_EQ(flipAngle(10, false), 90);
    EXPECT_EQ(flipAngle(11, false), 279);
    EXPECT_EQ(flipAngle(20, false), 360);
    EXPECT_EQ(flipAngle(1, true), 351);
    EXPECT_EQ(flipAngle(10, true), 90);
    EXPECT_EQ(flipAngle(20, true), 0);
}

TEST(FlipGeometry, ProjectionTurnsAndShrinksWithDistance) {
    // No turn, and a full turn of the rounded pi, leave the point where it is.
    EXPECT_EQ(projectPoint3d({-40, 30, 0}, 0, 0, 300), (Point{-40, 30}));
    EXPECT_EQ(projectPoint3d({-40, 30, 0}, 360 * 3.141592 / 180, 0, 300), (Point{-40, 30}));
    // A quarter turn puts the edge on the axis; a far edge looks smaller, a near one larger.
    EXPECT_EQ(projectPoint3d({100, 50, 0}, 3.141592 / 2, 0, 300).x, 0);
    const Point far = projectPoint3d({100, 50, 0}, 3.141592 / 4, 0, 300);
    const Point nearPt = projectPoint3d({-100, 50, 0}, 3.141592 / 4, 0, 300);
    EXPECT_LT(far.y, 50);
    EXPECT_GT(nearPt.y, 50);
    // Behind the viewer (s below zero) the point is (0, 0).
    EXPECT_EQ(projectPoint3d({400, 10, 0}, 3.141592 * 1.5, 0, 100), (Point{0, 0}));
}

struct LineCase {
    const char* name;
    Point from, to;
    std::vector<Point> points;
};

TEST(FlipGeometry, LinesKeepThePointsWhereTheShorterAxisMoves) {
    const LineCase cases[] = {
        {"flat", {0, 5}, {6, 5}, {{0, 5}, {6, 5}}},
        {"diagonal", {0, 0}, {3, 3}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {3, 3}}},
        {"shallow", {0, 0}, {8, 2}, {{0, 0}, {2, 1}, {6, 2}, {8, 2}}},
        {"steep upward left", {4, 8}, {3, 0}, {{4, 8}, {3, 4}, {3, 0}}},
        {"a point", {2, 2}, {2, 2}, {{2, 2}, {2, 2}}},
    };
    for (const LineCase& c : cases) {
        std::vector<Point> points{{99, 99}};
        rasterizeLine(c.from.x, c.from.y, c.to.x, c.to.y, points);
        EXPECT_EQ(points, c.points) << c.name;
    }
}

TEST(FlipGeometry, BlendFunctionsTakeTheLowByte) {
    EXPECT_EQ(makeBlendFunction().SourceConstantAlpha, 255);
    EXPECT_EQ(makeBlendFunction(435).SourceConstantAlpha, 179);
    EXPECT_EQ(makeBlendFunction(84).AlphaFormat, AC_SRC_ALPHA);
}

// ---- Effects played by a host ---------------------------------------------------------------

struct Recorded {
    AnimationFrame frame;
    Rect windowRect;
    std::uint64_t at;
    std::uint32_t centre;  // the window's presented pixels at its centre and at (2, 2)
    std::uint32_t corner;
};

class HostAnimation : public testing::HostDesktop {
protected:
    void SetUp() override {
        HostDesktop::SetUp();
        setAnimationObserver([this](Hwnd window, const AnimationFrame& frame) {
            Rect r;
            GetWindowRect(window, &r);
            const Surface* shown = GetWindowSurface(window);
            recorded.push_back({frame, r, clock_->nowMs(), shown ? shown->at(r.width() / 2, r.height() / 2) : 0,
                                shown ? shown->at(2, 2) : 0});
        });
    }
    void TearDown() override {
        setAnimationObserver({});
        HostDesktop::TearDown();
    }
    // A 400 x 300 host at (100, 100) with a blue background and a red element, shown and painted.
    Hwnd makeHost(HostWindow& host, int showEffect, int closeEffect = 0, int layered = 1,
                  std::int32_t background = 0xFF0000) {
        HostCreateArgs args;
        args.x = 100, args.y = 100, args.width = 400, args.height = 300;
        args.backgroundColor = background;
        args.showEffect = showEffect;
        args.closeEffect = closeEffect;
        args.layered = layered;
        const Hwnd w = host.create(args);
        if (w) {
            elements.push_back(std::make_unique<PaintedElement>(0xFFFF0000u));
            elements.back()->create(w, 0, {150, 100, 250, 200});
        }
        pump();
        return w;
    }
    // The frames reached the presenter as listed, all in the window's place, with the
    // listed sleep on the clock after each.
    void expectPlayed(const std::vector<AnimationFrame>& expected, int effect) {
        EXPECT_EQ(frames(), expected) << "effect " << effect;
        for (std::size_t i = 0; i < recorded.size() && i < expected.size(); ++i) {
            EXPECT_EQ(recorded[i].windowRect, kWindow) << "effect " << effect << " frame " << i;
            const std::uint64_t next = i + 1 < recorded.size() ? recorded[i + 1].at : clock_->nowMs();
            EXPECT_EQ(next - recorded[i].at, static_cast<std::uint64_t>(expected[i].sleepMs))
                << "effect " << effect << " frame " << i;
        }
    }
    std::vector<AnimationFrame> frames() const {
        std::vector<AnimationFrame> out;
        for (const Recorded& r : recorded) out.push_back(r.frame);
        return out;
    }

    std::vector<Recorded> recorded;
    std::vector<std::unique_ptr<PaintedElement>> elements;
};

TEST_F(HostAnimation, TheFirstShowPlaysItsEffectOnceInTheWindowsOwnRectangle) {
    HostWindow host;
    const Hwnd w = makeHost(host, SHOW_ZOOM_FADE);
    ASSERT_TRUE(w);
    expectPlayed(showEffectFrames(SHOW_ZOOM_FADE, kWindow), SHOW_ZOOM_FADE);
    EXPECT_EQ(GetProp(w, prop::Ck_Txyzr), 1);
    EXPECT_EQ(GetProp(w, prop::Fc_Ckscxswc), 1);
    // Frame 1 shows the red element over the window's centre at alpha 25.
    EXPECT_EQ(recorded[0].centre, 0x19190000u);
    EXPECT_EQ(recorded[9].centre, 0xFFFF0000u);
    // Hiding and showing again does not play it again.
    ShowWindow(w, SW_HIDE);
    ShowWindow(w, SW_SHOW);
    pump();
    EXPECT_EQ(recorded.size(), 10u);
}

// A hotkey press that comes during a show effect ends it: no more pauses, and the last
// frame next, so that the press is answered as soon as the window is shown whole.
TEST_F(HostAnimation, AHotkeyPressEndsAShowEffectOnItsLastFrame) {
    HostWindow host;
    HostCreateArgs args;
    args.x = 100, args.y = 100, args.width = 400, args.height = 300;
    args.backgroundColor = 0xFF0000;
    args.showEffect = SHOW_FADE;
    args.layered = 1;
    args.visible = 0;
    const Hwnd w = host.create(args);
    ASSERT_TRUE(w);
    const int hotkey = RegisterHotkey(w, HOTKEY_CTRL, 'K');
    ASSERT_NE(hotkey, 0);
    setAnimationObserver([this](Hwnd, const AnimationFrame& frame) {
        recorded.push_back({frame, {}, clock_->nowMs(), 0, 0});
        if (recorded.size() == 3) headless::pressHotkey(HOTKEY_CTRL, 'K');
    });
    ShowWindow(w, SW_SHOW);
    pump();
    const std::vector<AnimationFrame> table = showEffectFrames(SHOW_FADE, kWindow);
    EXPECT_EQ(frames(), (std::vector<AnimationFrame>{table[0], table[1], table[2], table[9]}));
    ASSERT_EQ(recorded.size(), 4u);
    EXPECT_EQ(recorded[3].at, recorded[2].at) << "no pause after the press";
    UnregisterHotkey(w, hotkey);
}

TEST_F(HostAnimation, EveryShowEffectPlaysItsTableOnTheClock) {
    for (int effect = 1; effect <= 9; ++effect) {
        HostWindow host;
        recorded.clear();
        const Hwnd w = makeHost(host, effect);
        expectPlayed(showEffectFrames(effect, kWindow), effect);
        DestroyWindow(w);
    }
}

// Each frame's alpha rounds every channel as a layered present at that alpha would.
TEST_F(HostAnimation, FrameAlphasRoundLikeALayeredPresent) {
    HostWindow host;
    makeHost(host, SHOW_FADE, 0, 1, 0x5080B0);
    ASSERT_EQ(recorded.size(), 10u);
    for (const Recorded& r : recorded) {
        const std::uint32_t a = static_cast<std::uint32_t>(r.frame.alpha);
        std::uint32_t expected = 0;
        for (std::uint32_t channel : {0xFFu, 0xB0u, 0x80u, 0x50u}) expected = expected << 8 | (channel * a + 127) / 255;
        EXPECT_EQ(r.corner, expected) << r.frame.alpha;
    }
}

// Every fade frame is the whole window's picture (the last frame) at the frame's alpha,
// every channel of every pixel rounded to nearest, over a half-transparent element too.
TEST_F(HostAnimation, EveryFadeFrameIsTheWholePictureAtItsAlpha) {
    for (const int layered : {1, 0}) {
        std::vector<std::vector<std::uint32_t>> shown;
        setAnimationObserver([&](Hwnd window, const AnimationFrame&) { shown.push_back(GetWindowSurface(window)->pixels); });
        HostWindow host;
        PaintedElement veil(0x80402010u);
        HostCreateArgs args;
        args.x = 100, args.y = 100, args.width = 400, args.height = 300;
        args.backgroundColor = 0x5080B0;
        args.showEffect = SHOW_FADE;
        args.layered = layered;
        args.visible = 0;
        const Hwnd w = host.create(args);
        ASSERT_TRUE(w);
        veil.create(w, 0, {10, 10, 390, 60});
        ShowWindow(w, SW_SHOW);
        pump();
        const std::vector<AnimationFrame> table = showEffectFrames(SHOW_FADE, kWindow);
        ASSERT_EQ(shown.size(), table.size()) << "layered " << layered;
        const std::vector<std::uint32_t>& whole = shown.back();
        EXPECT_NE(whole[20 * 400 + 20], whole[250 * 400 + 20]) << "the veil shows over the background";
        for (std::size_t i = 0; i < table.size(); ++i) {
            const double a = table[i].alpha;
            std::size_t wrong = 0;
            for (std::size_t p = 0; p < whole.size(); ++p) {
                std::uint32_t expected = 0;
                for (int shift = 24; shift >= 0; shift -= 8) {
                    const double channel = (whole[p] >> shift) & 0xFF;
                    expected |= static_cast<std::uint32_t>(std::lround(channel * a / 255)) << shift;
                }
                wrong += shown[i][p] != expected ? 1 : 0;
            }
            EXPECT_EQ(wrong, 0u) << "layered " << layered << " frame " << i;
        }
        setAnimationObserver({});
        DestroyWindow(w);
    }
}

TEST_F(HostAnimation, NoShowEffectPresentsAtOnce) {
    HostWindow host;
    const Hwnd w = makeHost(host, 0);
    EXPECT_TRUE(recorded.empty());
    EXPECT_EQ(GetProp(w, prop::Ck_Txyzr), 0);
    EXPECT_EQ(GetWindowSurface(w)->at(200, 150), 0xFFFF0000u);
}

// The first show's paint draws the background and each element once, also when an element
// asks its host for a redraw from its own paint (a tab control shows its current page from
// its first paint): the redraw is that paint. The show itself leaves the background to it.
TEST_F(HostAnimation, TheFirstShowPaintsEachElementOnceThoughATabControlAsksForARedraw) {
    initUiLibrary();
    for (const int effect : {static_cast<int>(SHOW_FADE), 0}) {
        for (const int layered : {1, 0}) {
            HostWindow host;
            HostCreateArgs args;
            args.x = 100, args.y = 100, args.width = 400, args.height = 300;
            args.backgroundColor = 0xFF0000;  // blue
            args.showEffect = effect;
            args.layered = layered;
            args.visible = 0;
            const Hwnd w = host.create(args);
            ASSERT_TRUE(w);
            PaintedElement before(0xFFFF0000u), onPage(0xFF00FF00u);
            before.create(w, 0, {10, 10, 60, 60});
            TabControlElement tabs;
            TabControlCreateArgs tabArgs;
            tabArgs.host = w, tabArgs.left = 100, tabArgs.top = 20, tabArgs.width = 250, tabArgs.height = 200;
            ASSERT_GT(tabs.create(tabArgs), 0);
            onPage.create(w, 0, {120, 80, 200, 160});
            ASSERT_EQ(tabs.bindWindow(1, onPage.getIndex()), 1);
            RecordingRoutine backgroundHook(0, 16);
            host.setDrawHook(backgroundHook.handle, 0);
            pump();
            backgroundHook.calls.clear();
            const int paintedBefore = before.paintCount, pagePaintedBefore = onPage.paintCount;
            recorded.clear();
            ShowWindow(w, SW_SHOW);
            pump();
            const std::string which = "effect " + std::to_string(effect) + " layered " + std::to_string(layered);
            EXPECT_EQ(before.paintCount - paintedBefore, 1) << which;
            EXPECT_EQ(onPage.paintCount - pagePaintedBefore, 1) << which;
            EXPECT_EQ(std::count_if(backgroundHook.calls.begin(), backgroundHook.calls.end(),
                                    [w](const auto& call) { return call[1] == w.raw(); }),
                      1)
                << which << ": the background";
            EXPECT_EQ(recorded.size(), effect ? 10u : 0u) << which;
            if (effect) {
                EXPECT_EQ(recorded[0].corner, 0x19000019u) << which << ": the first frame is the board at alpha 25";
            }
            const Surface* shown = GetWindowSurface(w);
            ASSERT_TRUE(shown) << which;
            EXPECT_EQ(shown->at(30, 30), 0xFFFF0000u) << which;
            EXPECT_EQ(shown->at(150, 110), 0xFF00FF00u) << which;
            DestroyWindow(w);
        }
    }
    freeUiLibrary();
}

// The state a host is left in after each show effect, layered or not, is the state it has
// after a first paint without one.
TEST_F(HostAnimation, AfterAShowEffectTheWindowIsAsWithoutOne) {
    struct State {
        Rect windowRect, hostRect;
        DWORD exStyle;
        int layerWidth, layerHeight, repaintPending, transparentAtCorner;
        std::vector<std::uint32_t> shown, composed;
        Rect element;
        bool operator==(const State&) const = default;
    };
    auto stateOf = [](HostWindow& host, Hwnd w) {
        Rect r;
        GetWindowRect(w, &r);
        const Surface* composed = GetDCSurface(Hdc(static_cast<std::uint32_t>(GetProp(w, prop::Fcsx_gycj))));
        return State{r,
                     host.getHostRect(),
                     static_cast<DWORD>(GetWindowLong(w, GWL_EXSTYLE)),
                     host.layerWidth(),
                     host.layerHeight(),
                     host.repaintPending(),
                     host.isTransparentAt(0, 0),
                     GetWindowSurface(w)->pixels,
                     composed ? composed->pixels : std::vector<std::uint32_t>{},
                     host.getElementRect(1)};
    };
    for (int layered : {1, 0}) {
        HostWindow plain;
        const Hwnd p = makeHost(plain, 0, 0, layered);
        const State without = stateOf(plain, p);
        DestroyWindow(p);
        for (int effect = 1; effect <= 10; ++effect) {
            HostWindow host;
            const Hwnd w = makeHost(host, effect, 0, layered);
            EXPECT_TRUE(stateOf(host, w) == without) << "effect " << effect << " layered " << layered;
            DestroyWindow(w);
        }
    }
}

TEST_F(HostAnimation, TheFlipRunsTwentyFramesOnlyOnAFrameHost) {
    HostWindow host;
    const Hwnd w = makeHost(host, 0);
    recorded.clear();
    host.playShowAnimation(SHOW_FLIP);
    ASSERT_EQ(recorded.size(), 20u);
    std::vector<int> sleeps = field(frames(), &AnimationFrame::sleepMs);
    std::vector<int> expected(20);
    std::iota(expected.begin(), expected.end(), 1);
    EXPECT_EQ(sleeps, expected);
    // Half way the card stands on its edge: almost nothing shows at the sides.
    EXPECT_EQ(recorded[0].windowRect, kWindow);
    EXPECT_EQ(recorded[19].centre >> 24, 179u);  // slices blended at the low byte of 360 + 75
    recorded.clear();
    SetProp(w, prop::CK_Fcck, 0);
    host.playShowAnimation(SHOW_FLIP);
    EXPECT_TRUE(recorded.empty());
}

TEST_F(HostAnimation, CloseEffectsPlayTheirTableWhenTheHandlerAgrees) {
    for (int layered : {1, 0}) {
        for (int effect = 1; effect <= 11; ++effect) {
            HostWindow host;
            const Hwnd w = makeHost(host, 0, effect, layered);
            recorded.clear();
            host.close();
            pump();
            EXPECT_FALSE(IsWindow(w)) << effect;
            if (effect == CLOSE_FLIP) {
                ASSERT_EQ(recorded.size(), 20u);
                EXPECT_EQ(recorded[0].frame.sleepMs, 20);
                EXPECT_EQ(recorded[19].frame.sleepMs, 1);
                continue;
            }
            std::vector<AnimationFrame> expected = closeEffectFrames(effect, kWindow);
            for (AnimationFrame& f : expected) f.width = std::max(f.width, 0), f.height = std::max(f.height, 0);
            expectPlayed(expected, effect);
            // Each frame reaches the screen, the plain window's too.
            EXPECT_EQ(recorded[0].centre >> 24, 230u) << effect << " layered " << layered;
        }
    }
}

// Switching off veils the shrinking picture in white and draws the bright line across it.
TEST_F(HostAnimation, SwitchOffDrawsTheLineOverAWhiteVeil) {
    initUiLibrary();
    HostWindow host;
    makeHost(host, 0, CLOSE_SWITCH_OFF);
    std::vector<std::uint32_t> eighth;
    AnimationFrame frame;
    setAnimationObserver([&](Hwnd window, const AnimationFrame& f) {
        if (f.whiteAlpha == 50) eighth = GetWindowSurface(window)->pixels, frame = f;
    });
    host.close();
    pump();
    ASSERT_EQ(eighth.size(), 400u * 300u);
    const int top = frame.y - 100;
    auto at = [&](int x, int y) { return eighth[static_cast<std::size_t>(y * 400 + x)]; };
    // Above the frame nothing; its first row is the veil (white at 50); the line's middle
    // row, at half the frame's height, is brighter.
    EXPECT_EQ(at(200, top - 1), 0u);
    EXPECT_EQ(at(200, top), 0x32323232u);
    EXPECT_GT(at(200, top + frame.height / 2 + 3) >> 24, 0x80u);
    freeUiLibrary();
}

TEST_F(HostAnimation, TheCloseFadeEndsFullyTransparent) {
    HostWindow host;
    makeHost(host, 0, CLOSE_FADE);
    recorded.clear();
    host.close();
    pump();
    ASSERT_EQ(recorded.size(), 10u);
    EXPECT_EQ(recorded[0].centre, 0xE6E60000u);  // red at 230
    EXPECT_EQ(recorded[9].centre, 0u);
}

TEST_F(HostAnimation, AClosingHandlerKeepsTheWindowUnlessItAnswersOne) {
    for (std::intptr_t answer : {0, 2, -1, 1}) {
        HostWindow host;
        const Hwnd w = makeHost(host, 0, CLOSE_SHRINK);
        RecordingRoutine handler(answer, 1);
        host.setClosingHandler(handler.handle);
        recorded.clear();
        host.close();
        pump();
        ASSERT_EQ(handler.calls.size(), 1u) << answer;
        EXPECT_EQ(handler.calls[0], (std::vector<std::intptr_t>{w.raw()}));
        EXPECT_EQ(IsWindow(w) != 0, answer != 1) << answer;
        EXPECT_EQ(recorded.size(), answer == 1 ? 10u : 0u) << answer;
        if (IsWindow(w)) DestroyWindow(w);
    }
}

// A window that is no frame host closes on the picture it showed last; a frame host draws
// itself afresh.
TEST_F(HostAnimation, ANonFrameWindowClosesOnWhatItShows) {
    struct Case {
        int frameHost;
        std::uint32_t corner;  // frame 1 at (5, 5): alpha 230 over green shown or blue rendered
    };
    for (const Case c : {Case{0, 0xE600E600u}, Case{1, 0xE60000E6u}}) {
        HostWindow host;
        const Hwnd w = makeHost(host, 0, CLOSE_COLLAPSE_UP);
        SetProp(w, prop::CK_Fcck, c.frameHost);
        const Hdc green = CreateCompatibleDC(Hdc());
        SelectObject(green, CreateCompatibleBitmap(Hdc(), 400, 300));
        const Hbrush brush = CreateSolidBrush(ColorRef(0x00FF00));
        const Rect all{0, 0, 400, 300};
        FillRect(green, &all, brush);
        DeleteObject(brush);
        UpdateLayeredWindow(w, Hdc(), nullptr, nullptr, green, nullptr, ColorRef(0), nullptr, ULW_ALPHA);
        DeleteDC(green);
        std::vector<std::uint32_t> firstFrame;
        setAnimationObserver([&](Hwnd window, const AnimationFrame&) {
            if (firstFrame.empty()) firstFrame = GetWindowSurface(window)->pixels;
        });
        host.close();
        pump();
        ASSERT_EQ(firstFrame.size(), 400u * 300u);
        EXPECT_EQ(firstFrame[5 * 400 + 5], c.corner) << c.frameHost;
    }
}

// ---- On the X11 back end ----------------------------------------------------------------------

class HostAnimationX11 : public sxtest::XvfbSuite {
protected:
    void SetUp() override {
        startX11();
        if (!x11Ready()) return;
        initModuleGlobals();
        setAnimationObserver([this](Hwnd w, const AnimationFrame&) {
            Rect r;
            GetWindowRect(w, &r);
            frameRects.push_back(r);
        });
    }
    void TearDown() override {
        setAnimationObserver({});
        if (IsWindow(window)) DestroyWindow(window);
        freeModuleGlobals();
        stopX11();
    }
    Hwnd window;
    std::vector<Rect> frameRects;
};

// The show effect plays in the window's place and ends on its whole picture, on a layered
// host and on a plain one that borrows the layered style for it; the close effect plays
// before the window goes.
TEST_F(HostAnimationX11, TheShowEffectEndsOnTheWholeWindowInItsPlace) {
    if (!x11Ready()) return;
    constexpr Rect kPlace{100, 80, 420, 280};
    for (int layered : {1, 0}) {
        frameRects.clear();
        HostWindow host;
        HostCreateArgs args;
        args.x = kPlace.left, args.y = kPlace.top, args.width = kPlace.width(), args.height = kPlace.height();
        args.backgroundColor = 0x402010;
        args.topmost = 1;
        args.layered = layered;
        args.showEffect = SHOW_GROW_RIGHT;
        args.closeEffect = CLOSE_COLLAPSE_UP;
        window = host.create(args);
        ASSERT_TRUE(window);
        PaintedElement red(0xFFE02020);
        ASSERT_EQ(red.create(window, 0, {20, 40, 140, 160}), 1);
        std::vector<std::uint32_t> shot;
        const bool shown = pumpUntil([&] {
            shot = screenPixels(kPlace.left, kPlace.top, kPlace.width(), kPlace.height());
            return frameRects.size() >= 10 && !shot.empty() && shot[100 * 320 + 80] == 0xE02020 &&
                   shot[5 * 320 + 5] == 0x102040;
        });
        if (!shot.empty()) {
            savePixels(shot, kPlace.width(), kPlace.height(),
                       layered ? "host_animation_x11_layered.png" : "host_animation_x11_plain.png");
        }
        ASSERT_TRUE(shown) << "the show effect did not end on the window's picture, layered " << layered;
        ASSERT_EQ(frameRects.size(), 10u);
        for (const Rect& r : frameRects) EXPECT_EQ(r, kPlace);
        host.close();
        EXPECT_TRUE(pumpUntil([&] { return !IsWindow(window); }));
        EXPECT_EQ(frameRects.size(), 20u);
    }
}

}  // namespace
}  // namespace sonivex
