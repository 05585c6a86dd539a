/*
 * Carries a click on a result row's button to its action. A preview shares the player engine with
 * the local sounds, so starting one first closes the engine, stops both timers and resets the
 * marks of whatever played. A title edit only opens the editor; its text is taken later, when
 * Enter or the loss of focus leads to onTitleEditDone.
 */
#include "app/online/ResultActions.h"


#include "app/board/Autosave.h"
#include "app/globals/AppGlobals.h"
#include "app/online/ResultPreview.h"
#include "app/online/ResultRows.h"
#include "app/online/SoundDownload.h"
#include "app/board/SoundPlayback.h"
#include "app/board/SoundStore.h"
#include "platform/win/Callables.h"
#include "platform/win/win.h"

namespace sonivex {

using namespace platform;

namespace {

constexpr int kPlayButton = 1;
constexpr int kEditButton = 2;
constexpr int kCollectButton = 3;

ListViewElement& results() { return globals().resultList(); }

// The address is checked before anything starts, so a refused one leaves the row idle with no
// timer running.
void startPreview(int row) {
    const std::string address = results().getCellText(row, kResultAddressColumn);
    if (!previewableAddress(address)) return;
    playThroughEngine(address);
    setResultPlayTimer(kResultPlayTimerMs);
    showPreviewPlaying(row);
}

// Button 1: whatever plays stops first; a click on the row that plays ends there.
void previewRow(int row) {
    AppGlobals& g = globals();
    // Read before endResultPreview sets it to -1; compared afterwards, the clicked row would
    // always seem a different one and a second click would restart the sound instead of ending it.
    const int playing = g.values.playingResultRow;
    g.playerEngine.close();
    setLocalPlayTimer(0);
    setResultPlayTimer(0);
    ListViewElement& board = g.soundList();
    // The row is checked against the present count, since -1 stands for no sound.
    if (board.isCreated() && g.values.playingSoundRow >= 1 && g.values.playingSoundRow <= board.getItemCount()) {
        showIdleTile(g.values.playingSoundRow);
        board.redraw();
    }
    // The local sound is stopped: a click on its tile plays it again.
    g.values.playingSoundRow = -1;
    endResultPreview();
    if (playing != row) startPreview(row);
}

void editTitle(int row) {
    // Static, so both handlers are registered once and serve every later edit.
    static const Routine done = RegisterCallable(
        [](const std::intptr_t* args, int) -> std::intptr_t {
            onTitleEditDone(Hwnd(args[0]));
            return 0;
        },
        2);
    // Enter commits as leaving the editor does.
    static const Routine key = RegisterCallable(
        [](const std::intptr_t* args, int) -> std::intptr_t {
            if (args[2] != platform::VK_RETURN) return 1;
            onTitleEditDone(Hwnd(args[0]));
            return 0;
        },
        4);
    CellEditArgs edit;
    edit.column = kResultTitleColumn;
    edit.item = row;
    edit.keyDownHandler = key;
    edit.focusLossHandler = done;
    edit.commitOnScroll = 1;
    edit.backAlpha = 255;
    edit.borderShown = 1;
    results().beginCellEdit(edit);
}

}  // namespace

void onResultListButton(Hwnd, int, int row, int, int button) {
    // Stops a click whose row is outside the list before any action reads its cells.
    if (!isResultRow(row)) return;
    switch (button) {
    case kPlayButton:
        previewRow(row);
        break;
    case kEditButton:
        editTitle(row);
        break;
    case kCollectButton:
        collectResultRow(row);
        break;
    default:
        break;
    }
}

void onTitleEditDone(Hwnd) {
    if (results().isCreated()) results().commitCellEdit();
    markFilesChanged(SAVED_RESULTS);
}


}  // namespace sonivex
