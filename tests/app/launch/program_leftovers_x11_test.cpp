// The built program's start clears what a cut-off save, download or tag left, and nothing
// else: copies a user made by hand beside the program's files ("datlieb1.dll.backup") and
// beside the downloaded sounds stay, while temporary files of the program's own form go,
// in the data folder and in the download folder its settings name.
#include <fstream>
#include <set>

#include "program_desktop.h"

namespace sonivex {
namespace {

using namespace launchtest;

std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

void plant(const fs::path& folder, const std::set<std::string>& names) {
    for (const std::string& name : names) std::ofstream(folder / name) << std::string(4096, 'u');
}

class ProgramLeftoversTest : public ProgramDesktop {};

TEST_F(ProgramLeftoversTest, AStartKeepsTheUsersCopiesAndRemovesOnlyTheProgramsTemporaries) {
    const fs::path data = dataFolder(), music = root_ / "music";
    fs::create_directories(data);
    fs::create_directories(music);
    std::ofstream(data / "qvdat.dll") << "[yinxiao]\r\nmulu=" << music.string() << "\\\r\n";
    const std::set<std::string> dataCopies{"datlieb1.dll.backup", "qvdat.dll.before", "qvdat.dll.201224"};
    // A transfer cut off in its middle ("drum.MP3.tmp" and its note) stays for its resume.
    const std::set<std::string> musicKept{"drum.MP3.backup", "drum.MP3.201224", "drum.MP3.tmp", "drum.MP3.tmp.src"};
    plant(data, dataCopies);
    plant(data, {".qvdat.dll.sxtmp-sQmuNF", ".datlieb1.dll.sxtmp-F7PZ6V"});
    plant(music, musicKept);
    plant(music, {".drum.MP3.sxtmp-a1B2c3", ".drum.MP3.tmp.sxtmp-Zz9Yy8"});

    startProgram();
    ASSERT_NE(waitForMainWindow(), 0u) << "the main window did not show";
    const std::set<std::string> inData = namesIn(data);
    for (const std::string& name : dataCopies) EXPECT_TRUE(inData.contains(name)) << name;
    for (const char* name : {".qvdat.dll.sxtmp-sQmuNF", ".datlieb1.dll.sxtmp-F7PZ6V"})
        EXPECT_FALSE(inData.contains(name)) << name;
    EXPECT_EQ(namesIn(music), musicKept);
}

// Started by the update's helper (which waits with the old program kept), the program leaves
// the helper's mark beside itself once its window shows; started by a user, it leaves none.
TEST_F(ProgramLeftoversTest, TheProgramMarksItsShownWindowOnlyForAWaitingUpdateHelper) {
    // The program in a folder of its own: the start of any other test's program beside the
    // built one removes a mark there.
    fs::create_directories(root_ / "bin");
    programPath_ = (root_ / "bin" / "sonivex").string();
    std::error_code linked;
    fs::create_hard_link(SX_PROGRAM_PATH, programPath_, linked);
    if (linked) fs::copy_file(SX_PROGRAM_PATH, programPath_);
    const fs::path mark = programPath_ + ".update-shown";
    startProgram();
    ASSERT_NE(waitForMainWindow(), 0u) << "the main window did not show";
    ::kill(pid_, SIGTERM);
    ASSERT_NE(waitForExit(20000), -1) << "the program did not end";
    EXPECT_FALSE(fs::exists(mark)) << "no helper waits for a user's start";

    programEnvironment_ = {{"SONIVEX_UPDATE_WAITS", "1"}};
    startProgram();
    ASSERT_NE(waitForMainWindow(), 0u) << "the main window did not show";
    EXPECT_TRUE(sxtest::waitFor([&] { return fs::exists(mark); }, 10000)) << "no mark for the waiting helper";
    fs::remove(mark);
}

}  // namespace
}  // namespace sonivex
