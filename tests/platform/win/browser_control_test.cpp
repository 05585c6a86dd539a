// The browser control: the page's first picture found and resolved, a load against the
// local site ending in the picture or the placeholder with its reason, property changes
// from a worker arriving on the main thread in order, and the control destroyed while its
// load still runs.
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/ConnectTo.h"
#include "platform/win/BrowserControl.h"
#include "support/SoundSite.h"
#include "WinFixture.h"

namespace wintest {
namespace {

using sxtest::SoundSite;

constexpr const char* kPage = "http://help.site.test/lunbo/index.html";

TEST(BrowserAddresses, ReferencesResolveAgainstThePageAsABrowserResolvesThem) {
    // An empty resolved string means the reference is refused.
    struct Row {
        const char* name;
        const char* base;
        const char* reference;
        const char* resolved;
    };
    // In the dot segments row the base loses c.html and leaves /a/b/. The two ".." climb to the
    // root, "." adds nothing and "y/.." cancels out, which gives /x/1.png. A ".." above the root
    // is dropped. The absolute row keeps its upper-case scheme, so schemes are matched without
    // regard to case but not rewritten.
    const std::vector<Row> rows = {
        {"relative", "http://a.test/lunbo/index.html", "images/1.png", "http://a.test/lunbo/images/1.png"},
        {"rooted", "http://a.test/lunbo/index.html", "/pic/1.png", "http://a.test/pic/1.png"},
        {"scheme-relative", "https://a.test/x/", "//cdn.test/1.png", "https://cdn.test/1.png"},
        {"absolute", "http://a.test/", "HTTPS://b.test/1.png", "HTTPS://b.test/1.png"},
        {"dot segments", "http://a.test/a/b/c.html", "../../x/./y/../1.png", "http://a.test/x/1.png"},
        {"above the root", "http://a.test/a.html", "../../1.png", "http://a.test/1.png"},
        {"query kept, fragment dropped", "http://a.test/d/p.html?x=1", "1.png?v=2#top", "http://a.test/d/1.png?v=2"},
        {"query only", "http://a.test/d/p.html?x=1", "?y=2", "http://a.test/d/p.html?y=2"},
        {"port kept", "http://a.test:8080/d/p.html", "1.png", "http://a.test:8080/d/1.png"},
        {"host without path", "http://a.test", "1.png", "http://a.test/1.png"},
        {"blanks around", "http://a.test/", "  1.png \r\n", "http://a.test/1.png"},
        {"javascript", "http://a.test/", "javascript:alert(1)", ""},
        {"file", "http://a.test/", "file:///etc/passwd", ""},
        {"data", "http://a.test/", "data:image/png;base64,AAAA", ""},
        {"ftp", "http://a.test/", "ftp://a.test/1.png", ""},
        {"empty", "http://a.test/", "", ""},
        {"fragment only", "http://a.test/", "#x", ""},
        {"base no web address", "file:///tmp/p.html", "1.png", ""},
        {"no host", "http://a.test/", "http:///1.png", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(resolveWebAddress(row.base, row.reference), row.resolved);
    }
}

TEST(BrowserAddresses, TheFirstPictureIsTheFirstImgOfThePageWithAWebSource) {
    // A null page stands for the local site's own page, while "" is a page with no content. An
    // expected nullopt means no picture was found.
    struct Row {
        const char* name;
        const char* page;
        std::optional<std::string> picture;
    };
    // An img that has no source, or one that is not a web address, does not end the search: the
    // next img is tried. In the entities row &amp; becomes & before the address is resolved.
    const std::vector<Row> rows = {
        {"the local site's page", nullptr, "http://help.site.test/lunbo/images/lunbo1.png"},
        {"single quotes", "<p><img src='a.png'></p>", "http://help.site.test/lunbo/a.png"},
        {"unquoted", "<img alt=x src=b.png>", "http://help.site.test/lunbo/b.png"},
        {"self-closing, upper case", "<IMG SRC=\"/c.png\"/>", "http://help.site.test/c.png"},
        {"entities", "<img src=\"d.png?a=1&amp;b=2\">", "http://help.site.test/lunbo/d.png?a=1&b=2"},
        {"first without src skipped", "<img alt=\"\"><img src=\"e.png\">", "http://help.site.test/lunbo/e.png"},
        {"non-web source skipped", "<img src=\"data:image/png;base64,AA\"><img src=\"f.png\">",
         "http://help.site.test/lunbo/f.png"},
        {"only a comment", "<!-- <img src=\"g.png\"> -->", std::nullopt},
        {"only a script", "<script>x='<img src=\"h.png\">'</script>", std::nullopt},
        {"an imgx tag is no img", "<imgx src=\"i.png\">", std::nullopt},
        {"the page ends inside the tag", "<img src=\"j.png", std::nullopt},
        {"no picture", "<html><body>carousel</body></html>", std::nullopt},
        {"no page", "", std::nullopt},
        {"bytes that are no page", "\x89PNG\r\n\x1a\n<<<<img", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The null test has to come first, because a std::string must not be built from a null
        // pointer.
        const std::string page = row.page ? row.page : SoundSite::carouselPage();
        EXPECT_EQ(firstPictureAddress(page, kPage), row.picture);
    }
}

// Sends help.site.test to a local site of the test's own, so loads run through real connections
// without reaching any outside host.
class BrowserControlTest : public WinFixture {
protected:
    void SetUp() override {
        WinFixture::SetUp();
        net::setConnectTo({site_.connectToEntry("help.site.test")});
    }
    void TearDown() override {
        // The entries are cleared while site_ still runs, so the next test does not inherit a
        // route to a site that is gone. This also removes entries a test put in place of the one
        // from SetUp.
        net::setConnectTo({});
        WinFixture::TearDown();
    }

    // Handles messages until the control's load has ended (real time, up to 10 s).
    bool pumpUntilLoaded(const BrowserControl& control) {
        // 2000 rounds of 5 ms make the 10 s. Any state but Loading counts as ended, even Nothing,
        // so an address posted from another thread must have been applied by a pump before this is
        // called.
        for (int i = 0; i < 2000; ++i) {
            pump();
            if (control.shows() != BrowserShows::Loading) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    std::vector<std::string> targets() const {
        std::vector<std::string> out;
        for (const SoundSite::Request& r : site_.requests()) out.push_back(r.method + " " + r.target);
        return out;
    }

    // A member, so it is built before SetUp asks for its entry and outlives TearDown.
    SoundSite site_;
};

TEST_F(BrowserControlTest, ShowsThePagesFirstPictureFetchedOnceEach) {
    BrowserControl control({-118, -34, 684, 486}, false);
    int changes = 0;
    control.setChangeHandler([&] { ++changes; });
    EXPECT_EQ(control.shows(), BrowserShows::Nothing);

    // Called on the main thread, this takes effect at once: the completed address and the Loading
    // state are checked before any message is handled.
    control.setAddress("help.site.test/lunbo/index.html");
    EXPECT_EQ(control.address(), kPage) << "an address without a scheme is an http address";
    EXPECT_EQ(control.shows(), BrowserShows::Loading);
    ASSERT_TRUE(pumpUntilLoaded(control));

    EXPECT_EQ(control.shows(), BrowserShows::Picture);
    EXPECT_EQ(control.failure(), BrowserFailure::None);
    EXPECT_EQ(control.pictureAddress(), "http://help.site.test/lunbo/images/lunbo1.png");
    EXPECT_EQ(control.picture().bytes, SoundSite::carouselPicture());
    EXPECT_EQ(control.picture().width, SoundSite::kCarouselPictureWidth);
    EXPECT_EQ(control.picture().height, SoundSite::kCarouselPictureHeight);
    // Comparing the whole list checks the order as well as the number: the page first, then its
    // picture, and nothing fetched twice.
    EXPECT_EQ(targets(), (std::vector<std::string>{"GET /lunbo/index.html", "GET /lunbo/images/lunbo1.png"}));
    EXPECT_EQ(site_.requests().front().header("Host"), "help.site.test");
    EXPECT_EQ(changes, 2) << "once for the address, once for the picture";
    // The place and visibility are the control's own: the load changed neither.
    EXPECT_EQ(control.bounds(), (Rect{-118, -34, 684, 486}));
    EXPECT_FALSE(control.visible());
}

TEST_F(BrowserControlTest, ALoadThatFailsShowsThePlaceholderAndSaysWhy) {
    // The last field counts the requests that reached the site: 0 when none was made or the
    // connection failed, 1 for the page alone, 2 when its picture was asked for too.
    struct Row {
        const char* name;
        std::function<void(SoundSite&)> prepare;
        std::string address;
        BrowserFailure failure;
        std::size_t requests;
    };
    const std::string garbage(3000, '\x5A');
    // The page 500 row carries an img in its body and still expects PageStatus after one request:
    // the status decides before the body is searched.
    const std::vector<Row> rows = {
        {"page 404", [](SoundSite&) {}, "http://help.site.test/lunbo/none.html", BrowserFailure::PageStatus, 1},
        {"page 500",
         [](SoundSite& s) { s.serve("/lunbo/index.html", "<img src=\"a.png\">", "500 Internal Server Error"); },
         kPage, BrowserFailure::PageStatus, 1},
        {"malformed page", [](SoundSite& s) { s.serve("/lunbo/index.html", "<html><img src=\"a.png"); }, kPage,
         BrowserFailure::NoPicture, 1},
        {"page without picture", [](SoundSite& s) { s.serve("/lunbo/index.html", "<html>lunbo</html>"); }, kPage,
         BrowserFailure::NoPicture, 1},
        {"picture on an ftp site",
         [](SoundSite& s) { s.serve("/lunbo/index.html", "<img src=\"ftp://help.site.test/a.png\">"); }, kPage,
         BrowserFailure::NoPicture, 1},
        {"picture 404", [](SoundSite& s) { s.serve("/lunbo/index.html", "<img src=\"gone.png\">"); }, kPage,
         BrowserFailure::PictureStatus, 2},
        {"picture no picture",
         [garbage](SoundSite& s) {
             s.serve("/lunbo/index.html", "<img src=\"bad.png\">");
             s.serve("/lunbo/bad.png", garbage);
         },
         kPage, BrowserFailure::BadPicture, 2},
        {"picture a truncated PNG",
         [](SoundSite& s) {
             s.serve("/lunbo/index.html", "<img src=\"cut.png\">");
             // The first 200 bytes are those of the good picture, so looking at the start of the
             // file alone would not refuse it.
             s.serve("/lunbo/cut.png", SoundSite::carouselPicture().substr(0, 200));
         },
         kPage, BrowserFailure::BadPicture, 2},
        {"unreachable site",
         [](SoundSite&) {
             // Replaces the entry the loop has just set with one for a port that refuses
             // connections, so the row's site sees no request.
             net::setConnectTo({"help.site.test:80:127.0.0.1:" + std::to_string(SoundSite::refusedPort())});
         },
         kPage, BrowserFailure::Unreachable, 0},
        {"javascript address", [](SoundSite&) {}, "javascript:alert(1)", BrowserFailure::NotWebAddress, 0},
        {"file address", [](SoundSite&) {}, "file:///etc/passwd", BrowserFailure::NotWebAddress, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new site for each row starts the request count at zero and keeps pages served by an
        // earlier row out of this one.
        SoundSite site;
        net::setConnectTo({site.connectToEntry("help.site.test")});
        // Must follow setConnectTo, since the unreachable row overrides that entry, and must
        // precede setAddress, which starts the load.
        row.prepare(site);
        BrowserControl control({0, 0, 100, 100}, true);
        control.setAddress(row.address);
        ASSERT_TRUE(pumpUntilLoaded(control));
        EXPECT_EQ(control.shows(), BrowserShows::Placeholder);
        EXPECT_EQ(control.failure(), row.failure);
        EXPECT_TRUE(control.picture().bytes.empty());
        EXPECT_EQ(site.requests().size(), row.requests);
    }
}

TEST_F(BrowserControlTest, ChangesFromAWorkerArriveOnTheMainThreadInTheirOrder) {
    BrowserControl control({-118, -34, 684, 486}, false);
    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<std::thread::id> handlerThreads;
    // Records which thread each call came on; the number of entries also tells how many times the
    // handler ran.
    control.setChangeHandler([&] { handlerThreads.push_back(std::this_thread::get_id()); });

    std::thread worker([&] {
        control.setAddress(kPage);
        control.setLeft(40);
        control.setTop(-15);
        control.setWidth(600);
        control.setLeft(-94);  // the later change wins
        control.setHeight(185);
        control.setVisible(true);
    });
    // Joining before any pump means all seven changes are waiting when the main thread first
    // looks, which is why a single handler call can report them together.
    worker.join();
    // Nothing applied before the main thread's loop handles the post.
    EXPECT_EQ(control.bounds(), (Rect{-118, -34, 684, 486}));
    EXPECT_FALSE(control.visible());
    EXPECT_EQ(control.shows(), BrowserShows::Nothing);
    EXPECT_TRUE(handlerThreads.empty());
    EXPECT_TRUE(site_.requests().empty()) << "the load starts from the main thread";

    pump();
    // Moving an edge keeps the size: left -94 plus width 600 gives right 506, and top -15 plus
    // height 185 gives bottom 170. The earlier left of 40 leaves no trace.
    EXPECT_EQ(control.bounds(), (Rect{-94, -15, 506, 170}));
    EXPECT_TRUE(control.visible());
    EXPECT_EQ(control.address(), kPage);
    ASSERT_TRUE(pumpUntilLoaded(control));
    EXPECT_EQ(control.shows(), BrowserShows::Picture);
    ASSERT_EQ(handlerThreads.size(), 2u) << "one for the posted changes, one for the picture";
    for (std::thread::id id : handlerThreads) EXPECT_EQ(id, mainThread);
}

TEST_F(BrowserControlTest, ALaterAddressReplacesALoadThatIsStillRunning) {
    site_.misbehave("/lunbo/slow.html", SoundSite::Misbehaviour::NeverAnswers);
    BrowserControl control({0, 0, 10, 10}, true);
    control.setAddress("http://help.site.test/lunbo/slow.html");
    // Waits until the first request has reached the site, so the second address replaces a load
    // that is truly under way and not one yet to start.
    ASSERT_TRUE(site_.waitForRequests(1));
    control.setAddress(kPage);
    ASSERT_TRUE(pumpUntilLoaded(control));
    EXPECT_EQ(control.shows(), BrowserShows::Picture);
    EXPECT_EQ(control.address(), kPage);
    // The first load never comes back over the second.
    for (int i = 0; i < 20; ++i) {
        // Twenty rounds of 5 ms give a late result of the first load about 100 ms to show up.
        pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(control.shows(), BrowserShows::Picture);
}

TEST_F(BrowserControlTest, DestroyingTheControlWhileItsLoadRunsStopsTheLoadAndTouchesNothing) {
    struct Row {
        const char* name;
        SoundSite::Misbehaviour misbehaviour;
    };
    const std::vector<Row> rows = {
        {"the page never answers", SoundSite::Misbehaviour::NeverAnswers},
        {"the page never ends", SoundSite::Misbehaviour::EndlessPage},
        {"the page stalls", SoundSite::Misbehaviour::StallMidBody},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SoundSite site;
        net::setConnectTo({site.connectToEntry("help.site.test")});
        site.misbehave("/lunbo/index.html", row.misbehaviour);
        // Atomic, so that a call from a load's own thread would be counted too without a data
        // race.
        std::atomic<int> changes{0};
        // Held by pointer so that the test picks the moment of destruction with reset().
        auto control = std::make_unique<BrowserControl>(Rect{0, 0, 10, 10}, true);
        control->setChangeHandler([&] { ++changes; });
        control->setAddress(kPage);
        ASSERT_TRUE(site.waitForRequests(1));
        // Taken now because the control cannot be asked for its window once it is destroyed.
        const Hwnd window = control->window();
        const auto before = std::chrono::steady_clock::now();
        control.reset();
        // The site never completes these pages, so a destructor that waited for the load to finish
        // by itself would go past the limit.
        EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(3)) << "no hang";
        EXPECT_FALSE(IsWindow(window));
        // Delivers whatever the load posted before it was stopped. A message that still reached
        // the destroyed control could show here as a crash or a second change.
        pump();
        EXPECT_EQ(changes.load(), 1) << "only the address change was reported";
    }
}

}  // namespace
}  // namespace wintest
