// The option switches' handler and the dock auto-hide, on the switches of the settings
// page and of the local page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/SettingsFile.h"
#include "app/main/Navigation.h"
#include "app/settings/OptionSwitches.h"
#include "app/settings/StartupConfig.h"
#include "app/support/MainWindowScene.h"
#include "option_switch_rows.h"
#include "platform/trace.h"

namespace sonivex {
namespace {

using namespace platform;
using testing::MainWindowScene;

constexpr int kScreenWidth = 1024;

// A 650 x 520 window at (left, top), the mouse at a point, and the step the dock takes.
struct DockRow {
    const char* name;
    int left, top;
    Point mouse;
    DockMove move;
};
const DockRow kDockRows[] = {
    {"left edge, mouse away: hides left", 0, 100, {800, 300}, {2 - 650, {}}},
    {"past the left edge, mouse away", -30, 100, {800, 300}, {2 - 650, {}}},
    {"hidden left, mouse on the 2 pixels: back to 0", 2 - 650, 100, {1, 300}, {0, {}}},
    {"right edge, mouse away: hides right", kScreenWidth - 650, 100, {10, 300}, {kScreenWidth - 2, {}}},
    {"hidden right, mouse on it: back to the edge", kScreenWidth - 2, 100, {kScreenWidth - 1, 300},
     {kScreenWidth - 650, {}}},
    {"top edge, mouse away: hides up", 100, 1, {50, 700}, {{}, 2 - 520}},
    {"hidden top, mouse on it: back to 0", 100, 2 - 520, {300, 1}, {{}, 0}},
    {"corner: the left edge goes first", 0, 0, {800, 700}, {2 - 650, {}}},
    {"free window, mouse away: stays", 100, 100, {10, 10}, {}},
    {"free window, mouse inside: stays", 100, 100, {300, 300}, {}},
    {"right and bottom edges count as inside", 100, 1, {750, 521}, {{}, 0}},
};

TEST(DockStep, MovesOneCoordinateAsTheEdgeAndTheMouseSay) {
    for (const DockRow& row : kDockRows) {
        SCOPED_TRACE(row.name);
        const Rect window{row.left, row.top, row.left + 650, row.top + 520};
        const DockMove move = dockStep(window, row.mouse, kScreenWidth);
        EXPECT_EQ(move.left, row.move.left);
        EXPECT_EQ(move.top, row.move.top);
    }
}

class OptionSwitchesTest : public MainWindowScene {
protected:
    void turn(int index, bool on) {
        SwitchElement& element = g().optionSwitches[static_cast<std::size_t>(index)];
        element.checked(on ? 1 : 0, 1);
        onSettingsChanged(form(), element.getIndex());
        pump();
    }
    void TearDown() override {
        setDockTimer(0);
        MainWindowScene::TearDown();
    }
};

TEST_F(OptionSwitchesTest, EachSwitchWritesItsKeyBothWays) {
    for (const testing::SwitchKeyRow& row : testing::kSwitchKeyRows) {
        SCOPED_TRACE(row.index);
        turn(row.index, true);
        EXPECT_EQ(readSetting(row.section, row.key), row.on);
        turn(row.index, false);
        EXPECT_EQ(readSetting(row.section, row.key), row.off);
    }
}

// A click on a switch of the settings page, shown and scrolled to it, reaches the switches' handler.
TEST_F(OptionSwitchesTest, ASwitchOfTheSettingsPageReportsItsClick) {
    clickElement(g().navButtons[3]);
    g().settingsPanels[1].verticalPosition(300);
    pump();
    clickElement(g().optionSwitches[9]);
    pump();
    EXPECT_EQ(g().optionSwitches[9].checked(), 1);
    EXPECT_EQ(readSetting("chuangkou", "zzhijieguanbi"), "zhen");
}

TEST_F(OptionSwitchesTest, EffectsFollowTheSwitches) {
    turn(7, true);
    EXPECT_EQ(dockTimerPeriod(), kDockTimerMs);
    turn(7, false);
    EXPECT_EQ(dockTimerPeriod(), 0);

    turn(8, true);
    EXPECT_EQ(GetWindowLong(form(), GWL_EXSTYLE) & WS_EX_TOPMOST, WS_EX_TOPMOST);
    turn(8, false);
    EXPECT_EQ(GetWindowLong(form(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);

    // The scene records the autostart entry instead of writing it.
    trace::clear();
    turn(6, true);
    const std::vector<std::string> set = trace::texts(trace::kAutostartSet);
    ASSERT_EQ(set.size(), 1u);
    EXPECT_EQ(set[0].substr(0, set[0].find('\t')), startupConfig().productName);
    turn(6, false);
    EXPECT_EQ(trace::texts(trace::kAutostartDelete), std::vector<std::string>{startupConfig().productName});

    turn(0, false);
    EXPECT_EQ(g().playerEngine.getConfig(kEngineSoundOnOption), "0");
    turn(0, true);
    EXPECT_EQ(g().playerEngine.getConfig(kEngineSoundOnOption), "1");
}

// The speaker switch beside the volume shows what the engine does from the start: the sound
// on, the switch drawn with its dot (green), and each click turns the engine and the picture
// together, the crossed badge (red) while the sounds are silent.
TEST_F(OptionSwitchesTest, TheSpeakerSwitchShowsWhatTheEngineDoes) {
    restoreNavPage(2);
    pump();
    SwitchElement& speaker = g().soundSwitch();
    ASSERT_TRUE(speaker.isCreated());
    // The picture's colour: the dot's green or the badge's red, as most of its coloured
    // pixels are.
    const auto shownColour = [&] {
        pump();
        const Surface* shown = headless::shownPicture(form());
        int green = 0, red = 0;
        const Rect r = speaker.getHostRect();
        for (int y = r.top; shown && y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) {
                const std::uint32_t p = shown->at(x, y);
                const int pr = (p >> 16) & 0xFF, pg = (p >> 8) & 0xFF;
                green += pg > pr + 60;
                red += pr > pg + 60;
            }
        }
        return green > red ? "green" : red > green ? "red" : "neither";
    };
    const struct {
        const char* name;
        bool click;
        bool soundOn;
    } steps[] = {{"at the start", false, true}, {"after a first click", true, false}, {"after a second click", true, true}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.click) clickElement(speaker);
        EXPECT_EQ(g().playerEngine.getConfig(kEngineSoundOnOption), step.soundOn ? "1" : "0");
        EXPECT_EQ(speaker.checked(), step.soundOn ? 1 : 0);
        EXPECT_STREQ(shownColour(), step.soundOn ? "green" : "red");
    }
}

// With the dock on, the timer moves the main window: docked left, it hides when the mouse
// leaves and comes back when the mouse touches the two pixels left.
TEST_F(OptionSwitchesTest, DockTimerHidesAndShowsTheWindowAtTheLeftEdge) {
    SetWindowPos(form(), Hwnd(), 0, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    turn(7, true);
    headless::mouseMove({900, 700});
    clock_->advance(kDockTimerMs + 10);
    pump();
    EXPECT_EQ(windowRect(form()).left, 2 - windowRect(form()).width());
    headless::mouseMove({1, 300});
    clock_->advance(kDockTimerMs + 10);
    pump();
    EXPECT_EQ(windowRect(form()).left, 0);
    turn(7, false);
    headless::mouseMove({900, 700});
    clock_->advance(kDockTimerMs + 10);
    pump();
    EXPECT_EQ(windowRect(form()).left, 0) << "the dock is off";
}

// A dock switch saved on starts the dock timer with the program.
class DockSavedOnTest : public MainWindowScene {
protected:
    void prepare() override { writeSetting("chuangkou", "kaobianyinchan", "zhen"); }
    void TearDown() override {
        setDockTimer(0);
        MainWindowScene::TearDown();
    }
};

TEST_F(DockSavedOnTest, TheDockTimerRunsFromTheStart) {
    EXPECT_EQ(dockTimerPeriod(), kDockTimerMs);
}

}  // namespace
}  // namespace sonivex
