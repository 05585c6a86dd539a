/*
 * Checks, on a real file system, how a data folder is made, held and entered, and how links and
 * folders owned by another uid are refused on the way to it. Each test starts from the fixture's
 * world-writable folder and private folder, plants links or folders with a chosen owner, then
 * compares device and inode numbers to see where a call really landed. Two tests plant once or per
 * row and then look; the last two race the calls against a thread that keeps exchanging a name.
 * Holding a folder changes process-wide state (current directory, run directory, held roots),
 * which the fixture puts back after each test.
 */
#include "platform/kernel/folders.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "platform/kernel/files.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/flipped_name.h"
#include "platform/kernel/reach.h"
#include "platform/kernel/temp_folder.h"

namespace platform {
namespace {

using testutil::FlippedName;
using testutil::kOtherUser;
using testutil::namesIn;

// Compares identity, not path text: stat follows links, so a descriptor and a path reached through
// a link still match when they lead to one inode on one device. If either cannot be examined the
// answer is false.
bool sameFile(int fd, const std::string& path) {
    struct stat a {}, b {};
    return ::fstat(fd, &a) == 0 && ::stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

::testing::AssertionResult planted(const std::string& target, const std::string& at, uid_t owner) {
    // lchown changes the owner of the link itself; chown would follow it and give away the target,
    // here often the private folder.
    if (::symlink(target.c_str(), at.c_str()) != 0 || ::lchown(at.c_str(), owner, owner) != 0)
        return ::testing::AssertionFailure() << "no link planted at " << at;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult othersFolder(const std::string& at) {
    // The chmod is needed because mkdir's mode is cut by the umask: with 022, 0777 would become
    // 0755.
    if (::mkdir(at.c_str(), 0777) != 0 || ::chmod(at.c_str(), 0777) != 0 ||
        ::lchown(at.c_str(), kOtherUser, kOtherUser) != 0)
        return ::testing::AssertionFailure() << "no folder of another user's made at " << at;
    return ::testing::AssertionSuccess();
}

// A data home every user may write (no sticky bit) and a private folder of the user's, with a
// private file in it; the current and run directories put back afterwards.
class HeldFolders : public ::testing::Test {
protected:
    // A skip here leaves out the test's body, but TearDown still runs, with startDirectory still
    // -1; hence its check.
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "only the super-user gives a link or a folder to another user";
        ASSERT_EQ(::mkdir(shared.c_str(), 0777), 0);
        ASSERT_EQ(::chmod(shared.c_str(), 0777), 0);
        ASSERT_EQ(::mkdir(privateFolder.c_str(), 0700), 0);
        std::ofstream(privateFolder + "/datlieb1.dll") << "the user's board";
        ASSERT_EQ(::chmod((privateFolder + "/datlieb1.dll").c_str(), 0600), 0);
        // Kept as a descriptor, so that TearDown can return by fchdir without looking up any path.
        startDirectory = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    void TearDown() override {
        if (startDirectory >= 0) {
            EXPECT_EQ(::fchdir(startDirectory), 0);
            ::close(startDirectory);
        }
        // Neither the run directory nor the held roots belong to the fixture, so without these two
        // calls they would carry over into the next test in the process.
        setRunDirectory("");
        releaseRootsForTesting();
    }

    // Has to be declared before the two paths: members are initialised in declaration order, and
    // both are built from it.
    testutil::TempFolder dir;
    const std::string shared = dir / "shared", privateFolder = dir / "private";
    int startDirectory = -1;
};

TEST_F(HeldFolders, TheDataFolderIsMadeHeldAndEnteredOrAnotherUsersLinkOrFolderIsRefused) {
    const std::string elsewhere = dir / "elsewhere";
    ASSERT_EQ(::mkdir(elsewhere.c_str(), 0700), 0);
    struct Row {
        const char* name;
        std::function<void()> plant;
        std::string folder;
        DataFolderHold hold;
        std::string madeAt;  // for Held: where the folder stands
    };
    // The rows run in one shared folder with no clearing between them, so each plants under names
    // of its own; a new row must not reuse one.
    const Row rows[] = {
        {"missing levels made", [] {}, shared + "/a/b/sonivex", DataFolderHold::Held, shared + "/a/b/sonivex"},
        {"through the user's own link on the way",
         [&] { ASSERT_TRUE(planted(elsewhere, shared + "/mine", ::geteuid())); }, shared + "/mine/data/sonivex",
         DataFolderHold::Held, elsewhere + "/data/sonivex"},
        {"another user's link at the name",
         [&] { ASSERT_TRUE(planted(privateFolder, shared + "/sonivex", kOtherUser)); }, shared + "/sonivex",
         DataFolderHold::AnotherUsersLink, {}},
        {"another user's link on the way",
         [&] { ASSERT_TRUE(planted(privateFolder, shared + "/home", kOtherUser)); }, shared + "/home/sonivex",
         DataFolderHold::AnotherUsersLink, {}},
        {"another user's link behind the user's own",
         [&] {
             ASSERT_TRUE(planted(privateFolder, shared + "/theirs", kOtherUser));
             ASSERT_TRUE(planted(shared + "/theirs", shared + "/via", ::geteuid()));
         },
         shared + "/via/sonivex", DataFolderHold::AnotherUsersLink, {}},
        {"another user's folder", [&] { ASSERT_TRUE(othersFolder(shared + "/theirs-folder")); },
         shared + "/theirs-folder", DataFolderHold::AnotherUsersFolder, {}},
        {"a file at the name", [&] { std::ofstream(shared + "/file") << "x"; }, shared + "/file",
         DataFolderHold::Failed, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.plant();
        const std::set<std::string> privateBefore = namesIn(privateFolder);
        // The slash is added here only: the run directory is expected back as row.folder, without
        // it.
        const DataFolderHold hold = holdDataFolder(row.folder + "/");
        EXPECT_EQ(hold, row.hold);
        EXPECT_EQ(namesIn(privateFolder), privateBefore) << "made in the private folder";
        if (row.hold != DataFolderHold::Held) {
            EXPECT_NE(lastFileError(), 0);
            // A refusal because of another user always reads EACCES; for the plain file it is
            // enough that some error is set.
            if (row.hold != DataFolderHold::Failed) {
                EXPECT_EQ(lastFileError(), EACCES);
            }
            EXPECT_NE(runDirectory(), row.folder);
            continue;
        }
        struct stat st {};
        ASSERT_EQ(::stat(row.madeAt.c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(runDirectory(), row.folder);
        // Opening "." shows where the process really stands. Through the user's own link the two
        // paths differ: shared/mine/data/sonivex is asked for, elsewhere/data/sonivex is where it
        // stands.
        const int here = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
        EXPECT_TRUE(sameFile(here, row.madeAt)) << "not the current directory";
        ::close(here);
    }
}

// Once held, the data folder's path leads to the folder held, whatever another user puts at its
// name or on its way afterwards.
TEST_F(HeldFolders, AHeldDataFolderStaysWhereTheBoardsFilesAreWhateverTakesItsNameLater) {
    const std::string folder = shared + "/sonivex";
    ASSERT_EQ(holdDataFolder(folder), DataFolderHold::Held);
    ASSERT_EQ(::rename(folder.c_str(), (shared + "/moved").c_str()), 0);
    ASSERT_TRUE(planted(privateFolder, folder, kOtherUser));

    // The run directory's text now names the planted link, so a fresh lookup of it would end in
    // the private folder. Both roads, a file's name and the folder itself, must come out in
    // shared/moved instead.
    const auto settings = reachName(*systemPath(runDirectory() + "\\qvdat.dll"));
    ASSERT_TRUE(settings);
    EXPECT_TRUE(sameFile(settings->folder.get(), shared + "/moved"));
    const auto held = HeldFolder::open(runDirectory());
    ASSERT_TRUE(held);
    EXPECT_TRUE(sameFile(held->fd(), shared + "/moved")) << held->path();
    EXPECT_FALSE(isForeignFolder(runDirectory()));
}

TEST_F(HeldFolders, AFolderIsForeignWhereAnotherUsersLinkOrFolderOrFileStands) {
    ASSERT_EQ(::mkdir((shared + "/own").c_str(), 0700), 0);
    ASSERT_TRUE(othersFolder(shared + "/theirs"));
    ASSERT_TRUE(planted(privateFolder, shared + "/theirs-link", kOtherUser));
    ASSERT_TRUE(planted(shared + "/own", shared + "/own-link", ::geteuid()));
    std::ofstream(shared + "/theirs-file") << "x";
    ASSERT_EQ(::lchown((shared + "/theirs-file").c_str(), kOtherUser, kOtherUser), 0);
    // Ownership decides, not existence: own/mp3cf is missing and not foreign, while
    // theirs-link/mp3cf is just as missing but foreign, because of the link on the way.
    const struct {
        const char* name;
        std::string folder;
        bool foreign;
    } rows[] = {
        {"the user's folder", shared + "/own", false},
        {"the user's link to it", shared + "/own-link/", false},
        {"nothing", shared + "/none", false},
        {"nothing below the user's folder", shared + "/own/mp3cf", false},
        {"another user's folder", shared + "/theirs", true},
        {"another user's link at the name", shared + "/theirs-link", true},
        {"another user's link on the way", shared + "/theirs-link/mp3cf", true},
        {"another user's file", shared + "/theirs-file", true},
    };
    for (const auto& row : rows) EXPECT_EQ(isForeignFolder(row.folder), row.foreign) << row.name;
}

// The sound folder's name flipped by another user between their folder and their link to the
// user's private folder while it is held, 20,000 times: never the private folder.
TEST_F(HeldFolders, AHeldFolderIsNeverReachedThroughALinkSwappedInWhileItIsOpened) {
    FlippedName flipped(shared + "/mp3cf", privateFolder);
    ASSERT_TRUE(flipped.made());
    flipped.start();
    int held = 0, intoPrivate = 0;
    std::string wrongPath;
    for (int i = 0; i < 20000; ++i) {
        const auto folder = HeldFolder::open(flipped.path() + "\\");
        if (!folder) {
            // The exchange is atomic, so the name never goes missing, and a failed open can only
            // be a refusal, not ENOENT.
            EXPECT_EQ(lastFileError(), EACCES);
            continue;
        }
        ++held;
        if (sameFile(folder->fd(), privateFolder)) ++intoPrivate;
        // With descriptor 7 the path must be "/proc/self/fd/7/": using it starts from the open
        // folder and never looks at the flipped name again. A mismatch is kept and reported once
        // after the loop.
        if (folder->path() != "/proc/self/fd/" + std::to_string(folder->fd()) + "/") wrongPath = folder->path();
    }
    flipped.stop();
    // Without enough swaps, and at least one successful hold, the zero below would prove nothing.
    EXPECT_GT(flipped.swaps(), 1000) << "the swap did not run alongside";
    EXPECT_GT(held, 0);
    EXPECT_EQ(intoPrivate, 0) << "the private folder held through another user's link";
    EXPECT_EQ(wrongPath, "") << "not named through its descriptor";
}

// A level of the data folder's way flipped the same way while the start makes and holds it:
// nothing is made in the private folder, and what is held is never in it.
TEST_F(HeldFolders, TheDataFolderIsNeverMadeThroughALinkSwappedInOnItsWay) {
    FlippedName flipped(shared + "/home", privateFolder);
    ASSERT_TRUE(flipped.made());
    // The other user's folder itself, wherever its name is, to take the data folder away again.
    const UniqueFd theirs(::open(flipped.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(theirs);
    // Starts only after the descriptor above is open: until then the name is sure to be the folder
    // and not the link.
    flipped.start();
    int held = 0, intoPrivate = 0;
    for (int i = 0; i < 5000; ++i) {
        if (holdDataFolder(flipped.path() + "/sonivex") != DataFolderHold::Held) continue;
        ++held;
        const int here = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
        // As long as nothing was made in the private folder this path does not exist, and sameFile
        // answers false.
        if (sameFile(here, privateFolder + "/sonivex")) ++intoPrivate;
        ::close(here);
        // The next try makes the folder again.
        releaseRootsForTesting();
        // Undoes the hold before the next try. The removal then goes through the descriptor, since
        // the name may be the link at that moment.
        ASSERT_EQ(::fchdir(startDirectory), 0);
        ::unlinkat(theirs.get(), "sonivex", AT_REMOVEDIR);
    }
    flipped.stop();
    EXPECT_GT(flipped.swaps(), 500) << "the swap did not run alongside";
    EXPECT_GT(held, 0);
    EXPECT_EQ(intoPrivate, 0);
    // Also catches a folder made there by a try that was then refused, which the loop skips
    // without looking.
    EXPECT_EQ(namesIn(privateFolder), std::set<std::string>{"datlieb1.dll"}) << "made in the private folder";
}

}  // namespace
}  // namespace platform
