// What the page tests build the pages into, whichever window system runs: the program's
// global objects and the main window at (50, 50), 650 x 520, built piece by piece as the
// program builds it, up to the two sound pages.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/globals/AppGlobals.h"
#include "app/screens/AppLook.h"
#include "app/screens/MainForm.h"
#include "app/screens/MainWindow.h"
#include "platform/win/win.h"
#include "platform/gdiplus/image_internal.h"
#include "ui/core/UiLibrary.h"

namespace sonivex::testing {

inline constexpr int kPageLeft = 70, kPageTop = 64;

// The main window's form with the frame, the page area and the two pages built into it by
// the program's own pieces, and shown; 0 when the form could not be made. The status
// strip of the online page is made here at its place while the home page's piece does
// not make it yet.
inline platform::Hwnd buildPagesWindow() {
    initUiLibrary();
    initGlobals();
    appLook() = AppLook{};
    const platform::Hwnd form = loadMainForm(nullptr);
    if (!form) return form;
    bindMainFrame(form);
    buildLeftStrip();
    buildLeftStripItems();
    buildTopBar();
    buildSearchBox();
    buildTitleBar();
    buildPageArea();
    buildHomePageAndNavigation();
    AppGlobals& g = globals();
    if (!g.mainPictures[12].isCreated()) {
        PictureCreateArgs strip;
        strip.left = 70, strip.top = 480, strip.width = 580, strip.height = 40;
        strip.backColor = 0xFFFFFF;
        strip.backAlpha = 255;
        g.mainPictures[12].create(form, strip);
        g.mainPictures[12].visible(0);
    }
    buildOnlinePage();
    buildLocalPage();
    platform::ShowWindow(form, platform::SW_SHOWNORMAL);
    return form;
}

// Frees what buildPagesWindow built; the window itself goes with the window system.
inline void freePagesWindow() {
    freeGlobals();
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
