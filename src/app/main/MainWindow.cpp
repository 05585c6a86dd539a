#include "app/main/MainWindow.h"


#include <array>

#include "app/board/LocalPage.h"
#include "app/main/HomePage.h"
#include "app/main/MainFonts.h"
#include "app/online/OnlinePage.h"
#include "app/globals/AppGlobals.h"
#include "app/frame/AppAssets.h"
#include "app/settings/StartupConfig.h"
#include "app/frame/ScreenElements.h"
#include "app/windows/WebPageWindow.h"
#include "app/frame/WindowShadow.h"
#include "app/main/Navigation.h"
#include "platform/win/win.h"
#include "ui/window/HostAnimation.h"

namespace sonivex {

namespace {

using platform::ColorRef;

constexpr ColorRef kDropShadowColour{0x606060};
constexpr int kDropShadowSize = 8;
constexpr std::int32_t kLeftStripColour = 0x302823;
constexpr std::int32_t kWhite = 0xFFFFFF;
constexpr ColorRef kTitleBarKeyColour{0xFF00FF};

// The title bar's items, in display order: the item's own image, the coloured one it shows
// when hovered, pressed or disabled, and its tip.
struct TitleBarItem {
    int normalImage;
    int activeImage;
    const char* tip;
};
constexpr std::array<TitleBarItem, 5> kTitleBarItems = {{
    {1, 6, "皮肤"},
    {2, 7, ""},  // the separator bar
    {3, 8, "迷你模式"},
    {4, 9, "最小化"},
    {5, 10, "关闭"},
}};
// The toolbar ends one pixel short of the top bar's right end.
constexpr int kTitleBarRightInset = 119;
constexpr int kTitleBarTop = 4;
constexpr int kTitleBarWidth = 120;
constexpr int kTitleBarHeight = 24;

constexpr platform::Rect kPageArea{70, 64, 650, 481};
constexpr int kPageCount = 6;
// The page backgrounds reach two pixels below the page area, onto the footer band's edge.
constexpr int kPageBackgroundHeight = 419;
constexpr int kPageBackgroundAlpha = 245;

// Page n of the page area and the picture that is its background.
struct PageBackground {
    int page;
    int picture;
};
constexpr std::array<PageBackground, 4> kPageBackgrounds = {
    {{1, kHomeBackground}, {2, kLocalBackground}, {3, kOnlineBackground}, {5, kSettingsBackground}}};

}  // namespace

void bindMainFrame(platform::Hwnd form) {
    const StartupConfig& config = startupConfig();
    platform::SetWindowText(form, config.productName + config.programVersion);
    HostCreateArgs args;
    args.backgroundColor = kWhite;
    args.opacity = 255;
    args.dragMove = 1;
    args.layered = 0;
    args.roundCorners = 0;
    args.showEffect = SHOW_FADE;
    args.closeEffect = CLOSE_FADE;
    args.showTitle = 0;
    args.edgeBand = 7;
    globals().mainFrame.attach(form, args);
    setWindowShadow(form, kDropShadowColour, kDropShadowSize);
}

void buildLeftStrip() {
    placeFilledPicture(globals().leftStrip(), 0, {0, 0, 70, 520}, kLeftStripColour);
}

void buildTopBar() {
    placeFilledPicture(globals().topBar(), 0, {70, 0, 580, 64}, kWhite);
}

void buildTitleBar() {
    AppGlobals& g = globals();
    g.titleBarImages.loadStrip(appAssetBytes("title_bar_strip.png"), kTitleBarKeyColour);
    ToolbarCreateArgs args;
    args.parentIndex = g.topBar().getIndex();
    args.left = g.topBar().width() - kTitleBarRightInset;
    args.top = kTitleBarTop;
    args.width = kTitleBarWidth;
    args.height = kTitleBarHeight;
    args.checkMode = 0;
    if (g.titleBarToolbar.create(mainHostWindow(), g.titleBarImages, args) == 0) return;
    for (const TitleBarItem& item : kTitleBarItems) {
        ToolbarItemArgs itemArgs;
        itemArgs.hoverImage = itemArgs.pressedImage = itemArgs.disabledImage = item.activeImage;
        itemArgs.tipText = item.tip;
        g.titleBarToolbar.addItem(item.normalImage, itemArgs);
    }
}

void buildPageArea() {
    AppGlobals& g = globals();
    TabControlElement& pages = g.pageArea();
    TabControlCreateArgs args;
    args.host = mainHostWindow();
    args.left = kPageArea.left;
    args.top = kPageArea.top;
    args.width = kPageArea.width();
    args.height = kPageArea.height();
    args.tabWidth = 0;
    args.tabHeight = 0;
    if (pages.create(args) == 0) return;
    pages.setPage(1, std::string());
    for (int n = 2; n <= kPageCount; ++n) pages.addPage(TabPageArgs{});
    for (const PageBackground& background : kPageBackgrounds)
        placeFilledPicture(g.mainPictures[background.picture], pages.getIndex(),
                           {0, 0, kPageArea.width(), kPageBackgroundHeight}, kWhite, kPageBackgroundAlpha);
    // The home page shows the carousel band's window (as it is: not fitted to the page).
    if (const platform::Hwnd carousel = carouselForm()) pages.bindWindow(1, carousel.raw(), 1, 0);
    for (const PageBackground& background : kPageBackgrounds)
        pages.bindWindow(background.page, g.mainPictures[background.picture].getIndex());
}

void buildMainWindow(platform::Hwnd form) {
    bindMainFrame(form);
    loadCarouselWindow();
    buildLeftStrip();
    buildLeftStripItems();
    buildTopBar();
    buildSearchBox();
    buildTitleBar();
    buildPageArea();
    buildHomePageAndNavigation();
    buildOnlinePage();
    buildLocalPage();
    // The settings page shows in no first picture but its own: it is built when it first
    // shows, or once the start's first picture is out.
    awaitSettingsPage();
    applyMainWindowFonts();
}

}  // namespace sonivex
