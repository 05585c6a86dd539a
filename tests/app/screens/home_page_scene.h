// The main window as far as the home page needs it, on the headless desktop: the globals
// and the library built, the main frame at (50, 50), 650 x 520, with the dark left strip,
// the white top bar and the home and online page backgrounds at their places, then the
// left-strip items, the search box and the home page with the navigation built on them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/globals/AppGlobals.h"
#include "app/screens/AppLook.h"
#include "app/screens/MainWindow.h"
#include "platform/backend/headless/Headless.h"
#include "support/Artifacts.h"
#include "ui/core/UiLibrary.h"
#include "ui/support/HostDesktop.h"

namespace sonivex::testing {

class HomePageScene : public HostDesktop {
protected:
    void SetUp() override {
        HostDesktop::SetUp();
        initUiLibrary();
        initGlobals();
        appLook() = AppLook{};
        appLook().uiFontName = pickInterfaceFont();

        AppGlobals& g = globals();
        HostCreateArgs frame;
        frame.x = 50, frame.y = 50, frame.width = 650, frame.height = 520;
        frame.backgroundColor = 0xFFFFFF;
        frame.layered = 0;
        frame.showTitle = 0;
        // Shown when the build is complete, as the program does.
        frame.visible = 0;
        host = g.mainFrame.create(frame);
        ASSERT_TRUE(host);
        picture(g.mainPictures[1], {0, 0, 70, 520}, 0x302823, 255);
        picture(g.mainPictures[2], {70, 0, 650, 64}, 0xFFFFFF, 255);
        picture(g.mainPictures[3], {70, 64, 650, 483}, 0xFFFFFF, 245);
        picture(g.mainPictures[6], {70, 64, 650, 483}, 0xFFFFFF, 245);
        g.mainPictures[6].visible(0);  // the online page is not the current one

        buildLeftStripItems();
        buildSearchBox();
        buildHomePageAndNavigation();
        pump();
    }
    void TearDown() override {
        freeGlobals();
        HostDesktop::TearDown();
        freeUiLibrary();
    }

    void picture(PictureElement& element, platform::Rect r, std::int32_t colour, int alpha) {
        PictureCreateArgs args;
        args.left = r.left, args.top = r.top, args.width = r.width(), args.height = r.height();
        args.backColor = colour;
        args.backAlpha = alpha;
        ASSERT_GT(element.create(host, args), 0);
    }

    void showWindow() {
        platform::ShowWindow(host, platform::SW_SHOW);
        pump();
    }
    // The window as the desktop shows it, after everything waiting is handled.
    const platform::Surface& shown() {
        pump();
        const platform::Surface* s = platform::headless::shownPicture(host);
        EXPECT_NE(s, nullptr);
        static const platform::Surface none;
        return s ? *s : none;
    }
    // The window as a PNG in artifacts/.
    void saveShot(const std::string& name) {
        const platform::Surface& picture = shown();
        std::vector<std::uint32_t> pixels;
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x) pixels.push_back(picture.row(y)[x] & 0xFFFFFF);
        sxtest::saveArtifactPng(pixels, picture.width, picture.height, name);
    }
    // The pixel at a client point, as 0xRRGGBB.
    std::uint32_t rgbAt(int x, int y) { return shown().row(y)[x] & 0xFFFFFF; }

    platform::Hwnd host;
};

}  // namespace sonivex::testing
