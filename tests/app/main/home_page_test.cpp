// The elements around the pages on the headless desktop: where each one lies and what it
// shows, the navigation buttons' spacing, tips and group, what starts hidden, the ribbons
// composed as layers, and the pixels of the window that come out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/frame/AppAssets.h"
#include "app/settings/StartupConfig.h"
#include "home_page_scene.h"
#include "platform/win/win.h"

namespace sonivex {
namespace {

using namespace platform;

class HomePageTest : public testing::HomePageScene {};

struct PlaceRow {
    const char* name;
    ElementBase* element;
    ElementBase* parent;  // nullptr: the host itself
    int left, top, width, height;
    int visible;
    const char* caption;  // nullptr: not checked
};

TEST_F(HomePageTest, EveryElementLiesWhereItsTableSays) {
    AppGlobals& g = globals();
    const std::vector<PlaceRow> rows = {
        {"logo", &g.mainPictures[9], nullptr, 20, 20, 30, 30, 1, nullptr},
        {"links button", &g.mainButtons[13], &g.mainPictures[1], 10, 480, 60, 24, 1, "   应用"},
        {"search box", &g.mainTextBoxes[0], &g.mainPictures[2], 25, 16, 170, 35, 1, ""},
        {"search button", &g.mainButtons[5], &g.mainPictures[2], 178, 16, 40, 34, 1, "搜索"},
        {"search animation", &g.searchAnimation, &g.mainPictures[6], 60, 65, 421, 258, 0, nullptr},
        {"hot-tag frame 1", &g.hotTagFrames[0], &g.mainPictures[3], 15, 216, 175, 187, 1, nullptr},
        {"hot-tag frame 2", &g.hotTagFrames[1], &g.mainPictures[3], 202, 216, 175, 187, 1, nullptr},
        {"hot-tag frame 3", &g.hotTagFrames[2], &g.mainPictures[3], 389, 216, 175, 187, 1, nullptr},
        {"ribbon 1", &g.mainLabels[26], &g.hotTagFrames[0], 105, 117, 70, 70, 1, ""},
        {"ribbon 2", &g.mainLabels[27], &g.hotTagFrames[1], 105, 117, 70, 70, 1, ""},
        {"ribbon 3", &g.mainLabels[28], &g.hotTagFrames[2], 105, 117, 70, 70, 1, ""},
        {"footer band", &g.mainPictures[11], nullptr, 70, 480, 580, 40, 1, nullptr},
        {"footer mark", &g.mainButtons[6], &g.mainPictures[11], 8, 12, 16, 16, 1, ""},
        {"maker link", &g.linkLabels[0], &g.mainPictures[11], 30, 12, 200, 16, 1, "Tarnelsoft 出品"},
        {"feedback button", &g.mainButtons[1], &g.mainPictures[11], 485, 7, 80, 26, 1, "问题反馈"},
        {"nav home", &g.navButtons[0], nullptr, 0, 85, 72, 50, 1, ""},
        {"nav local", &g.navButtons[1], nullptr, 0, 150, 72, 50, 1, ""},
        {"nav online", &g.navButtons[2], nullptr, 0, 215, 72, 50, 1, ""},
        {"nav settings", &g.navButtons[3], nullptr, 0, 280, 72, 50, 1, ""},
        {"nav about", &g.navButtons[4], nullptr, 0, 345, 72, 50, 1, ""},
        {"online footer band", &g.mainPictures[12], nullptr, 70, 480, 580, 40, 0, nullptr},
    };
    for (const PlaceRow& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(row.element->isCreated(), 1);
        EXPECT_EQ(row.element->getHwnd(), host);
        EXPECT_EQ(row.element->getParentIndex(), row.parent ? row.parent->getIndex() : 0);
        EXPECT_EQ(row.element->left(), row.left);
        EXPECT_EQ(row.element->top(), row.top);
        EXPECT_EQ(row.element->width(), row.width);
        EXPECT_EQ(row.element->height(), row.height);
        EXPECT_EQ(row.element->getVisibleFlag(), row.visible);
        if (row.caption) {
            EXPECT_EQ(row.element->caption(), row.caption);
        }
    }
    // Later elements lie above earlier ones: the build order is the order of the table.
    for (std::size_t k = 1; k < rows.size(); ++k)
        EXPECT_LT(rows[k - 1].element->getIndex(), rows[k].element->getIndex()) << rows[k].name;
}

TEST_F(HomePageTest, LooksAndStatesOfTheTopBarAndFooter) {
    AppGlobals& g = globals();
    EXPECT_EQ(g.mainPictures[9].drawMode(), PICTURE_STRETCHED);
    EXPECT_EQ(g.mainTextBoxes[0].backAlpha(), 0) << "the look draws the box";
    EXPECT_EQ(g.mainPictures[11].backColor(), 0xFFFFFF);
    EXPECT_EQ(g.mainPictures[11].backAlpha(), 255);
    EXPECT_EQ(g.mainPictures[12].backColor(), 0xFFFFFF);
    EXPECT_EQ(g.mainPictures[12].backAlpha(), 255);
    EXPECT_EQ(g.linkLabels[0].address(), "https://" + startupConfig().makerSiteUrl) << "an address the link opens";
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(g.hotTagFrames[k].backAlpha(), 0) << "the frames show the page through";
    }
}

// Each element holds the shipped picture its table names, in the state it names; a
// picture not drawn yet is passed over.
TEST_F(HomePageTest, ElementsHoldTheirPictures) {
    AppGlobals& g = globals();
    const ButtonStateImages links = g.mainButtons[13].getStateImages();
    const ButtonStateImages search = g.mainButtons[5].getStateImages();
    const ButtonStateImages mark = g.mainButtons[6].getStateImages();
    const struct {
        const char* name;
        std::string held;
        const char* file;
    } rows[] = {
        {"logo", g.mainPictures[9].getImage(), "logo_star.png"},
        {"links normal", links.normal, "links_briefcase_dim.png"},
        {"links hover", links.hover, "links_briefcase.png"},
        {"links pressed", links.pressed, "links_briefcase.png"},
        {"links disabled", links.disabled, "links_briefcase_dim.png"},
        {"search normal", search.normal, "search_button.png"},
        {"search hover", search.hover, "search_button_hover.png"},
        {"search pressed", search.pressed, "search_button.png"},
        {"search disabled", search.disabled, "search_button.png"},
        {"mark normal", mark.normal, "footer_mark.png"},
        {"mark hover", mark.hover, "footer_mark.png"},
        {"mark pressed", mark.pressed, "footer_mark.png"},
        {"mark disabled", mark.disabled, "footer_mark.png"},
        {"search animation", g.searchAnimation.image(), "search_animation.gif"},
        {"nav home", g.navButtons[0].stateImages()[0], "nav_home.png"},
        {"nav local", g.navButtons[1].stateImages()[0], "nav_local.png"},
        {"nav online", g.navButtons[2].stateImages()[0], "nav_online.png"},
        {"nav settings", g.navButtons[3].stateImages()[0], "nav_settings.png"},
        {"nav about", g.navButtons[4].stateImages()[0], "nav_about.png"},
    };
    // The start-up's skin colour pass has tinted the hover picture.
    EXPECT_EQ(g.navButtons[0].stateImages()[1], g.skinIcons[2]);
    int shipped = 0;
    for (const auto& row : rows) {
        const std::string file = appAssetBytes(row.file);
        if (file.empty()) continue;
        ++shipped;
        EXPECT_TRUE(row.held == file) << row.name << " holds " << row.file;
    }
    if (shipped == 0) GTEST_SKIP() << "the program's pictures are not drawn yet";
}

TEST_F(HomePageTest, NavigationButtonsAreOneGroupWithTips) {
    AppGlobals& g = globals();
    const char* tips[] = {"软件首页", "本地音效", "云端音效", "选项设置", "关于我们"};
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(tips[k]);
        EXPECT_EQ(g.navButtons[k].top(), 85 + 65 * k);
        EXPECT_EQ(g.navButtons[k].tooltipText(), tips[k]);
    }
    EXPECT_EQ(g.navButtons[4].top(), 345);
    EXPECT_GT(g.mainButtons[13].top(), g.navButtons[4].top() + 50) << "the links button lies below them";

    // A click on one button checks it and unchecks the others of the strip.
    for (int pick : {2, 0, 4}) {
        clickElement(g.navButtons[pick]);
        for (int k = 0; k < 5; ++k) EXPECT_EQ(g.navButtons[k].checked(), k == pick ? 1 : 0) << pick << " " << k;
    }
}

TEST_F(HomePageTest, ClickableElementsShowTheHand) {
    AppGlobals& g = globals();
    const Hcursor hand = LoadCursor(Hmodule(), IDC_HAND);
    const struct {
        const char* name;
        ElementBase* element;
        bool clickable;
    } rows[] = {
        {"logo", &g.mainPictures[9], true},       {"links button", &g.mainButtons[13], true},
        {"search button", &g.mainButtons[5], true}, {"feedback button", &g.mainButtons[1], true},
        {"nav home", &g.navButtons[0], true},       {"nav about", &g.navButtons[4], true},
        {"footer mark", &g.mainButtons[6], false},  {"footer band", &g.mainPictures[11], false},
    };
    for (const auto& row : rows) {
        if (row.clickable) {
            EXPECT_EQ(row.element->cursor(), hand) << row.name;
        } else {
            EXPECT_NE(row.element->cursor(), hand) << row.name;
        }
    }
}

TEST_F(HomePageTest, RibbonsAreLayersWithTheirOwnLook) {
    AppGlobals& g = globals();
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        LabelElement& ribbon = g.mainLabels[26 + k];
        EXPECT_EQ(ribbon.optionFlag(0), 1);
        EXPECT_EQ(ribbon.optionFlag(1), 1);
        EXPECT_EQ(ribbon.horizontalAlignment(), 1);
    }
}

// The window as it comes out: the strip's colour around its icons, the white bands, the
// dotted frame borders over the page, and nothing of the hidden animation.
TEST_F(HomePageTest, TheWindowShowsStripBandsAndDottedFrames) {
    saveShot("home_page.png");
    const Surface& picture = shown();
    ASSERT_EQ(picture.width, 650);
    ASSERT_EQ(picture.height, 520);
    // The strip's COLORREF 0x302823 is red 0x23, green 0x28, blue 0x30 on the screen.
    EXPECT_EQ(rgbAt(5, 5), 0x232830u) << "the left strip";
    EXPECT_EQ(rgbAt(35, 70), 0x232830u) << "between the logo and the first button";
    EXPECT_EQ(rgbAt(600, 40), 0xFFFFFFu) << "the top bar";
    EXPECT_EQ(rgbAt(350, 505), 0xFFFFFFu) << "the footer band";
    EXPECT_EQ(rgbAt(70 + 178 + 30, 16 + 4), 0x232830u) << "the search button's dark block";

    // Across the search box's middle row: the look's light grey border (0xC4C4C4), not a dark
    // line, then the white box inside.
    const int boxRow = 16 + 17;
    int lightGrey = 0, dark = 0;
    for (int x = 70 + 25; x < 70 + 25 + 8; ++x) {
        const std::uint32_t p = rgbAt(x, boxRow);
        const int r = (p >> 16) & 0xFF, gr = (p >> 8) & 0xFF, b = p & 0xFF;
        lightGrey += r >= 0xA0 && r < 0xE8 && gr >= 0xA0 && gr < 0xE8 && b >= 0xA0 && b < 0xE8;
        dark += r < 0x80;
    }
    EXPECT_GT(lightGrey, 0) << "the look's border on the left of the box";
    EXPECT_EQ(dark, 0);
    EXPECT_EQ(rgbAt(70 + 25 + 60, boxRow), 0xFFFFFFu) << "inside the box";

    // Along the top edge of each frame the dotted border alternates grey and the page.
    for (int frameLeft : {15, 202, 389}) {
        SCOPED_TRACE(frameLeft);
        const int y = 64 + 216 + 1;
        int grey = 0, light = 0;
        for (int x = 70 + frameLeft + 12; x < 70 + frameLeft + 160; ++x) {
            const std::uint32_t p = rgbAt(x, y);
            const int blue = p & 0xFF;
            if (blue < 0xE0) ++grey;
            if (blue >= 0xF0) ++light;
        }
        EXPECT_GT(grey, 20) << "border dots";
        EXPECT_GT(light, 20) << "gaps between the dots";
        EXPECT_GE(rgbAt(70 + frameLeft + 40, 64 + 216 + 60) & 0xFF, 0xF0u) << "inside: the page shows through";
    }
}

// Each ribbon's half-transparent triangle blends over its frame's lower right corner, and the
// upper left half of the ribbon shows the page.
TEST_F(HomePageTest, RibbonsShowInTheFramesCorners) {
    if (appAssetBytes("ribbon_random.png").empty()) GTEST_SKIP() << "the ribbon pictures are not drawn";
    for (int frameLeft : {15, 202, 389}) {
        SCOPED_TRACE(frameLeft);
        const int ribbonLeft = 70 + frameLeft + 105, ribbonTop = 64 + 216 + 117;
        const std::uint32_t corner = rgbAt(ribbonLeft + 62, ribbonTop + 62);
        EXPECT_NE(corner, 0xFFFFFFu) << "the triangle in the lower right";
        EXPECT_EQ(rgbAt(ribbonLeft + 8, ribbonTop + 8), 0xFFFFFFu) << "the page in the upper left";
    }
}

}  // namespace
}  // namespace sonivex
