#include "app/main/HomePage.h"

// The elements around the pages: the logo and links button on the dark left strip, the
// search box on the top bar, the online page's search animation, the home page's three
// hot-tag frames with their corner ribbons, the footer band, the five navigation buttons
// and the online page's own footer band. Each is created in the order below, so that an
// element built later lies above the ones before it.
#include <array>
#include <string>

#include "app/globals/AppGlobals.h"
#include "app/frame/AppAssets.h"
#include "app/frame/AppLook.h"
#include "app/settings/StartupConfig.h"

namespace sonivex {

using namespace platform;

namespace {

// Where an element lies on its parent, as the layout tables give it.
struct Place {
    int left, top, width, height;
};

// The footer bands of the pages lie on the host over the bottom of the page area.
constexpr Place kFooterBandPlace{70, 480, 580, 40};

// The three hot-tag frames, left to right, each with its ribbon picture; frame k wears the
// ribbon look mainSkins[kFirstRibbonSkin + k] on its label mainLabels[kFirstRibbonLabel + k].
struct HotTagFrameRow {
    int left;
    std::int32_t backColour;  // given, but shown at alpha 0
    const char* ribbon;
};
constexpr std::array<HotTagFrameRow, kRibbonCount> kHotTagFrames{{
    {15, 0x0FB20E, "ribbon_random.png"},
    {202, 0xF39E18, "ribbon_recommended.png"},
    {389, 0x1188F1, "ribbon_popular.png"},
}};
constexpr int kHotTagFrameTop = 216;

// The navigation buttons from the top of the strip down; each lies the pitch below the
// one above it.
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
constexpr int kFirstNavButtonTop = 85;
constexpr int kNavButtonPitch = 65;

Hwnd mainHost() { return globals().mainFrame.getHwnd(); }

// The create arguments of an element kind with its parent and place filled in.
template <class Args>
Args placed(int parentIndex, Place at) {
    Args args{};
    args.parentIndex = parentIndex;
    args.left = at.left;
    args.top = at.top;
    args.width = at.width;
    args.height = at.height;
    return args;
}

// A button showing one of four whole images; the disabled state shows the normal one.
void createStateImageButton(ButtonElement& button, int parentIndex, Place at, const std::string& caption,
                            const std::string& normal, const std::string& hover, const std::string& pressed) {
    auto args = placed<StateImageButtonArgs>(parentIndex, at);
    args.normalImage = normal;
    args.hoverImage = hover;
    args.pressedImage = pressed;
    args.disabledStateImage = normal;
    args.caption = caption;
    button.createFromImage(mainHost(), args);
}

void createFooterBand(PictureElement& band) {
    auto args = placed<PictureCreateArgs>(0, kFooterBandPlace);
    args.backColor = 0xFFFFFF;
    args.backAlpha = 255;
    band.create(mainHost(), args);
}

void buildSearchAnimation() {
    auto args = placed<AnimatedImageCreateArgs>(globals().onlineBackground().getIndex(), {60, 65, 421, 258});
    args.host = mainHost();
    args.image = appAssetBytes("search_animation.gif");
    // Shown only while a search runs.
    args.visible = 0;
    globals().searchAnimation.create(args);
}

void buildHotTagFrames() {
    AppGlobals& g = globals();
    for (std::size_t k = 0; k < kHotTagFrames.size(); ++k)
        g.mainSkins[kFirstRibbonSkin + k].setNineGridMode(appAssetBytes(kHotTagFrames[k].ribbon));
    for (std::size_t k = 0; k < kHotTagFrames.size(); ++k) {
        auto frame =
            placed<ShapeCreateArgs>(g.homeBackground().getIndex(), {kHotTagFrames[k].left, kHotTagFrameTop, 175, 187});
        frame.host = mainHost();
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
        auto ribbon = placed<LabelCreateArgs>(g.hotTagFrames[k].getIndex(), {105, 117, 70, 70});
        ribbon.skin = &g.mainSkins[kFirstRibbonSkin + k];
        ribbon.horizontalAlignment = 1;
        g.mainLabels[kFirstRibbonLabel + k].create(mainHost(), ribbon);
    }
    // Composed as layers of the host, so the half-transparent ribbons blend over the frames.
    for (std::size_t k = 0; k < kHotTagFrames.size(); ++k) g.mainLabels[kFirstRibbonLabel + k].optionPair(1, 1);
}

void buildFooter() {
    AppGlobals& g = globals();
    createFooterBand(g.footerBand());
    const int bandIndex = g.footerBand().getIndex();

    const std::string mark = appAssetBytes("footer_mark.png");
    createStateImageButton(g.footerMark(), bandIndex, {8, 12, 16, 16}, "", mark, mark, mark);

    // The maker's line beside the mark; it opens the maker's site itself.
    auto maker = placed<LinkLabelCreateArgs>(bandIndex, {30, 12, 200, 16});
    maker.host = mainHost();
    maker.caption = startupConfig().makerName + " 出品";
    maker.address = "https://" + startupConfig().makerSiteUrl;
    g.makerLink().create(maker);

    auto feedback = placed<ImageButtonArgs>(bandIndex, {485, 7, 80, 26});
    feedback.caption = "问题反馈";
    feedback.image = appAssetBytes("feedback_globe.png");
    g.feedbackButton().createImageButton(mainHost(), feedback);
    g.feedbackButton().setCursorFromFile(kHandCursor);
}

void buildNavigation() {
    AppGlobals& g = globals();
    for (std::size_t k = 0; k < kNavButtons.size(); ++k) {
        RadioStateImagesArgs nav;
        nav.common.host = mainHost();
        nav.common.left = 0;
        nav.common.top = kFirstNavButtonTop + static_cast<int>(k) * kNavButtonPitch;
        nav.common.width = 72;
        nav.common.height = 50;
        // Hover and pressed show the normal icon until the skin colour tints them.
        nav.normal = appAssetBytes(kNavButtons[k].icon);
        nav.tooltip = kNavButtons[k].tip;
        g.navButtons[k].create(nav);
        g.navButtons[k].setCursorFromFile(kHandCursor);
    }
}

void buildOnlineFooter() {
    PictureElement& band = globals().statusStrip();
    createFooterBand(band);
    // The navigation shows it only on the online page.
    band.visible(0);
}

}  // namespace

void buildLeftStripItems() {
    AppGlobals& g = globals();
    auto logo = placed<PictureCreateArgs>(0, {20, 20, 30, 30});
    logo.image = appAssetBytes("logo_star.png");
    logo.drawMode = PICTURE_STRETCHED;
    g.logoPicture().create(mainHost(), logo);
    g.logoPicture().setCursorFromFile(kHandCursor);

    const std::string full = appAssetBytes("links_briefcase.png");
    createStateImageButton(g.linksButton(), g.leftStrip().getIndex(), {10, 480, 60, 24}, "   应用",
                           appAssetBytes("links_briefcase_dim.png"), full, full);
    g.linksButton().setCursorFromFile(kHandCursor);
}

void buildSearchBox() {
    AppGlobals& g = globals();
    const std::string boxLook = appAssetBytes("search_box_skin.png");
    g.searchBoxSkin().setNineGridMode(boxLook, boxLook, boxLook);

    const int barIndex = g.topBar().getIndex();
    auto box = placed<TextBoxCreateArgs>(barIndex, {25, 16, 170, 35});
    // The look draws the box.
    box.backAlpha = 0;
    box.skin = &g.searchBoxSkin();
    box.selectionColour = static_cast<std::int32_t>(appLook().skinColour.value);
    box.selectionAlpha = 100;
    g.searchBox().create(mainHost(), box);

    // Laid over the right end of the box.
    const std::string block = appAssetBytes("search_button.png");
    createStateImageButton(g.searchButton(), barIndex, {178, 16, 40, 34}, "搜索", block,
                           appAssetBytes("search_button_hover.png"), block);
    g.searchButton().setCursorFromFile(kHandCursor);
}

void buildHomePageAndNavigation() {
    buildSearchAnimation();
    buildHotTagFrames();
    buildFooter();
    buildNavigation();
    buildOnlineFooter();
}

}  // namespace sonivex
