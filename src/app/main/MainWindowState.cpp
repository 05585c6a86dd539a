#include "app/main/MainWindowState.h"


#include <algorithm>
#include <vector>

#include "app/board/BoardLoad.h"
#include "app/board/SoundHotkeys.h"
#include "app/core/SelfUpdate.h"
#include "app/core/SettingsFile.h"
#include "app/globals/AppGlobals.h"
#include "app/main/MainMenus.h"
#include "app/skin/PopupMenus.h"
#include "app/main/Navigation.h"
#include "app/online/ResultRows.h"
#include "app/settings/AboutPage.h"
#include "app/settings/OptionSwitches.h"
#include "app/settings/StartupConfig.h"
#include "app/windows/MiniWindow.h"
#include "app/board/SoundPlayback.h"
#include "app/board/Volume.h"
#include "platform/kernel/files.h"
#include "platform/kernel/folders.h"

namespace sonivex {
namespace {

// The page combo gets one item per stored page, and the stored page as its current item.
void restorePager(const SettingsFile& settings) {
    AppGlobals& g = globals();
    g.values.resultPageCount = std::clamp(settings.readNumber(settings::kResultPageCount), 0, kMaxResultPages);
    g.values.currentResultPage = settings.readNumber(settings::kResultPage);
    ComboBoxElement& pages = g.pageCombo();
    if (!pages.isCreated()) return;
    for (int page = 1; page <= g.values.resultPageCount; ++page) pages.addItem(std::to_string(page));
    pages.currentIndex(g.values.currentResultPage);  // a page outside the items changes nothing
}

// One value for the slider, its caption and the player: the saved volume kept within the
// slider's range (80 when none is saved).
void restoreVolume(const SettingsFile& settings) {
    if (globals().volumeSlider.isCreated()) showVolume(volumeFromSetting(settings.read(settings::kVolume)));
}

// A switch of the settings page not built yet keeps the state for its creation.
void switchOn(int switchIndex, int state = 1) {
    SwitchElement& element = globals().optionSwitches[static_cast<std::size_t>(switchIndex)];
    if (element.isCreated()) element.checked(state);
    else element.setValue(state);
}

// The speaker switch shows what the engine does, which no setting keeps: the sound is on
// at every start, so the switch's first click makes the sounds silent and the next one
// brings them back.
void showEngineSound() {
    AppGlobals& g = globals();
    switchOn(kSoundSwitch, g.playerEngine.getConfig(kEngineSoundOnOption) == "0" ? 0 : 1);
}

bool storedOn(const SettingsFile& settings, int switchIndex) {
    const OptionSwitchKey* entry = optionSwitchKey(switchIndex);
    return entry != nullptr && settings.readFlag(entry->key, entry->words);
}

void openCategoryList() {
    AppGlobals& g = globals();
    ListViewElement& categories = g.categoryList();
    ListViewElement& board = g.soundList();
    if (categories.isCreated()) categories.width(kOpenCategoryListWidth);
    if (board.isCreated()) {
        const int width = board.width();
        board.left(kOpenCategoryListWidth);
        board.width(width - kOpenCategoryListWidth);
    }
    switchOn(kCategoryListOpenSwitch);
}

void restoreNavigation(const SettingsFile& settings) {
    if (!settings.readFlag(settings::kRestoreNavPage, FlagWords::ShiFou)) {
        restoreNavPage(1);
        return;
    }
    const std::string page = settings.read(settings::kNavPage);
    // Only "1" to "5" name a page; anything else leaves the page as it is.
    if (page.size() == 1 && page[0] >= '1' && page[0] <= '5') {
        const int n = page[0] - '0';
        restoreNavPage(n);
        if (n == 3 && globals().resultList().isCreated()) globals().resultList().redraw();
        // A start on the settings panel shows the device combo in its first picture.
        if (kNavPages[n - 1].panelPosition) loadOutputDevices();
    }
    switchOn(kRestoreNavPageSwitch);
}

void restoreSwitches(const SettingsFile& settings) {
    AppGlobals& g = globals();
    for (const int index : {kUpdateNoticeSwitch, kStartWithSystemSwitch, kCloseToTraySwitch})
        if (storedOn(settings, index)) switchOn(index);
    // Dock auto-hide is set either way, so the switch never shows a state the file lacks.
    switchOn(kDockAutoHideSwitch, storedOn(settings, kDockAutoHideSwitch) ? 1 : 0);
    if (storedOn(settings, kDockAutoHideSwitch)) setDockTimer(kDockTimerMs);
    if (storedOn(settings, kAlwaysOnTopSwitch)) {
        switchOn(kAlwaysOnTopSwitch);
        g.mainFrame.setTopmost(1);
    }
    if (storedOn(settings, kHotkeysSwitch)) {
        switchOn(kHotkeysSwitch);
        applySoundHotkeys(kRegisterHotkeys);
    }
}

}  // namespace


namespace {

// The file replaced by the bytes unless it holds them already.
}  // namespace



}  // namespace sonivex

namespace sonivex {

void loadMainWindowState() {
    AppGlobals& g = globals();
    const SettingsFile settings = appSettings();
    const std::string soundFolder = platform::runDirectory() + "\\mp3cf";
    if (!platform::isFolder(soundFolder)) platform::createFolder(soundFolder);
    g.values.currentCategory = settings.readNumber(settings::kCurrentCategory);
    // Without the store the first run could not keep the built-in sounds it marks as done.
    if (g.soundGroupList.isCreated()) {
        loadSoundBoard();
        installDefaultSounds();
    }
    rebuildCategoryList();
    loadResultList();
    restorePager(settings);
    // Before any search there is no summary to show: the page keeps its ready text.
    const std::string summary = settings.read(settings::kSearchSummary);
    if (g.statusLine().isCreated() && !summary.empty()) g.statusLine().caption(summary);
    restoreVolume(settings);
    showEngineSound();
    // A start in the mini window leaves the main window hidden on its home page.
    if (settings.readFlag(settings::kStartInMini, FlagWords::YesNo)) {
        switchOn(kStartInMiniSwitch);
        restoreNavPage(1);
        enterMiniMode();
    } else {
        showMainWindowAtStart();
    }
    checkSkinMenuItem(settings.read(settings::kSkinMenuItem) == "2" ? SKIN_MENU_CUSTOM : SKIN_MENU_DEFAULT);
    if (settings.readFlag(settings::kCategoryListOpen, FlagWords::YesNo)) openCategoryList();
    // A start that shows the settings page builds it as it shows it, any other once its
    // first picture is out.
    restoreNavigation(settings);
    // The files are read and the window is up: the start works, and an update helper that
    // waits for it keeps it, also while the box of the hotkeys that could not be had (the
    // switches' restore) waits for the user.
    reportWindowShown();
    restoreSwitches(settings);
}

}  // namespace sonivex
