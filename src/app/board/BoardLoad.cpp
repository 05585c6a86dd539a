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

// The shipped sounds that the sound folder holds, in shipped order; `complete` says whether
// it holds them all.
std::vector<SoundRecord> shippedSoundsThere(bool& complete) {
    const std::string folder = builtInSoundFolder(platform::runDirectory());
    const std::vector<std::string> names = shippedSoundNames(shippedSoundFolder());
    std::vector<std::string> paths;
    for (const std::string& name : names)
        if (platform::pathExists(folder + name)) paths.push_back(folder + name);
    complete = paths.size() == names.size();
    return defaultSoundsFrom(paths);
}

// The first run's mark: done, or short while shipped sounds are missing from the folder.
std::string_view firstRunMark() {
    bool complete = false;
    shippedSoundsThere(complete);
    return complete ? settings::kFirstRunDone : settings::kFirstRunShort;
}

// Category 1 written back with its sounds, its caption counting them.
void storeDefaultCategory(const std::vector<SoundRecord>& sounds, bool showTiles) {
    GroupListElement& store = globals().soundGroupList;
    store.clearGroupItems(1, 0);
    for (const auto& sound : sounds) {
        appendStoreSound(1, sound.text, sound.path);
        if (showTiles) addSoundRow(sound.text, sound.path);
    }
    store.groupCaption(1, defaultCategoryTitle(store.getItemCount(1)));
}

// A later start after a first one that could not copy every shipped sound: those copied
// since (this start's copy, or the user's) join category 1 at their shipped places, and the
// file is written at once as the first run writes it.
void joinShippedSoundsCopiedSince(const SettingsFile& settings) {
    GroupListElement& store = globals().soundGroupList;
    if (store.getGroupCount() == 0) store.insertGroup(defaultCategoryTitle(0), 0, {}, 0);
    bool complete = false;
    const std::vector<SoundRecord> held = categorySounds(1);
    const std::vector<SoundRecord> joined = withShippedSounds(shippedSoundsThere(complete), held);
    if (joined != held) {
        storeDefaultCategory(joined, false);
        saveCategories();
    }
    if (complete) settings.write(settings::kFirstRunMark, settings::kFirstRunDone);
}

void installBuiltInSounds(const SettingsFile& settings) {
    GroupListElement& store = globals().soundGroupList;
    const auto defaults = listedBuiltInSounds();
    // Without a category the sounds would be shown but kept nowhere, and the first-run mark
    // would stop them from ever being installed again.
    if (store.getGroupCount() == 0) store.insertGroup(defaultCategoryTitle(0), 0, {}, 0);
    storeDefaultCategory(mergeDefaultSounds(defaults, categorySounds(1)), true);
    // The board is written at once, before the mark: a first start that ends without its
    // exit road (a logout, a kill) must not leave later starts an empty board, and one
    // killed before the mark installs the sounds again at the next start.
    saveCategories();
    // The mark with the presets in one replacement of the file, not one each.
    presetMiniSlots(settings, {{settings::kFirstRunMark, std::string(firstRunMark())}});
}

}  // namespace

std::vector<SoundRecord> listedBuiltInSounds() {
    std::vector<std::string> listed;
    listFiles(builtInSoundFolder(platform::runDirectory()), kBuiltInSoundPattern, listed, true, false);
    return defaultSoundsFrom(inShippedOrder(listed, shippedSoundNames(shippedSoundFolder())));
}


void presetMiniSlots(const SettingsFile& settings, std::vector<SettingsFile::Value> values) {
    const auto presets = miniSlotPresets(platform::runDirectory());
    for (int slot = 1; slot <= settings::kMiniSlotCount; ++slot)
        values.push_back({SettingsFile::miniSlotKey(slot), presets[slot - 1]});
    settings.write(values);
}


void loadSoundBoard() {
    const std::string path = soundBoardFilePath();
    const auto board = parseSoundBoard(readListFile(path));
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
    const std::string mark = settings.read(settings::kFirstRunMark);
    if (mark.empty()) {
        installBuiltInSounds(settings);
        current = 1;
    } else {
        if (mark == settings::kFirstRunShort) joinShippedSoundsCopiedSince(settings);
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
