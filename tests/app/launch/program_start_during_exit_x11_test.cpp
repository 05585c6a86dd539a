// A start made while the board's exit shows its box, met as a user meets it: the built program
// on a private X server, its data home a small file system that the first start fills, so
// that the exit cannot write the category file and says so in a box. The box stands longer
// than a start waits for a board that says nothing: the start, told that the board ends,
// waits on, and becomes the board once the box is answered. Screenshots go to artifacts/
// (program_start_during_exit_*.png).
#include "program_later_start.h"

#include "app/start/MainStartup.h"
#include "support/SmallFileSystem.h"

namespace sonivex {
namespace {

using namespace launchtest;

using ProgramStartDuringExit = LaterStartDesktop;

TEST_F(ProgramStartDuringExit, AStartWaitsAsLongAsTheExitsBoxStandsAndBecomesTheBoard) {
    testutil::SmallFileSystem disk(200);
    if (!disk.mounted()) GTEST_SKIP() << "no right to mount a file system";
    programEnvironment_.emplace_back("XDG_DATA_HOME", disk.path());
    startProgram();
    ASSERT_NE(waitForMainWindow(), 0u) << "the board did not show; " << desktopState();
    const ::Window copyBox = shownBox();
    ASSERT_NE(copyBox, 0u) << "the first start on a full disk said nothing; " << desktopState();
    ASSERT_TRUE(clickBoxAway(copyBox)) << desktopState();
    const pid_t board = pid_;

    // The close road: the exit cannot write the category file, and its box stands.
    ASSERT_EQ(runTool({"wmctrl", "-c", "SonivexV6.0"}), 0);
    const ::Window exitBox = shownBox();
    ASSERT_NE(exitBox, 0u) << "the exit showed no box; " << desktopState();
    programErrors_ = root_ / "later-start.err";
    startProgram();
    OtherStart later(pid_);
    pid_ = board;
    ASSERT_TRUE(sxtest::waitFor([&] { return startSaid("waiting for it to end") || !later.runs(); }, 60000) &&
                later.runs())
        << "the start did not wait for the ending board, wait status " << later.status;
    // Past the time a start waits for a board that says nothing, and more: the start has not
    // given up ("not started", then its own box), nor ended.
    const bool gaveUp =
        sxtest::waitFor([&] { return startSaid("not started") || !later.runs(); }, kHolderEndWaitMs + 10000);
    sxtest::saveScreenshot(dpy_, "program_start_during_exit_box_stands");
    EXPECT_FALSE(gaveUp) << "the start gave up while the exit's box stood, wait status " << later.status
                         << "; no board runs once the box is answered";
    ASSERT_EQ(::waitpid(board, nullptr, WNOHANG), 0) << "the board ended with its box up";

    // The box answered: the board ends, and the start takes its place.
    ASSERT_TRUE(clickBoxAway(exitBox)) << desktopState();
    const int boardStatus = waitForExit(20000);
    EXPECT_TRUE(boardStatus != -1 && WIFEXITED(boardStatus) && WEXITSTATUS(boardStatus) == 0)
        << "wait status " << boardStatus;
    ASSERT_TRUE(later.runs()) << "the start ended with the board, wait status " << later.status;
    pid_ = later.take();
    const ::Window main = waitForMainWindow();
    EXPECT_TRUE(main != 0 && sxtest::waitFor([&] { return inViewAndDrawn(main); }, 10000))
        << "the start did not show a board once the old one ended; " << desktopState();
    sxtest::saveScreenshot(dpy_, "program_start_during_exit_became_the_board");
    EXPECT_EQ(programState(), "the program runs");
}

}  // namespace
}  // namespace sonivex
