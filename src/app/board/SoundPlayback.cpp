#include "app/board/SoundPlayback.h"


#include <string>
#include <vector>

#include "app/core/SettingsFile.h"
#include "app/globals/AppGlobals.h"
#include "app/frame/AppAssets.h"
#include "app/frame/AppLook.h"
#include "app/settings/StartupConfig.h"
#include "app/board/PlayTimer.h"
#include "app/board/SoundStore.h"
#include "app/board/SoundTiles.h"
#include "app/board/Volume.h"
#include "base/FileUtils.h"
#include "platform/kernel/files.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/DecoderWarmUp.h"
#include "platform/win/FirstPicture.h"
#include "platform/win/win.h"

namespace sonivex {

using namespace platform;

namespace {

constexpr int kEscKey = 27;
constexpr UINT kMouseMove = 0x0200;
// How often the start looks whether its first picture is out, to list the devices then.
constexpr UINT kDeviceListPollMs = 10;
// The longest the list waits for the sound libraries' warm-up.
constexpr DWORD kDeviceListLongestWaitMs = 5000;

ListViewElement& board() { return globals().soundList(); }

void (*resultPreviewEnd)() = nullptr;

bool fileThere(const std::string& path) { return !path.empty() && fileExists(path) && !isFolder(path); }

void showPlayingTile(int row) {
    static const std::string playing = appAssetBytes("sound_tile_playing.png");
    ItemChange change;
    change.icon = change.hoverImage = change.pressedImage = playing;
    board().setItem(row, change);
}

std::vector<std::string> deviceNames(const std::string& list) {
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start < list.size()) {
        const std::size_t end = list.find(';', start);
        names.push_back(list.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return names;
}

}  // namespace

void playSoundRow(int row) {
    AppGlobals& g = globals();
    ProgramValues& values = g.values;
    ListViewElement& tiles = board();
    const bool isRow = row >= 1 && row <= tiles.getItemCount();
    values.playingFilePath = isRow ? tileSoundPath(row) : std::string();
    if (!fileThere(values.playingFilePath)) {
        showAppMessage(kSoundMissingCaption, kSoundMissingMessage);
        return;
    }
    if (!soundFilePlays(values.playingFilePath)) {
        showAppMessage(kSoundMissingCaption, kSoundUnplayableMessage);
        return;
    }
    showRowSound(row, soundRowOnEngine(row, values.playingFilePath, g.volumeSlider.position()));
}

RowSound soundRowOnEngine(int row, const std::string& path, int volume) {
    const auto lock = lockPlayerEngine();
    AppGlobals& g = globals();
    PlayerEngine& engine = g.playerEngine;
    RowSound sound;
    sound.previousRow = g.values.playingSoundRow;
    // Only a sound that still plays is stopped by its tile: once it ended or Esc closed
    // it, the tile (or its hotkey) plays it again at the first press.
    const bool stillPlaying = engine.state() == PLAYER_STATE_PLAYING;
    engine.close();
    if (row == sound.previousRow && stillPlaying) {
        g.values.playingSoundRow = -1;
        return sound;
    }
    openOnEngine(path, volume);
    g.values.playingSoundRow = row;
    sound.started = true;
    return sound;
}

void showRowSound(int row, const RowSound& sound) {
    ListViewElement& tiles = board();
    setLocalPlayTimer(0);
    // A sound stopped by its tile or its hotkey leaves the engine closed: the bar shows that
    // at once, empty, as after Esc or the sound's end; the stopped timer would not.
    if (!sound.started) showEngineProgress();
    if (sound.previousRow >= 1 && sound.previousRow <= tiles.getItemCount()) showIdleTile(sound.previousRow);
    if (resultPreviewEnd) resultPreviewEnd();
    if (sound.started) {
        if (row >= 1 && row <= tiles.getItemCount()) showPlayingTile(row);
        setLocalPlayTimer(kLocalPlayTimerMs);
    }
    tiles.redraw();
}

void setResultPreviewEnd(void (*endPreview)()) { resultPreviewEnd = endPreview; }

void playThroughEngine(const std::string& pathOrAddress) {
    const int volume = globals().volumeSlider.position();
    noteSliderVolume(volume);
    openOnEngine(pathOrAddress, volume);
}

void openOnEngine(const std::string& pathOrAddress, int volume) {
    const auto lock = lockPlayerEngine();
    AppGlobals& g = globals();
    PlayerEngine& engine = g.playerEngine;
    g.playerConfig.outputDevice(engine.handle(), appSettings().read(settings::kOutputDevice), true);
    engine.setVolume(volume);
    engine.open(pathOrAddress);
}

void onSoundListItem(Hwnd, int elementIndex, int item, int) {
    if (elementIndex == board().getIndex()) playSoundRow(item);
}

void onSoundListHover(Hwnd, int elementIndex, UINT message, WPARAM, LPARAM lParam) {
    // The hook also sees the list's last messages while the program's objects go.
    if (!globalsBuilt()) return;
    if (elementIndex != board().getIndex() || message != kMouseMove) return;
    const int x = static_cast<int>(lParam & 0xFFFF);
    const int y = static_cast<int>((lParam >> 16) & 0xFFFF);
    globals().values.hoverSoundRow = board().itemAtPoint(x, y);
}

void onVolumeChanged(Hwnd, int elementIndex, int) {
    AppGlobals& g = globals();
    if (elementIndex != g.volumeSlider.getIndex()) return;
    const int volume = g.volumeSlider.position();
    noteSliderVolume(volume);
    g.playerEngine.setVolume(volume);
    g.volumeLabel().caption(volumeCaption(volume), 1);
    appSettings().write(settings::kVolume, std::to_string(volume));
}

void onMainWindowKey(int keyCode, int) {
    PlayerEngine& engine = globals().playerEngine;
    if (keyCode == kEscKey && engine.state() == PLAYER_STATE_PLAYING) engine.close();
}

void onMiniWindowKey(Hwnd, int, int keyCode, int state) { onMainWindowKey(keyCode, state); }

void loadOutputDevices() {
    AppGlobals& g = globals();
    ComboBoxElement& devices = g.deviceCombo();
    // Filled once: the settings page may ask for it before the start's own fill.
    if (!devices.isCreated() || devices.itemCount() > 0) return;
    const std::string list = g.playerConfig.outputDeviceList(g.playerEngine.handle());
    const SettingsFile settings = appSettings();
    const std::string saved = settings.read(settings::kOutputDevice);
    static const std::string icon = appAssetBytes("output_device_icon.png");
    int n = 0;
    for (const std::string& name : deviceNames(list)) {
        devices.addItem(name, icon);
        ++n;
        // The saved device is chosen as the list shows it, with its icon, not as bare text.
        if (!saved.empty() && devices.itemText(n) == saved) devices.currentIndex(n);
    }
    if (devices.caption().empty() && n > 0) devices.currentIndex(1);
}

void loadOutputDevicesAfterFirstPicture() {
    static const TIMERPROC tick = MakeTimerProc([](Hwnd, UINT, std::intptr_t timer, DWORD) {
        // The warm-up loads the sound libraries and starts the audio system on its own
        // thread; listing the devices before it has would do that here, on the thread that
        // answers the user. Should it never end, the list is made all the same.
        static const DWORD firstLook = GetTickCount();
        if (!firstPictureShown()) return;
        if (!platform::audio::decoderWarmUpDone() && GetTickCount() - firstLook < kDeviceListLongestWaitMs) return;
        KillTimer(Hwnd(), timer);
        loadOutputDevices();
    });
    SetTimer(Hwnd(), 0, kDeviceListPollMs, tick);
}

bool soundFileThere(const std::string& path) { return fileThere(path); }

bool soundFilePlays(const std::string& path) { return AudioFileIsSound(path); }

namespace {

constexpr std::intptr_t kLocalPlayTimerId = 2;

PlayTimer& localTimer() {
    static PlayTimer timer{kLocalPlayTimerId, MakeTimerProc([](Hwnd, UINT, std::intptr_t, DWORD) { onLocalPlayTimer(); })};
    return timer;
}

}  // namespace

void setLocalPlayTimer(int periodMs) { setPlayTimer(localTimer(), periodMs); }
int localPlayTimerPeriod() { return localTimer().period; }

void showEngineProgress() {
    AppGlobals& g = globals();
    PlayerEngine& engine = g.playerEngine;
    g.playProgressBar.setMaximum(engine.duration() / 1000);
    // A sound at its end still tells its last position: once nothing plays the bar is
    // empty, however the sound stopped.
    g.playProgressBar.setPosition(soundEnded(engine) ? 0 : engine.position() / 1000);
}

void onLocalPlayTimer() {
    AppGlobals& g = globals();
    showEngineProgress();
    if (!soundEnded(g.playerEngine)) return;
    setLocalPlayTimer(0);
    showIdleTile(g.values.playingSoundRow);
    g.soundList().redraw();
}

}  // namespace sonivex
