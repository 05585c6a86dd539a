// The buttons of the online result rows on the whole main window, clicked with the mouse:
// "播放" previews the row's sound from the local sound site (under the mirror host) and a
// second click stops it, "修改" edits the title in place (ended by leaving it or by Enter).
// The engine plays on SDL's dummy driver.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "app/online/SoundSearch.h"
#include "app/frame/AppAssets.h"
#include "app/main/Navigation.h"
#include "app/board/SoundTiles.h"
#include "app/online/ResultRows.h"
#include "app/online/ResultActions.h"
#include "app/board/SoundPlayback.h"
#include "app/support/MainWindowScene.h"
#include "app/online/ResultPreview.h"
#include "platform/audio/audio_fixtures.h"
#include "platform/net/ConnectTo.h"
#include "platform/trace.h"
#include "support/EnvVar.h"
#include "support/SoundSite.h"

namespace sonivex {
namespace {

using namespace platform;
using sxtest::SoundSite;

// Samples per second of the test sounds; sound(3.0) therefore asks for 3.0 * 8000 = 24000 samples
// and sound(0.2) for 1600.
constexpr int kRate = 8000;
// Button numbers as getCellButtonRect counts them, from 1. The cell's own buttons vector counts
// from 0, so kPlay is buttons[0] in playImage and expectIdle.
constexpr int kPlay = 1, kEdit = 2;

// Fixture with five result rows whose addresses name the mirror host while the connections go to
// site_. Rows differ in title and path, so a request's target tells which row was fetched. Tests
// click through clickButton, drive the preview's timer with tick, and check a row with
// expectPlaying or expectIdle.
class ResultActionsTest : public testing::MainWindowScene {
protected:
    void SetUp() override {
        MainWindowScene::SetUp();
        // With recording on, the scene records outward calls; the preview's fetch has to really
        // reach the local site.
        trace::setRecording(false);
        net::setConnectTo({site_.connectToEntry(std::string(kSoundMirrorHost))});
        // A fatal failure in SetUp keeps the test body from running, so no test clicks "播放"
        // without an engine.
        ASSERT_GT(g().playerEngine.handle(), 0) << "no engine";
        // Page 3 holds the online results; the rows' buttons must be laid out there before the
        // mouse can hit them.
        showNavigationPage(3);
        for (int r = 1; r <= 5; ++r) {
            // Three seconds outlast the checks that follow a click, and are also the length that
            // the progress test expects as the cell's maximum.
            site_.serve(soundPath(r), sound(3.0));
            addRow(r, "掌声" + std::to_string(r), soundAddress(r));
        }
        g().soundLists[1].redraw();
        pump();
    }
    // The engine is closed and both play timers are stopped while the window still exists. The
    // connection redirect is global, so it is emptied here or the next test would inherit it.
    void TearDown() override {
        g().playerEngine.close();
        setResultPlayTimer(0);
        setLocalPlayTimer(0);
        net::setConnectTo({});
        MainWindowScene::TearDown();
    }

    static std::string soundPath(int r) { return "/mp3/" + std::to_string(r) + ".wav"; }
    static std::string soundAddress(int r) { return "http://" + std::string(kSoundMirrorHost) + soundPath(r); }
    static std::string sound(double seconds) {
        return sxtest::wavBytes(kRate, 1, sxtest::squareWave(static_cast<int>(seconds * kRate), 8000));
    }
    // Expects the list to number the new row r, which holds only when rows are added in order from
    // 1. The ASSERT returns from this helper alone; SetUp's loop goes on.
    static void addRow(int r, const std::string& title, const std::string& address) {
        ASSERT_EQ(addResultRow({std::to_string(r), title, address}, ResultRowPictures::load()), r);
    }
    static ListViewElement& results() { return g().soundLists[1]; }
    // The preview's note sits in the title cell's subText, apart from the title itself, so both
    // can be checked separately. The row must exist, because the cell pointer is not tested.
    static std::string note(int r) { return results().cell(r, kResultTitleColumn)->subText; }
    static std::string playImage(int r) { return results().cell(r, kResultButtonColumn)->buttons[0].normalImage; }
    static bool enginePlays() { return g().playerEngine.state() == PLAYER_STATE_PLAYING; }

    // Clicks the middle of a button. The button's rectangle is relative to the list, so the list's
    // corner is added: with list.left 100 and a button from 20 to 40, x is 100 + 30 = 130. A
    // button without width fails here rather than sending the click somewhere else.
    void clickButton(int row, int button) {
        const Rect list = results().getHostRect();
        const Rect b = results().getCellButtonRect(kResultButtonColumn, row, button);
        ASSERT_GT(b.width(), 0) << "row " << row << " button " << button << " not laid out";
        clickAt(screenPoint(list.left + (b.left + b.right) / 2, list.top + (b.top + b.bottom) / 2));
    }
    std::vector<std::string> soundRequests() const {
        std::vector<std::string> out;
        for (const SoundSite::Request& r : site_.requests()) out.push_back(r.target);
        return out;
    }
    // Lets the preview's timer tick while the engine plays in real time.
    void tick(int times) {
        // Two clocks are involved: the scene's clock jumps one timer period so that pump finds the
        // timer due, while the short real sleep lets the engine, which plays in real time, move
        // on.
        for (int i = 0; i < times; ++i) {
            clock_->advance(kResultPlayTimerMs);
            pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    // Fits only rows that still have their title from SetUp, as the title is rebuilt from the row
    // number.
    void expectPlaying(int r) {
        SCOPED_TRACE("row " + std::to_string(r) + " plays");
        EXPECT_EQ(g().values.playingResultRow, r);
        EXPECT_EQ(resultPlayTimerPeriod(), kResultPlayTimerMs);
        EXPECT_EQ(note(r), kPreviewNote);
        EXPECT_EQ(results().getCellText(r, kResultTitleColumn), "掌声" + std::to_string(r)) << "the title stays";
        // Without the picture's bytes there is nothing to compare with, so the check is left out.
        if (!appAssetBytes("stop_button.png").empty()) {
            EXPECT_EQ(playImage(r), appAssetBytes("stop_button.png"));
        }
        EXPECT_TRUE(enginePlays());
    }
    // Looks at the row's cells only, not at the engine or the timer, so it can be used on one row
    // while another plays. The progress check expects 0 and so does not fit a row that keeps a
    // download's progress.
    void expectIdle(int r) {
        SCOPED_TRACE("row " + std::to_string(r) + " idle");
        EXPECT_EQ(note(r), "");
        EXPECT_EQ(playImage(r), appAssetBytes("play_button.png"));
        EXPECT_EQ(results().cell(r, kResultButtonColumn)->buttons[0].hotImage, appAssetBytes("play_button_hot.png"));
        EXPECT_EQ(results().getProgressPosition(r, kResultProgressColumn), 0);
    }

    // Members are constructed before SetUp runs, so the driver is already chosen when SetUp checks
    // the engine.
    testutil::EnvVar driver_{"SDL_AUDIODRIVER", "dummy"};
    SoundSite site_;
    sxtest::TempFolder folder_;
};

TEST_F(ResultActionsTest, PlayFetchesTheRowsAddressAndASecondClickStopsIt) {
    clickButton(3, kPlay);
    // The request may arrive after the click has returned, so it is awaited before requests()[0]
    // is read.
    ASSERT_TRUE(site_.waitForRequests(1));
    EXPECT_EQ(soundRequests(), std::vector<std::string>{soundPath(3)});
    // The connection went to the local site, yet the request still names the mirror host.
    EXPECT_EQ(site_.requests()[0].header("Host"), kSoundMirrorHost);
    expectPlaying(3);

    clickButton(3, kPlay);
    EXPECT_FALSE(enginePlays());
    EXPECT_EQ(resultPlayTimerPeriod(), 0);
    EXPECT_EQ(localPlayTimerPeriod(), 0);
    EXPECT_EQ(g().values.playingResultRow, -1);
    expectIdle(3);
    EXPECT_EQ(soundRequests().size(), 1u) << "the stop fetched nothing";
}

TEST_F(ResultActionsTest, PlayEndsWhatPlaysBeforeItStarts) {
    const std::string local = folder_.write("local.wav", sound(3.0));
    ASSERT_GT(addSoundRow("本地", local), 0);
    // The item count is also the number of the last row, the one just added.
    playSoundRow(g().soundLists[0].getItemCount());
    ASSERT_TRUE(enginePlays());
    ASSERT_EQ(localPlayTimerPeriod(), kLocalPlayTimerMs);
    // Kept before the click, because starting the preview sets playingSoundRow to -1 and the
    // tile's icon is checked afterwards.
    const int tile = g().values.playingSoundRow;

    clickButton(5, kPlay);
    ASSERT_TRUE(site_.waitForRequests(1));
    expectPlaying(5);
    EXPECT_EQ(localPlayTimerPeriod(), 0);
    EXPECT_EQ(g().soundLists[0].getItemIcon(tile), appAssetBytes("sound_tile.png")) << "the tile is idle again";
    EXPECT_EQ(g().values.playingSoundRow, -1);

    clickButton(3, kPlay);
    expectIdle(5);
    expectPlaying(3);
    ASSERT_TRUE(site_.waitForRequests(2));
    EXPECT_EQ(soundRequests(), (std::vector<std::string>{soundPath(5), soundPath(3)}));
}

TEST_F(ResultActionsTest, OnlyWebAddressesArePreviewed) {
    const std::string file = folder_.write("on disk.wav", sound(3.0));
    const struct {
        const char* name;
        std::string address;
        bool plays;
    } rows[] = {{"a local file", file, false},
                {"a file address", "file://" + file, false},
                {"a share", "\\\\server\\share\\a.wav", false},
                {"ftp", "ftp://" + std::string(kSoundMirrorHost) + soundPath(1), false},
                {"empty", "", false},
                {"http in capitals", "HTTP://" + std::string(kSoundMirrorHost) + soundPath(1), true}};
    // The cases share row 1 and one site, so the request list at the end covers them together:
    // exactly one fetch, from the capitals case. The ftp case names the same host and path, and
    // would show up as a second entry if it were fetched over http.
    for (const auto& each : rows) {
        SCOPED_TRACE(each.name);
        CellChange address;
        address.column = kResultAddressColumn;
        address.text = each.address;
        results().setCell(1, address);
        clickButton(1, kPlay);
        EXPECT_EQ(enginePlays(), each.plays);
        EXPECT_EQ(resultPlayTimerPeriod(), each.plays ? kResultPlayTimerMs : 0);
        EXPECT_EQ(g().values.playingResultRow, each.plays ? 1 : -1);
        EXPECT_EQ(note(1), each.plays ? kPreviewNote : "");
        if (each.plays) {
            ASSERT_TRUE(site_.waitForRequests(1));
            // Stops the preview again, so that a following case would start with nothing playing.
            clickButton(1, kPlay);
        }
    }
    EXPECT_EQ(soundRequests(), std::vector<std::string>{soundPath(1)}) << "only the web address was fetched";
}

TEST_F(ResultActionsTest, APreviewThatEndedPlaysAgainOnTheNextClick) {
    // Replaces the three-second sound from SetUp with a short one that can end during the test.
    site_.serve(soundPath(2), sound(0.2));
    clickButton(2, kPlay);
    // Waits for the engine to reach the end, for at most 5000 / 20 = 250 ticks; each sleeps at
    // least 5 ms, so the limit is no less than 1.25 seconds.
    for (int waited = 0; enginePlays() && waited < 5000; waited += 20) tick(1);
    // The engine may stop after the last timer tick, so the timer gets two more to notice it and
    // reset the row.
    tick(2);
    EXPECT_EQ(resultPlayTimerPeriod(), 0) << "the timer saw the end";
    EXPECT_EQ(g().values.playingResultRow, -1);
    expectIdle(2);

    clickButton(2, kPlay);
    // Had playingResultRow stayed at 2, this click would count as the second one and stop instead
    // of play.
    EXPECT_EQ(g().values.playingResultRow, 2) << "one click plays it again";
    ASSERT_TRUE(site_.waitForRequests(2));
    EXPECT_EQ(soundRequests(), (std::vector<std::string>{soundPath(2), soundPath(2)}));
}

// The progress cell is the download's first: a preview moves it only while it holds no
// download, and gives back 0 only to a cell it moved. A download counts for the row that
// shows its sound, not for the row number it was started from.
TEST_F(ResultActionsTest, ThePreviewLeavesADownloadsProgressAlone) {
    enum Running { kNone, kThisRow, kGoneFromList };
    const struct {
        const char* name;
        int position;      // before the preview
        Running running;   // which download runs
        bool moved;        // the preview shows its own progress
        int finishedMidway;  // > 0: a download fills the cell to this between two ticks
    } rows[] = {{"a fresh row", 0, kNone, true, 0},
                {"a downloaded row", 100, kNone, false, 0},
                {"a row whose download runs", 40, kThisRow, false, 0},
                {"a row whose download just started", 0, kThisRow, false, 0},
                {"a download that finished between two ticks", 0, kNone, true, 100},
                {"a search put another sound on the download's row", 0, kGoneFromList, true, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The cases share row 4, and a preview that moved the cell leaves its own maximum there,
        // so the scale of 100 is set anew.
        results().setProgressMaximum(4, kResultProgressColumn, 100);
        results().setProgressPosition(4, kResultProgressColumn, row.position);
        // As a "收藏" click on row 4 leaves them while its download runs.
        g().values.downloadBusy = row.running == kNone ? 0 : 1;
        g().values.downloadRow = row.running == kNone ? 0 : 4;
        // The row number is 4 in both running cases; only the address tells them apart. Address 9
        // belongs to none of the five rows, so that download no longer has a row in the list.
        g().values.lastDownloadAddress = row.running == kThisRow       ? soundAddress(4)
                                         : row.running == kGoneFromList ? soundAddress(9)
                                                                        : "";
        clickButton(4, kPlay);
        ASSERT_TRUE(enginePlays());
        // The engine plays from the click on but knows the length only once the sound's
        // header has come over the network; the ticks below are to see it.
        ASSERT_TRUE(sxtest::waitFor([] { return g().playerEngine.duration() > 0; })) << "the sound never arrived";
        tick(5);
        EXPECT_EQ(results().getProgressMaximum(4, kResultProgressColumn), row.moved ? 3 : 100)
            << "the preview's length in seconds";
        if (row.finishedMidway > 0) {
            // Plays the part of a download that takes over the cell while the preview runs; the
            // following ticks must not put the preview's scale of 3 back.
            results().setProgressMaximum(4, kResultProgressColumn, 100);
            results().setProgressPosition(4, kResultProgressColumn, row.finishedMidway);
            tick(3);
            EXPECT_EQ(results().getProgressMaximum(4, kResultProgressColumn), 100) << "the download's cell";
        }
        clickButton(4, kPlay);
        // What the stop must leave: 100 for the download that finished midway, 0 for a cell the
        // preview moved, otherwise the position from before, such as 40.
        const int kept = row.finishedMidway > 0 ? row.finishedMidway : row.moved ? 0 : row.position;
        EXPECT_EQ(results().getProgressPosition(4, kResultProgressColumn), kept);
        EXPECT_EQ(note(4), "");
    }
    // The last case leaves the busy mark at 1, which must not outlive the test.
    g().values.downloadBusy = 0;
}

TEST_F(ResultActionsTest, EditChangesTheTitleInPlace) {
    const struct {
        const char* name;
        std::string typed;
        std::string title;  // after the edit
        bool byEnter;       // ended by Enter, else by the focus going to the search box
    } rows[] = {{"a new title", "鼓声", "鼓声", false},
                {"unchanged", "掌声2", "掌声2", false},
                {"emptied", "", "", false},
                {"a new title ended by Enter", "鼓声", "鼓声", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        clickButton(2, kEdit);
        TextBoxElement& editor = results().editBox();
        ASSERT_EQ(editor.isCreated(), 1) << "no editor";
        // The editor opens with the row's present title, checked before the typed text replaces
        // it.
        EXPECT_EQ(editor.caption(), results().getCellText(2, kResultTitleColumn));
        editor.caption(row.typed);
        if (row.byEnter) {
            platform::headless::pressKey(platform::VK_RETURN);
            pump();
        } else {
            clickElement(g().mainTextBoxes[0]);  // the editor loses the focus to the search box
        }
        EXPECT_EQ(editor.isCreated(), 0) << "the editor is gone";
        EXPECT_EQ(results().getCellText(2, kResultTitleColumn), row.title);
        EXPECT_EQ(results().getCellText(2, 3), soundAddress(2)) << "the address stays";
        EXPECT_EQ(results().getCellText(1, kResultTitleColumn), "掌声1") << "other rows untouched";
        showNavigationPage(3);
        pump();
        // Puts the title back, since each case edits row 2 and "unchanged" relies on finding "掌声2"
        // there.
        CellChange reset;
        reset.column = kResultTitleColumn;
        reset.text = "掌声2";
        results().setCell(2, reset);
    }
}

}  // namespace
}  // namespace sonivex
