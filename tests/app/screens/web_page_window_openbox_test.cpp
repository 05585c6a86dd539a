// The home page with its carousel band on the program's own X11 back end under openbox,
// the whole main window built as the program builds it and its band loading the local
// site's carousel page: the banner and its counter first, the page's picture once the
// band's three seconds are over. The screenshots are kept in the build folder's artifacts/.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

// The window system first: the X headers define macros its names would trip on.
#include "app/globals/AppGlobals.h"
#include "app/screens/MainForm.h"
#include "app/screens/MainStartup.h"
#include "app/screens/WebPageWindow.h"
#include "platform/audio/AudioEngine.h"
#include "platform/kernel/folders.h"
#include "platform/net/ConnectTo.h"
#include "platform/trace.h"
#include "platform/win/BrowserControl.h"
#include "platform/win/win.h"
#include "support/EnvVar.h"
#include "support/SoundSite.h"
#include "ui/containers/MessageDialog.h"
#include "ui/containers/openbox_suite.h"

namespace sonivex {
namespace {

using namespace platform;
using sxtest::SoundSite;

class WebPageWindowOpenbox : public testing::OpenboxSuite {
protected:
    void SetUp() override {
        startDesktop(10, 10, 0xFFFFFF);
        if (IsSkipped() || HasFailure()) return;
        root_ = std::filesystem::temp_directory_path() / ("sx-carousel-x11-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root_ / "run");
        std::filesystem::create_directories(root_ / "runtime");
        ::chmod((root_ / "runtime").c_str(), 0700);
        runtime_ = std::make_unique<testutil::EnvVar>("XDG_RUNTIME_DIR", (root_ / "runtime").string());
        platform::setRunDirectoryForTesting((root_ / "run").string());
        trace::setRecording(false);
        net::setConnectTo({site_.connectToEntry("help.site.test")});
        initGlobals();
        buildMessageDialogs();
        startupConfig() = StartupConfig{};
        startupConfig().helpSiteUrl = "help.site.test";
        form_ = loadMainForm(&onMainWindowCreated);
        ASSERT_TRUE(form_);
        ASSERT_TRUE(pumpUntil([&] { return IsWindowVisible(form_) != 0; }));
    }
    void TearDown() override {
        if (globalsBuilt()) {
            AudioDestroy(globals().playerEngine.handle());
            if (IsWindow(form_)) DestroyWindow(form_);
            pumpUntil([] { return false; }, 100);
            freeMessageDialogs();
            freeGlobals();
        }
        stopDesktop();
        releaseSingleInstance();
        startupConfig() = StartupConfig{};
        net::setConnectTo({});
        platform::setRunDirectoryForTesting("");
        runtime_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    // The screen's colour at a point of the main window's client area, as 0xRRGGBB.
    unsigned long shownAt(int x, int y) {
        Rect r;
        GetWindowRect(form_, &r);
        XImage* image = XGetImage(probe(), DefaultRootWindow(probe()), r.left + x, r.top + y, 1, 1, AllPlanes, ZPixmap);
        if (!image) return 0xBAD0BAD;
        const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
        XDestroyImage(image);
        return pixel;
    }

    SoundSite site_;
    std::filesystem::path root_;
    std::unique_ptr<testutil::EnvVar> runtime_;
    Hwnd form_;
};

TEST_F(WebPageWindowOpenbox, TheHomePageShowsTheCarouselPageOnceItsThreeSecondsAreOver) {
    BrowserControl* browser = carouselBrowser();
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return browser->shows() == BrowserShows::Picture; }, 10000));
    EXPECT_EQ(site_.requests().front().target, "/lunbo/index.html");
    EXPECT_FALSE(browser->visible()) << "not before its three seconds";
    screenshot("home_page_carousel_loading_openbox");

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
