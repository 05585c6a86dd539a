// The carousel band on the whole main window against the local site: the band's window
// placed from the page tab control, its browser control loading "/lunbo/index.html" and
// shown three seconds later (the clock is moved, not waited for), the cut-out independent
// of where the main window is, the placeholder when the load fails, the counters, the
// band shown on the home page only, and the band's window going while its load runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/settings/StartupConfig.h"
#include "app/main/Navigation.h"
#include "app/windows/WebPageWindow.h"
#include "app/support/MainWindowScene.h"
#include "platform/audio/audio_fixtures.h"
#include "platform/kernel/files.h"
#include "platform/net/ConnectTo.h"
#include "platform/trace.h"
#include "platform/win/BrowserControl.h"
#include "support/Artifacts.h"
#include "support/EnvVar.h"
#include "support/SoundSite.h"

namespace sonivex {
namespace {

using namespace platform;
using sxtest::SoundSite;

// Where the scene's virtual clock starts (ScopedVirtualClock's default).
constexpr std::uint64_t kSceneStartMs = 1000;
constexpr int kF3 = 114;

class WebPageWindowTest : public testing::MainWindowScene {
protected:
    // The band's load reaches the local site under the help site's name.
    void prepare() override {
        trace::setRecording(false);
        startupConfig().helpSiteUrl = "help.site.test";
        net::setConnectTo({site_.connectToEntry("help.site.test")});
        setUpSite(site_);
    }
    void TearDown() override {
        MainWindowScene::TearDown();
        net::setConnectTo({});
    }
    // What a test does to the site before the program starts.
    virtual void setUpSite(SoundSite&) {}

    // Handles messages until the condition holds (real time: the worker and the site run
    // on threads of their own), up to 10 s. The band asks for its page a timer tick after
    // the worker's request, and the scene's clock moves only when something moves it: the
    // start-up's own waits do, but on a loaded machine the worker's request comes after
    // them. So until the page is asked for, each look moves the clock a millisecond.
    bool pumpUntil(const std::function<bool()>& condition) {
        for (int i = 0; i < 2000; ++i) {
            pump();
            if (condition()) return true;
            if (carouselBrowser() && browser().address().empty()) clock_->advance(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    BrowserControl& browser() { return *carouselBrowser(); }
    bool placed() { return windowRect(carouselForm()).height() == kCarouselPlacedHeight; }
    bool loaded() { return browser().shows() != BrowserShows::Loading && browser().shows() != BrowserShows::Nothing; }
    void advance(std::uint64_t ms) {
        clock_->advance(ms);
        pump();
    }
    // The main window's shown pixel at a client point, as 0xRRGGBB.
    std::uint32_t shownAt(int x, int y) {
        const Surface* shown = headless::shownPicture(form());
        return shown ? shown->row(y)[x] & 0xFFFFFF : 0;
    }

    // The main window as shown, as a PNG in artifacts/ for people to look at.
    void saveShot(const std::string& name) {
        const Surface* shown = headless::shownPicture(form());
        ASSERT_NE(shown, nullptr);
        std::vector<std::uint32_t> pixels;
        for (int y = 0; y < shown->height; ++y)
            for (int x = 0; x < shown->width; ++x) pixels.push_back(shown->row(y)[x] & 0xFFFFFF);
        sxtest::saveArtifactPng(pixels, shown->width, shown->height, name);
    }

    SoundSite site_;
};

TEST_F(WebPageWindowTest, PlacedFromThePageTabsLoadsThePageAndShowsItAfterThreeSeconds) {
    ASSERT_TRUE(carouselForm());
    ASSERT_TRUE(pumpUntil([&] { return placed(); }));
    ASSERT_TRUE(pumpUntil([&] { return loaded(); }));
    // The worker's request came, and the band's three seconds began, somewhere between the
    // scene's start and the page asked for.
    const std::uint64_t earliest = kSceneStartMs, latest = clock_->nowMs();

    struct Row {
        const char* name;
        Rect actual, expected;
    };
    const Rect tabs = g().pageTabs[0].getHostRect();
    const Rect main = windowRect(form());
    const Rect band = windowRect(carouselForm());
    const std::vector<Row> rows = {
        {"page tabs", tabs, {70, 64, 650, 481}},
        {"band in the main window",
         {band.left - main.left, band.top - main.top, band.right - main.left, band.bottom - main.top},
         {85, 79, 635, 264}},
        {"browser control in the band", browser().bounds(), {-119, -61, -119 + 802, -61 + 520}},
        {"picture element", g().carouselPicture.getHostRect(), {0, 0, 550, 185}},
    };
    for (const Row& row : rows) EXPECT_EQ(row.actual, row.expected) << row.name;
    EXPECT_EQ(GetParent(carouselForm()), form()) << "a child of the main window";
    EXPECT_EQ(browser().address(), "http://help.site.test/lunbo/index.html");
    EXPECT_EQ(site_.requests().front().target, "/lunbo/index.html");
    EXPECT_EQ(site_.requests().front().header("Host"), "help.site.test");
    EXPECT_EQ(browser().shows(), BrowserShows::Picture);

    // Hidden until three seconds after the band was placed.
    EXPECT_FALSE(browser().visible());
    EXPECT_EQ(g().carouselPicture.getVisibleFlag(), 0);
    advance(earliest + kCarouselShowDelayMs - 1 - clock_->nowMs());
    EXPECT_FALSE(browser().visible());
    advance(latest + kCarouselShowDelayMs - clock_->nowMs());
    EXPECT_TRUE(browser().visible());
    EXPECT_EQ(g().carouselPicture.getVisibleFlag(), 1);
    EXPECT_EQ(g().carouselPicture.getImage(), SoundSite::carouselPicture());

    // The page's picture on the screen: its first white circle and its orange left edge.
    advance(500);
    EXPECT_EQ(shownAt(85 + 60, 79 + 92), 0xFFFFFFu);
    const std::uint32_t edge = shownAt(85 + 2, 79 + 10);
    EXPECT_GT(edge >> 16, 0xE0u) << std::hex << edge;
    EXPECT_LT(edge & 0xFF, 0x60u) << std::hex << edge;
    saveShot("home_page_carousel.png");
}

TEST_F(WebPageWindowTest, TheCutOutIsTheSameWhereverTheMainWindowIs) {
    ASSERT_TRUE(pumpUntil([&] { return placed(); }));
    const Rect first = browser().bounds();
    for (const Point at : {Point{300, 200}, Point{0, 0}, Point{120, 35}}) {
        SCOPED_TRACE(at.x);
        g().mainFrame.move(at.x, at.y);
        pump();
        showCarouselWindow();
        ASSERT_TRUE(pumpUntil([&] { return windowRect(carouselForm()).left == at.x + 85; }));
        EXPECT_EQ(browser().bounds(), first);
        EXPECT_EQ(windowRect(carouselForm()).top, at.y + 79);
    }
}

TEST_F(WebPageWindowTest, TheBandIsShownOnTheHomePageOnly) {
    ASSERT_TRUE(pumpUntil([&] { return placed(); }));
    struct Row {
        int navButton;
        bool shown;
    };
    for (const Row row : {Row{2, false}, Row{3, false}, Row{4, false}, Row{1, true}, Row{5, false}, Row{1, true}}) {
        SCOPED_TRACE(row.navButton);
        showNavigationPage(row.navButton);
        pump();
        EXPECT_EQ(IsWindowVisible(carouselForm()) != 0, row.shown);
    }
}

TEST_F(WebPageWindowTest, TheCountersSayOnlyWhatIsTrue) {
    ASSERT_TRUE(pumpUntil([&] { return placed(); }));
    struct Row {
        const char* name;
        LabelElement& label;
        Rect place;
        int visible;
        int fontSize;
    };
    const std::vector<Row> rows = {
        {"sound count", g().carouselCounters[0], {60, 30, 460, 90}, 1, 40},
        {"registered users", g().carouselCounters[1], {60, 110, 460, 170}, 0, 32},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(row.label.isCreated(), 1);
        EXPECT_EQ(row.label.getHwnd(), carouselForm());
        EXPECT_EQ(row.label.getHostRect(), row.place);
        EXPECT_EQ(row.label.getVisibleFlag(), row.visible);
        EXPECT_EQ(row.label.getFont().size, row.fontSize);
        EXPECT_EQ(row.label.getFont().colour, 0xFFFFFF);
        EXPECT_EQ(row.label.getFont().style, 1) << "bold";
    }
    // The sound folder holds the built-in sounds the first start put there.
    const std::filesystem::path folder = std::filesystem::path(runDirectory()) / "mp3cf";
    int sounds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        sounds += entry.path().extension() == ".mp3" || entry.path().extension() == ".wav";
    ASSERT_GT(sounds, 0);
    EXPECT_EQ(g().carouselCounters[0].caption(), "共有音效(" + std::to_string(sounds) + "个)");

    // The count follows the folder whenever the band comes back to the screen; other files
    // and folders are not sounds.
    for (const char* added : {"new.wav", "loud.MP3", "notes.txt", "folder.mp3/"}) {
        SCOPED_TRACE(added);
        const std::string name = added;
        if (name.ends_with("/")) {
            std::filesystem::create_directory(folder / name.substr(0, name.size() - 1));
        } else {
            std::ofstream(folder / name) << "x";
            sounds += !name.ends_with(".txt");
        }
        showNavigationPage(2);
        showNavigationPage(1);
        pump();
        EXPECT_EQ(g().carouselCounters[0].caption(), "共有音效(" + std::to_string(sounds) + "个)");
    }
    EXPECT_TRUE(g().carouselCounters[1].caption().empty()) << "no made-up number";
}

// The start renews the count each time the band is placed or shown, three times before its
// first picture: a count that did not change is not drawn again, a new one is. Placing the
// band presents its own moves as well, so the two placements are compared, once the band's
// page has come and nothing else changes the picture between them.
TEST_F(WebPageWindowTest, TheCountIsDrawnAgainOnlyWhenItChanged) {
    ASSERT_TRUE(pumpUntil([&] { return placed() && loaded(); }));
    pump();
    const auto presentsOfAPlacement = [&] {
        const int before = headless::presentCount(form());
        placeCarouselBand();
        pump();
        return headless::presentCount(form()) - before;
    };
    const std::string counted = g().carouselCounters[0].caption();
    const int unchanged = presentsOfAPlacement();
    EXPECT_EQ(g().carouselCounters[0].caption(), counted);

    std::ofstream(std::filesystem::path(runDirectory()) / "mp3cf" / "added.wav") << "x";
    const int changed = presentsOfAPlacement();
    EXPECT_NE(g().carouselCounters[0].caption(), counted);
    EXPECT_LT(unchanged, changed) << "the same count was drawn again";
}

TEST_F(WebPageWindowTest, TheBandGoesWhileItsLoadRunsWithoutWaitingForIt) {
    // Placed, and its own page asked for (a timer tick after the placing).
    ASSERT_TRUE(pumpUntil([&] { return placed() && !site_.requests().empty(); }));
    site_.misbehave("/lunbo/slow.html", SoundSite::Misbehaviour::NeverAnswers);
    browser().setAddress("http://help.site.test/lunbo/slow.html");
    ASSERT_TRUE(site_.waitForRequests(2));
    const auto before = std::chrono::steady_clock::now();
    DestroyWindow(carouselForm());
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(3));
    EXPECT_EQ(carouselBrowser(), nullptr);
    EXPECT_FALSE(carouselForm());
    showCarouselWindow();  // a worker asking after the band has gone changes nothing
    advance(kCarouselShowDelayMs);
}

// A later start that comes back to the board: the band, on the home page, was never on
// the screen. Neither its load, its control shown three seconds later, nor the first sound
// a hotkey plays may put anything of it over the board.
class BandNeverShownTest : public WebPageWindowTest {
protected:
    void prepare() override {
        WebPageWindowTest::prepare();
        const std::string sound = runDirectory() + "/shot.wav";
        ASSERT_TRUE(writeWholeFile(sound, sxtest::wavBytes(8000, 1, sxtest::squareWave(8000, 8000))));
        ASSERT_TRUE(writeWholeFile(settingsPath(), "[shifou]\r\nshouci=2016\r\n[dangqian]\r\nshihoubaocun=shi\r\n"
                                                   "[daohan]\r\nweizhi=2\r\n[rejian]\r\nqiyong=shi\r\n"));
        ASSERT_TRUE(writeWholeFile(runDirectory() + "/datlieb1.dll", "{游戏(1)\r\n枪声【快捷键F3】←→" + sound + "\r\n}\r\n"));
    }
    // The band's place in the main window, as shown.
    std::vector<std::uint32_t> bandArea() {
        std::vector<std::uint32_t> pixels;
        for (int y = 79; y < 79 + kCarouselPlacedHeight; ++y)
            for (int x = 85; x < 85 + kCarouselWidth; ++x) pixels.push_back(shownAt(x, y));
        return pixels;
    }
    // The same place after the whole window painted itself again.
    std::vector<std::uint32_t> bandAreaRepainted() {
        g().mainFrame.redraw();
        advance(100);
        return bandArea();
    }

    testutil::EnvVar driver_{"SDL_AUDIODRIVER", "dummy"};
};

TEST_F(BandNeverShownTest, NothingOfTheBandCoversTheBoard) {
    ASSERT_EQ(g().pageTabs[0].currentPage(), 2);
    ASSERT_TRUE(pumpUntil([&] { return placed() && loaded(); }));
    advance(kCarouselShowDelayMs + 500);
    ASSERT_TRUE(browser().visible());
    EXPECT_FALSE(IsWindowVisible(carouselForm()));
    const std::vector<std::uint32_t> board = bandArea();
    EXPECT_TRUE(board == bandAreaRepainted()) << "the band's load or show painted over the board";

    // F3 pressed as the desktop delivers it, before any tile was clicked.
    headless::pressHotkey(0, kF3);
    advance(500);
    EXPECT_EQ(g().values.playingSoundRow, 1) << "the hotkey played its sound";
    saveShot("board_after_hotkey.png");
    EXPECT_TRUE(bandArea() == bandAreaRepainted()) << "the hotkey's sound painted over the board";

    // On the home page at last, the band shows the picture its control took while hidden:
    // the page's orange left edge.
    showNavigationPage(1);
    advance(500);
    const std::uint32_t edge = shownAt(85 + 2, 79 + 10);
    EXPECT_GT(edge >> 16, 0xE0u) << std::hex << edge;
    EXPECT_LT(edge & 0xFF, 0x60u) << std::hex << edge;
}

// When the page cannot be shown, the band is still placed and its control made visible
// after three seconds; with no picture to show, the band keeps its own banner and counter.
struct FailedLoad {
    const char* name;
    std::function<void(SoundSite&)> prepare;
    BrowserFailure failure;
};

class FailedLoadTest : public WebPageWindowTest, public ::testing::WithParamInterface<FailedLoad> {
protected:
    void setUpSite(SoundSite& site) override { GetParam().prepare(site); }
};

TEST_P(FailedLoadTest, PlacesTheBandAndKeepsItsOwnLook) {
    ASSERT_TRUE(pumpUntil([&] { return placed() && loaded(); }));
    EXPECT_EQ(browser().shows(), BrowserShows::Placeholder);
    EXPECT_EQ(browser().failure(), GetParam().failure);
    const std::uint32_t counterBefore = shownAt(85 + 70, 79 + 60);
    advance(kCarouselShowDelayMs + 500);
    EXPECT_TRUE(browser().visible());
    EXPECT_EQ(g().carouselPicture.getVisibleFlag(), 0);
    EXPECT_TRUE(g().carouselPicture.getImage().empty()) << "nothing of the failed page";
    EXPECT_TRUE(g().carouselCounters[0].getVisibleFlag());
    EXPECT_EQ(shownAt(85 + 70, 79 + 60), counterBefore) << "the band looks as it did";
}

INSTANTIATE_TEST_SUITE_P(
    Site, FailedLoadTest,
    ::testing::Values(
        FailedLoad{"NoNetwork",
                   [](SoundSite&) {
                       // The scene maps the help site onto the site; this mapping wins.
                       net::setConnectTo({"help.site.test:80:127.0.0.1:" + std::to_string(SoundSite::refusedPort())});
                   },
                   BrowserFailure::Unreachable},
        FailedLoad{"PageNotFound", [](SoundSite& s) { s.serve("/lunbo/index.html", "gone", "404 Not Found"); },
                   BrowserFailure::PageStatus},
        FailedLoad{"PageWithoutPicture", [](SoundSite& s) { s.serve("/lunbo/index.html", "<html>lunbo</html>"); },
                   BrowserFailure::NoPicture}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sonivex
