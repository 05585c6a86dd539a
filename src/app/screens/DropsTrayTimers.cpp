/*
 * Handles sound files dropped on the program, clicks on the tray icon and the two timers that
 * follow playback. A drop is filtered by file type, then each sound goes to the board and to its
 * category's store, and the category's count is renewed once at the end. The timers, one for the
 * local list and one for the result list, share setPlayTimer and read the same player engine;
 * their tick handlers show the progress and, when the engine has nothing left to play, stop their
 * own timer and put the row back to its idle look.
 */
#include "app/screens/DropsTrayTimers.h"

#include <cctype>
#include <cstdint>

#include "app/core/CategoryTitle.h"
#include "app/globals/AppGlobals.h"
#include "app/screens/AppAssets.h"
#include "base/TextUtils.h"
#include "platform/kernel/files.h"
#include "platform/win/win.h"

namespace sonivex {

using namespace platform;

namespace {

// The two numbers must differ: both timers may sit on the same window, where setting a number
// again replaces the timer that has it.
constexpr std::intptr_t kLocalPlayTimerId = 2;
constexpr std::intptr_t kResultPlayTimerId = 3;
constexpr int kShortNameChars = 4;
constexpr int kProgressColumn = 4;
constexpr int kTitleColumn = 2;
constexpr int kButtonColumn = 5;

// A period of 0 means the timer is not running. The window is kept because KillTimer must be given
// the same window and number the timer was set with.
struct PlayTimer {
    std::intptr_t id;
    Hwnd window;
    int period = 0;
};

PlayTimer& localTimer() {
    static PlayTimer timer{kLocalPlayTimerId, {}};
    return timer;
}

PlayTimer& resultTimer() {
    static PlayTimer timer{kResultPlayTimerId, {}};
    return timer;
}

void setPlayTimer(PlayTimer& timer, int periodMs, void (*tick)()) {
    // A running timer is removed before a new one is set, so changing the period never leaves two
    // behind. A period of 0 or less ends here and is how callers stop the timer.
    if (timer.period > 0) KillTimer(timer.window, timer.id);
    timer.period = 0;
    if (periodMs <= 0) return;
    // Each procedure is made once, at the first start, and kept for the life of the program; tick
    // only chooses between the two.
    static const TIMERPROC local = MakeTimerProc([](Hwnd, UINT, std::intptr_t, DWORD) { onLocalPlayTimer(); });
    static const TIMERPROC result = MakeTimerProc([](Hwnd, UINT, std::intptr_t, DWORD) { onResultPlayTimer(); });
    // A thread timer when the main window is not there: its number is the system's.
    timer.window = globalsBuilt() ? globals().mainFrame.getHwnd() : Hwnd();
    const std::intptr_t made = SetTimer(timer.window, timer.id, static_cast<UINT>(periodMs),
                                        tick == &onLocalPlayTimer ? local : result);
    // If the system refuses the timer, the period stays 0 and the timer counts as stopped.
    if (made == 0) return;
    // Without a window the system ignores the number asked for and returns its own, which
    // KillTimer will need later.
    if (!timer.window) timer.id = made;
    timer.period = periodMs;
}

// The engine has nothing playing any more: the sound reached its end, or it was closed or
// failed on the way, whatever the position says.
bool soundEnded(PlayerEngine& engine) { return engine.state() == PLAYER_STATE_READY; }

bool acceptedSoundFile(const std::string& path) {
    std::string extension = fileExtension(path);
    // Lower-casing lets "A.MP3" through. The cast to unsigned char is required, since tolower is
    // undefined for the negative values that non-ASCII bytes can have as char.
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension != ".mp3" && extension != ".wav") return false;
    // A folder may be named "x.mp3" as well, so the name alone does not decide.
    return !isFolder(path);
}

// "a\r\nb" gives "a" and "b"; a closing CR LF or an empty text gives an empty line, which the file
// type test then turns down.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = text.find("\r\n", start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 2;
    }
    return lines;
}

void addDroppedSound(const std::string& path, int category) {
    AppGlobals& g = globals();
    const std::string name = fileNameFromPath(path);
    ItemArgs row;
    row.icon = idleSoundTile();
    // The tile shows a shortened name, while the full name goes into the row's data and the path
    // into its tip. The stored item takes the full name as its text and the path as its data.
    row.text = cutToFullWidth(name, kShortNameChars);
    row.data = name;
    row.tip = path;
    row.hoverImage = row.pressedImage = idleSoundTileSecond();
    row.redraw = 0;
    g.soundLists[0].insertItem(row);
    GroupItemArgs item;
    item.text = name;
    item.dataText = path;
    item.redraw = 0;
    g.soundGroupList.insertItem(category, item);
}

void renewCategoryCount(int category) {
    AppGlobals& g = globals();
    ListViewElement& categories = g.soundLists[2];
    // The number is the count of rows on the board, so category must be the one the board shows
    // and the new rows must already be in. List row and group caption receive the same title.
    const std::string title = withCategoryCount(categories.getCellText(category, 1), g.soundLists[0].getItemCount());
    CellChange cell;
    cell.column = 1;
    cell.text = title;
    categories.setCell(category, cell);
    g.soundGroupList.groupCaption(category, title);
}

}  // namespace

// Used both for newly dropped sounds and for the tile whose playback has ended, so the two look
// alike.
std::string idleSoundTile() { return appAssetBytes("sound_tile.png"); }
std::string idleSoundTileSecond() { return appAssetBytes("sound_tile_hot.png"); }
std::string playingSoundTile() { return appAssetBytes("sound_tile_playing.png"); }
std::string resultPlayIcon() { return appAssetBytes("result_play.png"); }
std::string resultPlayIconHover() { return appAssetBytes("result_play_hover.png"); }

void onSoundFilesDropped(const std::string& paths) {
    AppGlobals& g = globals();
    const int category = g.values.currentCategory;
    // Without a current category a dropped sound would show in the list but belong to no
    // category, and be gone at the next save.
    const bool categoryValid = category >= 1 && category <= g.soundGroupList.getGroupCount();
    bool added = false;
    for (const std::string& path : splitLines(paths)) {
        if (!categoryValid || !acceptedSoundFile(path)) continue;
        addDroppedSound(path, category);
        added = true;
    }
    // Renewed only when a file was accepted, and once for the whole drop.
    if (added) renewCategoryCount(category);
    g.soundLists[0].redraw();
    g.soundGroupList.redraw();
}

std::intptr_t soundFileDropRoutine() {
    // Registered at the first call; later calls return the same routine number.
    static const std::intptr_t routine = RegisterCallable(
        [](const std::intptr_t* a, int) -> std::intptr_t {
            // The second argument is the address of the zero-terminated path list, which is copied
            // into a string for the call.
            onSoundFilesDropped(reinterpret_cast<const char*>(a[1]));
            return 0;
        },
        4);
    return routine;
}

void onTrayEvent(int code) {
    AppGlobals& g = globals();
    const Hwnd main = g.mainFrame.getHwnd();
    if (code == kTrayLeftClick) {
        // A left click switches between hidden and shown; a visible window is hidden and nothing
        // else happens.
        if (IsWindowVisible(main)) {
            ShowWindowAsync(main, SW_HIDE);
            return;
        }
        // The mini window and the main window are never shown together.
        if (g.miniWindowFrame.isCreated() == 1) g.miniWindowFrame.closeNow();
        ShowWindowAsync(main, SW_SHOWNORMAL);
    } else if (code == kTrayRightClick) {
        g.popupMenus[MENU_MAIN].popup({}, {}, 1, kTrayMenuOffset);
    }
}

void setLocalPlayTimer(int periodMs) { setPlayTimer(localTimer(), periodMs, &onLocalPlayTimer); }
void setResultPlayTimer(int periodMs) { setPlayTimer(resultTimer(), periodMs, &onResultPlayTimer); }
// Gives 0 when the timer is stopped or could not be started.
int localPlayTimerPeriod() { return localTimer().period; }
int resultPlayTimerPeriod() { return resultTimer().period; }

void onLocalPlayTimer() {
    AppGlobals& g = globals();
    PlayerEngine& engine = g.playerEngine;
    // Whole-number division drops the remainder: 12500 shows as 12. The bar is set before the end
    // test, so the last tick still updates it.
    g.playProgressBar.setMaximum(engine.duration() / 1000);
    g.playProgressBar.setPosition(engine.position() / 1000);
    if (!soundEnded(engine)) return;
    // Stopped before the tile is restored, so that the idle look is set once and not at every
    // further tick.
    setLocalPlayTimer(0);
    ItemChange idle;
    idle.icon = idleSoundTile();
    idle.hoverImage = idle.pressedImage = idleSoundTileSecond();
    g.soundLists[0].setItem(g.values.playingSoundRow, idle);
    g.soundLists[0].redraw();
}

void onResultPlayTimer() {
    AppGlobals& g = globals();
    PlayerEngine& engine = g.playerEngine;
    ListViewElement& results = g.soundLists[1];
    const int row = g.values.playingResultRow;
    results.setProgressMaximum(row, kProgressColumn, engine.duration() / 1000);
    results.setProgressPosition(row, kProgressColumn, engine.position() / 1000);
    if (!soundEnded(engine)) return;
    setResultPlayTimer(0);
    const std::string play = resultPlayIcon();
    // Without the picture's bytes the button keeps the images it has.
    if (!play.empty()) results.setCellButtonImages(kButtonColumn, row, 1, 2, play, resultPlayIconHover(), play);
    CellChange note;
    note.column = kTitleColumn;
    note.secondText = std::string();
    results.setCell(row, note);
    // Comes last to undo the position written at the top of this tick: a finished result goes back
    // to 0, while the local bar above keeps its last position.
    results.setProgressPosition(row, kProgressColumn, 0);
}

}  // namespace sonivex
