#include "platform/kernel/folderfill.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <thread>

#include "platform/kernel/files.h"
#include "platform/kernel/temp_folder.h"
#include "support/FatFileSystem.h"
#include "support/KillAtSystemCall.h"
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
        {"a copy a kill cut short, and the empty claim of another",
         [](const FolderFillTest& t) {
             put(t.target() / kSound, std::string(65536, 'k'));
             put(t.target() / "a.mp3", "");
         },
         2, {{"a.mp3", "shipped a"}, {kSound, shippedSound}}},
        {"a shorter file of the user's that is no part of the sound",
         [](const FolderFillTest& t) {
             put(t.target() / kSound, std::string(65535, 'k') + "!");
             put(t.target() / "a.mp3", "shipped!");
         },
         0, {{"a.mp3", "shipped!"}, {kSound, std::string(65535, 'k') + "!"}}},
        {"a longer one that begins as the sound",
         [](const FolderFillTest& t) { put(t.target() / "a.mp3", "shipped a, and more"); }, 1,
         {{"a.mp3", "shipped a, and more"}, {kSound, shippedSound}}},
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
        {"another user's cut copy in the sound folder",
         [&] {
             put(target() / "a.mp3", "shipped");
             ASSERT_EQ(::chown((target() / "a.mp3").c_str(), kOtherUser, kOtherUser), 0);
         },
         1, {{"a.mp3", "shipped"}, {kSound, std::string(70000, 'k')}}, untouched, target() / "a.mp3"},
        {"the user's own link at a sound's name, to a cut copy",
         [&] {
             put(documents / "cut.mp3", "shipped");
             fs::create_directories(target());
             ASSERT_EQ(::symlink((documents / "cut.mp3").c_str(), (target() / "a.mp3").c_str()), 0);
         },
         1, {{"a.mp3", "shipped"}, {kSound, std::string(70000, 'k')}},
         {{"letter.txt", "the user's letter"}, {"cut.mp3", "shipped"}}, {}},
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

// On a real vfat, which renames nothing without replacing, a fill into a new sound folder and
// into one that lacks some files brings them back, each staged copy taking its name over a claim.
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

// On vfat, which makes no second name nor renames without replacing, a fill killed at any
// step (a crash, a power cut, a stick pulled) leaves no copy that the next fill takes as
// filled: the next fill leaves every sound whole, into a new sound folder and an existing one.
TEST(FolderFillOnVfat, AFillKilledAtAnyStepIsCompletedByTheNext) {
    testutil::TempFolder shipped;
    testutil::FatFileSystem fat;
    if (!fat.mounted()) GTEST_SKIP() << "no vfat to mount (mkfs.vfat, fusefat, /dev/fuse)";
    const std::map<std::string, std::string> all{{"a.mp3", std::string(300000, 'a')},
                                                 {"b.mp3", std::string(90000, 'b')}};
    for (const auto& [name, bytes] : all) put(fs::path(shipped.path()) / name, bytes);
    const fs::path sounds = fs::path(fat.path()) / "mp3cf";
    const auto fill = [&] { return fillFolder(shipped.path(), sounds.string(), "*.mp3"); };
    const fs::path staging = sounds.string() + std::string(kFillStagingSuffix);
    const struct {
        const char* name;
        bool folderThere, stagingRefused;
    } kRoads[] = {
        {"a first fill", false, false},
        {"into an existing sound folder", true, false},
        // A folder left inside keeps the staging folder from being cleared: each copy is then
        // written beside its name in the sound folder.
        {"the staging folder refused", true, true},
    };
    for (const auto& road : kRoads) {
        SCOPED_TRACE(road.name);
        int killed = 0;
        for (int stop = 1;; ++stop) {
            SCOPED_TRACE("killed at stop " + std::to_string(stop));
            fs::remove_all(sounds);
            fs::remove_all(staging);
            if (road.folderThere) fs::create_directory(sounds);
            if (road.stagingRefused) fs::create_directories(staging / "inner");
            const sxtest::KillOutcome outcome = sxtest::runAndKillAt([&] { return fill() == 2; }, stop);
            ASSERT_NE(outcome, sxtest::KillOutcome::Failed);
            if (outcome == sxtest::KillOutcome::Finished) break;
            ++killed;
            fill();
            ASSERT_EQ(filesOf(sounds), all);
            ASSERT_EQ(fill(), 0) << "a later fill found something to do";
            ASSERT_EQ(fs::exists(staging), road.stagingRefused);
        }
        EXPECT_GT(killed, 10) << "the fill was killed at too few steps to tell";
    }
}

// A sound of 40 MB on a 96 MB stick: written once, whatever the sound folder held, and no
// room is lost by a fill (a renamed folder's lost contents stay taken on vfat through FUSE).
TEST(FolderFillOnVfat, ABigSoundFillsAStickWithRoomForIt) {
    testutil::TempFolder shipped;
    testutil::FatFileSystem fat(96 * 1024);
    if (!fat.mounted()) GTEST_SKIP() << "no vfat to mount (mkfs.vfat, fusefat, /dev/fuse)";
    const std::string big(40 << 20, 'S');
    put(fs::path(shipped.path()) / "big.mp3", big);
    const fs::path sounds = fs::path(fat.path()) / "mp3cf";
    const auto freeBytes = [&] { return fs::space(fat.path()).available; };
    const std::uintmax_t freeAtFirst = freeBytes();
    for (const char* when : {"a first fill", "the sound removed, then a fill", "again"}) {
        SCOPED_TRACE(when);
        ASSERT_EQ(fillFolder(shipped.path(), sounds.string(), "*.mp3"), 1) << std::strerror(lastFileError());
        EXPECT_EQ(fs::file_size(sounds / "big.mp3"), big.size());
        EXPECT_EQ(contents(sounds / "big.mp3"), big);
        EXPECT_FALSE(fs::exists(sounds.string() + std::string(kFillStagingSuffix)));
        fs::remove(sounds / "big.mp3");
        EXPECT_GE(freeBytes() + (1 << 20), freeAtFirst) << "room lost to the fill";
    }
}

// Another user who can write the data folder renames the sound folder away as soon as it appears
// and puts their link to the user's private folder in its place, over and over, while fills run:
// with the staging folder refused (their folder at its name), and with it made and renamed.
// Nothing ever lands in the private folder.
TEST_F(FolderFillTest, ASoundFolderSwappedForAnotherUsersLinkGetsNothingThrough) {
    if (::geteuid() != 0) GTEST_SKIP() << "another user is played by the super-user only";
    constexpr uid_t kOtherUser = 65534;
    const fs::path data = fs::path(dir.path()) / "data";
    const fs::path privateFolder = fs::path(dir.path()) / "private";
    put(privateFolder / "letter.txt", "the user's letter");
    ASSERT_EQ(::chmod(privateFolder.c_str(), 0700), 0);
    for (const bool stagingRefused : {true, false}) {
        SCOPED_TRACE(stagingRefused ? "the staging folder refused" : "the staging folder made");
        fs::remove_all(data);
        fs::create_directories(data);
        ASSERT_EQ(::chmod(data.c_str(), 0777), 0);
        if (stagingRefused) {
            fs::create_directories(staging());
            ASSERT_EQ(::chown(staging().c_str(), kOtherUser, kOtherUser), 0);
        }
        // The other user: their link made at a name of their own, then put in place in one rename,
        // so that it is theirs from the moment it stands at the sound folder's name.
        std::atomic<bool> stop{false};
        std::atomic<int> swaps{0};
        std::thread other([&] {
            const fs::path link = data / "their-link";
            for (int n = 0; !stop; ++n) {
                struct stat st {};
                if (::lstat(target().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid == kOtherUser) continue;
                if (::rename(target().c_str(), (data / ("away-" + std::to_string(n))).c_str()) != 0) continue;
                ::unlink(link.c_str());
                if (::symlink(privateFolder.c_str(), link.c_str()) != 0 ||
                    ::lchown(link.c_str(), kOtherUser, kOtherUser) != 0)
                    continue;
                if (::renameat2(AT_FDCWD, link.c_str(), AT_FDCWD, target().c_str(), RENAME_NOREPLACE) == 0) ++swaps;
            }
        });
        int caught = 0;
        for (int i = 0; i < 300; ++i) {
            // Whatever stands at the name from the last round goes (their link, or the folder
            // filled), so that each fill makes the folder anew.
            std::error_code ignored;
            fs::remove_all(target(), ignored);
            if (fill() < 2 && lastFileError() == EACCES) ++caught;
        }
        stop = true;
        other.join();
        EXPECT_GT(swaps.load(), 0) << "the swap never came while the fills ran";
        RecordProperty(stagingRefused ? "fillsCaughtWithStagingRefused" : "fillsCaughtWithStaging", caught);
        EXPECT_EQ(filesOf(privateFolder), (std::map<std::string, std::string>{{"letter.txt", "the user's letter"}}));
    }
}

}  // namespace
}  // namespace platform
