// The about section below the settings: its elements and texts by table, formed from the
// start-up values, and its three links opening their addresses in the skin's colours.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/settings/AboutPage.h"
#include "app/frame/AppLook.h"
#include "app/main/SkinColour.h"
#include "app/settings/StartupConfig.h"
#include "app/main/Navigation.h"
#include "app/support/MainWindowScene.h"
#include "platform/trace.h"
#include "support/Artifacts.h"

namespace sonivex {
namespace {

using namespace platform;
using testing::MainWindowScene;

// Start-up values of their own, so that every text shows where it comes from; the help
// site without a scheme, as the program keeps its site names.
class AboutPageTest : public MainWindowScene {
protected:
    void prepare() override {
        StartupConfig& config = startupConfig();
        config.productName = "Testprod";
        config.programVersion = "V9.1";
        config.makerName = "Testmaker";
        config.makerContact = "123456";
        config.helpSiteUrl = "help.test.example";
        config.makerSiteUrl = "https://maker.test.example";
    }
    // The about view, as its navigation button shows it, scrolled on to the panel's end,
    // where the contact line shows whole.
    void showAboutEnd() {
        clickElement(g().navButtons[4]);
        ScrollPanelElement& panel = g().settingsPanels[1];
        panel.verticalPosition(panel.verticalMaximum());
        pump();
    }
};

struct AboutRow {
    const char* name;
    ElementBase* element;
    Rect place;  // left, top, right, bottom on the panel, before it scrolls
    std::string caption;
    int fontSize;
};

TEST_F(AboutPageTest, ElementsAndTextsAsTheTableSays) {
    auto& g = globals();
    const AboutRow rows[] = {
        {"emblem", &g.mainPictures[13], {40, 620, 130, 710}, "", 14},
        {"title", &g.mainLabels[15], {160, 660, 410, 720}, "※专业音效工具-首选Testprod※", 14},
        {"title line", &g.settingsMovableTexts[6], {160, 670, 360, 671}, "", 14},
        {"summary", &g.mainLabels[16], {30, 718, 380, 746}, "软件简介: 是一款提供音效下载的音效软件", 14},
        {"language", &g.mainLabels[17], {30, 746, 380, 774}, "软件语言: 全部采用简体中文汉字搭配UI界面设计", 14},
        {"rating", &g.mainLabels[18], {30, 774, 380, 802}, "软件评级: 官方推荐★★★★★★", 14},
        {"updated", &g.mainLabels[19], {30, 802, 380, 830}, "更新日期: 最近更新于2019年-7月-1日", 14},
        {"audience", &g.mainLabels[20], {30, 830, 380, 858}, "适用人群: 网络主播 游戏指挥 影视后期", 14},
        {"systems", &g.mainLabels[21], {30, 858, 380, 886}, "运行环境: Linux桌面全系统", 14},
        {"version", &g.mainLabels[22], {30, 886, 380, 914}, "软件版本: 最新官方-V9.1正式版", 14},
        {"author, 30 wider", &g.mainLabels[23], {30, 914, 410, 942},
         "软件作者: Testmaker  Corvane音频网  Corvane工作室联合编写", 14},
        {"site caption", &g.mainLabels[24], {30, 942, 380, 970}, "软件官网: ", 14},
        {"contact caption", &g.mainLabels[25], {30, 970, 380, 998}, "联系我们:", 14},
        {"help site link", &g.linkLabels[2], {100, 942, 250, 970}, "help.test.example", 14},
        {"maker site link", &g.linkLabels[3], {250, 942, 400, 970}, "https://maker.test.example", 14},
        {"chat link", &g.linkLabels[4], {100, 970, 480, 998}, std::string("QQ123456  QQ") + kAuthorContact, 12},
        {"bottom line", &g.settingsMovableTexts[7], {80, 1060, 495, 1061}, "", 14},
    };
    ScrollPanelElement& panel = g.settingsPanels[1];
    for (const AboutRow& row : rows) {
        SCOPED_TRACE(row.name);
        ElementBase& element = *row.element;
        ASSERT_TRUE(element.isCreated());
        EXPECT_EQ(element.getParentIndex(), panel.getIndex());
        EXPECT_EQ((Rect{element.left(), element.top(), element.left() + element.width(),
                        element.top() + element.height()}),
                  row.place);
        if (!row.caption.empty()) {
            EXPECT_EQ(element.caption(), row.caption);
        }
        if (element.getIndex() != g.mainPictures[13].getIndex() && row.caption.size() > 0) {
            EXPECT_EQ(element.getFont().size, row.fontSize);
        }
    }
    // The bottom line is the panel's lowest element: the content ends a margin below it.
    EXPECT_EQ(panel.contentHeight(), 1061 + kPanelContentMargin);
}

// The about page opens with the emblem and the last row (联系我们) both in view.
TEST_F(AboutPageTest, OpensWithItsLastRowInView) {
    clickElement(g().navButtons[4]);
    const Surface* shown = headless::shownPicture(form());
    ASSERT_NE(shown, nullptr);
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < shown->height; ++y)
        for (int x = 0; x < shown->width; ++x) pixels.push_back(shown->at(x, y) & 0xFFFFFF);
    sxtest::saveArtifactPng(pixels, shown->width, shown->height, "about_page_opened.png");
    const Rect view = g().settingsPanels[1].getHostRect();
    const struct {
        const char* name;
        const ElementBase& element;
    } rows[] = {{"emblem", g().mainPictures[13]}, {"contact caption", g().mainLabels[25]}, {"chat link", g().linkLabels[4]}};
    for (const auto& row : rows) {
        const Rect r = row.element.getHostRect();
        EXPECT_GE(r.top, view.top) << row.name;
        EXPECT_LE(r.bottom, view.bottom) << row.name;
    }
}

// A wheel notch over any part of the page (a line of text, a switch, the page between
// them) and a click on the bar's arrows each scroll the panel by one row, on the settings
// view and on the about view alike.
TEST_F(AboutPageTest, TheWheelAndTheArrowsScrollByARowAnywhereOnThePage) {
    ScrollPanelElement& panel = g().settingsPanels[1];
    const auto wheelOver = [&](const ElementBase& element, int delta) {
        return [&element, delta, this] {
            const Point at = middleOf(element);
            headless::mouseMove(at);
            pump();
            headless::wheel(at, delta);
            pump();
        };
    };
    const auto arrow = [&](bool down) {
        return [&panel, down, this] {
            const Rect bar = panel.verticalBar().getHostRect();
            clickAt(screenPoint((bar.left + bar.right) / 2, down ? bar.bottom - 5 : bar.top + 5));
        };
    };
    const auto betweenLines = [&, this] {
        const Rect a = g().optionSwitches[6].getHostRect();
        const Point at = screenPoint(a.right + 2, (a.top + a.bottom) / 2);
        headless::mouseMove(at);
        pump();
        headless::wheel(at, -120);
        pump();
    };
    const struct {
        const char* name;
        int navButton;
        std::function<void()> act;
        int step;
    } rows[] = {
        {"wheel down over a switch", 3, wheelOver(g().optionSwitches[6], -120), kAboutRowPitch},
        {"wheel down beside a switch", 3, betweenLines, kAboutRowPitch},
        {"wheel down over a caption", 3, wheelOver(g().mainLabels[12], -120), kAboutRowPitch},
        {"down arrow", 3, arrow(true), kAboutRowPitch},
        {"wheel up over an about line", 4, wheelOver(g().mainLabels[20], 120), -kAboutRowPitch},
        {"up arrow on the about view", 4, arrow(false), -kAboutRowPitch},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        clickElement(g().navButtons[static_cast<std::size_t>(row.navButton)]);
        const int before = panel.verticalPosition(0);
        row.act();
        EXPECT_EQ(panel.verticalPosition(0) - before, row.step);
    }
}

// Each link opens its address on the first click, a scheme put before a site name without
// one; the chat link opens the chat page of the maker's number. Visited, a link is drawn
// in the text colour and hovered in the skin colour, which follows a new skin.
TEST_F(AboutPageTest, LinksOpenTheirAddressesAndTakeTheSkinColour) {
    auto& g = globals();
    const struct {
        const char* name;
        LinkLabelElement* link;
        std::string address;
    } rows[] = {
        {"help site", &g.linkLabels[2], "http://help.test.example"},
        {"maker site", &g.linkLabels[3], "https://maker.test.example"},
        {"chat", &g.linkLabels[4], "https://chat.sonivex.example/msgrd?v=3&uin=123456&site=qq&menu=yes"},
    };
    showAboutEnd();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        trace::clear();
        ASSERT_EQ(row.link->isVisited(), 0);
        clickElement(*row.link);
        EXPECT_EQ(trace::texts(trace::kOpenAddress), std::vector<std::string>{row.address});
        EXPECT_EQ(row.link->isVisited(), 1);
        EXPECT_EQ(row.link->stateColor(), appLook().skinColour) << "hovered";
        headless::mouseMove({5, 5});
        pump();
        EXPECT_EQ(row.link->stateColor(), appLook().textColour) << "visited, not hovered";
    }
    appLook().skinColour = ColorRef(0x00AA00);
    applySkinColour();
    for (const auto& row : rows) EXPECT_EQ(row.link->hoverColor(), ColorRef(0x00AA00)) << row.name;
}

}  // namespace
}  // namespace sonivex
