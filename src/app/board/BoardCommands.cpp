#include "app/board/BoardCommands.h"

#include <vector>

#include "app/core/DefaultSounds.h"
#include "app/core/ListFileText.h"
#include "app/globals/AppGlobals.h"
#include "app/skin/PopupMenus.h"
#include "app/board/Autosave.h"
#include "app/frame/AppLook.h"
#include "app/settings/StartupConfig.h"
#include "app/board/SoundHotkeys.h"
#include "app/board/SoundListExport.h"
#include "app/board/BoardLoad.h"
#include "app/board/CategoryList.h"
#include "app/board/SoundDrops.h"
#include "app/board/SoundTiles.h"
#include "app/board/SoundStore.h"
#include "base/FileUtils.h"
#include "base/TextUtils.h"
#include "platform/kernel/files.h"
#include "platform/kernel/folders.h"
#include "platform/kernel/paths.h"
#include "platform/win/win.h"

namespace sonivex {

namespace {

constexpr int kDefaultCategory = 1;

using Command = void (*)();

ListViewElement& board() { return globals().soundList(); }
ListViewElement& categoryRows() { return globals().categoryList(); }

InputQuestion inputQuestion = nullptr;

std::string askUser(const std::string& title, const std::string& tip, const std::string& fieldLabel, int mode) {
    return inputQuestion ? inputQuestion(title, tip, fieldLabel, mode) : std::string();
}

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

void addSoundFiles() {
    if (globals().values.currentCategory == 0) return;
    const std::string chosen =
        openFilesDialog(globals().mainFrame.getHwnd(), "请选择音效文件-支持多选和单选", kSoundFileFilter);
    if (chosen.empty()) return;
    std::vector<std::string> refused;
    for (std::string_view path : splitPieces(chosen, "\r\n")) {
        if (!soundToAdd(std::string(path), refused)) continue;
        const std::string name = fileNameFromPath(path);
        addSoundToCurrentCategory(name, std::string(path));
    }
    renewCategoryCount(globals().values.currentCategory);
    closingStep();
    tellRefusedSounds(refused);
}

void clearSoundList() {
    if (!confirm("是否确定清空音效列表？")) return;
    releaseBoardSounds();
    AppGlobals& g = globals();
    board().clearItems(0);
    const int category = g.values.currentCategory;
    if (category >= 1 && category <= g.soundGroupList.getGroupCount()) g.soundGroupList.clearGroupItems(category, 0);
    renewCategoryCount(category);
    closingStep();
}

void restoreDefaultSounds() {
    AppGlobals& g = globals();
    if (categoryRows().getSelectedIndex() != kDefaultCategory) {
        showAppMessage("提示", "还原效果默认数据只对默认分类有效！");
        return;
    }
    if (!confirm("本操作将会还原软件初始音效列表,是否继续？")) return;
    releaseBoardSounds();
    board().clearItems(0);
    g.soundGroupList.clearGroupItems(kDefaultCategory, 0);
    const SettingsFile settings = appSettings();
    settings.write(settings::kFirstRunMark, "");
    settings.write(settings::kCurrentCategory, "1");
    for (const SoundRecord& sound : listedBuiltInSounds()) {
        addSoundRow(sound.text, sound.path);
        appendStoreSound(kDefaultCategory, sound.text, sound.path);
    }
    g.soundGroupList.groupCaption(kDefaultCategory, defaultCategoryTitle(board().getItemCount()));
    g.soundGroupList.redraw();
    board().redraw();
    presetMiniSlots(settings);
    closingStep();
}

void importSoundList() {
    platform::OpenFileRequest request;
    request.owner = globals().mainFrame.getHwnd();
    request.initialFolder = platform::withTrailingSeparator(platform::desktopFolder());
    const auto chosen = platform::GetOpenFileName(request, 4096);
    if (chosen && !chosen->empty()) {
        const auto bytes = platform::readWholeFile(*chosen);
        for (const ExportedSound& sound : readSoundListExport(bytes.value_or(std::string())))
            addSoundToCurrentCategory(sound.displayText, sound.path);
        markHotkeyRows();
        renewSoundHotkeys();
        renewCategoryCount(globals().values.currentCategory);
    }
    closingStep();
}

void exportSoundList() {
    platform::SaveFileRequest request;
    request.owner = globals().mainFrame.getHwnd();
    request.initialFolder = platform::desktopFolder();
    const ListViewElement& categories = categoryRows();
    request.fileName = startupConfig().productName + "【备份】" + categories.getCellText(categories.getSelectedIndex());
    const auto chosen = platform::GetSaveFileName(request);
    if (chosen && !chosen->empty()) {
        std::vector<ExportedSound> sounds;
        const ListViewElement& tiles = board();
        for (int row = 1; row <= tiles.getItemCount(); ++row)
            sounds.push_back({tiles.getCellText(row), tileDisplayText(row), tileSoundPath(row)});
        platform::writeWholeFile(exportFilePath(*chosen), soundListExportText(sounds));
    }
    closingStep();
}

constexpr Command kSoundListCommands[] = {addSoundFiles, clearSoundList, restoreDefaultSounds, importSoundList,
                                          exportSoundList};


// ---- A sound's menu ----
// The sound a command acts on: taken when the command starts, so that a box the command
// waits for leaves it the sound it was opened for, whatever the mouse or the board did.
struct TargetSound {
    int category = 0;
    int row = 0;
};

TargetSound takeTarget() { return {globals().values.currentCategory, globals().values.hoverSoundRow}; }

// The row of the target sound on the board, 0 when the board shows another category now.
int boardRow(const TargetSound& target) {
    return target.category == globals().values.currentCategory ? target.row : 0;
}

// The tag of a display text ("" when it has none).
std::string tagOf(const std::string& displayText) { return displayText.substr(soundNameOf(displayText).size()); }

// Only rows 1 to kHotkeyRowCount have a slot for their hotkey's id.
bool hasHotkeySlot(int row) { return row >= 1 && row <= kHotkeyRowCount; }

// The sound's display text in the store and, while its category is shown, on its tile.
void setDisplayText(const TargetSound& target, const std::string& displayText) {
    GroupItemChange item;
    item.item = target.row;
    item.text = displayText;
    globals().soundGroupList.setItem(target.category, item);
    const int row = boardRow(target);
    if (row < 1 || row > board().getItemCount()) return;
    ItemChange tile;
    tile.data = displayText;
    board().setItem(row, tile);
}

std::string storedText(const TargetSound& target) {
    return globals().soundGroupList.getText(target.category, target.row);
}

bool targetExists(const TargetSound& target) {
    const GroupListElement& store = globals().soundGroupList;
    return target.category >= 1 && target.category <= store.getGroupCount() && target.row >= 1 &&
           target.row <= store.getItemCount(target.category);
}

void deleteSound() {
    AppGlobals& g = globals();
    const TargetSound target = takeTarget();
    applySoundHotkeys("撤销");
    g.playerEngine.close();
    board().deleteItem(target.row);
    if (targetExists(target)) g.soundGroupList.deleteItem(target.category, target.row, 0);
    renewCategoryCount(target.category);
    // The rows behind the deleted one moved up: their hotkeys are registered under their
    // new rows, as the hotkey switch shows them.
    if (g.optionSwitches[kHotkeysSwitch].checked() == 1) applySoundHotkeys("注册");
}

void locateSound() { showFileInExplorer(tileSoundPath(globals().values.hoverSoundRow)); }

void markFavourite() {
    ItemChange change;
    change.font = FontSpec{appLook().uiFontName, 14};
    change.font->colour = static_cast<std::int32_t>(appLook().skinColour.value);
    board().setItem(globals().values.hoverSoundRow, change);
}

// The tile shows the new name as every tile shows its name; the display text keeps the
// hotkey tag, so the sound keeps its hotkey after the board is filled again.
void renameSound() {
    const TargetSound target = takeTarget();
    const std::string name = askUser("自定义名称", "提示:音效名称建议在4个汉字左右比较合适", "新名称", 0);
    if (name.empty() || !targetExists(target)) return;
    const int row = boardRow(target);
    if (row >= 1) {
        CellChange cell;
        cell.text = tileTextOf(name);
        board().setCell(row, cell);
    }
    setDisplayText(target, name + tagOf(storedText(target)));
}

void setSoundHotkey() {
    AppGlobals& g = globals();
    const TargetSound target = takeTarget();
    const std::string hotkey = askUser("自定义快捷键", "提示:直接在键盘上输入你的目标热键", "快捷键", 1);
    if (hotkey.empty() || !targetExists(target) || !hasHotkeySlot(target.row)) return;
    const int row = boardRow(target);
    if (row >= 1) unregisterRowHotkey(row);
    setDisplayText(target, soundNameOf(storedText(target)) + hotkeyTag(hotkey));
    if (row < 1) return;  // registered when its category is shown and the hotkeys applied
    showHotkeyMark(row, true);
    if (registerRowHotkey(row) == 0) reportRefusedHotkeys({row});
    appSettings().writeFlag(settings::kHotkeysOn, FlagWords::ShiFou, true);
    g.optionSwitches[kHotkeysSwitch].checked(1);
}

void removeSoundHotkey() {
    const TargetSound target = takeTarget();
    if (!targetExists(target) || !hasHotkeyTag(storedText(target))) return;
    setDisplayText(target, soundNameOf(storedText(target)));
    const int row = boardRow(target);
    if (row < 1) return;
    showHotkeyMark(row, false);
    unregisterRowHotkey(row);
}

void openMoveSubmenu() {}

constexpr Command kSoundItemCommands[] = {deleteSound,    locateSound,       markFavourite, renameSound,
                                          setSoundHotkey, removeSoundHotkey, openMoveSubmenu};

// ---- Categories and moves ----
bool isCategory(int category) { return category >= 1 && category <= globals().soundGroupList.getGroupCount(); }

// The category's caption with its present count, in the store and on its row.
void renewStoredCount(int category) {
    GroupListElement& store = globals().soundGroupList;
    store.groupCaption(category, titleWithCount(store.groupCaption(category), store.getItemCount(category)));
}

// The board shows the current category again from the store, with its hotkeys as the
// switch shows them, and the category list is made anew.
void showCurrentCategoryAgain() {
    applySoundHotkeys("撤销");
    showCategorySounds(globals().values.currentCategory);
    renewSoundHotkeys();
    rebuildCategoryList();
}

// The category under the last right click on the category list; 0, after saying so, when
// there is none.
int rightClickedCategory() {
    const int category = globals().values.selectedCategoryRow;
    if (isCategory(category)) return category;
    showAppMessage("提示", "你的目标分类未选中，失败返回");
    return 0;
}

void deleteCategory() {
    AppGlobals& g = globals();
    const int category = rightClickedCategory();
    if (category == 0) return;
    if (category == kDefaultCategory) {
        showAppMessage("提示", "默认分类，不可删除，失败返回");
        return;
    }
    if (!confirm("确定要删除本分类下所有音效吗？")) return;
    releaseBoardSounds();
    g.soundGroupList.deleteGroup(category, 0);
    // The current category stays the one it was; when it was the deleted one, the default
    // category takes its place.
    int& current = g.values.currentCategory;
    if (current == category) current = kDefaultCategory;
    else if (current > category) --current;
    g.values.selectedCategoryRow = 0;
    showCurrentCategoryAgain();
}

void newCategory() {
    const std::string name = askUser("新的分类", "提示:新分类名称可以随意命名,方便查看就行！", "分类名", 0);
    if (name.empty()) return;
    globals().soundGroupList.insertGroup(newCategoryTitle(name), 0, {}, 0);
    rebuildCategoryList();
}

void openMoveAllSubmenu() {}

void renameCategory() {
    AppGlobals& g = globals();
    const int category = rightClickedCategory();
    if (category == 0) return;
    const std::string name = askUser("分类重命名", "提示:分类名称建议使用汉字,4个字符最佳！", "新名称", 0);
    if (name.empty() || !isCategory(category)) return;
    g.soundGroupList.groupCaption(category, categoryTitle(name, g.soundGroupList.getItemCount(category)));
    rebuildCategoryList();
}

constexpr Command kCategoryCommands[] = {deleteCategory, newCategory, openMoveAllSubmenu, renameCategory};

// Moves the sound under the mouse to the end of the target category. The board is shown
// again from the store and the hotkeys registered anew, so every hotkey keeps playing the
// sound it was given to.
void moveSound(int target) {
    AppGlobals& g = globals();
    const int current = g.values.currentCategory;
    const int row = g.values.hoverSoundRow;
    if (!isCategory(target) || !isCategory(current) || row < 1 || row > g.soundGroupList.getItemCount(current)) return;
    applySoundHotkeys("撤销");
    appendStoreSound(target, g.soundGroupList.getText(current, row), g.soundGroupList.getItemData(current, row));
    g.soundGroupList.deleteItem(current, row, 0);
    renewStoredCount(target);
    renewStoredCount(current);
    showCurrentCategoryAgain();
}

// Moves every sound of the right-clicked category to the end of the target one: the row
// the menu was opened on, which the list marks while the submenu shows, whichever category
// the board shows; the category on show when the right click found no row, which is then
// the marked one. Into that category itself there is nothing to move.
void moveAllSounds(int target) {
    AppGlobals& g = globals();
    if (categoryRows().getSelectedIndex() == 0) {
        showAppMessage("提示", "没有选中无法移动,失败返回！");
        return;
    }
    const int rightClicked = g.values.selectedCategoryRow;
    const int from = isCategory(rightClicked) ? rightClicked : g.values.currentCategory;
    if (!isCategory(target) || !isCategory(from) || target == from) return;
    if (from == g.values.currentCategory) releaseBoardSounds();
    GroupListElement& store = g.soundGroupList;
    for (int n = 1; n <= store.getItemCount(from); ++n)
        appendStoreSound(target, store.getText(from, n, 1), store.getItemData(from, n));
    renewStoredCount(target);
    store.clearGroupItems(from, 0);
    renewStoredCount(from);
    showCurrentCategoryAgain();
}

template <std::size_t N>
void runCommand(const Command (&commands)[N], int position) {
    if (position >= 1 && position <= static_cast<int>(N)) commands[position - 1]();
}

}  // namespace

void setInputQuestion(InputQuestion ask) { inputQuestion = ask; }

void onPopupMenuCommand(platform::Hwnd menuWindow, int position) {
    AppGlobals& g = globals();
    if (!menuWindow) return;
    if (isPopupMenuWindow(menuWindow, MENU_SOUND_ITEM)) {
        runCommand(kSoundItemCommands, position);
        g.soundGroupList.redraw();
        board().redraw();
    } else if (isPopupMenuWindow(menuWindow, MENU_SOUND_LIST)) {
        runCommand(kSoundListCommands, position);
    } else if (isPopupMenuWindow(menuWindow, MENU_CATEGORY)) {
        const CategoryMenuCommand running;
        runCommand(kCategoryCommands, position);
    } else if (isPopupMenuWindow(menuWindow, MENU_MOVE_SOUND)) {
        moveSound(position);
    } else if (isPopupMenuWindow(menuWindow, MENU_MOVE_ALL)) {
        const CategoryMenuCommand running;
        moveAllSounds(position);
    }
    // Whatever the command changed (sounds, categories, hotkeys, the lists, the current
    // category) is written soon; files that did not change are left alone.
    markFilesChanged(SAVED_ALL);
}

}  // namespace sonivex
