// The sound search's query, fetch, page reading and summary, against the local sound site.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/online/SoundSearch.h"
#include "app/settings/StartupConfig.h"
#include "base/Threads.h"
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
std::string nextLinkFirst(int next, const std::vector<int>& pages) {
    const std::string base = "<a href=\"/query.aspx?keyword=x&issale=&classID=14&page=";
    std::string out = base + std::to_string(next) + "\" class=\"nextpage\">下一页</a>\r\n";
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
        PageCase{"NextLinkFirstThenPages", nextLinkFirst(3, {1, 3, 4, 5}), 2, 24, "5"},
        PageCase{"OnlyANextLink", nextLinkFirst(2, {}), 1, 24, "2"},
        PageCase{"NoPagerAtAll", site::resultPage(site::numberedEntries(2), "x", 1, 0), 1, 2, "1"},
        PageCase{"NoResults", site::resultPage({}, "x", 1, 0), 1, 0, std::nullopt},
        PageCase{"BlocksWith39BlanksAreNoResults", site::resultPage(site::numberedEntries(3), "x", 1, 7, 39), 1, 0,
                 std::nullopt},
        PageCase{"EmptyPage", "", 1, 0, std::nullopt},
        PageCase{"BrokenGbkInATitle", site::resultPage({{"\x81 坏\xff", "http://a/1.mp3"}}, "x", 1, 1), 1, 1, "1"}),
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
