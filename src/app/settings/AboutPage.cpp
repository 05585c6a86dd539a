// The about section, built after the settings in the same panel, in the order below. Its
// links carry no handler: a click marks one visited and opens its address, which the
// link label hands to the browser only when it is an http or https address.
#include "app/settings/AboutPage.h"

#include <array>

#include "app/globals/AppGlobals.h"
#include "app/frame/AppAssets.h"
#include "app/frame/AppLook.h"
#include "app/settings/StartupConfig.h"
#include "app/frame/ScreenElements.h"
#include "app/settings/SettingsPanel.h"

namespace sonivex {

namespace {

// The rows are packed so that, from the about view's first line (the emblem's top) to the
// contact row, the section fits the panel's height: it opens whole.
constexpr int kInfoLeft = 30, kInfoTop = 718, kInfoPitch = kAboutRowPitch, kInfoWidth = 350;
constexpr std::size_t kAuthorLine = 7;  // of the ten, the one made wider
constexpr int kAuthorWidth = 380;
// The links are as high as the labels they follow, so that both centre their text on one
// line.
constexpr int kLinkHeight = kInfoPitch;

// The top of line k (0 to 9) of the ten.
constexpr int rowTop(int k) { return kInfoTop + kInfoPitch * k; }

// The ten lines, top to bottom; the version and author lines are formed from the start-up values.
std::array<std::string, kAboutLineCount> infoLines() {
    return {
        "软件简介: 是一款提供音效下载的音效软件",
        "软件语言: 全部采用简体中文汉字搭配UI界面设计",
        "软件评级: 官方推荐★★★★★★",
        "更新日期: 最近更新于2019年-7月-1日",
        "适用人群: 网络主播 游戏指挥 影视后期",
        "运行环境: Linux桌面全系统",
        aboutVersionText(),
        aboutAuthorText(),
        "软件官网: ",
        "联系我们:",
    };
}

void placeLink(LinkLabelElement& link, Place place, const std::string& text, const std::string& address) {
    LinkLabelCreateArgs args;
    args.host = mainHostWindow();
    args.parentIndex = globals().settingsPanel().getIndex();
    args.left = place.left, args.top = place.top;
    if (place.width > 0) args.width = place.width;
    args.height = kLinkHeight;
    args.caption = text;
    args.address = address;
    args.hoverColor = appLook().skinColour;
    args.visitedColor = appLook().textColour;
    link.create(args);
}

}  // namespace

std::string aboutTitleText() { return "※专业音效工具-首选" + startupConfig().productName + "※"; }

std::string aboutVersionText() { return "软件版本: 最新官方-" + startupConfig().programVersion + "正式版"; }

std::string aboutAuthorText() {
    return "软件作者: " + startupConfig().makerName + "  Corvane音频网  Corvane工作室联合编写";
}

std::string aboutContactLinkText() { return "QQ" + startupConfig().makerContact + "  QQ" + kAuthorContact; }

void buildAboutSection() {
    AppGlobals& g = globals();
    const StartupConfig& config = startupConfig();

    PictureCreateArgs emblem;
    emblem.parentIndex = g.settingsPanel().getIndex();
    emblem.left = 40, emblem.top = 620, emblem.width = 90, emblem.height = 90;
    // Its picture comes with the page's first show (giveAboutEmblemItsPicture).
    emblem.drawMode = PICTURE_STRETCHED;
    g.aboutEmblem().create(mainHostWindow(), emblem);

    placePanelCaption(g.aboutTitle(), {160, 660, 250, 60}, aboutTitleText());
    placePanelLine(g.aboutTitleRule(), {160, 670, 200, 1}, 0x000000);

    const std::array<std::string, kAboutLineCount> lines = infoLines();
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const int width = k == kAuthorLine ? kAuthorWidth : kInfoWidth;
        const Place place{kInfoLeft, rowTop(static_cast<int>(k)), width, kInfoPitch};
        placePanelCaption(g.mainLabels[kFirstAboutLine + k], place, lines[k]);
    }

    placeLink(g.helpSiteLink(), {100, rowTop(8), 0, 0}, config.helpSiteUrl, webAddressOf(config.helpSiteUrl));
    placeLink(g.makerSiteLink(), {250, rowTop(8), 0, 0}, config.makerSiteUrl, webAddressOf(config.makerSiteUrl));
    placeLink(g.contactLink(), {100, rowTop(9), 380, 0}, aboutContactLinkText(), makerChatAddress());

    // The lowest element of the panel: the content ends below it.
    placePanelLine(g.panelEndLine(), {80, 1060, 415, 1}, 0xFFFFFF);
}

void giveAboutEmblemItsPicture() {
    PictureElement& emblem = globals().aboutEmblem();
    if (emblem.isCreated()) emblem.setImage(appAssetBytes("about_emblem.png"), PICTURE_STRETCHED, 1);
}

}  // namespace sonivex
