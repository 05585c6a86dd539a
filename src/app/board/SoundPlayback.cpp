#include "app/board/SoundPlayback.h"

#include <string>
#include <vector>

#include "app/core/SettingsFile.h"
#include "app/globals/AppGlobals.h"
#include "app/frame/AppAssets.h"
#include "app/frame/AppLook.h"
#include "app/start/DropsTrayTimers.h"
#include "app/board/LocalPage.h"
#include "app/start/MainStartup.h"
#include "app/online/ResultActions.h"
#include "app/board/SoundHotkeys.h"
#include "app/board/SoundStore.h"
#include "base/FileUtils.h"
#include "platform/kernel/files.h"
#include "platform/win/Callables.h"

namespace sonivex {

using namespace platform;

namespace {

constexpr int kEscKey = 27;
constexpr UINT kMouseMove = 0x0200;

ListViewElement& board() { return globals().soundLists[0]; }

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

template <typename Handler>
Routine handlerRoutine(Handler handler, int argumentCount) {
    return platform::RegisterCallable(
        [handler](const std::intptr_t* args, int) -> std::intptr_t {
            handler(args);
            return 0;
        },
        argumentCount);
}

}  // namespace

void playSoundRow(int row) {
    AppGlobals& g = globals();
    ProgramValues& values = g.values;
    ListViewElement& tiles = board();
    const bool isRow = row >= 1 && row <= tiles.getItemCount();
    values.playingFilePath = isRow ? tiles.getCellTip(row, 1) : std::string();
    if (!fileThere(values.playingFilePath)) {
        showAppMessage(kSoundMissingCaption, kSoundMissingMessage);
        return;
    }
    PlayerEngine& engine = g.playerEngine;
    // Only a sound that still plays is stopped by its tile: once it ended or Esc closed
    // it, the tile (or its hotkey) plays it again at the first press.
    const bool stillPlaying = engine.state() == PLAYER_STATE_PLAYING;
    engine.close();
    setLocalPlayTimer(0);
    setResultPlayTimer(0);
    if (values.playingSoundRow >= 1 && values.playingSoundRow <= tiles.getItemCount())
        showIdleTile(values.playingSoundRow);
    endResultPreview();
    if (row == values.playingSoundRow && stillPlaying) {
        values.playingSoundRow = -1;
        tiles.redraw();
        return;
    }
    playThroughEngine(values.playingFilePath);
    values.playingSoundRow = row;
    showPlayingTile(row);
    setLocalPlayTimer(kLocalPlayTimerMs);
    tiles.redraw();
}

void playThroughEngine(const std::string& pathOrAddress) {
    AppGlobals& g = globals();
    PlayerEngine& engine = g.playerEngine;
    g.playerConfig.outputDevice(engine.handle(), appSettings().read(settings::kOutputDevice), true);
    engine.setVolume(g.volumeSlider.position());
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
    g.playerEngine.setVolume(volume);
    g.mainLabels[3].caption(volumeCaption(volume), 1);
    appSettings().write(settings::kVolume, std::to_string(volume));
}

void onMainWindowKey(int keyCode, int) {
    PlayerEngine& engine = globals().playerEngine;
    if (keyCode == kEscKey && engine.state() == PLAYER_STATE_PLAYING) engine.close();
}

void onMiniWindowKey(Hwnd, int, int keyCode, int state) { onMainWindowKey(keyCode, state); }

void loadOutputDevices() {
    AppGlobals& g = globals();
    ComboBoxElement& devices = g.mainCombos[0];
    if (!devices.isCreated()) return;
    const std::string list = g.playerConfig.outputDeviceList(g.playerEngine.handle());
    const SettingsFile settings = appSettings();
    const std::string saved = settings.read(settings::kOutputDevice);
    static const std::string icon = appAssetBytes("output_device_icon.png");
    int n = 0;
    for (const std::string& name : deviceNames(list)) {
        devices.addItem(name, icon);
        ++n;
        if (!saved.empty() && devices.itemText(n) == saved) devices.caption(settings.read(settings::kOutputDevice));
    }
    if (devices.caption().empty() && n > 0) devices.currentIndex(1);
}

void onCategoryListItem(Hwnd, int elementIndex, int item, int) {
    AppGlobals& g = globals();
    if (elementIndex != g.soundLists[2].getIndex()) return;
    if (item < 1 || item > g.soundGroupList.getGroupCount()) return;
    g.values.currentCategory = item;
    showCategorySounds(item);
    // The hotkeys are the shown category's: each plays the sound that carries its tag,
    // never the tile that took the same place in another category.
    renewSoundHotkeys();
}

namespace {

// One item per text, in the interface font and text colour, the menu emptied first.
void fillCategoryMenu(PopupMenuElement& menu, const std::vector<std::string>& texts) {
    menu.clearItems();
    const PopupMenuFont font{.face = appLook().uiFontName, .textColor = appLook().textColour};
    for (const std::string& text : texts) {
        const int position = menu.insertItem({.text = text});
        if (position > 0) menu.setItemFont(position, font);
    }
}

}  // namespace

void onCategoryListClick(Hwnd, int elementIndex, int item) {
    AppGlobals& g = globals();
    ListViewElement& categories = g.soundLists[2];
    if (board().isCreated() && elementIndex == board().getIndex()) {
        if (item <= 0) {
            g.popupMenus[MENU_SOUND_LIST].popup();
            return;
        }
        // The sound's menu acts on the tile under the mouse.
        g.values.hoverSoundRow = item;
        std::vector<std::string> rows;
        for (int row = 1; row <= categories.getItemCount(); ++row) rows.push_back(categories.getCellText(row));
        fillCategoryMenu(g.popupMenus[MENU_MOVE_SOUND], rows);
        g.popupMenus[MENU_SOUND_ITEM].popup();
    } else if (categories.isCreated() && elementIndex == categories.getIndex()) {
        g.values.selectedCategoryRow = item > 0 ? item : 0;
        std::vector<std::string> captions;
        for (int group = 1; group <= g.soundGroupList.getGroupCount(); ++group)
            captions.push_back(g.soundGroupList.groupCaption(group));
        fillCategoryMenu(g.popupMenus[MENU_MOVE_ALL], captions);
        g.popupMenus[MENU_CATEGORY].popup();
    }
}

void bindSoundPlaybackEvents() {
    AppGlobals& g = globals();
    static const Routine soundItem = handlerRoutine(
        [](const std::intptr_t* a) {
            onSoundListItem(Hwnd(a[0]), static_cast<int>(a[1]), static_cast<int>(a[2]), static_cast<int>(a[3]));
        },
        4);
    static const Routine categoryItem = handlerRoutine(
        [](const std::intptr_t* a) {
            onCategoryListItem(Hwnd(a[0]), static_cast<int>(a[1]), static_cast<int>(a[2]), static_cast<int>(a[3]));
        },
        4);
    static const Routine hover = handlerRoutine(
        [](const std::intptr_t* a) {
            onSoundListHover(Hwnd(a[0]), static_cast<int>(a[1]), static_cast<UINT>(a[2]), static_cast<WPARAM>(a[3]),
                             static_cast<LPARAM>(a[4]));
        },
        5);
    static const Routine volume = handlerRoutine(
        [](const std::intptr_t* a) {
            onVolumeChanged(Hwnd(a[0]), static_cast<int>(a[1]), static_cast<int>(a[2]));
        },
        3);
    if (board().isCreated()) {
        board().setItemClickHandler(soundItem);
        board().setMessageHook(hover, 0);
    }
    if (g.soundLists[2].isCreated()) g.soundLists[2].setItemClickHandler(categoryItem);
    static const Routine rightButton = handlerRoutine(
        [](const std::intptr_t* a) { onCategoryListClick(Hwnd(a[0]), static_cast<int>(a[1]), static_cast<int>(a[2])); },
        3);
    if (g.volumeSlider.isCreated()) g.volumeSlider.setPositionChangedHandler(volume);
    if (board().isCreated()) board().setRightButtonDownHandler(rightButton);
    if (g.soundLists[2].isCreated()) g.soundLists[2].setRightButtonDownHandler(rightButton);
}

bool soundFileThere(const std::string& path) { return fileThere(path); }

}  // namespace sonivex
