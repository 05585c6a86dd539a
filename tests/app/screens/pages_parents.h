// What the page tests build the pages into, whichever window system runs: the program's
// global objects with the main window at (50, 50), 650 x 520, holding what the frame and
// the home page build before the pages (the left strip, the top bar, the page area with
// six pages and the page backgrounds, the online status strip); then the two pages.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/globals/AppGlobals.h"
#include "app/screens/AppLook.h"
#include "app/screens/MainWindow.h"
#include "platform/gdiplus/image_internal.h"
#include "ui/core/UiLibrary.h"

namespace sonivex::testing {

inline constexpr int kPageLeft = 70, kPageTop = 64;

// The main window's native window, 0 when it could not be made.
inline platform::Hwnd buildPagesWindow() {
    initUiLibrary();
    initGlobals();
    appLook() = AppLook{};
    AppGlobals& g = globals();
    HostCreateArgs frame;
    frame.x = 50, frame.y = 50, frame.width = 650, frame.height = 520;
    frame.layered = 0;
    frame.backgroundColor = 0xFFFFFF;
    const platform::Hwnd window = g.mainFrame.create(frame);
    if (!window) return window;
    const auto picture = [&](PictureElement& element, int parent, platform::Rect r, std::int32_t colour, int alpha) {
        PictureCreateArgs args;
        args.parentIndex = parent;
        args.left = r.left, args.top = r.top, args.width = r.width(), args.height = r.height();
        args.backColor = colour;
        args.backAlpha = alpha;
        element.create(window, args);
    };
    picture(g.mainPictures[1], 0, {0, 0, 70, 520}, 0x302823, 255);
    picture(g.mainPictures[2], 0, {70, 0, 650, 64}, 0xFFFFFF, 255);
    TabControlCreateArgs tabs;
    tabs.host = window;
    tabs.parentIndex = 0;
    tabs.left = kPageLeft, tabs.top = kPageTop, tabs.width = 580, tabs.height = 417;
    tabs.tabWidth = 0, tabs.tabHeight = 0;
    const int area = g.pageTabs[0].create(tabs);
    g.pageTabs[0].setPage(1, "");
    for (int page = 2; page <= 6; ++page) g.pageTabs[0].addPage({});
    const platform::Rect background{0, 0, 580, 419};
    picture(g.mainPictures[3], area, background, 0xFFFFFF, 245);
    picture(g.mainPictures[5], area, background, 0xFFFFFF, 245);
    picture(g.mainPictures[6], area, background, 0xFFFFFF, 245);
    g.pageTabs[0].bindWindow(1, g.mainPictures[3].getIndex());
    g.pageTabs[0].bindWindow(2, g.mainPictures[5].getIndex());
    g.pageTabs[0].bindWindow(3, g.mainPictures[6].getIndex());
    picture(g.mainPictures[12], 0, {70, 480, 650, 520}, 0xFFFFFF, 255);
    g.mainPictures[12].visible(0);
    buildOnlinePage();
    buildLocalPage();
    return window;
}

// Frees what buildPagesWindow built; the window itself goes with the window system.
inline void freePagesWindow() {
    freeGlobals();
}

// Shows navigation page n as the program does: its tab page and its bottom strip.
inline void showNavigationPage(int page) {
    AppGlobals& g = globals();
    g.pageTabs[0].currentPage(page);
    g.mainPictures[4].visible(page == 2 ? 1 : 0);
    g.mainPictures[12].visible(page == 3 ? 1 : 0);
}

// PNG bytes of a plain picture of one colour (0xRRGGBB).
inline std::string plainPicture(int width, int height, std::uint32_t rgb) {
    platform::Surface surface(width, height);
    for (auto& pixel : surface.pixels) pixel = 0xFF000000u | rgb;
    std::vector<std::uint8_t> png;
    platform::image_detail::encodePng(surface, png);
    return {png.begin(), png.end()};
}

}  // namespace sonivex::testing
