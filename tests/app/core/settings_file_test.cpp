#include "app/core/SettingsFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <string>

#include "app/core/SaveFailures.h"
#include "platform/kernel/files.h"
#include "platform/kernel/temp_folder.h"

namespace sonivex {
namespace {

TEST(SettingsFile, KeysAreTheStoredNames) {
    const struct {
        const char* name;
        SettingsKey key;
        const char* section;
        const char* entry;
    } rows[] = {
        {"skin colour", settings::kSkinColour, "ysz", "zhi"},
        {"skin menu item", settings::kSkinMenuItem, "piflx", "zhi"},
        {"sound folder", settings::kSoundFolder, "yinxiao", "mulu"},
        {"hotkeys", settings::kHotkeysOn, "rejian", "qiyong"},
        {"first run", settings::kFirstRunMark, "shifou", "shouci"},
        {"current category", settings::kCurrentCategory, "yinxia0", "fenlei"},
        {"exit page", settings::kExitPage, "dangqian", "zijia"},
        {"restore navigation", settings::kRestoreNavPage, "dangqian", "shihoubaocun"},
        {"navigation page", settings::kNavPage, "daohan", "weizhi"},
        {"start in mini", settings::kStartInMini, "chuangkou", "jiyi"},
        {"category list open", settings::kCategoryListOpen, "fenlei", "zhankai"},
        {"start with system", settings::kStartWithSystem, "kaiji", "qidong"},
        {"dock auto-hide", settings::kDockAutoHide, "chuangkou", "kaobianyinchan"},
        {"always on top", settings::kAlwaysOnTop, "chuangkou", "zuiqian"},
        {"close to tray", settings::kCloseToTray, "chuangkou", "zzhijieguanbi"},
        {"update notice", settings::kUpdateNotice, "gxts", "zhi"},
        {"volume", settings::kVolume, "yinliang", "daxiao"},
        {"output device", settings::kOutputDevice, "shengyin", "xuanzhetongdao"},
        {"pager button", settings::kPagerButton, "dqym", "zhi"},
        {"search word", settings::kSearchWord, "sousuoci", "shi"},
        {"result page", settings::kResultPage, "zsm", "zhi"},
        {"result page count", settings::kResultPageCount, "zszs", "zhi"},
        {"search summary", settings::kSearchSummary, "sous", "jieguo"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.key.section, row.section) << row.name;
        EXPECT_EQ(row.key.key, row.entry) << row.name;
    }
}

TEST(SettingsFile, SwitchesHaveTheirKeysAndWords) {
    const struct {
        int index;
        const char* section;
        const char* key;
        const char* on;
        const char* off;
    } rows[] = {
        {1, "rejian", "qiyong", "shi", "fou"},       {2, "chuangkou", "jiyi", "yes", "no"},
        {3, "fenlei", "zhankai", "yes", "no"},       {4, "dangqian", "shihoubaocun", "shi", "fou"},
        {5, "gxts", "zhi", "zhen", "jia"},           {6, "kaiji", "qidong", "shi", "fou"},
        {7, "chuangkou", "kaobianyinchan", "zhen", "jia"}, {8, "chuangkou", "zuiqian", "zhen", "jia"},
        {9, "chuangkou", "zzhijieguanbi", "zhen", "jia"},
    };
    for (const auto& row : rows) {
        const OptionSwitchKey* entry = optionSwitchKey(row.index);
        ASSERT_NE(entry, nullptr) << row.index;
        EXPECT_EQ(entry->key.section, row.section) << row.index;
        EXPECT_EQ(entry->key.key, row.key) << row.index;
        EXPECT_EQ(flagWord(entry->words, true), row.on) << row.index;
        EXPECT_EQ(flagWord(entry->words, false), row.off) << row.index;
    }
    EXPECT_EQ(optionSwitchKey(0), nullptr);
    EXPECT_EQ(optionSwitchKey(10), nullptr);
}

TEST(SettingsFile, NumbersReadAsLeadingSignAndDigits) {
    const struct {
        const char* text;
        int value;
    } rows[] = {
        {"", 0},      {"3", 3},       {"-12", -12},     {"+7", 7},          {"12abc", 12},
        {"abc", 0},   {" 5", 0},      {"-", 0},         {"0080", 80},       {"99999999999999", INT_MAX},
        {"-99999999999999", INT_MIN}, {"2147483647", INT_MAX}, {"-2147483648", INT_MIN},
    };
    for (const auto& row : rows) EXPECT_EQ(settingNumber(row.text), row.value) << '"' << row.text << '"';
}

TEST(SettingsFile, ReadsAndWritesKeyByKey) {
    testutil::TempFolder folder;
    const SettingsFile file(folder.path() + "\\qvdat.dll");
    // No file: every key reads empty, numbers as 0 and flags as off.
    EXPECT_EQ(file.read(settings::kVolume), "");
    EXPECT_EQ(file.readNumber(settings::kCurrentCategory), 0);
    EXPECT_FALSE(file.readFlag(settings::kStartInMini, FlagWords::YesNo));

    ASSERT_TRUE(file.write(settings::kVolume, "0"));
    ASSERT_TRUE(file.writeFlag(settings::kStartInMini, FlagWords::YesNo, true));
    ASSERT_TRUE(file.write(settings::kSearchSummary, ""));
    ASSERT_TRUE(file.writeMiniSlot(6, "/d\\mp3cf\\欢呼掌声.mp3"));
    EXPECT_EQ(platform::readWholeFile(file.path()),
              "[yinliang]\r\ndaxiao=0\r\n[chuangkou]\r\njiyi=yes\r\n[sous]\r\njieguo=\r\n"
              "[minilujian]\r\n6=/d/mp3cf/欢呼掌声.mp3\r\n")
        << "a slot is written with \"/\"";
    EXPECT_EQ(file.readNumber(settings::kVolume), 0);
    EXPECT_TRUE(file.readFlag(settings::kStartInMini, FlagWords::YesNo));
    EXPECT_EQ(file.readMiniSlot(6), "/d/mp3cf/欢呼掌声.mp3");
    // A slot written before with "\\" reads as a Linux path; a trail byte 5C ("昞") stays.
    ASSERT_TRUE(file.write({settings::kMiniSlotSection, "2"}, "/d\\\x95\x5C\\a.mp3"));
    EXPECT_EQ(file.readMiniSlot(2), "/d/\x95\x5C/a.mp3");

    // Byte-exact words: "YES" is off.
    ASSERT_TRUE(file.write(settings::kStartInMini, "YES"));
    EXPECT_FALSE(file.readFlag(settings::kStartInMini, FlagWords::YesNo));
}

// A write that fails (here as a full disk fails it) is not lost: its values read back in
// place of the file's, every later write writes them first, and a write that changes
// nothing on its own still goes through while they wait. Each outcome is noted for the
// user, by the file's path.
TEST(SettingsFile, AFailedWriteIsKeptUntilAWriteGoesThrough) {
    testutil::TempFolder folder;
    const SettingsFile file(folder.path() + "\\qvdat.dll");
    const SettingsFile other(folder.path() + "\\other.dll");
    ASSERT_TRUE(file.write(settings::kVolume, "80"));
    const std::string stored = "[yinliang]\r\ndaxiao=80\r\n";
    int failure = ENOSPC;
    platform::setFileCommitFailureForTesting([&](const std::string& path) { return path.ends_with("qvdat.dll") ? failure : 0; });

    EXPECT_FALSE(file.write(settings::kVolume, "35"));
    EXPECT_FALSE(file.writeMiniSlot(3, "/s/a.mp3"));
    EXPECT_FALSE(file.write({{settings::kVolume, "36"}, {settings::kNavPage, "2"}}));
    EXPECT_EQ(platform::readWholeFile(file.path()), stored) << "the file keeps its bytes";
    EXPECT_EQ(file.read(settings::kVolume), "36");
    EXPECT_EQ(file.readMiniSlot(3), "/s/a.mp3");
    EXPECT_EQ(file.read(settings::kNavPage), "2");
    EXPECT_EQ(file.read(settings::kSkinColour), "") << "a key no write touched reads from the file";
    EXPECT_TRUE(file.hasUnsavedValues());
    EXPECT_TRUE(fileSaveFailing(file.path()));
    ASSERT_TRUE(other.write(settings::kVolume, "10"));
    EXPECT_FALSE(other.hasUnsavedValues()) << "the values belong to their file";
    EXPECT_EQ(other.read(settings::kVolume), "10");

    failure = 0;
    EXPECT_TRUE(file.writeChanged({{settings::kNavPage, "2"}}));
    platform::setFileCommitFailureForTesting(nullptr);
    EXPECT_EQ(platform::readWholeFile(file.path()),
              "[yinliang]\r\ndaxiao=36\r\n[minilujian]\r\n3=/s/a.mp3\r\n[daohan]\r\nweizhi=2\r\n");
    EXPECT_FALSE(file.hasUnsavedValues());
    EXPECT_FALSE(fileSaveFailing(file.path()));
    forgetSaveFailuresForTesting();
}

}  // namespace
}  // namespace sonivex
