#include "app/board/ListFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <mutex>
#include <new>
#include <optional>

#include "app/globals/AppGlobals.h"
#include "app/core/DataFolderLock.h"
#include "app/core/ResultListFile.h"
#include "app/core/SaveFailures.h"
#include "app/core/SoundBoardFile.h"
#include "platform/kernel/files.h"
#include "platform/kernel/filestamp.h"
#include "platform/kernel/folders.h"

namespace sonivex {

namespace {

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

std::size_t bytesHash(std::string_view bytes) { return listBytesHash(listBlocks(bytes)); }

// The file replaced by the blocks, in order (writeWholeFile's replacement, in pieces).
bool writeBlocks(platform::FileReplacement& file, const std::vector<std::string_view>& blocks,
                 const std::function<bool()>& beforeRename) {
    for (const std::string_view block : blocks)
        if (!file.write(block)) return false;
    return file.commit(false, beforeRename);
}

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

// Keeps `onDisk`, the file as it is now, beside it when another program made it: when it is
// neither what the program last read or wrote nor a version kept already. False when the copy
// cannot be made.
bool keepIfOutside(const std::string& path, const std::optional<std::string>& onDisk, unsigned mode,
                   KnownFile& known, ListFileCommit& result) {
    if (!onDisk) return true;
    const std::size_t diskHash = bytesHash(*onDisk);
    if ((known.present && diskHash == known.hash) || known.keptHash == diskHash) return true;
    const std::optional<std::string> kept = keepOutsideVersion(path, *onDisk, mode);
    if (!kept) return false;
    rememberKept(path, diskHash);
    known.keptHash = diskHash;
    result.kept.push_back(*kept);
    return true;
}

}  // namespace

ListFileCommit commitListFile(const std::string& path, const std::vector<std::string_view>& blocks, bool unlessSame) {
    ListFileCommit result;
    if (!mayWriteDataFolder()) {
        result.refused = true;
        return result;
    }
    const std::size_t hash = listBytesHash(blocks);
    KnownFile known = knownFile(path);
    // The file as it stands now: what a save of another program that lands later is told
    // apart from, when the file is not read back.
    const std::optional<platform::FileStamp> stamp = platform::fileStamp(path);
    if (unlessSame && known.known && known.present && known.hash == hash && stamp && stamp->regular) {
        result.saved = true;
        return result;
    }
    // The file is read where the write will go: a link another user put at the name is
    // neither read nor written through.
    std::optional<platform::FileReplacement> file = platform::FileReplacement::begin(path);
    if (!file) {
        result.error = platform::lastFileError();
        return result;
    }
    // A file that still carries the stamp it had when the program read or wrote it holds
    // what the program knows: only a file that changed since is read back, to tell whose
    // version it holds.
    const bool changed = known.known && !(known.stamp && stamp == known.stamp);
    std::optional<platform::FileStamp> readBack = stamp;
    if (changed && !keepIfOutside(path, file->readReplaced(&readBack), file->replacedMode(), known, result)) {
        result.error = platform::lastFileError();
        return result;
    }
    // Another program's save that landed since the read-back (while the bytes were written and
    // flushed) is kept as well, found as the file no longer being the one read.
    const auto keepLateOutsideSave = [&] {
        if (!known.known || platform::fileStamp(path) == readBack) return true;
        if (platform::isForeignLink(path)) return false;
        std::optional<platform::FileStamp> again;
        return keepIfOutside(path, platform::readWholeFile(path, again), file->replacedMode(), known, result);
    };
    result.saved = writeBlocks(*file, blocks, keepLateOutsideSave);
    result.error = result.saved ? 0 : platform::lastFileError();
    // The stamp of a file just written lies within the clock's step: the next save reads it
    // back once.
    if (result.saved) rememberFile(path, true, hash, std::nullopt);
    return result;
}

void noteListFileCommit(const std::string& path, const ListFileCommit& result) {
    if (result.refused) return;  // told once by the lock's own notice
    for (const std::string& kept : result.kept) noteKeptOutsideVersion(path, kept);
    noteFileSave(path, result.saved, result.error);
}

ListFileCommit outOfMemoryCommit() {
    ListFileCommit result;
    result.error = ENOMEM;
    return result;
}

namespace {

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
    ListFileCommit result;
    try {
        const std::string bytes = formatResultList(resultRows());
        result = commitListFile(path, listBlocks(bytes), unlessSame);
    } catch (const std::bad_alloc&) {
        result = outOfMemoryCommit();
    }
    if (result.saved) r.savedGeneration = std::max(r.savedGeneration, generation);
    noteListFileCommit(path, result);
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

void noteResultsChanged() { ++resultSave().generation; }

void settleResultChanges() {
    // A file whose save failed still waits for what it should hold.
    if (!fileSaveFailing(resultListFilePath())) resultSave().savedGeneration = resultSave().generation;
}

bool resultsChangedSinceSaved() { return resultSave().generation != resultSave().savedGeneration; }

bool saveResultList() { return writeResultsNow(false); }

bool saveResultListIfChanged() {
    if (!globals().resultList().isCreated()) return false;
    const ResultSave& r = resultSave();
    if (r.generation == r.savedGeneration && platform::pathExists(resultListFilePath()))
        return !fileSaveFailing(resultListFilePath());
    return writeResultsNow(true);
}

}  // namespace sonivex
