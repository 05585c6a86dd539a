// The elements around the pages: the logo and links button on the dark left strip, the
// search box on the top bar, the online page's search animation, the home page's three
// hot-tag frames with their corner ribbons, the footer band, the five navigation buttons
// and the online page's own footer band. Each is created in the order below, so that an
// element built later lies above the ones before it.
#include <array>
#include <string>

#include "app/globals/AppGlobals.h"
#include "app/screens/AppAssets.h"
#include "app/screens/AppLook.h"
#include "app/screens/MainStartup.h"
#include "app/screens/MainWindow.h"

namespace sonivex {

using namespace platform;

namespace {

constexpr int kHandCursor = 12;
// The footer bands of the pages lie over the bottom of the page area, on the host.
constexpr Rect kFooterBand{70, 480, 650, 520};
constexpr std::int32_t kBandColour = 0xFFFFFF;
constexpr int kHotTagFrameTop = 216;
constexpr Size kHotTagFrameSize{175, 187};
constexpr int kFirstNavButtonTop = 85;
constexpr int kNavButtonPitch = 65;
constexpr Size kNavButtonSize{72, 50};

Hwnd mainHost() { return globals().mainFrame.getHwnd(); }

// Each button's top is the one above it plus the pitch.
int navButtonTop(int n) { return kFirstNavButtonTop + n * kNavButtonPitch; }

// The three hot-tag frames, left to right, each with its ribbon look and picture.
struct HotTagFrameRow {
    int left;
    std::int32_t backColour;  // given, but shown at alpha 0
    int ribbonSkin;           // index into mainSkins
    const char* ribbon;
};
constexpr std::array<HotTagFrameRow, 3> kHotTagFrames{{
    {15, 0x0FB20E, 2, "ribbon_random.png"},
    {202, 0xF39E18, 3, "ribbon_recommended.png"},
    {389, 0x1188F1, 4, "ribbon_popular.png"},
}};
constexpr int kFirstRibbonLabel = 26;

// The navigation buttons from the top of the strip down.
struct NavButtonRow {
    const char* icon;
    const char* tip;
};
constexpr std::array<NavButtonRow, 5> kNavButtons{{
    {"nav_home.png", "软件首页"},
    {"nav_local.png", "本地音效"},
    {"nav_online.png", "云端音效"},
    {"nav_settings.png", "选项设置"},
    {"nav_about.png", "关于我们"},
}};

void buildSearchAnimation() {
    AppGlobals& g = globals();
    AnimatedImageCreateArgs args;
    args.host = mainHost();
    args.parentIndex = g.mainPictures[6].getIndex();
    args.left = 60;
    args.top = 65;
    args.width = 421;
    args.height = 258;
    args.image = appAssetBytes("search_animation.gif");
    // Shown only while a search runs.
    args.visible = 0;
    g.searchAnimation.create(args);
}

void buildHotTagFrames() {
    AppGlobals& g = globals();
    for (const HotTagFrameRow& row : kHotTagFrames)
        g.mainSkins[row.ribbonSkin].setNineGridMode(appAssetBytes(row.ribbon));
    for (std::size_t k = 0; k < kHotTagFrames.size(); ++k) {
        ShapeCreateArgs frame;
        frame.host = mainHost();
        frame.parentIndex = g.mainPictures[3].getIndex();
        frame.left = kHotTagFrames[k].left;
        frame.top = kHotTagFrameTop;
        frame.width = kHotTagFrameSize.cx;
        frame.height = kHotTagFrameSize.cy;
        frame.backColor = kHotTagFrames[k].backColour;
        frame.backAlpha = 0;
        frame.shapeKind = SHAPE_ROUNDED;
        frame.borderColor = 0xC0C0C0;
        frame.borderStyle = 3;  // dotted
        frame.borderWidth = 2;
        frame.cornerRadius = 5;
        g.hotTagFrames[k].create(frame);
    }
    for (std::size_t k = 0; k < kHotTagFrames.size(); ++k) {
        LabelCreateArgs ribbon;
        ribbon.parentIndex = g.hotTagFrames[k].getIndex();
        ribbon.left = 105;
        ribbon.top = 117;
        ribbon.width = 70;
        ribbon.height = 70;
        ribbon.skin = &g.mainSkins[kHotTagFrames[k].ribbonSkin];
        ribbon.horizontalAlignment = 1;
        g.mainLabels[kFirstRibbonLabel + k].create(mainHost(), ribbon);
    }
    // Composed as layers of the host, so the half-transparent ribbons blend over the frames.
    for (std::size_t k = 0; k < kHotTagFrames.size(); ++k) g.mainLabels[kFirstRibbonLabel + k].optionPair(1, 1);
}

void buildFooter() {
    AppGlobals& g = globals();
    PictureCreateArgs band;
    band.left = kFooterBand.left;
    band.top = kFooterBand.top;
    band.width = kFooterBand.width();
    band.height = kFooterBand.height();
    band.backColor = kBandColour;
    band.backAlpha = 255;
    g.mainPictures[11].create(mainHost(), band);
    const int bandIndex = g.mainPictures[11].getIndex();

    const std::string mark = appAssetBytes("footer_mark.png");
    StateImageButtonArgs markButton;
    markButton.parentIndex = bandIndex;
    markButton.left = 8;
    markButton.top = 12;
    markButton.width = 16;
    markButton.height = 16;
    markButton.normalImage = mark;
    markButton.hoverImage = markButton.pressedImage = markButton.disabledStateImage = mark;
    g.mainButtons[6].createFromImage(mainHost(), markButton);

    // The maker's line beside the mark; it opens the maker's site itself.
    LinkLabelCreateArgs maker;
    maker.host = mainHost();
    maker.parentIndex = bandIndex;
    maker.left = 30;
    maker.top = 12;
    maker.width = 200;
    maker.height = 16;
    maker.caption = startupConfig().makerName + " 出品";
    maker.address = "https://" + startupConfig().makerSiteUrl;
    g.linkLabels[0].create(maker);

    ImageButtonArgs feedback;
    feedback.parentIndex = bandIndex;
    feedback.left = 485;
    feedback.top = 7;
    feedback.width = 80;
    feedback.height = 26;
    feedback.caption = "问题反馈";
    feedback.image = appAssetBytes("feedback_globe.png");
    g.mainButtons[1].createImageButton(mainHost(), feedback);
    g.mainButtons[1].setCursorFromFile(kHandCursor);
}

void buildNavigation() {
    AppGlobals& g = globals();
    for (std::size_t k = 0; k < kNavButtons.size(); ++k) {
        RadioStateImagesArgs nav;
        nav.common.host = mainHost();
        nav.common.left = 0;
        nav.common.top = navButtonTop(static_cast<int>(k));
        nav.common.width = kNavButtonSize.cx;
        nav.common.height = kNavButtonSize.cy;
        // Hover and pressed take the normal icon until the skin colour tints them.
        nav.normal = appAssetBytes(kNavButtons[k].icon);
        nav.tooltip = kNavButtons[k].tip;
        g.navButtons[k].create(nav);
        g.navButtons[k].setCursorFromFile(kHandCursor);
    }
}

void buildOnlineFooter() {
    PictureElement& band = globals().mainPictures[12];
    PictureCreateArgs args;
    args.left = kFooterBand.left;
    args.top = kFooterBand.top;
    args.width = kFooterBand.width();
    args.height = kFooterBand.height();
    args.backColor = kBandColour;
    args.backAlpha = 255;
    band.create(mainHost(), args);
    // The navigation shows it only on the online page.
    band.visible(0);
}

}  // namespace

void buildLeftStripItems() {
    AppGlobals& g = globals();
    PictureCreateArgs logo;
    logo.left = 20;
    logo.top = 20;
    logo.width = 30;
    logo.height = 30;
    logo.image = appAssetBytes("logo_star.png");
    logo.drawMode = PICTURE_STRETCHED;
    g.mainPictures[9].create(mainHost(), logo);
    g.mainPictures[9].setCursorFromFile(kHandCursor);

    StateImageButtonArgs links;
    links.parentIndex = g.mainPictures[1].getIndex();
    links.left = 10;
    links.top = 480;
    links.width = 60;
    links.height = 24;
    links.normalImage = appAssetBytes("links_briefcase_dim.png");
    links.hoverImage = links.pressedImage = appAssetBytes("links_briefcase.png");
    links.disabledStateImage = links.normalImage;
    links.caption = "   应用";
    g.mainButtons[13].createFromImage(mainHost(), links);
    g.mainButtons[13].setCursorFromFile(kHandCursor);
}

void buildSearchBox() {
    AppGlobals& g = globals();
    const std::string boxLook = appAssetBytes("search_box_skin.png");
    g.mainSkins[0].setNineGridMode(boxLook, boxLook, boxLook);

    const int barIndex = g.mainPictures[2].getIndex();
    TextBoxCreateArgs box;
    box.parentIndex = barIndex;
    box.left = 25;
    box.top = 16;
    box.width = 170;
    box.height = 35;
    // The look draws the box.
    box.backAlpha = 0;
    box.skin = &g.mainSkins[0];
    box.selectionColour = static_cast<std::int32_t>(appLook().skinColour.value);
    box.selectionAlpha = 100;
    g.mainTextBoxes[0].create(mainHost(), box);

    // Laid over the right end of the box.
    const std::string block = appAssetBytes("search_button.png");
    StateImageButtonArgs search;
    search.parentIndex = barIndex;
    search.left = 178;
    search.top = 16;
    search.width = 40;
    search.height = 34;
    search.normalImage = block;
    search.hoverImage = appAssetBytes("search_button_hover.png");
    search.pressedImage = search.disabledStateImage = block;
    search.caption = "搜索";
    g.mainButtons[5].createFromImage(mainHost(), search);
    g.mainButtons[5].setCursorFromFile(kHandCursor);
}

void buildHomePageAndNavigation() {
    buildSearchAnimation();
    buildHotTagFrames();
    buildFooter();
    buildNavigation();
    buildOnlineFooter();
}

}  // namespace sonivex
