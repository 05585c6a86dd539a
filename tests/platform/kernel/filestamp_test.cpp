#include "platform/kernel/filestamp.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>

#include "platform/kernel/files.h"
#include "platform/kernel/temp_folder.h"
#include "support/FatFileSystem.h"

namespace platform {
namespace {

void put(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// The file's times set back by an hour: a write after it shows in the stamp however coarse
// the file system's clock.
void ageTimes(const std::string& path) {
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    const timespec times[2] = {{st.st_atim.tv_sec - 3600, 0}, {st.st_mtim.tv_sec - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Every way another program can change a file changes its stamp; reading it, or a
// replacement that was refused just before its rename, does not. The stamp is taken from
// the path, or as a read read the file (through its descriptor, the same as the path's).
TEST(FileStamp, EveryChangeOfTheFileChangesItsStamp) {
    testutil::TempFolder dir;
    const std::string path = dir / "list.dll";
    const struct {
        const char* name;
        void (*change)(const std::string& path);
        bool changes;
    } kCases[] = {
        {"read", [](const std::string& p) { ASSERT_TRUE(readWholeFile(p)); }, false},
        {"a replacement refused before its rename",
         [](const std::string& p) { ASSERT_FALSE(writeWholeFile(p, "klmnopqrst", [] { return false; })); }, false},
        {"written in place, same size", [](const std::string& p) { put(p, "0123456789"); }, true},
        {"grown", [](const std::string& p) { put(p, "01234567890"); }, true},
        {"appended to in place", [](const std::string& p) { std::ofstream(p, std::ios::app) << "+"; }, true},
        {"replaced by a rename", [](const std::string& p) { ASSERT_TRUE(writeWholeFile(p, "abcdefghij")); }, true},
    };
    for (const bool byRead : {false, true})
        for (const auto& c : kCases) {
            SCOPED_TRACE(std::string(c.name) + (byRead ? ", taken by a read" : ", taken from the path"));
            put(path, "abcdefghij");
            ASSERT_NO_FATAL_FAILURE(ageTimes(path));
            std::optional<FileStamp> before;
            if (byRead) {
                ASSERT_EQ(readWholeFile(path, before), "abcdefghij");
                ASSERT_TRUE(before);
                EXPECT_EQ(before, fileStamp(path)) << "a read's stamp is not the path's";
            } else {
                before = fileStamp(path);
            }
            ASSERT_TRUE(before);
            EXPECT_EQ(before->size, 10);
            EXPECT_TRUE(before->regular);
            ASSERT_NO_FATAL_FAILURE(c.change(path));
            const std::optional<FileStamp> after = fileStamp(path);
            ASSERT_TRUE(after);
            EXPECT_EQ(*after != *before, c.changes);
        }
}

// No file has no stamp, and a path that still has none is unchanged; anything else at a path
// has one, told from a regular file; a link stamps what it leads to.
TEST(FileStamp, WhatIsAtThePathHasOne) {
    testutil::TempFolder dir;
    put(dir / "file", "x");
    ASSERT_EQ(::symlink((dir / "file").c_str(), (dir / "link").c_str()), 0);
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    const struct {
        const char* name;
        std::string path;
        bool stamped, regular;
    } kCases[] = {
        {"no file", dir / "missing", false, false},
        {"a folder", dir.path(), true, false},
        {"a FIFO", dir / "fifo", true, false},
        {"a regular file", dir / "file", true, true},
        {"a link to a regular file", dir / "link", true, true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::optional<FileStamp> stamp = fileStamp(c.path);
        ASSERT_EQ(stamp.has_value(), c.stamped);
        EXPECT_EQ(stamp && stamp->regular, c.regular);
    }
    EXPECT_EQ(fileStamp(dir / "missing"), fileStamp(dir / "missing")) << "no file and still none is a change";
    EXPECT_EQ(*fileStamp(dir / "link"), *fileStamp(dir / "file")) << "a link stamps the file it leads to";
    std::optional<FileStamp> read;
    EXPECT_FALSE(readWholeFile(dir / "missing", read));
    EXPECT_FALSE(read) << "nothing read has a stamp";
}

TEST(FileStamp, OnlyAStampWhoseChangeLiesBehindIsSettled) {
    constexpr std::int64_t kSecond = 1000000000;
    // A clock that counts below the second, as ext4's and tmpfs's do.
    const std::int64_t now = 1000 * kSecond + 123456789;
    const struct {
        const char* name;
        std::int64_t modified, changed;
        bool settled;
    } kCases[] = {
        {"changed long ago", now - 60 * kSecond, now - 60 * kSecond, true},
        {"changed a moment ago", now - 60 * kSecond, now - kSecond / 100, false},
        {"modified in the future", now + 60 * kSecond, now - 60 * kSecond, false},
        {"changed just the settling time ago", now - 60 * kSecond, now - kSecond, true},
        {"modified at a whole second by a copy that kept its times", 900 * kSecond, now - 60 * kSecond, true},
        // FAT's two-second steps, a network mount's whole seconds: two writes within one step
        // leave this stamp, however long ago the step was.
        {"both times in whole seconds, long ago", 900 * kSecond, 900 * kSecond, false},
        {"both times in whole seconds, changed at another second", 900 * kSecond, 940 * kSecond, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const FileStamp stamp{1, 2, 3, c.modified, c.changed, true};
        EXPECT_EQ(settledStamp(stamp, now, 1000).has_value(), c.settled);
    }
    EXPECT_FALSE(settledStamp(std::nullopt, now, 1000));
}

// On a FAT file system two writes of the same length in place a moment apart leave one stamp
// (fusefat keeps the times through any write in place; a vfat's clock has two-second steps):
// that stamp is never settled, however long after it is asked, where a local folder's is.
TEST(FileStamp, AStampOfACoarseClockIsNeverSettled) {
    constexpr std::int64_t kHour = 3600LL * 1000000000;
    testutil::TempFolder local;
    testutil::FatFileSystem fat;
    for (const bool onFat : {false, true}) {
        SCOPED_TRACE(onFat ? "on FAT" : "in a local folder");
        if (onFat && !fat.mounted()) GTEST_SKIP() << "no vfat to mount (mkfs.vfat, fusefat, /dev/fuse)";
        const std::string path = (onFat ? fat.path() : local.path()) + "/qvdat.dll";
        put(path, "daxiao=80");
        const std::optional<FileStamp> first = fileStamp(path);
        ASSERT_TRUE(first);
        if (onFat) {
            put(path, "daxiao=12");
            EXPECT_EQ(fileStamp(path), first) << "this FAT told the two writes apart";
        }
        const std::int64_t anHourLater = std::max(first->modifiedNs, first->changedNs) + kHour;
        EXPECT_EQ(settledStamp(first, anHourLater, kSettledStampMs).has_value(), !onFat);
    }
}

// A link another user put at the name, or on the way, in a folder others can write: its stamp
// is its own (something there, no regular file), and nothing behind one on the way is stamped:
// the user's file it is aimed at is not looked at. The user's own link is followed.
TEST(FileStamp, NothingBehindAnotherUsersLinkIsStamped) {
    if (::geteuid() != 0) GTEST_SKIP() << "only the super-user gives a link to another user";
    constexpr uid_t kOtherUser = 65534;
    testutil::TempFolder dir;
    ASSERT_EQ(::mkdir((dir / "private").c_str(), 0700), 0);
    put(dir / "private/secret", "the user's");
    ASSERT_EQ(::mkdir((dir / "shared").c_str(), 0777), 0);
    const auto plant = [&](const std::string& target, const std::string& at, uid_t owner) {
        ASSERT_EQ(::symlink(target.c_str(), at.c_str()), 0);
        ASSERT_EQ(::lchown(at.c_str(), owner, owner), 0);
    };
    ASSERT_NO_FATAL_FAILURE(plant(dir / "private/secret", dir / "shared/theirs", kOtherUser));
    ASSERT_NO_FATAL_FAILURE(plant(dir / "private", dir / "shared/their-folder", kOtherUser));
    ASSERT_NO_FATAL_FAILURE(plant(dir / "private/secret", dir / "shared/mine", ::geteuid()));
    const std::optional<FileStamp> secret = fileStamp(dir / "private/secret");
    ASSERT_TRUE(secret);

    const std::optional<FileStamp> atName = fileStamp(dir / "shared/theirs");
    ASSERT_TRUE(atName) << "something is there";
    EXPECT_FALSE(atName->regular);
    EXPECT_NE(atName->inode, secret->inode);
    EXPECT_FALSE(fileStamp(dir / "shared/their-folder/secret")) << "stamped behind another user's link";
    EXPECT_EQ(fileStamp(dir / "shared/mine"), secret);
}

}  // namespace
}  // namespace platform
