/*
 * Checks which symbolic links a path walk follows, by comparing the folder descriptor it returns
 * with the folder expected on disk. The fixture builds a shared and a private folder in a fresh
 * temporary folder, and the tests plant links there that belong either to the effective user or to
 * another uid. Giving links away needs the super-user, so other users skip these tests. A root
 * held by one test is process-wide state, released in TearDown before the next test runs.
 */
#include "platform/kernel/reach.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <fstream>
#include <thread>

#include "platform/kernel/temp_folder.h"

namespace {

using platform::LastLink;
using testutil::TempFolder;

// Has to differ from the effective uid, which is 0 whenever the tests run. No account with this
// number need exist, as lchown takes the bare number.
constexpr uid_t kOtherUser = 65534;

// Device and inode identify a folder even after a rename. stat follows links, so `path` should be
// the real name; a descriptor that is not open gives false.
bool sameFile(int fd, const std::string& path) {
    struct stat a {}, b {};
    return ::fstat(fd, &a) == 0 && ::stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A link at `at`, owned by `owner`.
void plantLink(const std::string& target, const std::string& at, uid_t owner) {
    // A failed ASSERT returns from this helper only, and the calling test goes on.
    ASSERT_EQ(::symlink(target.c_str(), at.c_str()), 0);
    // lchown changes the link itself; chown would follow it and give away the target.
    ASSERT_EQ(::lchown(at.c_str(), owner, owner), 0);
}

class Reach : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "only the super-user gives a link to another user";
        ASSERT_EQ(::mkdir((dir / "shared").c_str(), 0777), 0);
        ASSERT_EQ(::mkdir((dir / "private").c_str(), 0700), 0);
        std::ofstream(dir / "private/secret") << "the user's";
    }
    void TearDown() override { platform::releaseRootsForTesting(); }

    TempFolder dir;
};

TEST_F(Reach, FollowsTheUsersOwnLinksAndNoOtherUsers) {
    plantLink(dir / "private", dir / "shared/mine", ::geteuid());
    plantLink(dir / "private", dir / "shared/theirs", kOtherUser);
    plantLink(dir / "private/secret", dir / "shared/theirs-file", kOtherUser);
    struct Row {
        const char* name;
        std::string path;
        LastLink last;
        int error;  // 0: reached, the place names `secret` in the private folder
    };
    // Permission bits do not stop the super-user, so EACCES here comes from the owner of the link.
    const Row rows[] = {
        {"own link on the way", dir / "shared/mine/secret", LastLink::Follow, 0},
        {"own link on the way, relative spelling", dir / "shared/./mine//secret", LastLink::Follow, 0},
        {"another user's link on the way", dir / "shared/theirs/secret", LastLink::Follow, EACCES},
        {"another user's link on the way, last name kept", dir / "shared/theirs/secret", LastLink::Keep, EACCES},
        {"another user's link at the last name", dir / "shared/theirs-file", LastLink::Follow, EACCES},
        {"a missing folder on the way", dir / "shared/none/secret", LastLink::Follow, ENOENT},
        {"a file on the way", dir / "private/secret/x", LastLink::Follow, ENOTDIR},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Cleared so that an error left by the row before cannot satisfy the check.
        errno = 0;
        const auto place = platform::reachName(row.path, row.last);
        if (row.error != 0) {
            EXPECT_FALSE(place);
            EXPECT_EQ(errno, row.error);
            continue;
        }
        ASSERT_TRUE(place);
        EXPECT_EQ(place->name, "secret");
        EXPECT_TRUE(sameFile(place->folder.get(), dir / "private"));
    }
    // Kept as it stands, another user's link at the last name is named, not followed.
    const auto kept = platform::reachName(dir / "shared/theirs-file", LastLink::Keep);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->name, "theirs-file");
    EXPECT_TRUE(sameFile(kept->folder.get(), dir / "shared"));
    // A missing last name is a place to make a file at.
    const auto fresh = platform::reachName(dir / "shared/mine/new");
    ASSERT_TRUE(fresh);
    EXPECT_TRUE(sameFile(fresh->folder.get(), dir / "private"));
    EXPECT_FALSE(platform::reachFolder(dir / "shared/theirs"));
    EXPECT_TRUE(sameFile(platform::reachFolder(dir / "shared/mine").get(), dir / "private"));
}

TEST_F(Reach, APathUnderAHeldRootStartsAtTheFolderHeldWhateverTakesItsNameLater) {
    ASSERT_EQ(::mkdir((dir / "shared/data").c_str(), 0700), 0);
    // Held with a trailing slash, yet looked up below without one. This has to come before the
    // rename, while the name still leads to the real folder.
    platform::holdRoot(dir / "shared/data/", platform::reachFolder(dir / "shared/data"));
    ASSERT_EQ(::rename((dir / "shared/data").c_str(), (dir / "shared/moved").c_str()), 0);
    plantLink(dir / "private", dir / "shared/data", kOtherUser);

    // By name, this path now runs through another user's link; the held descriptor leads to the
    // renamed folder instead.
    const auto place = platform::reachName(dir / "shared/data/datlieb1.dll");
    ASSERT_TRUE(place);
    EXPECT_TRUE(sameFile(place->folder.get(), dir / "shared/moved"));
    EXPECT_TRUE(sameFile(platform::reachFolder(dir / "shared/data").get(), dir / "shared/moved"));
    // A name that only begins like the root's is not under it.
    ASSERT_EQ(::mkdir((dir / "shared/data-other").c_str(), 0700), 0);
    const auto beside = platform::reachName(dir / "shared/data-other/x");
    ASSERT_TRUE(beside);
    EXPECT_TRUE(sameFile(beside->folder.get(), dir / "shared/data-other"));

    // Must stay open during the next call, because the /proc path refers to it by number.
    const platform::UniqueFd byDescriptor = platform::reachFolder(dir / "private");
    const auto viaProc = platform::reachName("/proc/self/fd/" + std::to_string(byDescriptor.get()) + "/secret");
    ASSERT_TRUE(viaProc);
    EXPECT_TRUE(sameFile(viaProc->folder.get(), dir / "private"));
}

// Another user flips a name between a folder of theirs and their link to the user's private
// folder while the walk runs: the walk may fail, but never reaches the private folder.
TEST_F(Reach, ALinkSwappedInWhileTheWalkRunsIsNeverFollowed) {
    const std::string name = dir / "shared/mp3cf", other = dir / "shared/other";
    ASSERT_EQ(::mkdir(name.c_str(), 0777), 0);
    ASSERT_EQ(::lchown(name.c_str(), kOtherUser, kOtherUser), 0);
    plantLink(dir / "private", other, kOtherUser);

    std::atomic<bool> stop{false};
    std::atomic<long> swaps{0};
    std::thread flipper([&] {
        while (!stop) {
            // The exchange is atomic, so `name` exists at every moment, as either the folder or
            // the link.
            if (::renameat2(AT_FDCWD, name.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE) == 0) ++swaps;
        }
    });
    int reached = 0, intoPrivate = 0;
    // Results are counted, not asserted: an early return would destroy the running thread object
    // and end the program.
    for (int i = 0; i < 20000; ++i) {
        const platform::UniqueFd folder = platform::reachFolder(name);
        const auto place = platform::reachName(name + "/secret");
        reached += folder ? 1 : 0;
        if ((folder && sameFile(folder.get(), dir / "private")) ||
            (place && sameFile(place->folder.get(), dir / "private")))
            ++intoPrivate;
    }
    stop = true;
    flipper.join();
    // Without enough swaps, or without one successful walk, a count of zero below would prove
    // nothing.
    EXPECT_GT(swaps.load(), 1000) << "the swap did not run alongside";
    EXPECT_GT(reached, 0);
    EXPECT_EQ(intoPrivate, 0);
}

}  // namespace
