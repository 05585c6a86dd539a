// The home page with the site's hot tags on the program's own X11 back end, under an Xvfb
// the test starts itself: the whole start-up of the main window runs against the local
// sound site, and the tags show as text in their frames. The screenshot is kept in the
// build folder's artifacts/.
#include <gtest/gtest.h>

// The window system first: the X headers define macros its names would trip on.
#include "app/globals/AppGlobals.h"
#include "app/frame/MainForm.h"
#include "app/start/MainStartup.h"
#include "app/settings/StartupConfig.h"
#include "platform/audio/AudioEngine.h"
#include "platform/kernel/folders.h"
#include "platform/net/ConnectTo.h"
#include "platform/win/win.h"
#include "support/EnvVar.h"
#include "support/SoundSite.h"
#include "ui/containers/MessageDialog.h"
#include "app/support/AppXvfbSuite.h"
#include "app/start/MainFormEvents.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace sonivex {
namespace {

using namespace platform;

constexpr int kWindowLeft = 50, kWindowTop = 50, kWidth = 650, kHeight = 520;

class HotTagsX11 : public testing::AppXvfbSuite {
protected:
    void SetUp() override {
        AppXvfbSuite::SetUp();
        if (!x11Ready()) return;
        std::filesystem::create_directories(root_ / "run");
        std::filesystem::create_directories(root_ / "runtime");
        ::chmod((root_ / "runtime").c_str(), 0700);
        runtime_ = std::make_unique<testutil::EnvVar>("XDG_RUNTIME_DIR", (root_ / "runtime").string());
        setRunDirectoryForTesting((root_ / "run").string());
        buildMessageDialogs();
        startupConfig() = StartupConfig{};
        net::setConnectTo({site_.connectToEntry("www.sound-site.test")});
    }
    void TearDown() override {
        if (globalsBuilt()) {
            AudioDestroy(globals().playerEngine.handle());
            freeMessageDialogs();
        }
        net::setConnectTo({});
        releaseSingleInstance();
        startupConfig() = StartupConfig{};
        AppXvfbSuite::TearDown();
        setRunDirectoryForTesting("");
        runtime_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    static bool isText(std::uint32_t rgb) {
        return ((rgb >> 16) & 0xFF) < 0x90 && ((rgb >> 8) & 0xFF) < 0x90 && (rgb & 0xFF) < 0x90;
    }

    std::filesystem::path root_ =
        std::filesystem::temp_directory_path() / ("sx-hottags-x11-" + std::to_string(::getpid()));
    std::unique_ptr<testutil::EnvVar> runtime_;
    testutil::EnvVar driver_{"SDL_AUDIODRIVER", "dummy"};
    sxtest::SoundSite site_;
};

TEST_F(HotTagsX11, TheHomePageShowsTheTagsInTheirFrames) {
    if (!x11Ready()) return;
    site_.setHotTags({{"/a/", "掌声"}, {"/b/", "笑声"}, {"/c/", "<b>轰炸</b>"}, {"/d/", "开场音乐素材"},
                      {"/e/", "鼓声"}, {"/f/", "欢呼"}, {"/g/", "枪声"}, {"/h/", "爆炸"}, {"/i/", "雷声"},
                      {"/j/", "雨声"}, {"/k/", "风声"}, {"/l/", "门铃"}, {"/m/", "尖叫"}, {"/n/", "口哨"}});
    window = loadMainForm(&onMainWindowCreated, &handleMainFormEvent);
    ASSERT_TRUE(window);
    AppGlobals& g = globals();
    ASSERT_EQ(g.hotTagLinks[13].isCreated(), 1) << "the fourteenth tag";

    // Tags 1 to 11 fill the first frame, 12 to 14 begin the second; each shows its caption
    // in the text colour on the white page.
    std::vector<std::uint32_t> shot;
    const auto textInRect = [&](const Rect& r) {
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (isText(shot[static_cast<std::size_t>(y * kWidth + x)])) return true;
        return false;
    };
    const auto textIn = [&](const LinkLabelElement& tag) { return textInRect(tag.getHostRect()); };
    const bool shown = pumpUntil([&] {
        shot = screenPixels(kWindowLeft, kWindowTop, kWidth, kHeight);
        return !shot.empty() && std::all_of(g.hotTagLinks.begin(), g.hotTagLinks.begin() + 14, textIn);
    });
    savePixels(shot, kWidth, kHeight, "home_page_hot_tags_x11.png");
    EXPECT_TRUE(shown) << "the tags' text on the screen";
    ASSERT_FALSE(shot.empty());
    // Where a fifteenth tag would stand: the second frame's left column, fourth line.
    const Rect frame = g.hotTagFrames[1].getHostRect();
    EXPECT_FALSE(textInRect({frame.left + 20, frame.top + 90, frame.left + 90, frame.top + 115}))
        << "no tag beyond the fourteenth";
}

}  // namespace
}  // namespace sonivex
