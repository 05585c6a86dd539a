// What a cut-off save left beside the program's files goes at the next start, and only
// that: names of the temporary pattern of the program's own files, as regular files.
#include "app/core/SaveLeftovers.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "platform/kernel/files.h"
#include "platform/kernel/temp_folder.h"

namespace sonivex {
namespace {

namespace fs = std::filesystem;

std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

TEST(SaveLeftovers, OnlyTheProgramsOwnTemporariesGo) {
    testutil::TempFolder run, bin;
    const std::string leftovers[] = {
        "qvdat.dll.sQmuNF", "datlieb1.dll.F7PZ6V", "datlieb2.dll.a1B2c3", "datlieb1.dll.bak.zzzzzz",
        "5update.bat.000000",
    };
    const std::string kept[] = {
        "qvdat.dll",          "datlieb1.dll",        "qvdat.dll.sQmuN",    "qvdat.dll.sQmuNFx", "qvdat.dll.sQ-uNF",
        "qvdat.dll.sQmu.F",   "qvdat.dllXsQmuNF",    "other.dll.sQmuNF",   "Qvdat.dll.sQmuNF",  "datlieb3.dll.F7PZ6V",
        "qvdat.dll.tmp",      "KORVEL5.exe.tmp",     "qvdat.dll.中文ab",   ".qvdat.dll.sQmuNF",
    };
    for (const std::string& name : leftovers) std::ofstream(run / name) << "half";
    for (const std::string& name : kept) std::ofstream(run / name) << "keep";
    // Of the pattern but no regular file: a link (and what it leads to) and a folder stay.
    std::ofstream(run / "target.txt") << "keep";
    fs::create_symlink(run / "target.txt", run / "datlieb2.dll.LINKED");
    fs::create_directory(run / "qvdat.dll.FOLDER");
    std::ofstream(bin / "sonivex") << "program";
    std::ofstream(bin / "sonivex.update-new.Ab12Cd") << "half program";
    std::ofstream(bin / "sonivex.Ab12Cd") << "keep";

    EXPECT_EQ(removeSaveLeftovers(run.path(), bin / "sonivex"), 6);

    std::set<std::string> expected(std::begin(kept), std::end(kept));
    expected.insert({"target.txt", "datlieb2.dll.LINKED", "qvdat.dll.FOLDER"});
    EXPECT_EQ(namesIn(run.path()), expected);
    EXPECT_EQ(namesIn(bin.path()), (std::set<std::string>{"sonivex", "sonivex.Ab12Cd"}));
    EXPECT_EQ(removeSaveLeftovers(run.path(), bin / "sonivex"), 0) << "nothing left to remove";
}

// A replacement that never commits leaves nothing; one that does leaves only the file.
TEST(SaveLeftovers, AnUnfinishedReplacementTakesItsTemporaryFileWithIt) {
    testutil::TempFolder folder;
    const std::string path = folder / "qvdat.dll";
    ASSERT_TRUE(platform::writeWholeFile(path, "old"));
    {
        std::optional<platform::FileReplacement> file = platform::FileReplacement::begin(path);
        ASSERT_TRUE(file);
        ASSERT_TRUE(file->write("new, but never committed"));
        EXPECT_EQ(namesIn(folder.path()).size(), 2u) << "the temporary file beside it";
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
