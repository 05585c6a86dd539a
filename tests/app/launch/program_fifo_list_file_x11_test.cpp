// A list file of the board's ("datlieb1.dll", the board, or "datlieb2.dll", the last
// results) that is a FIFO at a start that is not the first: the built program on a private
// X server with openbox starts without waiting on it, says so in the start's box of the
// files it could not read, and leaves the FIFO as it is when it is closed. Screenshots go to
// artifacts/ (program_fifo_list_file_*.png).
#include "program_desktop.h"

#include <sys/stat.h>

#include <fstream>

namespace sonivex {
namespace {

using namespace launchtest;

const std::string kBoxTitle = reinterpret_cast<const char*>(u8"提示");

using ProgramFifoListFileTest = ProgramDesktop;

TEST_F(ProgramFifoListFileTest, AFifoAtAListFileIsToldAtTheStartAndLeftAsItIs) {
    for (const std::string name : {"datlieb1.dll", "datlieb2.dll"}) {
        SCOPED_TRACE(name);
        std::error_code gone;
        fs::remove_all(dataFolder(), gone);
        fs::create_directories(dataFolder());
        // The settings of a board that ran before: a first start would write its board at
        // once, and tell the FIFO as a save that failed.
        std::ofstream(dataFolder() / "qvdat.dll") << "[shifou]\r\nshouci=2016\r\n[yinxia0]\r\nfenlei=2\r\n";
        const fs::path fifo = dataFolder() / name;
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

        startProgram();
        ASSERT_TRUE(waitForMainWindow()) << "the main window did not show; " << desktopState();
        ::Window box = 0;
        ASSERT_TRUE(sxtest::waitFor([&] { return viewable(box = x11test::windowTitled(dpy_, kBoxTitle)); }, 15000))
            << "the start did not tell the FIFO; " << desktopState();
        sxtest::saveScreenshot(dpy_, "program_fifo_list_file_" + fifo.stem().string());
        ASSERT_TRUE(sxtest::waitFor([&] { return focusWithin(box); }, 5000)) << desktopState();
        pressKey(XK_Return);
        ASSERT_TRUE(sxtest::waitFor([&] { return !viewable(box); }, 5000)) << "the box did not go; " << desktopState();

        EXPECT_EQ(runTool({"wmctrl", "-c", "SonivexV6.0"}), 0);
        const int status = waitForExit(30000);
        ASSERT_NE(status, -1) << "the program did not end; " << desktopState();
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        struct stat st {};
        ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO was replaced";
    }
}

}  // namespace
}  // namespace sonivex
