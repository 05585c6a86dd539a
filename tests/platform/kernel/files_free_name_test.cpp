// Files that must take a name that is free, on file systems that make no second names
// (vfat, exFAT, many network and FUSE mounts) and some that do not rename without replacing
// either: a new file, a copy that keeps what stands, a second name, a move.
#include "platform/kernel/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/kernel/taken_names.h"
#include "platform/kernel/temp_folder.h"
#include "support/FatFileSystem.h"
#include "support/SmallFileSystem.h"

namespace platform {
namespace {

std::vector<std::string> entriesOf(const std::string& folder) {
    std::vector<std::string> out;  // dangling links included
    for (const auto& entry : std::filesystem::directory_iterator(folder)) out.push_back(entry.path().filename());
    std::sort(out.begin(), out.end());
    return out;
}

// The file system stand-in of the tests, taken back at the end of each.
struct NamingRefusal {
    NamingRefusal(int linkError, int noReplaceError) { setFileNamingRefusalForTesting(linkError, noReplaceError); }
    ~NamingRefusal() { setFileNamingRefusalForTesting(0, 0); }
};

struct FileSystemKind {
    const char* name;
    int linkError;       // what link(2) gives
    int noReplaceError;  // what a rename with RENAME_NOREPLACE gives
};

class FreeNameTest : public ::testing::TestWithParam<FileSystemKind> {
protected:
    testutil::TempFolder dir;
    std::string gbk(const std::string& name) const { return dir.path() + "\\" + name; }
};

// Every way to a free name works where link(2) is refused, and none takes a name that
// stands or follows a link there.
TEST_P(FreeNameTest, NewFilesTakeFreeNamesOnly) {
    const NamingRefusal refusal(GetParam().linkError, GetParam().noReplaceError);
    const std::vector<std::string> taken = testutil::plantTakenNames(dir);
    ASSERT_EQ(taken.size(), 3u);
    for (const std::string& name : taken) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(writeNewFile(gbk(name), "new", 0600));
        EXPECT_EQ(lastFileError(), EEXIST);
        EXPECT_FALSE(copyFile(gbk("taken"), gbk(name), true));
        EXPECT_FALSE(linkFile(gbk("taken"), gbk(name)));
    }
    EXPECT_FALSE(pathExists(gbk("made-through-link")));
    EXPECT_EQ(readWholeFile(gbk("taken")).value_or(""), "someone's");

    ASSERT_TRUE(writeNewFile(gbk("new"), "new bytes", 0640));
    EXPECT_EQ(lastFileError(), 0);
    EXPECT_EQ(readWholeFile(gbk("new")).value_or(""), "new bytes");
    struct stat st {};
    ASSERT_EQ(::lstat((dir / "new").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_TRUE(copyFile(gbk("new"), gbk("copy"), true));
    EXPECT_EQ(readWholeFile(gbk("copy")).value_or(""), "new bytes");
    EXPECT_TRUE(linkFile(gbk("taken"), gbk("second")));
    EXPECT_EQ(readWholeFile(gbk("second")).value_or(""), "someone's");
    EXPECT_FALSE(moveFile(gbk("copy"), gbk("taken")));
    EXPECT_TRUE(moveFile(gbk("copy"), gbk("moved")));
    EXPECT_EQ(readWholeFile(gbk("moved")).value_or(""), "new bytes");
    EXPECT_EQ(entriesOf(dir.path()),
              (std::vector<std::string>{"dangling", "link", "moved", "new", "second", "taken"}))
        << "a temporary file was left";
}

// A board another program changed is kept beside it before each save replaces it: save
// after save goes through.
TEST_P(FreeNameTest, SavesAfterAnOutsideChangeGoThrough) {
    const NamingRefusal refusal(GetParam().linkError, GetParam().noReplaceError);
    ASSERT_TRUE(writeWholeFile(gbk("datlieb1.dll"), "{OUTSIDE\r\n}\r\n"));
    for (int save = 1; save <= 5; ++save) {
        SCOPED_TRACE(save);
        const std::string kept = "datlieb1.dll.outside-" + std::to_string(save);
        const auto outside = readWholeFile(gbk("datlieb1.dll"));
        ASSERT_TRUE(outside);
        ASSERT_TRUE(writeNewFile(gbk(kept), *outside, 0600)) << std::strerror(lastFileError());
        ASSERT_TRUE(writeWholeFile(gbk("datlieb1.dll"), "{MINE" + std::to_string(save) + "\r\n}\r\n"));
        EXPECT_EQ(readWholeFile(gbk(kept)).value_or(""), *outside);
    }
    EXPECT_EQ(readWholeFile(gbk("datlieb1.dll")).value_or(""), "{MINE5\r\n}\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    FileSystems, FreeNameTest,
    ::testing::Values(FileSystemKind{"NoSecondNames", EPERM, 0}, FileSystemKind{"NoSecondNamesNorNoReplace", EPERM, EINVAL},
                      FileSystemKind{"LinkNotSupported", EOPNOTSUPP, EOPNOTSUPP},
                      FileSystemKind{"NeitherCallKnown", ENOSYS, ENOSYS}),
    [](const ::testing::TestParamInfo<FileSystemKind>& info) { return std::string(info.param.name); });

// The last road makes no copy: the finished file is renamed over its claim, so a file with
// room for itself once takes its free name whole on a small disk. One with no room fails with
// the system's reason and leaves nothing behind.
TEST(FreeNameFullDisk, AFileWithRoomForItselfOnceTakesItsName) {
    testutil::SmallFileSystem disk(64);
    if (!disk.mounted()) GTEST_SKIP() << "no right to mount a file system";
    const NamingRefusal refusal(EPERM, EINVAL);
    const std::string bytes(40 * 1024, 'b');  // room for one of it, not for two
    ASSERT_TRUE(writeNewFile(disk.path() + "\\kept.dll", bytes)) << std::strerror(lastFileError());
    EXPECT_EQ(readWholeFile(disk.path() + "\\kept.dll").value_or(""), bytes);
    EXPECT_FALSE(writeNewFile(disk.path() + "\\more.dll", bytes));
    EXPECT_EQ(lastFileError(), ENOSPC);
    EXPECT_EQ(entriesOf(disk.path()), std::vector<std::string>{"kept.dll"}) << "a file was left";
    ASSERT_TRUE(writeNewFile(disk.path() + "\\more.dll", "small"));
    EXPECT_EQ(readWholeFile(disk.path() + "\\more.dll").value_or(""), "small");
}

// The same on a real vfat: no seam, the file system refuses by itself.
TEST(FreeNameOnVfat, NewFilesCopiesAndSavesAfterAnOutsideChange) {
    testutil::FatFileSystem fat;
    if (!fat.mounted()) GTEST_SKIP() << "no vfat to mount (mkfs.vfat, fusefat, /dev/fuse)";
    const std::string board = fat.path() + "\\datlieb1.dll";
    ASSERT_TRUE(writeWholeFile(board, "{OUTSIDE\r\n}\r\n")) << std::strerror(lastFileError());
    for (int save = 1; save <= 3; ++save) {
        SCOPED_TRACE(save);
        const std::string kept = board + ".outside-" + std::to_string(save);
        const auto outside = readWholeFile(board);
        ASSERT_TRUE(outside);
        ASSERT_TRUE(writeNewFile(kept, *outside, 0600)) << std::strerror(lastFileError());
        EXPECT_FALSE(writeNewFile(kept, "again", 0600));
        EXPECT_EQ(lastFileError(), EEXIST);
        ASSERT_TRUE(writeWholeFile(board, "{MINE" + std::to_string(save) + "\r\n}\r\n"));
        EXPECT_EQ(readWholeFile(kept).value_or(""), *outside);
    }
    EXPECT_TRUE(copyFile(board, fat.path() + "\\copy", true));
    EXPECT_FALSE(copyFile(board, fat.path() + "\\copy", true));
    EXPECT_TRUE(linkFile(board, fat.path() + "\\second"));
    EXPECT_EQ(readWholeFile(fat.path() + "\\second").value_or(""), "{MINE3\r\n}\r\n");
    EXPECT_EQ(entriesOf(fat.path()), (std::vector<std::string>{"copy", "datlieb1.dll", "datlieb1.dll.outside-1",
                                                               "datlieb1.dll.outside-2", "datlieb1.dll.outside-3",
                                                               "second"}))
        << "a temporary file was left";
}

}  // namespace
}  // namespace platform
