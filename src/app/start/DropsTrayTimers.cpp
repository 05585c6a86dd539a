/*
 * Turns window messages and timer ticks into changes of the sound board. A drop is copied out of
 * the system's drop handle into one text, split into paths again, filtered and added to the
 * current category, while tray codes show or hide the window or open a menu. Both progress timers
 * run through setPlayTimer and read the same player engine; a tick updates its display first, and
 * once the engine is ready again it stops the timer before ending the row's playing look.
 */
#include "app/start/DropsTrayTimers.h"

#include <cctype>
#include <cstdint>

#include "app/globals/AppGlobals.h"
#include "app/board/Autosave.h"
#include "app/board/ListRows.h"
#include "app/main/Navigation.h"
#include "app/online/ResultActions.h"
#include "app/online/SoundDownload.h"
#include "app/board/SoundStore.h"
#include "app/main/TrayIcon.h"
#include "app/windows/MiniWindow.h"
#include "base/TextUtils.h"
#include "platform/kernel/files.h"
#include "platform/win/win.h"

namespace sonivex {

using namespace platform;

namespace {

constexpr std::intptr_t kLocalPlayTimerId = 2;
constexpr std::intptr_t kResultPlayTimerId = 3;

// The timer runs while period is above 0; window and made are the pair KillTimer needs and count
// only then.
struct PlayTimer {
    std::intptr_t id;        // the main window's timer number
    Hwnd window;
    std::intptr_t made = 0;  // the number SetTimer gave: the system's own for a thread timer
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

// A start stops the running timer first, so a new period never leaves two of a kind ticking. The
// stop uses the window and number recorded at the start, since the main window may have appeared
// in between.
void setPlayTimer(PlayTimer& timer, int periodMs, void (*tick)()) {
    if (timer.period > 0) KillTimer(timer.window, timer.made);
    timer.period = 0;
    if (periodMs <= 0) return;
    // Both routines are made once, at the first start of either timer, and reused; the tick
    // argument only selects between them.
    static const TIMERPROC local = MakeTimerProc([](Hwnd, UINT, std::intptr_t, DWORD) { onLocalPlayTimer(); });
    static const TIMERPROC result = MakeTimerProc([](Hwnd, UINT, std::intptr_t, DWORD) { onResultPlayTimer(); });
    // A thread timer when the main window is not there: its number is the system's.
    timer.window = globalsBuilt() ? globals().mainFrame.getHwnd() : Hwnd();
    const TIMERPROC routine = tick == &onLocalPlayTimer ? local : result;
    timer.made = SetTimer(timer.window, timer.id, static_cast<UINT>(periodMs), routine);
    // SetTimer gives 0 on failure; period then stays 0, so the timer reads as stopped and no later
    // call tries to kill it.
    if (timer.made != 0) timer.period = periodMs;
}

// The engine has nothing playing any more: the sound reached its end, or it was closed or
// failed on the way, whatever the position says.
bool soundEnded(PlayerEngine& engine) { return engine.state() == PLAYER_STATE_READY; }

bool acceptedSoundFile(const std::string& path) {
    std::string extension = fileExtension(path);
    // std::tolower is undefined for negative values, which a non-ASCII byte in a plain char can
    // be; hence the cast.
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension != ".mp3" && extension != ".wav") return false;
    // A folder may be named like a sound, such as "mix.mp3". This check comes last, so only
    // matching names are looked up.
    return !isFolder(path);
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // For "a\r\nb" the break is found at 1, "a" is stored and start becomes 3, then "b" ends the
    // loop. An empty text, or a break at the very end, yields an empty line.
    while (start <= text.size()) {
        const std::size_t end = text.find("\r\n", start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 2;
    }
    return lines;
}

}  // namespace

void onSoundFilesDropped(const std::string& paths) {
    AppGlobals& g = globals();
    // Read once before adding, so the count renewed below is that of the category current when the
    // drop began.
    const int category = g.values.currentCategory;
    bool added = false;
    for (const std::string& path : splitLines(paths)) {
        if (!acceptedSoundFile(path)) continue;
        addSoundToCurrentCategory(fileNameFromPath(path), path);
        added = true;
    }
    if (added) renewCategoryCount(category);  // marks the board changed
    g.soundLists[0].redraw();
    g.soundGroupList.redraw();
}

bool handleMainFormEvent(Hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (message == kTrayCallbackMessage) {
        onTrayEvent(static_cast<int>(lParam));
        result = 0;
        return true;
    }
    if (message == kEndSignalMessage) {
        saveAndExit();
        result = 0;
        return true;
    }
    if (message == kShowAgainMessage) {
        showMainWindowInsteadOfMini();
        result = 0;
        return true;
    }
    if (message == WM_DESTROY) {
        // Nothing is left to save once the window and its lists go, and no window to post
        // an ending signal to.
        dropFileChanges();
        PostEndSignalsTo(Hwnd(), 0);
        // The watch set by answerLaterStarts leads to a message posted to this form, so it is
        // cleared along with the form.
        WatchDescriptor(-1, nullptr);
    }
    if (message != WM_DROPFILES) return false;
    const auto drop = static_cast<std::intptr_t>(wParam);
    std::string paths;
    // The index 0xFFFFFFFF asks for the number of files instead of a path.
    const UINT count = DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        // Without a buffer the call returns the length without the terminator. A path of 10
        // characters gets a string of 10 and a stated buffer size of 11, the last place being the
        // string's own terminator.
        std::string path(DragQueryFile(drop, i, nullptr, 0), '\0');
        DragQueryFile(drop, i, path.data(), static_cast<UINT>(path.size() + 1));
        if (i > 0) paths += "\r\n";
        paths += path;
    }
    // This frees the drop's memory, so it must come after the last path is copied.
    DragFinish(drop);
    onSoundFilesDropped(paths);
    result = 0;
    return true;
}

void onTrayEvent(int code) {
    AppGlobals& g = globals();
    const Hwnd main = g.mainFrame.getHwnd();
    if (code == kTrayLeftClick) {
        // A minimised window still counts as visible to Windows, so without the second test a
        // click would hide it instead of bringing it back.
        if (IsWindowVisible(main) && !IsIconic(main)) {
            ShowWindowAsync(main, SW_HIDE);
            return;
        }
        showMainWindowInsteadOfMini();
    } else if (code == kTrayRightClick) {
        g.popupMenus[MENU_MAIN].popup({}, {}, 1, kTrayMenuOffset);
    }
}

void setLocalPlayTimer(int periodMs) { setPlayTimer(localTimer(), periodMs, &onLocalPlayTimer); }
void setResultPlayTimer(int periodMs) { setPlayTimer(resultTimer(), periodMs, &onResultPlayTimer); }
int localPlayTimerPeriod() { return localTimer().period; }
int resultPlayTimerPeriod() { return resultTimer().period; }

void onLocalPlayTimer() {
    AppGlobals& g = globals();
    PlayerEngine& engine = g.playerEngine;
    // Integer division drops the part second: 12999 ms shows as 12. The maximum goes first, so the
    // position is set against the length of this sound.
    g.playProgressBar.setMaximum(engine.duration() / 1000);
    g.playProgressBar.setPosition(engine.position() / 1000);
    if (!soundEnded(engine)) return;
    // Stopped before the row is reset; left running, the timer would repeat the reset at each
    // tick.
    setLocalPlayTimer(0);
    showIdleTile(g.values.playingSoundRow);
    g.soundLists[0].redraw();
}

void onResultPlayTimer() {
    PlayerEngine& engine = globals().playerEngine;
    showPreviewProgress(globals().values.playingResultRow, engine.duration() / 1000, engine.position() / 1000);
    if (!soundEnded(engine)) return;
    setResultPlayTimer(0);
    endResultPreview();
}

}  // namespace sonivex
