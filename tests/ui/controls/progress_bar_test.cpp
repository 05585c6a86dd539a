// Progress bar: the fill width and caption rules (guarded for a maximum of 0 or less),
// position and maximum changes with their handler, the glow sweep on the virtual clock,
// hiding and showing, and what the box draws.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backend/headless/Headless.h"
#include "platform/win/messages.h"
#include "ui/controls/ProgressBar.h"
#include "ui/controls/control_scene.h"
#include "ui/controls/face_recorder.h"
#include "ui/controls/window_timers.h"
#include "ui/draw/draw_test_support.h"

namespace sonivex::testing {
namespace {

using namespace platform;

TEST(ProgressRules, FillWidthRoundsHalvesAwayFromZero) {
    const struct {
        int position, maximum, width, fill;
    } cases[] = {{50, 100, 180, 90}, {1, 100, 180, 2},  {150, 100, 180, 270}, {1, 100, 250, 3},
                 {3, 7, 5, 2},       {50, 0, 180, 0},   {50, -5, 180, 0},     {0, 100, 180, 0},
                 {-10, 100, 180, -18}, {1, 1000, 300, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(progressFillWidth(c.position, c.maximum, c.width), c.fill)
            << c.position << "/" << c.maximum << " over " << c.width;
    }
}

TEST(ProgressRules, CaptionPutsThePercentInPlaceOfEveryDollar) {
    const struct {
        const char* format;
        int position, maximum;
        const char* caption;
    } cases[] = {{"$%", 57, 100, "57%"},     {"", 57, 100, "57%"},         {"[$] of $!", 1, 3, "[33] of 33!"},
                 {"done", 5, 10, "done"},    {"$%", 5, 0, "0%"},           {"$%", 1, 200, "1%"},
                 {"$%", 150, 100, "150%"}};
    for (const auto& c : cases) EXPECT_EQ(progressCaption(c.format, c.position, c.maximum), c.caption) << c.format;
}

class ProgressBarTest : public ControlScene {
protected:
    void make(ProgressBarCreateArgs args = {}) {
        ASSERT_GT(bar.create(onHost(args)), 0);
        bar.setChangeHandler(changed.handle);
    }
    ProgressBarElement bar;
    RecordingRoutine changed;
};

TEST_F(ProgressBarTest, PositionAndMaximumChanges) {
    make();
    bar.setPosition(0);  // the current value: nothing
    EXPECT_TRUE(changed.calls.empty());
    bar.setPosition(140);
    bar.setPosition(-4);
    EXPECT_EQ(thirdValues(changed), (std::vector<std::intptr_t>{140, -4}));
    EXPECT_EQ(changed.calls[0][0], window.raw());
    EXPECT_EQ(changed.calls[0][1], bar.getIndex());
    bar.setPosition(80);
    EXPECT_EQ(bar.setMaximum(60), 60);
    EXPECT_EQ(bar.setPosition(), 60);  // moved down without a report
    EXPECT_EQ(changed.calls.size(), 3u);
}

TEST_F(ProgressBarTest, GlowSweepsSeventyNineTicksOverThreeHundredPixelsEveryCycle) {
    make({.width = 300, .position = 100, .glowMode = 1});
    ASSERT_EQ(bar.glowWidth(), 90);
    ASSERT_NE(bar.cycleTimer(), 0);
    // The glow's draws as the element's draw hook sees them: their left edges.
    RecordingHook hook;
    std::vector<int> painted;
    hook.inspect = [&](const DrawHookArgs& args) {
        if (static_cast<DrawOp>(args[HOOK_OPCODE]) == DrawOp::DRAW_OP_IMAGE_SCALED) {
            painted.push_back(static_cast<int>(reinterpret_cast<const QuadF*>(args[4])->at(0)));
        }
    };
    bar.setDrawHook(hook.routine(), 1);
    tick(GLOW_CYCLE_MS - 1);
    EXPECT_EQ(bar.sweepTimer(), 0);
    painted.clear();  // the host's own paints of the element so far
    tick(1 + 79 * GLOW_SWEEP_MS);
    ASSERT_EQ(painted.size(), 79u);
    EXPECT_EQ(painted.front(), -90);
    EXPECT_EQ(painted[1], -85);
    EXPECT_EQ(painted.back(), 300);
    EXPECT_EQ(bar.sweepTimer(), 0);
    EXPECT_EQ(bar.glowOffset(), 305);
    tick(GLOW_CYCLE_MS - 79 * GLOW_SWEEP_MS);
    EXPECT_NE(bar.sweepTimer(), 0);  // the next cycle tick starts the next sweep
    EXPECT_EQ(bar.glowOffset(), -90);
}

TEST_F(ProgressBarTest, HidingStopsTheTimersAndShowingTwiceRunsOneCycle) {
    const std::size_t before = liveTimers();
    make({.position = 50, .glowMode = 2});
    EXPECT_EQ(liveTimers(), before + 1);
    tick(GLOW_CYCLE_MS + 100);
    EXPECT_NE(bar.sweepTimer(), 0);
    EXPECT_EQ(liveTimers(), before + 2);
    bar.visible(0);
    EXPECT_EQ(liveTimers(), before);
    EXPECT_EQ(bar.glowOffset(), -bar.glowWidth());
    send(bar, WM_SHOWWINDOW, 1);
    send(bar, WM_SHOWWINDOW, 1);
    EXPECT_EQ(liveTimers(), before + 1);
    bar.destroyElement();
    EXPECT_EQ(liveTimers(), before);
}

// A sound's progress is set a hundred times a second; the screen hears of it only when
// the bar would look different.
TEST_F(ProgressBarTest, PresentsOnlyWhenWhatItShowsChanges) {
    make({.width = 180, .maximum = 1000});
    pump();
    const int start = headless::presentCount(window);
    const auto presentedSince = [&] { return headless::presentCount(window) - start; };
    bar.setMaximum(1000);
    bar.setPosition(2);  // 0.36 of a pixel: still no fill
    EXPECT_EQ(presentedSince(), 0);
    EXPECT_EQ(thirdValues(changed), (std::vector<std::intptr_t>{2})) << "the handler hears of every new position";
    bar.setPosition(10);
    EXPECT_EQ(presentedSince(), 1) << "the fill grew to 2 pixels";
    bar.setPosition(11);
    bar.setMaximum(1000);
    EXPECT_EQ(presentedSince(), 1);
    bar.setMaximum(10);  // the position is clamped to it: the bar fills
    EXPECT_EQ(presentedSince(), 2);
    bar.setAppearance({.barColor = ColorRef(0x0000FF)});
    bar.setMaximum(10);
    EXPECT_EQ(presentedSince(), 3) << "a new colour shows at the next set";
    bar.setAppearance({.showText = 1});
    bar.setMaximum(10);
    EXPECT_EQ(presentedSince(), 4) << "the caption appears";
    bar.setPosition(9);
    EXPECT_EQ(presentedSince(), 5);
}

// Nothing to sweep wakes nothing: a glow mode given after create has no picture, and a
// picture over an empty bar is clipped away.
TEST_F(ProgressBarTest, NoGlowTimerWithoutAPictureAndNoSweepOverAnEmptyBar) {
    const std::size_t before = liveTimers();
    make();
    bar.setAppearance({.glowMode = 1});
    send(bar, WM_SHOWWINDOW, 1);
    EXPECT_EQ(liveTimers(), before);
    EXPECT_EQ(bar.cycleTimer(), 0);
    bar.destroyElement();

    ProgressBarElement lit;
    ASSERT_GT(lit.create(onHost(ProgressBarCreateArgs{.position = 0, .glowMode = 1})), 0);
    pump();
    const int presented = headless::presentCount(window);
    tick(3 * GLOW_CYCLE_MS);
    EXPECT_EQ(lit.sweepTimer(), 0);
    EXPECT_EQ(headless::presentCount(window), presented);
    lit.setPosition(40);
    tick(GLOW_CYCLE_MS);
    EXPECT_NE(lit.sweepTimer(), 0) << "a filled part is swept again";
    lit.destroyElement();
}

TEST_F(ProgressBarTest, AppearanceChangesNoTimerAndNoGlowMode) {
    make();
    EXPECT_EQ(bar.setAppearance({.showText = 1, .glowMode = 3}), 3);
    EXPECT_EQ(bar.cycleTimer(), 0);
    EXPECT_EQ(bar.glowWidth(), 0);
}

TEST_F(ProgressBarTest, FillEndsAtItsWidthAndANonPositiveMaximumFillsNothing) {
    const struct {
        int style, maximum, position, fill;
    } cases[] = {{1, 100, 50, 90}, {0, 100, 10, 18}, {2, 100, 50, 90}, {1, 0, 50, 0}, {0, -1, 5, 0}, {2, 0, 50, 0}};
    for (const auto& c : cases) {
        ProgressBarElement e;
        ASSERT_GT(e.create(onHost(ProgressBarCreateArgs{.width = 180, .height = 12, .maximum = c.maximum,
                                                         .position = c.position, .showText = 1, .barStyle = c.style})),
                  0);
        e.paint(0);
        // The fill's right edge is where the bar colour ends; without a fill the bar
        // looks the same at both ends (the caption sits in the middle).
        const int index = e.getIndex();
        if (c.fill > 0) {
            EXPECT_NE(bufferPixel(index, c.fill - 2, 3), bufferPixel(index, c.fill + 2, 3)) << "style " << c.style;
        } else {
            EXPECT_EQ(bufferPixel(index, 10, 3), bufferPixel(index, 170, 3)) << "style " << c.style;
        }
        e.destroyElement();
    }
}

}  // namespace
}  // namespace sonivex::testing
