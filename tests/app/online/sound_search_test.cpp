// The sound search's query, fetch, page reading and summary, against the local sound site.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/online/SoundSearch.h"
#include "app/settings/StartupConfig.h"
#include "base/Threads.h"
#include "platform/kernel/files.h"
#include "platform/net/ConnectTo.h"
#include "platform/win/win.h"
#include "support/SitePages.h"
#include "support/SoundSite.h"

namespace sonivex {
namespace {

using sxtest::SoundSite;
namespace site = sxtest::site;

TEST(SoundSearchQuery, TakesTwoCharactersAndEncodesThem) {
    const std::vector<std::pair<std::string, std::string>> words{
        {"掌声雷动", "掌声"}, {"ab12", "ab"}, {"a", "a"}, {"", ""}};
    for (const auto& [word, searched] : words) EXPECT_EQ(searchWordOf(word), searched) << word;
    const std::string base = std::string(kSoundSiteBase) + "/query.aspx?keyword=";
    EXPECT_EQ(searchAddress("笑声", 3), base + "%D0%A6%C9%F9&issale=&classID=14&page=3");
    EXPECT_EQ(searchAddress("a&", 1), base + "a%26&issale=&classID=14&page=1");
    EXPECT_EQ(searchAddress("%+", 2), base + "%25%2B&issale=&classID=14&page=2");
}

struct PageCase {
    const char* name;
    std::string page;
    int currentPage;
    std::size_t rows;
    std::optional<std::string> pageCount;
};

void PrintTo(const PageCase& row, std::ostream* out) { *out << row.name; }

// A pager that puts the next-page link first, before the links to the given pages.
std::string nextLinkFirst(const std::string& next, const std::vector<int>& pages) {
    const std::string base = "<a href=\"/query.aspx?keyword=x&issale=&classID=14&page=";
    std::string out = base + next + "\" class=\"nextpage\">下一页</a>\r\n";
    for (int p : pages) out += base + std::to_string(p) + "\">" + std::to_string(p) + "</a>\r\n";
    return site::resultPage(site::numberedEntries(24), "x", 1, 0) + out;
}

class SearchPageTest : public ::testing::TestWithParam<PageCase> {};

TEST_P(SearchPageTest, ReadsRowsAndPageCount) {
    const ParsedResults parsed = parseSearchPage(GetParam().page, GetParam().currentPage);
    EXPECT_EQ(parsed.rows.size(), GetParam().rows);
    EXPECT_EQ(parsed.pageCount, GetParam().pageCount);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, SearchPageTest,
    ::testing::Values(
        PageCase{"FirstOfSevenPages", site::resultPage(site::numberedEntries(24), "x", 1, 7), 1, 24, "7"},
        PageCase{"MiddlePage", site::resultPage(site::numberedEntries(24), "x", 4, 7), 4, 24, "7"},
        PageCase{"LastPageHasNoNextLink", site::resultPage(site::numberedEntries(5), "x", 7, 7), 7, 5, "7"},
        PageCase{"OnePageResult", site::resultPage(site::numberedEntries(3), "x", 1, 1), 1, 3, "1"},
        PageCase{"NextLinkFirstThenPages", nextLinkFirst("3", {1, 3, 4, 5}), 2, 24, "5"},
        PageCase{"OnlyANextLink", nextLinkFirst("2", {}), 1, 24, "2"},
        PageCase{"OnlyANextLinkBeyond2To32", nextLinkFirst("4294967396", {}), 1, 24, "2147483647"},
        PageCase{"NoPagerAtAll", site::resultPage(site::numberedEntries(2), "x", 1, 0), 1, 2, "1"},
        PageCase{"NoResults", site::resultPage({}, "x", 1, 0), 1, 0, std::nullopt},
        PageCase{"BlocksWith39BlanksAreNoResults", site::resultPage(site::numberedEntries(3), "x", 1, 7, 39), 1, 0,
                 std::nullopt},
        PageCase{"EmptyPage", "", 1, 0, std::nullopt},
        PageCase{"BrokenGbkInATitle", site::resultPage({{"\x81 坏\xff", "http://a/1.mp3"}}, "x", 1, 1), 1, 1, "1"}),
    [](const auto& info) { return std::string(info.param.name); });

// A result page of the site, as the tests' data keeps it.
std::string sitePage(const std::string& name) {
    return platform::readWholeFile(std::string(SX_TEST_DATA) + "/online/" + name).value_or("");
}

// The site's page whose pager link before the next page's names no page ("U"): its result
// shows (of its two blocks the first, whose address lost its opening quote to four stray
// bytes, is none), and the count is the highest page its pager names, the word left out.
TEST(SoundSearchPage, APagerWordBeforeTheNextPageIsNoCount) {
    const std::string page = sitePage("search-page-count-not-a-number.html");
    ASSERT_FALSE(page.empty()) << "the page is missing from the tests' data";
    const ParsedResults parsed = parseSearchPage(page, 1);
    ASSERT_EQ(parsed.rows.size(), 1u);
    EXPECT_EQ(parsed.rows[0].address, "http://" + std::string(kSoundMirrorHost) + "/s/1.mp3");
    EXPECT_EQ(parsed.pageCount, "2");
}

// The link before the next-page link (to page 2 unless the row says, from page 1), as the
// site may write it, and the other links of the pager: a number is the count, anything that
// names no page leaves it to the highest page the pager names or the next page's, cut to the
// largest int.
struct PagerLinkCase {
    const char* name;
    std::vector<std::string> links;  // the links before the next-page link, the last counted
    std::string pageCount;
    std::string next = "2";
};

void PrintTo(const PagerLinkCase& row, std::ostream* out) { *out << row.name; }

class PagerLinkTest : public ::testing::TestWithParam<PagerLinkCase> {};

TEST_P(PagerLinkTest, ANumberIsTheCountAndNothingElseCounts) {
    const std::string base = "<a href=\"/query.aspx?keyword=x&issale=&classID=14&page=";
    std::string pager;
    for (const std::string& link : GetParam().links) pager += base + link + "\">" + link + "</a>\r\n";
    pager += base + GetParam().next + "\" class=\"nextpage\">下一页</a>\r\n";
    const ParsedResults parsed = parseSearchPage(site::resultPage(site::numberedEntries(24), "x", 1, 0) + pager, 1);
    EXPECT_EQ(parsed.rows.size(), 24u);
    EXPECT_EQ(parsed.pageCount, GetParam().pageCount);
}

INSTANTIATE_TEST_SUITE_P(
    Links, PagerLinkTest,
    ::testing::Values(PagerLinkCase{"ANumber", {"2", "3", "7"}, "7"},
                      PagerLinkCase{"ANumberWithBlanks", {"2", " 7 "}, "7"},
                      PagerLinkCase{"ANumberWithATab", {"2", "7\t"}, "7"},
                      PagerLinkCase{"ALatinWord", {"2", "3", "U"}, "3"},
                      PagerLinkCase{"AGbkWord", {"2", "5", "末页"}, "5"},
                      PagerLinkCase{"Empty", {"2", ""}, "2"},
                      PagerLinkCase{"OnlyBlanks", {"4", "  "}, "4"},
                      PagerLinkCase{"ANumberFollowedByAWord", {"2", "7a"}, "2"},
                      PagerLinkCase{"ANegativeNumber", {"3", "-9"}, "3"},
                      PagerLinkCase{"Zero", {"0"}, "2"},
                      PagerLinkCase{"AWordAlone", {"U"}, "2"},
                      PagerLinkCase{"ANumberBeyondAnyCount", {"2", "99999999999"}, "2147483647"},
                      // A next page past 2^32 (2^32 + 100) and past 2^31, after a word.
                      PagerLinkCase{"AWordThenANextPageBeyond2To32", {"2", "U"}, "2147483647", "4294967396"},
                      PagerLinkCase{"AWordThenANextPageBeyond2To31", {"2", "U"}, "2147483647", "3000000000"},
                      PagerLinkCase{"AWordThenANextPageWithBlanks", {"2", "U"}, "9", " 9 "},
                      PagerLinkCase{"AWordThenANextPageOfNoNumber", {"2", "3", "U"}, "3", "U"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SoundSearchPage, RowsCarryTitlesAndMirrorAddresses) {
    const std::string page =
        site::resultPage({{"鼓声", "http://FILE.Sound-Site.test/a.mp3"},
                          {"笑声", "http://other.test/b.mp3"},
                          {"\x81 坏\xff", "http://other.test/c.mp3"}},
                         "x", 1, 1);
    const ParsedResults parsed = parseSearchPage(page, 1);
    ASSERT_EQ(parsed.rows.size(), 3u);
    EXPECT_EQ(parsed.rows[2].title, "\x81 坏\xff") << "a title's bytes as the site sent them";
    EXPECT_EQ(parsed.rows[0].title, "鼓声");
    EXPECT_EQ(parsed.rows[0].address, "http://" + std::string(kSoundMirrorHost) + "/a.mp3");
    EXPECT_EQ(parsed.rows[1].address, "http://other.test/b.mp3");
}

TEST(SoundSearchSummary, CountsTwentyFourResultsAPage) {
    EXPECT_EQ(searchSummary("掌声", "7", 123),
              "恭喜你!共找到与★掌声★相关音效168个      共计7个分页      本次用时（123毫秒）");
}

class SoundSearchSiteTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(platform::InitWindowSystem(platform::BackendKind::Headless));
        platform::net::setConnectTo({site_.connectToEntry("www.sound-site.test")});
    }
    void TearDown() override {
        platform::net::setConnectTo({});
        platform::ShutdownWindowSystem();
    }

    SoundSite site_;
};

TEST_F(SoundSearchSiteTest, WorkerFetchesTheRequestedPage) {
    SearchFetcher fetcher;
    const SearchFetcher::Ticket ticket = fetcher.start("掌声", 3);
    EXPECT_TRUE(fetcher.running());
    const std::optional<FetchedPage> page = fetcher.wait(ticket);
    ASSERT_TRUE(page.has_value());
    EXPECT_FALSE(page->failed);
    EXPECT_FALSE(fetcher.running());
    EXPECT_EQ(parseSearchPage(page->text, 3).rows.front().title, "音效49");
    ASSERT_EQ(site_.requests().size(), 1u);
    const SoundSite::Request request = site_.requests()[0];
    EXPECT_EQ(request.target, "/query.aspx?keyword=%D5%C6%C9%F9&issale=&classID=14&page=3");
    EXPECT_EQ(request.header("Host"), "www.sound-site.test");
    EXPECT_EQ(request.header("Accept-Language"), "zh-cn");
}

TEST_F(SoundSearchSiteTest, LaterSearchDropsTheEarlierOnesPage) {
    SearchFetcher fetcher;
    const SearchFetcher::Ticket first = fetcher.start("掌声", 1);
    const SearchFetcher::Ticket second = fetcher.start("笑声", 2);
    EXPECT_FALSE(fetcher.wait(first).has_value()) << "abandoned: its page is not shown";
    EXPECT_TRUE(fetcher.running());
    const std::optional<FetchedPage> page = fetcher.wait(second);
    ASSERT_TRUE(page.has_value());
    EXPECT_EQ(parseSearchPage(page->text, 2).rows.front().title, "音效25");
    EXPECT_TRUE(site_.waitForRequests(2));
}

// A failed fetch is a failure with its status, never a page without results.
TEST_F(SoundSearchSiteTest, FailedFetchesAreFailures) {
    site_.serve("/query.aspx", site::resultPage(site::numberedEntries(2), "x", 1, 1), "500 Internal Server Error");
    FetchedPage page = fetchSearchPage("掌声", 1);
    EXPECT_TRUE(page.failed);
    EXPECT_EQ(page.status, "500 Internal Server Error");
    EXPECT_EQ(page.text, "");
    platform::net::setConnectTo({"www.sound-site.test:80:127.0.0.1:" + std::to_string(SoundSite::refusedPort())});
    page = fetchSearchPage("掌声", 1);
    EXPECT_TRUE(page.failed);
    EXPECT_FALSE(page.status.empty());
}

}  // namespace
}  // namespace sonivex
