#include "platform/kernel/profile.h"

#include "platform/kernel/codepage.h"
#include "platform/kernel/files.h"

#include <mutex>
#include <optional>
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

std::vector<Line> splitLines(std::string_view bytes) {
    std::vector<Line> lines;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const auto nl = bytes.find('\n', pos);
        if (nl == std::string_view::npos) {
            lines.push_back({std::string(bytes.substr(pos)), ""});
            break;
        }
        std::size_t end = nl;
        std::string eol = "\n";
        if (end > pos && bytes[end - 1] == '\r') {
            --end;
            eol = "\r\n";
        }
        lines.push_back({std::string(bytes.substr(pos, end - pos)), eol});
        pos = nl + 1;
    }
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
                                const ProfileBeforeReplacing& beforeReplacing) {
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
        std::vector<Line> lines = splitLines(bytes.value_or(""));
        for (const ProfileEntry& entry : entries) setKeyLine(lines, entry.section, entry.key, entry.value);
        std::string out;
        for (const Line& l : lines) out += l.text + l.eol;
        // Another program's write that landed since the read would be lost under this one:
        // the file is read again and the entries set on what that program left.
        bool changed = false;
        const bool written = file->write(out) && file->commit(false, [&] {
            changed = fileStamp(gbkPath) != stamp;
            return !changed;
        });
        if (written || !changed || read == kReadsOfAChangingFile) return written;
    }
}

}  // namespace platform
