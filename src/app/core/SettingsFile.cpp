#include "app/core/SettingsFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "app/core/DataFolderLock.h"
#include "app/core/SaveFailures.h"
#include "platform/kernel/files.h"
#include "platform/kernel/filestamp.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/profile.h"

namespace sonivex {

namespace {

// A value of a failed write, its names its own (a key may name a slot by a passing text).
struct KeptValue {
    std::string section, key, value;
    bool is(SettingsKey other) const { return section == other.section && key == other.key; }
};

// The values of failed writes, by the settings file's path, in the order they were written.
struct UnsavedValues {
    std::mutex mutex;
    std::map<std::string, std::vector<KeptValue>, std::less<>> byPath;
};

UnsavedValues& unsavedValues() {
    static UnsavedValues values;
    return values;
}

// The value of each key as the program last read it from the file or wrote it, by the
// file's path: a value another program wrote since is not overwritten by one the program
// did not change.
struct KnownValues {
    std::mutex mutex;
    std::map<std::string, std::vector<KeptValue>, std::less<>> byPath;
};

KnownValues& knownValues() {
    static KnownValues values;
    return values;
}

void rememberValue(const std::string& path, SettingsKey key, std::string_view value) {
    KnownValues& known = knownValues();
    std::lock_guard lock(known.mutex);
    std::vector<KeptValue>& values = known.byPath[path];
    const auto it = std::find_if(values.begin(), values.end(), [&](const KeptValue& v) { return v.is(key); });
    if (it != values.end()) it->value = std::string(value);
    else values.push_back({std::string(key.section), std::string(key.key), std::string(value)});
}

std::optional<std::string> knownValue(const std::string& path, SettingsKey key) {
    KnownValues& known = knownValues();
    std::lock_guard lock(known.mutex);
    const auto found = known.byPath.find(path);
    if (found == known.byPath.end()) return std::nullopt;
    const auto it = std::find_if(found->second.begin(), found->second.end(), [&](const KeptValue& v) { return v.is(key); });
    return it != found->second.end() ? std::optional<std::string>(it->value) : std::nullopt;
}

// The settings file as the program last read it, by its path, parsed once: a read of a key
// asks the file's stamp and reads the file again only when the stamp changed, or could not
// be trusted (a change within the clock's step of the read, filestamp.h). So a file another
// program grew is read once at the start, not once for every key, and a value another
// program wrote since is still seen at the next read.
struct ReadFile {
    bool trusted = false;  // the stamp below says whether the file is still the one read
    std::optional<platform::FileStamp> stamp;
    std::shared_ptr<const platform::ProfileIndex> index;  // nullptr: no file there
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


// The file at the path as it is now, read only where the name is the user's own file: a
// link another user planted there is neither followed nor written through (the writes
// refuse it too), and is told once; the keys then read as empty, the defaults.
std::shared_ptr<const platform::ProfileIndex> currentFile(const std::string& path) {
    ReadFiles& files = readFiles();
    std::lock_guard lock(files.mutex);
    ReadFile& known = files.byPath[path];
    if (known.trusted && platform::fileStamp(path) == known.stamp) return known.index;
    std::optional<platform::FileStamp> stamp;
    std::optional<std::string> bytes = platform::readOwnFile(path, &stamp);
    const int error = platform::lastFileError();
    noteFileRead(path, bytes.has_value(), error);
    if (!bytes) {
        // Nothing there is a state to keep; a refused or failed read is tried again.
        known = {error == ENOENT, std::nullopt, nullptr};
        return nullptr;
    }
    bytesReadForTesting += bytes->size();
    const std::optional<platform::FileStamp> after = platform::fileStamp(path);
    const bool same = stamp && after == stamp;
    known = {same && platform::settledStampNow(stamp).has_value(), stamp,
             std::make_shared<const platform::ProfileIndex>(std::move(*bytes))};
    return known.index;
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
    {
        UnsavedValues& unsaved = unsavedValues();
        std::lock_guard lock(unsaved.mutex);
        const auto found = unsaved.byPath.find(path_);
        if (found != unsaved.byPath.end()) {
            const auto& values = found->second;
            const auto kept = std::find_if(values.begin(), values.end(), [&](const KeptValue& v) { return v.is(key); });
            if (kept != values.end()) return kept->value;
        }
    }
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
    UnsavedValues& unsaved = unsavedValues();
    bool saved = false;
    int error = 0;
    std::vector<std::string> keptPaths;
    {
        // One lock over the write: a value kept by a write that failed on another thread is
        // written with this one or kept with it.
        std::lock_guard lock(unsaved.mutex);
        std::vector<KeptValue>& waiting = unsaved.byPath[path_];
        std::vector<platform::ProfileEntry> entries;
        for (const KeptValue& v : waiting) entries.push_back({v.section, v.key, v.value});
        for (const Value& v : values) entries.push_back({v.key.section, v.key.key, v.value});
        // A key another program changed too: the file as it left it is kept beside it first,
        // from the bytes the write reads anyway (again when that program wrote the file while
        // this write was made); no copy, no write. The values kept count as read: the next
        // write does not keep them again.
        const auto keepOutside = [&](std::string_view bytes, unsigned mode) {
            const std::vector<KeptValue> changedOutside = changedOnBothSides(path_, entries, bytes);
            if (changedOutside.empty()) return true;
            const std::optional<std::string> keptPath = keepOutsideVersion(path_, bytes, mode);
            if (!keptPath) return false;
            keptPaths.push_back(*keptPath);
            for (const KeptValue& v : changedOutside) rememberValue(path_, {v.section, v.key}, v.value);
            return true;
        };
        saved = platform::WritePrivateProfileStrings(entries, path_, keepOutside);
        error = platform::lastFileError();
        if (saved) {
            for (const platform::ProfileEntry& e : entries)
                rememberValue(path_, {e.section, e.key}, platform::profileValueAsRead(e.value));
            unsaved.byPath.erase(path_);
        } else {
            for (const Value& v : values) {
                std::erase_if(waiting, [&](const KeptValue& w) { return w.is(v.key); });
                waiting.push_back({std::string(v.key.section), std::string(v.key.key), v.value});
            }
        }
    }
    for (const std::string& keptPath : keptPaths) noteKeptOutsideVersion(path_, keptPath);
    noteFileSave(path_, saved, error);
    return saved;
}

bool SettingsFile::writeChanged(const std::vector<Value>& values) const {
    std::vector<Value> changed;
    for (const Value& v : values)
        if (const auto known = knownValue(path_, v.key); platform::profileValueAsRead(v.value) != (known ? *known : read(v.key)))
            changed.push_back(v);
    if (changed.empty() && !hasUnsavedValues()) return true;
    return write(changed);
}

bool SettingsFile::hasUnsavedValues() const {
    UnsavedValues& unsaved = unsavedValues();
    std::lock_guard lock(unsaved.mutex);
    const auto found = unsaved.byPath.find(path_);
    return found != unsaved.byPath.end() && !found->second.empty();
}

std::uint64_t takeSettingsBytesReadForTesting() { return bytesReadForTesting.exchange(0); }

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
