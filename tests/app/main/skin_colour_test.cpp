// The skin colour pushed into the main window: the tinted pictures it renews and the
// buttons that take them, run twice and with another colour.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/frame/AppAssets.h"
#include "app/frame/AppLook.h"
#include "app/main/Navigation.h"
#include "app/main/SkinColour.h"
#include "app/support/MainWindowScene.h"
#include "app/support/PagesParents.h"
#include "ui/draw/ColorMatrix.h"

namespace sonivex {
namespace {

using testing::MainWindowScene;

class SkinColourTest : public MainWindowScene {
protected:
    static std::string expectedIcon(const SkinIconSource& source, platform::ColorRef colour) {
        return tintedImageCopy(source.width, source.height, appAssetBytes(source.asset), colour, 1);
    }
    static bool assetsShipped() {
        for (const SkinIconSource& source : kSkinIconSources) {
            if (appAssetBytes(source.asset).empty()) return false;
        }
        return true;
    }
};

// Which button shows which tinted entry as its hover and pressed picture.
struct TintedButton {
    const char* name;
    int button;
    int entry;
};
constexpr TintedButton kTintedButtons[] = {
    {"previous page", 2, 0}, {"next page", 16, 0}, {"page 1", 3, 1}, {"page 2", 4, 1},  {"page 3", 7, 1},
    {"page 4", 9, 1},        {"page 5", 10, 1},    {"page 6", 15, 1}, {"category header", 12, 7},
};

TEST_F(SkinColourTest, EachRunLeavesOnePictureOfTheCurrentColourPerEntry) {
    if (!assetsShipped()) GTEST_SKIP() << "the program's pictures are not drawn";
    for (platform::ColorRef colour : {platform::ColorRef(0x2080F0), platform::ColorRef(0x20C040)}) {
        appLook().skinColour = colour;
        applySkinColour();
        applySkinColour();
        for (const SkinIconSource& source : kSkinIconSources) {
            SCOPED_TRACE(source.asset);
            EXPECT_FALSE(g().skinIcons[source.entry].empty());
            EXPECT_EQ(g().skinIcons[source.entry], expectedIcon(source, colour));
        }
        for (const TintedButton& row : kTintedButtons) {
            SCOPED_TRACE(row.name);
            if (!g().mainButtons[row.button].isCreated()) continue;
            const ButtonStateImages images = g().mainButtons[row.button].getStateImages();
            EXPECT_EQ(images.hover, g().skinIcons[row.entry]);
            EXPECT_EQ(images.pressed, g().skinIcons[row.entry]);
            EXPECT_NE(images.normal, g().skinIcons[row.entry]);
        }
        for (int k = 0; k < kNavButtonCount; ++k) {
            SCOPED_TRACE(k);
            const auto images = g().navButtons[k].stateImages();
            EXPECT_EQ(images[1], g().skinIcons[2 + k]);
            EXPECT_EQ(images[2], g().skinIcons[2 + k]);
            EXPECT_EQ(images[0], appAssetBytes(kSkinIconSources[2 + k].asset));
        }
    }
    // Entries the pass does not own stay as they were.
    EXPECT_TRUE(g().skinIcons[10].empty());
}

// The saved pager position marks that button with all three pictures; no position, or one
// outside mainButtons, marks none.
TEST_F(SkinColourTest, SavedPagerPositionMarksOnlyAButtonInsideTheRow) {
    if (!assetsShipped()) GTEST_SKIP() << "the program's pictures are not drawn";
    struct Row {
        const char* name;
        std::string saved;
        int marked;  // index into mainButtons, -1 for none
    };
    const Row rows[] = {{"page 2", "5", 4}, {"empty", "", -1}, {"past the row", "21", -1}, {"zero", "0", -1},
                        {"not a number", "x", -1}};
    ASSERT_TRUE(g().mainButtons[4].isCreated());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        writeSetting("dqym", "zhi", row.saved);
        applySkinColour();
        for (int b : kPageNumberButtons) {
            if (!g().mainButtons[b].isCreated()) continue;
            const ButtonStateImages images = g().mainButtons[b].getStateImages();
            EXPECT_EQ(images.normal == g().skinIcons[1], b == row.marked) << "button " << b;
        }
    }
}

// A black navigation picture: its tinted copy is the skin colour itself, so the hovered
// button must show exactly that colour where the resting one shows black.
TEST_F(SkinColourTest, HoveredNavigationButtonShowsTheSkinColour) {
    const std::filesystem::path assets = std::filesystem::path(runDirectory()) / "assets";
    std::filesystem::create_directories(assets / "app");
    const std::string black = testing::plainPicture(72, 50, 0x000000);
    for (int k = 0; k < kNavButtonCount; ++k) {
        std::ofstream(assets / "app" / std::string(kSkinIconSources[2 + k].asset), std::ios::binary) << black;
    }
    testutil::EnvVar shipped("SX_ASSETS", assets.string());
    appLook().skinColour = platform::ColorRef(0x2080F0);  // RGB F0 80 20
    applySkinColour();
    // The home button is the checked one and shows its pressed picture at rest.
    RadioButtonElement& local = g().navButtons[1];
    ASSERT_TRUE(local.isCreated());
    ASSERT_EQ(local.checked(), 0);
    const platform::Rect r = local.getHostRect();
    const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    // Long enough for the hover to fade fully in.
    auto shownPixel = [&] {
        for (int ms = 0; ms < 1000; ms += 10) {
            clock_->advance(10);
            pump();
        }
        const platform::Surface* shown = platform::headless::shownPicture(form());
        return shown ? shown->at(x, y) & 0xFFFFFFu : 0xDEADu;
    };
    platform::headless::mouseMove(screenPoint(1, 1));
    const std::uint32_t resting = shownPixel();
    platform::headless::mouseMove(middleOf(local));
    EXPECT_EQ(shownPixel(), 0xF08020u);
    EXPECT_EQ(resting, 0x000000u);
}

TEST_F(SkinColourTest, WindowsNotYetOpenedAreLeftUntouched) {
    ASSERT_FALSE(g().inputBoxFrame.isCreated());
    ASSERT_FALSE(g().updateFrame.isCreated());
    applySkinColour();
    EXPECT_FALSE(g().inputBoxFrame.isCreated());
    EXPECT_FALSE(g().inputBoxPicture.isCreated());
    EXPECT_FALSE(g().manualDownloadButton.isCreated());
}

}  // namespace
}  // namespace sonivex
