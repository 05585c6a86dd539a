// The links window on the whole main window: opened by the "   应用" button, placed above
// the main window's lower-left corner wherever that window is, its eight buttons in their
// grid, each opening its own address, and hidden when it loses the focus.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/frame/AppAssets.h"
#include "app/windows/LinksWindow.h"
#include "platform/backend/headless/Headless.h"
#include "platform/trace.h"
#include "app/support/MainWindowScene.h"
#include "support/Artifacts.h"

namespace sonivex {
namespace {

using namespace platform;

class LinksWindowTest : public testing::MainWindowScene {
protected:
    void pressLinksButton() { clickElement(g().mainButtons[13]); }
    Hwnd linksWindow() const { return g().linksFrame.getHwnd(); }
    // The middle of a links button, on the screen.
    Point middleOfLinksButton(int index) {
        ButtonElement& button = g().linksButtons[static_cast<std::size_t>(index)];
        const Rect w = windowRect(linksWindow());
        return {w.left + button.left() + button.width() / 2, w.top + button.top() + button.height() / 2};
    }
};

TEST_F(LinksWindowTest, OpensAboveTheMainWindowsLowerLeftCornerWhereverThatWindowIs) {
    struct Row {
        const char* name;
        Rect main;        // the main window's outer rectangle before the press
        bool hiddenFirst;  // the window lost the focus before the press
    };
    const std::vector<Row> rows = {
        {"as started", {50, 50, 700, 570}, false},
        {"moved", {300, 120, 950, 640}, true},
        {"resized taller, pressed while shown", {10, 0, 660, 700}, false},
        {"resized wider and moved", {120, 40, 920, 600}, true},
    };
    int builtIndex = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.hiddenFirst) onLinksWindowLostFocus();
        g().mainFrame.move(row.main.left, row.main.top, row.main.width(), row.main.height());
        pump();
        ASSERT_EQ(windowRect(form()), row.main);
        pressLinksButton();
        ASSERT_TRUE(IsWindow(linksWindow()));
        EXPECT_TRUE(IsWindowVisible(linksWindow()));
        EXPECT_EQ(windowRect(linksWindow()),
                  (Rect{row.main.left + 10, row.main.bottom - 30 - 220, row.main.left + 10 + 336, row.main.bottom - 30}));
        EXPECT_EQ(GetFocus(), linksWindow());
        // Built once: later presses show the same buttons again.
        if (builtIndex == 0) builtIndex = g().linksButtons[0].getIndex();
        EXPECT_EQ(g().linksButtons[0].getIndex(), builtIndex);
    }
}

// The window lists name the links window as they name the board, not with an empty title.
TEST_F(LinksWindowTest, CarriesTheProgramsTitle) {
    pressLinksButton();
    ASSERT_TRUE(IsWindow(linksWindow()));
    const std::string title = GetWindowText(linksWindow());
    EXPECT_FALSE(title.empty());
    EXPECT_EQ(title, GetWindowText(form()));
}

TEST_F(LinksWindowTest, TheEightButtonsLieInTheirGridInTheirCreationOrder) {
    pressLinksButton();
    struct Row {
        int index;
        int left, top;
        const char* caption;
        const char* tip;
    };
    // In the order the buttons are created: index 3 starts the second row, index 4 ends
    // the first.
    const std::vector<Row> rows = {
        {5, 20, 25, "文字识别", "图片文字一键识别成可编辑的文本"},
        {1, 95, 25, "变声器", "实时变声，直播连麦也能用"},
        {2, 170, 25, "音乐剪辑", "音乐剪切、合并与淡入淡出"},
        {4, 245, 25, "图片压缩", "批量压缩图片，清晰度不变"},
        {3, 20, 115, "录音大师", "电脑声音与麦克风同时录制"},
        {0, 95, 115, "视频转换", "视频格式转换与简单剪辑"},
        {6, 170, 115, "聊天助手", "直播间弹幕与聊天管理"},
        {7, 245, 115, "更多软件..", "更多软件请点击进入.."},
    };
    int previous = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.index);
        ButtonElement& button = g().linksButtons[static_cast<std::size_t>(row.index)];
        ASSERT_EQ(button.isCreated(), 1);
        EXPECT_EQ(button.getHwnd(), linksWindow());
        EXPECT_EQ(button.getParentIndex(), 0);
        EXPECT_EQ((Rect{button.left(), button.top(), button.left() + button.width(), button.top() + button.height()}),
                  (Rect{row.left, row.top, row.left + 70, row.top + 75}));
        EXPECT_EQ(button.caption(), row.caption);
        EXPECT_EQ(button.tooltipText(), row.tip);
        EXPECT_GT(button.getIndex(), previous);
        previous = button.getIndex();
    }
}

TEST_F(LinksWindowTest, EachButtonOpensItsOwnAddressAtOnceAndTheWindowStaysOpen) {
    pressLinksButton();
    std::set<std::string> addresses;
    for (int index = 0; index < kLinksButtonCount; ++index) {
        SCOPED_TRACE(index);
        trace::clear();
        const Point at = middleOfLinksButton(index);
        headless::mouseMove(at);
        pump();
        headless::mouseDown(at);
        pump();
        // On the button going down, before it comes up.
        EXPECT_EQ(trace::texts(trace::kOpenAddress), std::vector<std::string>{linksButtonAddress(index)});
        headless::mouseUp(at);
        pump();
        EXPECT_TRUE(IsWindowVisible(linksWindow()));
        const std::string address = linksButtonAddress(index);
        EXPECT_TRUE(address.starts_with("https://www.sonivex.example/")) << address;
        addresses.insert(address);
    }
    EXPECT_EQ(addresses.size(), static_cast<std::size_t>(kLinksButtonCount)) << "every button has its own page";
    EXPECT_EQ(linksButtonAddress(7), "https://www.sonivex.example/ruanjian/quanbu/");
    EXPECT_EQ(linksButtonAddress(8), "");

    trace::clear();
    for (int index : {0, -1, 9999}) onLinksButton(index);
    EXPECT_TRUE(trace::texts(trace::kOpenAddress).empty()) << "an index of no links button opens nothing";
}

TEST_F(LinksWindowTest, HidesWhenItLosesTheFocusAndIsPlacedAnewWhenOpenedAgain) {
    pressLinksButton();
    ASSERT_TRUE(IsWindowVisible(linksWindow()));

    // A press on the main window's body takes the focus away.
    clickAt(screenPoint(400, 300));
    EXPECT_FALSE(IsWindowVisible(linksWindow()));
    EXPECT_TRUE(IsWindow(linksWindow())) << "only hidden, never destroyed";

    // Losing the focus again while hidden changes nothing.
    onLinksWindowLostFocus();
    EXPECT_FALSE(IsWindowVisible(linksWindow()));

    g().mainFrame.move(200, 100);
    pump();
    pressLinksButton();
    EXPECT_TRUE(IsWindowVisible(linksWindow()));
    EXPECT_EQ(windowRect(linksWindow()).left, 210);
    EXPECT_EQ(windowRect(linksWindow()).bottom, windowRect(form()).bottom - 30);

    // Another program taking the focus hides it too.
    headless::switchToOtherProgram();
    pump();
    EXPECT_FALSE(IsWindowVisible(linksWindow()));
}

// Esc closes it as it closes the other small windows, also when a pressed button holds the
// keyboard, and the board has the keyboard again; a later press of "   应用" shows it again.
TEST_F(LinksWindowTest, EscHidesItAndGivesTheBoardTheKeyboardBack) {
    const struct {
        const char* name;
        int focusedButton;  // -1: the window itself has the keyboard
    } rows[] = {{"the window", -1}, {"a pressed button", 3}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        pressLinksButton();
        ASSERT_TRUE(IsWindowVisible(linksWindow()));
        if (row.focusedButton >= 0) {
            headless::click(middleOfLinksButton(row.focusedButton));
            pump();
            ASSERT_TRUE(IsWindowVisible(linksWindow()));
        }
        ASSERT_EQ(GetFocus(), linksWindow());
        headless::keyDown(27);
        headless::keyUp(27);
        pump();
        EXPECT_FALSE(IsWindowVisible(linksWindow()));
        EXPECT_EQ(GetFocus(), form());
    }
}

// The window's title names it for the window lists only: the callout shows no text where a
// title would stand, whatever the title is.
TEST_F(LinksWindowTest, DrawsNoTitle) {
    pressLinksButton();
    const auto settled = [&] {
        for (int i = 0; i < 100; ++i) {
            clock_->advance(10);
            pump();
        }
        const Surface* shown = headless::shownPicture(linksWindow());
        std::vector<std::uint32_t> corner;
        for (int y = 0; shown && y < 30; ++y)
            for (int x = 0; x < 160; ++x) corner.push_back(shown->row(y)[x]);
        return corner;
    };
    ASSERT_FALSE(GetWindowText(linksWindow()).empty());
    const std::vector<std::uint32_t> titled = settled();
    ASSERT_FALSE(titled.empty());
    SetWindowText(linksWindow(), "");
    EXPECT_EQ(settled(), titled) << "the title is drawn in the corner";
}

TEST_F(LinksWindowTest, TakesTheCalloutsShapeWithTheDesktopShowingAroundIt) {
    if (appAssetBytes("links_callout.png").empty()) GTEST_SKIP() << "links_callout.png is not drawn yet";
    pressLinksButton();
    for (int i = 0; i < 100; ++i) {
        clock_->advance(10);
        pump();
    }
    const Surface* shown = headless::shownPicture(linksWindow());
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->width, kLinksWindowWidth);
    ASSERT_EQ(shown->height, kLinksWindowHeight);
    EXPECT_EQ(shown->row(0)[0] >> 24, 0u) << "the surround is transparent";
    EXPECT_EQ(shown->row(kLinksWindowHeight - 1)[kLinksWindowWidth - 1] >> 24, 0u);
    EXPECT_EQ(shown->row(kLinksWindowHeight / 2)[kLinksWindowWidth / 2] >> 24, 255u) << "the panel is opaque";

    // For people to look at: the window over a grey desktop.
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < shown->height; ++y) {
        for (int x = 0; x < shown->width; ++x) {
            const std::uint32_t p = shown->row(y)[x];
            const std::uint32_t under = (255 - (p >> 24)) * 0x80 / 255;
            pixels.push_back(((((p >> 16) & 0xFF) + under) << 16) | ((((p >> 8) & 0xFF) + under) << 8) |
                             ((p & 0xFF) + under));
        }
    }
    sxtest::saveArtifactPng(pixels, shown->width, shown->height, "links_window.png");
}

}  // namespace
}  // namespace sonivex
