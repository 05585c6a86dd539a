// The X server ends under the built program (a logout that ends the server before any signal
// reaches the programs, a crashed server): the program ends as an ending signal ends it, its
// files written, with exit code 0, waiting on no box and on no X server, and nothing it
// started left behind. Met with a tile deleted a moment before (under each of the six window
// managers), that tile's deletion beside another program's change of the file (whose version
// is kept beside it, and told on the standard error), and beside it with a message
// box up on a full disk (the files it could not write named on its standard error), the
// start-up's box of the hotkeys it could not have, the file dialog of "添加音效" open, and
// read-only list files with nothing changed. Beside it, the board killed outright with that
// dialog open takes the dialog with it. Screenshots go to artifacts/
// (program_x_server_gone_*.png), taken before the server ends.
#include <fstream>
#include <iterator>
#include <memory>

#include "app/core/SoundBoardFile.h"
#include "program_tile_deletion.h"
// After the test framework: X11 macros would clash with its names.
#include "program_children.h"
#include "support/SmallFileSystem.h"

namespace sonivex {
namespace {

using namespace launchtest;

// The board's own menu ("添加音效" first) under a right click beside the tiles.
constexpr int kSoundListMenuItems = 5;
// How long the program may take to end once its server is gone.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kEndLimitMs = 5000;
#else
constexpr int kEndLimitMs = 2000;
#endif
// The autosave's delay in the tests that end the server before it.
constexpr int kAutosaveHeldMs = 60000;
// The message box's title as the window system has it (UTF-8).
const std::string kBoxTitle = reinterpret_cast<const char*>(u8"提示");

std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ProgramXServerGoneTest : public ProgramBoardDesktop {
protected:
    void SetUp() override {
        ProgramBoardDesktop::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        programErrors_ = root_ / "errors.txt";
        dataHome_ = root_ / "data";
    }
    void TearDown() override {
        if (holder_) XCloseDisplay(holder_);
        ProgramBoardDesktop::TearDown();
        disk_.reset();
    }
    fs::path data() const { return dataHome_ / "sonivex"; }
    fs::path boardPath() const { return data() / "datlieb1.dll"; }
    fs::path settingsPath() const { return data() / "qvdat.dll"; }
    void shot(const std::string& step) { sxtest::saveScreenshot(dpy_, "program_x_server_gone_" + step); }

    // The data of a program that ran before, its local page on the category of `tiles`, whose
    // sound files are not there; `settings` follows the settings' first lines.
    void board(const std::vector<std::string>& tiles, const std::string& settings = "") {
        fs::create_directories(data());
        std::ofstream(settingsPath()) << "[shifou]\r\nshouci=2016\r\n[yinxia0]\r\nfenlei=1\r\n" << settings;
        std::vector<SoundRecord> sounds;
        for (const std::string& name : tiles) sounds.push_back({name, (data() / (name + ".mp3")).string()});
        ASSERT_TRUE(writeSoundBoardFile(boardPath().string(), {{"默认音效(" + std::to_string(tiles.size()) + ")", sounds}}));
    }
    // The data home a small file system of its own, for the next start.
    void smallDisk(std::size_t kilobytes) {
        disk_ = std::make_unique<testutil::SmallFileSystem>(kilobytes);
        if (!disk_->mounted()) GTEST_SKIP() << "no right to mount a file system";
        dataHome_ = disk_->path();
        programEnvironment_.push_back({"XDG_DATA_HOME", dataHome_.string()});
    }

    // The server ends: the program ends within kEndLimitMs with exit code 0, and nothing it
    // started outlives it. The test's own connections are closed first: none is used after.
    void serverEndsTheProgram() {
        const pid_t group = pid_;
        if (holder_) XCloseDisplay(holder_);
        holder_ = nullptr;
        desk_.endServer();
        dpy_ = nullptr;
        const int status = waitForExit(kEndLimitMs);
        const bool left = !sxtest::waitFor([&] { return !groupRuns(group); }, 5000);
        if (left) ::kill(-group, SIGKILL);
        ASSERT_NE(status, -1) << "the program still runs " << kEndLimitMs << " ms after its X server ended";
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << ", not by the program; said: "
                                       << fileText(programErrors_);
        EXPECT_EQ(WEXITSTATUS(status), 0) << "said: " << fileText(programErrors_);
        EXPECT_FALSE(left) << "a process the program started outlived it";
    }
    // The message box once it shows.
    bool boxShows() {
        ::Window box = 0;
        return sxtest::waitFor([&] { return viewable(box = x11test::windowTitled(dpy_, kBoxTitle)); }, 30000);
    }

    // The board's own menu under a right click beside its one tile, then its first item,
    // "添加音效": true once zenity's window shows.
    bool openAddingSoundsDialog() {
        const ::Window menu = rightClickMenu(main_, at_.left + 400, at_.top + 380, kSoundListMenuItems * kItemHeight);
        if (!menu) return false;
        const Box menuAt = onScreen(menu);
        const int itemTop = menuAt.top + (menuAt.height() - kSoundListMenuItems * kItemHeight) / 2;
        clickAt((menuAt.left + menuAt.right) / 2, itemTop + kItemHeight / 2);
        return sxtest::waitFor([&] {
            for (::Window top : x11test::shownTopLevels(dpy_))
                if (zenityWindowIn(dpy_, top)) return true;
            return false;
        }, 20000);
    }

    // The tiles of the board's first category in its file.
    std::vector<std::string> savedTiles() {
        const SoundBoardParse saved = readSoundBoardFile(boardPath().string());
        std::vector<std::string> tiles;
        if (!saved.categories.empty())
            for (const SoundRecord& sound : saved.categories[0].sounds) tiles.push_back(sound.text);
        return tiles;
    }

    fs::path dataHome_;
    std::unique_ptr<testutil::SmallFileSystem> disk_;
    Display* holder_ = nullptr;
    ::Window main_ = 0;
    Box at_;
};

// The reporter's case: a tile deleted through its menu, and the server gone as soon as the
// board shows the deletion, before the autosave that follows it half a second later; under
// each window manager, which all end with the server. The autosave is put off for the test:
// a loaded machine showed the deletion on the screen after the half second.
class ProgramXServerGoneUnderManager : public UnderWindowManager<ProgramXServerGoneTest> {};

TEST_P(ProgramXServerGoneUnderManager, ATileDeletedAMomentBeforeIsWritten) {
    ASSERT_NO_FATAL_FAILURE(board({"tile1", "tile2", "tile3"}));
    delayAutosavesBy(kAutosaveHeldMs);
    ASSERT_NO_FATAL_FAILURE(startOnPage(kLocalPage, main_, at_));
    const std::string before = fileText(boardPath());
    ASSERT_NO_FATAL_FAILURE(deleteFirstTile(main_, at_, 3, std::string("program_x_server_gone_menu_") + GetParam().name));
    ASSERT_EQ(fileText(boardPath()), before) << "the autosave came before the server's end: the test shows nothing";
    ASSERT_NO_FATAL_FAILURE(serverEndsTheProgram());

    EXPECT_EQ(savedTiles(), (std::vector<std::string>{"tile2", "tile3"})) << "the deletion was lost";
    EXPECT_NE(fileText(settingsPath()).find("[dangqian]"), std::string::npos) << "the exit's settings were not written";
    EXPECT_EQ(fileText(programErrors_), "") << "the program said something of its own at a clean end";
}

INSTANTIATE_TEST_SUITE_P(Desktops, ProgramXServerGoneUnderManager,
                         ::testing::ValuesIn(sxtest::desktops::all()),
                         [](const auto& info) { return std::string(info.param.name); });

// Another program changed the category file while the board had a change of its own, and
// the server ends before the autosave: the other program's version is kept beside the file,
// the board's change written, and the standard error says where that version went.
TEST_F(ProgramXServerGoneTest, AnOutsideChangeBesideTheBoardsIsKeptBesideTheFile) {
    ASSERT_NO_FATAL_FAILURE(board({"tile1", "tile2", "tile3"}));
    delayAutosavesBy(kAutosaveHeldMs);
    ASSERT_NO_FATAL_FAILURE(startOnPage(kLocalPage, main_, at_));
    std::ofstream(boardPath(), std::ios::binary | std::ios::app) << "{outside\r\n}\r\n";
    const std::string outside = fileText(boardPath());
    ASSERT_NO_FATAL_FAILURE(deleteFirstTile(main_, at_, 3));
    ASSERT_EQ(fileText(boardPath()), outside) << "the autosave came before the server's end: the test shows nothing";
    ASSERT_NO_FATAL_FAILURE(serverEndsTheProgram());

    EXPECT_EQ(savedTiles(), (std::vector<std::string>{"tile2", "tile3"})) << "the board's deletion was lost";
    std::vector<fs::path> kept;
    for (const auto& entry : fs::directory_iterator(data()))
        if (entry.path().filename().string().starts_with("datlieb1.dll.outside-")) kept.push_back(entry.path());
    ASSERT_EQ(kept.size(), 1u) << "the other program's version was not kept beside the file";
    EXPECT_EQ(fileText(kept[0]), outside);
    const std::string said = fileText(programErrors_);
    EXPECT_NE(said.find(reinterpret_cast<const char*>(u8"被其他程序改过")), std::string::npos)
        << "the keeping was not told: " << said;
    EXPECT_NE(said.find(kept[0].filename().string()), std::string::npos) << "the kept version was not named: " << said;
}

// A box up on a full disk (the first start's box of the sounds it could not copy): the exit
// names what it could not write on the standard error.
TEST_F(ProgramXServerGoneTest, ABoxUpOnAFullDisk) {
    ASSERT_NO_FATAL_FAILURE(smallDisk(200));
    startProgram();
    ASSERT_TRUE(boxShows()) << "the start on a full disk said nothing; " << desktopState();
    shot("full_disk_box");
    ASSERT_NO_FATAL_FAILURE(serverEndsTheProgram());
    EXPECT_NE(fileText(programErrors_).find("datlieb1.dll"), std::string::npos)
        << "the file not written was not named: " << fileText(programErrors_);
}

TEST_F(ProgramXServerGoneTest, TheStartUpsBoxOfTakenHotkeysUp) {
    ASSERT_NO_FATAL_FAILURE(board({"taken【快捷键Ctrl + F9】"}, "[rejian]\r\nqiyong=shi\r\n"));
    holder_ = x11test::grabCtrlKeyElsewhere(dpy_, XK_F9);
    ASSERT_TRUE(holder_);
    startProgram();
    ASSERT_TRUE(boxShows()) << "no box of the taken hotkey; " << desktopState();
    shot("hotkeys_box");
    ASSERT_NO_FATAL_FAILURE(serverEndsTheProgram());
    EXPECT_NE(fileText(settingsPath()).find("[dangqian]"), std::string::npos) << "the exit's settings were not written";
}

TEST_F(ProgramXServerGoneTest, TheFileDialogOfAddingSoundsOpen) {
    if (!sxtest::installed("zenity")) GTEST_SKIP() << "zenity is not installed";
    ASSERT_NO_FATAL_FAILURE(board({"tile1"}));
    ASSERT_NO_FATAL_FAILURE(startOnPage(kLocalPage, main_, at_));
    ASSERT_TRUE(openAddingSoundsDialog()) << "the file dialog did not show; " << desktopState();
    shot("file_dialog");
    ASSERT_NO_FATAL_FAILURE(serverEndsTheProgram());
    EXPECT_NE(fileText(settingsPath()).find("[dangqian]"), std::string::npos) << "the exit's settings were not written";
}

TEST_F(ProgramXServerGoneTest, ReadOnlyListFilesWithNothingChanged) {
    ASSERT_NO_FATAL_FAILURE(board({"tile1"}));
    // The board as the program writes it: its exit has nothing to change.
    ASSERT_TRUE(writeSoundBoardFile(boardPath().string(),
                                    {{"默认音效(空)", {}}, {"铃声(1)", {{"tile1", (data() / "tile1.mp3").string()}}}}));
    std::ofstream(data() / "datlieb2.dll");  // no last result list
    for (const fs::path& list : {boardPath(), data() / "datlieb2.dll"})
        fs::permissions(list, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::string board = fileText(boardPath());
    ASSERT_NO_FATAL_FAILURE(startOnPage(1, main_, at_));
    ASSERT_NO_FATAL_FAILURE(serverEndsTheProgram());
    EXPECT_EQ(fileText(boardPath()), board);
    EXPECT_EQ(fileText(programErrors_).find("datlieb"), std::string::npos)
        << "a list file that holds the board was told as not saved: " << fileText(programErrors_);
    EXPECT_NE(fileText(settingsPath()).find("[dangqian]"), std::string::npos) << "the exit's settings were not written";
}

// Beside the server's end, the board's end by kill -9 with the file dialog of "添加音效"
// open: the dialog goes with it, where it stayed with a pick going nowhere; and the dialog's
// own warnings never reached the board's standard error.
TEST_F(ProgramXServerGoneTest, ABoardKilledTakesItsFileDialogWithIt) {
    if (!sxtest::installed("zenity")) GTEST_SKIP() << "zenity is not installed";
    ASSERT_NO_FATAL_FAILURE(board({"tile1"}));
    ASSERT_NO_FATAL_FAILURE(startOnPage(kLocalPage, main_, at_));
    ASSERT_TRUE(openAddingSoundsDialog()) << "the file dialog did not show; " << desktopState();
    shot("killed_with_dialog");
    const pid_t group = pid_;
    ASSERT_EQ(::kill(pid_, SIGKILL), 0);
    ASSERT_NE(waitForExit(10000), -1) << "the board outlived kill -9";
    const bool left = !sxtest::waitFor([&] { return !groupRuns(group); }, 10000);
    if (left) ::kill(-group, SIGKILL);
    EXPECT_FALSE(left) << "the file dialog outlived the board";
    EXPECT_EQ(fileText(programErrors_), "") << "the dialog wrote to the board's standard error";
}

}  // namespace
}  // namespace sonivex
