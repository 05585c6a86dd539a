// The list files' reads and writes where they meet files the program did not make: a data
// folder others can write (another user's link at a name, a file swapped in just before the
// rename), a version another program left that cannot be read back, and a damaged file whose
// copy cannot be made. Nothing is read through another user's link, nothing of the user's is
// copied where others read it, and nothing the program could not keep is replaced.
#include "app/board/ListFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/core/ListBytes.h"
#include "app/core/SaveFailures.h"
#include "platform/kernel/files.h"
#include "platform/kernel/temp_folder.h"

namespace sonivex {
namespace {

constexpr uid_t kOtherUser = 65534;

class ListFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        forgetSaveFailuresForTesting();
        // A data folder every user may write, without the sticky bit.
        ASSERT_EQ(::chmod(folder_.path().c_str(), 0777), 0);
    }
    void TearDown() override {
        platform::setBeforeRenameForTesting(nullptr);
        platform::setFileCommitFailureForTesting(nullptr);
        forgetSaveFailuresForTesting();
    }
    std::string path(const std::string& name) const { return folder_ / name; }
    static void put(const std::string& file, const std::string& bytes, mode_t mode) {
        ASSERT_TRUE(platform::writeWholeFile(file, bytes));
        ASSERT_EQ(::chmod(file.c_str(), mode), 0);
    }
    static mode_t modeOf(const std::string& file) {
        struct stat st {};
        return ::lstat(file.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
    }
    static bool isLink(const std::string& file) {
        struct stat st {};
        return ::lstat(file.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    }
    // The folder's names that begin with the prefix, in order.
    std::vector<std::string> namesFrom(const std::string& prefix) const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder_.path()))
            if (entry.path().filename().string().starts_with(prefix)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    static ListFileCommit save(const std::string& file, const std::string& bytes) {
        return commitListFile(file, listBlocks(bytes), false);
    }
    // Another user's link at the name, aimed at the target.
    static void plantLink(const std::string& target, const std::string& at) {
        ASSERT_EQ(::symlink(target.c_str(), at.c_str()), 0);
        ASSERT_EQ(::lchown(at.c_str(), kOtherUser, kOtherUser), 0);
    }

    testutil::TempFolder folder_;
    testutil::TempFolder private_;  // the user's own files, for no other eyes
};

// What stands at the name just before the rename, put there by someone else after the save
// read the file back: a version of another program is kept with its own mode; a link, the
// user's own or another user's, aimed at a private file of the user's, is not read through,
// nothing of that file is copied beside the board, and the save fails with the link left.
TEST_F(ListFilesTest, WhatCameJustBeforeTheRenameIsReadWhereTheWriteGoesNeverThroughALink) {
    if (::geteuid() != 0) GTEST_SKIP() << "only the super-user gives a link to another user";
    const std::string secret = private_ / "id_key";
    put(secret, "SECRET-KEY-MATERIAL\r\n", 0600);
    ASSERT_EQ(::chmod(private_.path().c_str(), 0700), 0);
    struct Case {
        const char* name;
        std::function<void(const std::string& board)> swapIn;
        bool saved;
    };
    const std::string lateVersion = "{outside\r\n}\r\n";
    const Case cases[] = {
        {"another program's version, private",
         [&](const std::string& board) {
             const std::string other = path("other.tmp");
             put(other, lateVersion, 0600);
             ASSERT_EQ(::rename(other.c_str(), board.c_str()), 0);
         },
         true},
        {"another user's link",
         [&](const std::string& board) {
             plantLink(secret, path("link.tmp"));
             ASSERT_EQ(::rename(path("link.tmp").c_str(), board.c_str()), 0);
         },
         false},
        {"a link of the user's",
         [&](const std::string& board) {
             ASSERT_EQ(::symlink(secret.c_str(), path("link.tmp").c_str()), 0);
             ASSERT_EQ(::rename(path("link.tmp").c_str(), board.c_str()), 0);
         },
         false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string board = path("datlieb1-" + std::to_string(++n) + ".dll");
        put(board, "{A\r\n}\r\n", 0644);
        readListFile(board);
        auto swapped = std::make_shared<std::atomic<bool>>(false);
        platform::setBeforeRenameForTesting([&, swapped](const std::string& target) {
            if (target == board && !swapped->exchange(true)) c.swapIn(board);
        });
        const ListFileCommit result = save(board, "{B\r\n}\r\n");
        platform::setBeforeRenameForTesting(nullptr);
        ASSERT_TRUE(swapped->load());
        EXPECT_EQ(result.saved, c.saved);
        for (const std::string& name : namesFrom("datlieb1-" + std::to_string(n) + ".dll.outside-")) {
            EXPECT_EQ(platform::readWholeFile(path(name)).value_or("").find("SECRET"), std::string::npos)
                << "the private file was copied out as " << name;
        }
        if (c.saved) {
            ASSERT_EQ(result.kept.size(), 1u);
            EXPECT_EQ(platform::readWholeFile(result.kept[0]), lateVersion);
            EXPECT_EQ(modeOf(result.kept[0]), 0600u) << "kept for other eyes than the version it keeps";
            EXPECT_EQ(platform::readWholeFile(board), "{B\r\n}\r\n");
        } else {
            EXPECT_TRUE(result.kept.empty());
            EXPECT_EQ(result.error, EACCES);
            EXPECT_TRUE(isLink(board)) << "the link was replaced";
        }
        EXPECT_EQ(platform::readWholeFile(secret), "SECRET-KEY-MATERIAL\r\n");
    }
}

// A version another program left that cannot be read back (write-only) is never replaced
// unseen, as the settings file refuses it: the save fails with the read's reason and the file
// keeps that program's bytes. Run as an ordinary user, for whom the mode counts.
TEST_F(ListFilesTest, AChangedListThatCannotBeReadBackIsNotReplaced) {
    const std::string board = path("datlieb1.dll");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(kOtherUser) != 0 || ::setuid(kOtherUser) != 0)) ::_exit(90);
        std::ofstream(board, std::ios::binary) << "{A\r\n}\r\n";
        readListFile(board);
        ::unlink(board.c_str());
        std::ofstream(board, std::ios::binary) << "{OUTSIDE\r\n}\r\n";
        ::chmod(board.c_str(), 0200);
        const ListFileCommit result = commitListFile(board, listBlocks("{MINE\r\n}\r\n"), true);
        ::_exit(result.saved ? 1 : result.error == EACCES ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: replaced; 2: failed for another reason; 90: no ordinary user";
    EXPECT_EQ(platform::readWholeFile(board), "{OUTSIDE\r\n}\r\n");
    EXPECT_TRUE(namesFrom("datlieb1.dll.outside-").empty());
}

// A damaged list whose copy cannot be made (a full disk) is told, and no save replaces it
// until the copy is made, with the mode of the file read; a name the copy would take that
// holds anything (another user's dangling link) is passed over, and a copy made before of
// the same bytes is not made again.
TEST_F(ListFilesTest, ADamagedListIsNotReplacedBeforeItsCopyIsMade) {
    const std::string board = path("datlieb1.dll");
    const std::string damaged = "left out\r\n{A\r\nx←→/a.mp3\r\n}\r\n";
    put(board, damaged, 0640);
    const std::vector<SkippedText> skipped = parseSoundBoard(damaged).skipped;
    ASSERT_FALSE(skipped.empty());
    platform::setFileCommitFailureForTesting([&](const std::string& target) {
        return target.starts_with(board + ".bak") ? ENOSPC : 0;
    });
    reportDamagedFile(board, readListFile(board), skipped);
    EXPECT_EQ(takeUntoldSaveFailures(), std::vector<std::string>{board + ".bak: " + std::strerror(ENOSPC)});
    EXPECT_TRUE(namesFrom("datlieb1.dll.").empty());

    const ListFileCommit blocked = save(board, "{A\r\nx←→/a.mp3\r\n}\r\n");
    EXPECT_FALSE(blocked.saved);
    EXPECT_EQ(blocked.error, ENOSPC);
    EXPECT_EQ(platform::readWholeFile(board), damaged) << "replaced before its left-out part was kept";

    // Room again; another user's dangling link stands at the first name.
    platform::setFileCommitFailureForTesting(nullptr);
    if (::geteuid() == 0) plantLink(path("aimed"), board + ".bak");
    ASSERT_TRUE(save(board, "{A\r\nx←→/a.mp3\r\n}\r\n").saved);
    const std::string copy = ::geteuid() == 0 ? board + ".bak-2" : board + ".bak";
    EXPECT_EQ(platform::readWholeFile(copy), damaged);
    EXPECT_EQ(modeOf(copy), 0640u);
    EXPECT_FALSE(std::filesystem::exists(path("aimed"))) << "made through the link";
    EXPECT_EQ(platform::readWholeFile(board), "{A\r\nx←→/a.mp3\r\n}\r\n");

    // The same damaged bytes again (a start whose board was not saved since): no second copy.
    const std::vector<std::string> before = namesFrom("datlieb1.dll.");
    put(board, damaged, 0640);
    reportDamagedFile(board, readListFile(board), skipped);
    EXPECT_EQ(namesFrom("datlieb1.dll."), before);
}

// A start, and every later read, reads a list only where its name is the user's own: through
// another user's link it reads nothing and tells it once, as long as the link stands; the
// user's own link is read through.
TEST_F(ListFilesTest, AListBehindAnotherUsersLinkIsNotReadAndToldOnce) {
    if (::geteuid() != 0) GTEST_SKIP() << "only the super-user gives a link to another user";
    const std::string notes = private_ / "notes.txt";
    put(notes, "{notes\r\nfirst line←→/n.mp3\r\n}\r\n", 0600);
    const std::string board = path("datlieb1.dll");
    plantLink(notes, board);
    EXPECT_EQ(readListFile(board), "");
    EXPECT_TRUE(readSoundBoardFile(board).categories.empty());
    EXPECT_EQ(readListFile(board), "");
    EXPECT_EQ(takeUntoldRefusedReads(),
              std::vector<std::string>{board + ": 这是其他用户放在这里的链接,程序不会通过它读取"});
    EXPECT_TRUE(takeUntoldRefusedReads().empty()) << "told twice";
    EXPECT_FALSE(save(board, "{mine\r\n}\r\n").saved);
    EXPECT_EQ(platform::readWholeFile(notes), "{notes\r\nfirst line←→/n.mp3\r\n}\r\n");
    EXPECT_TRUE(namesFrom("datlieb1.dll.").empty());

    ASSERT_EQ(::unlink(board.c_str()), 0);
    ASSERT_EQ(::symlink(notes.c_str(), board.c_str()), 0);
    EXPECT_EQ(readListFile(board), "{notes\r\nfirst line←→/n.mp3\r\n}\r\n");
    EXPECT_TRUE(takeUntoldRefusedReads().empty());
}

}  // namespace
}  // namespace sonivex
