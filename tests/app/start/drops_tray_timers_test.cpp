// The main window's drop, tray and play-progress handlers on the headless desktop, with
// the sound lists, the store and the player engine (SDL's dummy driver) in the main window.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/frame/AppAssets.h"
#include "app/main/MainWindow.h"
#include "app/main/TrayIcon.h"
#include "app/support/AppScreenScene.h"
#include "app/support/SoundBoardLists.h"
#include "app/board/SoundDrops.h"
#include "app/main/PopupMenus.h"
#include "app/board/SoundPlayback.h"
#include "app/online/ResultPreview.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/audio_fixtures.h"
#include "support/EnvVar.h"

namespace sonivex {
namespace {

using namespace platform;
using namespace testing;

// What a playing row shows in place of its idle tile, told apart from every shipped tile.
const std::string kPlayingMark = "playing tile";

// Each test starts with the sound lists and the progress bar in a new main window. The player
// engine is left to the tests that play something, which call `createEngine` themselves.
class DropsTrayTimersTest : public testing::AppScreenScene {
protected:
    // The base class comes first because the lists and the bar need the main window as their host.
    void SetUp() override {
        AppScreenScene::SetUp();
        buildSoundBoardLists(mainWindow);
        ProgressBarCreateArgs bar;
        bar.host = mainWindow, bar.top = 500, bar.width = 200;
        ASSERT_GT(globals().playProgressBar.create(bar), 0);
    }
    // Timers stop before the engine goes, so no tick can reach a destroyed player, and both are
    // gone before the base class takes the main window down.
    void TearDown() override {
        setLocalPlayTimer(0);
        setResultPlayTimer(0);
        // Tests that did not create an engine have no handle above 0 and skip this.
        if (globals().playerEngine.handle() > 0) AudioDestroy(globals().playerEngine.handle());
        AppScreenScene::TearDown();
    }

    // Builds the text the drop handler takes, with a line break between paths and none after the
    // last. An empty path in the middle stays as an empty line: "a", "", "c" gives two breaks in a
    // row.
    static std::string joined(const std::vector<std::string>& paths) {
        std::string text;
        for (const std::string& p : paths) text += (text.empty() ? "" : "\r\n") + p;
        return text;
    }

    // Lets the virtual clock run in steps of the timer's period while the engine plays in
    // real time, until the timer stops or `limitMs` of real time passed; `midway` runs once
    // after `midwayMs` (never when it is below 0), `each` after every step.
    void runTimer(int (*period)(), int limitMs, int midwayMs = -1, const std::function<void()>& midway = {},
                  const std::function<void()>& each = {}) {
        const auto start = std::chrono::steady_clock::now();
        // Without a callback or with a negative time the midway step counts as done from the
        // start, so the loop needs no further test for it.
        bool midwayDone = midway == nullptr || midwayMs < 0;
        for (;;) {
            const auto elapsed =
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
            // The period is read before each step, so a timer that stopped itself is not advanced
            // again. The time limit also just returns, which is why callers check afterwards that
            // the period is 0.
            if (period() == 0 || elapsed > limitMs) return;
            if (!midwayDone && elapsed >= midwayMs) {
                midwayDone = true;
                midway();
            }
            // One period makes one tick due and `pump` delivers it, so `each` sees the state right
            // after that tick.
            clock_->advance(static_cast<std::uint64_t>(period()));
            pump();
            if (each) each();
            // Gives the engine real time to play. The virtual clock can run well ahead of the
            // sound, so the number of ticks says nothing about the playing position.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    static bool enginePlays() { return globals().playerEngine.state() == PLAYER_STATE_PLAYING; }
    void createEngine() { ASSERT_GE(globals().playerEngine.create(mainWindow, 0, 0, 0, 0), 0); }
    // Writes a mono file with 8000 frames a second and returns its path. Length follows from
    // `frames`: 12000 last 1.5 seconds, 2000 a quarter of one.
    std::string wav(const std::string& name, int frames) {
        return folder_.write(name, sxtest::wavBytes(8000, 1, sxtest::squareWave(frames, 8000)));
    }

    // As members these two are set up before `SetUp` and go after `TearDown`: the driver is chosen
    // before an engine exists, and the sound files stay until the engine is destroyed.
    testutil::EnvVar driver_{"SDL_AUDIODRIVER", "dummy"};
    sxtest::TempFolder folder_;
};

TEST_F(DropsTrayTimersTest, DroppedSoundsJoinTheCurrentCategory) {
    // A real folder with a sound file's ending must be refused, so the extension alone does not
    // decide. The sounds `a`, `b` and `c` are not created on disk and join all the same.
    std::filesystem::create_directory(folder_.file("pack.mp3"));
    const std::string a = "C:\\下载\\a.mp3", b = "C:\\下载\\b.WAV", c = "C:\\下载\\c.MP3";
    // Endings count in either case. The refused entries stand before `c`, which shows that a bad
    // line is skipped and does not end the drop.
    onSoundFilesDropped(joined({a, b, folder_.file("pack.mp3"), "C:\\下载\\文档.txt", "C:\\下载\\无扩展名",
                                "C:\\下载\\", "", c}));
    ASSERT_EQ(soundList().getItemCount(), 5) << "two sounds there, three dropped ones added";
    ASSERT_EQ(soundStore().getItemCount(1), 5);
    const struct {
        int row;
        std::string text, data, tip;
    } rows[] = {{3, "a", "a", a}, {4, "b", "b", b}, {5, "c", "c", c}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.tip);
        EXPECT_EQ(soundList().getCellText(r.row), r.text);
        EXPECT_EQ(soundList().getItemData(r.row), r.data);
        EXPECT_EQ(soundList().getCellTip(r.row), r.tip);
        EXPECT_EQ(soundList().getItemIcon(r.row), appAssetBytes("sound_tile.png"));
        // The store keeps the same values in other slots than the list: its text is the list's
        // item data, the full name, and its item data is the list's tip, the path.
        EXPECT_EQ(soundStore().getText(1, r.row), r.data);
        EXPECT_EQ(soundStore().getItemData(1, r.row), r.tip);
    }
    EXPECT_EQ(categoryList().getCellText(1), "默认音效(5)");
    EXPECT_EQ(soundStore().groupCaption(1), "默认音效(5)");
    EXPECT_EQ(soundStore().getItemCount(2), 0) << "other categories untouched";
    // A category without sounds shows 空 in place of a count of 0.
    EXPECT_EQ(categoryList().getCellText(2), "铃声(空)");
}

TEST_F(DropsTrayTimersTest, ARowShowsFourCharactersOfTheName) {
    // The second category starts empty, so the dropped sounds become rows 1 and 2.
    switchToCategory(2);
    const std::string path = "D:\\素材\\我的音效文件.mp3";
    onSoundFilesDropped(path);
    onSoundFilesDropped(path);
    ASSERT_EQ(soundList().getItemCount(), 2) << "no duplicate test";
    // The name has six characters and the cell keeps the first four. The cut goes by characters,
    // not bytes, and the full name stays in the item data.
    EXPECT_EQ(soundList().getCellText(1), "我的音效");
    EXPECT_EQ(soundList().getItemData(1), "我的音效文件");
    EXPECT_EQ(soundList().getCellTip(1), path);
    EXPECT_EQ(categoryList().getCellText(2), "铃声(2)");
    EXPECT_EQ(soundStore().groupCaption(2), "铃声(2)");
    EXPECT_EQ(categoryList().getCellText(1), "默认音效(2)");
}

TEST_F(DropsTrayTimersTest, NothingJoinsWithoutACurrentCategoryOrASoundFile) {
    // Only categories 1 and 2 exist, so 0 and 3 name none. The last row tries near misses: another
    // ending, a sound ending in the middle of the name, and a name that is "mp3" without a dot.
    const struct {
        const char* name;
        int category;
        std::string paths;
    } rows[] = {{"no category", 0, "C:\\a.mp3"},
                {"a category that is gone", 3, "C:\\a.mp3"},
                {"no sound file", 1, "C:\\a.mp4\r\nC:\\b.mp3.txt\r\nC:\\mp3"}};
    for (const auto& row : rows) {
        // Set directly rather than through `switchToCategory`, so the list keeps showing its two
        // rows and any added one would be noticed.
        globals().values.currentCategory = row.category;
        onSoundFilesDropped(row.paths);
        EXPECT_EQ(soundList().getItemCount(), 2) << row.name;
        EXPECT_EQ(soundStore().getItemCount(1) + soundStore().getItemCount(2), 2) << row.name;
        EXPECT_EQ(categoryList().getCellText(1), "默认音效(2)") << row.name;
    }
}

// A drop anywhere on the main window reaches the handler as one text of paths.
TEST_F(DropsTrayTimersTest, AFileDroppedOnTheMainWindowJoins) {
    // The text file lies between the two sounds, so the sounds must take rows 3 and 4 in their
    // dropped order without a gap.
    headless::dropFiles({300, 300}, {"C:\\下载\\鼓声.mp3", "C:\\下载\\说明.txt", "C:\\下载\\号角.wav"});
    pump();
    ASSERT_EQ(soundList().getItemCount(), 4);
    EXPECT_EQ(soundList().getCellTip(3), "C:\\下载\\鼓声.mp3");
    EXPECT_EQ(soundList().getCellTip(4), "C:\\下载\\号角.wav");
    EXPECT_EQ(categoryList().getCellText(1), "默认音效(4)");
}

TEST_F(DropsTrayTimersTest, TrayCodesShowOrHideTheMainWindowOrOpenTheMainMenu) {
    buildPopupMenus();
    // Code 1 toggles the main window, except that it brings it back from the mini window or from
    // being minimised. Codes 2 and 9 leave it as it was, shown or hidden.
    const struct {
        const char* name;
        bool mainShown, miniOpen;
        int code;
        bool mainShownAfter;
    } rows[] = {
        {"click on the hidden window", false, false, 1, true},
        {"click on the shown window", true, false, 1, false},
        {"click from the mini window", false, true, 1, true},
        {"double click", false, false, 2, false},
        {"double click while shown", true, false, 2, true},
        {"an unknown code", true, false, 9, true},
        {"click on the minimised window", true, false, 1, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one window, so each sets its own starting state instead of relying on
        // what the row before left.
        ShowWindow(mainWindow, row.mainShown ? SW_SHOWNORMAL : SW_HIDE);
        // The row's name is part of the set-up: the word "minimised" in it is what makes the
        // window start that way.
        const bool minimised = std::string(row.name).find("minimised") != std::string::npos;
        // `CloseWindow` minimises a window and does not destroy it.
        if (minimised) CloseWindow(mainWindow);
        if (row.miniOpen) {
            HostCreateArgs mini;
            mini.width = 362, mini.height = 70;
            ASSERT_TRUE(globals().miniWindowFrame.create(mini));
        }
        pump();
        onTrayEvent(row.code);
        pump();
        EXPECT_EQ(IsWindowVisible(mainWindow) != 0, row.mainShownAfter);
        // A minimised window still counts as visible, so the check above cannot tell a restored
        // one from one left minimised.
        if (minimised) {
            EXPECT_FALSE(IsIconic(mainWindow)) << "the first click restores it";
        }
        EXPECT_EQ(globals().miniWindowFrame.isCreated(), 0) << "the two windows never show together";
        // None of these codes opens the menu. The right click that does has its own test.
        EXPECT_FALSE(IsWindowVisible(globals().popupMenus[MENU_MAIN].getWindow()));
    }
}

TEST_F(DropsTrayTimersTest, ARightClickOnTheTrayOpensTheMainMenuBelowTheMouse) {
    buildPopupMenus();
    // The icon has to be registered with the callback message first, since the click reaches the
    // main window through it.
    ASSERT_TRUE(TraySetIcon(mainWindow, kTrayCallbackMessage, "", "Sonivex"));
    const Point mouse{500, 300};
    headless::mouseMove(mouse);
    pump();
    headless::trayClick(kTrayRightClick, mainWindow);
    pump();
    const Hwnd menu = globals().popupMenus[MENU_MAIN].getWindow();
    ASSERT_TRUE(IsWindowVisible(menu));
    const Rect r = windowRect(menu);
    EXPECT_EQ(r.left, mouse.x);
    // Tray clicks open the menu 20 pixels below the pointer, here at 320.
    EXPECT_EQ(r.top, mouse.y + 20);
    EXPECT_TRUE(IsWindowVisible(mainWindow)) << "the main window is left as it is";
}

// The pointer came to the icon from the desktop, where the program saw none of its moves: the
// menu opens at the click's place, not where the pointer last was over the program's windows.
TEST_F(DropsTrayTimersTest, TheTrayMenuOpensAtTheClickWhereverThePointerCameFrom) {
    buildPopupMenus();
    ASSERT_TRUE(TraySetIcon(mainWindow, kTrayCallbackMessage, "", "Sonivex"));
    // Leaves the last seen pointer position far from the icon. A menu opened there would be 400
    // pixels off in x, more than its own width, and fail the check below.
    headless::mouseMove({500, 300});
    pump();
    const Point icon{900, 700};
    headless::trayClickAt(kTrayRightClick, icon, mainWindow);
    pump();
    const Hwnd menu = globals().popupMenus[MENU_MAIN].getWindow();
    ASSERT_TRUE(IsWindowVisible(menu));
    const Rect r = windowRect(menu);
    const Rect work = {0, 0, 1920, 1040};
    // Kept on the screen, the menu stays beside the icon.
    EXPECT_LE(std::abs(r.left - icon.x), r.width());
    // The extra 20 pixels allow for the gap a tray click leaves between pointer and menu.
    EXPECT_LE(std::abs(r.top - icon.y), r.height() + 20);
    EXPECT_LE(r.bottom, work.bottom + 40);
}

// The bar follows the engine in whole seconds; once the engine has nothing playing the
// timer stops and the playing tile becomes idle again, however the sound ended.
TEST_F(DropsTrayTimersTest, TheLocalTimerEndsWithTheSoundAndRestoresTheTile) {
    createEngine();
    enum Midway { kNothing, kClose, kCutTheFile };
    // The maximum is the length in whole seconds, rounded down: 12000 frames are 1.5 seconds and
    // give 1, 2000 give 0. A closed engine has no length left and gives 0. The cut file ends at
    // one second and gives 1.
    const struct {
        const char* name;
        std::string file;
        int midwayMs;
        Midway midway;
        int maximum;  // the bar's maximum at the end
    } rows[] = {
        {"plays to its end", wav("end.wav", 12000), -1, kNothing, 1},
        {"shorter than a second", wav("short.wav", 2000), -1, kNothing, 0},
        {"closed on the way", wav("closed.wav", 40000), 400, kClose, 0},
        {"its file cut short while it plays", wav("cut.wav", 40000), 300, kCutTheFile, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The playing state is set by hand, without the play handler: the mark on row 2 and
        // `playingSoundRow`, which tells the timer which tile to restore.
        ItemChange playing;
        playing.icon = kPlayingMark;
        soundList().setItem(2, playing);
        globals().values.playingSoundRow = 2;
        // The sound opens before the timer starts, because a tick that finds nothing playing ends
        // the timer at once.
        globals().playerEngine.open(row.file);
        setLocalPlayTimer(kLocalPlayTimerMs);
        ASSERT_EQ(localPlayTimerPeriod(), kLocalPlayTimerMs);
        // A tick that found the engine playing leaves the timer and the playing tile.
        int stepsWhilePlaying = 0, stoppedWhilePlaying = 0;
        // The longest file lasts 5 seconds, so the limit of 10 is reached only if the timer fails
        // to stop.
        runTimer(
            &localPlayTimerPeriod, 10000, row.midwayMs,
            [&] {
                if (row.midway == kClose) globals().playerEngine.close();
                // Leaves the 44 byte header and 8000 samples of 2 bytes, so a 5 second file
                // shrinks to one second during playback.
                if (row.midway == kCutTheFile) std::filesystem::resize_file(row.file, 44 + 2 * 8000);
            },
            [&] {
                // This runs after the tick. If the engine still plays now, it was playing during
                // the tick too, so the timer and the mark must be untouched. If it has ended
                // since, nothing can be said and the step is not counted.
                if (!enginePlays()) return;
                ++stepsWhilePlaying;
                if (localPlayTimerPeriod() != kLocalPlayTimerMs || soundList().getItemIcon(2) != kPlayingMark)
                    ++stoppedWhilePlaying;
            });
        EXPECT_EQ(localPlayTimerPeriod(), 0) << "stopped";
        // Without a step that saw the sound playing, the zero expected below would prove nothing.
        EXPECT_GT(stepsWhilePlaying, 0);
        EXPECT_EQ(stoppedWhilePlaying, 0) << "running while the sound plays";
        EXPECT_EQ(soundList().getItemIcon(2), appAssetBytes("sound_tile.png"));
        EXPECT_EQ(soundList().getItemIcon(1), "") << "other rows untouched";
        EXPECT_EQ(globals().playProgressBar.getMaximum(), row.maximum);
    }
}

TEST_F(DropsTrayTimersTest, APlayingRowThatIsGoneIsNotRestored) {
    createEngine();
    // The list has two rows, so row 7 stands for a sound removed while it played. The timer must
    // still stop, and no row may be added.
    globals().values.playingSoundRow = 7;
    globals().playerEngine.open(wav("short.wav", 800));
    setLocalPlayTimer(kLocalPlayTimerMs);
    runTimer(&localPlayTimerPeriod, 5000);
    EXPECT_EQ(localPlayTimerPeriod(), 0);
    EXPECT_EQ(soundList().getItemCount(), 2);
}

TEST_F(DropsTrayTimersTest, ThePreviewTimerEndsWithTheSoundAndRestoresTheRow) {
    createEngine();
    buildResultList(mainWindow);
    // Two rows with a title, a progress cell in column 4 and a button in column 5, the cells the
    // timer changes. Row 2 plays and row 1 shows whether others are left alone.
    for (int r = 1; r <= 2; ++r) {
        ItemArgs row;
        row.text = std::to_string(r);
        resultList().insertItem(row);
        CellChange title;
        title.column = 2;
        title.text = "掌声" + std::to_string(r);
        resultList().setCell(r, title);
        resultList().setProgressCellStyle(r, 4);
        CellButtonArgs play;
        play.text = "播放";
        resultList().addCellButton(r, 5, play);
    }
    const struct {
        const char* name;
        std::string file;
        int closeAfterMs;  // -1: plays to its end
        int maximum;
        // Positions are whole seconds too: a sound of 1.5 seconds gets to 1, while one stopped
        // after 400 ms stays at 0.
        int highestPosition;  // the most the cell showed while the sound played
    } rows[] = {{"plays to its end", wav("end.wav", 12000), -1, 1, 1},
                {"stopped on the way", wav("stopped.wav", 40000), 400, 0, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CellChange note;
        note.column = 2;
        note.secondText = "      正在播放中";
        resultList().setCell(2, note);
        // The column comes first here, then the row, unlike in `addCellButton` and `cell`.
        resultList().setCellButtonImages(5, 2, 1, 2, kPlayingMark);
        globals().values.playingResultRow = 2;
        globals().playerEngine.open(row.file);
        setResultPlayTimer(kResultPlayTimerMs);
        // Starts below every real position, so a run that never saw the sound playing fails
        // instead of passing as 0.
        int highest = -1;
        runTimer(
            &resultPlayTimerPeriod, 10000, row.closeAfterMs, [&] { globals().playerEngine.close(); },
            [&] {
                // Sampled during playback because the position returns to 0 at the end and could
                // not be read afterwards.
                if (enginePlays()) highest = std::max(highest, resultList().getProgressPosition(2, 4));
            });
        EXPECT_EQ(resultPlayTimerPeriod(), 0) << "stopped";
        EXPECT_EQ(resultList().getProgressMaximum(2, 4), row.maximum);
        EXPECT_EQ(highest, row.highestPosition) << "whole seconds while it played";
        EXPECT_EQ(resultList().getProgressPosition(2, 4), 0) << "back to the start";
        EXPECT_EQ(resultList().cell(2, 2)->subText, "") << "the note is cleared";
        EXPECT_EQ(resultList().cell(2, 5)->buttons[0].normalImage, appAssetBytes("play_button.png")) << "the idle 播放 button";
        EXPECT_EQ(resultList().cell(2, 5)->buttons[0].hotImage, appAssetBytes("play_button_hot.png"));
        // The note and the title share a cell, so clearing the one must leave the other.
        EXPECT_EQ(resultList().getCellText(2, 2), "掌声2");
        EXPECT_EQ(resultList().getProgressMaximum(1, 4), 100) << "other rows untouched";
    }
}

}  // namespace
}  // namespace sonivex
