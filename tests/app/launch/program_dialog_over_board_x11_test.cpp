// The board's dialogs (other programs' windows: zenity's) over the board, through the built
// program on a private X server. The file dialog of "添加音效" over a board that stays on
// top, under the managers of the common desktops: zenity's file chooser ignores the window it
// is told to attach to, so without the program's own doing it opened in the normal layer,
// behind the board, where the user could not reach it. It shows above the board, marked as
// the board's own dialog (WM_TRANSIENT_FOR), so that the window manager keeps it over the
// board; and another program's window still comes over both, also where the board was held
// (as a loaded machine holds it) until the dialog's window had shown. And each dialog the
// board opens, brought forward with the board, under the managers of the common desktops and
// i3. Screenshots go to artifacts/ (program_dialog_over_board_<manager>_*.png).
#include <sys/stat.h>

#include <csignal>

#include "program_board_dialogs.h"
#include "support/ProcessTable.h"

namespace sonivex {
namespace {

using namespace launchtest;

// The add-sound file dialog's title as the desktop has it (UTF-8).
const std::string kDialogTitle = reinterpret_cast<const char*>(u8"请选择音效文件-支持多选和单选");

class ProgramDialogOverBoardTest : public UnderWindowManager<BoardDialogsDesktop> {
protected:
    void shot(const std::string& step) {
        sxtest::saveScreenshot(dpy_, std::string("program_dialog_over_board_") + windowManager_.name + "_" + step);
    }
    // Whether the top-level of `upper` is stacked above the top-level of `lower` (the root's
    // children come bottom first).
    bool stackedAbove(::Window upper, ::Window lower) {
        const ::Window up = topLevelOf(upper), low = topLevelOf(lower);
        ::Window rootReturn = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!up || !low || !XQueryTree(dpy_, DefaultRootWindow(dpy_), &rootReturn, &parent, &children, &count))
            return false;
        int upAt = -1, lowAt = -1;
        for (unsigned i = 0; i < count; ++i) {
            if (children[i] == up) upAt = static_cast<int>(i);
            if (children[i] == low) lowAt = static_cast<int>(i);
        }
        if (children) XFree(children);
        return upAt > lowAt && lowAt >= 0;
    }
    // The window manager asked to activate the window, as a task bar asks it.
    void activateFromTaskBar(::Window xw) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = xw;
        e.xclient.message_type = XInternAtom(dpy_, "_NET_ACTIVE_WINDOW", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = 2;  // from a pager
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(dpy_, DefaultRootWindow(dpy_), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
        XFlush(dpy_);
    }
    // The add-sound file dialog, opened from the board's own menu (its first item); 0 when it
    // did not show.
    ::Window openAddSoundDialog(::Window main, const Box& at) {
        chooseSoundListItem(main, at, 1);
        return HasFatalFailure() ? 0 : dialogTitled(kDialogTitle);
    }
    ::Window transientFor(::Window xw) {
        ::Window owner = 0;
        return XGetTransientForHint(dpy_, xw, &owner) ? owner : 0;
    }

};

TEST_P(ProgramDialogOverBoardTest, TheAddSoundFileDialogShowsAboveTheBoardKeptOnTop) {
    if (!sxtest::installed("zenity")) GTEST_SKIP() << "zenity is not installed";
    ASSERT_NO_FATAL_FAILURE(alwaysOnTopBoard());
    stopAtEachDialog();
    ::Window main = 0;
    Box at;
    ASSERT_NO_FATAL_FAILURE(startOnPage(kLocalPage, main, at));
    ASSERT_TRUE(sxtest::waitFor([&] {
        const auto states = atomNames(main, "_NET_WM_STATE");
        return std::find(states.begin(), states.end(), "_NET_WM_STATE_ABOVE") != states.end();
    }, 10000)) << "the board is not kept on top; " << desktopState();

    // The board stops as it begins to wait for the dialog, and runs on once the dialog's window
    // shows: it marks the window from what the manager listed meanwhile.
    chooseSoundListItem(main, at, 1);
    ASSERT_TRUE(sxtest::waitFor([&] { return sxtest::processStopped(pid_); }, 20000))
        << "the board did not stop at its dialog; " << programState();
    const ::Window dialog = dialogTitled(kDialogTitle);
    ASSERT_EQ(::kill(pid_, SIGCONT), 0);
    ASSERT_TRUE(dialog) << "the file dialog did not show; " << desktopState();

    const bool above = sxtest::waitFor([&] { return viewable(dialog) && stackedAbove(dialog, main); }, 10000);
    shot("dialog_shown");
    EXPECT_TRUE(above) << "the file dialog is behind the board; " << desktopState();
    EXPECT_TRUE(sxtest::waitFor([&] { return transientFor(dialog) == main; }, 10000))
        << "the file dialog is not marked as the board's: " << transientFor(dialog);

    // Another program's window opens over the board; the user then brings the board forward
    // from the task bar (as a pager asks the window manager), over that window, and the
    // board's dialog comes with it, over the board.
    const Box board = onScreen(main);
    OtherProgram other(desk_.display());
    const ::Window otherWindow = other.open({board.left + 40, board.top + 40, board.left + 240, board.top + 140});
    ASSERT_TRUE(sxtest::waitFor([&] { return viewable(otherWindow) && stackedAbove(otherWindow, main); }, 10000))
        << "the other program's window did not come over the board; " << desktopState();
    activateFromTaskBar(main);
    ASSERT_TRUE(sxtest::waitFor([&] { return stackedAbove(main, otherWindow); }, 10000))
        << "the board did not come forward; " << desktopState();
    // The manager raises the board and its dialog in steps of its own: looked at until the
    // dialog is over the board (a board that went over its dialog stays there).
    const bool dialogOver = sxtest::waitFor([&] { return stackedAbove(dialog, main); }, 10000);
    shot("board_brought_forward");
    EXPECT_TRUE(dialogOver) << "the board went over its file dialog; " << desktopState();

}

// i3 keeps a floating window, as the board is, over every tiled one: no other program's
// window comes over it there.
INSTANTIATE_TEST_SUITE_P(WindowManagers, ProgramDialogOverBoardTest, ::testing::ValuesIn(sxtest::desktops::common()),
                         [](const auto& info) { return std::string(info.param.name); });

// The board brought forward by the window manager (as a task bar or the manager's own key
// does: xdotool windowactivate) while one of its dialogs is up, each opened as a user opens
// it: the board, disabled meanwhile, hands the focus on to the dialog, which stays over it
// and takes the keys. i3 raises the floating window it focuses whatever WM_TRANSIENT_FOR
// says, and so covered the dialog with the board.
class ProgramBoardForwardWithDialogTest : public ProgramDialogOverBoardTest {
protected:
    // The dialog over the board, as the window manager stacks them and at its centre, with
    // the keyboard, in three looks 200 ms apart within 10 s: the manager done with the
    // activation and what the program asked after it.
    bool dialogStaysInFront(::Window main, ::Window dialog) {
        const auto inFront = [&] {
            const Box shown = onScreen(dialog);
            return stackedAbove(dialog, main) && focusWithin(dialog) &&
                   topLevelAt((shown.left + shown.right) / 2, (shown.top + shown.bottom) / 2) == topLevelOf(dialog);
        };
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (int same = 0; std::chrono::steady_clock::now() < until; pause(200))
            if ((same = inFront() ? same + 1 : 0) >= 3) return true;
        return false;
    }

};

TEST_P(ProgramBoardForwardWithDialogTest, EachDialogStaysOverTheBoardBroughtForward) {
    if (!sxtest::installed("zenity")) GTEST_SKIP() << "zenity is not installed";
    ASSERT_NO_FATAL_FAILURE(alwaysOnTopBoard(false));
    ::Window main = 0;
    Box at;
    ASSERT_NO_FATAL_FAILURE(startOnPage(kLocalPage, main, at));
    for (const BoardDialog& row : boardDialogs()) {
        SCOPED_TRACE(row.name);
        ::Window dialog = 0;
        ASSERT_NO_FATAL_FAILURE(dialog = openBoardDialog(row, main, at));
        ASSERT_TRUE(dialog) << "the dialog did not show; " << desktopState();
        const bool shown = dialogStaysInFront(main, dialog);
        shot(std::string(row.name) + "_shown");
        EXPECT_TRUE(shown) << "the dialog is not in front as it shows; " << desktopState();

        runTool({"xdotool", "windowactivate", std::to_string(main)});
        const bool inFront = dialogStaysInFront(main, dialog);
        shot(std::string(row.name) + "_board_forward");
        EXPECT_TRUE(inFront) << "the board brought forward covers its dialog; " << desktopState();

        // Cancelled from the keyboard (given the keys first where the board kept them, so
        // that the next dialog is still tried); the board takes the keys again once it is gone.
        if (!focusWithin(dialog)) runTool({"xdotool", "windowactivate", std::to_string(dialog)});
        ASSERT_TRUE(sxtest::waitFor([&] { return focusWithin(dialog); }, 10000)) << desktopState();
        pressKey(XK_Escape);
        ASSERT_TRUE(sxtest::waitFor([&] { return !viewable(dialog) && focusWithin(main); }, 15000))
            << "the dialog did not go or the board did not take the keys back; " << desktopState();
    }
}

// The user answers a dialog and at once right-clicks the board, which shows ready: the dialog
// gone, the board with the keys. The dialog's process may still be ending then (for most of a
// second on a loaded machine), and the board takes its clicks only once its answer is in: the
// click waits for it instead of being lost. zenity here is a stand-in on the board's path that
// runs the real one, its output held open after it ends by a process that ends when the test
// lets it: the board learns of the answer only then.
class ProgramClickAfterDialogTest : public ProgramDialogOverBoardTest {
protected:
    // The stand-in for zenity; `gate` is the FIFO its holder waits on.
    void zenityEndingLate(const fs::path& gate) {
        const fs::path bin = root_ / "bin";
        fs::create_directories(bin);
        const char* path = std::getenv("PATH");
        const std::string systemPath = path ? path : "/usr/bin:/bin";
        ASSERT_EQ(::mkfifo(gate.c_str(), 0600), 0);
        std::ofstream(bin / "zenity") << "#!/bin/sh\n(read line < '" << gate.string() << "') &\nPATH='" << systemPath
                                      << "' exec zenity \"$@\"\n";
        fs::permissions(bin / "zenity", fs::perms::owner_all);
        programEnvironment_.emplace_back("PATH", bin.string() + ":" + systemPath);
    }
    // Lets the holder end; false when it was not waiting (opening the FIFO for writing
    // succeeds only while it is open for reading).
    static bool letGo(const fs::path& gate) {
        const int writer = ::open(gate.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer < 0) return false;
        const bool written = ::write(writer, "\n", 1) == 1;
        ::close(writer);
        return written;
    }
};

TEST_P(ProgramClickAfterDialogTest, ARightClickAsTheDialogGoesOpensTheMenu) {
    if (!sxtest::installed("zenity")) GTEST_SKIP() << "zenity is not installed";
    const fs::path gate = root_ / "zenity-gate";
    ASSERT_NO_FATAL_FAILURE(zenityEndingLate(gate));
    ASSERT_NO_FATAL_FAILURE(alwaysOnTopBoard(false));
    ::Window main = 0;
    Box at;
    ASSERT_NO_FATAL_FAILURE(startOnPage(kLocalPage, main, at));
    const ::Window dialog = openAddSoundDialog(main, at);
    ASSERT_TRUE(dialog) << "the file dialog did not show; " << desktopState();
    ASSERT_TRUE(sxtest::waitFor([&] { return focusWithin(dialog); }, 10000)) << desktopState();
    pressKey(XK_Escape);
    ASSERT_TRUE(sxtest::waitFor([&] { return !viewable(dialog) && focusWithin(main); }, 15000))
        << "the dialog did not go or the board did not take the keys back; " << desktopState();

    const std::vector<::Window> before = x11test::shownTopLevels(dpy_);
    ASSERT_TRUE(clickOn(main, at.left + 400, at.top + 380, 3)) << desktopState();
    ASSERT_TRUE(letGo(gate)) << "the dialog's output was not held open";
    const ::Window menu = menuAmong(before, kSoundListMenuItems * kMenuItemHeight);
    shot("right_click_as_the_dialog_goes");
    EXPECT_TRUE(menu) << "no menu under the right click; " << desktopState();
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, ProgramClickAfterDialogTest,
                         ::testing::Values(sxtest::desktops::openbox(), sxtest::desktops::i3()),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(WindowManagers, ProgramBoardForwardWithDialogTest,
                         ::testing::ValuesIn(sxtest::desktops::all()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sonivex
