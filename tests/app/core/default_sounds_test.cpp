#include "app/core/DefaultSounds.h"

#include <gtest/gtest.h>

namespace sonivex {
namespace {

using Sounds = std::vector<SoundRecord>;

TEST(DefaultSounds, ListedFilesBecomeSoundsInListingOrderExceptTheProgramsOwn) {
    const std::vector<std::string> listed{
        "R\\mp3cf\\欢呼掌声.mp3", "R\\mp3cf\\图标qvmp3.mp3", "R\\mp3cf\\导师按键.mp3",
        "R\\mp3cf\\qvmp.mp3",     "R\\mp3cf\\五个汉字呀.mp3", "R\\mp3cf\\a.b.mp3",
    };
    EXPECT_EQ(defaultSoundsFrom(listed), (Sounds{{"欢呼掌声", "R\\mp3cf\\欢呼掌声.mp3"},
                                                 {"导师按键", "R\\mp3cf\\导师按键.mp3"},
                                                 {"五个汉字呀", "R\\mp3cf\\五个汉字呀.mp3"},
                                                 {"a.b", "R\\mp3cf\\a.b.mp3"}}));
    EXPECT_TRUE(defaultSoundsFrom({}).empty());
}

TEST(DefaultSounds, MiniSlotsArePresetInSlotOrder) {
    const auto presets = miniSlotPresets("/home/u/.local/share/sonivex");
    const char* names[] = {"导师按键.mp3", "动感循环.mp3", "多人大笑.mp3", "非诚勿扰.mp3", "搞笑铃声.mp3", "欢呼掌声.mp3"};
    for (std::size_t i = 0; i < presets.size(); ++i)
        EXPECT_EQ(presets[i], std::string("/home/u/.local/share/sonivex/mp3cf/") + names[i]) << i;
}

TEST(DefaultSounds, FirstRunInstallKeepsTheUsersOwnSoundsOfTheCategory) {
    const Sounds defaults{{"鼓掌", "R\\mp3cf\\鼓掌.mp3"}, {"大笑", "R\\mp3cf\\大笑.mp3"}};
    const struct {
        const char* name;
        Sounds existing;
        Sounds merged;
    } rows[] = {
        {"empty category", {}, defaults},
        {"defaults already there", {{"大笑【快捷键F2】", "R\\mp3cf\\大笑.mp3"}}, defaults},
        {"own sounds after the defaults",
         {{"我的", "/m/我的.mp3"}, {"鼓掌", "R\\mp3cf\\鼓掌.mp3"}},
         {defaults[0], defaults[1], {"我的", "/m/我的.mp3"}}},
    };
    for (const auto& row : rows) EXPECT_EQ(mergeDefaultSounds(defaults, row.existing), row.merged) << row.name;
}

}  // namespace
}  // namespace sonivex
