// The local sounds page as the main window's build leaves it: every element at its place,
// the board's tile grid, the folded category list, the store that never shows, the
// volume's range, and the page as it is drawn with three sounds on it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/frame/AppAssets.h"
#include "app/board/LocalPage.h"
#include "app/support/PagesScene.h"
#include "app/board/Volume.h"
#include "ui/support/TestElement.h"
#include "ui/draw/GdiImage.h"

namespace sonivex {
namespace {

using namespace platform;

class LocalPageTest : public testing::PagesScene {
protected:
    static ListViewElement& board() { return globals().soundLists[0]; }
    static ListViewElement& categories() { return globals().soundLists[2]; }
    static void addTiles(int count, const std::string& image = {}) {
        for (int n = 1; n <= count; ++n) {
            ItemArgs tile;
            tile.icon = image;
            tile.text = "音效" + std::to_string(n);
            board().insertItem(tile);
        }
    }
};

TEST_F(LocalPageTest, EveryElementStandsInItsParentAtItsPlace) {
    AppGlobals& g = globals();
    EXPECT_EQ(g.mainPictures[4].getVisibleFlag(), 0) << "the strip shows with its page only";
    EXPECT_EQ(g.mainButtons[12].getStateImages().normal, "") << "the page's first show gives the images";
    showPage(2);
    const ElementBase* page = &g.mainPictures[5];
    const ElementBase* strip = &g.mainPictures[4];
    const testing::Placed rows[] = {
        {"soundList", board(), page, {5, 5, 575, 411}, 1, {}},
        {"categoryList", categories(), page, {-2, -4, -2, 419}, 1, {}},
        {"fold handle", g.mainButtons[12], page, {0, 120, 13, 260}, 1, ""},
        {"category rule", g.mainPictures[7], &categories(), {124, 0, 125, 423}, 1, {}},
        {"bottom strip", g.mainPictures[4], nullptr, {70, 480, 650, 520}, 1, {}},
        {"progress caption", g.mainLabels[2], strip, {20, 10, 77, 32}, 1, "播放进度"},
        {"playProgressBar", g.playProgressBar, strip, {80, 16, 260, 26}, 1, {}},
        {"volume caption", g.mainLabels[3], strip, {315, 10, 371, 32}, 1, "音量%99"},
        {"speaker switch", g.optionSwitches[0], strip, {370, 9, 389, 28}, 1, {}},
        {"volumeSlider", g.volumeSlider, strip, {390, 10, 550, 32}, 1, {}},
    };
    for (const testing::Placed& row : rows) testing::expectPlaced(row);
    EXPECT_EQ(g.mainButtons[12].tooltipText(), "音效分组");
    EXPECT_EQ(g.mainButtons[12].getStateImages().normal, appAssetBytes("fold_handle.png"));
}

TEST_F(LocalPageTest, TheBottomStripControlsStartAsBuilt) {
    AppGlobals& g = globals();
    EXPECT_EQ(g.playProgressBar.getMaximum(), 100);
    EXPECT_EQ(g.playProgressBar.setPosition(), 0);
    EXPECT_EQ(g.volumeSlider.getMinimum(), 20);
    EXPECT_EQ(g.volumeSlider.getMaximum(), 99);
    EXPECT_EQ(g.volumeSlider.position(), 20);
    const SwitchAppearance look = g.optionSwitches[0].appearance();
    EXPECT_EQ(g.optionSwitches[0].capsuleMode(), 1);
    EXPECT_EQ(look.onColor, 0x00FF00);
    EXPECT_EQ(look.onText, "开启");
    EXPECT_EQ(look.offText, "关闭");
    EXPECT_EQ(look.checkedImage, appAssetBytes("volume_on.png"));
    EXPECT_EQ(look.uncheckedImage, appAssetBytes("volume_off.png"));
    if (look.checkedImage->empty() || look.uncheckedImage->empty()) GTEST_SKIP() << "speaker pictures not drawn yet";
    for (const std::string* bytes : {&*look.checkedImage, &*look.uncheckedImage}) {
        GdiImage picture;
        ASSERT_EQ(picture.loadFromBytes(*bytes), 0);
        EXPECT_EQ(picture.width(), 19);
        EXPECT_EQ(picture.height(), 19);
    }
}

TEST_F(LocalPageTest, TheListsHaveTheirModesAndMetrics) {
    const ListViewState& tiles = board().state();
    EXPECT_EQ(tiles.displayMode, kIconListMode);
    EXPECT_EQ(tiles.tileWidth, 123);
    EXPECT_EQ(tiles.tileHeight, 38);
    EXPECT_EQ(tiles.iconWidth, 125);
    EXPECT_EQ(tiles.iconHeight, 40);
    EXPECT_EQ(tiles.tileGapY, 20.0f);
    EXPECT_EQ(tiles.marginX, 10);
    EXPECT_EQ(tiles.marginY, 5);
    EXPECT_EQ(tiles.bordered, 0);
    EXPECT_EQ(tiles.multiSelect, 1);
    // The text stands between the tile picture's play icon and the hotkey mark's place.
    EXPECT_EQ(tiles.textMargins, (std::array<float, 4>{kTileTextLeft, -1, kTileTextRight - kTileTextLeft - kTileWidth, 0}));
    EXPECT_EQ(tiles.imageMargins, (std::array<float, 4>{15, 2, 0, 0}));
    EXPECT_EQ(board().getItemCount(), 0);

    const ListViewState& titles = categories().state();
    EXPECT_EQ(titles.displayMode, kReportMode);
    EXPECT_EQ(titles.rowHeight, 45);
    EXPECT_EQ(titles.headerVisible, 0);
    EXPECT_EQ(titles.multiSelect, 0);
    EXPECT_EQ(titles.backColour, 0xECECEC);
    EXPECT_EQ(titles.gridColour, 0xC0C0C0);
    EXPECT_EQ(categories().getColumnCount(), 1);
    EXPECT_EQ(categories().getColumnWidth(1), 125);
    EXPECT_EQ(categories().getItemCount(), 0);
}

// Four tiles to a row beside the scroll bar: the free width of the row is shared among
// its three gaps, (570 - 12 - 8 - 10 - 4 x 123) / 3 = 16, so they stand 139 apart, and
// the rows 38 + 20 = 58 apart.
TEST_F(LocalPageTest, TilesFollowThePitch) {
    addTiles(6);
    board().redraw();
    const float top = 5.0f - static_cast<float>(board().vScrollBar().position());
    const struct {
        int row;
        float x, y;
    } tiles[] = {{1, 10, 0}, {2, 10 + 139, 0}, {4, 10 + 3 * 139, 0}, {5, 10, 58}, {6, 10 + 139, 58}};
    for (const auto& tile : tiles) {
        SCOPED_TRACE(tile.row);
        const RectF r = board().getItemRect(tile.row);
        EXPECT_EQ(r.x, tile.x);
        EXPECT_EQ(r.y, top + tile.y);
        EXPECT_EQ(r.w, 123);
        EXPECT_EQ(r.h, 38);
    }
}

TEST_F(LocalPageTest, MoreTilesThanFitShowTheScrollBarAtTheRightEdge) {
    showPage(2);
    addTiles(8);
    board().redraw();
    pump();
    EXPECT_EQ(board().vScrollBar().getVisibleFlag(), 0) << "two rows fit";
    addTiles(32);
    board().redraw();
    pump();
    EXPECT_EQ(board().vScrollBar().getVisibleFlag(), 1);
    // Inside the right edge: the bar's width and two pixels from it.
    EXPECT_EQ(board().vScrollBar().getLocalRect().left, 570 - 12 - 2);
}

TEST_F(LocalPageTest, TheStoreIsBoundToPageSixAndNeverShows) {
    AppGlobals& g = globals();
    std::vector<int> pages;
    std::vector<std::intptr_t> targets;
    g.pageTabs[0].getBindings(pages, targets);
    bool bound = false;
    for (std::size_t n = 0; n < pages.size(); ++n)
        if (targets[n] == g.soundGroupList.getIndex()) bound = pages[n] == 6;
    EXPECT_TRUE(bound);
    EXPECT_EQ(g.pageTabs[0].pageCount(), 6);
    EXPECT_EQ(g.soundGroupList.getParentIndex(), g.pageTabs[0].getIndex());
    EXPECT_EQ(g.soundGroupList.getGroupCount(), 0);
    for (int page : {2, 1, 3, 5, 4, 2}) {
        showPage(page);
        EXPECT_EQ(g.soundGroupList.getVisibleFlag(), 0) << "page " << page;
    }
}

// Folding and unfolding in any order: the list and the board always stand side by side and
// come back to where they started.
TEST_F(LocalPageTest, TheCategoryListFoldsAndUnfoldsBesideTheBoard) {
    showPage(2);
    const struct {
        bool unfold;
        int listWidth, boardLeft, boardWidth;
    } steps[] = {{true, 125, 125, 445}, {false, 0, 5, 570}, {false, 0, 5, 570}, {true, 125, 125, 445}, {true, 125, 125, 445}};
    EXPECT_FALSE(categoryListUnfolded()) << "folded at start";
    for (const auto& step : steps) {
        SCOPED_TRACE(step.unfold ? "unfold" : "fold");
        showCategoryList(step.unfold);
        EXPECT_EQ(categoryListUnfolded(), step.unfold);
        EXPECT_EQ(categories().getLocalRect(), (Rect{-2, -4, -2 + step.listWidth, 419}));
        EXPECT_EQ(board().getLocalRect(), (Rect{step.boardLeft, 5, step.boardLeft + step.boardWidth, 411}));
        // The column fits the unfolded list: no horizontal bar along its bottom, which
        // shows the list's grey as its middle does.
        if (step.unfold) {
            EXPECT_EQ(categories().state().hScrollShown, 0);
            EXPECT_EQ(shownPixel(testing::kPageLeft + 60, testing::kPageTop + 408),
                      shownPixel(testing::kPageLeft + 60, testing::kPageTop + 300));
        }
    }
    // The rule between the titles and the board shows with the list.
    EXPECT_EQ(shownPixel(testing::kPageLeft - 2 + 124, testing::kPageTop + 300), 0xECECECu);
    showCategoryList(false);
    EXPECT_EQ(shownPixel(testing::kPageLeft - 2 + 124, testing::kPageTop + 300), 0xFFFFFFu);
}

// Files dropped on the sound board reach the main window's drop routine, path by path.
TEST_F(LocalPageTest, TheMainWindowTakesDroppedFiles) {
    showPage(2);
    testing::RecordingRoutine dropped(0, 4);
    globals().mainFrame.setDropFilesHandler(dropped.handle);
    headless::dropFiles({50 + 300, 50 + 200}, {"/tmp/a.mp3", "/tmp/b.WAV"});
    pump();
    EXPECT_EQ(dropped.calls.size(), 2u);
}

TEST_F(LocalPageTest, TheVolumeStaysWithinTheSlidersRange) {
    const struct {
        const char* saved;
        int volume;
    } settings[] = {{"", 80},  {"55", 55}, {"0", 20},   {"100", 99}, 
                    {"-5", 20}, {"abc", 20}, {"64abc", 64}, {"99999999999999999999", 99}};
    for (const auto& setting : settings) EXPECT_EQ(volumeFromSetting(setting.saved), setting.volume) << setting.saved;

    const struct {
        int asked, shown;
    } shows[] = {{5, 20}, {20, 20}, {63, 63}, {99, 99}, {150, 99}};
    AppGlobals& g = globals();
    for (const auto& show : shows) {
        SCOPED_TRACE(show.asked);
        EXPECT_EQ(showVolume(show.asked), show.shown);
        EXPECT_EQ(g.volumeSlider.position(), show.shown);
        EXPECT_EQ(g.mainLabels[3].getCaptionText(), "音量%" + std::to_string(show.shown));
    }
}

// The keys move the thumb by one or by a page and stop at either end of the range.
TEST_F(LocalPageTest, TheKeysKeepTheVolumeWithinTheRange) {
    showPage(2);
    SliderElement& slider = globals().volumeSlider;
    const Rect track = slider.getHostRect();
    headless::click({50 + track.left + 2, 50 + (track.top + track.bottom) / 2});
    pump();
    for (int n = 0; n < 5; ++n) headless::pressKey(VK_LEFT);
    pump();
    EXPECT_EQ(slider.position(), 20);
    for (int n = 0; n < 20; ++n) headless::pressKey(VK_NEXT);
    pump();
    EXPECT_EQ(slider.position(), 99);
    headless::pressKey(VK_RIGHT);
    pump();
    EXPECT_EQ(slider.position(), 99);
}

// The page on screen with three sounds: the tiles at their pitch, the folded category list
// showing nothing, and the play strip along the bottom.
TEST_F(LocalPageTest, ThePageDrawsThreeTiles) {
    showPage(2);
    addTiles(3, testing::plainPicture(90, 24, 0xE04040));
    board().redraw();
    pump();
    saveShot("local_page.png");

    // A tile's picture starts 15 across and 2 down in its tile (its caption is drawn over
    // the middle); the board starts at (75, 69) of the window.
    const auto tilePoint = [](int n, int line) {
        const RectF tile = board().getItemRect(1);
        return Point{75 + static_cast<int>(tile.x) + 139 * n + 15 + 4, 69 + static_cast<int>(tile.y) + 58 * line + 2 + 3};
    };
    for (int n = 0; n < 3; ++n) {
        SCOPED_TRACE(n + 1);
        const Point p = tilePoint(n, 0);
        EXPECT_EQ(shownPixel(p.x, p.y), 0xE04040u);
    }
    const Point fourth = tilePoint(3, 0), below = tilePoint(0, 1);
    EXPECT_EQ(shownPixel(fourth.x, fourth.y), 0xFFFFFFu) << "no fourth tile";
    EXPECT_EQ(shownPixel(below.x, below.y), 0xFFFFFFu) << "no second line";
    // Above the fold handle, which the page shows from its first picture.
    EXPECT_EQ(shownPixel(testing::kPageLeft + 1, 150), 0xFFFFFFu) << "the folded category list shows nothing";
    EXPECT_EQ(shownPixel(testing::kPageLeft + 122, 300), 0xFFFFFFu) << "nor does its rule";
    EXPECT_NE(shownPixel(70 + 390 + 80, 480 + 21), 0xFFFFFFu) << "the slider in the bottom strip";
}

}  // namespace
}  // namespace sonivex
