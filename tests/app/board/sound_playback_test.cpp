// Playing the board's sounds on the headless desktop with the player engine on SDL's dummy
// driver: tiles clicked in sequences, a missing file, the preview of a result ended by a
// local sound, Esc, the volume slider, the output devices and the category switch.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/core/SettingsFile.h"
#include "app/frame/AppAssets.h"
#include "app/board/LocalPage.h"
#include "app/settings/StartupConfig.h"
#include "app/online/ResultActions.h"
#include "app/board/SoundPlayback.h"
#include "app/board/SoundStore.h"
#include "app/support/AppScreenScene.h"
#include "app/support/DialogAnswers.h"
#include "app/support/SoundBoardLists.h"
#include "app/online/ResultPreview.h"
#include "app/board/CategoryList.h"
#include "app/start/MainWindowEvents.h"
#include "app/board/Volume.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/audio_fixtures.h"
#include "platform/audio/output_standin.h"
#include "platform/win/Callables.h"
#include "support/EnvVar.h"
#include "support/WaitFor.h"
#include "ui/containers/MessageDialog.h"

namespace sonivex {
namespace {

using namespace platform;
using namespace testing;

// A sound long enough to be playing throughout a test.
constexpr int kLongFrames = 8000 * 20;

class SoundPlaybackTest : public testing::AppScreenScene {
protected:
    void SetUp() override {
        AppScreenScene::SetUp();
        if (appAssetBytes("sound_tile_playing.png").empty() || appAssetBytes("sound_tile.png").empty())
            GTEST_SKIP() << "the tile pictures are not drawn";
        buildSoundBoardLists(mainWindow);
        savedSettingsPath_ = startupConfig().settingsPath;
        startupConfig().settingsPath = folder_.file("settings.ini");
        SliderCreateArgs slider;
        slider.host = mainWindow, slider.left = 300, slider.top = 400, slider.minimum = kMinVolume,
        slider.maximum = kMaxVolume;
        ASSERT_GT(globals().volumeSlider.create(slider), 0);
        globals().volumeSlider.position(60);
        LabelCreateArgs label;
        label.width = 60, label.height = 20;
        ASSERT_GT(globals().mainLabels[3].create(mainWindow, label), 0);
        buildMessageDialogs();
        bindSoundPlaybackEvents();
        bindUpwardCalls();  // a tile's press ends a result's preview as the start-up wires it
        // The two sounds of the first category as real files.
        paths_ = {wav("applause.wav"), wav("cheer.wav")};
        for (int row = 1; row <= 2; ++row) {
            ItemChange tip;
            tip.tip = paths_[static_cast<std::size_t>(row - 1)];
            soundList().setItem(row, tip);
            showIdleTile(row);  // as the board's filler leaves it
        }
    }
    void TearDown() override {
        setLocalPlayTimer(0);
        setResultPlayTimer(0);
        if (globals().playerEngine.handle() > 0) AudioDestroy(globals().playerEngine.handle());
        freeMessageDialogs();
        AppScreenScene::TearDown();
        startupConfig().settingsPath = savedSettingsPath_;
    }

    void createEngine() { ASSERT_GE(globals().playerEngine.create(mainWindow, 0, 0, 0, 0), 0); }
    std::string wav(const std::string& name) {
        return folder_.write(name, sxtest::wavBytes(8000, 1, sxtest::squareWave(kLongFrames, 8000)));
    }
    static bool enginePlays() { return globals().playerEngine.state() == PLAYER_STATE_PLAYING; }
    static bool tilePlaying(int row) { return soundList().getItemIcon(row) == appAssetBytes("sound_tile_playing.png"); }
    static bool tileIdle(int row) { return soundList().getItemIcon(row) == appAssetBytes("sound_tile.png"); }
    // A left click in the middle of the board's tile (rows run left to right, three a line).
    void clickTile(int row) {
        const Rect tile = tileRect(row);
        headless::click({tile.left + tile.width() / 2, tile.top + tile.height() / 2});
        pump();
    }
    // What the window shows of the element, row by row; empty when nothing is shown.
    std::vector<std::uint32_t> fieldPixels(const ComboBoxElement& element) {
        pump();
        const Surface* shown = headless::shownPicture(mainWindow);
        std::vector<std::uint32_t> pixels;
        if (!shown) return pixels;
        const Rect r = element.getHostRect();
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) pixels.push_back(shown->at(x, y));
        return pixels;
    }
    Rect tileRect(int row) const {
        const Rect w = windowRect(mainWindow);
        const int left = w.left + 70 + ((row - 1) % 3) * 123;
        const int top = w.top + 64 + ((row - 1) / 3) * 38;
        return {left, top, left + 123, top + 38};
    }

    testutil::EnvVar driver_{"SDL_AUDIODRIVER", "dummy"};
    sxtest::TempFolder folder_;
    std::vector<std::string> paths_;
    std::string savedSettingsPath_;
};

// Clicks on tiles in sequence: each step's row that plays, the looks of both tiles, the
// engine and the progress timer.
TEST_F(SoundPlaybackTest, ClicksPlaySwitchAndStopTiles) {
    createEngine();
    const struct {
        const char* name;
        int click;
        int playingRow;  // playingSoundRow afterwards
        bool plays;
    } steps[] = {{"first tile plays", 1, 1, true},
                 {"another tile takes over", 2, 2, true},
                 {"the playing tile again stops it", 2, -1, false},
                 {"and once more plays it from the start", 2, 2, true},
                 {"back to the first", 1, 1, true}};
    for (const auto& step : steps) {
        clickTile(step.click);
        EXPECT_EQ(globals().values.playingSoundRow, step.playingRow) << step.name;
        EXPECT_EQ(enginePlays(), step.plays) << step.name;
        EXPECT_EQ(localPlayTimerPeriod(), step.plays ? kLocalPlayTimerMs : 0) << step.name;
        EXPECT_EQ(globals().values.playingFilePath, paths_[static_cast<std::size_t>(step.click - 1)]) << step.name;
        for (int row = 1; row <= 2; ++row) {
            const bool playing = row == step.playingRow;
            EXPECT_EQ(tilePlaying(row), playing) << step.name << ", row " << row;
            EXPECT_EQ(tileIdle(row), !playing) << step.name << ", row " << row;
        }
        if (step.plays) {
            EXPECT_EQ(globals().playerEngine.volume(), 60) << step.name << ": the slider's volume";
        }
    }
}

// A tile whose file is gone (or a row that is none) shows the message; the sound that plays
// goes on, with its tile, its row and its timer.
TEST_F(SoundPlaybackTest, AMissingFileIsReportedAndTheSoundGoesOn) {
    createEngine();
    ItemArgs gone;
    gone.tip = folder_.file("deleted.wav");
    soundList().insertItem(gone);
    ItemArgs folderRow;
    folderRow.tip = folder_.file("");
    soundList().insertItem(folderRow);
    const struct {
        const char* name;
        int row;
        std::string path;
    } rows[] = {{"file deleted", 3, folder_.file("deleted.wav")}, {"a folder", 4, folder_.file("")},
                {"no such row", 9, ""}, {"blank space", 0, ""}};
    for (const auto& row : rows) {
        playSoundRow(1);
        ASSERT_TRUE(enginePlays());
        std::string message, caption;
        const TIMERPROC read = MakeTimerProc([&](Hwnd, UINT, std::intptr_t id, DWORD) {
            KillTimer(Hwnd(), id);
            for (const auto& dialog : messageDialogs()) {
                if (!dialog->window()) continue;
                message = dialog->label().caption();
                caption = GetWindowText(dialog->window());
                const Rect b = dialog->button(1).getHostRect();
                const Rect w = windowRect(dialog->window());
                headless::click({w.left + (b.left + b.right) / 2, w.top + (b.top + b.bottom) / 2});
            }
        });
        SetTimer(Hwnd(), 0, 10, read);
        playSoundRow(row.row);
        EXPECT_EQ(message, kSoundMissingMessage) << row.name;
        EXPECT_EQ(caption, kSoundMissingCaption) << row.name;
        EXPECT_EQ(globals().values.playingFilePath, row.path) << row.name << ": the path tried is kept";
        EXPECT_TRUE(enginePlays()) << row.name;
        EXPECT_EQ(globals().values.playingSoundRow, 1) << row.name;
        EXPECT_TRUE(tilePlaying(1)) << row.name;
        EXPECT_EQ(localPlayTimerPeriod(), kLocalPlayTimerMs) << row.name;
        playSoundRow(1);  // stops it for the next row
    }
}

// A tile whose file is there but plays nothing (0 bytes, cut before its first sound,
// overwritten with other bytes) shows the box of a missing file with its own message, and
// the sound that plays goes on.
TEST_F(SoundPlaybackTest, AFileThatPlaysNothingIsReportedAndTheSoundGoesOn) {
    createEngine();
    const std::string whole = sxtest::wavBytes(8000, 1, sxtest::squareWave(800, 8000));
    const struct {
        const char* name;
        std::string path;
    } rows[] = {{"0 bytes", folder_.write("empty.wav", "")},
                {"cut after its header", folder_.write("cut.wav", whole.substr(0, 44))},
                {"overwritten with text", folder_.write("text.mp3", std::string(3000, 'x'))}};
    for (const auto& row : rows) {
        ItemArgs item;
        item.tip = row.path;
        soundList().insertItem(item);
        const int added = soundList().getItemCount();
        playSoundRow(1);
        ASSERT_TRUE(enginePlays());
        testing::DialogAnswers boxes;
        clickTile(added);
        ASSERT_TRUE(sxtest::waitFor([&] { pump(); return !boxes.messages.empty(); })) << row.name;
        EXPECT_EQ(boxes.messages, std::vector<std::string>{kSoundUnplayableMessage}) << row.name;
        EXPECT_EQ(globals().values.playingFilePath, row.path) << row.name << ": the path tried is kept";
        EXPECT_TRUE(enginePlays()) << row.name;
        EXPECT_EQ(globals().values.playingSoundRow, 1) << row.name;
        EXPECT_TRUE(tilePlaying(1)) << row.name;
        EXPECT_FALSE(tilePlaying(added)) << row.name;
        playSoundRow(1);
    }
}

// A local sound ends the preview of a result: its timer stops, its row's play button and
// the progress the preview showed are idle again, the other rows are left alone.
TEST_F(SoundPlaybackTest, ALocalSoundEndsTheResultPreview) {
    createEngine();
    buildResultList(mainWindow);
    const std::string marked = "previewing";
    for (int r = 1; r <= 2; ++r) {
        resultList().insertItem(ItemArgs{});
        resultList().setProgressCellStyle(r, 4);
        CellButtonArgs play;
        play.text = "播放";
        resultList().addCellButton(r, 5, play);
        resultList().setCellButtonImages(5, r, 1, 2, marked, marked, marked);
    }
    resultList().setProgressPosition(1, 4, 7);
    showPreviewProgress(2, 10, 7);
    ASSERT_EQ(resultList().getProgressPosition(2, 4), 7);
    globals().values.playingResultRow = 2;
    setResultPlayTimer(kResultPlayTimerMs);
    clickTile(1);
    EXPECT_EQ(resultPlayTimerPeriod(), 0);
    EXPECT_EQ(resultList().cell(2, 5)->buttons[0].normalImage, appAssetBytes("play_button.png"));
    EXPECT_EQ(resultList().cell(2, 5)->buttons[0].hotImage, appAssetBytes("play_button_hot.png"));
    EXPECT_EQ(resultList().getProgressPosition(2, 4), 0);
    EXPECT_EQ(resultList().cell(1, 5)->buttons[0].normalImage, marked) << "other rows untouched";
    EXPECT_EQ(resultList().getProgressPosition(1, 4), 7);
    EXPECT_TRUE(enginePlays());
}

// Esc closes a sound that plays and nothing else; the row, its look and the timer stay.
TEST_F(SoundPlaybackTest, EscStopsOnlyAPlayingSound) {
    createEngine();
    const struct {
        const char* name;
        bool startPlaying;
        int key;
        bool playsAfter;
    } rows[] = {{"Esc while playing", true, 27, false},
                {"another key while playing", true, 13, true},
                {"Esc with nothing playing", false, 27, false}};
    for (const auto& row : rows) {
        for (bool mini : {false, true}) {
            globals().playerEngine.close();
            globals().values.playingSoundRow = 0;
            if (row.startPlaying) playSoundRow(1);
            const int playingRow = globals().values.playingSoundRow;
            const int period = localPlayTimerPeriod();
            if (mini)
                onMiniWindowKey(Hwnd(), 0, row.key, 0);
            else
                onMainWindowKey(row.key, 0);
            EXPECT_EQ(enginePlays(), row.playsAfter) << row.name << (mini ? " (mini)" : "");
            EXPECT_EQ(globals().values.playingSoundRow, playingRow) << row.name;
            EXPECT_EQ(localPlayTimerPeriod(), period) << row.name;
            EXPECT_EQ(tilePlaying(1), row.startPlaying) << row.name;
            setLocalPlayTimer(0);
            if (row.startPlaying) showIdleTile(1);
        }
    }
}

// The slider's own position reaches the player, the caption and the settings at once,
// whatever position the handler is given; another element's report changes nothing.
TEST_F(SoundPlaybackTest, TheVolumeSliderReachesPlayerCaptionAndSettings) {
    createEngine();
    const SettingsFile settings = appSettings();
    for (int volume : {20, 80, 99}) {
        globals().volumeSlider.position(volume);
        onVolumeChanged(mainWindow, globals().volumeSlider.getIndex(), 1);
        EXPECT_EQ(globals().playerEngine.volume(), volume);
        EXPECT_EQ(globals().mainLabels[3].caption(), "音量%" + std::to_string(volume));
        EXPECT_EQ(settings.read(settings::kVolume), std::to_string(volume));
    }
    globals().volumeSlider.position(30);
    onVolumeChanged(mainWindow, soundList().getIndex(), 30);
    EXPECT_EQ(settings.read(settings::kVolume), "99") << "not the slider";
    EXPECT_EQ(globals().mainLabels[3].caption(), "音量%99");
}

// The devices of the engine fill the combo box; the saved one is shown while listed,
// otherwise the first, and the saved name still goes to the engine at the next play.
TEST_F(SoundPlaybackTest, OutputDevicesFillTheComboBox) {
    sxtest::OutputStandIn standIn;
    platform::audio::setAudioBackend(&standIn);
    // The stand-in leaves with the test, however it ends.
    const std::unique_ptr<void, void (*)(void*)> standInLeaves(&standIn, [](void*) {
        platform::audio::setAudioBackend(nullptr);
    });
    createEngine();
    // The engine answers a listing still under way with what it had: the combo box is
    // filled once the stand-in's names are at hand, as the start fills it once the sound
    // system is up.
    ASSERT_TRUE(sxtest::waitFor([] {
        return globals().playerConfig.outputDeviceList(globals().playerEngine.handle()).find("Stand-in two") !=
               std::string::npos;
    })) << "the stand-in's devices were never listed";
    const struct {
        const char* name;
        std::string saved;
        std::string caption;
        int current;
    } rows[] = {{"the second saved, as a restart finds it", "Stand-in two", "Stand-in two", 2},
                {"nothing saved", "", "Stand-in one", 1},
                {"a device no longer there", "Gone", "Stand-in one", 1}};
    for (const auto& row : rows) {
        ComboBoxElement& combo = globals().mainCombos[0];
        if (combo.isCreated() == 0) {
            ComboCreateArgs args;
            args.left = 10, args.top = 420;
            ASSERT_GT(combo.create(mainWindow, args), 0);
        }
        combo.clearItems();
        combo.caption(std::string());
        ASSERT_TRUE(appSettings().write(settings::kOutputDevice, row.saved));
        loadOutputDevices();
        ASSERT_EQ(combo.itemCount(), 2) << row.name;
        EXPECT_EQ(combo.itemText(1), "Stand-in one");
        EXPECT_EQ(combo.itemText(2), "Stand-in two");
        EXPECT_EQ(combo.caption(), row.caption) << row.name;
        EXPECT_EQ(combo.currentIndex(), row.current) << row.name;
        // The field shows the chosen device as its list does, with the device's icon.
        EXPECT_FALSE(combo.itemIcon(row.current).empty()) << row.name;
        EXPECT_EQ(combo.iconImage(), combo.itemIcon(row.current)) << row.name << ": the field shows no icon";
        // On the screen too: the field looks as it does when the user picks that device.
        const std::vector<std::uint32_t> restored = fieldPixels(combo);
        ASSERT_FALSE(restored.empty()) << row.name;
        combo.currentIndex(row.current);
        EXPECT_EQ(fieldPixels(combo), restored) << row.name;
        EXPECT_EQ(appSettings().read(settings::kOutputDevice), row.saved) << row.name << ": the setting is kept";
        playSoundRow(1);
        EXPECT_EQ(globals().playerEngine.getConfig(11), row.saved) << row.name << ": handed to the engine";
        playSoundRow(1);
    }
    AudioDestroy(globals().playerEngine.handle());
}

// A click on a category shows its sounds on the board and makes it current; a click on
// blank space keeps what is shown.
TEST_F(SoundPlaybackTest, ACategoryClickFillsTheBoard) {
    const struct {
        const char* name;
        int item;
        int current;
        int tiles;
    } rows[] = {{"the empty category", 2, 2, 0},
                {"the default category", 1, 1, 2},
                {"blank space", 0, 1, 2},
                {"beyond the last category", 3, 1, 2}};
    for (const auto& row : rows) {
        onCategoryListItem(mainWindow, categoryList().getIndex(), row.item, 1);
        EXPECT_EQ(globals().values.currentCategory, row.current) << row.name;
        EXPECT_EQ(soundList().getItemCount(), row.tiles) << row.name;
    }
    EXPECT_EQ(soundList().getCellTip(1, 1), "C:\\音效\\掌声.mp3") << "the store's path as tip";
    onCategoryListItem(mainWindow, soundList().getIndex(), 2, 1);
    EXPECT_EQ(globals().values.currentCategory, 1) << "another list's click";
}

// The mouse over the board records the tile under it, 0 over blank space.
TEST_F(SoundPlaybackTest, TheTileUnderTheMouseIsRecorded) {
    const struct {
        const char* name;
        int x, y;  // in the board
        int row;
    } rows[] = {{"first tile", 30, 15, 1}, {"second tile", 123 + 30, 15, 2}, {"blank space", 300, 200, 0}};
    const Rect w = windowRect(mainWindow);
    for (const auto& row : rows) {
        headless::mouseMove({w.left + 70 + row.x, w.top + 64 + row.y});
        pump();
        EXPECT_EQ(globals().values.hoverSoundRow, row.row) << row.name;
    }
}

}  // namespace
}  // namespace sonivex
