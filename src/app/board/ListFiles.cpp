#include "app/board/ListFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <map>
#include <mutex>
#include <new>
#include <optional>

#include "app/globals/AppGlobals.h"
#include "app/core/DataFolderLock.h"
#include "app/core/ResultListFile.h"
#include "app/core/SaveFailures.h"
#include "app/core/SoundBoardFile.h"
#include "base/Threads.h"
#include "platform/kernel/files.h"
#include "platform/kernel/filestamp.h"
#include "platform/kernel/folders.h"
#include "platform/kernel/process.h"
#include "platform/win/win.h"

namespace sonivex {

namespace {

// Milliseconds of the wall clock, for the slices' budget and the test's hold.
std::int64_t nowMs() {
    std::timespec now{};
    std::timespec_get(&now, TIME_UTC);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Nanoseconds of the wall clock, as a file's times count them.
std::int64_t nowNs() {
    std::timespec now{};
    std::timespec_get(&now, TIME_UTC);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// How far a file's last change must lie behind the clock before its stamp is trusted: well
// beyond the step of a file system's clock (a tick, 10 ms at most).
constexpr std::int64_t kSettledStampMs = 100;

// A report names this many left-out pieces at most; the copy of the file keeps them all.
constexpr std::size_t kReportedPieces = 20;
// How often the window's thread looks for the writer's end while it writes.
constexpr platform::UINT kWriterLookMs = 20;
// How long a test's hold keeps the writer at most.
constexpr std::int64_t kLongestHoldMs = 60000;

std::size_t bytesHash(std::string_view bytes) { return std::hash<std::string_view>{}(bytes); }

// What the program last read from or wrote to a file: its bytes (by their hash), or that
// there was no file, and the file's stamp when it can be trusted. A file the program never
// read is nobody's version to keep.
struct KnownFile {
    bool known = false;
    bool present = false;
    std::size_t hash = 0;
    std::optional<platform::FileStamp> stamp;  // settled: a file that still carries it holds these bytes
    std::optional<std::size_t> keptHash;       // the other program's version kept last
};

struct KnownFiles {
    std::mutex mutex;
    std::map<std::string, KnownFile, std::less<>> byPath;
};

KnownFiles& knownFiles() {
    static KnownFiles files;
    return files;
}

KnownFile knownFile(const std::string& path) {
    KnownFiles& k = knownFiles();
    std::lock_guard lock(k.mutex);
    const auto found = k.byPath.find(path);
    return found != k.byPath.end() ? found->second : KnownFile{};
}

void rememberFile(const std::string& path, bool present, std::size_t hash, std::optional<platform::FileStamp> stamp) {
    KnownFiles& k = knownFiles();
    std::lock_guard lock(k.mutex);
    k.byPath[path] = KnownFile{true, present, hash, stamp, {}};
}

void rememberKept(const std::string& path, std::size_t hash) {
    KnownFiles& k = knownFiles();
    std::lock_guard lock(k.mutex);
    k.byPath[path].keptHash = hash;
}

// The file's stamp as the bytes just read or written carry it: taken before and after, and
// only when both agree and its change lies behind the clock's step (filestamp.h).
std::optional<platform::FileStamp> stampOfBytes(const std::optional<platform::FileStamp>& before,
                                                const std::string& path) {
    const std::optional<platform::FileStamp> after = platform::fileStamp(path);
    if (!before || after != before) return std::nullopt;
    return platform::settledStamp(after, nowNs(), kSettledStampMs);
}

struct CommitResult {
    bool saved = false;
    int error = 0;
    std::string kept;  // where the other program's version went, when it was kept
    bool refused = false;  // another board holds the data folder now: nothing written, told apart
};

// Every write of a list file, from any thread (one writer per file at a time). With
// `unlessSame`, bytes that are what the program last read or wrote are not written. A file
// another program changed since then is kept beside it first; when that copy cannot be
// made, the file is not replaced.
CommitResult commitListFile(const std::string& path, std::string_view bytes, bool unlessSame) {
    CommitResult result;
    if (!mayWriteDataFolder()) {
        result.refused = true;
        return result;
    }
    const std::size_t hash = bytesHash(bytes);
    const KnownFile known = knownFile(path);
    const std::optional<platform::FileStamp> stamp = platform::fileStamp(path);
    if (unlessSame && known.known && known.present && known.hash == hash && stamp) {
        result.saved = true;
        return result;
    }
    // A file that still carries the stamp it had when the program read or wrote it holds
    // what the program knows: only a file that changed since is read back, to tell whose
    // version it holds.
    if (known.known && !(known.stamp && stamp == known.stamp)) {
        const auto onDisk = platform::readWholeFile(path);
        const std::size_t diskHash = onDisk ? bytesHash(*onDisk) : 0;
        const bool outside = onDisk && (!known.present || diskHash != known.hash) && known.keptHash != diskHash;
        if (outside) {
            const std::string kept = outsideVersionPath(path);
            if (!platform::writeWholeFile(kept, *onDisk)) {
                result.error = platform::lastFileError();
                return result;
            }
            rememberKept(path, diskHash);
            result.kept = kept;
        }
    }
    result.saved = platform::writeWholeFile(path, bytes);
    result.error = result.saved ? 0 : platform::lastFileError();
    // The stamp of a file just written lies within the clock's step: the next save reads it
    // back once.
    if (result.saved) rememberFile(path, true, hash, std::nullopt);
    return result;
}

void noteOutcome(const std::string& path, const CommitResult& result) {
    if (result.refused) return;  // told once by the lock's own notice
    if (!result.kept.empty()) noteKeptOutsideVersion(path, result.kept);
    noteFileSave(path, result.saved, result.error);
}

CommitResult outOfMemory() {
    CommitResult result;
    result.error = ENOMEM;
    return result;
}

// ---- The category file's saves ----

struct BoardSave {
    std::uint64_t generation = 0;       // counts the store's changes
    std::uint64_t savedGeneration = 0;  // the file holds the store as it was then
    int formats = 0;
    std::size_t atOnceBytes = kBoardWrittenAtOnceBytes;
    // The save being made on the window's thread, from (group, item) on; item 0 is the
    // category's opening line. `bytes` keeps its room from one save to the next.
    bool making = false;
    std::uint64_t makingGeneration = 0;
    int slices = 0;
    int group = 1, item = 0;
    std::string bytes;
    std::intptr_t sliceTimer = 0;
    std::intptr_t lookTimer = 0;
    // The writer; these under the mutex.
    std::mutex mutex;
    std::condition_variable ended;
    bool writing = false;
    bool written = false;
    std::uint64_t writingGeneration = 0;
    CommitResult result;
};

BoardSave& boardSave() {
    static BoardSave save;
    return save;
}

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
    s.making = true;
    s.makingGeneration = s.generation;
    s.slices = 0;
    s.group = 1;
    s.item = 0;
    s.bytes.clear();
    ++s.formats;
}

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
            if (++counted % 256 == 0 && nowMs() >= deadlineMs) {
                ++s.item;
                return false;
            }
        }
        formatCategoryClose(append);
    }
    return true;
}

// The writer's outcome taken on the window's thread: the store as it was when the save was
// made counts as written when it went through.
void settleBoardSave(std::uint64_t generation, const CommitResult& result) {
    BoardSave& s = boardSave();
    if (result.saved) s.savedGeneration = std::max(s.savedGeneration, generation);
    noteOutcome(soundBoardFilePath(), result);
}

void holdWriterForTesting() {
    if (boardWriterHook()) boardWriterHook()();
    static const std::string hold = platform::environmentValue(kSaveHoldVariable);
    if (hold.empty() || !platform::pathExists(hold)) return;
    platform::writeWholeFile(hold + ".held", "held\n");
    const std::int64_t until = nowMs() + kLongestHoldMs;
    while (platform::pathExists(hold) && nowMs() < until) platform::Sleep(10);
}

// Takes the writer's outcome, waiting for it or not; false while it still writes.
bool collectWriter(bool wait) {
    BoardSave& s = boardSave();
    CommitResult result;
    std::uint64_t generation = 0;
    {
        std::unique_lock lock(s.mutex);
        if (!s.writing) return true;
        if (wait) s.ended.wait(lock, [&] { return s.written; });
        if (!s.written) return false;
        result = s.result;
        generation = s.writingGeneration;
        s.writing = false;
    }
    stopTimer(s.lookTimer);
    settleBoardSave(generation, result);
    return true;
}

void lookForWriter() {
    if (!collectWriter(false)) return;
    // What changed while it wrote is written next; a failed save waits for the next change.
    if (!fileSaveFailing(soundBoardFilePath())) saveCategoriesInBackground();
}

void startWriter(BoardSave& s) {
    {
        std::lock_guard lock(s.mutex);
        s.writing = true;
        s.written = false;
        s.writingGeneration = s.makingGeneration;
    }
    const std::string path = soundBoardFilePath();
    const std::string_view bytes = s.bytes;  // untouched until the writer ended
    const platform::Hthread thread = startThread(
        [path, bytes](std::intptr_t) -> std::intptr_t {
            holdWriterForTesting();
            const CommitResult result = commitListFile(path, bytes, true);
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
        const CommitResult result = commitListFile(path, bytes, true);
        {
            std::lock_guard lock(s.mutex);
            s.writing = false;
        }
        settleBoardSave(s.makingGeneration, result);
        return;
    }
    startTimer(s.lookTimer, kWriterLookMs, lookForWriter);
}

void makeSlice() {
    BoardSave& s = boardSave();
    if (!s.making) return stopTimer(s.sliceTimer);
    // A change since the save began: it begins again with the store as it is now.
    if (s.makingGeneration != s.generation) beginMaking(s);
    bool complete = false;
    try {
        complete = formatSome(s, nowMs() + kBoardSliceMs);
    } catch (const std::bad_alloc&) {
        s.making = false;
        stopTimer(s.sliceTimer);
        std::string().swap(s.bytes);
        settleBoardSave(s.makingGeneration, outOfMemory());
        return;
    }
    ++s.slices;
    if (!complete) return startTimer(s.sliceTimer, 0, makeSlice);
    stopTimer(s.sliceTimer);
    s.making = false;
    if (s.slices == 1 && s.bytes.size() <= s.atOnceBytes) {
        settleBoardSave(s.makingGeneration, commitListFile(soundBoardFilePath(), s.bytes, true));
        return;
    }
    startWriter(s);
}

// The whole file made and written now, on the calling thread.
bool writeBoardNow(bool unlessSame) {
    BoardSave& s = boardSave();
    finishBoardSave();
    beginMaking(s);
    CommitResult result;
    try {
        formatSome(s, INT64_MAX);
        result = commitListFile(soundBoardFilePath(), s.bytes, unlessSame);
    } catch (const std::bad_alloc&) {
        std::string().swap(s.bytes);
        result = outOfMemory();
    }
    s.making = false;
    settleBoardSave(s.makingGeneration, result);
    return result.saved;
}

// ---- The result list's saves (a few thousand rows at most: made and written at once) ----

struct ResultSave {
    std::uint64_t generation = 0;
    std::uint64_t savedGeneration = 0;
};

ResultSave& resultSave() {
    static ResultSave save;
    return save;
}

std::vector<ResultCells> resultRows() {
    const ListViewElement& list = globals().resultList();
    std::vector<ResultCells> rows;
    for (int row = 1; row <= list.getItemCount(); ++row) {
        ResultCells cells;
        for (int column = 1; column <= kResultFileColumns; ++column)
            cells[column - 1] = list.getCellText(row, column);
        rows.push_back(std::move(cells));
    }
    return rows;
}

bool writeResultsNow(bool unlessSame) {
    ResultSave& r = resultSave();
    const std::uint64_t generation = r.generation;
    const std::string path = resultListFilePath();
    CommitResult result;
    try {
        result = commitListFile(path, formatResultList(resultRows()), unlessSame);
    } catch (const std::bad_alloc&) {
        result = outOfMemory();
    }
    if (result.saved) r.savedGeneration = std::max(r.savedGeneration, generation);
    noteOutcome(path, result);
    return result.saved;
}

}  // namespace

void reportDamagedFile(const std::string& path, const std::vector<SkippedText>& skipped) {
    if (skipped.empty()) return;
    platform::copyFile(path, path + ".bak", false);
    std::fprintf(stderr, "%s: %zu damaged part(s) left out, the file is kept as %s.bak\n", path.c_str(),
                 skipped.size(), path.c_str());
    for (std::size_t i = 0; i < skipped.size() && i < kReportedPieces; ++i)
        std::fprintf(stderr, "  at byte %zu: %s\n", skipped[i].offset, skipped[i].reason.c_str());
}


std::vector<SoundRecord> categorySounds(int category) {
    const GroupListElement& store = globals().soundGroupList;
    std::vector<SoundRecord> sounds;
    const int count = store.getItemCount(category);
    for (int item = 1; item <= count; ++item)
        sounds.push_back({store.getText(category, item), store.getItemData(category, item)});
    return sounds;
}


std::string soundBoardFilePath() { return platform::runDirectory() + std::string(kSoundBoardFileName); }
std::string resultListFilePath() { return platform::runDirectory() + std::string(kResultListFileName); }

std::string readListFile(const std::string& path) {
    const std::optional<platform::FileStamp> before = platform::fileStamp(path);
    const auto bytes = platform::readWholeFile(path);
    rememberFile(path, bytes.has_value(), bytes ? bytesHash(*bytes) : 0, bytes ? stampOfBytes(before, path) : std::nullopt);
    return bytes.value_or(std::string());
}

void noteBoardChanged() { ++boardSave().generation; }
void noteResultsChanged() { ++resultSave().generation; }

void settleListChanges() {
    // A file whose save failed still waits for what it should hold.
    if (!fileSaveFailing(soundBoardFilePath())) boardSave().savedGeneration = boardSave().generation;
    if (!fileSaveFailing(resultListFilePath())) resultSave().savedGeneration = resultSave().generation;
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
    if (!globals().soundGroupList.isCreated() || s.making || boardSaveRunning() || !boardChangedSinceSaved()) return;
    beginMaking(s);
    makeSlice();
}

bool boardSaveRunning() {
    BoardSave& s = boardSave();
    std::lock_guard lock(s.mutex);
    return s.making || s.writing;
}

void finishBoardSave() {
    BoardSave& s = boardSave();
    stopTimer(s.sliceTimer);
    s.making = false;
    collectWriter(true);
}

bool saveResultList() { return writeResultsNow(false); }

bool saveResultListIfChanged() {
    if (!globals().resultList().isCreated()) return false;
    const ResultSave& r = resultSave();
    if (r.generation == r.savedGeneration && platform::pathExists(resultListFilePath()))
        return !fileSaveFailing(resultListFilePath());
    return writeResultsNow(true);
}

std::function<void()>& boardWriterHook() {
    static std::function<void()> hook;
    return hook;
}

int boardFormatsForTesting() { return boardSave().formats; }

void setBoardWrittenAtOnceBytesForTesting(std::size_t bytes) {
    boardSave().atOnceBytes = bytes != 0 ? bytes : kBoardWrittenAtOnceBytes;
}

}  // namespace sonivex
