#include "app/windows/LinksWindow.h"

#include <array>
#include <vector>

#include "app/globals/AppGlobals.h"
#include "app/frame/AppAssets.h"
#include "app/frame/AppLook.h"
#include "app/frame/FormWindow.h"
#include "app/settings/StartupConfig.h"
#include "platform/gdi/gdi.h"
#include "platform/gdiplus/image.h"
#include "platform/shell/launch.h"
#include "platform/win/Callables.h"
#include "platform/win/win.h"
#include "ui/core/ComponentFonts.h"

namespace sonivex {

using namespace platform;

namespace {

constexpr int kButtonWidth = 70;
constexpr int kButtonHeight = 75;
constexpr int kLeftOffset = 10;
constexpr int kBottomGap = 30;
constexpr int kCaptionSize = 12;
constexpr std::uint8_t kCalloutAlpha = 128;

// One button of the window: where it lies (in the order the buttons are created), its
// index among linksButtons, its icon, caption and tip, and the path of its page below the
// maker's site.
struct LinksButtonRow {
    int index;
    int left, top;
    const char* icon;
    const char* caption;
    const char* tip;
    const char* path;
};

// Created in this order, so that index 3 is the first of the second row and index 4 the
// last of the first.
constexpr std::array<LinksButtonRow, kLinksButtonCount> kButtons{{
    {5, 20, 25, "links_app_6.png", "文字识别", "图片文字一键识别成可编辑的文本", "/ruanjian/wenzi/"},
    {1, 95, 25, "links_app_2.png", "变声器", "实时变声，直播连麦也能用", "/ruanjian/biansheng/"},
    {2, 170, 25, "links_app_3.png", "音乐剪辑", "音乐剪切、合并与淡入淡出", "/ruanjian/yinyue/"},
    {4, 245, 25, "links_app_5.png", "图片压缩", "批量压缩图片，清晰度不变", "/ruanjian/tupian/"},
    {3, 20, 115, "links_app_4.png", "录音大师", "电脑声音与麦克风同时录制", "/ruanjian/luyin/"},
    {0, 95, 115, "links_app_1.png", "视频转换", "视频格式转换与简单剪辑", "/ruanjian/shipin/"},
    {6, 170, 115, "links_app_7.png", "聊天助手", "直播间弹幕与聊天管理", "/ruanjian/liaotian/"},
    {7, 245, 115, "links_more.png", "更多软件..", "更多软件请点击进入..", "/ruanjian/quanbu/"},
}};

const LinksButtonRow* rowOfIndex(int index) {
    for (const LinksButtonRow& row : kButtons)
        if (row.index == index) return &row;
    return nullptr;
}

void lostFocus(Hwnd) { onLinksWindowLostFocus(); }

constexpr FormTemplate kLinksTemplate{
    .className = "SonivexLinksWindow",
    .rect = {50, 50, 50 + kLinksWindowWidth, 50 + kLinksWindowHeight},
    .created = &onLinksWindowCreated,
    .lostFocus = &lostFocus,
};

// The window's own key event carries no element index; a button's does.
Routine windowKeyRoutine() {
    static const Routine routine = RegisterCallable(
        [](const std::intptr_t* args, int) -> std::intptr_t { return onLinksWindowKey(static_cast<int>(args[1])); },
        3);
    return routine;
}

Routine buttonKeyRoutine() {
    static const Routine routine = RegisterCallable(
        [](const std::intptr_t* args, int) -> std::intptr_t { return onLinksWindowKey(static_cast<int>(args[2])); },
        4);
    return routine;
}

Routine buttonRoutine() {
    static const Routine routine = RegisterCallable(
        [](const std::intptr_t* args, int) -> std::intptr_t {
            onLinksButton(static_cast<int>(args[1]));
            return 1;
        },
        5);
    return routine;
}

void bindLinksFrame(Hwnd window) {
    HostCreateArgs args;
    args.owner = globals().mainFrame.getHwnd();
    args.followsOwner = 0;
    args.backgroundImage = appAssetBytes("links_callout.png");
    args.backgroundMode = 3;
    args.backgroundColor = 0;
    args.opacity = 255;
    args.edgeResizing = 0;
    args.edgeBand = 0;
    args.acceptFiles = 0;
    args.captionButtons = 0;
    // The window's title names it in the window lists; the callout draws no title.
    args.showTitle = 0;
    const StateSkin noSkin;
    args.frameSkin = &noSkin;
    globals().linksFrame.attach(window, args);
}

// Where no compositor blends the window with what lies below, the window system shows a
// faint pixel in its own dark colour, and the callout's soft shadow would be a black band:
// the window is cut to the callout, the picture's pixels from half opacity up. Under a
// compositor the cut only bounds the mouse, and the shadow still shows.
void shapeToCallout(Hwnd window) {
    const std::string bytes = appAssetBytes("links_callout.png");
    GpBitmap* picture = nullptr;
    if (GdipCreateBitmapFromBytes(bytes.data(), bytes.size(), &picture) != GpStatus::Ok || !picture) return;
    UINT width = 0, height = 0;
    GdipGetImageWidth(picture, &width);
    GdipGetImageHeight(picture, &height);
    const auto shows = [&](int x, int y) {
        Argb pixel;
        return GdipBitmapGetPixel(picture, x, y, &pixel) == GpStatus::Ok && pixel.a() >= kCalloutAlpha;
    };
    std::vector<Rect> runs;
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w;) {
            while (x < w && !shows(x, y)) ++x;
            const int start = x;
            while (x < w && shows(x, y)) ++x;
            if (x > start) runs.push_back({start, y, x, y + 1});
        }
    }
    GdipDisposeImage(picture);
    if (!runs.empty()) SetWindowRgn(window, CreateRgnFromRects(runs), 1);
}

void placeLinksFrame() {
    const Point at = linksWindowPlace();
    globals().linksFrame.move(at.x, at.y);
}

void createLinksButtons(Hwnd window) {
    const StateSkin noSkin;
    for (const LinksButtonRow& row : kButtons) {
        ImageButtonArgs args;
        args.left = row.left;
        args.top = row.top;
        args.width = kButtonWidth;
        args.height = kButtonHeight;
        args.caption = row.caption;
        args.image = appAssetBytes(row.icon);
        args.tooltipText = row.tip;
        args.imageAbove = 1;
        args.hotTrack = 1;
        args.skin = &noSkin;
        globals().linksButtons[static_cast<std::size_t>(row.index)].createImageButton(window, args);
    }
}

}  // namespace

Point linksWindowPlace() {
    HostWindow& main = globals().mainFrame;
    const int height = globals().linksFrame.getHwnd() ? globals().linksFrame.height() : kLinksWindowHeight;
    return {main.left() + kLeftOffset, main.top() - kBottomGap + main.height() - height};
}

std::string linksButtonAddress(int index) {
    const LinksButtonRow* row = rowOfIndex(index);
    return row ? "https://" + startupConfig().makerSiteUrl + row->path : std::string();
}

void onLinksWindowCreated(Hwnd window) {
    AppGlobals& g = globals();
    bindLinksFrame(window);
    // The window list and the task switcher name it as they name the board.
    SetWindowText(window, startupConfig().productName + startupConfig().programVersion);
    shapeToCallout(window);
    placeLinksFrame();
    SetFocus(window);
    createLinksButtons(window);
    const AppLook& look = appLook();
    FontSpec font = makeFontSpec(look.uiFontName, static_cast<std::int32_t>(look.textColour.value), 0, kCaptionSize,
                                 0, 0, 0);
    setComponentFont(window, 0, font);
    for (ButtonElement& button : g.linksButtons) button.setLeftButtonDownHandler(buttonRoutine());
    // A pressed button may hold the keyboard: Esc closes the window from there too.
    g.linksFrame.setKeyDownHandler(windowKeyRoutine());
    for (ButtonElement& button : g.linksButtons) button.setKeyDownHandler(buttonKeyRoutine());
}

void openLinksWindow() {
    HostWindow& frame = globals().linksFrame;
    const Hwnd window = frame.getHwnd();
    if (!IsWindow(window)) {
        // The window is shown once its created notification has built it.
        // Owned by the board, so that it shows above it, also above a board kept on top.
        const Hwnd made = loadFormWindow(kLinksTemplate, globals().mainFrame.getHwnd());
        if (!made) return;
        ShowWindow(made, SW_SHOW);
        SetFocus(made);
        return;
    }
    placeLinksFrame();
    ShowWindow(window, SW_SHOW);
    SetFocus(window);
}

void onLinksButton(int elementIndex) {
    for (int index = 0; index < kLinksButtonCount; ++index) {
        const ButtonElement& button = globals().linksButtons[static_cast<std::size_t>(index)];
        if (button.isCreated() && button.getIndex() == elementIndex) {
            openAddress(linksButtonAddress(index));
            return;
        }
    }
}

int onLinksWindowKey(int keyCode) {
    constexpr int kVkEscape = 27;
    const Hwnd window = globals().linksFrame.getHwnd();
    if (keyCode != kVkEscape || IsWindowVisible(window) != 1) return 1;
    ShowWindow(window, SW_HIDE);
    // The board it opened from has the keyboard again.
    SetForegroundWindow(globals().mainFrame.getHwnd());
    return 0;
}

void onLinksWindowLostFocus() {
    const Hwnd window = globals().linksFrame.getHwnd();
    if (IsWindowVisible(window) == 1) ShowWindow(window, SW_HIDE);
}

}  // namespace sonivex
