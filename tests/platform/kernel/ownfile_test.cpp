#include "platform/kernel/ownfile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/kernel/temp_folder.h"

namespace {

using platform::OwnFile;
using testutil::TempFolder;

constexpr uid_t kOtherUser = 65534;

std::string textOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class OwnFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = ::open(dir_.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(folder_, 0);
        ASSERT_EQ(::mkdir((dir_ / "private").c_str(), 0700), 0);
        std::ofstream(dir_ / "private/secret") << "the user's";
        ASSERT_EQ(::chmod((dir_ / "private/secret").c_str(), 0600), 0);
    }
    void TearDown() override {
        if (folder_ >= 0) ::close(folder_);
    }

    TempFolder dir_;
    int folder_ = -1;
};

// Only a regular file of this user's with the one name is opened, for reading or appending:
// a link of anyone's (the user's own too, as nothing of the program's is one), a FIFO (never
// waited on), a folder, another user's file, a second name of a private file.
TEST_F(OwnFileTest, OpensOnlyARegularFileOfTheUsersOwnAtTheName) {
    const bool root = ::geteuid() == 0;
    struct Row {
        const char* name;
        std::function<void(const std::string& at)> plant;
        int error;  // 0: opened
        bool needsRoot;
    };
    const Row rows[] = {
        {"the user's file", [](const std::string& at) { std::ofstream(at) << "note"; }, 0, false},
        {"nothing", [](const std::string&) {}, ENOENT, false},
        {"the user's own link",
         [&](const std::string& at) { ASSERT_EQ(::symlink((dir_ / "private/secret").c_str(), at.c_str()), 0); }, ELOOP,
         false},
        {"another user's link",
         [&](const std::string& at) {
             ASSERT_EQ(::symlink((dir_ / "private/secret").c_str(), at.c_str()), 0);
             ASSERT_EQ(::lchown(at.c_str(), kOtherUser, kOtherUser), 0);
         },
         ELOOP, true},
        {"a FIFO", [](const std::string& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0666), 0); }, EINVAL, false},
        {"a folder", [](const std::string& at) { ASSERT_EQ(::mkdir(at.c_str(), 0777), 0); }, EINVAL, false},
        {"another user's file",
         [](const std::string& at) {
             std::ofstream(at) << "theirs";
             ASSERT_EQ(::chmod(at.c_str(), 0666), 0);
             ASSERT_EQ(::chown(at.c_str(), kOtherUser, kOtherUser), 0);
         },
         EACCES, true},
        {"a second name of a private file",
         [&](const std::string& at) { ASSERT_EQ(::link((dir_ / "private/secret").c_str(), at.c_str()), 0); }, EACCES,
         false},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.needsRoot && !root) continue;
        const std::string name = "note" + std::to_string(++n);
        row.plant(dir_ / name);
        for (const OwnFile::Use use : {OwnFile::Use::Read, OwnFile::Use::Append}) {
            errno = 0;
            std::optional<OwnFile> file = OwnFile::open(folder_, name, use);
            EXPECT_EQ(file.has_value(), row.error == 0);
            if (row.error != 0) {
                EXPECT_EQ(errno, row.error);
            }
            if (file && use == OwnFile::Use::Append) {
                EXPECT_TRUE(file->append("!"));
            }
        }
        EXPECT_EQ(textOf(dir_ / "private/secret"), "the user's");
    }
    EXPECT_EQ(textOf(dir_ / "note1"), "note!");
}

// A small file is read whole; a bigger one (a sparse file of 2 GB) is refused without being
// read further than the most asked for.
TEST_F(OwnFileTest, ReadsNoMoreThanTheMostAskedFor) {
    std::ofstream(dir_ / "small") << "http://site.test/a.mp3";
    std::ofstream(dir_ / "big") << "http://site.test/a.mp3";
    std::filesystem::resize_file(dir_ / "big", std::uintmax_t{2} << 30);
    const std::optional<OwnFile> small = OwnFile::open(folder_, "small", OwnFile::Use::Read);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->readAtMost(64), "http://site.test/a.mp3");
    EXPECT_EQ(small->readAtMost(22), "http://site.test/a.mp3") << "exactly the most";
    EXPECT_FALSE(small->readAtMost(21));
    const std::optional<OwnFile> big = OwnFile::open(folder_, "big", OwnFile::Use::Read);
    ASSERT_TRUE(big);
    EXPECT_EQ(big->size(), std::int64_t{2} << 30);
    errno = 0;
    EXPECT_FALSE(big->readAtMost(64 * 1024));
    EXPECT_EQ(errno, EFBIG);
}

// A new file takes only a free name; a file put at the name after the open is not the one
// opened.
TEST_F(OwnFileTest, CreatesAtAFreeNameAndTellsAFileSwappedIn) {
    ASSERT_EQ(::symlink((dir_ / "private/secret").c_str(), (dir_ / "taken").c_str()), 0);
    errno = 0;
    EXPECT_FALSE(OwnFile::create(folder_, "taken"));
    EXPECT_EQ(errno, EEXIST);
    std::optional<OwnFile> made = OwnFile::create(folder_, "fresh");
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->append("abc"));
    EXPECT_EQ(made->size(), 3);
    EXPECT_TRUE(made->isAt(folder_, "fresh"));
    ASSERT_EQ(::rename((dir_ / "fresh").c_str(), (dir_ / "moved").c_str()), 0);
    std::ofstream(dir_ / "fresh") << "another";
    EXPECT_FALSE(made->isAt(folder_, "fresh"));
    EXPECT_TRUE(made->isAt(folder_, "moved"));
    EXPECT_FALSE(OwnFile::open(folder_, "../private/secret", OwnFile::Use::Read)) << "one name only";
}

}  // namespace
