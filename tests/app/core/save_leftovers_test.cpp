// What a cut-off save, download or update left goes at the next start, and only that: files
// of the program's own temporary form, as regular files, in the run directory and the
// download folder, and the update's own names beside the executable. A user's copies
// ("datlieb1.dll.backup") stay, whatever they look like.
#include "app/core/SaveLeftovers.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "app/core/SelfUpdate.h"
#include "platform/kernel/files.h"
#include "platform/kernel/temp_folder.h"
#include "support/EnvVar.h"

namespace sonivex {
namespace {

namespace fs = std::filesystem;

std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

void plant(const std::string& folder, std::initializer_list<const char*> names, const char* bytes) {
    for (const char* name : names) std::ofstream(folder + "/" + name) << bytes;
}

// Copies a user makes by hand and names a person types: the old rule took the first five
// for temporaries and deleted them.
constexpr std::initializer_list<const char*> kUsersCopies = {
    "datlieb1.dll.backup", "qvdat.dll.before", "qvdat.dll.201224", "qvdat.dll.sQmuNF", "5update.bat.000000",
    "qvdat.dll.tmp",       "KORVEL5.exe.tmp",  "qvdat.dll",        "datlieb1.dll",
};
// Near misses of the program's form: a random part too short or too long or not of letters
// and digits, no leading dot, another mark, no name.
constexpr std::initializer_list<const char*> kLookAlikes = {
    ".qvdat.dll.sxtmp-12345", ".qvdat.dll.sxtmp-1234567", ".qvdat.dll.sxtmp-12-456", "qvdat.dll.sxtmp-123456",
    ".qvdat.dll.sxtmp_123456", ".qvdat.dll.tmp-123456",   "..sxtmp-123456",          ".sxtmp-123456",
};

TEST(SaveLeftovers, OnlyTheProgramsOwnTemporariesGoFromTheRunAndDownloadFolders) {
    const struct {
        const char* name;
        const char* storedFolder;  // "" for none; "@" for the download folder of the case
    } cases[] = {{"a download folder of the user's choice", "@"}, {"no folder stored: mp3cf", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testutil::TempFolder run, chosen, bin;
        const std::string downloads = c.storedFolder[0] == '@' ? chosen.path() : run / "mp3cf";
        fs::create_directories(downloads);
        // As the settings page stores it: backslashes, one at the end.
        std::string stored = c.storedFolder[0] == '@' ? downloads + "\\" : "";
        for (char& ch : stored) ch = ch == '/' ? '\\' : ch;
        plant(run.path(), kUsersCopies, "keep");
        std::ofstream(run / "qvdat.dll") << "[yinxiao]\r\nmulu=" << stored << "\r\n";
        plant(run.path(), kLookAlikes, "keep");
        plant(run.path(), {".qvdat.dll.sxtmp-sQmuNF", ".datlieb1.dll.sxtmp-F7PZ6V", ".notes.txt.sxtmp-000000"}, "half");
        plant(downloads, {"drum.MP3.backup", "drum.MP3.201224", "drum.MP3.tmp", "drum.MP3.tmp.src"}, "keep");
        plant(downloads, {".drum.MP3.sxtmp-a1B2c3", ".drum.MP3.tmp.sxtmp-Zz9Yy8"}, "half");
        // Of the form but no regular file: a link (and what it leads to) and a folder stay.
        std::ofstream(run / "target.txt") << "keep";
        fs::create_symlink(run / "target.txt", run / ".datlieb2.dll.sxtmp-LINKED");
        fs::create_directory(run / ".qvdat.dll.sxtmp-FOLDER");
        plant(bin.path(), {"sonivex", "sonivex.backup", "sonivex.update-new", "sonivex.update-old"}, "program");
        plant(bin.path(), {"sonivex.update-shown", ".sonivex.update-new.sxtmp-Ab12Cd", ".sonivex.sxtmp-Ab12Cd"}, "x");

        EXPECT_EQ(removeSaveLeftovers(run.path(), bin / "sonivex"), 3 + 2 + 4);

        std::set<std::string> expected(kUsersCopies.begin(), kUsersCopies.end());
        expected.insert(kLookAlikes.begin(), kLookAlikes.end());
        expected.insert({"target.txt", ".datlieb2.dll.sxtmp-LINKED", ".qvdat.dll.sxtmp-FOLDER"});
        if (c.storedFolder[0] != '@') expected.insert("mp3cf");
        EXPECT_EQ(namesIn(run.path()), expected);
        EXPECT_EQ(namesIn(downloads),
                  (std::set<std::string>{"drum.MP3.backup", "drum.MP3.201224", "drum.MP3.tmp", "drum.MP3.tmp.src"}))
            << "a transfer cut off in its middle stays for its resume";
        EXPECT_EQ(namesIn(bin.path()), (std::set<std::string>{"sonivex", "sonivex.backup", ".sonivex.sxtmp-Ab12Cd"}));
        EXPECT_EQ(removeSaveLeftovers(run.path(), bin / "sonivex"), 0) << "nothing left to remove";
    }
}

// The new program started by the update's helper finds the old one kept beside it: the
// helper's way back should this start fail, so it stays.
TEST(SaveLeftovers, TheKeptProgramStaysWhileTheUpdatesHelperWaitsForTheStart) {
    testutil::TempFolder run, bin;
    plant(bin.path(), {"sonivex", "sonivex.update-old"}, "program");
    {
        testutil::EnvVar waits(kUpdateWaitsVariable, "1");
        removeSaveLeftovers(run.path(), bin / "sonivex");
        EXPECT_EQ(namesIn(bin.path()), (std::set<std::string>{"sonivex", "sonivex.update-old"}));
    }
    removeSaveLeftovers(run.path(), bin / "sonivex");
    EXPECT_EQ(namesIn(bin.path()), std::set<std::string>{"sonivex"});
}

// A replacement that never commits leaves nothing; while it writes, its temporary file has
// the program's form; one that commits leaves only the file.
TEST(SaveLeftovers, AnUnfinishedReplacementTakesItsTemporaryFileWithIt) {
    testutil::TempFolder folder;
    const std::string path = folder / "qvdat.dll";
    ASSERT_TRUE(platform::writeWholeFile(path, "old"));
    {
        std::optional<platform::FileReplacement> file = platform::FileReplacement::begin(path);
        ASSERT_TRUE(file);
        ASSERT_TRUE(file->write("new, but never committed"));
        std::set<std::string> names = namesIn(folder.path());
        ASSERT_EQ(names.size(), 2u) << "the temporary file beside it";
        names.erase("qvdat.dll");
        EXPECT_TRUE(platform::isTemporaryName(*names.begin(), "qvdat.dll")) << *names.begin();
        EXPECT_FALSE(platform::isTemporaryName(*names.begin(), "qvdat.dl")) << *names.begin();
    }
    EXPECT_EQ(platform::readWholeFile(path), "old");
    EXPECT_EQ(namesIn(folder.path()), (std::set<std::string>{"qvdat.dll"}));
    std::optional<platform::FileReplacement> file = platform::FileReplacement::begin(path);
    ASSERT_TRUE(file && file->write("new") && file->commit());
    EXPECT_EQ(platform::readWholeFile(path), "new");
    EXPECT_EQ(namesIn(folder.path()), (std::set<std::string>{"qvdat.dll"}));
}

}  // namespace
}  // namespace sonivex
