// The main window's frame as the start-up builds it on the headless desktop: the form and
// its host binding, the drop shadow, the two bands, the title bar and the page area.
#include <gtest/gtest.h>

#include <string>

#include "app/frame/AppAssets.h"
#include "app/frame/WindowShadow.h"
#include "app/support/MainWindowScene.h"
#include "platform/kernel/files.h"

namespace sonivex {
namespace {

using namespace platform;
using testing::MainWindowScene;

// Compares the built window with fixed numbers from two sides: the element objects reached through
// g() report their own state, while the window calls and the headless desktop tell what is really
// shown. The two helpers read the desktop side, one a pixel and the other the shadow window
// attached to a form. Tests that move, minimise or switch pages call pump() before they read the
// result. Rectangles are given as left, top, right and bottom edges, so {50, 50, 700, 570} is a
// window of 650 x 520.
class MainWindowFrameTest : public MainWindowScene {
protected:
    // What the desktop shows of the form at a client point, as 0xRRGGBB.
    std::uint32_t shownRgb(int x, int y) {
        // A missing picture or a point past its right or bottom edge gives 0xBAD0BAD. That value
        // needs more than 24 bits, so it equals no masked pixel and the expectation fails instead
        // of reading out of bounds. Points must not be negative.
        const Surface* picture = headless::shownPicture(form());
        if (picture == nullptr || x >= picture->width || y >= picture->height) return 0xBAD0BAD;
        // The mask drops the top byte, so the comparison sees the colour alone.
        return picture->row(y)[x] & 0xFFFFFF;
    }
    static Hwnd shadowOf(Hwnd window) { return Hwnd(GetProp(window, kShadowProp)); }
};

TEST_F(MainWindowFrameTest, TheFormIsShownWithItsTextPlaceAndHost) {
    EXPECT_EQ(GetWindowText(form()), "SonivexV6.0");
    EXPECT_EQ(windowRect(form()), (Rect{50, 50, 700, 570}));
    EXPECT_TRUE(IsWindowVisible(form()));
    EXPECT_TRUE(headless::isShown(form()));

    const HostWindow& frame = g().mainFrame;
    EXPECT_EQ(frame.getHwnd(), form()) << "mainFrame is bound to the form's own window";
    EXPECT_EQ(frame.isLayered(), 0);
    // The layered state is checked twice, in the host object's own flag and in the real window
    // style, so the two cannot drift apart unnoticed.
    EXPECT_EQ(GetWindowLong(form(), GWL_EXSTYLE) & WS_EX_LAYERED, 0);
    EXPECT_EQ(g().mainFrame.dragMove(), 1);
    EXPECT_EQ(frame.edgeBandWidth(), 7);
    EXPECT_EQ(frame.opacity(), 255);
    EXPECT_EQ(frame.backgroundColor(), 0xFFFFFF);
    EXPECT_EQ(frame.showTitle(), 0);
}

TEST_F(MainWindowFrameTest, TheShadowLiesAroundTheWindowAndFollowsIt) {
    const Hwnd shadow = shadowOf(form());
    ASSERT_TRUE(shadow) << "the drop shadow is attached to the form";
    EXPECT_EQ(GetProp(shadow, kShadowColourProp), 0x606060);
    EXPECT_EQ(GetProp(shadow, kShadowSizeProp), 8);
    // The shadow reaches 8 pixels beyond the form on each side: 50 - 8 = 42 for left and top, 700
    // + 8 = 708 and 570 + 8 = 578 for right and bottom.
    EXPECT_EQ(windowRect(shadow), (Rect{42, 42, 708, 578})) << "(42, 42), 666 x 536";
    EXPECT_TRUE(IsWindowVisible(shadow));
    EXPECT_NE(GetWindowLong(shadow, GWL_EXSTYLE) & WS_EX_TRANSPARENT, 0) << "clicks go through it";

    // MoveWindow takes a width and a height, not edges. The form now ends at (850, 640), which
    // puts the shadow's far corner at (858, 648).
    MoveWindow(form(), 200, 120, 650, 520, 1);
    pump();
    EXPECT_EQ(windowRect(shadow), (Rect{192, 112, 858, 648}));

    // CloseWindow minimises a window and does not destroy it, so the form can come back through
    // OpenIcon below.
    CloseWindow(form());
    pump();
    EXPECT_TRUE(IsIconic(form()));
    EXPECT_FALSE(IsWindowVisible(shadow)) << "a minimised window has no shadow";
    OpenIcon(form());
    pump();
    EXPECT_TRUE(IsWindowVisible(shadow));
}

TEST_F(MainWindowFrameTest, BandsAndPageAreaStandAtTheirPlaces) {
    const struct {
        const char* name;
        // A reference to the common base lets pictures, the tab control and the toolbar share one
        // loop, and the checks read the live elements, not copies.
        const ComponentBase& element;
        Rect hostRect;
    } rows[] = {
        {"left strip", g().mainPictures[1], {0, 0, 70, 520}},
        {"top bar", g().mainPictures[2], {70, 0, 650, 64}},
        {"page area", g().pageTabs[0], {70, 64, 650, 481}},
        {"title bar", g().titleBarToolbar, {531, 4, 651, 28}},
        {"home page background", g().mainPictures[3], {70, 64, 650, 483}},
    };
    for (const auto& row : rows) {
        EXPECT_TRUE(row.element.isCreated()) << row.name;
        EXPECT_EQ(row.element.getHostRect(), row.hostRect) << row.name;
    }
    // The table gives the title bar in the form's coordinates although its parent is the top bar:
    // 70 for the bar's left edge plus 461 inside it makes 531.
    EXPECT_EQ(g().titleBarToolbar.getParentIndex(), g().mainPictures[2].getIndex()) << "the title bar sits in the top bar";
    EXPECT_EQ(g().mainPictures[1].backColor(), 0x302823);
    EXPECT_EQ(g().mainPictures[1].getBackAlpha(), 255);
    EXPECT_EQ(g().mainPictures[2].backColor(), 0xFFFFFF);

    // What the first show puts on the screen: the dark strip on the left, white beside it.
    // The points lie beside what the pages put on the bands.
    EXPECT_EQ(shownRgb(5, 300), 0x232830u) << "the strip's colour 0x302823 is BGR";
    EXPECT_EQ(shownRgb(420, 30), 0xFFFFFFu) << "top bar";
    EXPECT_EQ(shownRgb(78, 200), 0xFFFFFFu) << "home page background, left of the carousel band";

}

TEST_F(MainWindowFrameTest, ThePageAreaHasSixPagesWithoutTabsAndFourBackgrounds) {
    TabControlElement& pages = g().pageTabs[0];
    EXPECT_EQ(pages.pageCount(), 6);
    EXPECT_EQ(pages.fields().tabWidth, 0);
    EXPECT_EQ(pages.fields().tabHeight, 0);
    for (int page = 1; page <= 6; ++page) EXPECT_EQ(pages.getPageTitle(page), "") << "page " << page;

    // Picture numbers and page numbers are unrelated, so each pair is spelled out. Pages 4 and 6
    // have no row here.
    const struct {
        const char* name;
        int picture;
        int page;
    } backgrounds[] = {{"home", 3, 1}, {"local sounds", 5, 2}, {"online sounds", 6, 3}, {"settings and about", 10, 5}};
    for (const auto& row : backgrounds) {
        PictureElement& picture = g().mainPictures[static_cast<std::size_t>(row.picture)];
        EXPECT_EQ(picture.getParentIndex(), pages.getIndex()) << row.name;
        // The local rectangle counts from the parent page area, hence the zero origin. The size
        // agrees with the home background's host rectangle: 650 - 70 = 580 and 483 - 64 = 419.
        EXPECT_EQ(picture.getLocalRect(), (Rect{0, 0, 580, 419})) << row.name;
        EXPECT_EQ(picture.backColor(), 0xFFFFFF) << row.name;
        EXPECT_EQ(picture.getBackAlpha(), 245) << row.name;
    }
    // Selecting a page shows what is bound to it and hides the others' backgrounds.
    for (const auto& shown : backgrounds) {
        ASSERT_EQ(pages.selectPage(shown.page), 1) << shown.name;
        pump();
        // All four backgrounds are checked after each selection. With page 3 selected, picture 6
        // must be visible and pictures 3, 5 and 10 hidden.
        for (const auto& row : backgrounds)
            EXPECT_EQ(g().mainPictures[static_cast<std::size_t>(row.picture)].visible(), row.page == shown.page ? 1 : 0)
                << row.name << " while " << shown.name << " is selected";
    }
}

TEST_F(MainWindowFrameTest, TheTitleBarHasFiveItemsWithTheirTipsAndImages) {
    const ToolbarElement& bar = g().titleBarToolbar;
    // The count must hold before the loop, which dereferences the pointer item() returns for each
    // of the five numbers.
    ASSERT_EQ(bar.itemCount(), 5);
    const struct {
        const char* name;
        // Each active image number is the normal one plus 5, and hover, pressed and disabled all
        // share it. The close item, for instance, uses 5 and 10.
        int normal, active;
        const char* tip;
    } rows[] = {{"skin", 1, 6, "皮肤"}, {"separator", 2, 7, ""}, {"mini mode", 3, 8, "迷你模式"},
                {"minimise", 4, 9, "最小化"}, {"close", 5, 10, "关闭"}};
    for (int i = 0; i < 5; ++i) {
        const ToolbarItem& item = *bar.item(i + 1);
        EXPECT_EQ(item.normalImage, rows[i].normal) << rows[i].name;
        EXPECT_EQ(item.hoverImage, rows[i].active) << rows[i].name;
        EXPECT_EQ(item.pressedImage, rows[i].active) << rows[i].name;
        EXPECT_EQ(item.disabledImage, rows[i].active) << rows[i].name;
        EXPECT_EQ(item.tipText, rows[i].tip) << rows[i].name;
        EXPECT_EQ(item.text, "") << rows[i].name;
    }
}

// With the strip picture shipped, the items take its frame widths and fill 115 pixels from
// the bar's left end, at x 461..576 of the top bar.
TEST_F(MainWindowFrameTest, TitleBarItemsTakeTheStripsFrameWidths) {
    if (appAssetBytes("title_bar_strip.png").empty()) GTEST_SKIP() << "title_bar_strip.png is not shipped yet";
    const ToolbarElement& bar = g().titleBarToolbar;
    // Each item must start where the one before it ended, so the left edges are 0, 27, 41, 64 and
    // 88, and the sum is 115.
    const int widths[] = {27, 14, 23, 24, 27};
    int left = 0;
    for (int i = 0; i < 5; ++i) {
        const Rect r = bar.itemRect(i + 1);
        EXPECT_EQ(r.left, left) << "item " << i + 1;
        EXPECT_EQ(r.width(), widths[i]) << "item " << i + 1;
        EXPECT_EQ(r.height(), 24) << "item " << i + 1;
        left += widths[i];
    }
    // The bar itself spans 461 to 581 inside the top bar, so the items leave its last 5 pixels
    // free.
    EXPECT_EQ(461 + left, 576);
}

TEST_F(MainWindowFrameTest, TheTrayIconCarriesTheProductName) {
    // The trace must hold exactly one entry, so setting the icon twice fails here even though the
    // list of live icons below would still show one.
    EXPECT_EQ(trace::texts("tray-set"), (std::vector<std::string>{"Sonivex"}));
    const auto icons = TrayIcons();
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].owner, form());
    EXPECT_EQ(icons[0].tip, "Sonivex");
}

}  // namespace
}  // namespace sonivex
