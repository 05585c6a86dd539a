// The local and online pages on the program's own X11 back end, under an Xvfb the test
// starts itself: the board with six sounds beside the unfolded category list, as start-up
// shows it when the list is to be expanded, and a result list longer than its page with
// its scroll bar. The screenshots are kept in the build folder's artifacts/.
#include <gtest/gtest.h>

// The window system first: the X headers define macros its names would trip on.
#include "app/board/LocalPage.h"
#include "app/main/Navigation.h"
#include "app/support/PagesParents.h"
#include "platform/win/win.h"
#include "ui/support/HostXvfbSuite.h"

#include <X11/extensions/XTest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace sonivex {
namespace {

using namespace platform;

constexpr int kWindowLeft = 50, kWindowTop = 50, kWidth = 650, kHeight = 520;
constexpr std::uint32_t kTileColour = 0xE04040;

class PagesX11 : public testing::HostXvfbSuite {
protected:
    void SetUp() override {
        HostXvfbSuite::SetUp();
        if (!x11Ready()) return;
        window = testing::buildPagesWindow();
        ASSERT_TRUE(window);
    }
    void TearDown() override {
        if (x11Ready()) testing::freePagesWindow();
        HostXvfbSuite::TearDown();
        freeUiLibrary();
    }
    std::vector<std::uint32_t> screenshot() { return screenPixels(kWindowLeft, kWindowTop, kWidth, kHeight); }
    static std::uint32_t at(const std::vector<std::uint32_t>& shot, int x, int y) {
        return shot.empty() ? 0 : shot[static_cast<std::size_t>(y * kWidth + x)];
    }
};

TEST_F(PagesX11, TheBoardShowsItsTilesBesideTheUnfoldedCategories) {
    if (!x11Ready()) return;
    AppGlobals& g = globals();
    showNavigationPage(2);
    showCategoryList(true);
    for (const char* title : {"默认音效(6)", "掌声(空)", "笑声(空)"}) {
        ItemArgs row;
        row.text = title;
        g.soundLists[2].insertItem(row);
    }
    const std::string face = testing::plainPicture(90, 24, kTileColour);
    for (int n = 1; n <= 6; ++n) {
        ItemArgs tile;
        tile.icon = face;
        tile.text = "音效" + std::to_string(n);
        g.soundLists[0].insertItem(tile);
    }
    g.soundLists[0].redraw();
    g.soundLists[2].redraw();

    // Three tiles to a row of the narrowed board; a tile's picture starts 15 across and
    // 2 down in it.
    const RectF first = g.soundLists[0].getItemRect(1), fourth = g.soundLists[0].getItemRect(4);
    const int boardLeft = testing::kPageLeft + 125, boardTop = testing::kPageTop + 5;
    const auto picturePoint = [&](const RectF& tile) {
        return Point{boardLeft + static_cast<int>(tile.x) + 15 + 4, boardTop + static_cast<int>(tile.y) + 2 + 3};
    };
    const Point p1 = picturePoint(first), p4 = picturePoint(fourth);
    std::vector<std::uint32_t> shot;
    const bool shown = pumpUntil([&] {
        shot = screenshot();
        return at(shot, p1.x, p1.y) == kTileColour && at(shot, p4.x, p4.y) == kTileColour &&
               at(shot, 300, 30) == 0xFFFFFFu;
    });
    savePixels(shot, kWidth, kHeight, "local_page_x11.png");
    EXPECT_TRUE(shown) << std::hex << at(shot, p1.x, p1.y) << " " << at(shot, 300, 30);
    EXPECT_EQ(fourth.x, first.x) << "the fourth tile opens the second line";
    EXPECT_EQ(fourth.y - first.y, 58);
    const std::uint32_t categories = at(shot, testing::kPageLeft + 60, testing::kPageTop + 300);
    EXPECT_NE(categories, 0xFFFFFFu) << "the category list's grey";
    EXPECT_EQ(at(shot, testing::kPageLeft + 122, testing::kPageTop + 300), 0xECECECu) << "its rule";
}

// Eight results where seven fit: the list's scroll bar stands in the gutter at its right
// edge, and a click on the bar's forward arrow brings the eighth row into view.
TEST_F(PagesX11, ResultsLongerThanTheListShowItsScrollBar) {
    if (!x11Ready()) return;
    showNavigationPage(3);
    ListViewElement& results = globals().soundLists[1];
    results.appendItems(8, [](std::size_t i, ItemArgs& row) { row.text = "结果" + std::to_string(i + 1); });
    results.redraw();
    ASSERT_EQ(results.state().vScrollShown, 1);
    const Rect bar = results.vScrollBar().getHostRect(), list = results.getHostRect();
    // The list is on the screen (white beside the first row's text) and something is
    // drawn in its gutter.
    const auto barShown = [&](const std::vector<std::uint32_t>& shot) {
        int marked = 0;
        for (int y = bar.top + 20; y < bar.bottom - 20; ++y) {
            for (int x = bar.left; x < bar.right; ++x) marked += at(shot, x, y) != 0xFFFFFFu ? 1 : 0;
        }
        return at(shot, list.left + 300, list.top + 25) == 0xFFFFFFu && marked > 0;
    };
    std::vector<std::uint32_t> shot;
    const bool shown = pumpUntil([&] {
        shot = screenshot();
        return barShown(shot);
    });
    savePixels(shot, kWidth, kHeight, "result_list_scroll_bar_x11.png");
    EXPECT_TRUE(shown) << "the gutter stays white";

    const Point arrow{kWindowLeft + (bar.left + bar.right) / 2, kWindowTop + bar.bottom - 6};
    XTestFakeMotionEvent(probe, DefaultScreen(probe), arrow.x, arrow.y, 0);
    XTestFakeButtonEvent(probe, 1, True, 0);
    XTestFakeButtonEvent(probe, 1, False, 0);
    XFlush(probe);
    EXPECT_TRUE(pumpUntil([&] { return results.vScrollBar().position() > 1; })) << "the rows did not move";
    const RectF eighth = results.getItemRect(8);
    EXPECT_LE(eighth.y + eighth.h, static_cast<float>(list.height())) << "the eighth row is in view";
    results.redraw();
    pumpUntil([&] {
        shot = screenshot();
        return barShown(shot);
    });
    savePixels(shot, kWidth, kHeight, "result_list_scrolled_x11.png");
}

}  // namespace
}  // namespace sonivex
