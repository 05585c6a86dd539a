// The title bar's mini-mode item: what it saves and what it leaves for the exit.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/main/Navigation.h"
#include "app/support/MainWindowScene.h"
#include "platform/gdiplus/text.h"
#include "platform/kernel/codepage.h"

namespace sonivex {
namespace {

using testing::MainWindowScene;

class TitleBarTest : public MainWindowScene {};

// Mini mode writes the category file only: the result list and the exit's settings keys
// wait for the exit, and the program goes on with the main window hidden.
TEST_F(TitleBarTest, MiniModeSavesTheCategoriesHidesTheWindowAndGoesOn) {
    const std::filesystem::path run(runDirectory());
    std::filesystem::remove(run / "datlieb1.dll");
    std::filesystem::remove(run / "datlieb2.dll");
    ASSERT_TRUE(g().soundGroupList.isCreated());
    ASSERT_TRUE(platform::IsWindowVisible(form()));
    // A sound playing: mini mode stops it.
    const std::string sound = platform::utf8ToGbk(platform::assetsDir() + "/sounds/") + "动感循环.mp3";
    ASSERT_EQ(g().playerEngine.open(sound), 0);
    ASSERT_EQ(g().playerEngine.state(), platform::AUDIO_STATE_PLAYING);

    onTitleBarCommand(form(), g().titleBarToolbar.getIndex(), 3);
    pump();

    EXPECT_TRUE(std::filesystem::exists(run / "datlieb1.dll"));
    EXPECT_FALSE(std::filesystem::exists(run / "datlieb2.dll"));
    for (const auto& [section, key] : {std::pair{"yinxia0", "fenlei"}, {"dangqian", "zijia"}, {"yinxiao", "mulu"}}) {
        EXPECT_EQ(readSetting(section, key), "") << section << "/" << key;
    }
    EXPECT_FALSE(platform::IsWindowVisible(form()));
    EXPECT_EQ(g().playerEngine.state(), platform::AUDIO_STATE_READY);
}

}  // namespace
}  // namespace sonivex
