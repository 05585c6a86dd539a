// The skin colour pushed into the main window: the tinted pictures and the elements that
// wear them, made for the navigation buttons and the pages shown so far and for the rest
// at their first need, always as a full pass in the colour of the moment would make them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/board/SoundStore.h"
#include "app/board/SoundTiles.h"
#include "app/frame/AppAssets.h"
#include "app/frame/AppLook.h"
#include "app/main/Navigation.h"
#include "app/main/SkinColour.h"
#include "app/skin/SkinIcons.h"
#include "app/online/SearchScreen.h"
#include "app/settings/StartupConfig.h"
#include "app/support/MainWindowScene.h"
#include "app/support/PagesParents.h"
#include "ui/draw/ColorMatrix.h"

namespace sonivex {
namespace {

using testing::MainWindowScene;
using platform::ColorRef;

constexpr ColorRef kBlue(0x2080F0), kGreen(0x20C040);

std::string expectedIcon(int entry, ColorRef colour) {
    const SkinIconSource& source = kSkinIconSources[static_cast<std::size_t>(entry)];
    return tintedImageCopy(source.width, source.height, appAssetBytes(source.asset), colour, 1);
}

std::string shipped(int entry) { return appAssetBytes(kSkinIconSources[static_cast<std::size_t>(entry)].asset); }

bool assetsShipped() {
    for (const SkinIconSource& source : kSkinIconSources) {
        if (appAssetBytes(source.asset).empty()) return false;
    }
    return true;
}

// What happens after the start, in order.
struct Step {
    enum Kind { Show, Click, Hover, Colour, MarkPager, HotkeyTile } kind;
    // Show, Click, Hover: a navigation button (1 to 5); Colour: the colour; MarkPager: a
    // mainButtons index
    int value = 0;
};

struct SkinCase {
    const char* name;
    int startPage;  // the navigation button the start restores
    std::string savedPager;
    std::vector<Step> steps;
    bool localDressed, onlineDressed;
    int markedButton;  // mainButtons index of the marked pager button, -1 for none
};

void PrintTo(const SkinCase& c, std::ostream* os) { *os << c.name; }

const Step kShowLocal{Step::Show, 2}, kShowOnline{Step::Show, 3}, kShowHome{Step::Show, 1};
const Step kPickGreen{Step::Colour, static_cast<int>(kGreen.value)};
const Step kPickBlue{Step::Colour, static_cast<int>(kBlue.value)};
const Step kPickDefault{Step::Colour, static_cast<int>(kDefaultSkinColour.value)};
const Step kHotkeyTile{Step::HotkeyTile};

const SkinCase kSkinCases[] = {
    {"StartOnHome", 1, "", {}, false, false, -1},
    {"StartOnLocal", 2, "", {}, true, false, -1},
    {"StartOnOnlineWithSavedPage", 3, "5", {}, false, true, 4},
    {"StartOnSettings", 4, "", {}, false, false, -1},
    {"StartOnAbout", 5, "5", {}, false, false, -1},
    {"LocalShownLater", 1, "", {kShowLocal}, true, false, -1},
    {"OnlineShownLaterMarksTheSavedPage", 1, "4", {kShowOnline}, false, true, 3},
    {"ColourPickedBeforeLocalFirstShowed", 1, "", {kPickGreen, kShowLocal}, true, false, -1},
    {"ColourPickedBeforeOnlineFirstShowed", 1, "", {kPickGreen, kPickBlue, kShowOnline}, false, true, -1},
    {"ColourPickedOnTheLocalPage", 2, "", {kPickGreen}, true, false, -1},
    {"ShownPagesRenewedWhileAway", 1, "", {kShowLocal, kShowOnline, kShowHome, kPickBlue, kPickBlue, kPickGreen},
     true, true, -1},
    {"DefaultAfterCustom", 1, "", {kPickGreen, kShowOnline, kShowHome, kPickDefault}, false, true, -1},
    {"PagerMarkedBeforeItsPageShowed", 1, "", {{Step::MarkPager, 4}, kShowOnline}, false, true, 4},
    {"PagerMarkedThenColourThenShown", 1, "", {{Step::MarkPager, 9}, kPickGreen, kShowOnline}, false, true, 9},
    {"HotkeyMarkOnAPageNotShown", 1, "", {kHotkeyTile}, false, false, -1},
    {"HotkeyMarkThenColourThenShown", 1, "", {kHotkeyTile, kPickBlue, kShowLocal}, true, false, -1},
    {"NavButtonHovered", 1, "", {{Step::Hover, 3}}, false, false, -1},
    {"NavButtonHoveredThenColour", 1, "", {{Step::Hover, 5}, kPickGreen}, false, false, -1},
    {"NavButtonClickedAfterAColour", 1, "", {kPickBlue, {Step::Click, 2}}, true, false, -1},
};

class SkinPicturesTest : public MainWindowScene, public ::testing::WithParamInterface<SkinCase> {
protected:
    void prepare() override {
        if (GetParam().startPage != 1) {
            writeSetting("dangqian", "shihoubaocun", "shi");
            writeSetting("daohan", "weizhi", std::to_string(GetParam().startPage));
        }
        if (!GetParam().savedPager.empty()) writeSetting("dqym", "zhi", GetParam().savedPager);
    }

    void run(const Step& step) {
        switch (step.kind) {
        case Step::Show:
            showNavPage(g().navButtons[step.value - 1]);
            showNavigationPage(step.value);
            navNeeded_[step.value - 1] = true;
            break;
        case Step::Click:
            clickElement(g().navButtons[step.value - 1]);
            navNeeded_[step.value - 1] = true;
            break;
        case Step::Hover:
            platform::headless::mouseMove(middleOf(g().navButtons[step.value - 1]));
            navNeeded_[step.value - 1] = true;
            break;
        case Step::Colour:
            appLook().skinColour = ColorRef(static_cast<std::uint32_t>(step.value));
            applySkinColour();
            break;
        case Step::MarkPager:
            highlightPageButton(g().mainButtons[step.value]);
            break;
        case Step::HotkeyTile:
            hotkeyRow_ = addSoundRow("掌声【快捷键F1】", "C:\\掌声.mp3");
            markHotkeyRows();
            break;
        }
        pump();
    }

    // A button the pass has not reached hovers with its resting face, or with none.
    static bool wearsNoTint(const ButtonElement& button) {
        const ButtonStateImages images = button.getStateImages();
        return images.hover.empty() || images.hover == images.normal;
    }

    // The button checked at the start and those checked or hovered since wear their tinted
    // faces; the others none yet.
    void expectNavButtons(ColorRef colour) {
        for (int k = 0; k < kNavButtonCount; ++k) {
            SCOPED_TRACE(k);
            const auto images = g().navButtons[k].stateImages();
            if (!navNeeded_[k]) {
                EXPECT_TRUE(images[1].empty() || images[1] == images[0]);
                continue;
            }
            const std::string tinted = expectedIcon(kFirstNavIcon + k, colour);
            EXPECT_EQ(images[0], shipped(kFirstNavIcon + k));
            EXPECT_EQ(images[1], tinted);
            EXPECT_EQ(images[2], tinted);
        }
    }

    void expectLocalPage(bool dressed, ColorRef colour) {
        const ButtonStateImages header = g().foldHandle().getStateImages();
        if (!dressed) {
            EXPECT_TRUE(wearsNoTint(g().foldHandle())) << "the header button untouched";
            EXPECT_EQ(g().volumeSlider.useImages(), 0) << "the slider untouched";
            return;
        }
        const std::string tinted = expectedIcon(kHeaderIcon, colour);
        EXPECT_EQ(header.normal, shipped(kHeaderIcon));
        EXPECT_EQ(header.hover, tinted);
        EXPECT_EQ(header.pressed, tinted);
        EXPECT_EQ(header.disabled, tinted);
        EXPECT_EQ(g().volumeSlider.useImages(), 1);
    }

    void expectOnlinePage(bool dressed, int marked, ColorRef colour) {
        if (!dressed) {
            for (int b : kWidePagerButtons) EXPECT_TRUE(wearsNoTint(g().mainButtons[b])) << b;
            return;
        }
        const std::string wide = expectedIcon(kWidePagerIcon, colour), number = expectedIcon(kPageNumberIcon, colour);
        for (int b : kWidePagerButtons) {
            const ButtonStateImages images = g().mainButtons[b].getStateImages();
            EXPECT_EQ((std::vector<std::string>{images.normal, images.hover, images.pressed}),
                      (std::vector<std::string>{shipped(kWidePagerIcon), wide, wide}))
                << "button " << b;
        }
        for (int b : kPageNumberButtons) {
            const ButtonStateImages images = g().mainButtons[b].getStateImages();
            const std::string normal = b == marked ? number : shipped(kPageNumberIcon);
            EXPECT_EQ((std::vector<std::string>{images.normal, images.hover, images.pressed}),
                      (std::vector<std::string>{normal, number, number}))
                << "button " << b;
        }
    }

    // Every entry made so far is of the colour in use; those of pages not shown are not made.
    void expectEntries(const SkinCase& c, ColorRef colour) {
        bool made[10] = {};
        made[kWidePagerIcon] = c.onlineDressed;
        made[kPageNumberIcon] = c.onlineDressed || c.markedButton >= 0;
        for (int k = 0; k < kNavButtonCount; ++k) made[kFirstNavIcon + k] = navNeeded_[k];
        made[kHeaderIcon] = made[kSliderFillIcon] = c.localDressed;
        made[kHotkeyMarkIcon] = hotkeyRow_ > 0;
        for (const SkinIconSource& source : kSkinIconSources) {
            SCOPED_TRACE(source.asset);
            EXPECT_EQ(g().skinIcons[source.entry], made[source.entry] ? expectedIcon(source.entry, colour) : "");
        }
        EXPECT_TRUE(g().skinIcons[10].empty()) << "an entry the pass does not own";
        if (hotkeyRow_ > 0) {
            const ListViewItem& tile = *g().soundLists[0].item(hotkeyRow_);
            EXPECT_EQ(tile.markImage0, expectedIcon(kHotkeyMarkIcon, colour));
            EXPECT_EQ(tile.markImage2, expectedIcon(kHotkeyMarkIcon, colour));
        }
    }

    int hotkeyRow_ = 0;
    bool navNeeded_[kNavButtonCount] = {};
};

// The start and what follows it leave each picture and each element that wears one as a
// whole pass in the colour of the moment leaves them, and make nothing for a page not shown.
TEST_P(SkinPicturesTest, PicturesOfTheColourInUseOnlyWhereAPageShowedOrReadThem) {
    if (!assetsShipped()) GTEST_SKIP() << "the program's pictures are not drawn";
    const SkinCase& c = GetParam();
    navNeeded_[c.startPage - 1] = true;
    for (const Step& step : c.steps) run(step);
    const ColorRef colour = appLook().skinColour;
    expectEntries(c, colour);
    expectNavButtons(colour);
    expectLocalPage(c.localDressed, colour);
    expectOnlinePage(c.onlineDressed, c.markedButton, colour);
}

INSTANTIATE_TEST_SUITE_P(Cases, SkinPicturesTest, ::testing::ValuesIn(kSkinCases),
                         [](const ::testing::TestParamInfo<SkinCase>& info) { return std::string(info.param.name); });

class SkinColourTest : public MainWindowScene {};

// The saved pager position marks that button with all three pictures whenever the pager
// takes a new colour; no position, or one outside mainButtons, marks none.
TEST_F(SkinColourTest, SavedPagerPositionMarksOnlyAButtonInsideTheRow) {
    if (!assetsShipped()) GTEST_SKIP() << "the program's pictures are not drawn";
    struct Row {
        const char* name;
        std::string saved;
        int marked;  // index into mainButtons, -1 for none
    };
    const Row rows[] = {{"page 2", "5", 4}, {"empty", "", -1}, {"past the row", "21", -1}, {"zero", "0", -1},
                        {"not a number", "x", -1}, {"page 6", "16", 15}};
    ASSERT_TRUE(g().mainButtons[4].isCreated());
    showNavigationPage(3);
    bool blue = false;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        writeSetting("dqym", "zhi", row.saved);
        blue = !blue;
        appLook().skinColour = blue ? kBlue : kGreen;
        applySkinColour();
        for (int b : kPageNumberButtons) {
            const ButtonStateImages images = g().mainButtons[b].getStateImages();
            EXPECT_EQ(images.normal == g().skinIcons[kPageNumberIcon], b == row.marked) << "button " << b;
        }
    }
}

// Writes black pictures for the given shipped names into a folder of the test's own and
// points the program's pictures there: a tinted copy of black is the skin colour itself.
class BlackPictures {
public:
    BlackPictures(const std::filesystem::path& folder, std::initializer_list<const SkinIconSource*> sources)
        : shipped_("SX_ASSETS", folder.string()) {
        std::filesystem::create_directories(folder / "app");
        for (const SkinIconSource* source : sources) {
            std::ofstream(folder / "app" / std::string(source->asset), std::ios::binary)
                << testing::plainPicture(source->width, source->height, 0x000000);
        }
    }

private:
    testutil::EnvVar shipped_;
};

// The hovered navigation button must show exactly the skin colour where the resting one
// shows black, also when it is first hovered after the colour was picked.
TEST_F(SkinColourTest, HoveredNavigationButtonShowsTheSkinColour) {
    BlackPictures black(std::filesystem::path(runDirectory()) / "assets",
                        {&kSkinIconSources[2], &kSkinIconSources[3], &kSkinIconSources[4], &kSkinIconSources[5],
                         &kSkinIconSources[6]});
    appLook().skinColour = kBlue;  // RGB F0 80 20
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
    EXPECT_NE(shownPixel(), 0xF08020u) << "no tinted face before the first hover";
    // Its faces come with the first hover, in the colour of the moment.
    platform::headless::mouseMove(middleOf(local));
    EXPECT_EQ(shownPixel(), 0xF08020u);
    platform::headless::mouseMove(screenPoint(1, 1));
    EXPECT_EQ(shownPixel(), 0x000000u) << "the resting face";
}

// A colour picked on the home page reaches the volume slider of the local page in the
// page's first picture: the slider's fill, tinted from a black track, is the colour itself.
TEST_F(SkinColourTest, TheLocalPageFirstShowsItsSliderInTheColourPickedBefore) {
    BlackPictures black(std::filesystem::path(runDirectory()) / "assets", {&kSkinIconSources[kSliderFillIcon]});
    appLook().skinColour = kBlue;
    applySkinColour();
    pump();
    ASSERT_EQ(g().volumeSlider.useImages(), 0) << "the slider waits for its page";
    showNavPage(g().navButtons[1]);
    showNavigationPage(2);
    pump();
    ASSERT_EQ(g().volumeSlider.useImages(), 1);
    const platform::Rect track = g().volumeSlider.getHostRect();
    const platform::Surface* shown = platform::headless::shownPicture(form());
    ASSERT_NE(shown, nullptr);
    // Near the track's left end, well before the thumb at the volume 80.
    EXPECT_EQ(shown->at(track.left + 6, (track.top + track.bottom) / 2) & 0xFFFFFFu, 0xF08020u);
}

// The hotkey marks on the board shown take a new colour at once, as the rest of the
// window does, not only when something else repaints the board.
TEST_F(SkinColourTest, TheBoardsHotkeyMarksTakeANewColourAtOnce) {
    if (!assetsShipped()) GTEST_SKIP() << "the program's pictures are not drawn";
    showNavPage(g().navButtons[1]);
    showNavigationPage(2);
    ListViewElement& board = g().soundLists[0];
    const int row = addSoundRow("掌声【快捷键F1】", "C:\\掌声.mp3");
    markHotkeyRows();
    board.redraw();
    pump();
    const platform::Rect host = board.getHostRect();
    const platform::RectF tile = board.getItemRect(row);
    // Inside the mark, which sits at (102, 17) in its tile.
    const int x = host.left + static_cast<int>(tile.x) + 102 + 8, y = host.top + static_cast<int>(tile.y) + 17 + 8;
    const auto markPixel = [&] {
        pump();
        const platform::Surface* shown = platform::headless::shownPicture(form());
        return shown ? shown->at(x, y) & 0xFFFFFFu : 0u;
    };
    const std::uint32_t before = markPixel();
    appLook().skinColour = kGreen;
    applySkinColour();
    const std::uint32_t atOnce = markPixel();
    board.redraw();
    const std::uint32_t repainted = markPixel();
    EXPECT_NE(repainted, before) << "the mark is drawn in the colour";
    EXPECT_EQ(atOnce, repainted);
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
