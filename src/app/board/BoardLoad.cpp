#include "app/board/BoardLoad.h"

#include <algorithm>

#include "app/board/BackgroundSave.h"
#include "app/board/ListFiles.h"
#include "app/board/SoundTiles.h"
#include "app/board/SoundStore.h"
#include "app/core/DefaultSounds.h"
#include "app/frame/AppAssets.h"
#include "app/globals/AppGlobals.h"
#include "app/settings/StartupConfig.h"
#include "base/FileUtils.h"
#include "base/TextUtils.h"
#include "platform/kernel/files.h"
#include "platform/kernel/folders.h"
#include "platform/kernel/paths.h"

namespace sonivex {

namespace {

// The shipped sounds' paths in the sound folder, in shipped order.
std::vector<std::string> shippedSoundPaths() {
    const std::string folder = builtInSoundFolder(platform::runDirectory());
    std::vector<std::string> paths;
    for (const std::string& name : shippedSoundNames(shippedSoundFolder())) paths.push_back(folder + name);
    return paths;
}

// The first run's mark, and the shipped sounds the folder lacks (a copy cut short by a full
// disk): only those join the board later, so that what the user removes or moves meanwhile
// stays as the user left it.
std::vector<SettingsFile::Value> firstRunMark() {
    std::vector<std::string> missing;
    for (const std::string& path : shippedSoundPaths())
        if (!platform::pathExists(path)) missing.push_back(fileNameFromPath(path, true));
    if (missing.empty()) return {{settings::kFirstRunMark, std::string(settings::kFirstRunDone)}};
    return {{settings::kFirstRunMark, std::string(settings::kFirstRunShort)},
            {settings::kShippedSoundsMissing, soundNamesText(missing)}};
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

bool storeHolds(const std::string& path) {
    const std::string wanted = platform::toSlashes(path);
    for (int category = 1; category <= globals().soundGroupList.getGroupCount(); ++category)
        for (const SoundRecord& sound : categorySounds(category))
            if (platform::toSlashes(sound.path) == wanted) return true;
    return false;
}

// A later start after a first one that could not copy every shipped sound: those of them
// copied since (this start's copy, or the user's) join category 1 at their shipped places,
// once each, and the board is written at once as the first run writes it. A sound the
// board holds already (the user put it somewhere) does not join again; nor does any when
// category 1 holds none of the shipped sounds the board got (the user removed them all, or
// the category). The mark is done once none waits.
void joinShippedSoundsCopiedSince(const SettingsFile& settings) {
    const std::vector<std::string> waiting = soundNamesFrom(settings.read(settings::kShippedSoundsMissing));
    const std::vector<std::string> shipped = shippedSoundPaths();
    const std::vector<SoundRecord> held = categorySounds(1);
    std::vector<std::string> stillMissing;
    std::vector<SoundRecord> joining;
    bool boardGotOne = false, holdsOne = false;
    for (const std::string& path : shipped) {
        const std::vector<SoundRecord> sound = defaultSoundsFrom({path});
        if (sound.empty()) continue;  // a file of the program's own, never on the board
        const std::string name = fileNameFromPath(path, true);
        if (std::find(waiting.begin(), waiting.end(), name) == waiting.end()) {
            boardGotOne = true;
            holdsOne = holdsOne || std::any_of(held.begin(), held.end(), [&](const SoundRecord& sound) {
                return platform::toSlashes(sound.path) == platform::toSlashes(path);
            });
        } else if (!platform::pathExists(path)) {
            stillMissing.push_back(name);
        } else if (!storeHolds(path)) {
            joining.push_back(sound.front());
        }
    }
    if (boardGotOne && !holdsOne) {
        stillMissing.clear();
        joining.clear();
    }
    if (!waiting.empty() && stillMissing.size() == waiting.size()) return;  // nothing came, nothing changes
    if (!joining.empty()) {
        GroupListElement& store = globals().soundGroupList;
        if (store.getGroupCount() == 0) store.insertGroup(defaultCategoryTitle(0), 0, {}, 0);
        storeDefaultCategory(withJoiningSounds(held, joining, shipped), false);
        saveCategories();
    }
    settings.write({{settings::kShippedSoundsMissing, soundNamesText(stillMissing)},
                    {settings::kFirstRunMark,
                     std::string(stillMissing.empty() ? settings::kFirstRunDone : settings::kFirstRunShort)}});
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
    presetMiniSlots(settings, firstRunMark());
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


namespace {

// The category file as the start finds it; what it cannot use is said and kept aside.
SoundBoardParse readSoundBoard() {
    const std::string path = soundBoardFilePath();
    const std::string bytes = readListFile(path);
    SoundBoardParse board = parseSoundBoard(bytes);
    reportDamagedFile(path, bytes, board.skipped);
    return board;
}

}  // namespace

void loadSoundBoard() {
    const SoundBoardParse board = readSoundBoard();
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
