// Saves that fail, met as a user meets them: the built program on a private X server with
// openbox, its data home a small file system of its own. A first start on a disk too small
// for the built-in sounds says so in a box; once there is room the next change writes the
// board and the settings the first start could not; a drop on a full disk is told in a box
// and kept for the next save; the exit on a full disk shows its box while the process still
// runs, and the file it could not write keeps its old bytes whole; a link another user
// planted at a list is not written through. Screenshots go to
// artifacts/ (program_failed_save_*.png).
#include "program_desktop.h"

#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

#include "app/core/SoundBoardFile.h"
#include "support/SmallFileSystem.h"
#include "platform/audio/audio_fixtures.h"
#include "support/XdndSource.h"

namespace sonivex {
namespace {

using namespace launchtest;

const std::string kBoxTitle = reinterpret_cast<const char*>(u8"提示");

class ProgramFailedSaveTest : public ProgramDesktop {
protected:
    void SetUp() override {
        ProgramDesktop::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        freshDisk();
        if (!disk_->mounted()) GTEST_SKIP() << "no right to mount a file system";
    }
    // A data home with less room than the built-in sounds take, for the next start.
    void freshDisk() {
        disk_.reset();
        disk_ = std::make_unique<testutil::SmallFileSystem>(200);
        std::erase_if(programEnvironment_, [](const auto& variable) { return variable.first == "XDG_DATA_HOME"; });
        programEnvironment_.push_back({"XDG_DATA_HOME", disk_->path()});
    }
    void TearDown() override {
        resumeManager();
        ProgramDesktop::TearDown();
        disk_.reset();
    }

    fs::path data() const { return fs::path(disk_->path()) / "sonivex"; }
    std::string fileText(const char* name) const {
        std::ifstream in(data() / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::size_t soundsIn(const fs::path& folder) const {
        std::size_t count = 0;
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(folder, ignored)) count += entry.path().extension() == ".mp3";
        return count;
    }
    fs::path soundToDrop(const std::string& name) {
        const fs::path path = root_ / "drops" / name;
        fs::create_directories(path.parent_path());
        // A short sound: a file that plays nothing is refused.
        std::ofstream(path, std::ios::binary) << sxtest::wavBytes(8000, 1, sxtest::squareWave(800, 8192));
        return path;
    }
    testing::AssertionResult dropOnBoard(::Window main, const fs::path& file) {
        const Box at = onScreen(main);
        return sxtest::dropFile(dpy_, at.left + 300, at.top + 300, file.string());
    }
    // The program's message box once it shows; a screenshot of it, then a click on its button
    // answers it.
    bool answerBox(const std::string& step) {
        ::Window box = 0;
        if (!sxtest::waitFor([&] { return viewable(box = x11test::windowTitled(dpy_, kBoxTitle)); }, 15000)) {
            sxtest::saveScreenshot(dpy_, "program_failed_save_" + step + "_missing");
            return false;
        }
        // Its one button, "确定", at the right end of its bottom bar, once the box stands where
        // it was put.
        const Box at = placed(box);
        sxtest::saveScreenshot(dpy_, "program_failed_save_" + step);
        clickAt(at.right - 50, at.bottom - 18);
        return sxtest::waitFor([&] { return !viewable(box); }, 5000);
    }
    bool alive() { return ::waitpid(pid_, nullptr, WNOHANG) == 0; }
    // The window manager's process, as openbox names it on the root window.
    pid_t windowManagerPid() {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, left = 0;
        unsigned char* data = nullptr;
        pid_t pid = 0;
        if (XGetWindowProperty(dpy_, DefaultRootWindow(dpy_), XInternAtom(dpy_, "_OPENBOX_PID", False), 0, 1, False,
                               XA_CARDINAL, &type, &format, &count, &left, &data) == Success &&
            data && format == 32 && count == 1)
            pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
        if (data) XFree(data);
        return pid;
    }
    void resumeManager() {
        if (stoppedManager_ > 0) ::kill(stoppedManager_, SIGCONT);
        stoppedManager_ = 0;
    }

    std::unique_ptr<testutil::SmallFileSystem> disk_;
    pid_t stoppedManager_ = 0;
};

TEST_F(ProgramFailedSaveTest, AFailedSaveIsToldOnceAndTheChangeIsKeptForTheNextSave) {
    startProgram();
    const ::Window main = waitForMainWindow();
    ASSERT_TRUE(main) << "the main window did not show; " << desktopState();
    ASSERT_TRUE(answerBox("first_start")) << "the first start on a full disk said nothing; " << desktopState();
    EXPECT_LT(soundsIn(data() / "mp3cf"), soundsIn(fs::path(SX_SOURCE_DIR) / "assets" / "sounds"));
    ASSERT_TRUE(alive());

    // Room again: the next change writes the board and the first start's settings.
    ASSERT_TRUE(disk_->resize(8192));
    const fs::path first = soundToDrop("first.mp3");
    ASSERT_TRUE(dropOnBoard(main, first));
    EXPECT_TRUE(sxtest::waitFor([&] {
        return fileText("datlieb1.dll").find(first.string()) != std::string::npos &&
               fileText("qvdat.dll").find("shouci=2016") != std::string::npos;
    }, 10000)) << "the change after the room came back was not written:\n" << fileText("qvdat.dll");
    const std::string saved = fileText("datlieb1.dll");

    // A full disk: the drop is told, the file keeps its bytes.
    disk_->fill();
    const fs::path second = soundToDrop("second.mp3");
    ASSERT_TRUE(dropOnBoard(main, second));
    ASSERT_TRUE(answerBox("full_disk")) << "the failed save was not told; " << desktopState();
    EXPECT_EQ(fileText("datlieb1.dll"), saved);

    // The exit on the full disk: its box shows while the program still runs.
    EXPECT_EQ(runTool({"wmctrl", "-c", "SonivexV6.0"}), 0);
    ASSERT_TRUE(answerBox("exit")) << "the exit said nothing; " << desktopState();
    const int status = waitForExit(15000);
    ASSERT_NE(status, -1) << "the program did not end after its box";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(fileText("datlieb1.dll"), saved) << "the category file is not whole";
    const SoundBoardParse board = parseSoundBoard(saved);
    EXPECT_TRUE(board.skipped.empty());
}

// A drop a user makes at once after answering a box, while the window manager has yet to
// take the box's frame off the screen: the drag goes on over the frame, and lands on the
// board once the frame is gone. The manager is stopped from before the answer until the
// drag has begun.
TEST_F(ProgramFailedSaveTest, ADropRightAfterABoxIsAnsweredLandsOnTheBoard) {
    startProgram();
    const ::Window main = waitForMainWindow();
    ASSERT_TRUE(main) << "the main window did not show; " << desktopState();
    ::Window box = 0;
    ASSERT_TRUE(sxtest::waitFor([&] { return viewable(box = x11test::windowTitled(dpy_, kBoxTitle)); }, 15000))
        << "the first start on a full disk said nothing; " << desktopState();
    ASSERT_TRUE(sxtest::waitFor([&] { return focusWithin(box); }, 5000)) << "the box never had the keyboard";
    ASSERT_TRUE(disk_->resize(8192));
    const fs::path sound = soundToDrop("first.mp3");

    // Answered with Enter: a click would wait on the stopped manager's grab.
    stoppedManager_ = windowManagerPid();
    ASSERT_GT(stoppedManager_, 0) << "openbox names no process";
    ASSERT_EQ(::kill(stoppedManager_, SIGSTOP), 0);
    pressKey(XK_Return);
    ASSERT_TRUE(sxtest::waitFor([&] { return !viewable(box); }, 5000)) << "the box did not close";
    const Box at = onScreen(main);
    const int x = at.left + 300, y = at.top + 300;
    {
        sxtest::XdndSource looking(dpy_, [](const std::function<bool()>&) { return false; });
        ASSERT_EQ(looking.targetAt(x, y), 0u) << "the box's frame left before the drag";
    }
    EXPECT_TRUE(sxtest::dropFile(dpy_, x, y, sound.string(), [&](const std::function<bool()>& done) {
        resumeManager();
        return sxtest::waitFor(done, 5000);
    }));
    EXPECT_TRUE(sxtest::waitFor([&] { return fileText("datlieb1.dll").find(sound.string()) != std::string::npos; },
                                10000))
        << "the drop was not written";
}

// An ending signal (a logout, a service stop) after a failed save was told: the program
// ends at once with exit code 0, what it could not write named on its standard error, and
// no box to wait on. Each signal on a first start of its own.
TEST_F(ProgramFailedSaveTest, AnEndingSignalAfterAToldFailureWaitsOnNoBox) {
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(::strsignal(signal));
        if (signal != SIGTERM) freshDisk();
        ASSERT_TRUE(disk_->mounted());
        programErrors_ = root_ / "errors.txt";
        startProgram();
        ASSERT_TRUE(waitForMainWindow()) << "the main window did not show; " << desktopState();
        ASSERT_TRUE(answerBox("told_before_signal")) << "the first start on a full disk said nothing; " << desktopState();
        ASSERT_EQ(::kill(pid_, signal), 0);
        const int status = waitForExit(1000);
        sxtest::saveScreenshot(dpy_, "program_failed_save_after_signal");
        ASSERT_NE(status, -1) << "the program still runs a second after the signal; " << desktopState();
        ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal, not by the program";
        EXPECT_EQ(WEXITSTATUS(status), 0);
        std::ifstream errors(programErrors_);
        const std::string said{std::istreambuf_iterator<char>(errors), std::istreambuf_iterator<char>()};
        EXPECT_NE(said.find("datlieb1.dll"), std::string::npos) << "the file not written was not named: " << said;
    }
}

// A link another user planted at the category file, in a data folder every user may write
// (the board's file moved away, the link aimed at a file of the board's user): the drop's
// save is told in a box and the file the link leads to keeps its bytes; the exit says it
// could not write the file, and still leaves that file alone.
TEST_F(ProgramFailedSaveTest, ALinkAnotherUserPlantedIsNotWrittenThrough) {
    if (::geteuid() != 0) GTEST_SKIP() << "only the super-user gives a link to another user";
    constexpr uid_t kOtherUser = 65534;
    ASSERT_TRUE(disk_->resize(8192));
    fs::create_directories(data());
    fs::permissions(data(), fs::perms::all, fs::perm_options::replace);
    startProgram();
    const ::Window main = waitForMainWindow();
    ASSERT_TRUE(main) << "the main window did not show; " << desktopState();
    ASSERT_TRUE(sxtest::waitFor([&] { return !fileText("datlieb1.dll").empty(); }, 10000)) << "the first start wrote no board";

    const fs::path notes = root_ / "notes.txt";
    const fs::path board = data() / "datlieb1.dll";
    std::ofstream(notes) << "my notes\n";
    const auto notesText = [&] {
        std::ifstream in(notes);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    fs::rename(board, data() / "datlieb1.dll.moved");
    fs::create_symlink(notes, board);
    ASSERT_EQ(::lchown(board.c_str(), kOtherUser, kOtherUser), 0);

    ASSERT_TRUE(dropOnBoard(main, soundToDrop("planted.mp3")));
    ASSERT_TRUE(answerBox("planted_link")) << "the refused save was not told; " << desktopState();
    EXPECT_EQ(notesText(), "my notes\n") << "written through another user's link";
    for (const auto& entry : fs::directory_iterator(data()))
        EXPECT_EQ(entry.path().filename().string().find(".outside-"), std::string::npos) << entry.path();

    EXPECT_EQ(runTool({"wmctrl", "-c", "SonivexV6.0"}), 0);
    ASSERT_TRUE(answerBox("planted_link_exit")) << "the exit said nothing; " << desktopState();
    const int status = waitForExit(15000);
    ASSERT_NE(status, -1) << "the program did not end after its box";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(notesText(), "my notes\n") << "the exit wrote through another user's link";
    EXPECT_TRUE(fs::is_symlink(board));
}

}  // namespace
}  // namespace sonivex
