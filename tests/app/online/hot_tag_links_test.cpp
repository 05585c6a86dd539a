// The hot tags of the home page as the program's start-up builds them from the local sound
// site's index: how many links, where they stand, what they show; a click on one searches;
// an index that is missing, broken or slow leaves the window usable.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/online/HotTags.h"
#include "app/frame/AppLook.h"
#include "app/online/HotTagLinks.h"
#include "app/frame/MainForm.h"
#include "app/main/Navigation.h"
#include "app/online/SearchScreen.h"
#include "app/support/MainWindowScene.h"
#include "base/TextUtils.h"
#include "platform/net/ConnectTo.h"
#include "platform/trace.h"
#include "support/SitePages.h"
#include "support/SoundSite.h"
#include "ui/containers/routines.h"

namespace sonivex {
namespace {

using namespace platform;
using sxtest::SoundSite;
using Tags = std::vector<std::pair<std::string, std::string>>;

Tags numberedTags(int count) {
    Tags tags;
    for (int n = 1; n <= count; ++n) tags.push_back({"/yinxiao/" + std::to_string(n) + "/", "标签" + std::to_string(n)});
    return tags;
}

// The main window started against the local site: prepare() sets what the site answers
// before the start-up asks it.
class HotTagStartTest : public testing::MainWindowScene {
protected:
    void prepare() override {
        // The start-up's request reaches the local site; the other outward calls of the
        // start-up are harmless on the headless desktop.
        trace::setRecording(false);
        net::setConnectTo({site_.connectToEntry("www.sound-site.test")});
        site_.setHotTags(tags_);
        siteSetUp();
    }
    void TearDown() override {
        net::setConnectTo({});
        MainWindowScene::TearDown();
    }
    virtual void siteSetUp() {}

    static int tagsMade() {
        int made = 0;
        for (const LinkLabelElement& link : g().hotTagLinks) made += link.isCreated() == 1 ? 1 : 0;
        return made;
    }
    // The home page is shown and still answers: a navigation button switches the page.
    void expectUsableHomePage() {
        EXPECT_NE(IsWindowVisible(form()), 0);
        EXPECT_EQ(g().pageTabs[0].currentPage(), 1);
        clickElement(g().navButtons[2]);
        EXPECT_EQ(g().pageTabs[0].currentPage(), 3) << "the window answers a click";
    }

    SoundSite site_;
    Tags tags_ = numberedTags(3);
};

struct CountRow {
    const char* name;
    int links;  // on the index
    int made;
};

class HotTagCountTest : public HotTagStartTest, public ::testing::WithParamInterface<CountRow> {
protected:
    void siteSetUp() override { site_.setHotTags(numberedTags(GetParam().links)); }
};

TEST_P(HotTagCountTest, AtMostThirtyThreeLinksEachInItsFrame) {
    const CountRow& row = GetParam();
    ASSERT_EQ(tagsMade(), row.made);
    for (int n = 1; n <= row.made; ++n) {
        LinkLabelElement& link = g().hotTagLinks[static_cast<std::size_t>(n - 1)];
        EXPECT_EQ(link.caption(), cutToFullWidth("标签" + std::to_string(n), 4)) << n;
    }
    ASSERT_EQ(site_.requests().size(), 1u);
    EXPECT_EQ(site_.requests()[0].target, "/yinxiao/");
    EXPECT_EQ(site_.requests()[0].header("Host"), "www.sound-site.test");
}

INSTANTIATE_TEST_SUITE_P(Index, HotTagCountTest,
                         ::testing::Values(CountRow{"FortyLinks", 40, 33}, CountRow{"EightLinks", 8, 8},
                                           CountRow{"NoLinks", 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

class HotTagPlaceTest : public HotTagStartTest {
protected:
    void siteSetUp() override { site_.setHotTags(numberedTags(40)); }
};

// The tags' places on the home page, as the layout gives them.
TEST_F(HotTagPlaceTest, TwoColumnsAFrameTheFirstOfEachAtSix) {
    const struct {
        int n;
        int frame;  // hotTagFrames index
        int left, top;
    } rows[] = {{1, 0, 20, 6},   {2, 0, 20, 30},   {6, 0, 20, 150},  {7, 0, 100, 6},   {8, 0, 100, 30},
                {11, 0, 100, 120}, {12, 1, 20, 6}, {17, 1, 20, 150}, {18, 1, 100, 6}, {22, 1, 100, 120},
                {23, 2, 20, 6},  {29, 2, 100, 6},  {33, 2, 100, 120}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.n);
        LinkLabelElement& link = g().hotTagLinks[static_cast<std::size_t>(row.n - 1)];
        const ShapeElement& frame = g().hotTagFrames[static_cast<std::size_t>(row.frame)];
        EXPECT_EQ(link.getParentIndex(), frame.getIndex());
        EXPECT_EQ(link.left(), row.left);
        EXPECT_EQ(link.top(), row.top);
        EXPECT_EQ(link.width(), 70);
        EXPECT_EQ(link.height(), 25);
        EXPECT_EQ(link.address(), "") << "a tag opens nothing";
        EXPECT_EQ(link.hoverColor(), appLook().skinColour);
        EXPECT_EQ(link.visitedColor(), appLook().textColour);
    }
    for (std::size_t k = 33; k < g().hotTagLinks.size(); ++k) EXPECT_EQ(g().hotTagLinks[k].isCreated(), 0) << k;
}

// A tag searches its caption's first two characters on page 1 and marks page button "1".
class HotTagClickTest : public HotTagStartTest {
protected:
    void siteSetUp() override { site_.setHotTags({{"/a/", "开场音乐素材"}, {"/b/", "<b>轰炸</b>"}}); }
    static std::vector<std::string> queries(const SoundSite& site) {
        std::vector<std::string> out;
        for (const SoundSite::Request& r : site.requests())
            if (r.target.starts_with("/query.aspx")) out.push_back(r.target);
        return out;
    }
    void markOtherPage() {
        highlightPageButton(g().mainButtons[4]);
        if (!g().skinIcons[1].empty()) {
            ASSERT_NE(g().mainButtons[3].getStateImages().normal, g().skinIcons[1]);
        }
    }
    void expectFirstPageMarked() {
        if (!g().skinIcons[1].empty()) {
            EXPECT_EQ(g().mainButtons[3].getStateImages().normal, g().skinIcons[1]);
        }
        EXPECT_EQ(readSetting("dqym", "zhi"), "4") << "page button 1, marked again at the next start";
    }
};

TEST_F(HotTagClickTest, ATagSearchesItsFirstTwoCharacters) {
    ASSERT_EQ(tagsMade(), 2);
    EXPECT_EQ(g().hotTagLinks[0].caption(), "开场音乐");
    EXPECT_EQ(g().hotTagLinks[1].caption(), "轰炸") << "bold marks removed";
    const struct {
        int tag;
        const char* query;  // the word as sent, GBK percent-encoded
    } rows[] = {{0, "/query.aspx?keyword=%BF%AA%B3%A1&issale=&classID=14&page=1"},
                {1, "/query.aspx?keyword=%BA%E4%D5%A8&issale=&classID=14&page=1"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.tag);
        showNavigationPage(1);
        markOtherPage();
        const std::size_t before = queries(site_).size();
        clickElement(g().hotTagLinks[static_cast<std::size_t>(row.tag)]);
        const std::vector<std::string> sent = queries(site_);
        ASSERT_EQ(sent.size(), before + 1);
        EXPECT_EQ(sent.back(), row.query);
        EXPECT_EQ(g().pageTabs[0].currentPage(), 3) << "the results are shown";
        EXPECT_EQ(g().soundLists[1].getItemCount(), 24);
        EXPECT_EQ(g().hotTagLinks[static_cast<std::size_t>(row.tag)].isVisited(), 0) << "no address was opened";
        expectFirstPageMarked();
    }
}

TEST_F(HotTagClickTest, AnIndexOfNoTagSearchesNothingButMarksPageOne) {
    markOtherPage();
    onHotTagClick(g().hotTagLinks[2].getIndex());  // never created: index 0
    onHotTagClick(99999);
    EXPECT_TRUE(queries(site_).empty());
    expectFirstPageMarked();
}

// What the site does wrong at start-up; each leaves the home page without tags and usable.
struct TroubleRow {
    const char* name;
    void (*setUp)(SoundSite& site);
};

class HotTagTroubleTest : public HotTagStartTest, public ::testing::WithParamInterface<TroubleRow> {
protected:
    void siteSetUp() override { GetParam().setUp(site_); }
};

TEST_P(HotTagTroubleTest, NoTagsAndTheHomePageStillAnswers) {
    EXPECT_EQ(tagsMade(), 0);
    EXPECT_EQ(g().values.hotTagsBlock, "");
    expectUsableHomePage();
}

const TroubleRow kTroubles[] = {
    {"SiteUnreachable",
     [](SoundSite&) {
         net::setConnectTo({"www.sound-site.test:80:127.0.0.1:" + std::to_string(SoundSite::refusedPort())});
     }},
    {"NotFound", [](SoundSite& site) { site.serve("/yinxiao/", "<html>404</html>", "404 Not Found"); }},
    {"ErrorPageWithTags",
     [](SoundSite& site) { site.serve("/yinxiao/", sxtest::site::hotTagIndex(numberedTags(5)), "500 Server Error"); }},
    {"NoEndMarker", [](SoundSite& site) { site.serve("/yinxiao/", "<h3>热门推荐</h3><a href=\"/a/\">x</a>\r\n"); }},
    {"NoStartMarker", [](SoundSite& site) { site.serve("/yinxiao/", "<a href=\"/a/\">x</a>\r\nyxsousuo"); }},
    {"BinaryBody", [](SoundSite& site) { site.serve("/yinxiao/", std::string("\xff\xfe\x00\x01<h3>", 8)); }},
};
INSTANTIATE_TEST_SUITE_P(Site, HotTagTroubleTest, ::testing::ValuesIn(kTroubles),
                         [](const auto& info) { return std::string(info.param.name); });

// A block without links is kept but makes no tags.
class HotTagNoLinksTest : public HotTagStartTest {
protected:
    void siteSetUp() override {
        site_.serve("/yinxiao/", "<h3>热门推荐</h3><a href=\"/a/\">no CR after me</a>\n<b>yxsousuo</b>");
    }
};

TEST_F(HotTagNoLinksTest, ABlockWithoutLinksMakesNoTags) {
    EXPECT_NE(g().values.hotTagsBlock, "");
    EXPECT_EQ(tagsMade(), 0);
    expectUsableHomePage();
}

// A slow index: the window is shown and answers while the start-up waits for it, and the
// tags come once the index has arrived.
class HotTagSlowSiteTest : public HotTagStartTest {
protected:
    void siteSetUp() override {
        site_.delayAnswers("/yinxiao/", 600);
        // Runs inside the start-up's wait, once the request has gone out.
        timer_ = SetTimer(Hwnd(), 0, 10, routines_.make([this](const std::intptr_t*) {
            if (site_.requests().empty() || !g().values.hotTagsBlock.empty() || clickedDuringWait_) return;
            clickedDuringWait_ = true;
            // The scene learns the form's handle only when the start-up has returned.
            const Hwnd window = mainForm();
            visibleDuringWait_ = IsWindowVisible(window) != 0;
            const Rect r = g().navButtons[1].getHostRect();
            clickAt({windowRect(window).left + (r.left + r.right) / 2, windowRect(window).top + (r.top + r.bottom) / 2});
            pageDuringWait_ = g().pageTabs[0].currentPage();
            tagsDuringWait_ = tagsMade();
        }));
    }
    void TearDown() override {
        KillTimer(Hwnd(), timer_);
        HotTagStartTest::TearDown();
    }

    testing::Routines routines_;
    std::intptr_t timer_ = 0;
    bool clickedDuringWait_ = false;
    bool visibleDuringWait_ = false;
    int pageDuringWait_ = 0;
    int tagsDuringWait_ = -1;
};

TEST_F(HotTagSlowSiteTest, TheWindowAnswersWhileTheStartUpWaits) {
    ASSERT_TRUE(clickedDuringWait_) << "the start-up did not handle messages while it waited";
    EXPECT_TRUE(visibleDuringWait_);
    EXPECT_EQ(pageDuringWait_, 2) << "a navigation click was handled during the wait";
    EXPECT_EQ(tagsDuringWait_, 0);
    EXPECT_EQ(tagsMade(), 3) << "the tags came after the wait";
}

}  // namespace
}  // namespace sonivex
