#include "app/core/SettingsFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include "app/core/SaveFailures.h"
#include "app/core/SettingsWriter.h"
#include "base/Threads.h"
#include "platform/kernel/files.h"
#include "platform/kernel/filestamp.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/temp_folder.h"
#include "platform/win/Clock.h"
#include "platform/win/win.h"
#include "support/WaitFor.h"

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

// The other program's versions kept beside a settings file, by their system paths.
std::vector<std::string> keptCopies(const testutil::TempFolder& folder) {
    std::vector<std::string> kept;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        if (entry.path().filename().string().starts_with("qvdat.dll.outside-")) kept.push_back(entry.path().string());
    return kept;
}

// Who changed a key since the program last read or wrote it decides a write: a key only
// another program changed stays as it left it; a key both changed (one still in the file)
// gets the board's value, after the file as the other program left it was kept beside it
// and told, once. The same when the other program's write lands as the board's write is
// about to be renamed over the file.
TEST(SettingsFile, AKeyChangedOnBothSidesKeepsTheOtherProgramsFileBesideIt) {
    struct Case {
        const char* name;
        const char* boardsFirst;  // [yinliang] daxiao as the board wrote it before
        const char* outside;      // the file as another program then left it; nullptr: untouched
        const char* expected;     // the file once the board wrote daxiao=35
        bool kept;
    };
    const Case cases[] = {
        {"nothing changed outside", "80", nullptr, "[yinliang]\r\ndaxiao=35\r\n[daohan]\r\nweizhi=1\r\n", false},
        {"another key changed outside", "80", "[yinliang]\r\ndaxiao=80\r\n[daohan]\r\nweizhi=3\r\n",
         "[yinliang]\r\ndaxiao=35\r\n[daohan]\r\nweizhi=3\r\n", false},
        {"the same key changed on both sides", "80", "[yinliang]\r\ndaxiao=50\r\n[daohan]\r\nweizhi=3\r\n",
         "[yinliang]\r\ndaxiao=35\r\n[daohan]\r\nweizhi=3\r\n", true},
        {"the key removed outside", "80", "[daohan]\r\nweizhi=1\r\n", "[daohan]\r\nweizhi=1\r\n[yinliang]\r\ndaxiao=35\r\n",
         false},
        {"the file emptied outside", "80", "", "[yinliang]\r\ndaxiao=35\r\n", false},
        {"both set the same value", "80", "[yinliang]\r\ndaxiao=35\r\n[daohan]\r\nweizhi=1\r\n",
         "[yinliang]\r\ndaxiao=35\r\n[daohan]\r\nweizhi=1\r\n", false},
        // A value stored with blanks and quotes around it reads without them: unchanged.
        {"a value the file reads in another form", "\"80\" ", nullptr,
         "[yinliang]\r\ndaxiao=35\r\n[daohan]\r\nweizhi=1\r\n", false},
    };
    // The seam goes with the case, however it ends.
    struct EndSeam {
        ~EndSeam() { platform::setBeforeRenameForTesting(nullptr); }
    } endSeam;
    for (const bool atRename : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (atRename ? ", just before the rename" : ", before the write"));
            forgetSaveFailuresForTesting();
            testutil::TempFolder folder;
            const SettingsFile file(folder.path() + "\\qvdat.dll");
            ASSERT_TRUE(file.write({{settings::kVolume, c.boardsFirst}, {settings::kNavPage, "1"}}));
            auto saved = std::make_shared<std::atomic<bool>>(!c.outside || !atRename);
            const std::string target = folder.path() + "/qvdat.dll";
            const auto saveOutside = [=] { ASSERT_TRUE(platform::writeWholeFile(target, c.outside)); };
            if (!atRename && c.outside) saveOutside();
            if (atRename) {
                platform::setBeforeRenameForTesting([=](const std::string& path) {
                    if (path == target && !saved->exchange(true)) saveOutside();
                });
            }

            ASSERT_TRUE(file.write(settings::kVolume, "35"));
            platform::setBeforeRenameForTesting(nullptr);
            EXPECT_TRUE(*saved) << "the other program's save never came";
            EXPECT_EQ(platform::readWholeFile(file.path()), c.expected);
            const std::vector<std::string> kept = keptCopies(folder);
            ASSERT_EQ(kept.size(), c.kept ? 1u : 0u);
            const std::vector<std::string> told = takeUntoldKeptVersions();
            if (c.kept) {
                EXPECT_EQ(platform::readWholeFile(kept[0]), c.outside) << "the other program's file was not kept whole";
                EXPECT_EQ(told, std::vector<std::string>{folder.path() + "/qvdat.dll -> " + kept[0]});
            } else {
                EXPECT_TRUE(told.empty()) << told.front();
            }
            EXPECT_FALSE(fileSaveFailing(file.path()));

            ASSERT_TRUE(file.write(settings::kVolume, "36"));
            EXPECT_EQ(keptCopies(folder).size(), kept.size()) << "a later write kept the file again";
            EXPECT_TRUE(takeUntoldKeptVersions().empty()) << "told twice";
        }
    }
    forgetSaveFailuresForTesting();
}

// A copy of the other program's file that cannot be made (the disk is full) leaves the file
// as it is: the save fails and is told, and the board's value waits for a later write, which
// keeps the file beside it then.
TEST(SettingsFile, AFileThatCannotBeKeptIsNotReplaced) {
    forgetSaveFailuresForTesting();
    testutil::TempFolder folder;
    const SettingsFile file(folder.path() + "\\qvdat.dll");
    ASSERT_TRUE(file.write({{settings::kAlwaysOnTop, "jia"}, {settings::kVolume, "80"}}));
    const std::string outside = "[chuangkou]\r\nzuiqian=zhen\r\n[yinliang]\r\ndaxiao=80\r\n";
    ASSERT_TRUE(platform::writeWholeFile(file.path(), outside));
    platform::setFileCommitFailureForTesting(
        [](const std::string& path) { return path.find(".outside-") != std::string::npos ? ENOSPC : 0; });

    EXPECT_FALSE(file.writeFlag(settings::kAlwaysOnTop, FlagWords::ZhenJia, false));
    EXPECT_EQ(platform::readWholeFile(file.path()), outside);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), std::filesystem::directory_iterator()), 1)
        << "a copy or a temporary file was left";
    EXPECT_TRUE(fileSaveFailing(file.path()));
    EXPECT_EQ(takeUntoldSaveFailures(), std::vector<std::string>{folder.path() + "/qvdat.dll: " + std::strerror(ENOSPC)});
    EXPECT_TRUE(takeUntoldKeptVersions().empty());
    EXPECT_EQ(file.read(settings::kAlwaysOnTop), "jia") << "the board's value is kept";

    platform::setFileCommitFailureForTesting(nullptr);
    EXPECT_TRUE(file.writeChanged({{settings::kVolume, "80"}}));
    EXPECT_EQ(platform::readWholeFile(file.path()), "[chuangkou]\r\nzuiqian=jia\r\n[yinliang]\r\ndaxiao=80\r\n");
    const std::vector<std::string> kept = keptCopies(folder);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(platform::readWholeFile(kept[0]), outside);
    EXPECT_EQ(takeUntoldKeptVersions().size(), 1u);
    EXPECT_FALSE(fileSaveFailing(file.path()));
    forgetSaveFailuresForTesting();
}

// Waits until the file's last change lies far enough behind the clock for its stamp to be
// trusted (filestamp.h): then a read of it is the last until it changes.
bool waitUntilSettled(const std::string& path) {
    for (int i = 0; i < 2000; ++i) {
        std::timespec now{};
        std::timespec_get(&now, TIME_UTC);
        const std::int64_t nowNs = static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
        if (platform::settledStamp(platform::fileStamp(path), nowNs, 200)) return true;
        ::usleep(5000);
    }
    return false;
}

// A settings file another program grew (a section of junk keys appended) is read once for
// all the keys the start asks, as long as it stays the file read; the values are the file's.
TEST(SettingsFile, AGrownFileIsReadOnceForAllItsKeys) {
    testutil::TempFolder folder;
    const SettingsFile file(folder.path() + "\\qvdat.dll");
    std::string bytes = "[ysz]\r\nzhi=15882309\r\n[yinliang]\r\ndaxiao=37\r\n[chuangkou]\r\njiyi=yes\r\n[other]\r\n";
    for (int line = 0; bytes.size() < 256 * 1024; ++line) {
        std::string junk = "junk" + std::to_string(line) + "=";
        junk.resize(94, 'x');
        bytes += junk + "\r\n";
    }
    ASSERT_TRUE(platform::writeWholeFile(file.path(), bytes));
    ASSERT_TRUE(waitUntilSettled(file.path()));
    takeSettingsBytesReadForTesting();

    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(file.read(settings::kSkinColour), "15882309");
        EXPECT_EQ(file.readNumber(settings::kVolume), 37);
        EXPECT_TRUE(file.readFlag(settings::kStartInMini, FlagWords::YesNo));
        for (const OptionSwitchKey& entry : kOptionSwitchKeys) file.read(entry.key);
        for (int slot = 1; slot <= settings::kMiniSlotCount; ++slot) EXPECT_EQ(file.readMiniSlot(slot), "");
        EXPECT_EQ(file.read({"other", "junk7"}), std::string(94 - 6, 'x'));
    }
    EXPECT_EQ(takeSettingsBytesReadForTesting(), bytes.size()) << "the file was not read once";
}

// A read after another program changed the file gives that program's value: the file read
// before is kept only while the name still holds it.
TEST(SettingsFile, AFileChangedOutsideIsReadAgain) {
    const std::string before = "[yinliang]\r\ndaxiao=80\r\n";
    const struct {
        const char* name;
        std::function<void(const std::string& systemPath)> change;
        const char* volume;  // as the next read gives it
    } rows[] = {
        {"replaced by a rename", [](const std::string& at) { ASSERT_TRUE(platform::writeWholeFile(at, "[yinliang]\r\ndaxiao=35\r\n")); }, "35"},
        {"written in place, longer",
         [](const std::string& at) { std::ofstream(at, std::ios::binary | std::ios::trunc) << "[yinliang]\r\ndaxiao=100\r\n"; }, "100"},
        {"written in place, as long", [](const std::string& at) {
             std::fstream out(at, std::ios::binary | std::ios::in | std::ios::out);
             out.seekp(static_cast<std::streamoff>(std::strlen("[yinliang]\r\ndaxiao=")));
             out << "12";
         }, "12"},
        {"removed", [](const std::string& at) { std::filesystem::remove(at); }, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        testutil::TempFolder folder;
        const SettingsFile file(folder.path() + "\\qvdat.dll");
        ASSERT_TRUE(platform::writeWholeFile(file.path(), before));
        ASSERT_TRUE(waitUntilSettled(file.path()));
        EXPECT_EQ(file.read(settings::kVolume), "80");
        row.change(folder / "qvdat.dll");
        EXPECT_EQ(file.read(settings::kVolume), row.volume);
    }
}

// A link another user planted at the settings file, in a data folder every user may write,
// aimed at a private file of the board's user: it is not read through (the keys read empty,
// the defaults), the refusal is told once, and no write goes through it or over it.
TEST(SettingsFile, ALinkAnotherUserPlantedIsNeitherReadNorWritten) {
    if (::geteuid() != 0) GTEST_SKIP() << "only the super-user gives a link to another user";
    constexpr uid_t kOtherUser = 65534;
    forgetSaveFailuresForTesting();
    testutil::TempFolder folder;
    std::filesystem::permissions(folder.path(), std::filesystem::perms::all, std::filesystem::perm_options::replace);
    const std::string privateFile = folder / "private.txt";
    const std::string secret = "[yinliang]\r\ndaxiao=35\r\n";
    ASSERT_TRUE(platform::writeWholeFile(privateFile, secret));
    const std::string link = folder / "qvdat.dll";
    ASSERT_EQ(::symlink(privateFile.c_str(), link.c_str()), 0);
    ASSERT_EQ(::lchown(link.c_str(), kOtherUser, kOtherUser), 0);
    const SettingsFile file(folder.path() + "\\qvdat.dll");

    EXPECT_EQ(file.read(settings::kVolume), "") << "read through another user's link";
    EXPECT_EQ(file.readNumber(settings::kVolume), 0);
    const std::vector<std::string> told = takeUntoldRefusedReads();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(told[0].starts_with(link + ": ")) << told[0];
    EXPECT_EQ(file.read(settings::kSkinColour), "");
    EXPECT_TRUE(takeUntoldRefusedReads().empty()) << "told twice";

    EXPECT_FALSE(file.write(settings::kVolume, "50"));
    EXPECT_EQ(platform::readWholeFile(privateFile), secret) << "written through another user's link";
    EXPECT_TRUE(std::filesystem::is_symlink(link)) << "the link was replaced";
    forgetSaveFailuresForTesting();
}

// A settings file another program grew, written from the window's thread (the headless
// desktop's main thread): the writer thread writes it, held here at the start of each of its
// rounds until the test lets it go. The size written at once is lowered, so that a file of a
// few kilobytes stands for one of many megabytes.
class SettingsWriterTest : public ::testing::Test {
protected:
    static constexpr std::size_t kWrittenAtOnce = 1024;

    void SetUp() override {
        ASSERT_TRUE(platform::InitWindowSystem(platform::BackendKind::Headless));
        setSettingsWrittenAtOnceBytesForTesting(kWrittenAtOnce);
        settingsWriterHook() = [this] {
            std::unique_lock lock(mutex_);
            ++rounds_;
            changed_.notify_all();
            changed_.wait(lock, [&] { return !holding_; });
        };
    }
    void TearDown() override {
        release();
        SettingsFile("").finishWrites();
        settingsWriterHook() = nullptr;
        setSettingsWrittenAtOnceBytesForTesting(0);
        platform::setFileCommitFailureForTesting(nullptr);
        platform::ShutdownWindowSystem();
        forgetSaveFailuresForTesting();
    }
    // Waits until the writer began its nth round (and is held there while holding); false
    // when none began within a minute.
    bool waitForRound(int n) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::minutes(1), [&] { return rounds_ >= n; });
    }
    void release() {
        std::lock_guard lock(mutex_);
        holding_ = false;
        changed_.notify_all();
    }
    int rounds() {
        std::lock_guard lock(mutex_);
        return rounds_;
    }
    // A settings file of a few kilobytes: the volume, then another program's junk keys.
    static std::string grownFile() {
        std::string bytes = "[yinliang]\r\ndaxiao=80\r\n[other]\r\n";
        for (int line = 0; bytes.size() < 4 * kWrittenAtOnce; ++line) bytes += "junk" + std::to_string(line) + "=xxxxxxxx\r\n";
        return bytes;
    }

    platform::ScopedVirtualClock clock_;  // the writer's timer runs when the test moves time
    testutil::TempFolder folder_;
    const SettingsFile file_{folder_.path() + "\\qvdat.dll"};

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool holding_ = true;
    int rounds_ = 0;
};

// The window's thread neither reads nor writes the file for a write: the values answer from
// memory at once, and a quick run of changes made while the writer works is one more round,
// which leaves the file as the writes one by one would. The file the program wrote is not
// read again on the window's thread.
TEST_F(SettingsWriterTest, AWriteOfALargeFileWaitsInMemoryForTheWriter) {
    const std::string before = grownFile();
    ASSERT_TRUE(platform::writeWholeFile(file_.path(), before));
    EXPECT_EQ(file_.read(settings::kVolume), "80");
    takeSettingsBytesReadForTesting();

    ASSERT_TRUE(file_.write(settings::kVolume, "35"));
    ASSERT_TRUE(waitForRound(1)) << "the write was not handed to the writer";
    EXPECT_EQ(platform::readWholeFile(file_.path()), before) << "the window's thread wrote the file";
    EXPECT_EQ(file_.read(settings::kVolume), "35");
    EXPECT_TRUE(file_.hasUnsavedValues());
    ASSERT_TRUE(file_.writeFlag(settings::kStartInMini, FlagWords::YesNo, true));
    ASSERT_TRUE(file_.write(settings::kNavPage, "2"));
    ASSERT_TRUE(file_.write(settings::kVolume, "36"));
    EXPECT_EQ(file_.read(settings::kVolume), "36");
    EXPECT_EQ(takeSettingsBytesReadForTesting(), 0u) << "the window's thread read the file";

    release();
    file_.finishWrites();
    EXPECT_LE(rounds(), 2) << "a round for each change";
    const platform::ProfileEntry oneByOne[] = {{"yinliang", "daxiao", "35"}, {"chuangkou", "jiyi", "yes"},
                                               {"daohan", "weizhi", "2"}, {"yinliang", "daxiao", "36"}};
    EXPECT_EQ(platform::readWholeFile(file_.path()), platform::profileBytesAfterEachEntry(before, oneByOne));
    EXPECT_FALSE(file_.hasUnsavedValues());
    takeSettingsBytesReadForTesting();
    EXPECT_EQ(file_.read(settings::kVolume), "36");
    EXPECT_EQ(file_.read({"other", "junk3"}), "xxxxxxxx");
    EXPECT_EQ(takeSettingsBytesReadForTesting(), 0u) << "the window's thread read the file the program wrote";
}

// The exit's write (writeChanged) is made at once, after the writer's round in flight, and
// carries every value that waits: nothing is left in memory as the process ends.
TEST_F(SettingsWriterTest, TheExitsWriteLeavesNothingWaiting) {
    const std::string before = grownFile();
    ASSERT_TRUE(platform::writeWholeFile(file_.path(), before));
    ASSERT_TRUE(file_.write(settings::kVolume, "35"));
    ASSERT_TRUE(waitForRound(1)) << "the write was not handed to the writer";
    ASSERT_TRUE(file_.write(settings::kNavPage, "3"));
    // Let go while the exit waits for the round, or just before: either way the exit's write
    // comes after it.
    std::thread letGo([&] { release(); });
    EXPECT_TRUE(file_.writeChanged({{settings::kCurrentCategory, "2"}}));
    letGo.join();
    EXPECT_FALSE(settingsRoundsRunning());
    EXPECT_FALSE(file_.hasUnsavedValues());
    const std::string after = platform::readWholeFile(file_.path()).value_or("");
    EXPECT_EQ(platform::profileValue(after, "yinliang", "daxiao"), "35");
    EXPECT_EQ(platform::profileValue(after, "daohan", "weizhi"), "3");
    EXPECT_EQ(platform::profileValue(after, "yinxia0", "fenlei"), "2");
    EXPECT_EQ(platform::profileValue(after, "other", "junk3"), "xxxxxxxx");
}

// A round that fails is told from the window's thread (the writer's look timer), its values
// read back and wait, and the next write takes them with it.
TEST_F(SettingsWriterTest, AFailedRoundIsToldAndItsValuesWait) {
    const std::string before = grownFile();
    ASSERT_TRUE(platform::writeWholeFile(file_.path(), before));
    release();
    platform::setFileCommitFailureForTesting([](const std::string& path) { return path.ends_with("qvdat.dll") ? ENOSPC : 0; });
    ASSERT_TRUE(file_.write(settings::kVolume, "35"));
    ASSERT_TRUE(sxtest::waitFor([] { return !settingsRoundsRunning(); }, 30000));
    EXPECT_FALSE(fileSaveFailing(file_.path())) << "noted on the writer's thread";
    clock_->advance(100);
    pumpMessages();
    EXPECT_TRUE(fileSaveFailing(file_.path())) << "the failed round was not told";
    EXPECT_EQ(platform::readWholeFile(file_.path()), before);
    EXPECT_EQ(file_.read(settings::kVolume), "35");
    EXPECT_TRUE(file_.hasUnsavedValues());

    platform::setFileCommitFailureForTesting(nullptr);
    ASSERT_TRUE(file_.write(settings::kNavPage, "2"));
    file_.finishWrites();
    const std::string after = platform::readWholeFile(file_.path()).value_or("");
    EXPECT_EQ(platform::profileValue(after, "yinliang", "daxiao"), "35");
    EXPECT_EQ(platform::profileValue(after, "daohan", "weizhi"), "2");
    EXPECT_FALSE(file_.hasUnsavedValues());
    EXPECT_FALSE(fileSaveFailing(file_.path()));
}

}  // namespace
}  // namespace sonivex
