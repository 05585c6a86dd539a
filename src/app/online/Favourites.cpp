/*
 * Puts a finished download through three checks, stopping at the first that fails: the file on
 * disk, a name not yet on the board, a valid current category. Each outcome of addToFavourites is
 * reported through showResultNote, which drops the note when the row no longer holds the sound's
 * address. The board and the group list are redrawn only after a sound was added.
 */
#include "app/online/Favourites.h"

#include "app/globals/AppGlobals.h"
#include "app/frame/AppLook.h"
#include "app/online/ResultRows.h"
#include "app/board/SoundStore.h"
#include "platform/kernel/files.h"

namespace sonivex {
namespace {

constexpr std::int32_t kNoteColour = 0x808080;
constexpr std::int32_t kNoteSize = 12;

bool boardHasSound(const std::string& name) {
    const ListViewElement& board = globals().soundList();
    for (int row = 1; row <= board.getItemCount(); ++row) {
        // Names are compared whole, so the caller passes one already shortened by favouriteName:
        // "Rain Drop" would miss a tile named "RainDrop".
        if (board.getItemData(row) == name) return true;
    }
    return false;
}

}  // namespace

std::string favouriteName(std::string_view title) {
    std::string name;
    for (const char c : title) {
        // Only the ASCII space is dropped; a tab stays.
        if (c != ' ') name += c;
    }
    return name;
}

void showResultNote(const CollectedSound& sound, std::string_view note) {
    ListViewElement& results = globals().resultList();
    // The default row 0 and a row beyond a now shorter list both end here, before any cell is
    // read.
    if (sound.row < 1 || sound.row > results.getItemCount()) return;
    if (results.getCellText(sound.row, kResultAddressColumn) != sound.address) return;
    CellChange change;
    change.column = kResultTitleColumn;
    change.secondText = std::string(note);
    FontSpec font;
    font.face = appLook().uiFontName;
    font.size = kNoteSize;
    font.colour = kNoteColour;
    change.secondTextFont = font;
    results.setCell(sound.row, change);
}

bool addToFavourites(const CollectedSound& sound) {
    AppGlobals& g = globals();
    // A download that delivered nothing is no favourite.
    if (!platform::isRegularFile(sound.path)) {
        showResultNote(sound, kDownloadFailedNote);
        return false;
    }
    const std::string name = favouriteName(sound.title);
    if (boardHasSound(name)) {
        showResultNote(sound, kFavouriteExistsNote);
        return false;
    }
    const int category = g.values.currentCategory;
    // Group numbers start at 1, so with three groups 0 and 4 are both refused before anything is
    // added.
    if (category < 1 || category > g.soundGroupList.getGroupCount()) {
        showResultNote(sound, kNoCategoryNote);
        return false;
    }
    addSoundToCurrentCategory(name, sound.path);
    showResultNote(sound, kFavouriteAddedNote);
    renewCategoryCount(category);
    g.soundList().redraw();
    g.soundGroupList.redraw();
    return true;
}

}  // namespace sonivex
