// The sound search on the whole main window against the local sound site: the search box,
// the search button, Enter, the pager, the page combo and the page buttons; the result
// list, the page combo, the stored keys and the status line they leave; the messages; and
// the question when a search starts while another waits. Message boxes are answered by a
// timer that runs inside their own loops.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/online/SoundSearch.h"
#include "app/frame/AppAssets.h"
#include "app/board/LocalPage.h"
#include "app/settings/StartupConfig.h"
#include "app/main/Navigation.h"
#include "app/online/SearchScreen.h"
#include "app/support/DialogAnswers.h"
#include "app/support/MainWindowScene.h"
#include "platform/kernel/files.h"
#include "platform/net/ConnectTo.h"
#include "platform/trace.h"
#include "support/SitePages.h"
#include "support/SoundSite.h"

namespace sonivex {
namespace {

using namespace platform;
using sxtest::SoundSite;

constexpr int kEnter = 13;
const std::string kWordZhangSheng = "%D5%C6%C9%F9";  // 掌声 in GBK, as it is sent

class SearchScreenTest : public testing::MainWindowScene {
protected:
    void SetUp() override {
        MainWindowScene::SetUp();
        // The searches reach the local site; the scene records the other outward calls.
        trace::setRecording(false);
        net::setConnectTo({site_.connectToEntry("www.sound-site.test")});
        dialogs_.emplace();
    }
    void TearDown() override {
        dialogs_.reset();
        net::setConnectTo({});
        trace::setRecording(true);
        MainWindowScene::TearDown();
    }

    void searchFromBox(const std::string& word) {
        g().mainTextBoxes[0].caption(word);
        clickElement(g().mainButtons[5]);
    }
    std::vector<std::string> targets() const {
        std::vector<std::string> out;
        for (const SoundSite::Request& r : site_.requests()) out.push_back(r.target);
        return out;
    }
    static std::string query(const std::string& word, int page) {
        return "/query.aspx?keyword=" + word + "&issale=&classID=14&page=" + std::to_string(page);
    }
    static ListViewElement& resultList() { return g().soundLists[1]; }
    static std::string status() { return g().mainLabels[4].caption(); }
    std::vector<std::string> comboItems() const {
        std::vector<std::string> items;
        const ComboBoxElement& pages = g().mainCombos[1];
        for (int n = 1; n <= pages.itemCount(); ++n) items.push_back(pages.itemText(n));
        return items;
    }

    SoundSite site_;
    std::optional<testing::DialogAnswers> dialogs_;
};

TEST_F(SearchScreenTest, SearchFromTheBoxFillsTheListThePagerTheKeysAndTheSummary) {
    writeSetting("dqym", "zhi", "8");
    searchFromBox("掌声雷动");

    EXPECT_EQ(dialogs_->messages, std::vector<std::string>{});
    EXPECT_EQ(targets(), std::vector<std::string>{query(kWordZhangSheng, 1)}) << "two characters searched";
    ASSERT_EQ(resultList().getItemCount(), 24);
    EXPECT_EQ(resultList().getCellText(1, 1), "1");
    EXPECT_EQ(resultList().getCellText(1, 2), "音效1");
    EXPECT_EQ(resultList().getCellText(24, 2), "音效24");
    EXPECT_EQ(resultList().getCellText(1, 3), "http://" + std::string(kSoundMirrorHost) + "/mp3/1.mp3");
    EXPECT_EQ(comboItems(), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7"}));
    EXPECT_EQ(g().mainCombos[1].currentIndex(), 1);

    const struct {
        const char* section;
        const char* key;
        std::string value;
    } keys[] = {{"zsm", "zhi", "1"}, {"zszs", "zhi", "7"}, {"sousuoci", "shi", "掌声"}, {"dqym", "zhi", "4"}};
    for (const auto& row : keys) EXPECT_EQ(readSetting(row.section, row.key), row.value) << row.section;

    const std::string summary = status();
    EXPECT_TRUE(summary.starts_with("恭喜你!共找到与★掌声★相关音效168个      共计7个分页      本次用时（")) << summary;
    EXPECT_TRUE(summary.ends_with("毫秒）")) << summary;
    EXPECT_EQ(readSetting("sous", "jieguo"), summary);
    EXPECT_EQ(g().mainTextBoxes[0].caption(), "掌声雷动") << "the box shows the word searched";
    EXPECT_EQ(g().values.searchRunning, 0);
    EXPECT_EQ(g().searchAnimation.isStopped(), 1);
    EXPECT_EQ(g().searchAnimation.visible(), 0);
    EXPECT_EQ(g().pageTabs[0].currentPage(), 3) << "the online sounds page is shown";
    if (!g().skinIcons[1].empty()) {
        EXPECT_EQ(g().mainButtons[3].getStateImages().normal, g().skinIcons[1]) << "page button 1 marked";
    }
    if (!appAssetBytes("page_number.gif").empty()) {
        EXPECT_EQ(g().mainButtons[4].getStateImages().normal, appAssetBytes("page_number.gif"));
    }
}

// A search that shows nothing says why, and leaves the status line at no "searching".
TEST_F(SearchScreenTest, EmptyWordNoResultsAndFailuresEachHaveTheirMessage) {
    const struct {
        const char* name;
        std::function<void(SoundSite&)> prepare;
        std::string word;
        std::string message;
        std::string status;  // "" when the search never started
    } cases[] = {
        {"EmptyWord", [](SoundSite&) {}, "", kEmptyWordMessage, ""},
        {"NoResults", [](SoundSite& s) { s.setResults(0, 0); }, "掌声", kNoResultsMessage, kReadyStatus},
        {"ServerError",
         [](SoundSite& s) {
             s.serve("/query.aspx", sxtest::site::resultPage(sxtest::site::numberedEntries(3), "x", 1, 1),
                     "500 Internal Server Error");
         },
         "掌声", kSearchFailedMessage, kSearchFailedStatus},
        {"RefusedConnection",
         [](SoundSite&) {
             net::setConnectTo({"www.sound-site.test:80:127.0.0.1:" + std::to_string(SoundSite::refusedPort())});
         },
         "掌声", kSearchFailedMessage, kSearchFailedStatus},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        SoundSite site;
        net::setConnectTo({site.connectToEntry("www.sound-site.test")});
        row.prepare(site);
        dialogs_->messages.clear();
        const std::string statusBefore = status();
        searchFromBox(row.word);
        EXPECT_EQ(dialogs_->messages, std::vector<std::string>{row.message});
        EXPECT_EQ(status(), row.status.empty() ? statusBefore : row.status);
        EXPECT_EQ(resultList().getItemCount(), 0);
        EXPECT_EQ(g().values.searchRunning, 0);
        EXPECT_EQ(g().searchAnimation.visible(), 0);
        EXPECT_EQ(readSetting("zsm", "zhi"), "") << "nothing stored";
        EXPECT_EQ(readSetting("sous", "jieguo"), "");
    }
    // After a search that found nothing, the next one asks no question.
    net::setConnectTo({site_.connectToEntry("www.sound-site.test")});
    dialogs_->messages.clear();
    searchFromBox("笑声");
    EXPECT_EQ(dialogs_->messages, std::vector<std::string>{});
    EXPECT_EQ(resultList().getItemCount(), 24);
}

// On page 2 of one word, a search of another word that finds nothing (or fails): its rows
// are gone, and so is the pager of the word before: no pages in the combo, no page button
// marked, nothing stored of the old search, which the settings file takes in one
// replacement; a page button then searches the word the box shows, never the old one.
TEST_F(SearchScreenTest, ASearchWithoutResultsLeavesNoPagerOfTheSearchBefore) {
    const std::string kWordXiaoSheng = "%D0%A6%C9%F9";  // 笑声 in GBK, as it is sent
    const struct {
        const char* name;
        std::function<void(SoundSite&)> fail;
        std::string message;
    } rows[] = {
        {"no results", [](SoundSite& s) { s.setResults(0, 0); }, kNoResultsMessage},
        {"server error",
         [](SoundSite& s) {
             s.serve("/query.aspx", sxtest::site::resultPage(sxtest::site::numberedEntries(3), "x", 1, 1),
                     "500 Internal Server Error");
         },
         kSearchFailedMessage},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SoundSite site;
        net::setConnectTo({site.connectToEntry("www.sound-site.test")});
        searchFromBox("掌声");
        clickElement(g().mainButtons[4]);  // page button "2"
        ASSERT_EQ(g().mainCombos[1].currentIndex(), 2);
        ASSERT_EQ(resultList().getItemCount(), 24);
        row.fail(site);
        // What the answer changes in the settings file goes in at once, in one replacement.
        const std::size_t asked = site.requests().size();
        int replacedAfterTheAnswer = 0;
        setFileCommitFailureForTesting([&](const std::string& path) {
            if (path.ends_with("/qvdat.dll") && site.requests().size() > asked) ++replacedAfterTheAnswer;
            return 0;
        });
        searchFromBox("笑声");
        setFileCommitFailureForTesting(nullptr);
        EXPECT_EQ(replacedAfterTheAnswer, 1);
        ASSERT_EQ(dialogs_->messages.back(), row.message);
        EXPECT_EQ(resultList().getItemCount(), 0);
        EXPECT_EQ(comboItems(), std::vector<std::string>{}) << "the old search's pages stay";
        EXPECT_EQ(g().values.currentResultPage, 0);
        EXPECT_EQ(g().values.resultPageCount, 0);
        EXPECT_EQ(readSetting("dqym", "zhi"), "") << "a page button stays marked";
        for (std::size_t n : {3, 4, 7, 9, 10, 15})
            EXPECT_EQ(g().mainButtons[n].getStateImages().normal, appAssetBytes("page_number.gif")) << n;
        EXPECT_EQ(readSetting("zsm", "zhi"), "");
        EXPECT_EQ(readSetting("zszs", "zhi"), "");
        EXPECT_EQ(readSetting("sousuoci", "shi"), "笑声");
        EXPECT_EQ(readSetting("sous", "jieguo"), "") << "the old summary would come back at the next start";

        dialogs_->messages.clear();
        clickElement(g().mainButtons[7]);  // page button "3"
        const std::vector<SoundSite::Request> requests = site.requests();
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(requests.back().target, query(kWordXiaoSheng, 3)) << "the old word searched again";
        EXPECT_EQ(g().mainTextBoxes[0].caption(), "笑声");
    }
}

// Whatever the page holds, its answer goes into the settings file in one replacement: a
// page with rows (its page, page count, word and summary), one whose rows carry no titles,
// and one without rows, from the search box and from a page button.
TEST_F(SearchScreenTest, EveryAnswerReplacesTheSettingsFileOnce) {
    using sxtest::site::SoundEntry;
    const struct {
        const char* name;
        std::function<void(SoundSite&)> page;
        bool fromPageButton;
    } rows[] = {
        {"rows", [](SoundSite&) {}, false},
        {"rows, from a page button", [](SoundSite&) {}, true},
        {"rows without titles",
         [](SoundSite& s) {
             s.serve("/query.aspx", sxtest::site::resultPage({SoundEntry{"", "http://file.sound-site.test/mp3/1.mp3"}},
                                                             kWordZhangSheng, 1, 2));
         },
         false},
        {"no rows", [](SoundSite& s) { s.setResults(0, 3); }, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SoundSite site;
        net::setConnectTo({site.connectToEntry("www.sound-site.test")});
        searchFromBox("掌声");
        row.page(site);
        dialogs_->messages.clear();
        const std::size_t asked = site.requests().size();
        int replaced = 0, replacedAfterTheAnswer = 0;
        setFileCommitFailureForTesting([&](const std::string& path) {
            if (!path.ends_with("/qvdat.dll")) return 0;
            ++replaced;
            if (site.requests().size() > asked) ++replacedAfterTheAnswer;
            return 0;
        });
        if (row.fromPageButton) clickElement(g().mainButtons[4]);  // page button "2"
        else searchFromBox("掌声");
        setFileCommitFailureForTesting(nullptr);
        ASSERT_EQ(site.requests().size(), asked + 1);
        EXPECT_EQ(replacedAfterTheAnswer, 1);
        EXPECT_EQ(replaced, 2) << "the page button's mark and the answer";
        EXPECT_EQ(readSetting("sousuoci", "shi"), "掌声");
    }
}

// The pager's buttons and the page combo search the word stored by the last search.
TEST_F(SearchScreenTest, PagerComboAndPageButtonsRequestTheirPage) {
    searchFromBox("掌声");
    ASSERT_EQ(readSetting("zszs", "zhi"), "7");
    ButtonElement& previous = g().mainButtons[2];
    ButtonElement& next = g().mainButtons[16];
    auto chooseComboItem = [](int item) {
        ComboBoxElement& pages = g().mainCombos[1];
        pages.currentIndex(item);
        onComboSelect(pages.getIndex());
    };
    const struct {
        const char* name;
        std::function<void()> act;
        int requestedPage;  // 0: no request
        std::string marked;
        std::string message;
        int currentPage;
    } steps[] = {
        {"PageButton3", [&] { clickElement(g().mainButtons[7]); }, 3, "8", "", 3},
        {"Previous", [&] { clickElement(previous); }, 2, "", "", 2},
        {"PageButton1", [&] { clickElement(g().mainButtons[3]); }, 1, "4", "", 1},
        {"PreviousAtFirst", [&] { clickElement(previous); }, 0, "", kFirstPageMessage, 1},
        {"PreviousAtFirstAgain", [&] { clickElement(previous); }, 0, "", kFirstPageMessage, 1},
        {"NextAfterThat", [&] { clickElement(next); }, 2, "", "", 2},
        {"ComboItem7", [&] { chooseComboItem(7); }, 7, "", "", 7},
        {"NextAtLast", [&] { clickElement(next); }, 0, "", kLastPageMessage, 7},
        {"PageButton6", [&] { clickElement(g().mainButtons[15]); }, 6, "16", "", 6},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        const std::size_t before = site_.requests().size();
        dialogs_->messages.clear();
        step.act();
        const std::vector<std::string> all = targets();
        const std::vector<std::string> made(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
        if (step.requestedPage == 0) {
            EXPECT_EQ(made, std::vector<std::string>{});
        } else {
            EXPECT_EQ(made, std::vector<std::string>{query(kWordZhangSheng, step.requestedPage)});
        }
        EXPECT_EQ(dialogs_->messages, step.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{step.message});
        EXPECT_EQ(readSetting("dqym", "zhi"), step.marked);
        EXPECT_EQ(g().values.currentResultPage, step.currentPage);
        EXPECT_EQ(readSetting("zsm", "zhi"), std::to_string(step.currentPage));
    }
}

// A search started while another waits for its page asks first; yes drops the first
// one's page, no lets it finish.
TEST_F(SearchScreenTest, ASecondSearchAsksAndYesDropsTheFirst) {
    const struct {
        const char* name;
        int answer;  // button: 1 yes, 2 no
        std::string firstTitle;
        std::string storedWord;
        std::string storedPage;
        std::size_t requests;
    } cases[] = {
        {"Yes", 1, "音效25", "笑声", "2", 2},
        {"No", 2, "音效1", "掌声", "1", 1},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        SoundSite site;
        // A slow site: the second search surely starts while the first waits, however
        // loaded the machine.
        site.delayAnswers("/query.aspx", 400);
        net::setConnectTo({site.connectToEntry("www.sound-site.test")});
        dialogs_->messages.clear();
        dialogs_->answers = {row.answer};
        dialogs_->soon([] { startSoundSearch("笑声", 2); });
        startSoundSearch("掌声", 1);
        EXPECT_EQ(dialogs_->messages, std::vector<std::string>{kSearchRunningQuestion});
        EXPECT_EQ(resultList().getItemCount(), 24);
        EXPECT_EQ(resultList().getCellText(1, 2), row.firstTitle);
        EXPECT_EQ(readSetting("sousuoci", "shi"), row.storedWord);
        EXPECT_EQ(readSetting("zsm", "zhi"), row.storedPage);
        EXPECT_EQ(site.requests().size(), row.requests);
        EXPECT_EQ(g().values.searchRunning, 0);
    }
}

// Focus clears the box; Enter searches its word, an empty box gives the message, and any
// other key does nothing.
TEST_F(SearchScreenTest, SearchBoxClearsOnFocusAndSearchesOnEnter) {
    TextBoxElement& box = g().mainTextBoxes[0];
    showNavigationPage(3);
    box.caption("旧词");
    onSearchBoxFocus(box.getIndex());
    EXPECT_EQ(box.caption(), "");
    onSearchBoxKey(box.getIndex(), kEnter);
    EXPECT_EQ(dialogs_->messages, std::vector<std::string>{kEmptyWordMessage});

    box.caption("ab12");
    onSearchBoxKey(box.getIndex(), 'A');
    EXPECT_EQ(site_.requests().size(), 0u);
    onSearchBoxKey(g().mainButtons[5].getIndex(), kEnter);
    EXPECT_EQ(site_.requests().size(), 0u) << "Enter elsewhere is not the search box's";
    onSearchBoxKey(box.getIndex(), kEnter);
    EXPECT_EQ(targets(), std::vector<std::string>{query("ab", 1)});
    EXPECT_EQ(readSetting("sousuoci", "shi"), "ab");
}

// The panel's other elements: the fold button, the help picture and the feedback button.
TEST_F(SearchScreenTest, OtherPanelElementsFoldAndOpen) {
    showNavigationPage(2);
    const bool unfolded = categoryListUnfolded();
    clickElement(g().mainButtons[12]);
    EXPECT_EQ(categoryListUnfolded(), !unfolded);
    clickElement(g().mainButtons[12]);
    EXPECT_EQ(categoryListUnfolded(), unfolded);

    trace::setRecording(true);
    onSearchPanelClick(g().mainPictures[9].getIndex());
    onSearchPanelClick(g().mainButtons[1].getIndex());
    const std::vector<std::string> opened = trace::texts(trace::kOpenAddress);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], "http://" + startupConfig().helpSiteUrl) << "the scheme the help site lacks";
    EXPECT_NE(opened[1].find("uin=" + startupConfig().makerContact), std::string::npos) << opened[1];
    EXPECT_EQ(dialogs_->messages, std::vector<std::string>{});
}

// A result of one page has one page, whatever the search before it had: the combo, the
// stored count and the summary offer no page that does not exist.
TEST_F(SearchScreenTest, AOnePageResultHasOnePage) {
    searchFromBox("掌声");
    ASSERT_EQ(comboItems().size(), 7u);
    site_.setResults(3, 1);
    searchFromBox("笑声");
    EXPECT_EQ(resultList().getItemCount(), 3);
    EXPECT_EQ(comboItems(), std::vector<std::string>{"1"});
    EXPECT_EQ(readSetting("zszs", "zhi"), "1");
    EXPECT_TRUE(status().starts_with("恭喜你!共找到与★笑声★相关音效24个      共计1个分页")) << status();
    dialogs_->messages.clear();
    clickElement(g().mainButtons[16]);
    EXPECT_EQ(dialogs_->messages, std::vector<std::string>{kLastPageMessage});
}

// A page whose pager link before the next page's is a word, as the site sent one: its
// results show with the count its pager names, in the page combo, the keys and the summary.
TEST_F(SearchScreenTest, AResultPageWhosePagerHoldsAWordKeepsItsResultsAndATrueCount) {
    const std::optional<std::string> page =
        readWholeFile(std::string(SX_TEST_DATA) + "/online/search-page-count-not-a-number.html");
    ASSERT_TRUE(page) << "the page is missing from the tests' data";
    site_.serve("/query.aspx", *page);
    searchFromBox("掌声");
    EXPECT_EQ(dialogs_->messages, std::vector<std::string>{});
    EXPECT_EQ(resultList().getItemCount(), 1);
    EXPECT_EQ(comboItems(), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(readSetting("zszs", "zhi"), "2");
    EXPECT_TRUE(status().starts_with("恭喜你!共找到与★掌声★相关音效48个      共计2个分页")) << status();
}

// A click on a category row shows that category's sounds on the board at once.
TEST_F(SearchScreenTest, CategoryClickShowsTheClickedCategory) {
    showNavigationPage(2);
    showCategoryList(true);
    ListViewElement& categories = g().soundLists[2];
    ASSERT_GE(categories.getItemCount(), 1) << "the default category";
    g().values.currentCategory = 0;
    const Rect list = categories.getHostRect();
    clickAt(screenPoint((list.left + list.right) / 2, list.top + 10));  // on the first row
    const int row = categories.getSelectedIndex();
    ASSERT_GE(row, 1) << "the click selected a row";
    EXPECT_EQ(g().values.currentCategory, row);
    EXPECT_EQ(g().soundLists[0].getItemCount(), g().soundGroupList.getItemCount(row));
}

// A quit while the page is still coming ends the wait: nothing of the search is shown and
// the worker, still reading, is left to finish on its own.
TEST_F(SearchScreenTest, AQuitDuringTheWaitShowsNothing) {
    site_.misbehave("/query.aspx", SoundSite::Misbehaviour::StallMidBody);
    dialogs_->soon([] { PostQuitMessage(0); });
    startSoundSearch("掌声", 1);
    MSG quit;
    EXPECT_TRUE(PeekMessage(&quit, Hwnd(), WM_QUIT, WM_QUIT, PM_REMOVE)) << "the quit is kept for the loop";
    EXPECT_EQ(status(), kSearchingStatus) << "no outcome is read from a page still being written";
    EXPECT_EQ(resultList().getItemCount(), 0);
    EXPECT_EQ(dialogs_->messages, std::vector<std::string>{});
    EXPECT_EQ(readSetting("zsm", "zhi"), "");
}

}  // namespace
}  // namespace sonivex
