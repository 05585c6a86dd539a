// The whole main window on the headless desktop (tests/app/support/MainWindowScene.h), with
// what the home page tests look at: the window's picture, its pixels and a screenshot.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/frame/AppLook.h"
#include "app/main/MainWindow.h"
#include "app/support/MainWindowScene.h"
#include "support/Artifacts.h"

namespace sonivex::testing {

class HomePageScene : public MainWindowScene {
protected:
    void SetUp() override {
        MainWindowScene::SetUp();
        host = form();
    }

    // Lets the first show's effect and every other wait run out.
    void settle(int ms = 1000) {
        for (int i = 0; i < ms; i += 10) {
            clock_->advance(10);
            pump();
        }
    }
    // The window as the desktop shows it once everything waiting is done.
    const platform::Surface& shown() {
        settle();
        const platform::Surface* s = platform::headless::shownPicture(host);
        EXPECT_NE(s, nullptr);
        static const platform::Surface none;
        return s ? *s : none;
    }
    // The pixel at a client point, as 0xRRGGBB.
    std::uint32_t rgbAt(int x, int y) { return shown().row(y)[x] & 0xFFFFFF; }
    // The window as a PNG in artifacts/.
    void saveShot(const std::string& name) {
        const platform::Surface& picture = shown();
        std::vector<std::uint32_t> pixels;
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x) pixels.push_back(picture.row(y)[x] & 0xFFFFFF);
        sxtest::saveArtifactPng(pixels, picture.width, picture.height, name);
    }

    platform::Hwnd host;
};

}  // namespace sonivex::testing
