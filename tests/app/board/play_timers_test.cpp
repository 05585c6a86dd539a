// The play-progress timers of a board sound and of a result's preview.
#include <gtest/gtest.h>

#include "app/online/ResultPreview.h"
#include "app/support/HandlersScene.h"

namespace sonivex {
namespace {

using namespace platform;
using namespace testing;

using PlayTimersTest = HandlersScene;

// The bar follows the engine in whole seconds; once the engine has nothing playing the
// timer stops and the playing tile becomes idle again, however the sound ended.
TEST_F(PlayTimersTest, TheLocalTimerEndsWithTheSoundAndRestoresTheTile) {
    createEngine();
    enum Midway { kNothing, kClose, kCutTheFile };
    // Each row ends the sound in a different way, and the checks after the run are the same for
    // all of them except the bar's maximum.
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
        // Each pass marks tile 2 as playing again, because the pass before left it with the idle
        // picture. Tile 1 never gets the mark, so it shows whether the restore touched another
        // row.
        ItemChange playing;
        playing.icon = kPlayingMark;
        soundList().setItem(2, playing);
        globals().values.playingSoundRow = 2;
        globals().playerEngine.open(row.file);
        setLocalPlayTimer(kLocalPlayTimerMs);
        // Checked before the run, since a timer that never started would also give the period 0
        // expected at the end.
        ASSERT_EQ(localPlayTimerPeriod(), kLocalPlayTimerMs);
        // A tick that found the engine playing leaves the timer and the playing tile.
        int stepsWhilePlaying = 0, stoppedWhilePlaying = 0;
        runTimer(
            &localPlayTimerPeriod, 10000, row.midwayMs,
            [&] {
                if (row.midway == kClose) globals().playerEngine.close();
                // The file is opened at full length and then cut to 44 + 16000 = 16044 bytes, so
                // the sound has to end by running out of data, with no call to close.
                if (row.midway == kCutTheFile) std::filesystem::resize_file(row.file, 44 + 2 * 8000);
            },
            [&] {
                // The tick that finds the engine silent is the one that stops the timer and
                // restores the tile, so only ticks with the engine still playing are judged.
                if (!enginePlays()) return;
                ++stepsWhilePlaying;
                if (localPlayTimerPeriod() != kLocalPlayTimerMs || soundList().getItemIcon(2) != kPlayingMark)
                    ++stoppedWhilePlaying;
            });
        EXPECT_EQ(localPlayTimerPeriod(), 0) << "stopped";
        // Without at least one playing tick, the zero expected of the next count would prove
        // nothing.
        EXPECT_GT(stepsWhilePlaying, 0);
        EXPECT_EQ(stoppedWhilePlaying, 0) << "running while the sound plays";
        EXPECT_EQ(soundList().getItemIcon(2), appAssetBytes("sound_tile.png"));
        EXPECT_EQ(soundList().getItemIcon(1), "") << "other rows untouched";
        EXPECT_EQ(globals().playProgressBar.getMaximum(), row.maximum);
    }
}

// The list holds two sounds and the remembered row is 7, so the timer must still stop at the end
// of the sound, and the restore must neither fail nor add an item.
TEST_F(PlayTimersTest, APlayingRowThatIsGoneIsNotRestored) {
    createEngine();
    globals().values.playingSoundRow = 7;
    globals().playerEngine.open(wav("short.wav", 800));
    setLocalPlayTimer(kLocalPlayTimerMs);
    runTimer(&localPlayTimerPeriod, 5000);
    EXPECT_EQ(localPlayTimerPeriod(), 0);
    EXPECT_EQ(soundList().getItemCount(), 2);
}

TEST_F(PlayTimersTest, ThePreviewTimerEndsWithTheSoundAndRestoresTheRow) {
    createEngine();
    buildResultList(mainWindow);
    // Row 2 is the one previewed; row 1 is built the same way and left alone for comparison.
    // Column 2 holds the title, 4 the progress and 5 the play button.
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
        int highestPosition;  // the most the cell showed while the sound played
    } rows[] = {{"plays to its end", wav("end.wav", 12000), -1, 1, 1},
                {"stopped on the way", wav("stopped.wav", 40000), 400, 0, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CellChange note;
        note.column = 2;
        // The note is the cell's second text, apart from the title, so clearing it at the end must
        // leave "掌声2" in place.
        note.secondText = "      正在播放中";
        resultList().setCell(2, note);
        // The column comes before the row here, unlike in the calls that fill the cells.
        resultList().setCellButtonImages(5, 2, 1, 2, kPlayingMark);
        globals().values.playingResultRow = 2;
        globals().playerEngine.open(row.file);
        setResultPlayTimer(kResultPlayTimerMs);
        // Starting at -1 tells "no playing tick seen" from a highest position of 0, which the row
        // closed after 400 ms expects.
        int highest = -1;
        runTimer(
            &resultPlayTimerPeriod, 10000, row.closeAfterMs, [&] { globals().playerEngine.close(); },
            [&] {
                // Ticks after the sound has ended are left out, as the position is back at 0 by
                // then and would pass for a reading taken during play.
                if (enginePlays()) highest = std::max(highest, resultList().getProgressPosition(2, 4));
            });
        EXPECT_EQ(resultPlayTimerPeriod(), 0) << "stopped";
        EXPECT_EQ(resultList().getProgressMaximum(2, 4), row.maximum);
        EXPECT_EQ(highest, row.highestPosition) << "whole seconds while it played";
        EXPECT_EQ(resultList().getProgressPosition(2, 4), 0) << "back to the start";
        EXPECT_EQ(resultList().cell(2, 2)->subText, "") << "the note is cleared";
        EXPECT_EQ(resultList().cell(2, 5)->buttons[0].normalImage, appAssetBytes("play_button.png")) << "the idle 播放 button";
        EXPECT_EQ(resultList().cell(2, 5)->buttons[0].hotImage, appAssetBytes("play_button_hot.png"));
        EXPECT_EQ(resultList().getCellText(2, 2), "掌声2");
        EXPECT_EQ(resultList().getProgressMaximum(1, 4), 100) << "other rows untouched";
    }
}

}  // namespace
}  // namespace sonivex
