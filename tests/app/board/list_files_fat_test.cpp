// The board's files in a data folder on FAT (a stick, a memory card), whose clock keeps
// two-second steps: another program's write in place within one step leaves the file's stamp as
// it was (fusefat keeps it through any write in place), so the stamp cannot say the file is
// still the one read. Such a change is seen all the same: by the settings at their next read,
// and by a list's next save, which keeps that program's version beside the file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "app/board/ListFiles.h"
#include "app/core/ListBytes.h"
#include "app/core/SaveFailures.h"
#include "app/core/SettingsFile.h"
#include "platform/kernel/filestamp.h"
#include "platform/kernel/files.h"
#include "platform/kernel/temp_folder.h"
#include "support/FatFileSystem.h"

namespace sonivex {
namespace {

// A write in place as another program makes it (opened, cut, written), its times then set to
// `seconds` as a copy that keeps them sets them: on a clock of two-second steps, the times a
// second write within the step of the first leaves.
void writeInPlace(const std::string& path, const std::string& bytes, std::time_t seconds) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ASSERT_EQ(::close(fd), 0);
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// The times of both writes: an even second an hour ago, long settled by any margin of time.
std::time_t anHourAgo() { return (std::time(nullptr) - 3600) & ~static_cast<std::time_t>(1); }

struct Folder {
    const char* name;
    bool fat;
};
const Folder kFolders[] = {{"a local folder", false}, {"a FAT stick", true}};

class OnFat : public ::testing::TestWithParam<Folder> {
protected:
    void SetUp() override {
        forgetSaveFailuresForTesting();
        if (!GetParam().fat) {
            folder_ = local_.path();
            return;
        }
        fat_.emplace();
        if (!fat_->mounted()) GTEST_SKIP() << "no vfat to mount (mkfs.vfat, fusefat, /dev/fuse)";
        folder_ = fat_->path();
    }
    void TearDown() override {
        platform::setBeforeRenameForTesting(nullptr);
        forgetSaveFailuresForTesting();
    }
    std::string path(const char* name) const { return folder_ + "/" + name; }
    std::vector<std::string> outsideVersions(const std::string& of) const {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(folder_))
            if (entry.path().string().starts_with(of + ".outside-")) found.push_back(entry.path().string());
        return found;
    }

    std::optional<testutil::FatFileSystem> fat_;
    testutil::TempFolder local_;
    std::string folder_;
};

// Another program sets the volume in place, the same length, within the clock's step of the
// file the program read: the next read gives its value.
TEST_P(OnFat, TheSettingsSeeAChangeWithinTheClocksStep) {
    const std::string settingsPath = path("qvdat.dll");
    const std::time_t step = anHourAgo();
    ASSERT_NO_FATAL_FAILURE(writeInPlace(settingsPath, "[yinliang]\r\ndaxiao=80\r\n", step));
    const std::optional<platform::FileStamp> first = platform::fileStamp(settingsPath);
    const SettingsFile file(settingsPath);
    ASSERT_EQ(file.read(settings::kVolume), "80");
    ASSERT_NO_FATAL_FAILURE(writeInPlace(settingsPath, "[yinliang]\r\ndaxiao=12\r\n", step));
    if (GetParam().fat) {
        ASSERT_EQ(platform::fileStamp(settingsPath), first) << "the clock told the writes apart";
    }
    EXPECT_EQ(file.read(settings::kVolume), "12");
}

// The same after the program's own write of the settings, and while it writes them: another
// program's change in place, of the same length, within the clock's step of the program's own
// version, is read at the next read and kept under the program's write.
TEST_P(OnFat, TheSettingsSeeAChangeWithinTheClocksStepOfTheirOwnWrite) {
    const std::string settingsPath = path("qvdat.dll");
    ASSERT_NO_FATAL_FAILURE(writeInPlace(settingsPath, "[yinliang]\r\ndaxiao=80\r\n[x]\r\ny=1\r\n", anHourAgo()));
    const SettingsFile file(settingsPath);
    ASSERT_EQ(file.read(settings::kVolume), "80");
    ASSERT_TRUE(file.write(settings::kVolume, "55"));
    const std::optional<platform::FileStamp> own = platform::fileStamp(settingsPath);
    ASSERT_TRUE(own);
    // Another program's version of the same length, with the times the clock gave the program's.
    const auto sameStep = [&](const std::string& from, const std::string& to) {
        std::string bytes = platform::readWholeFile(settingsPath).value_or("");
        const std::size_t at = bytes.find(from);
        ASSERT_NE(at, std::string::npos) << bytes;
        bytes.replace(at, from.size(), to);
        writeInPlace(settingsPath, bytes, static_cast<std::time_t>(own->modifiedNs / 1000000000));
    };
    ASSERT_NO_FATAL_FAILURE(sameStep("daxiao=55", "daxiao=12"));
    if (GetParam().fat) {
        ASSERT_EQ(platform::fileStamp(settingsPath)->modifiedNs, own->modifiedNs);
    }
    EXPECT_EQ(file.read(settings::kVolume), "12");

    bool landed = false;
    platform::setBeforeRenameForTesting([&](const std::string& target) {
        if (target != settingsPath || std::exchange(landed, true)) return;
        sameStep("y=1", "y=2");
    });
    ASSERT_TRUE(file.write(settings::kVolume, "56"));
    platform::setBeforeRenameForTesting(nullptr);
    ASSERT_TRUE(landed);
    const std::string after = platform::readWholeFile(settingsPath).value_or("");
    EXPECT_NE(after.find("daxiao=56"), std::string::npos) << after;
    EXPECT_NE(after.find("y=2"), std::string::npos) << "the other program's change was lost under the write: " << after;
}

// A list read, then changed in place by another program within the clock's step: the
// program's next save keeps that program's version beside the file before replacing it.
TEST_P(OnFat, AListChangedWithinTheClocksStepIsKeptBesideIt) {
    const std::string board = path("datlieb1.dll");
    const std::time_t step = anHourAgo();
    ASSERT_NO_FATAL_FAILURE(writeInPlace(board, "{A\r\n}\r\n", step));
    const std::optional<platform::FileStamp> first = platform::fileStamp(board);
    ASSERT_EQ(readListFile(board), "{A\r\n}\r\n");
    ASSERT_NO_FATAL_FAILURE(writeInPlace(board, "{O\r\n}\r\n", step));
    if (GetParam().fat) {
        ASSERT_EQ(platform::fileStamp(board), first) << "the clock told the writes apart";
    }

    const ListFileCommit result = commitListFile(board, listBlocks("{B\r\n}\r\n"), false);
    ASSERT_TRUE(result.saved) << std::strerror(result.error);
    ASSERT_EQ(result.kept.size(), 1u) << "the other program's version was dropped unseen";
    EXPECT_EQ(platform::readWholeFile(result.kept[0]), "{O\r\n}\r\n");
    EXPECT_EQ(outsideVersions(board), result.kept);
    EXPECT_EQ(platform::readWholeFile(board), "{B\r\n}\r\n");

    // The program's own save is no other program's version: the next one keeps nothing more.
    const ListFileCommit again = commitListFile(board, listBlocks("{C\r\n}\r\n"), false);
    ASSERT_TRUE(again.saved);
    EXPECT_TRUE(again.kept.empty());
}

// Another program's change in place within the clock's step that lands while the save writes,
// just before its rename: kept beside the file as well.
TEST_P(OnFat, AListChangedWithinTheClocksStepWhileTheSaveWritesIsKeptBesideIt) {
    const std::string board = path("datlieb1.dll");
    const std::time_t step = anHourAgo();
    ASSERT_NO_FATAL_FAILURE(writeInPlace(board, "{A\r\n}\r\n", step));
    ASSERT_EQ(readListFile(board), "{A\r\n}\r\n");
    bool landed = false;
    platform::setBeforeRenameForTesting([&](const std::string& target) {
        if (target != board || std::exchange(landed, true)) return;
        writeInPlace(board, "{L\r\n}\r\n", step);
    });
    const ListFileCommit result = commitListFile(board, listBlocks("{B\r\n}\r\n"), false);
    platform::setBeforeRenameForTesting(nullptr);
    ASSERT_TRUE(landed);
    ASSERT_TRUE(result.saved) << std::strerror(result.error);
    ASSERT_EQ(result.kept.size(), 1u) << "the other program's version was dropped unseen";
    EXPECT_EQ(platform::readWholeFile(result.kept[0]), "{L\r\n}\r\n");
    EXPECT_EQ(platform::readWholeFile(board), "{B\r\n}\r\n");
}

INSTANTIATE_TEST_SUITE_P(Folders, OnFat, ::testing::ValuesIn(kFolders),
                         [](const auto& info) { return info.param.fat ? "Fat" : "Local"; });

}  // namespace
}  // namespace sonivex
