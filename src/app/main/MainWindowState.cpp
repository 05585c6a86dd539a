#include "app/main/MainWindowState.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/core/DefaultSounds.h"
#include "app/core/ResultListFile.h"
#include "app/core/SettingsFile.h"
#include "app/board/SoundPlayback.h"
#include "app/core/SoundBoardFile.h"
#include "app/globals/AppGlobals.h"
#include "app/frame/AppAssets.h"
#include "app/board/ListRows.h"
#include "app/board/LocalPage.h"
#include "app/start/MainStartup.h"
#include "app/main/MainMenus.h"
#include "app/windows/MiniWindow.h"
#include "app/main/Navigation.h"
#include "app/settings/OptionSwitches.h"
#include "app/board/SoundHotkeys.h"
#include "app/board/SoundStore.h"
#include "base/FileUtils.h"
#include "platform/kernel/files.h"
#include "platform/kernel/folders.h"
#include "platform/win/win.h"

namespace sonivex {
namespace {

// A report names this many left-out pieces at most; the copy of the file keeps them all.
constexpr std::size_t kReportedPieces = 20;

// Says what a damaged file lost and keeps the file as it was beside it.
void reportSkipped(const std::string& path, const std::vector<SkippedText>& skipped) {
    if (skipped.empty()) return;
    platform::copyFile(path, path + ".bak", false);
    std::fprintf(stderr, "%s: %zu damaged part(s) left out, the file is kept as %s.bak\n", path.c_str(),
                 skipped.size(), path.c_str());
    for (std::size_t i = 0; i < skipped.size() && i < kReportedPieces; ++i)
        std::fprintf(stderr, "  at byte %zu: %s\n", skipped[i].offset, skipped[i].reason.c_str());
}

std::vector<SoundRecord> soundsOf(int category) {
    const GroupListElement& store = globals().soundGroupList;
    std::vector<SoundRecord> sounds;
    const int count = store.getItemCount(category);
    for (int item = 1; item <= count; ++item)
        sounds.push_back({store.getText(category, item), store.getItemData(category, item)});
    return sounds;
}

void installBuiltInSounds(const SettingsFile& settings) {
    GroupListElement& store = globals().soundGroupList;
    const auto defaults = listedBuiltInSounds();
    // Without a category the sounds would be shown but kept nowhere, and the first-run mark
    // would stop them from ever being installed again.
    if (store.getGroupCount() == 0) store.insertGroup(defaultCategoryTitle(0), 0, {}, 0);
    const auto sounds = mergeDefaultSounds(defaults, soundsOf(1));
    store.clearGroupItems(1, 0);
    for (const auto& sound : sounds) {
        appendStoreSound(1, sound.text, sound.path);
        addSoundRow(sound.text, sound.path);
    }
    // The board is written at once, before the mark: a first start that ends without its
    // exit road (a logout, a kill) must not leave later starts an empty board, and one
    // killed before the mark installs the sounds again at the next start.
    saveCategories();
    // The mark with the presets in one replacement of the file, not one each.
    presetMiniSlots(settings, {{settings::kFirstRunMark, std::string(settings::kFirstRunDone)}});
}

// The page combo gets one item per stored page, and the stored page as its current item.
void restorePager(const SettingsFile& settings) {
    AppGlobals& g = globals();
    g.values.resultPageCount = std::clamp(settings.readNumber(settings::kResultPageCount), 0, kMaxResultPages);
    g.values.currentResultPage = settings.readNumber(settings::kResultPage);
    ComboBoxElement& pages = g.mainCombos[1];
    if (!pages.isCreated()) return;
    for (int page = 1; page <= g.values.resultPageCount; ++page) pages.addItem(std::to_string(page));
    pages.currentIndex(g.values.currentResultPage);  // a page outside the items changes nothing
}

// One value for the slider, its caption and the player: the saved volume kept within the
// slider's range (80 when none is saved).
void restoreVolume(const SettingsFile& settings) {
    if (globals().volumeSlider.isCreated()) showVolume(volumeFromSetting(settings.read(settings::kVolume)));
}

void switchOn(int switchIndex, int state = 1) {
    SwitchElement& element = globals().optionSwitches[static_cast<std::size_t>(switchIndex)];
    if (element.isCreated()) element.checked(state);
}

bool storedOn(const SettingsFile& settings, int switchIndex) {
    const OptionSwitchKey* entry = optionSwitchKey(switchIndex);
    return entry != nullptr && settings.readFlag(entry->key, entry->words);
}

void openCategoryList() {
    AppGlobals& g = globals();
    ListViewElement& categories = g.soundLists[2];
    ListViewElement& board = g.soundLists[0];
    if (categories.isCreated()) categories.width(kOpenCategoryListWidth);
    if (board.isCreated()) {
        const int width = board.width();
        board.left(kOpenCategoryListWidth);
        board.width(width - kOpenCategoryListWidth);
    }
    switchOn(3);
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
        if (n == 3 && globals().soundLists[1].isCreated()) globals().soundLists[1].redraw();
    }
    switchOn(4);
}

void restoreSwitches(const SettingsFile& settings) {
    AppGlobals& g = globals();
    for (const int index : {5, 6, 9})
        if (storedOn(settings, index)) switchOn(index);
    // Dock auto-hide is set either way, so the switch never shows a state the file lacks.
    switchOn(7, storedOn(settings, 7) ? 1 : 0);
    if (storedOn(settings, 7)) setDockTimer(kDockTimerMs);
    if (storedOn(settings, 8)) {
        switchOn(8);
        g.mainFrame.setTopmost(1);
    }
    if (storedOn(settings, 1)) {
        switchOn(1);
        applySoundHotkeys(kRegisterHotkeys);
    }
}

}  // namespace

std::vector<SoundRecord> listedBuiltInSounds() {
    std::vector<std::string> listed;
    listFiles(builtInSoundFolder(platform::runDirectory()), kBuiltInSoundPattern, listed, true, false);
    return defaultSoundsFrom(listed);
}

void presetMiniSlots(const SettingsFile& settings, std::vector<SettingsFile::Value> values) {
    const auto presets = miniSlotPresets(platform::runDirectory());
    for (int slot = 1; slot <= settings::kMiniSlotCount; ++slot)
        values.push_back({SettingsFile::miniSlotKey(slot), presets[slot - 1]});
    settings.write(values);
}

std::string soundBoardFilePath() { return platform::runDirectory() + std::string(kSoundBoardFileName); }
std::string resultListFilePath() { return platform::runDirectory() + std::string(kResultListFileName); }

void loadSoundBoard() {
    const std::string path = soundBoardFilePath();
    const auto board = readSoundBoardFile(path);
    reportSkipped(path, board.skipped);
    GroupListElement& store = globals().soundGroupList;
    for (const auto& category : board.categories) {
        const int group = store.insertGroup(category.title, 0, {}, 0);
        for (const auto& sound : category.sounds) appendStoreSound(group, sound.text, sound.path);
    }
    store.redraw();
}

namespace {

std::vector<CategoryRecord> storedCategories() {
    const GroupListElement& store = globals().soundGroupList;
    std::vector<CategoryRecord> board;
    for (int group = 1; group <= store.getGroupCount(); ++group)
        board.push_back({store.getText(group), soundsOf(group)});
    return board;
}

std::vector<ResultCells> resultRows() {
    const ListViewElement& list = globals().soundLists[1];
    std::vector<ResultCells> rows;
    for (int row = 1; row <= list.getItemCount(); ++row) {
        ResultCells cells;
        for (int column = 1; column <= kResultFileColumns; ++column)
            cells[column - 1] = list.getCellText(row, column);
        rows.push_back(std::move(cells));
    }
    return rows;
}

// The file replaced by the bytes unless it holds them already.
bool replaceUnlessSame(const std::string& path, const std::string& bytes) {
    if (platform::readWholeFile(path) == bytes) return true;
    return platform::writeWholeFile(path, bytes);
}

}  // namespace

bool saveCategories() { return writeSoundBoardFile(soundBoardFilePath(), storedCategories()); }

bool saveCategoriesIfChanged() {
    if (!globals().soundGroupList.isCreated()) return false;
    const auto bytes = formatSoundBoard(storedCategories());
    return bytes && replaceUnlessSame(soundBoardFilePath(), *bytes);
}

void installDefaultSounds() {
    AppGlobals& g = globals();
    const SettingsFile settings = appSettings();
    // The board shows the stored category. The first run shows the default one, and so does
    // a start whose stored category names none: the board's commands act on the category
    // the board shows.
    int& current = g.values.currentCategory;
    current = settings.readNumber(settings::kCurrentCategory);
    if (settings.read(settings::kFirstRunMark).empty()) {
        installBuiltInSounds(settings);
        current = 1;
    } else {
        if (current < 1 || current > g.soundGroupList.getGroupCount()) current = 1;
        for (const auto& sound : soundsOf(current)) addSoundRow(sound.text, sound.path);
    }
    // Category 1's own count, whichever category the board shows.
    g.soundGroupList.groupCaption(1, defaultCategoryTitle(g.soundGroupList.getItemCount(1)));
    g.soundGroupList.redraw();
    g.soundLists[0].redraw();
}

void rebuildCategoryList() {
    AppGlobals& g = globals();
    ListViewElement& categories = g.soundLists[2];
    if (!categories.isCreated()) return;
    static const std::string icon = appAssetBytes("category_icon.png");
    categories.clearItems(0);
    for (int group = 1; group <= g.soundGroupList.getGroupCount(); ++group) {
        ItemArgs row;
        row.text = g.soundGroupList.groupCaption(group);
        row.icon = icon;
        row.redraw = 0;
        categories.insertItem(row);
    }
    categories.redraw();
    categories.selectItem(g.values.currentCategory);
}

void loadResultList() {
    if (!globals().soundLists[1].isCreated()) return;
    const std::string path = resultListFilePath();
    const auto results = readResultListFile(path);
    reportSkipped(path, results.skipped);
    const auto pictures = ResultRowPictures::load();
    for (const auto& row : results.rows) addResultRow(row, pictures);
    globals().soundLists[1].redraw();
}

bool saveResultList() { return writeResultListFile(resultListFilePath(), resultRows()); }

bool saveResultListIfChanged() {
    if (!globals().soundLists[1].isCreated()) return false;
    return replaceUnlessSame(resultListFilePath(), formatResultList(resultRows()));
}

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
    if (g.mainLabels[4].isCreated() && !summary.empty()) g.mainLabels[4].caption(summary);
    restoreVolume(settings);
    loadOutputDevices();
    // A start in the mini window leaves the main window hidden on its home page.
    if (settings.readFlag(settings::kStartInMini, FlagWords::YesNo)) {
        switchOn(2);
        restoreNavPage(1);
        enterMiniMode();
    } else {
        showMainWindowAtStart();
    }
    checkSkinItem(settings.read(settings::kSkinMenuItem) == "2" ? SKIN_MENU_CUSTOM : SKIN_MENU_DEFAULT);
    if (settings.readFlag(settings::kCategoryListOpen, FlagWords::YesNo)) openCategoryList();
    restoreNavigation(settings);
    if (g.mainTextBoxes[1].isCreated()) g.mainTextBoxes[1].text(startupConfig().soundFolder);
    restoreSwitches(settings);
}

}  // namespace sonivex
