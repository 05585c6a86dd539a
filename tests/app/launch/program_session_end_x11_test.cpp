// A session ends while the built program's writer thread is still writing the category file
// of a board large enough to be written off the window's thread (the writer held by the
// program's hold file), with a second change made after that save began: an ending signal,
// the X server's end, and the window manager's close (WM_DELETE_WINDOW) each end the program
// with exit code 0 once the writer is let go, and the file holds both changes. The exit is
// seen waiting for the writer before the test lets it go. Screenshots go to artifacts/
// (program_session_end_*.png).
#include <sys/syscall.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "app/board/BackgroundSave.h"
#include "app/core/SoundBoardFile.h"
#include "program_tile_deletion.h"

namespace sonivex {
namespace {

using namespace launchtest;

// A second category of this many sounds with paths this long: the file just over the size
// written at once, so that the autosave's save goes to the writer thread.
constexpr int kBigCategorySounds = 3600;
constexpr std::size_t kPathBytes = 300;
// How long the program may take to end once the writer is let go.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kEndLimitMs = 20000;
#else
constexpr int kEndLimitMs = 5000;
#endif

std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

enum class SessionEnd { Signal, XServerGone, WindowManagersClose };

std::string endName(SessionEnd end) {
    switch (end) {
    case SessionEnd::Signal: return "Signal";
    case SessionEnd::XServerGone: return "XServerGone";
    case SessionEnd::WindowManagersClose: return "WindowManagersClose";
    }
    return "";
}
void PrintTo(SessionEnd end, std::ostream* out) { *out << endName(end); }

class ProgramSessionEndTest : public ProgramBoardDesktop, public ::testing::WithParamInterface<SessionEnd> {
protected:
    fs::path boardPath() const { return dataFolder() / "datlieb1.dll"; }

    // The data of a program that ran before: three tiles on the local page's category, and
    // a second category that makes the file large.
    void bigBoard() {
        fs::create_directories(dataFolder());
        std::ofstream(dataFolder() / "qvdat.dll") << "[shifou]\r\nshouci=2016\r\n[yinxia0]\r\nfenlei=1\r\n";
        std::vector<SoundRecord> tiles, big;
        for (const char* name : {"tile1", "tile2", "tile3"}) tiles.push_back({name, (dataFolder() / name).string()});
        std::string folder = "/home/streamer/sounds/";
        while (folder.size() + 20 < kPathBytes) folder += "effects/";
        for (int s = 0; s < kBigCategorySounds; ++s) {
            const std::string name = "sound" + std::to_string(s);
            big.push_back({name, folder + name + ".mp3"});
        }
        ASSERT_TRUE(writeSoundBoardFile(boardPath().string(), {{"默认音效(3)", tiles}, {"大分类(" + std::to_string(kBigCategorySounds) + ")", big}}));
        ASSERT_GT(fs::file_size(boardPath()), kBoardWrittenAtOnceBytes);
    }
    // Whether the program's main thread waits in a futex (the exit waiting for the writer),
    // in five looks 50 ms apart; the loop itself waits in poll.
    bool mainThreadWaitsOnTheWriter() {
        for (int look = 0; look < 5; ++look) {
            std::istringstream call(fileText("/proc/" + std::to_string(pid_) + "/syscall"));
            long number = -1;
            if (!(call >> number) || number != SYS_futex) return false;
            pause(50);
        }
        return true;
    }
    void endSession(SessionEnd end) {
        switch (end) {
        case SessionEnd::Signal: ASSERT_EQ(::kill(pid_, SIGTERM), 0); break;
        case SessionEnd::XServerGone:
            desk_.endServer();
            dpy_ = nullptr;
            break;
        case SessionEnd::WindowManagersClose: ASSERT_EQ(runTool({"wmctrl", "-c", "SonivexV6.0"}), 0); break;
        }
    }

    ::Window main_ = 0;
    Box at_;
};

TEST_P(ProgramSessionEndTest, WhileTheSavesWriterIsHeldWritesTheChangeMadeAfterIt) {
    ASSERT_NO_FATAL_FAILURE(bigBoard());
    programErrors_ = root_ / "errors.txt";
    const fs::path hold = root_ / "save.hold";
    const fs::path held = root_ / "save.hold.held";
    std::ofstream(hold) << "hold\n";
    programEnvironment_.push_back({"SONIVEX_SAVE_HOLD", hold.string()});
    ASSERT_NO_FATAL_FAILURE(startOnPage(kLocalPage, main_, at_));
    ASSERT_NO_FATAL_FAILURE(deleteFirstTile(main_, at_, 3));
    ASSERT_TRUE(sxtest::waitFor([&] { return fs::exists(held); }, 60000))
        << "the save's writer never came to its hold; " << desktopState();
    ASSERT_NO_FATAL_FAILURE(deleteFirstTile(main_, at_, 2, "program_session_end_second_change"));

    ASSERT_NO_FATAL_FAILURE(endSession(GetParam()));
    bool waits = false;
    sxtest::waitFor([&] { return (waits = mainThreadWaitsOnTheWriter()) || programState() != "the program runs"; }, 30000);
    const std::string state = programState();
    fs::remove(hold);
    const int status = waitForExit(kEndLimitMs);
    ASSERT_TRUE(waits) << "the exit never came to wait for the save's writer; " << state;
    ASSERT_NE(status, -1) << "the program still runs " << kEndLimitMs << " ms after its save's writer went on";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "; said: " << fileText(programErrors_);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "said: " << fileText(programErrors_);
    const SoundBoardParse board = readSoundBoardFile(boardPath().string());
    ASSERT_EQ(board.categories.size(), 2u);
    std::vector<std::string> tiles;
    for (const SoundRecord& sound : board.categories[0].sounds) tiles.push_back(sound.text);
    EXPECT_EQ(tiles, (std::vector<std::string>{"tile3"})) << "a deletion was lost";
    EXPECT_EQ(board.categories[1].sounds.size(), static_cast<std::size_t>(kBigCategorySounds));
    EXPECT_EQ(fileText(programErrors_), "") << "the program said something of its own at a clean end";
}

INSTANTIATE_TEST_SUITE_P(SaveInFlight, ProgramSessionEndTest,
                         ::testing::Values(SessionEnd::Signal, SessionEnd::XServerGone, SessionEnd::WindowManagersClose),
                         [](const auto& info) { return endName(info.param); });

}  // namespace
}  // namespace sonivex
