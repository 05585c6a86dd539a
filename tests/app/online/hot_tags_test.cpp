// The hot tags: the block fetched from the local sound site, the tag texts and their places.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/online/HotTags.h"
#include "platform/net/ConnectTo.h"
#include "support/SitePages.h"
#include "support/SoundSite.h"

namespace sonivex {
namespace {

using sxtest::SoundSite;

// Checks the tag code without a window: page text goes in and tag captions come out, and a tag's
// number is turned into a frame and an offset. The first tests call these functions directly on
// made-up pages. The later ones send the real fetch to a local server by redirecting the site's
// host name, so the redirect has to be in place before each fetch.
std::vector<std::pair<std::string, std::string>> numberedTags(int count) {
    std::vector<std::pair<std::string, std::string>> tags;
    for (int n = 1; n <= count; ++n) tags.push_back({"/yinxiao/" + std::to_string(n) + "/", "标签" + std::to_string(n)});
    return tags;
}

TEST(HotTagTexts, AtMostThirtyThreeWithoutBoldAndCutToFourCharacters) {
    EXPECT_EQ(hotTagTexts(sxtest::site::hotTagIndex(numberedTags(40))).size(), 33u);
    EXPECT_EQ(hotTagTexts(sxtest::site::hotTagIndex(numberedTags(8))).size(), 8u);
    // Marks go first, in either letter case, and the cut comes after: "ab<b>cdef" becomes
    // "abcdef", then "abcd". The limit counts characters, not bytes, so four Chinese characters
    // also remain.
    const std::vector<std::string> texts =
        hotTagTexts(sxtest::site::hotTagIndex({{"/a/", "<B>轰炸</b>"}, {"/b/", "开场音乐素材"}, {"/c/", "ab<b>cdef"}}));
    EXPECT_EQ(texts, (std::vector<std::string>{"轰炸", "开场音乐", "abcd"}));
    EXPECT_TRUE(hotTagTexts("<a href=\"/a/\">x</a>\n").empty()) << "a link must end its line with CR";
    EXPECT_TRUE(hotTagTexts("").empty());
}

TEST(HotTagPlaces, TwoColumnsAFrameThirtyApart) {
    struct Row {
        int n;
        HotTagPlace place;
    };
    // Eleven tags fill a frame, six on the left and five on the right. For 17, 16 = 1 * 11 + 5
    // gives frame 1, sixth line on the left, top 5 * 30 = 150. A column's first line stands at 6
    // instead of 0.
    for (const Row& row : std::vector<Row>{{1, {0, 20, 6}},
                                           {2, {0, 20, 30}},
                                           {6, {0, 20, 150}},
                                           {7, {0, 100, 6}},
                                           {8, {0, 100, 30}},
                                           {11, {0, 100, 120}},
                                           {12, {1, 20, 6}},
                                           {17, {1, 20, 150}},
                                           {18, {1, 100, 6}},
                                           {23, {2, 20, 6}},
                                           {29, {2, 100, 6}},
                                           {33, {2, 100, 120}}}) {
        const HotTagPlace place = hotTagPlace(row.n);
        EXPECT_EQ(place.frame, row.place.frame) << row.n;
        EXPECT_EQ(place.left, row.place.left) << row.n;
        EXPECT_EQ(place.top, row.place.top) << row.n;
    }
}

class HotTagSiteTest : public ::testing::Test {
protected:
    void SetUp() override { platform::net::setConnectTo({site_.connectToEntry("www.sound-site.test")}); }
    // The redirect is not held by the fixture, so it would outlast the test and point later ones
    // at a closed server.
    void TearDown() override { platform::net::setConnectTo({}); }

    SoundSite site_;
};

TEST_F(HotTagSiteTest, BlockComesFromTheIndexPage) {
    const std::string block = fetchHotTagsBlock();
    EXPECT_EQ(hotTagTexts(block), (std::vector<std::string>{"掌声", "笑声"}));
    EXPECT_EQ(block.find("yxsousuo"), std::string::npos);
    ASSERT_EQ(site_.requests().size(), 1u);
    EXPECT_EQ(site_.requests()[0].target, "/yinxiao/");
    EXPECT_EQ(site_.requests()[0].header("Host"), "www.sound-site.test");
}

TEST_F(HotTagSiteTest, NoBlockWithoutMarkersOrAnswer) {
    site_.serve("/yinxiao/", "<h3>热门推荐</h3><a href=\"/a/\">x</a>\r\n", "200 OK");
    EXPECT_EQ(fetchHotTagsBlock(), "") << "no end marker";
    // This page has both markers and three tags, so the status alone must make the result empty.
    site_.serve("/yinxiao/", sxtest::site::hotTagIndex(numberedTags(3)), "500 Internal Server Error");
    EXPECT_EQ(fetchHotTagsBlock(), "") << "an error page is no index";
    // Replaces the redirect to site_, so this case has to come last.
    platform::net::setConnectTo({"www.sound-site.test:80:127.0.0.1:" + std::to_string(SoundSite::refusedPort())});
    EXPECT_EQ(fetchHotTagsBlock(), "");
}

}  // namespace
}  // namespace sonivex
