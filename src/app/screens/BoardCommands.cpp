/*
 * Carries out the commands of the sound list's popup menu: adding files, clearing the list,
 * restoring the default sounds, importing and exporting. onPopupMenuCommand finds the menu by its
 * window and runs the command at the chosen position of a table. A sound is kept twice, as a tile
 * on the board and as an item of its category in soundGroupList, so commands that change sounds
 * must change both and then renew the count in the category's title. Commands that empty the board
 * release hotkeys and player first.
 */
#include "app/screens/BoardCommands.h"

#include <vector>

#include "app/core/DefaultSounds.h"
#include "app/core/ListFileText.h"
#include "app/globals/AppGlobals.h"
#include "app/screens/AppLook.h"
#include "app/screens/ListRows.h"
#include "app/screens/MainStartup.h"
#include "app/screens/MainWindowState.h"
#include "app/screens/SoundListExport.h"
#include "app/screens/SoundStore.h"
#include "base/FileUtils.h"
#include "base/TextUtils.h"
#include "platform/kernel/files.h"
#include "platform/kernel/folders.h"
#include "platform/kernel/paths.h"
#include "platform/win/win.h"

namespace sonivex {

// Until the hotkey module is linked in, a board without hotkeys: its definition replaces
// this one.
[[gnu::weak]] void applySoundHotkeys(const std::string&) {}

namespace {

constexpr int kTileTextLength = 4;
// Serves both as the row in the category list and as the group number in soundGroupList; the two
// count alike, from 1.
constexpr int kDefaultCategory = 1;
constexpr int kHotkeySwitch = 1;

ListViewElement& board() { return globals().soundLists[0]; }
ListViewElement& categoryRows() { return globals().soundLists[2]; }

// A yes/no question in the look of the program's message box; true for "是".
bool confirm(const std::string& question) {
    MessageDialogArgs args = appMessageArgs("提示", question);
    args.ownerWindow = globals().mainFrame.getHwnd();
    args.dialogStyle = MSGDLG_YESNO;
    return showMessageDialog(args) == MSGDLG_RESULT_YES;
}

// The category list anew from the store, then the board and the store redrawn.
void closingStep() {
    rebuildCategoryList();
    board().redraw();
    globals().soundGroupList.redraw();
}

// Takes every hotkey off and the player engine off the sounds about to go.
void releaseBoardSounds() {
    applySoundHotkeys("撤销");
    globals().playerEngine.close();
}

// The hotkeys again as the hotkey switch shows them, after the board's tags changed.
void reapplySoundHotkeys() {
    // Everything is taken off first, so hotkeys from before the change do not linger when the
    // switch is off and are not registered on top of themselves when it is on.
    applySoundHotkeys("撤销");
    if (globals().optionSwitches[kHotkeySwitch].checked() == 1) applySoundHotkeys("注册");
}

void addSoundFiles() {
    // 0 means no current category, so there is nothing the files could be added to.
    if (globals().values.currentCategory == 0) return;
    const std::string chosen =
        openFilesDialog(globals().mainFrame.getHwnd(), "请选择音效文件-支持多选和单选", kSoundFileFilter);
    if (chosen.empty()) return;
    for (std::string_view path : splitPieces(chosen, "\r\n")) {
        const std::string name = fileNameFromPath(path);
        addSoundToCurrentCategory(name, std::string(path));
    }
    // One renewal after the loop covers all files.
    renewCategoryCount(globals().values.currentCategory);
    closingStep();
}

void clearSoundList() {
    // The question comes before any change, so a "no" leaves list, hotkeys and player as they
    // were.
    if (!confirm("是否确定清空音效列表？")) return;
    releaseBoardSounds();
    AppGlobals& g = globals();
    board().clearItems(0);
    const int category = g.values.currentCategory;
    // Groups count from 1. Without a valid current category only the board is emptied.
    if (category >= 1 && category <= g.soundGroupList.getGroupCount()) g.soundGroupList.clearGroupItems(category, 0);
    renewCategoryCount(category);
    closingStep();
}

void restoreDefaultSounds() {
    AppGlobals& g = globals();
    // This goes by the row selected in the category list, not by currentCategory.
    if (categoryRows().getSelectedIndex() != kDefaultCategory) {
        showAppMessage("提示", "还原效果默认数据只对默认分类有效！");
        return;
    }
    if (!confirm("本操作将会还原软件初始音效列表,是否继续？")) return;
    // Must come before the rows are cleared, while the sounds that hotkeys and player refer to
    // still exist.
    releaseBoardSounds();
    board().clearItems(0);
    g.soundGroupList.clearGroupItems(kDefaultCategory, 0);
    const SettingsFile settings = appSettings();
    settings.write(settings::kFirstRunMark, "");
    settings.write(settings::kCurrentCategory, "1");
    const std::string runDirectory = platform::runDirectory();
    std::vector<std::string> listed;
    // The defaults are rebuilt from the files found in the built-in folder, not from a stored
    // list.
    listFiles(builtInSoundFolder(runDirectory), kBuiltInSoundPattern, listed, true, false);
    for (const SoundRecord& sound : defaultSoundsFrom(listed)) {
        addSoundRow(sound.text, sound.path);
        GroupItemArgs item;
        item.text = sound.text;
        item.dataText = sound.path;
        // Each item is inserted without drawing; the redraws after the loop show them all at once.
        item.redraw = 0;
        g.soundGroupList.insertItem(kDefaultCategory, item);
    }
    // The count is read off the board, so the title can be set only after all rows are in.
    g.soundGroupList.groupCaption(kDefaultCategory, defaultCategoryTitle(board().getItemCount()));
    g.soundGroupList.redraw();
    board().redraw();
    const auto presets = miniSlotPresets(runDirectory);
    // Slots count from 1 and the presets from 0: slot 1 takes presets[0].
    for (int slot = 1; slot <= settings::kMiniSlotCount; ++slot) settings.writeMiniSlot(slot, presets[slot - 1]);
    closingStep();
}

void importSoundList() {
    platform::OpenFileRequest request;
    request.owner = globals().mainFrame.getHwnd();
    request.initialFolder = platform::withTrailingSeparator(platform::desktopFolder());
    const auto chosen = platform::GetOpenFileName(request, 4096);
    // A cancelled dialog changes no sounds and goes straight to the closing step.
    if (chosen && !chosen->empty()) {
        const auto bytes = platform::readWholeFile(*chosen);
        // A file that cannot be read is treated as an empty text.
        for (const ExportedSound& sound : readSoundListExport(bytes.value_or(std::string())))
            addSoundToCurrentCategory(sound.displayText, sound.path);
        // The rows are marked before the hotkeys are applied again, because reapplySoundHotkeys is
        // to run after the tags have changed.
        markHotkeyRows();
        reapplySoundHotkeys();
        renewCategoryCount(globals().values.currentCategory);
    }
    closingStep();
}

void exportSoundList() {
    platform::SaveFileRequest request;
    request.owner = globals().mainFrame.getHwnd();
    request.initialFolder = platform::desktopFolder();
    const ListViewElement& categories = categoryRows();
    // The suggested file name ends with the text of the selected category.
    request.fileName = startupConfig().productName + "【备份】" + categories.getCellText(categories.getSelectedIndex());
    const auto chosen = platform::GetSaveFileName(request);
    if (chosen && !chosen->empty()) {
        std::vector<ExportedSound> sounds;
        const ListViewElement& tiles = board();
        for (int row = 1; row <= tiles.getItemCount(); ++row)
            sounds.push_back({tiles.getCellText(row), tiles.getItemData(row), tiles.getCellTip(row)});
        platform::writeWholeFile(exportFilePath(*chosen), soundListExportText(sounds));
    }
    closingStep();
}

using Command = void (*)();
// The order is that of the menu entries, position 1 first; moving an entry in one means moving it
// in the other.
constexpr Command kSoundListCommands[] = {addSoundFiles, clearSoundList, restoreDefaultSounds, importSoundList,
                                          exportSoundList};

template <std::size_t N>
void runCommand(const Command (&commands)[N], int position) {
    // Position 3 runs commands[2], restoreDefaultSounds. With five commands, 0 and 6 do nothing.
    // The upper bound is the table's own length, so it grows with the table.
    if (position >= 1 && position <= static_cast<int>(N)) commands[position - 1]();
}

}  // namespace

void onPopupMenuCommand(platform::Hwnd menuWindow, int position) {
    AppGlobals& g = globals();
    // A null window is turned away first, as it could otherwise compare equal to that of a menu
    // that has no window.
    if (!menuWindow) return;
    if (menuWindow == g.popupMenus[MENU_SOUND_LIST].getWindow()) runCommand(kSoundListCommands, position);
}

}  // namespace sonivex
