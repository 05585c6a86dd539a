// A board near the most it holds (150,000 sounds, each with a 300-byte path: a 50 MB
// category file; a fifth of it under the sanitizers) stays a program that answers: a tile
// deleted through its menu is saved by the autosave, and SIGTERM sent once that save has
// begun ends the program within 3 s with the deletion in the file; so does SIGTERM a second
// after the deletion, while the autosave makes the file, with the program held to two cores
// that two spinning processes share with it (a desktop's logout on a busy machine). With the
// save's writer held, the window answers clicks, and a SIGTERM then ends the program with the
// deletion written once the writer goes on. Screenshots go to artifacts/
// (program_big_board_*.png).
#include <sched.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <optional>

#include "app/core/SoundBoardFile.h"
#include "program_desktop.h"

namespace sonivex {
namespace {

using namespace launchtest;

// Under the sanitizers, where every byte the start reads and the save writes costs several
// times as much, a fifth of it, so that the test stays well inside CTest's limit on a loaded
// machine: the whole board took 170-230 s there, and past 300 s at a load of 40.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kBigCategorySounds = 30000;
#else
constexpr int kBigCategorySounds = 150000;
#endif
constexpr std::size_t kPathBytes = 300;
// The first tile of the board inside the main window, on its local page; the tile menu's
// items (the first deletes the sound) and their height.
constexpr int kTileX = 140, kTileY = 88;
constexpr int kLocalPage = 2;
constexpr int kSoundMenuItems = 7, kDeleteSoundItem = 1, kItemHeight = 30;
// Within 3 s of the signal, where the save costs time linear in the board; the sanitizers
// make every byte's formatting several times slower, and there the bound only tells a save
// that ends from one that never does.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kEndLimitMs = 20000;
#else
constexpr int kEndLimitMs = 3000;
#endif

// Watches the data folder for the first file the program creates there whose name starts
// with a prefix (a replacement's temporary file: the save has begun).
class CreationWatch {
public:
    CreationWatch(const fs::path& folder, std::string prefix)
        : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), prefix_(std::move(prefix)) {
        if (fd_ >= 0) ::inotify_add_watch(fd_, folder.c_str(), IN_CREATE);
    }
    ~CreationWatch() {
        if (fd_ >= 0) ::close(fd_);
    }
    CreationWatch(const CreationWatch&) = delete;
    CreationWatch& operator=(const CreationWatch&) = delete;

    bool came() {
        alignas(inotify_event) char buffer[4096];
        for (ssize_t n; !came_ && (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
            for (char* at = buffer; at < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if (event->len > 0 && std::string_view(event->name).starts_with(prefix_)) came_ = true;
                at += sizeof(inotify_event) + event->len;
            }
        }
        return came_;
    }

private:
    int fd_;
    std::string prefix_;
    bool came_ = false;
};

// The first two processors this process may run on, or nothing on a machine of one.
std::optional<cpu_set_t> twoCores() {
    cpu_set_t mine;
    CPU_ZERO(&mine);
    if (::sched_getaffinity(0, sizeof mine, &mine) != 0) return std::nullopt;
    cpu_set_t two;
    CPU_ZERO(&two);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu)
        if (CPU_ISSET(cpu, &mine)) {
            CPU_SET(cpu, &two);
            ++taken;
        }
    if (CPU_COUNT(&two) < 2) return std::nullopt;
    return two;
}

// Processes that spin on the given processors, one for each, until the load goes.
class CoreLoad {
public:
    explicit CoreLoad(const cpu_set_t& cores) {
        for (int n = 0; n < CPU_COUNT(&cores); ++n) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // never left spinning by a test that died
                ::sched_setaffinity(0, sizeof cores, &cores);
                for (std::atomic<unsigned long> spin{0};;) spin.fetch_add(1, std::memory_order_relaxed);
            }
            if (pid > 0) spinners_.push_back(pid);
        }
    }
    ~CoreLoad() {
        for (const pid_t pid : spinners_) ::kill(pid, SIGKILL);
        for (const pid_t pid : spinners_) ::waitpid(pid, nullptr, 0);
    }
    CoreLoad(const CoreLoad&) = delete;
    CoreLoad& operator=(const CoreLoad&) = delete;
    std::size_t count() const { return spinners_.size(); }

private:
    std::vector<pid_t> spinners_;
};

class ProgramBigBoardTest : public ProgramDesktop {
protected:
    fs::path boardPath() const { return dataFolder() / "datlieb1.dll"; }

    // The data of a program that ran before: the default category shown with three tiles,
    // and a second category of kBigCategorySounds sounds. Written here byte by byte (the
    // literals are GBK; CR LF), not by the program's writer.
    void bigBoard() {
        fs::create_directories(dataFolder());
        std::ofstream(dataFolder() / "qvdat.dll") << "[shifou]\r\nshouci=2016\r\n[yinxia0]\r\nfenlei=1\r\n";
        const std::string arrow(kFieldSeparator);
        std::string file = "{默认音效(3)\r\n";
        for (const std::string& name : tileNames_) file += name + arrow + (dataFolder() / (name + ".mp3")).string() + "\r\n";
        file += "}\r\n{大分类(" + std::to_string(kBigCategorySounds) + ")\r\n";
        std::string folder = "/home/streamer/sounds/";
        while (folder.size() + 20 < kPathBytes) folder += "effects/";
        for (int s = 0; s < kBigCategorySounds; ++s) {
            const std::string name = "sound" + std::to_string(s);
            file += name + arrow + folder + name + ".mp3\r\n";
        }
        file += "}\r\n";
        std::ofstream(boardPath(), std::ios::binary) << file;
    }

    // The first tile deleted through its menu.
    void deleteFirstTile(const Box& at) {
        const ::Window menu = rightClickMenu(main_, at.left + kTileX, at.top + kTileY, kSoundMenuItems * kItemHeight);
        ASSERT_TRUE(menu) << "no menu on the tile; " << desktopState();
        const Box box = onScreen(menu);
        const int itemTop = box.top + (box.height() - kSoundMenuItems * kItemHeight) / 2;
        clickAt((box.left + box.right) / 2, itemTop + (kDeleteSoundItem - 1) * kItemHeight + kItemHeight / 2);
    }
    // SIGTERM sent now; the program's wait status once it ended within kEndLimitMs (-1
    // when it did not), and the time it took.
    std::pair<int, long long> endBySignal() {
        const auto signalled = std::chrono::steady_clock::now();
        ::kill(pid_, SIGTERM);
        const int status = waitForExit(kEndLimitMs);
        return {status, std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - signalled)
                            .count()};
    }
    // The program ended by itself within the limit, and the file holds the deletion.
    void expectEndedWithTheDeletionWritten(int status, long long tookMs) {
        RecordProperty("ended_after_ms", std::to_string(tookMs));
        ASSERT_NE(status, -1) << "the program still runs " << tookMs << " ms after the signal";
        ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal, not by the program";
        EXPECT_EQ(WEXITSTATUS(status), 0);
        const SoundBoardParse board = readSoundBoardFile(boardPath().string());
        ASSERT_EQ(board.categories.size(), 2u);
        EXPECT_EQ(tilesInFile(), (std::vector<std::string>{"tile2", "tile3"})) << "the first tile was not deleted in the file";
        EXPECT_EQ(board.categories[1].sounds.size(), static_cast<std::size_t>(kBigCategorySounds));
    }

    // The tiles of the default category as the file holds them.
    std::vector<std::string> tilesInFile() const {
        const SoundBoardParse board = readSoundBoardFile(boardPath().string());
        std::vector<std::string> tiles;
        if (!board.categories.empty())
            for (const SoundRecord& sound : board.categories[0].sounds) tiles.push_back(sound.text);
        return tiles;
    }

    const std::vector<std::string> tileNames_{"tile1", "tile2", "tile3"};
    ::Window main_ = 0;
};

TEST_F(ProgramBigBoardTest, ASignalDuringTheSaveOfADeletionEndsTheProgramWithTheDeletionWritten) {
    ASSERT_NO_FATAL_FAILURE(bigBoard());
    Box at;
    ASSERT_NO_FATAL_FAILURE(startOnPage(kLocalPage, main_, at));
    CreationWatch save(dataFolder(), ".datlieb1.dll");
    ASSERT_NO_FATAL_FAILURE(deleteFirstTile(at));
    // The autosave starts half a second after the deletion; it has begun once it made its
    // temporary file.
    const bool began = sxtest::waitFor([&] { return save.came(); }, 60000);
    sxtest::saveScreenshot(dpy_, "program_big_board_deleted");
    ASSERT_TRUE(began) << "the autosave never began writing the board; " << desktopState();
    const auto [status, tookMs] = endBySignal();
    expectEndedWithTheDeletionWritten(status, tookMs);
}

// The exit finishes the file the autosave is making rather than making it again, and finds
// the file as the start read it without reading its 50 MB back: on two processors shared
// with two spinning processes, SIGTERM a second after the deletion ends the program within
// the limit, with the deletion written.
TEST_F(ProgramBigBoardTest, ASignalASecondAfterADeletionOnTwoBusyCoresEndsWithTheDeletionWritten) {
    const std::optional<cpu_set_t> cores = twoCores();
    if (!cores) GTEST_SKIP() << "this machine lends the test fewer than two processors";
    ASSERT_NO_FATAL_FAILURE(bigBoard());
    const cpu_set_t pinned = *cores;
    inTheChild_ = [pinned] { ::sched_setaffinity(0, sizeof pinned, &pinned); };
    Box at;
    ASSERT_NO_FATAL_FAILURE(startOnPage(kLocalPage, main_, at));
    const CoreLoad load(pinned);
    ASSERT_EQ(load.count(), 2u);
    ASSERT_NO_FATAL_FAILURE(deleteFirstTile(at));
    pause(1000);
    sxtest::saveScreenshot(dpy_, "program_big_board_busy_cores");
    const auto [status, tookMs] = endBySignal();
    expectEndedWithTheDeletionWritten(status, tookMs);
}

// The save's writer held by the test (the program's hold file): the window answers a click
// meanwhile (the tile's menu opens again), and SIGTERM a second later, while the writer is
// still held, ends the program once it is let go, with the deletion written.
TEST_F(ProgramBigBoardTest, TheWindowAnswersWhileTheSavesWriterIsHeldAndASignalEndsWithTheDeletionWritten) {
    ASSERT_NO_FATAL_FAILURE(bigBoard());
    const fs::path hold = root_ / "save.hold";
    const fs::path held = root_ / "save.hold.held";
    std::ofstream(hold) << "hold\n";
    holdLargeSavesWhile(hold);
    Box at;
    ASSERT_NO_FATAL_FAILURE(startOnPage(kLocalPage, main_, at));
    ASSERT_NO_FATAL_FAILURE(deleteFirstTile(at));
    const bool writerHeld = sxtest::waitFor([&] { return fs::exists(held); }, 60000);
    ASSERT_TRUE(writerHeld) << "the save's writer never came to its hold; " << desktopState();
    const ::Window menu = rightClickMenu(main_, at.left + kTileX, at.top + kTileY, kSoundMenuItems * kItemHeight);
    sxtest::saveScreenshot(dpy_, "program_big_board_held");
    ASSERT_TRUE(menu) << "the window did not answer while the save's writer was held; " << desktopState();
    ASSERT_TRUE(fs::exists(hold));
    pause(1000);
    const auto signalled = std::chrono::steady_clock::now();
    ::kill(pid_, SIGTERM);
    pause(200);
    fs::remove(hold);
    const int status = waitForExit(kEndLimitMs + 200);
    const auto tookMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - signalled).count();
    expectEndedWithTheDeletionWritten(status, tookMs);
}

// The release program takes no hold from its environment: with the tests' hold variable
// naming a file that stands, and a link of the user's at the name the hold would write aimed
// at the user's notes, the large save of a deletion goes through while the file still
// stands, and the notes stay as they were.
TEST_F(ProgramBigBoardTest, TheReleaseProgramTakesNoHoldFromItsEnvironment) {
    ASSERT_NO_FATAL_FAILURE(bigBoard());
    const fs::path hold = root_ / "save.hold";
    const fs::path notes = root_ / "notes.txt";
    std::ofstream(hold) << "hold\n";
    std::ofstream(notes) << "my notes\n";
    fs::create_symlink(notes, root_ / "save.hold.held");
    programEnvironment_.push_back({"SONIVEX_SAVE_HOLD", hold.string()});
    Box at;
    ASSERT_NO_FATAL_FAILURE(startOnPage(kLocalPage, main_, at));
    ASSERT_NO_FATAL_FAILURE(deleteFirstTile(at));
    // Each new file the saves leave is read once (a rename gives it a new identity).
    ino_t seen = 0;
    const bool written = sxtest::waitFor([&] {
        struct stat st {};
        if (::stat(boardPath().c_str(), &st) != 0 || st.st_ino == seen) return false;
        seen = st.st_ino;
        return tilesInFile() == std::vector<std::string>{"tile2", "tile3"};
    }, 40000);
    sxtest::saveScreenshot(dpy_, "program_big_board_not_held");
    EXPECT_TRUE(written) << "the deletion's save was held; " << desktopState();
    EXPECT_TRUE(fs::exists(hold));
    std::ifstream in(notes);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "my notes\n") << "the hold wrote through the link at its name";
    EXPECT_TRUE(fs::is_symlink(root_ / "save.hold.held"));
}

}  // namespace
}  // namespace sonivex
