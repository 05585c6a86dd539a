#include "platform/kernel/folderfill.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "platform/kernel/files.h"
#include "platform/kernel/temp_folder.h"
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

}  // namespace
}  // namespace platform
