/*
 * Gathers changed files as bits in one shared state and turns them into a single delayed write.
 * markFilesChanged adds bits and starts a thread timer, whose tick runs saveChangedFiles; that
 * takes the whole set and passes it to writeFiles or to a test's saver. A second timer carries the
 * failure boxes out of the save that met the failure.
 */
#include "app/board/Autosave.h"

#include <string>

#include "app/board/BackgroundSave.h"
#include "app/board/ListFiles.h"
#include "app/core/SaveFailures.h"
#include "app/frame/AppLook.h"
#include "app/globals/AppGlobals.h"
#include "app/settings/StartupConfig.h"
#include "platform/win/win.h"

namespace sonivex {

namespace {

struct AutosaveState {
    unsigned marked = 0;
    std::intptr_t timer = 0;      // the thread timer's number while one runs
    std::intptr_t tellTimer = 0;  // the same for the box that tells a failed save
    std::function<void(unsigned)> saver;
};

AutosaveState& autosave() {
    static AutosaveState state;
    return state;
}

void stopTimer() {
    AutosaveState& a = autosave();
    if (a.timer != 0) platform::KillTimer(platform::Hwnd(), a.timer);
    a.timer = 0;
}

// The files whose last save failed: every later mark writes them again.
unsigned failingFiles() {
    if (!globalsBuilt()) return 0;
    unsigned files = 0;
    if (fileSaveFailing(soundBoardFilePath())) files |= SAVED_BOARD;
    if (fileSaveFailing(resultListFilePath())) files |= SAVED_RESULTS;
    if (fileSaveFailing(appSettings().path())) files |= SAVED_SETTINGS;
    return files;
}

void writeFiles(unsigned files) {
    if (!globalsBuilt()) return;
    // May return with the file still being made or written; when a save is already running, that
    // save's own steps pick up the newer change.
    if (files & SAVED_BOARD) saveCategoriesInBackground();
    if (files & SAVED_RESULTS) saveResultListIfChanged();
    if (files & SAVED_SETTINGS) appSettings().writeChangedSoon(exitSettings());
}

}  // namespace

std::vector<SettingsFile::Value> exitSettings() {
    AppGlobals& g = globals();
    std::vector<SettingsFile::Value> values{{settings::kCurrentCategory, std::to_string(g.values.currentCategory)}};
    if (g.pageArea().isCreated()) values.push_back({settings::kExitPage, std::to_string(g.pageArea().currentPage())});
    values.push_back({settings::kSoundFolder, startupConfig().soundFolder});
    return values;
}

void markFilesChanged(unsigned files) {
    AutosaveState& a = autosave();
    // The bit alone is not enough for the board: its save compares change counts and writes
    // nothing when they are equal.
    if (files & SAVED_BOARD) noteBoardChanged();
    if (files & SAVED_RESULTS) noteResultsChanged();
    // Marking the board (1) while the result list is failing (2) gives 3; the mask drops bits
    // outside 7.
    a.marked |= (files | failingFiles()) & SAVED_ALL;
    // Off the main thread the mark is kept without a timer, until a later mark on the main thread
    // or a direct save.
    if (a.marked == 0 || a.timer != 0 || !platform::IsMainThread()) return;
    static const platform::TIMERPROC tick =
        platform::MakeTimerProc([](platform::Hwnd, platform::UINT, std::intptr_t, platform::DWORD) { saveChangedFiles(); });
    const int delay = autosaveDelayForTesting() > 0 ? autosaveDelayForTesting() : kAutosaveDelayMs;
    a.timer = platform::SetTimer(platform::Hwnd(), 0, static_cast<platform::UINT>(delay), tick);
}

int& autosaveDelayForTesting() {
    static int delay = 0;
    return delay;
}

unsigned changedFiles() { return autosave().marked; }

void saveChangedFiles() {
    AutosaveState& a = autosave();
    // A thread timer repeats until killed, and a zeroed number lets the next mark start a new one.
    stopTimer();
    const unsigned files = a.marked;
    // Cleared before the write, so that a mark made during it stays for the next round.
    a.marked = 0;
    if (files == 0) return;
    if (a.saver) {
        a.saver(files);
    } else {
        writeFiles(files);
    }
}

void dropFileChanges() {
    stopTimer();
    autosave().marked = 0;
    // Without settling the change counts too, a later save would still find the lists changed.
    settleBoardChanges();
    settleResultChanges();
}

void tellSaveFailuresSoon() {
    AutosaveState& a = autosave();
    // A box from inside a save would run its loop in the middle of the command that saved.
    if (a.tellTimer != 0 || !platform::IsMainThread()) return;
    static const platform::TIMERPROC tick =
        platform::MakeTimerProc([](platform::Hwnd, platform::UINT, std::intptr_t, platform::DWORD) {
            AutosaveState& state = autosave();
            platform::KillTimer(platform::Hwnd(), state.tellTimer);
            // Zeroed before the boxes, whose loop handles messages: a failure met meanwhile can
            // start its own timer.
            state.tellTimer = 0;
            tellSaveFailures();
        });
    a.tellTimer = platform::SetTimer(platform::Hwnd(), 0, 0, tick);
}

void tellSaveFailures() {
    const std::vector<std::string> unread = takeUntoldRefusedReads();
    if (!unread.empty()) showAppMessage(kSaveFailureCaption, refusedReadMessage(unread));
    const std::vector<std::string> untold = takeUntoldSaveFailures();
    if (!untold.empty()) showAppMessage(kSaveFailureCaption, saveFailureMessage(untold, false));
    const std::vector<std::string> kept = takeUntoldKeptVersions();
    if (!kept.empty()) showAppMessage(kSaveFailureCaption, keptVersionMessage(kept));
}

void setFileSaverForTesting(std::function<void(unsigned files)> saver) { autosave().saver = std::move(saver); }

}  // namespace sonivex
