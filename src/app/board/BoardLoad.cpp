#include "app/board/BoardLoad.h"

#include "app/board/ListFiles.h"
#include "app/board/SoundTiles.h"
#include "app/board/SoundStore.h"
#include "app/core/DefaultSounds.h"
#include "app/frame/AppAssets.h"
#include "app/globals/AppGlobals.h"
#include "app/settings/StartupConfig.h"
#include "base/FileUtils.h"
#include "platform/kernel/files.h"
#include "platform/kernel/folders.h"

namespace sonivex {

namespace {

void installBuiltInSounds(const SettingsFile& settings) {
    GroupListElement& store = globals().soundGroupList;
    const auto defaults = listedBuiltInSounds();
    // Without a category the sounds would be shown but kept nowhere, and the first-run mark
    // would stop them from ever being installed again.
    if (store.getGroupCount() == 0) store.insertGroup(defaultCategoryTitle(0), 0, {}, 0);
    const auto sounds = mergeDefaultSounds(defaults, categorySounds(1));
    store.clearGroupItems(1, 0);
    for (const auto& sound : sounds) {
        appendStoreSound(1, sound.text, sound.path);
        addSoundRow(sound.text, sound.path);
    }
    store.groupCaption(1, defaultCategoryTitle(store.getItemCount(1)));
    // The board is written at once, before the mark: a first start that ends without its
    // exit road (a logout, a kill) must not leave later starts an empty board, and one
    // killed before the mark installs the sounds again at the next start.
    saveCategories();
    // The mark with the presets in one replacement of the file, not one each.
    presetMiniSlots(settings, {{settings::kFirstRunMark, std::string(settings::kFirstRunDone)}});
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


void loadSoundBoard() {
    const std::string path = soundBoardFilePath();
    const auto board = readSoundBoardFile(path);
    reportDamagedFile(path, board.skipped);
    GroupListElement& store = globals().soundGroupList;
    for (const auto& category : board.categories) {
        // A file written before its count was renewed (a start ended without its exit)
        // shows the count the category really holds.
        const int group = store.insertGroup(titleWithCount(category.title, static_cast<int>(category.sounds.size())), 0, {}, 0);
        for (const auto& sound : category.sounds) appendStoreSound(group, sound.text, sound.path);
    }
    store.redraw();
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
        for (const auto& sound : categorySounds(current)) addSoundRow(sound.text, sound.path);
    }
    // Category 1's own count, whichever category the board shows.
    g.soundGroupList.groupCaption(1, defaultCategoryTitle(g.soundGroupList.getItemCount(1)));
    g.soundGroupList.redraw();
    g.soundList().redraw();
}


void rebuildCategoryList() {
    AppGlobals& g = globals();
    ListViewElement& categories = g.categoryList();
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

}  // namespace sonivex
