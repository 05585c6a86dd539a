#include "app/core/SettingsFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
// <chrono> holds a character the GBK execution charset cannot take; <thread> brings
// sleep_for without it (platform/win/Clock.h).
#include <thread>

#include "app/core/DataFolderLock.h"
#include "app/core/SaveFailures.h"
#include "app/core/SettingsWriter.h"
#include "platform/kernel/files.h"
#include "platform/kernel/filestamp.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/profile.h"
#include "platform/win/win.h"

namespace sonivex {

namespace {

// A value of the program's, its names its own (a key may name a slot by a passing text).
struct KeptValue {
    std::string section, key, value;
    bool is(SettingsKey other) const { return section == other.section && key == other.key; }
};

void keepValue(std::vector<KeptValue>& values, SettingsKey key, std::string_view value) {
    const auto it = std::find_if(values.begin(), values.end(), [&](const KeptValue& v) { return v.is(key); });
    if (it != values.end()) it->value = std::string(value);
    else values.push_back({std::string(key.section), std::string(key.key), std::string(value)});
}

// A value set again goes behind the others, where a write one by one would set it.
void setWaiting(std::vector<KeptValue>& waiting, SettingsKey key, std::string_view value) {
    std::erase_if(waiting, [&](const KeptValue& v) { return v.is(key); });
    waiting.push_back({std::string(key.section), std::string(key.key), std::string(value)});
}

const KeptValue* findValue(const std::vector<KeptValue>& values, SettingsKey key) {
    const auto it = std::find_if(values.begin(), values.end(), [&](const KeptValue& v) { return v.is(key); });
    return it != values.end() ? &*it : nullptr;
}

using ValuesByPath = std::map<std::string, std::vector<KeptValue>, std::less<>>;

// The value kept for the key of the file at `path`, under the lock of the map it is kept in.
std::optional<std::string> valueKept(std::mutex& mutex, const ValuesByPath& byPath, const std::string& path,
                                     SettingsKey key) {
    std::lock_guard lock(mutex);
    const auto found = byPath.find(path);
    if (found == byPath.end()) return std::nullopt;
    const KeptValue* value = findValue(found->second, key);
    return value ? std::optional<std::string>(value->value) : std::nullopt;
}

// One write's outcome, noted on the window's thread.
struct WriteOutcome {
    std::string path;
    bool saved = false;
    bool refused = false;  // another board holds the data folder: nothing was tried
    int error = 0;
    std::vector<std::string> keptPaths;  // another program's versions kept beside the file
};

// The values the program set that the file does not hold yet, by the file's path, in the
// order they were set: handed to the writer, being written, or kept by a write that failed.
// Reads find them first. One write of a settings file at a time (`oneWrite`), so that a
// later one never lands under an earlier one.
struct Writes {
    std::mutex mutex;
    ValuesByPath waitingByPath;
    std::vector<WriteOutcome> outcomes;  // of the writer's rounds, not noted yet
    std::mutex oneWrite;
    std::size_t atOnceBytes = kSettingsWrittenAtOnceBytes;
};

Writes& writes() {
    static Writes w;
    return w;
}

std::optional<std::string> waitingValue(const std::string& path, SettingsKey key) {
    return valueKept(writes().mutex, writes().waitingByPath, path, key);
}

// The value of each key as the program last read it from the file or wrote it, by the
// file's path: a value another program wrote since is not overwritten by one the program
// did not change.
struct KnownValues {
    std::mutex mutex;
    ValuesByPath byPath;
};

KnownValues& knownValues() {
    static KnownValues values;
    return values;
}

void rememberValue(const std::string& path, SettingsKey key, std::string_view value) {
    KnownValues& known = knownValues();
    std::lock_guard lock(known.mutex);
    keepValue(known.byPath[path], key, value);
}

std::optional<std::string> knownValue(const std::string& path, SettingsKey key) {
    return valueKept(knownValues().mutex, knownValues().byPath, path, key);
}

// The settings file as the program last read or wrote it, by its path, parsed once: a read
// of a key asks the file's stamp and reads the file again only when the stamp changed, or
// could not be trusted (a change within the clock's step of the read, filestamp.h). So a
// file another program grew is read once at the start, not once for every key, and a value
// another program wrote since is still seen at the next read (once the writer's round in
// flight ended, which reads the file back). What the program wrote itself is kept as it
// wrote it (`written`) while the name holds that file, until the writer read it back once
// its stamp could be trusted: the window's thread never reads its own write.
struct ReadFile {
    bool trusted = false;  // the stamp below says whether the file is still the one read
    bool written = false;  // the bytes this program wrote, not read back yet
    std::optional<platform::FileStamp> stamp;
    std::shared_ptr<const platform::ProfileIndex> index;  // nullptr: no file there
    std::uint64_t generation = 0;  // counts what was kept here
};

struct ReadFiles {
    std::mutex mutex;
    std::map<std::string, ReadFile, std::less<>> byPath;
};

ReadFiles& readFiles() {
    static ReadFiles files;
    return files;
}

std::atomic<std::uint64_t> bytesReadForTesting{0};

// Keeps what a read or a write found, unless something newer was kept while it was made.
void keepFile(const std::string& path, ReadFile file, std::optional<std::uint64_t> madeAfter) {
    ReadFiles& files = readFiles();
    std::lock_guard lock(files.mutex);
    ReadFile& known = files.byPath[path];
    if (madeAfter && known.generation != *madeAfter) return;
    file.generation = known.generation + 1;
    known = std::move(file);
}

// Reads the file, without holding the others that ask for it: only where the name is the
// user's own file. A link another user planted there is neither followed nor written through
// (the writes refuse it too), and is told once (`tell`); the keys then read as empty, the
// defaults.
std::shared_ptr<const platform::ProfileIndex> readFile(const std::string& path, bool tell) {
    std::uint64_t generation = 0;
    {
        ReadFiles& files = readFiles();
        std::lock_guard lock(files.mutex);
        generation = files.byPath[path].generation;
    }
    std::optional<platform::FileStamp> stamp;
    std::optional<std::string> bytes = platform::readOwnFile(path, &stamp);
    const int error = platform::lastFileError();
    if (tell) noteFileRead(path, bytes.has_value(), error);
    if (!bytes) {
        // Nothing there is a state to keep; a refused or failed read is tried again.
        keepFile(path, {error == ENOENT, false, std::nullopt, nullptr}, generation);
        return nullptr;
    }
    bytesReadForTesting += bytes->size();
    const std::optional<platform::FileStamp> after = platform::fileStamp(path);
    const bool same = stamp && after == stamp;
    auto index = std::make_shared<const platform::ProfileIndex>(std::move(*bytes));
    keepFile(path, {same && platform::settledStampNow(stamp).has_value(), false, stamp, index}, generation);
    return index;
}

std::shared_ptr<const platform::ProfileIndex> currentFile(const std::string& path) {
    {
        ReadFiles& files = readFiles();
        std::lock_guard lock(files.mutex);
        const ReadFile& known = files.byPath[path];
        // The program's own write is known by its stamp too, but not on a clock of whole seconds
        // (FAT), which keeps one stamp for another program's change made after it.
        const bool ownWrite = known.written && known.stamp && !platform::coarseStamp(*known.stamp);
        if ((known.trusted || ownWrite) && platform::fileStamp(path) == known.stamp) return known.index;
        // While the writer writes the file, the one read before answers beside the values
        // it writes (which wait till then): the writer reads the file back as its round ends.
        if (known.index && settingsRoundsRunning()) return known.index;
    }
    return readFile(path, true);
}

// The keys a write is about to set that another program changed too since the program last
// read or wrote them, with the values it left (`bytes`: the file as it is now). A key the
// program never read is nobody's change; a key the batch sets again later counts once.
std::vector<KeptValue> changedOnBothSides(const std::string& path, const std::vector<platform::ProfileEntry>& entries,
                                          std::string_view bytes) {
    std::vector<platform::ProfileEntry> asked;
    std::vector<std::string> known;
    for (auto e = entries.begin(); e != entries.end(); ++e) {
        const SettingsKey key{e->section, e->key};
        const auto setAgain = [&](const platform::ProfileEntry& later) { return later.section == key.section && later.key == key.key; };
        if (std::any_of(e + 1, entries.end(), setAgain)) continue;
        if (auto value = knownValue(path, key)) {
            asked.push_back(*e);
            known.push_back(std::move(*value));
        }
    }
    // The values the file holds now, in one pass over it for all the keys.
    const std::vector<std::optional<std::string>> onDisk = platform::profileValues(bytes, asked);
    std::vector<KeptValue> changed;
    for (std::size_t i = 0; i < asked.size(); ++i) {
        // A key removed outside (or the whole file) leaves no value of the other program's
        // that the board's would write over: only a value that stands there is kept.
        if (onDisk[i] && *onDisk[i] != known[i] && *onDisk[i] != platform::profileValueAsRead(asked[i].value))
            changed.push_back({std::string(asked[i].section), std::string(asked[i].key), *onDisk[i]});
    }
    return changed;
}

// Writes the values waiting for the path and then `more`, with the file replaced once. On
// success the values written stop waiting (one set again meanwhile waits on), and with
// `keepWritten` the file as written is kept parsed (else the next read reads it); on failure
// `more` waits with them.
WriteOutcome writeWaiting(const std::string& path, const std::vector<KeptValue>& more, bool keepWritten) {
    Writes& w = writes();
    std::lock_guard one(w.oneWrite);
    WriteOutcome outcome{path, false, false, 0, {}};
    if (!mayWriteDataFolder()) {
        outcome.refused = true;
        return outcome;
    }
    std::vector<KeptValue> taken;
    {
        std::lock_guard lock(w.mutex);
        taken = w.waitingByPath[path];
    }
    taken.insert(taken.end(), more.begin(), more.end());
    std::vector<platform::ProfileEntry> entries;
    for (const KeptValue& v : taken) entries.push_back({v.section, v.key, v.value});
    // A key another program changed too: the file as it left it is kept beside it first,
    // from the bytes the write reads anyway (again when that program wrote the file while
    // this write was made); no copy, no write. The values kept count as read: the next
    // write does not keep them again.
    const auto keepOutside = [&](std::string_view bytes, unsigned mode) {
        const std::vector<KeptValue> changedOutside = changedOnBothSides(path, entries, bytes);
        if (changedOutside.empty()) return true;
        const std::optional<std::string> keptPath = keepOutsideVersion(path, bytes, mode);
        if (!keptPath) return false;
        outcome.keptPaths.push_back(*keptPath);
        for (const KeptValue& v : changedOutside) rememberValue(path, {v.section, v.key}, v.value);
        return true;
    };
    std::string written;
    outcome.saved = platform::WritePrivateProfileStrings(entries, path, keepOutside, keepWritten ? &written : nullptr);
    outcome.error = platform::lastFileError();
    if (outcome.saved && keepWritten) {
        const std::optional<platform::FileStamp> stamp = platform::fileStamp(path);
        keepFile(path, {false, true, stamp, std::make_shared<const platform::ProfileIndex>(std::move(written))}, std::nullopt);
    }
    std::lock_guard lock(w.mutex);
    std::vector<KeptValue>& waiting = w.waitingByPath[path];
    if (outcome.saved) {
        for (const KeptValue& v : taken) {
            rememberValue(path, {v.section, v.key}, platform::profileValueAsRead(v.value));
            std::erase_if(waiting, [&](const KeptValue& k) { return k.section == v.section && k.key == v.key && k.value == v.value; });
        }
    } else {
        for (const KeptValue& v : more) setWaiting(waiting, {v.section, v.key}, v.value);
    }
    return outcome;
}

void noteOutcome(const WriteOutcome& outcome) {
    // A refusal is told from the window's thread (DataFolderLock.h), asked again here.
    if (outcome.refused) return static_cast<void>(mayWriteDataFolder());
    for (const std::string& keptPath : outcome.keptPaths) noteKeptOutsideVersion(outcome.path, keptPath);
    noteFileSave(outcome.path, outcome.saved, outcome.error);
}

// The writer's round for a path: what waits is written, and the file read back once its
// stamp can be trusted, so that a change another program made within the clock's step of
// this write is seen (on this thread, not the window's).
void writeRound(const std::string& path) {
    Writes& w = writes();
    {
        // The round before took what a later request asked for: nothing to write again.
        std::lock_guard lock(w.mutex);
        const auto found = w.waitingByPath.find(path);
        if (found == w.waitingByPath.end() || found->second.empty()) return;
    }
    WriteOutcome outcome = writeWaiting(path, {}, true);
    if (outcome.saved) {
        for (int look = 0; look < 4 * platform::kSettledStampMs / 10 && !platform::settledStampNow(platform::fileStamp(path)); ++look)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        readFile(path, false);
    }
    std::lock_guard lock(w.mutex);
    w.outcomes.push_back(std::move(outcome));
}

// On the window's thread: the writer's outcomes noted.
void settleRounds() {
    std::vector<WriteOutcome> outcomes;
    {
        Writes& w = writes();
        std::lock_guard lock(w.mutex);
        outcomes.swap(w.outcomes);
    }
    for (const WriteOutcome& outcome : outcomes) noteOutcome(outcome);
}

// Whether a write of the path goes to the writer: one asked on the window's thread, of a
// file larger than a write made at once may take, or while the writer has the path's values.
bool writesLater(const std::string& path) {
    if (path.empty() || !platform::IsMainThread()) return false;
    if (settingsRoundsRunning()) return true;
    const std::optional<platform::FileStamp> stamp = platform::fileStamp(path);
    return stamp && static_cast<std::size_t>(stamp->size) > writes().atOnceBytes;
}

}  // namespace

std::string_view flagWord(FlagWords words, bool on) {
    switch (words) {
        case FlagWords::ShiFou: return on ? "shi" : "fou";
        case FlagWords::ZhenJia: return on ? "zhen" : "jia";
        case FlagWords::YesNo: return on ? "yes" : "no";
    }
    return {};
}

const OptionSwitchKey* optionSwitchKey(int switchIndex) {
    for (const auto& entry : kOptionSwitchKeys)
        if (entry.switchIndex == switchIndex) return &entry;
    return nullptr;
}

int settingNumber(std::string_view text) {
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) i = 1;
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) return static_cast<int>(-value);
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

std::string SettingsFile::read(SettingsKey key) const {
    if (std::optional<std::string> waiting = waitingValue(path_, key)) return std::move(*waiting);
    // A missing file, section or key reads as the empty text, as the system's function reads
    // it with no default.
    const std::shared_ptr<const platform::ProfileIndex> file = path_.empty() ? nullptr : currentFile(path_);
    std::string value = file ? file->value(key.section, key.key).value_or("") : "";
    rememberValue(path_, key, value);
    return value;
}

bool SettingsFile::write(SettingsKey key, std::string_view value) const {
    return write(std::vector<Value>{{key, std::string(value)}});
}

std::string SettingsFile::readMiniSlot(int slot) const {
    const std::string name = std::to_string(slot);
    // A slot stored by an earlier version may name its separators "\\".
    return platform::toSlashes(read({settings::kMiniSlotSection, name}));
}

bool SettingsFile::writeMiniSlot(int slot, std::string_view path) const {
    const std::string name = std::to_string(slot);
    return write({settings::kMiniSlotSection, name}, platform::toSlashes(path));
}

bool SettingsFile::write(const std::vector<Value>& values) const {
    if (!mayWriteDataFolder()) return false;  // another board's file now
    std::vector<KeptValue> kept;
    for (const Value& v : values) kept.push_back({std::string(v.key.section), std::string(v.key.key), v.value});
    if (writesLater(path_)) {
        {
            Writes& w = writes();
            std::lock_guard lock(w.mutex);
            std::vector<KeptValue>& waiting = w.waitingByPath[path_];
            for (const KeptValue& v : kept) setWaiting(waiting, {v.section, v.key}, v.value);
        }
        askSettingsRound(path_, writeRound, settleRounds);
        return true;
    }
    finishWrites();
    const WriteOutcome outcome = writeWaiting(path_, kept, false);
    noteOutcome(outcome);
    return outcome.saved;
}

std::vector<SettingsFile::Value> SettingsFile::changedValues(const std::vector<Value>& values) const {
    std::vector<Value> changed;
    for (const Value& v : values) {
        // What the program holds: a value waiting to be written, else the file's as it last
        // read or wrote it, else the file's now.
        std::optional<std::string> mine = waitingValue(path_, v.key);
        if (!mine) mine = knownValue(path_, v.key);
        if (platform::profileValueAsRead(v.value) != (mine ? *mine : read(v.key))) changed.push_back(v);
    }
    return changed;
}

bool SettingsFile::writeChanged(const std::vector<Value>& values) const {
    finishWrites();
    const std::vector<Value> changed = changedValues(values);
    if (changed.empty() && !hasUnsavedValues()) return true;
    if (!mayWriteDataFolder()) return false;
    std::vector<KeptValue> kept;
    for (const Value& v : changed) kept.push_back({std::string(v.key.section), std::string(v.key.key), v.value});
    const WriteOutcome outcome = writeWaiting(path_, kept, false);
    noteOutcome(outcome);
    return outcome.saved;
}

bool SettingsFile::writeChangedSoon(const std::vector<Value>& values) const {
    const std::vector<Value> changed = changedValues(values);
    if (changed.empty() && !hasUnsavedValues()) return true;
    return write(changed);
}

void SettingsFile::finishWrites() const {
    if (settingsRoundsRunning()) finishSettingsRounds();
    settleRounds();
}

bool SettingsFile::hasUnsavedValues() const {
    Writes& w = writes();
    std::lock_guard lock(w.mutex);
    const auto found = w.waitingByPath.find(path_);
    return found != w.waitingByPath.end() && !found->second.empty();
}

std::uint64_t takeSettingsBytesReadForTesting() { return bytesReadForTesting.exchange(0); }

void setSettingsWrittenAtOnceBytesForTesting(std::size_t bytes) {
    writes().atOnceBytes = bytes != 0 ? bytes : kSettingsWrittenAtOnceBytes;
}

void forgetSettingsReadsForTesting() {
    ReadFiles& files = readFiles();
    std::lock_guard lock(files.mutex);
    files.byPath.clear();
}

SettingsKey SettingsFile::miniSlotKey(int slot) {
    static constexpr std::array<std::string_view, settings::kMiniSlotCount> kNames{"1", "2", "3", "4", "5", "6"};
    return {settings::kMiniSlotSection, kNames.at(static_cast<std::size_t>(slot - 1))};
}

}  // namespace sonivex
