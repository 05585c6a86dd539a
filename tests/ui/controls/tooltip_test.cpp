// The element tooltip on the window system's tooltip control: the window it makes, the
// tools it registers on the host, what the pointer then shows, and who owns the window.
#include "ui/controls/Tooltip.h"

#include <gtest/gtest.h>

#include <string>

#include "host_control_scene.h"
#include "platform/win/win.h"

namespace sonivex {
namespace {

using namespace platform;

// The text is read from the tooltip window by its handle, not from the TooltipControl, so the
// tests judge what the window system shows rather than what the control remembers.
class TooltipTest : public testing::HostControlScene {
protected:
    std::string shown(const TooltipControl& tip) { return GetTooltipShownText(tip.getWindow()); }
};

TEST_F(TooltipTest, CreateMakesATopmostAlwaysTipWindowOwnedByNothing) {
    struct Row {
        const char* name;
        // An int used as a flag: 7 must bring TTS_BALLOON just as 1 would.
        int balloon;
        DWORD style;
    };
    for (const Row row : {Row{"plain", 0, TTS_ALWAYSTIP}, Row{"balloon", 7, TTS_ALWAYSTIP | TTS_BALLOON}}) {
        SCOPED_TRACE(row.name);
        TooltipControl tip;
        const Hwnd w = tip.create(window, row.balloon);
        ASSERT_TRUE(IsWindow(w));
        EXPECT_EQ(tip.getWindow(), w);
        EXPECT_EQ(tip.toolOwner(), window);
        // The low 16 bits of a window style belong to the control class and the high ones to the
        // WS_ styles, so the mask compares the TTS_ bits exactly.
        EXPECT_EQ(static_cast<DWORD>(GetWindowLong(w, GWL_STYLE)) & 0xFFFFu, row.style);
        EXPECT_TRUE(GetWindowLong(w, GWL_EXSTYLE) & WS_EX_TOPMOST);
        EXPECT_EQ(tip.getToolCount(), 0);
    }
}

TEST_F(TooltipTest, AToolWithoutRectangleCoversTheOwnersClientArea) {
    TooltipControl tip;
    tip.create(window);
    // The rectangle goes in and out: with false as the second argument, addTool overwrites {1, 2,
    // 3, 4} with the client area. The point {280, 180} lies outside the old values, so only the
    // new ones can explain the tip.
    Rect rect{1, 2, 3, 4};
    EXPECT_NE(tip.addTool(rect, false, "whole", 5), 0);
    EXPECT_EQ(rect, (Rect{0, 0, 300, 200}));
    EXPECT_EQ(tip.getToolCount(), 1);
    hover({280, 180});
    EXPECT_EQ(shown(tip), "whole");
}

TEST_F(TooltipTest, AToolShowsOnlyInsideItsRectangleAndNeverWithAnEmptyOne) {
    TooltipControl tip;
    tip.create(window);
    Rect rect{10, 10, 60, 40};
    tip.addTool(rect, true, "音量", 1);
    hover({100, 100});
    EXPECT_EQ(shown(tip), "");
    hover({20, 20});
    EXPECT_EQ(shown(tip), "音量");
    // Emptying the rectangle takes down a tip that is already showing. The pointer then moves
    // within the old rectangle to prove that the tool is no longer hit there.
    tip.setToolRect(1, {});
    EXPECT_EQ(shown(tip), "");
    hover({25, 25});
    hover({20, 20});
    EXPECT_EQ(shown(tip), "");
}

TEST_F(TooltipTest, AToolAddedForLaterTextShowsNothingUntilItsTextIsSet) {
    TooltipControl tip;
    tip.create(window);
    tip.addToolWithRect({0, 0, 100, 100}, 3);
    hover({50, 50});
    EXPECT_EQ(shown(tip), "");  // never the name of the callback marker
    tip.updateTipText(3, "later");
    // The pointer moves again before the text is read, so the test makes no claim about a pointer
    // that rests while the text changes.
    hover({60, 60});
    hover({50, 50});
    EXPECT_EQ(shown(tip), "later");
    EXPECT_EQ(tip.deleteTool(3), 0);
    EXPECT_EQ(tip.getToolCount(), 0);
}

TEST_F(TooltipTest, ALongTipWrapsAtSixHundredPixels) {
    TooltipControl tip;
    tip.create(window);
    std::string text;
    // Forty times 15 characters gives 600, too many for one line of the allowed width.
    for (int i = 0; i < 40; ++i) text += "wrapping words ";
    Rect rect{0, 0, 300, 200};
    tip.addTool(rect, true, text, 1);
    hover({40, 40});
    // The size below means something only if the whole text is on show, hence the ASSERT.
    ASSERT_EQ(shown(tip), text);
    Rect onScreen;
    GetWindowRect(tip.getWindow(), &onScreen);
    EXPECT_LE(onScreen.width(), TooltipControl::kMaxTipWidth);
    EXPECT_GT(onScreen.height(), 3 * 12);  // several lines of 12-pixel text
}

TEST_F(TooltipTest, DestroyingForgetsTheWindowSoALaterCreateSparesOthers) {
    TooltipControl tip;
    const Hwnd first = tip.create(window);
    tip.destroyWindow();
    EXPECT_FALSE(IsWindow(first));
    EXPECT_FALSE(tip.getWindow());
    tip.destroyWindow();  // nothing left to destroy
    // Whatever window the system makes next, perhaps under the old number, is not ours.
    const Hwnd other = plainWindow({0, 0, 10, 10});
    const Hwnd second = tip.create(window);
    EXPECT_TRUE(IsWindow(other));
    EXPECT_TRUE(IsWindow(second));
    EXPECT_NE(second, other);
}

TEST_F(TooltipTest, ACopySharesTheWindowWithoutOwningItAlone) {
    TooltipControl original;
    const Hwnd w = original.create(window);
    {
        TooltipControl copy(original);
        EXPECT_EQ(copy.getWindow(), w);
        EXPECT_EQ(copy.toolOwner(), window);
    }
    EXPECT_TRUE(IsWindow(w)) << "a copy going away destroyed the original's window";
    TooltipControl copy = original;
    // An explicit destroy acts on the shared window at once, and both holders then read a null
    // handle. The scope end above merely dropped one holder.
    copy.destroyWindow();
    EXPECT_FALSE(IsWindow(w));
    EXPECT_FALSE(original.getWindow());
    EXPECT_FALSE(copy.getWindow());
}

TEST_F(TooltipTest, TheLastHolderGoingAwayDestroysTheWindow) {
    Hwnd w;
    {
        TooltipControl tip;
        w = tip.create(window);
        TooltipControl second;
        // Assignment shares the window too. Both locals end at the brace, second before tip, and
        // the window must go with the last.
        second = tip;
    }
    EXPECT_FALSE(IsWindow(w));
}

}  // namespace
}  // namespace sonivex
