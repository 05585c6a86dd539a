#include "platform/kernel/folderfill.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "platform/kernel/files.h"
#include "platform/kernel/temp_folder.h"
#include "support/FatFileSystem.h"
#include "support/SmallFileSystem.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

void put(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every file of a folder with its bytes (an absent folder has none).
std::map<std::string, std::string> filesOf(const fs::path& folder) {
    std::map<std::string, std::string> out;
    if (!fs::is_directory(folder)) return out;
    for (const auto& entry : fs::directory_iterator(folder)) out[entry.path().filename().string()] = contents(entry);
    return out;
}

const std::string kSound = reinterpret_cast<const char*>(u8"导师按键.mp3");

class FolderFillTest : public ::testing::Test {
public:
    void SetUp() override {
        put(source() / "a.mp3", "shipped a");
        put(source() / kSound, std::string(70000, 'k'));  // more than one write's worth
        put(source() / "notes.txt", "not a sound");
    }
    fs::path source() const { return fs::path(dir.path()) / "shipped"; }
    fs::path target() const { return fs::path(dir.path()) / "data" / "mp3cf"; }
    fs::path staging() const { return fs::path(target().string() + std::string(kFillStagingSuffix)); }
    int fill() const { return fillFolder(source().string(), dir.path() + "\\data\\mp3cf", "*.mp3"); }

    testutil::TempFolder dir;
};

// Whatever the data folder held before, a fill leaves every shipped sound complete, keeps
// what was there, and leaves no staging folder behind.
TEST_F(FolderFillTest, FillsWhatIsMissingAndReplacesNothing) {
    const std::string shippedSound(70000, 'k');
    struct Case {
        const char* name;
        std::function<void(const FolderFillTest&)> before;
        int copied;
        std::map<std::string, std::string> after;
    };
    const Case cases[] = {
        {"a first start: no folder", [](const FolderFillTest&) {}, 2,
         {{"a.mp3", "shipped a"}, {kSound, shippedSound}}},
        {"a fill cut off in its staging folder",
         [](const FolderFillTest& t) {
             put(t.staging() / kSound, "half a sou");
             put(t.staging() / "a.mp3", "");
         },
         2, {{"a.mp3", "shipped a"}, {kSound, shippedSound}}},
        {"a fill cut off after some files went in",
         [](const FolderFillTest& t) { put(t.target() / "a.mp3", "shipped a"); }, 1,
         {{"a.mp3", "shipped a"}, {kSound, shippedSound}}},
        {"the user's changed file and one of their own",
         [](const FolderFillTest& t) {
             put(t.target() / kSound, "the user's version");
             put(t.target() / "mine.mp3", "mine");
         },
         1, {{"a.mp3", "shipped a"}, {kSound, "the user's version"}, {"mine.mp3", "mine"}}},
        {"a staging folder that cannot be cleared",
         [](const FolderFillTest& t) { fs::create_directories(t.staging() / "inner"); }, 2,
         {{"a.mp3", "shipped a"}, {kSound, shippedSound}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(fs::path(dir.path()) / "data");
        c.before(*this);
        EXPECT_EQ(fill(), c.copied);
        EXPECT_EQ(filesOf(target()), c.after);
        EXPECT_EQ(fill(), 0) << "a later fill finds everything there";
        EXPECT_EQ(filesOf(target()), c.after);
        const bool stagingStays = fs::exists(staging() / "inner");
        EXPECT_EQ(fs::exists(staging()), stagingStays) << "only what is not ours stays";
    }
}

TEST_F(FolderFillTest, NoSourceOrNoPlaceCopiesNothing) {
    EXPECT_EQ(fillFolder(dir.path() + "\\missing", dir.path() + "\\data\\mp3cf", "*.mp3"), 0);
    EXPECT_FALSE(fs::exists(target()));
    put(fs::path(dir.path()) / "data", "a file where the folder would go");
    EXPECT_EQ(fill(), 0);
    EXPECT_TRUE(fs::is_regular_file(fs::path(dir.path()) / "data"));
}

// A fill on a disk that has room for some of the files only: those that fit are copied
// whole, no part of another is left, and the disk's reason is kept for the caller.
TEST(FolderFillFullDisk, ACopyCutShortLeavesWholeFilesAndTellsWhy) {
    testutil::TempFolder shipped;
    testutil::SmallFileSystem disk(64);
    if (!disk.mounted()) GTEST_SKIP() << "no right to mount a file system";
    const std::string big(24 * 1024, 's');
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3", "d.mp3"}) put(fs::path(shipped.path()) / name, big);

    const int copied = fillFolder(shipped.path(), disk.path() + "/mp3cf", "*.mp3");
    EXPECT_EQ(lastFileError(), ENOSPC);
    EXPECT_GT(copied, 0);
    EXPECT_LT(copied, 4);
    const auto files = filesOf(fs::path(disk.path()) / "mp3cf");
    EXPECT_EQ(static_cast<int>(files.size()), copied);
    for (const auto& [name, bytes] : files) EXPECT_EQ(bytes, big) << name << " is cut short";
    EXPECT_FALSE(fs::exists(disk.path() + "/mp3cf" + std::string(kFillStagingSuffix)));
}


// In a data folder others can write (0777, no sticky bit), a name another user took first,
// at the sound folder or at its staging folder, is never written into nor emptied: a link of
// theirs aimed at the user's documents receives nothing, nor does a folder of theirs. The
// user's own link at the sound folder is followed as before.
TEST_F(FolderFillTest, NoNameAnotherUserTookIsWrittenInto) {
    if (::geteuid() != 0) GTEST_SKIP() << "another user is played by the super-user only";
    constexpr uid_t kOtherUser = 65534;
    const fs::path data = fs::path(dir.path()) / "data";
    const fs::path documents = fs::path(dir.path()) / "Documents";
    const auto plantLink = [&](const fs::path& at, uid_t owner) {
        ASSERT_EQ(::symlink(documents.c_str(), at.c_str()), 0);
        ASSERT_EQ(::lchown(at.c_str(), owner, owner), 0);
    };
    const auto plantFolder = [&](const fs::path& at) {
        put(at / "theirs.txt", "their file");
        ASSERT_EQ(::chown(at.c_str(), kOtherUser, kOtherUser), 0);
    };
    const std::map<std::string, std::string> shipped{{"a.mp3", "shipped a"}, {kSound, std::string(70000, 'k')}};
    const std::map<std::string, std::string> untouched{{"letter.txt", "the user's letter"}};
    auto both = shipped;
    both.insert(untouched.begin(), untouched.end());
    struct Case {
        const char* name;
        std::function<void()> plant;
        int copied;
        std::map<std::string, std::string> soundFolder, documentsAfter;
        fs::path planted;  // what another user put there
    };
    const Case cases[] = {
        {"another user's link at the sound folder", [&] { plantLink(target(), kOtherUser); }, 0, untouched,
         untouched, target()},
        {"another user's folder at the sound folder", [&] { plantFolder(target()); }, 0,
         {{"theirs.txt", "their file"}}, untouched, target()},
        {"another user's link at the staging folder", [&] { plantLink(staging(), kOtherUser); }, 2, shipped,
         untouched, staging()},
        {"another user's folder at the staging folder", [&] { plantFolder(staging()); }, 2, shipped, untouched,
         staging()},
        {"the user's own link at the sound folder", [&] { plantLink(target(), ::geteuid()); }, 2, both, both, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(data);
        fs::remove_all(documents);
        put(documents / "letter.txt", "the user's letter");
        fs::create_directories(data);
        ASSERT_EQ(::chmod(data.c_str(), 0777), 0);
        c.plant();
        ASSERT_TRUE(writeWholeFile(dir.path() + "\\error", "a success sets no error"));
        EXPECT_EQ(fill(), c.copied);
        EXPECT_EQ(lastFileError(), c.copied == 0 ? EACCES : 0);
        EXPECT_EQ(filesOf(documents), c.documentsAfter);
        EXPECT_EQ(filesOf(target()), c.soundFolder);
        // What another user put there stays as it was.
        if (!c.planted.empty()) {
            struct stat st {};
            ASSERT_EQ(::lstat(c.planted.c_str(), &st), 0) << "removed";
            EXPECT_EQ(st.st_uid, kOtherUser);
            if (S_ISDIR(st.st_mode)) {
                EXPECT_EQ(filesOf(c.planted), (std::map<std::string, std::string>{{"theirs.txt", "their file"}}));
            }
        }
    }
}

// On a real vfat, which renames nothing without replacing, a fill into a sound folder that
// lacks some files brings them back the safe way, one by one.
TEST(FolderFillOnVfat, FillsANewAndAnExistingSoundFolder) {
    testutil::TempFolder shipped;
    testutil::FatFileSystem fat;
    if (!fat.mounted()) GTEST_SKIP() << "no vfat to mount (mkfs.vfat, fusefat, /dev/fuse)";
    for (const char* name : {"a.mp3", "b.mp3"}) put(fs::path(shipped.path()) / name, std::string("shipped ") + name);
    const std::map<std::string, std::string> all{{"a.mp3", "shipped a.mp3"}, {"b.mp3", "shipped b.mp3"}};
    const fs::path sounds = fs::path(fat.path()) / "mp3cf";
    EXPECT_EQ(fillFolder(shipped.path(), sounds.string(), "*.mp3"), 2);
    EXPECT_EQ(filesOf(sounds), all);
    fs::remove(sounds / "b.mp3");
    EXPECT_EQ(fillFolder(shipped.path(), sounds.string(), "*.mp3"), 1);
    EXPECT_EQ(filesOf(sounds), all);
    EXPECT_FALSE(fs::exists(sounds.string() + std::string(kFillStagingSuffix)));
}

}  // namespace
}  // namespace platform
