// A first start in a data folder every user may write (no sticky bit), where another user
// planted a link at the sound folder "mp3cf" while no board ran, aimed at a folder of the
// board's user: the built program on a private X server with openbox copies none of its
// sounds through the link, says so in the start's box, and leaves link and folder as they
// were. Screenshots go to artifacts/ (program_shared_folder_*.png).
#include "program_desktop.h"

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <set>

namespace sonivex {
namespace {

using namespace launchtest;

const std::string kBoxTitle = reinterpret_cast<const char*>(u8"提示");
constexpr uid_t kOtherUser = 65534;

std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

class ProgramSharedFolderTest : public ProgramDesktop {
protected:
    // The program's box once it shows, answered with Enter once it has the keyboard.
    bool answerBox(const std::string& step) {
        ::Window box = 0;
        if (!sxtest::waitFor([&] { return viewable(box = x11test::windowTitled(dpy_, kBoxTitle)); }, 15000)) {
            sxtest::saveScreenshot(dpy_, "program_shared_folder_" + step + "_missing");
            return false;
        }
        sxtest::waitFor([&] { return focusWithin(box); }, 5000);
        sxtest::saveScreenshot(dpy_, "program_shared_folder_" + step);
        pressKey(XK_Return);
        return sxtest::waitFor([&] { return !viewable(box); }, 5000);
    }
};

TEST_F(ProgramSharedFolderTest, AFirstStartWritesNoSoundThroughAnotherUsersLinkAtTheSoundFolder) {
    if (::geteuid() != 0) GTEST_SKIP() << "only the super-user gives a link to another user";
    fs::create_directories(dataFolder());
    fs::permissions(dataFolder(), fs::perms::all, fs::perm_options::replace);
    const fs::path documents = root_ / "home" / "Documents";
    fs::create_directories(documents);
    std::ofstream(documents / "letter.txt") << "the user's letter\n";
    const fs::path sounds = dataFolder() / "mp3cf";
    fs::create_directory_symlink(documents, sounds);
    ASSERT_EQ(::lchown(sounds.c_str(), kOtherUser, kOtherUser), 0);

    startProgram();
    ASSERT_TRUE(waitForMainWindow()) << "the main window did not show; " << desktopState();
    ASSERT_TRUE(answerBox("start")) << "the start did not tell the refused copy; " << desktopState();
    EXPECT_EQ(namesIn(documents), std::set<std::string>{"letter.txt"}) << "written through another user's link";

    EXPECT_EQ(runTool({"wmctrl", "-c", "SonivexV6.0"}), 0);
    const int status = waitForExit(30000);
    ASSERT_NE(status, -1) << "the program did not end; " << desktopState();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    EXPECT_EQ(namesIn(documents), std::set<std::string>{"letter.txt"}) << "written through another user's link";
    struct stat st {};
    ASSERT_EQ(::lstat(sounds.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced";
    EXPECT_EQ(st.st_uid, kOtherUser);
    EXPECT_FALSE(fs::exists(fs::symlink_status(dataFolder() / "mp3cf.filling"))) << "a staging folder was left";
}

}  // namespace
}  // namespace sonivex
