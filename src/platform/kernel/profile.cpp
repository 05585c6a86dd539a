#include "platform/kernel/profile.h"

#include "platform/kernel/codepage.h"
#include "platform/kernel/files.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

namespace platform {

namespace {

struct Line {
    std::string text;
    std::string eol;
};

enum class LineKind { Other, Section, Key };

struct Parsed {
    LineKind kind = LineKind::Other;
    std::string_view name;
    std::string_view value;
};

std::string_view trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

// The caller's default loses its trailing blanks only, as the system's function strips them.
std::string_view trimTrailing(std::string_view s) {
    const auto last = s.find_last_not_of(" \t");
    return last == std::string_view::npos ? std::string_view() : s.substr(0, last + 1);
}

std::string_view unquote(std::string_view s) {
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front()) {
        return s.substr(1, s.size() - 2);
    }
    return s;
}

// Calls `each` with every line of the file and its line end ("\n", "\r\n", or "" for a last
// line without one).
template <typename Each>
void forEachLine(std::string_view bytes, Each&& each) {
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const auto nl = bytes.find('\n', pos);
        if (nl == std::string_view::npos) {
            each(bytes.substr(pos), std::string_view());
            return;
        }
        const bool crlf = nl > pos && bytes[nl - 1] == '\r';
        const std::size_t end = crlf ? nl - 1 : nl;
        each(bytes.substr(pos, end - pos), bytes.substr(end, nl + 1 - end));
        pos = nl + 1;
    }
}

std::vector<Line> splitLines(std::string_view bytes) {
    std::vector<Line> lines;
    forEachLine(bytes, [&](std::string_view text, std::string_view eol) { lines.push_back({std::string(text), std::string(eol)}); });
    return lines;
}

Parsed parseLine(std::string_view text) {
    const std::string_view t = trim(text);
    if (!t.empty() && t.front() == '[') {
        const auto close = t.find(']');
        const std::string_view inner = t.substr(1, close == std::string_view::npos ? t.size() - 1 : close - 1);
        return {LineKind::Section, trim(inner), {}};
    }
    const auto eq = t.find('=');
    if (eq == std::string_view::npos || t.front() == ';') return {};
    return {LineKind::Key, trim(t.substr(0, eq)), unquote(trim(t.substr(eq + 1)))};
}

// Index range [first, end) of the lines that belong to the first section with the name;
// first is the header line itself.
std::optional<std::pair<std::size_t, std::size_t>> findSection(const std::vector<Line>& lines,
                                                                std::string_view section) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Parsed p = parseLine(lines[i].text);
        if (p.kind != LineKind::Section || !profileNamesEqual(p.name, section)) continue;
        std::size_t end = i + 1;
        while (end < lines.size() && parseLine(lines[end].text).kind != LineKind::Section) ++end;
        return std::make_pair(i, end);
    }
    return std::nullopt;
}

char foldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// A hash of a name under profileNamesEqual: equal names hash alike.
std::uint64_t foldedHash(std::string_view name, std::uint64_t seed = 0) {
    std::uint64_t hash = 0xcbf29ce484222325ULL ^ (seed * 0x9E3779B97F4A7C15ULL);
    const auto mix = [&](char c) { hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL; };
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (isGbkLeadByte(static_cast<unsigned char>(name[i])) && i + 1 < name.size()) {
            mix(name[i]);
            mix(name[++i]);
            continue;
        }
        mix(foldAscii(name[i]));
    }
    return hash;
}

std::mutex& writeMutex() {
    static std::mutex m;
    return m;
}

std::string cutToBuffer(std::string_view value, std::size_t bufferSize) {
    if (bufferSize == 0) return {};
    const std::size_t limit = bufferSize - 1;
    if (value.size() <= limit) return std::string(value);
    std::size_t cut = 0;
    while (cut < limit) {
        const bool lead = isGbkLeadByte(static_cast<unsigned char>(value[cut])) && cut + 1 < value.size();
        const std::size_t step = lead ? 2 : 1;
        if (cut + step > limit) break;
        cut += step;
    }
    return std::string(value.substr(0, cut));
}

}  // namespace

bool profileNamesEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (isGbkLeadByte(static_cast<unsigned char>(a[i])) && i + 1 < a.size()) {
            if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
            ++i;
            continue;
        }
        if (foldAscii(a[i]) != foldAscii(b[i])) return false;
    }
    return true;
}

std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, std::string_view gbkPath,
                                    std::size_t bufferSize) {
    // Names are compared without their blanks on both sides, as writes store them.
    section = trim(section);
    key = trim(key);
    const std::string fallback = cutToBuffer(trimTrailing(defaultValue), bufferSize);
    const auto bytes = readWholeFile(gbkPath);
    if (!bytes) return fallback;
    return profileValue(*bytes, section, key, bufferSize).value_or(fallback);
}

std::optional<std::string> profileValue(std::string_view bytes, std::string_view section, std::string_view key,
                                        std::size_t bufferSize) {
    section = trim(section);
    key = trim(key);
    const std::vector<Line> lines = splitLines(bytes);
    const auto range = findSection(lines, section);
    if (!range) return std::nullopt;
    for (std::size_t i = range->first + 1; i < range->second; ++i) {
        const Parsed p = parseLine(lines[i].text);
        if (p.kind == LineKind::Key && profileNamesEqual(p.name, key)) return cutToBuffer(p.value, bufferSize);
    }
    return std::nullopt;
}

ProfileIndex::ProfileIndex(std::string bytes) : bytes_(std::move(bytes)) {
    // The ordinal of each first section by its folded name, while the lines are read; keys
    // of a later section of the same name are never read, as a lookup stops at the first.
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> firstByHash;
    std::optional<std::uint32_t> current;
    // A key a line at most: the index grows once, not by copies of itself.
    keys_.reserve(static_cast<std::size_t>(std::count(bytes_.begin(), bytes_.end(), '\n')) + 1);
    forEachLine(bytes_, [&](std::string_view text, std::string_view) {
        const Parsed p = parseLine(text);
        if (p.kind == LineKind::Section) {
            const std::uint64_t hash = foldedHash(p.name);
            std::vector<std::uint32_t>& same = firstByHash[hash];
            const bool seen = std::any_of(same.begin(), same.end(),
                                          [&](std::uint32_t s) { return profileNamesEqual(sections_[s].name, p.name); });
            current.reset();
            if (seen) return;
            current = static_cast<std::uint32_t>(sections_.size());
            same.push_back(*current);
            sections_.push_back({hash, *current, p.name});
        } else if (p.kind == LineKind::Key && current) {
            keys_.push_back({foldedHash(p.name, *current + 1), *current, p.name, p.value});
        }
    });
    std::sort(sections_.begin(), sections_.end(), [](const Section& a, const Section& b) { return a.hash < b.hash; });
    // Half the slots at most in use; a key whose name its section has already is left out:
    // a lookup takes the first.
    std::size_t size = 8;
    while (size < 2 * keys_.size()) size *= 2;
    slots_.assign(size, kFree);
    const std::size_t mask = size - 1;
    for (std::uint32_t i = 0; i < keys_.size(); ++i) {
        const Key& key = keys_[i];
        std::size_t at = static_cast<std::size_t>(key.hash) & mask;
        for (; slots_[at] != kFree; at = (at + 1) & mask) {
            const Key& other = keys_[slots_[at]];
            if (other.hash == key.hash && other.section == key.section && profileNamesEqual(other.name, key.name)) break;
        }
        if (slots_[at] == kFree) slots_[at] = i;
    }
}

std::optional<std::string> ProfileIndex::value(std::string_view section, std::string_view key,
                                               std::size_t bufferSize) const {
    section = trim(section);
    key = trim(key);
    const std::uint64_t sectionHash = foldedHash(section);
    auto s = std::lower_bound(sections_.begin(), sections_.end(), sectionHash,
                              [](const Section& a, std::uint64_t h) { return a.hash < h; });
    for (; s != sections_.end() && s->hash == sectionHash; ++s) {
        if (!profileNamesEqual(s->name, section)) continue;
        const std::uint64_t keyHash = foldedHash(key, s->ordinal + 1);
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = static_cast<std::size_t>(keyHash) & mask; slots_[at] != kFree; at = (at + 1) & mask) {
            const Key& k = keys_[slots_[at]];
            if (k.hash == keyHash && k.section == s->ordinal && profileNamesEqual(k.name, key)) return cutToBuffer(k.value, bufferSize);
        }
        return std::nullopt;
    }
    return std::nullopt;
}

namespace {

// The value is a zero-terminated text of one line: it ends at its first NUL or line break.
std::string_view storedValue(std::string_view value) {
    return value.substr(0, value.find_first_of(std::string_view("\r\n\0", 3)));
}

// One write's change to the lines of the file (its names are not empty once trimmed).
void setKeyLine(std::vector<Line>& lines, std::string_view section, std::string_view key, std::string_view value) {
    // Names lose their blanks on both sides, for the search as for the stored line, so that
    // writing " k" twice sets one key "k" and reading " k" finds it.
    section = trim(section);
    key = trim(key);
    value = storedValue(value);
    const std::string keyLine = std::string(key) + "=" + std::string(value);
    if (!lines.empty() && lines.back().eol.empty()) lines.back().eol = "\r\n";

    const auto range = findSection(lines, section);
    if (!range) {
        lines.push_back({"[" + std::string(section) + "]", "\r\n"});
        lines.push_back({keyLine, "\r\n"});
        return;
    }
    std::size_t insertAt = range->first + 1;
    for (std::size_t i = range->first + 1; i < range->second; ++i) {
        const Parsed p = parseLine(lines[i].text);
        if (p.kind != LineKind::Key) continue;
        if (profileNamesEqual(p.name, key)) {
            lines[i].text = std::string(p.name) + "=" + std::string(value);
            return;
        }
        insertAt = i + 1;
    }
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), {keyLine, "\r\n"});
}

}  // namespace

std::string profileBytesAfterEachEntry(std::string_view bytes, std::span<const ProfileEntry> entries) {
    std::vector<Line> lines = splitLines(bytes);
    for (const ProfileEntry& entry : entries) setKeyLine(lines, entry.section, entry.key, entry.value);
    std::string out;
    for (const Line& l : lines) out += l.text + l.eol;
    return out;
}

namespace {

// Whether a name, once written, reads back as itself. The one-pass write finds the lines it
// adds by their names, where a key "a=b" would read back as "a", ";a" as no key and "[a" as
// a section, and a section "a]b" as "a".
bool readsBackAsKey(std::string_view key) {
    if (key.find_first_of("\r\n") != std::string_view::npos) return false;
    const std::string line = std::string(key) + "=";
    const Parsed p = parseLine(line);
    return p.kind == LineKind::Key && p.name == key;
}

bool readsBackAsSection(std::string_view section) {
    if (section.find_first_of("\r\n") != std::string_view::npos) return false;
    const std::string line = "[" + std::string(section) + "]";
    const Parsed p = parseLine(line);
    return p.kind == LineKind::Section && p.name == section;
}

// A section a batch writes to: the first of its name in the file, or one the batch adds at
// the end; the keys the batch adds go behind its last key line (or its header) as a block.
struct TargetSection {
    std::string_view name;  // as the batch's first entry for it spells it
    std::optional<std::size_t> header;
    std::size_t lastKeyLine = 0;
    std::vector<std::pair<std::string_view, std::string_view>> added;  // key and value, in order
};

// One entry of a batch: its names trimmed, its value as stored, and the line of its key in
// the file, where there is one.
struct TargetKey {
    std::string_view key, value;
    std::size_t section = 0;
    std::optional<std::size_t> line;
    std::string_view lineName;   // the key as that line spells it, which a write keeps
    std::string_view lineValue;  // as a read gives it
};

}  // namespace

namespace {

// The sections and keys the entries name, their names trimmed (a section once, as its first
// entry spells it).
void targetsOf(std::span<const ProfileEntry> entries, std::vector<TargetSection>& sections, std::vector<TargetKey>& keys) {
    for (const ProfileEntry& entry : entries) {
        const std::string_view section = trim(entry.section), key = trim(entry.key);
        auto s = std::find_if(sections.begin(), sections.end(), [&](const TargetSection& t) { return profileNamesEqual(t.name, section); });
        if (s == sections.end()) s = sections.insert(sections.end(), TargetSection{section, {}, 0, {}});
        keys.push_back({key, storedValue(entry.value), static_cast<std::size_t>(s - sections.begin()), {}, {}, {}});
    }
}

// The one pass over the lines: each section's first header and last key line, and the
// first line of each key in it; `each` is called with every line.
template <typename Each>
void locateTargets(std::string_view bytes, std::vector<TargetSection>& sections, std::vector<TargetKey>& keys, Each&& each) {
    std::size_t at = 0;
    std::optional<std::size_t> current;
    forEachLine(bytes, [&](std::string_view text, std::string_view eol) {
        each(text, eol);
        const Parsed p = parseLine(text);
        if (p.kind == LineKind::Section) {
            current.reset();
            for (std::size_t s = 0; s < sections.size(); ++s) {
                if (sections[s].header || !profileNamesEqual(sections[s].name, p.name)) continue;
                sections[s].header = sections[s].lastKeyLine = at;
                current = s;
                break;
            }
        } else if (p.kind == LineKind::Key && current) {
            sections[*current].lastKeyLine = at;
            for (TargetKey& k : keys)
                if (k.section == *current && !k.line && profileNamesEqual(k.key, p.name)) k.line = at, k.lineName = p.name, k.lineValue = p.value;
        }
        ++at;
    });
}

}  // namespace

std::vector<std::optional<std::string>> profileValues(std::string_view bytes, std::span<const ProfileEntry> keys,
                                                      std::size_t bufferSize) {
    std::vector<TargetSection> sections;
    std::vector<TargetKey> targets;
    targetsOf(keys, sections, targets);
    locateTargets(bytes, sections, targets, [](std::string_view, std::string_view) {});
    std::vector<std::optional<std::string>> values;
    for (const TargetKey& k : targets)
        values.push_back(k.line ? std::optional<std::string>(cutToBuffer(k.lineValue, bufferSize)) : std::nullopt);
    return values;
}

std::string profileBytesAfter(std::string_view bytes, std::span<const ProfileEntry> entries) {
    if (entries.empty()) return std::string(bytes);
    for (const ProfileEntry& entry : entries)
        if (!readsBackAsSection(trim(entry.section)) || !readsBackAsKey(trim(entry.key))) return profileBytesAfterEachEntry(bytes, entries);
    std::vector<TargetSection> sections;
    std::vector<TargetKey> keys;
    targetsOf(entries, sections, keys);
    locateTargets(bytes, sections, keys, [](std::string_view, std::string_view) {});
    // The entries in order, as the writes one by one would make them.
    std::map<std::size_t, std::string> replaced;
    for (const TargetKey& k : keys) {
        if (k.line) {
            replaced[*k.line] = std::string(k.lineName) + "=" + std::string(k.value);
            continue;
        }
        auto& added = sections[k.section].added;
        const auto same = std::find_if(added.begin(), added.end(), [&](const auto& a) { return profileNamesEqual(a.first, k.key); });
        if (same != added.end()) same->second = k.value;
        else added.emplace_back(k.key, k.value);
    }
    std::map<std::size_t, const TargetSection*> addedBehind;
    for (const TargetSection& s : sections)
        if (s.header && !s.added.empty()) addedBehind[s.lastKeyLine] = &s;

    std::string out;
    out.reserve(bytes.size() + 2 + 64 * keys.size());
    const auto addKeys = [&](const TargetSection& s) {
        for (const auto& [key, value] : s.added) out.append(key).append("=").append(value).append("\r\n");
    };
    // A second pass over the lines rather than a list of them: the list took a third of a
    // grown file's size again.
    std::size_t at = 0;
    forEachLine(bytes, [&](std::string_view text, std::string_view eol) {
        const auto line = replaced.find(at);
        out += line != replaced.end() ? std::string_view(line->second) : text;
        // A last line without its end gets one, as a line is put behind it.
        out += eol.empty() ? std::string_view("\r\n") : eol;
        if (const auto behind = addedBehind.find(at); behind != addedBehind.end()) addKeys(*behind->second);
        ++at;
    });
    for (const TargetSection& s : sections) {
        if (s.header) continue;
        out.append("[").append(s.name).append("]\r\n");
        addKeys(s);
    }
    return out;
}

bool WritePrivateProfileString(std::string_view section, std::string_view key, std::string_view value,
                               std::string_view gbkPath) {
    const ProfileEntry entry{section, key, value};
    return WritePrivateProfileStrings({&entry, 1}, gbkPath);
}

std::string profileValueAsRead(std::string_view written, std::size_t bufferSize) {
    return cutToBuffer(unquote(trim(storedValue(written))), bufferSize);
}

namespace {
// How often a batch write reads a file that another program keeps replacing while the write
// is made, before it fails (EBUSY) and leaves the file as that program left it.
constexpr int kReadsOfAChangingFile = 3;
}  // namespace

bool WritePrivateProfileStrings(std::span<const ProfileEntry> entries, std::string_view gbkPath,
                                const ProfileBeforeReplacing& beforeReplacing, std::string* written) {
    for (const ProfileEntry& entry : entries) {
        if (trim(entry.section).empty() || trim(entry.key).empty()) return false;
    }
    std::lock_guard lock(writeMutex());
    for (int read = 1;; ++read) {
        // The file is read where the write goes, so that what it held is what is kept.
        std::optional<FileReplacement> file = FileReplacement::begin(gbkPath);
        if (!file) return false;
        std::optional<FileStamp> stamp;
        const auto bytes = file->readReplaced(&stamp);
        if (!bytes && file->replacesFile()) return false;  // there but unreadable: never overwrite it
        if (bytes && beforeReplacing && !beforeReplacing(*bytes, file->replacedMode())) return false;
        std::string out = profileBytesAfter(bytes.value_or(""), entries);
        // Another program's write that landed since the read would be lost under this one:
        // the file is read again and the entries set on what that program left.
        bool changed = false;
        const bool replaced = file->write(out) && file->commit(false, [&] {
            changed = fileStamp(gbkPath) != stamp;
            // A clock of whole seconds (FAT) keeps the stamp of a change made within its step:
            // there the bytes tell.
            if (!changed && stamp && coarseStamp(*stamp)) changed = file->readTarget() != bytes;
            return !changed;
        });
        if (replaced && written) *written = std::move(out);
        if (replaced || !changed || read == kReadsOfAChangingFile) return replaced;
    }
}

}  // namespace platform
