// A start in a data folder every user may write (no sticky bit), where another user planted
// a link at one of the board's files while no board ran, aimed at a private file of the
// board's user that reads like that file: the built program on a private X server with
// openbox reads nothing through the link (no open of the file it leads to reaches the
// kernel), copies nothing of it beside the board, says so in the start's box, and leaves link
// and file as they were, also at its exit. One row a file: the category list, the result list
// and the settings file. Screenshots go to artifacts/ (program_planted_link_*.png).
#include "program_planted_link.h"

#include <sys/stat.h>

#include <fstream>

namespace sonivex {
namespace {

using namespace launchtest;

struct PlantedAt {
    const char* name;   // the row's name
    const char* file;   // the board's file the link stands at
    const char* notes;  // the private file's text, shaped like that file
};

constexpr PlantedAt kPlantedAt[] = {
    {"CategoryList", "datlieb1.dll", "{my notes\r\nbank pin←→/home/me/pin.mp3\r\n}\r\n"},
    {"ResultList", "datlieb2.dll", "bank pin←→/home/me/pin.mp3←→1\r\n"},
    {"SettingsFile", "qvdat.dll", "[shifou]\r\nshouci=2016\r\n[yinxiao]\r\nmulu=/home/me/bank pin/\r\n"},
};

class ProgramPlantedLinkTest : public PlantedLinkDesktop, public ::testing::WithParamInterface<PlantedAt> {};

TEST_P(ProgramPlantedLinkTest, AStartReadsNothingThroughAnotherUsersLinkAtTheBoardsFile) {
    if (::geteuid() != 0) GTEST_SKIP() << "only the super-user gives a link to another user";
    const PlantedAt& row = GetParam();
    const std::string step = std::string("program_planted_link_") + row.name;
    shareDataFolder();
    // A later start: the first run's board would be written, and refused, at once.
    if (std::string(row.file) != "qvdat.dll")
        std::ofstream(dataFolder() / "qvdat.dll", std::ios::binary) << "[shifou]\r\nshouci=2016\r\n";
    const fs::path notes = privateFile("notes.txt", row.notes);
    const fs::path planted = dataFolder() / row.file;
    ASSERT_TRUE(plantLink(notes, planted));
    OpenWatch watch(notes);
    ASSERT_TRUE(watch.watching());
    programErrors_ = root_ / "errors.txt";

    startProgram();
    ASSERT_TRUE(waitForMainWindow()) << "the main window did not show; " << desktopState();
    EXPECT_GE(answerBoxes(step + "_start"), 1) << "the start did not tell the link; " << desktopState();
    EXPECT_FALSE(watch.opened()) << "the start read through another user's link";

    EXPECT_EQ(runTool({"wmctrl", "-c", "SonivexV6.0"}), 0);
    answerBoxes(step + "_exit");
    const int status = waitForExit(30000);
    ASSERT_NE(status, -1) << "the program did not end; " << desktopState();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(watch.opened()) << "the exit read through another user's link";

    EXPECT_EQ(fileText(notes), row.notes) << "written through another user's link";
    struct stat st {};
    ASSERT_EQ(::lstat(planted.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced";
    EXPECT_EQ(st.st_uid, kOtherUser);
    for (const auto& entry : fs::recursive_directory_iterator(dataFolder())) {
        if (entry.is_symlink() || !entry.is_regular_file()) continue;
        EXPECT_EQ(fileText(entry.path()).find("bank pin"), std::string::npos) << "copied as " << entry.path();
    }
    EXPECT_FALSE(fs::exists(fs::symlink_status(dataFolder() / (std::string(row.file) + ".bak"))));
    EXPECT_EQ(fileText(programErrors_).find("bank pin"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Files, ProgramPlantedLinkTest, ::testing::ValuesIn(kPlantedAt),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sonivex
