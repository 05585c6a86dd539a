// The home page with its carousel band on the program's own X11 back end under openbox,
// the whole main window built as the program builds it and its band loading the local
// site's carousel page: the banner and its counter first, the page's picture once the
// band's three seconds are over. The screenshots are kept in the build folder's artifacts/.
#include <gtest/gtest.h>

// The window system first: the X headers define macros its names would trip on.
#include "app/windows/WebPageWindow.h"
#include "platform/win/BrowserControl.h"
#include "platform/win/win.h"
#include "app/support/MainWindowOpenboxScene.h"

namespace sonivex {
namespace {

using namespace platform;

class WebPageWindowOpenbox : public testing::MainWindowOpenboxScene {
protected:
    void SetUp() override {
        built_ = GetTickCount();
        MainWindowOpenboxScene::SetUp();
    }
    // Since before the main window was built: no less than the band's three seconds have run.
    DWORD sinceBuiltMs() const { return GetTickCount() - built_; }
    DWORD built_ = 0;
};

TEST_F(WebPageWindowOpenbox, TheHomePageShowsTheCarouselPageOnceItsThreeSecondsAreOver) {
    BrowserControl* browser = carouselBrowser();
    ASSERT_NE(browser, nullptr);
    // The band starts its three seconds as it is placed, and asks for its page once the main
    // window shows: within three seconds of the window's building it still shows its banner,
    // however slowly the page then loads. (A loaded machine can take longer over the start,
    // and then tells nothing of the banner.)
    ASSERT_TRUE(pumpUntil([&] { return !site_.requests().empty(); }, 10000));
    EXPECT_EQ(site_.requests().front().target, "/lunbo/index.html");
    const bool visible = browser->visible();
    if (sinceBuiltMs() < kCarouselShowDelayMs) {
        EXPECT_FALSE(visible) << "not before its three seconds";
    }
    screenshot("home_page_carousel_loading_openbox");
    ASSERT_TRUE(pumpUntil([&] { return browser->shows() == BrowserShows::Picture; }, 10000));

    ASSERT_TRUE(pumpUntil([&] { return browser->visible(); }, 5000));
    // The page's picture in the band at (85, 79): a white circle, and its orange left edge.
    EXPECT_TRUE(pumpUntil([&] { return shownAt(85 + 60, 79 + 92) == 0xFFFFFF; }, 2000))
        << std::hex << shownAt(85 + 60, 79 + 92);
    const unsigned long edge = shownAt(85 + 2, 79 + 10);
    EXPECT_GT(edge >> 16, 0xE0u) << std::hex << edge;
    screenshot("home_page_carousel_openbox");
}

}  // namespace
}  // namespace sonivex
