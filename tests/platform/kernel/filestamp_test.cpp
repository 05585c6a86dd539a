#include "platform/kernel/filestamp.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "platform/kernel/files.h"
#include "platform/kernel/temp_folder.h"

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

// Every way another program can change a file changes its stamp; reading it does not.
TEST(FileStamp, EveryChangeOfTheFileChangesItsStamp) {
    testutil::TempFolder dir;
    const std::string path = dir / "list.dll";
    const struct {
        const char* name;
        void (*change)(const std::string& path);
        bool changes;
    } kCases[] = {
        {"read", [](const std::string& p) { ASSERT_TRUE(readWholeFile(p)); }, false},
        {"written in place, same size", [](const std::string& p) { put(p, "0123456789"); }, true},
        {"grown", [](const std::string& p) { put(p, "01234567890"); }, true},
        {"replaced by a rename", [](const std::string& p) { ASSERT_TRUE(writeWholeFile(p, "abcdefghij")); }, true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        put(path, "abcdefghij");
        ASSERT_NO_FATAL_FAILURE(ageTimes(path));
        const std::optional<FileStamp> before = fileStamp(path);
        ASSERT_TRUE(before);
        EXPECT_EQ(before->size, 10);
        ASSERT_NO_FATAL_FAILURE(c.change(path));
        const std::optional<FileStamp> after = fileStamp(path);
        ASSERT_TRUE(after);
        EXPECT_EQ(*after != *before, c.changes);
    }
}

TEST(FileStamp, OnlyARegularFileHasOne) {
    testutil::TempFolder dir;
    put(dir / "file", "x");
    ASSERT_EQ(::symlink((dir / "file").c_str(), (dir / "link").c_str()), 0);
    EXPECT_FALSE(fileStamp(dir / "missing"));
    EXPECT_FALSE(fileStamp(dir.path()));
    ASSERT_TRUE(fileStamp(dir / "link"));
    EXPECT_EQ(*fileStamp(dir / "link"), *fileStamp(dir / "file")) << "a link stamps the file it leads to";
}

TEST(FileStamp, OnlyAStampWhoseChangeLiesBehindIsSettled) {
    constexpr std::int64_t kSecond = 1000000000;
    const std::int64_t now = 1000 * kSecond;
    const struct {
        const char* name;
        std::int64_t modified, changed;
        bool settled;
    } kCases[] = {
        {"changed long ago", now - 60 * kSecond, now - 60 * kSecond, true},
        {"changed a moment ago", now - 60 * kSecond, now - kSecond / 100, false},
        {"modified in the future", now + 60 * kSecond, now - 60 * kSecond, false},
        {"changed just the settling time ago", now - 60 * kSecond, now - kSecond, true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const FileStamp stamp{1, 2, 3, c.modified, c.changed};
        EXPECT_EQ(settledStamp(stamp, now, 1000).has_value(), c.settled);
    }
    EXPECT_FALSE(settledStamp(std::nullopt, now, 1000));
}

}  // namespace
}  // namespace platform
