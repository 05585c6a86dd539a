#include "app/board/BackgroundSave.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "app/board/ListFiles.h"
#include "app/core/DataFolderLock.h"
#include "app/core/ListBytes.h"
#include "app/core/SaveFailures.h"
#include "app/core/SoundBoardFile.h"
#include "app/globals/AppGlobals.h"
#include "base/Threads.h"
#include "platform/kernel/files.h"
#include "platform/kernel/process.h"
#include "platform/win/win.h"

namespace sonivex {

namespace {

// Milliseconds of the wall clock, for the slices' budget.
std::int64_t nowMs() {
    std::timespec now{};
    std::timespec_get(&now, TIME_UTC);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// How often the window's thread looks for the writer's end while it writes.
constexpr platform::UINT kWriterLookMs = 20;

struct BoardSave {
    // Changed on the window's thread; read from any.
    std::atomic<BoardSaveState> state = BoardSaveState::Idle;
    BoardSaveState rest = BoardSaveState::Idle;  // what the last save's outcome left
    std::uint64_t generation = 0;       // counts the store's changes
    std::uint64_t savedGeneration = 0;  // the file holds the store as it was then
    int formats = 0;
    std::size_t atOnceBytes = kBoardWrittenAtOnceBytes;
    // The save being made on the window's thread, from (group, item) on; item 0 is the
    // category's opening line. `bytes` keeps its room from one save to the next and is
    // the writer's, untouched here, while the state is Writing.
    std::uint64_t makingGeneration = 0;
    int slices = 0;
    int group = 1, item = 0;
    ListBytes bytes;
    int sliceItems = 0;  // tests: the most sounds a slice makes (0: by its time alone)
    std::intptr_t sliceTimer = 0;
    std::intptr_t lookTimer = 0;
    // What the writer hands back; under the mutex.
    std::mutex mutex;
    std::condition_variable ended;
    bool written = false;
    ListFileCommit result;
};

BoardSave& boardSave() {
    static BoardSave save;
    return save;
}

bool running(BoardSaveState state) { return state == BoardSaveState::Making || state == BoardSaveState::Writing; }

void stopTimer(std::intptr_t& timer) {
    if (timer != 0) platform::KillTimer(platform::Hwnd(), timer);
    timer = 0;
}

void startTimer(std::intptr_t& timer, platform::UINT ms, void (*step)()) {
    if (timer != 0 || !platform::IsMainThread()) return;
    timer = platform::SetTimer(platform::Hwnd(), 0, ms,
                               platform::MakeTimerProc([step](platform::Hwnd, platform::UINT, std::intptr_t,
                                                              platform::DWORD) { step(); }));
}

void beginMaking(BoardSave& s) {
    s.state = BoardSaveState::Making;
    s.makingGeneration = s.generation;
    s.slices = 0;
    s.group = 1;
    s.item = 0;
    s.bytes.clear();
    ++s.formats;
}

// No deadline: the file is made to its end.
constexpr std::int64_t kNoDeadline = INT64_MAX;

// Appends the store's file from the save's place on, until it is complete (true) or the
// deadline passed (false).
bool formatSome(BoardSave& s, std::int64_t deadlineMs) {
    const GroupListElement& store = globals().soundGroupList;
    const auto append = [&s](std::string_view piece) { s.bytes.append(piece); };
    int counted = 0;
    for (; s.group <= store.getGroupCount(); ++s.group, s.item = 0) {
        const int count = store.getItemCount(s.group);
        if (s.item == 0) {
            formatCategoryOpen(titleForSaving(store.getText(s.group), static_cast<std::size_t>(count)), append);
            s.item = 1;
        }
        for (; s.item <= count; ++s.item) {
            if (const GroupListItem* sound = store.item(s.group, s.item)) formatSoundLine(sound->text, sound->dataText, append);
            ++counted;
            const bool spent = deadlineMs != kNoDeadline &&
                               ((s.sliceItems > 0 && counted >= s.sliceItems) || (counted % 256 == 0 && nowMs() >= deadlineMs));
            if (spent) {
                ++s.item;
                return false;
            }
        }
        formatCategoryClose(append);
    }
    return true;
}

// A save's outcome taken on the window's thread: the store as it was when the save was made
// counts as written when it went through, and the save rests in the state it left. A refusal
// the writer met is told from here, as the lock tells a loss on the window's thread alone;
// where the folder is this board's again by now, the change is written next.
void settleBoardSave(std::uint64_t generation, const ListFileCommit& result) {
    BoardSave& s = boardSave();
    if (result.saved) s.savedGeneration = std::max(s.savedGeneration, generation);
    const bool refused = result.refused && !mayWriteDataFolder();
    if (result.saved || (result.refused && !refused)) {
        s.rest = BoardSaveState::Idle;
    } else {
        s.rest = refused ? BoardSaveState::Refused : BoardSaveState::Failing;
    }
    s.state = s.rest;
    noteListFileCommit(soundBoardFilePath(), result);
}

void holdWriterForTesting() {
    if (boardWriterHook()) boardWriterHook()();
}

// Takes the writer's outcome, waiting for it or not; false while it still writes.
bool collectWriter(bool wait) {
    BoardSave& s = boardSave();
    if (s.state != BoardSaveState::Writing) return true;
    ListFileCommit result;
    {
        std::unique_lock lock(s.mutex);
        if (wait && !s.written && boardSaveWaitHook()) {
            lock.unlock();
            boardSaveWaitHook()();
            lock.lock();
        }
        if (wait) s.ended.wait(lock, [&] { return s.written; });
        if (!s.written) return false;
        result = s.result;
    }
    stopTimer(s.lookTimer);
    settleBoardSave(s.makingGeneration, result);
    return true;
}

void lookForWriter() {
    if (!collectWriter(false)) return;
    // What changed while it wrote is written next; a failed or refused save waits for the
    // next change.
    if (boardSave().state == BoardSaveState::Idle) saveCategoriesInBackground();
}

void startWriter(BoardSave& s) {
    {
        std::lock_guard lock(s.mutex);
        s.written = false;
    }
    s.state = BoardSaveState::Writing;
    const std::string path = soundBoardFilePath();
    const std::vector<std::string_view> bytes = s.bytes.blocks();  // untouched until the writer ended
    const platform::Hthread thread = startThread(
        [path, bytes](std::intptr_t) -> std::intptr_t {
            holdWriterForTesting();
            const ListFileCommit result = commitListFile(path, bytes, true);
            BoardSave& save = boardSave();
            {
                std::lock_guard lock(save.mutex);
                save.result = result;
                save.written = true;
            }
            save.ended.notify_all();
            platform::WakeMessageLoop();
            return 0;
        },
        0);
    if (!thread) {
        // No thread to be had: written here, as a small board is.
        settleBoardSave(s.makingGeneration, commitListFile(path, bytes, true));
        return;
    }
    startTimer(s.lookTimer, kWriterLookMs, lookForWriter);
}

void makeSlice() {
    BoardSave& s = boardSave();
    if (s.state != BoardSaveState::Making) return stopTimer(s.sliceTimer);
    // A change since the save began: it begins again with the store as it is now.
    if (s.makingGeneration != s.generation) beginMaking(s);
    bool complete = false;
    try {
        complete = formatSome(s, nowMs() + kBoardSliceMs);
    } catch (const std::bad_alloc&) {
        stopTimer(s.sliceTimer);
        s.bytes.release();
        settleBoardSave(s.makingGeneration, outOfMemoryCommit());
        return;
    }
    ++s.slices;
    if (!complete) return startTimer(s.sliceTimer, 0, makeSlice);
    stopTimer(s.sliceTimer);
    if (s.slices == 1 && s.bytes.size() <= s.atOnceBytes) {
        settleBoardSave(s.makingGeneration, commitListFile(soundBoardFilePath(), s.bytes.blocks(), true));
        return;
    }
    startWriter(s);
}

// The save being made brought to its end and written on the calling thread.
bool completeNow(BoardSave& s, bool unlessSame) {
    stopTimer(s.sliceTimer);
    ListFileCommit result;
    try {
        formatSome(s, kNoDeadline);
        result = commitListFile(soundBoardFilePath(), s.bytes.blocks(), unlessSame);
    } catch (const std::bad_alloc&) {
        s.bytes.release();
        result = outOfMemoryCommit();
    }
    settleBoardSave(s.makingGeneration, result);
    return result.saved;
}

// Ends the save in flight: a save being made is finished here when the store is as it was
// when the save began (with `finish`) or dropped, resting as the save before it left it; a
// writer is waited for.
void endSaveInFlight(bool finish) {
    BoardSave& s = boardSave();
    stopTimer(s.sliceTimer);
    if (s.state == BoardSaveState::Making) {
        if (finish && s.makingGeneration == s.generation) {
            completeNow(s, true);
        } else {
            s.state = s.rest;
        }
    }
    collectWriter(true);
}

// The whole file made and written now, on the calling thread.
bool writeBoardNow(bool unlessSame) {
    BoardSave& s = boardSave();
    endSaveInFlight(false);
    beginMaking(s);
    return completeNow(s, unlessSame);
}

}  // namespace

BoardSaveState boardSaveState() { return boardSave().state; }

void noteBoardChanged() { ++boardSave().generation; }

void settleBoardChanges() {
    // A file whose save failed still waits for what it should hold.
    if (!fileSaveFailing(soundBoardFilePath())) boardSave().savedGeneration = boardSave().generation;
}

bool boardChangedSinceSaved() { return boardSave().generation != boardSave().savedGeneration; }

bool saveCategories() { return writeBoardNow(false); }

bool saveCategoriesIfChanged() {
    if (!globals().soundGroupList.isCreated()) return false;
    finishBoardSave();
    if (!boardChangedSinceSaved() && platform::pathExists(soundBoardFilePath()))
        return !fileSaveFailing(soundBoardFilePath());
    return writeBoardNow(true);
}

void saveCategoriesInBackground() {
    BoardSave& s = boardSave();
    if (!globals().soundGroupList.isCreated() || running(s.state) || !boardChangedSinceSaved()) return;
    beginMaking(s);
    makeSlice();
}

bool boardSaveRunning() { return running(boardSave().state); }

void finishBoardSave() { endSaveInFlight(true); }

std::function<void()>& boardWriterHook() {
    static std::function<void()> hook;
    return hook;
}

std::function<void()>& boardSaveWaitHook() {
    static std::function<void()> hook;
    return hook;
}

int boardFormatsForTesting() { return boardSave().formats; }

void setBoardSliceItemsForTesting(int items) { boardSave().sliceItems = items; }

void releaseBoardSaveMemoryForTesting() {
    BoardSave& s = boardSave();
    if (s.state != BoardSaveState::Writing) s.bytes.release();
}

void setBoardWrittenAtOnceBytesForTesting(std::size_t bytes) {
    boardSave().atOnceBytes = bytes != 0 ? bytes : kBoardWrittenAtOnceBytes;
}

}  // namespace sonivex
