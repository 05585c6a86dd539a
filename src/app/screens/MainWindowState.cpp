/*
 * Moves the sound board and the result list between their files in the run directory and the
 * window's elements. soundGroupList is the store of categories and sounds: loadSoundBoard fills
 * it, installDefaultSounds and rebuildCategoryList fill the visible lists from it, and
 * saveCategories writes it back. The results have no such store, so the cells of their list are
 * what gets saved. loadSoundBoard has to run before installDefaultSounds, which reads the groups.
 * Groups, items, rows and columns all count from 1.
 */
#include "app/screens/MainWindowState.h"

#include <cstdio>
#include <vector>

#include "app/core/DefaultSounds.h"
#include "app/core/ResultListFile.h"
#include "app/core/SettingsFile.h"
#include "app/core/SoundBoardFile.h"
#include "app/globals/AppGlobals.h"
#include "app/screens/AppAssets.h"
#include "app/screens/ListRows.h"
#include "app/screens/MainStartup.h"
#include "base/FileUtils.h"
#include "platform/kernel/files.h"
#include "platform/kernel/folders.h"

namespace sonivex {
namespace {

// A report names this many left-out pieces at most; the copy of the file keeps them all.
constexpr std::size_t kReportedPieces = 20;

SettingsFile settingsFile() { return SettingsFile(startupConfig().settingsPath); }

// Says what a damaged file lost and keeps the file as it was beside it.
void reportSkipped(const std::string& path, const std::vector<SkippedText>& skipped) {
    if (skipped.empty()) return;
    // The copy is made while loading, because a later save writes to this same path and would
    // replace the damaged text.
    platform::copyFile(path, path + ".bak", false);
    std::fprintf(stderr, "%s: %zu damaged part(s) left out, the file is kept as %s.bak\n", path.c_str(),
                 skipped.size(), path.c_str());
    for (std::size_t i = 0; i < skipped.size() && i < kReportedPieces; ++i)
        std::fprintf(stderr, "  at byte %zu: %s\n", skipped[i].offset, skipped[i].reason.c_str());
}

// Returns copies, so a caller may clear the category and still hold its sounds, as
// installBuiltInSounds does.
std::vector<SoundRecord> soundsOf(int category) {
    const GroupListElement& store = globals().soundGroupList;
    std::vector<SoundRecord> sounds;
    const int count = store.getItemCount(category);
    for (int item = 1; item <= count; ++item)
        sounds.push_back({store.getText(category, item), store.getItemData(category, item)});
    return sounds;
}

// Adds without repainting; the loading code redraws the store once after its last sound.
void appendSound(int category, const SoundRecord& sound) {
    GroupItemArgs item;
    item.text = sound.text;
    item.dataText = sound.path;
    item.redraw = 0;
    globals().soundGroupList.insertItem(category, item);
}

void installBuiltInSounds(const SettingsFile& settings) {
    GroupListElement& store = globals().soundGroupList;
    // The mark is written before the folder is listed, so the next start takes the other branch of
    // installDefaultSounds even if no sound was found.
    settings.write(settings::kFirstRunMark, settings::kFirstRunDone);
    const std::string runDirectory = platform::runDirectory();
    std::vector<std::string> listed;
    listFiles(builtInSoundFolder(runDirectory), kBuiltInSoundPattern, listed, true, false);
    const auto defaults = defaultSoundsFrom(listed);
    // Without a category the sounds would be shown but kept nowhere, and the first-run mark
    // would stop them from ever being installed again.
    if (store.getGroupCount() == 0) store.insertGroup(defaultCategoryCaption(0), 0, {}, 0);
    // The category's present sounds must be read before the group is cleared, or the merge would
    // get an empty list and they would be lost. The merged list then replaces the whole group.
    const auto sounds = mergeDefaultSounds(defaults, soundsOf(1));
    store.clearGroupItems(1, 0);
    for (const auto& sound : sounds) {
        appendSound(1, sound);
        // The store and the board are separate lists, so each sound goes into both.
        addSoundRow(sound.text, sound.path);
    }
    const auto presets = miniSlotPresets(runDirectory);
    // Slots count from 1 and the presets from 0: slot 1 gets presets[0].
    for (int slot = 1; slot <= settings::kMiniSlotCount; ++slot) settings.writeMiniSlot(slot, presets[slot - 1]);
}

}  // namespace

std::string soundBoardFilePath() { return platform::runDirectory() + std::string(kSoundBoardFileName); }
std::string resultListFilePath() { return platform::runDirectory() + std::string(kResultListFileName); }

// Adds to whatever the store holds, without clearing it, so a second call would bring in every
// category again.
void loadSoundBoard() {
    const std::string path = soundBoardFilePath();
    const auto board = readSoundBoardFile(path);
    reportSkipped(path, board.skipped);
    GroupListElement& store = globals().soundGroupList;
    for (const auto& category : board.categories) {
        // The number of the new group comes back from the insert, and the category's sounds are
        // filed under it.
        const int group = store.insertGroup(category.title, 0, {}, 0);
        for (const auto& sound : category.sounds) appendSound(group, sound);
    }
    store.redraw();
}

// Writes the whole board anew from the store, in group order. Rows that stand only in the visible
// list are not saved; the result is that of the file writer.
bool saveCategories() {
    const GroupListElement& store = globals().soundGroupList;
    std::vector<CategoryRecord> board;
    for (int group = 1; group <= store.getGroupCount(); ++group)
        board.push_back({store.getText(group), soundsOf(group)});
    return writeSoundBoardFile(soundBoardFilePath(), board);
}

void installDefaultSounds() {
    AppGlobals& g = globals();
    const SettingsFile settings = settingsFile();
    // An empty mark means a first run, which installs the built-in sounds. Otherwise only the
    // board's rows are filled, from the category the settings name, and the store's sounds stay as
    // loaded.
    if (settings.read(settings::kFirstRunMark).empty()) {
        installBuiltInSounds(settings);
    } else {
        for (const auto& sound : soundsOf(settings.readNumber(settings::kCurrentCategory)))
            addSoundRow(sound.text, sound.path);
    }
    // Category 1's own count, whichever category the board shows.
    g.soundGroupList.groupCaption(1, defaultCategoryCaption(static_cast<std::size_t>(g.soundGroupList.getItemCount(1))));
    g.soundGroupList.redraw();
    g.soundLists[0].redraw();
}

void rebuildCategoryList() {
    AppGlobals& g = globals();
    ListViewElement& categories = g.soundLists[2];
    static const std::string icon = appAssetBytes("category_icon.png");
    categories.clearItems(0);
    // Rows go in by group order, so row n stands for group n; renewCategoryCount relies on this
    // when it uses one number for both.
    for (int group = 1; group <= g.soundGroupList.getGroupCount(); ++group) {
        ItemArgs row;
        row.text = g.soundGroupList.groupCaption(group);
        row.icon = icon;
        row.redraw = 0;
        categories.insertItem(row);
    }
    categories.redraw();
    // Clearing removed the row that was selected, so the selection is set again once the new rows
    // exist.
    categories.selectItem(g.values.currentCategory);
}

void loadResultList() {
    const std::string path = resultListFilePath();
    const auto results = readResultListFile(path);
    reportSkipped(path, results.skipped);
    // The pictures are loaded once and shared by all rows of this load.
    const auto pictures = ResultRowPictures::load();
    for (const auto& row : results.rows) addResultRow(row, pictures);
    globals().soundLists[1].redraw();
}

// Reads the list back cell by cell, so the file gets what the rows hold at this moment, progress
// or other changes included where they fall in the saved columns.
bool saveResultList() {
    const ListViewElement& list = globals().soundLists[1];
    std::vector<ResultCells> rows;
    for (int row = 1; row <= list.getItemCount(); ++row) {
        ResultCells cells;
        // List columns start at 1 and the cells at 0, so column 1 goes to cells[0].
        for (int column = 1; column <= kResultFileColumns; ++column)
            cells[column - 1] = list.getCellText(row, column);
        rows.push_back(std::move(cells));
    }
    return writeResultListFile(resultListFilePath(), rows);
}

}  // namespace sonivex
