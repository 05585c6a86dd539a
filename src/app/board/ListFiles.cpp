#include "app/board/ListFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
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
    unsigned mode = 0;                         // of the bytes read
    std::optional<std::size_t> keptHash;       // the other program's version kept last
};

// A damaged file whose copy could not be made: its bytes as read and their mode, kept until
// a copy of them stands beside the file, which no save replaces before.
struct DamagedCopy {
    std::string bytes;
    unsigned mode = 0;
};

struct KnownFiles {
    std::mutex mutex;
    std::map<std::string, KnownFile, std::less<>> byPath;
    std::map<std::string, DamagedCopy, std::less<>> uncopied;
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

void rememberFile(const std::string& path, bool present, std::size_t hash, std::optional<platform::FileStamp> stamp,
                  unsigned mode = 0) {
    KnownFiles& k = knownFiles();
    std::lock_guard lock(k.mutex);
    k.byPath[path] = KnownFile{true, present, hash, stamp, mode, {}};
}

void rememberKept(const std::string& path, std::size_t hash) {
    KnownFiles& k = knownFiles();
    std::lock_guard lock(k.mutex);
    k.byPath[path].keptHash = hash;
}

// The stamp of the bytes just read, taken from the path before and through the descriptor
// after, when both agree and its change lies behind the clock's step (filestamp.h).
std::optional<platform::FileStamp> stampOfBytes(const std::optional<platform::FileStamp>& before,
                                                const std::optional<platform::FileStamp>& read) {
    if (!before || read != before) return std::nullopt;
    return platform::settledStampNow(read);
}

// The copy of a damaged file beside it: "<name>.bak", or the next free name after it.
std::optional<std::string> keepDamagedCopy(const std::string& path, const DamagedCopy& damaged) {
    return keepUnderFreeName(path + ".bak", damaged.bytes, damaged.mode);
}

// A damaged file whose copy could not be made is copied before its first replacement: false,
// with the copy's reason, while that cannot be done either.
bool copyDamagedBeforeReplacing(const std::string& path) {
    KnownFiles& k = knownFiles();
    std::unique_lock lock(k.mutex);
    const auto found = k.uncopied.find(path);
    if (found == k.uncopied.end()) return true;
    const DamagedCopy damaged = found->second;
    lock.unlock();
    const std::optional<std::string> kept = keepDamagedCopy(path, damaged);
    if (!kept) return false;
    std::fprintf(stderr, "%s: the damaged file is kept as %s now\n", path.c_str(), kept->c_str());
    noteFileSave(path + ".bak", true);
    lock.lock();
    k.uncopied.erase(path);
    return true;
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
    const std::size_t hash = listBytesHash(blocks);
    KnownFile known = knownFile(path);
    if (!mayWriteDataFolder()) {
        // Bytes that are what the program last read or wrote (no file reads as no bytes) hold
        // no change of its own: a command that marked every file loses nothing where another
        // board took the folder.
        const bool noBytes = std::all_of(blocks.begin(), blocks.end(), [](std::string_view b) { return b.empty(); });
        result.saved = unlessSame && known.known && (known.present ? known.hash == hash : noBytes);
        result.refused = !result.saved;
        return result;
    }
    // The file as it stands now: what a save of another program that lands later is told
    // apart from, when the file is not read back.
    const std::optional<platform::FileStamp> stamp = platform::fileStamp(path);
    if (unlessSame && known.known && known.present && known.hash == hash && stamp && stamp->regular) {
        result.saved = true;
        return result;
    }
    if (!copyDamagedBeforeReplacing(path)) {
        result.error = platform::lastFileError();
        return result;
    }
    // The file is read where the write will go: a link another user put at the name is
    // neither read nor written through.
    std::optional<platform::FileReplacement> file = platform::FileReplacement::begin(path);
    if (!file) {
        result.error = platform::lastFileError();
        return result;
    }
    // Another program's version is kept with the mode of what was read. One that is there but
    // cannot be read (left write-only, a link put there since) is no version to drop unseen:
    // the file is not replaced.
    const auto keepVersionRead = [&](const std::optional<std::string>& onDisk, unsigned mode) {
        if (!onDisk && platform::lastFileError() != ENOENT) return false;
        return keepIfOutside(path, onDisk, mode, known, result);
    };
    // A file that still carries the stamp it had when the program read or wrote it holds
    // what the program knows: only a file that changed since is read back, to tell whose
    // version it holds.
    const bool changed = known.known && !(known.stamp && stamp == known.stamp);
    std::optional<platform::FileStamp> readBack = stamp;
    if (changed && file->replacesFile()) {
        unsigned mode = 0;
        const std::optional<std::string> onDisk = file->readReplaced(&readBack, &mode);
        if (!keepVersionRead(onDisk, mode)) {
            result.error = platform::lastFileError();
            return result;
        }
    }
    // Another program's save that landed since the read-back (while the bytes were written and
    // flushed) is kept as well, found as the file no longer being the one read, and read where
    // the rename will go, never through a link.
    const auto keepLateOutsideSave = [&] {
        if (!known.known) return true;
        // On a clock of whole seconds (FAT) an equal stamp says nothing: the bytes decide.
        const std::optional<platform::FileStamp> now = platform::fileStamp(path);
        if (now == readBack && !(now && platform::coarseStamp(*now))) return true;
        std::optional<platform::FileStamp> again;
        unsigned mode = 0;
        const std::optional<std::string> onDisk = file->readTarget(&again, &mode);
        return keepVersionRead(onDisk, mode);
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

void reportDamagedFile(const std::string& path, std::string_view bytes, const std::vector<SkippedText>& skipped) {
    if (skipped.empty()) return;
    DamagedCopy damaged{std::string(bytes), knownFile(path).mode};
    const std::optional<std::string> kept = keepDamagedCopy(path, damaged);
    if (kept) {
        std::fprintf(stderr, "%s: %zu damaged part(s) left out, the file is kept as %s\n", path.c_str(), skipped.size(),
                     kept->c_str());
    } else {
        const int error = platform::lastFileError();
        std::fprintf(stderr, "%s: %zu damaged part(s) left out; no copy of the file could be made (%s), so no save replaces it until one is\n",
                     path.c_str(), skipped.size(), std::strerror(error));
        // Told as a save: it is tried again before every save of the list.
        noteFileSave(path + ".bak", false, error);
        KnownFiles& k = knownFiles();
        std::lock_guard lock(k.mutex);
        k.uncopied[path] = std::move(damaged);
    }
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
    std::optional<platform::FileStamp> read;
    unsigned mode = 0;
    // A data folder others can write may hold another user's link at the name: it is not
    // read through, and the saves leave it alone.
    const auto bytes = platform::readOwnFile(path, &read, &mode);
    noteFileRead(path, bytes.has_value());
    rememberFile(path, bytes.has_value(), bytes ? bytesHash(*bytes) : 0, bytes ? stampOfBytes(before, read) : std::nullopt,
                 mode);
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
