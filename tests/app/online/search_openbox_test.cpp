// A search on the whole main window under openbox against a local sound site that answers
// slowly: the search animation runs on the online page while the page is awaited, and a
// search that found nothing or failed leaves the page without it once its message is
// answered. The screenshots are kept in the build folder's artifacts/.
#include <gtest/gtest.h>

// The window system first: the X headers define macros its names would trip on.
#include "app/online/SearchScreen.h"
#include "platform/net/ConnectTo.h"
#include "platform/win/win.h"
#include "app/support/DialogAnswers.h"
#include "app/support/MainWindowOpenboxScene.h"
#include "ui/containers/routines.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sonivex {
namespace {

using namespace platform;

constexpr std::uint32_t kWhite = 0xFFFFFF;

std::size_t notWhite(const std::vector<std::uint32_t>& pixels) {
    return static_cast<std::size_t>(std::count_if(pixels.begin(), pixels.end(), [](std::uint32_t p) { return p != kWhite; }));
}

class SearchOpenbox : public testing::MainWindowOpenboxScene {
protected:
    void SetUp() override {
        MainWindowOpenboxScene::SetUp();
        if (!IsSkipped() && !HasFailure()) dialogs_.emplace();
    }
    void TearDown() override {
        dialogs_.reset();
        MainWindowOpenboxScene::TearDown();
    }

    // Searches for a word by a real click on the search button; the message that ends the
    // search is answered from its own loop. True once the search has ended; `shownWhileRunning`
    // gets the most pixels of the animation's area that were not white while it ran.
    bool searchByClick(sxtest::SoundSite& sounds, const std::string& word, std::size_t& shownWhileRunning) {
        net::setConnectTo({site_.connectToEntry("help.site.test"), sounds.connectToEntry("www.sound-site.test")});
        sounds.delayAnswers("/query.aspx", 700);
        const Rect area = globals().searchAnimation.getHostRect();
        testing::Routines routines;
        const std::intptr_t watch = SetTimer(Hwnd(), 0, 30, routines.make([&](const std::intptr_t*) {
            if (globals().values.searchRunning == 1) shownWhileRunning = std::max(shownWhileRunning, notWhite(shownArea(area)));
        }));
        globals().mainTextBoxes[0].caption(word);
        const Rect button = globals().mainButtons[5].getHostRect();
        clickAt(onMain((button.left + button.right) / 2, (button.top + button.bottom) / 2));
        const bool ended = pumpUntil([&] { return !dialogs_->messages.empty() && globals().values.searchRunning == 0; }, 10000);
        KillTimer(Hwnd(), watch);
        return ended;
    }

    std::optional<testing::DialogAnswers> dialogs_;
};

TEST_F(SearchOpenbox, ASearchWithoutResultLeavesThePageWithoutTheAnimation) {
    const struct {
        const char* name;
        std::function<void(sxtest::SoundSite&)> prepare;
        const char* message;
    } cases[] = {
        {"no_results", [](sxtest::SoundSite& s) { s.setResults(0, 0); }, kNoResultsMessage},
        {"failed",
         [](sxtest::SoundSite& s) { s.serve("/query.aspx", "", "500 Internal Server Error"); },
         kSearchFailedMessage},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        sxtest::SoundSite sounds;
        row.prepare(sounds);
        dialogs_->messages.clear();
        std::size_t shownWhileRunning = 0;
        ASSERT_TRUE(searchByClick(sounds, "掌声", shownWhileRunning));
        EXPECT_EQ(dialogs_->messages, std::vector<std::string>{row.message});
        // The bars, the magnifier and "正在搜索音效" cover thousands of pixels.
        EXPECT_GT(shownWhileRunning, 2000u) << "the animation ran while the page was awaited";

        // The empty result list is white where the animation was.
        const Rect area = globals().searchAnimation.getHostRect();
        std::vector<std::uint32_t> after;
        const bool cleared = pumpUntil([&] {
            after = shownArea(area);
            return !after.empty() && notWhite(after) == 0;
        }, 2000);
        screenshot(std::string("search_") + row.name + "_openbox");
        EXPECT_TRUE(cleared) << notWhite(after) << " pixels of the animation are left";
    }
}

}  // namespace
}  // namespace sonivex
