// The box the exit shows when it cannot write a file, met as a user meets it: the built
// program on a private X server under each window manager, its data home a small file system
// that the first start fills. The close hides the board before it saves, so the box stands
// alone on the screen with the keyboard: Return, Space and Esc answer it as its button does,
// and the program then ends. Screenshots go to artifacts/ (program_exit_box_*.png).
#include "program_desktop.h"

#include <memory>

#include "support/SmallFileSystem.h"

namespace sonivex {
namespace {

using namespace launchtest;

const std::string kBoxTitle = reinterpret_cast<const char*>(u8"提示");

// How the board is closed, and the key that answers the exit's box.
struct ExitBoxRow {
    const char* name;
    bool closeButton;  // the board's own close button, else the window manager's close
    KeySym key;
};

class ProgramExitBox : public UnderWindowManager<ProgramDesktop> {
protected:
    void TearDown() override {
        UnderWindowManager<ProgramDesktop>::TearDown();
        disk_.reset();
    }
    // A data home with less room than the built-in sounds take, for the next start.
    bool freshDisk() {
        disk_.reset();
        disk_ = std::make_unique<testutil::SmallFileSystem>(200);
        std::erase_if(programEnvironment_, [](const auto& variable) { return variable.first == "XDG_DATA_HOME"; });
        programEnvironment_.emplace_back("XDG_DATA_HOME", disk_->path());
        return disk_->mounted();
    }
    // The program's box once it shows; 0 when none came within 30 s.
    ::Window box() {
        ::Window found = 0;
        sxtest::waitFor([&] { return viewable(found = x11test::windowTitled(dpy_, kBoxTitle)); }, 30000);
        return viewable(found) ? found : 0;
    }

    std::unique_ptr<testutil::SmallFileSystem> disk_;
};

TEST_P(ProgramExitBox, TheKeysAnswerTheExitsBoxOverTheHiddenBoard) {
    const ExitBoxRow rows[] = {
        {"the manager's close, Return", false, XK_Return},
        {"the close button, Space", true, XK_space},
        {"the manager's close, Esc", false, XK_Escape},
    };
    const std::string name = std::string("program_exit_box_") + GetParam().name;
    for (const ExitBoxRow& row : rows) {
        SCOPED_TRACE(row.name);
        if (!freshDisk()) GTEST_SKIP() << "no right to mount a file system";
        startProgram();
        const ::Window main = waitForMainWindow();
        ASSERT_NE(main, 0u) << "the board did not show; " << desktopState();
        // The first start could not copy the built-in sounds: its box, answered by a click.
        const ::Window first = box();
        ASSERT_NE(first, 0u) << "the first start on a full disk said nothing; " << desktopState();
        const Box at = placed(first);
        clickAt(at.right - 50, at.bottom - 18);
        ASSERT_TRUE(sxtest::waitFor([&] { return !viewable(first); }, 10000)) << desktopState();

        if (row.closeButton) {
            const Box board = onScreen(main);
            ASSERT_TRUE(clickOn(main, board.left + kCloseX, board.top + kCloseY)) << desktopState();
        } else {
            ASSERT_EQ(runTool({"wmctrl", "-c", "SonivexV6.0"}), 0);
        }
        // The exit cannot write the category file: its box, alone with the keyboard.
        const ::Window exitBox = box();
        ASSERT_NE(exitBox, 0u) << "the exit showed no box; " << desktopState();
        EXPECT_FALSE(viewable(main)) << "the board still shows under the exit's box";
        ASSERT_TRUE(sxtest::waitFor([&] { return focusWithin(exitBox); }, 10000))
            << "the exit's box has not the keyboard; " << desktopState();
        EXPECT_TRUE(settledOnScreen(exitBox)) << "the screen does not show the exit's box; " << desktopState();
        sxtest::saveScreenshot(dpy_, name + "_shown");
        pressKey(row.key);
        const bool answered = sxtest::waitFor([&] { return !viewable(exitBox); }, 10000);
        if (!answered) sxtest::saveScreenshot(dpy_, name + "_stayed");
        EXPECT_TRUE(answered) << "the key did not answer the box; " << desktopState();
        if (!answered) clickAt(placed(exitBox).right - 50, placed(exitBox).bottom - 18);
        const int status = waitForExit(20000);
        ASSERT_NE(status, -1) << "the program did not end after its box; " << desktopState();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
        pid_ = -1;
    }
}

INSTANTIATE_TEST_SUITE_P(Desktops, ProgramExitBox,
                         ::testing::ValuesIn(sxtest::desktops::all()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sonivex
