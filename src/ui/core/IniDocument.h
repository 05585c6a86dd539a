// The component library's INI document: an ordered list of named sections, each an ordered
// list of key/value texts, parsed from bytes or a file, queried and changed in memory, and
// written back as text. It is not the private-profile API of the platform (which reads the
// file on every call and folds case): names here compare byte for byte, nothing is trimmed
// at lookup, and the whole document lives in memory.
//
// Text format: lines end in CR LF; "[name]" opens a section, "key=value" is an entry. A
// value may hold line breaks: every CR LF in it is stored and written as the six
// characters "{\r\n}", so that each entry stays on one line.
//
// All texts are GBK bytes. Parsing walks whole GBK characters, so a trail byte is never
// taken for a bracket, a blank or the start of the line-break token; bytes that are not
// GBK are kept as they are.
//
// The document never pumps window messages, so no handler can run in the middle of a
// parse. A document read from a file is written back to that file when it is destroyed,
// but only when it was changed after the read: an unchanged document would only drop the
// file's comments and duplicate keys, and a path that could not be read is never created.
// Main thread only; nothing is synchronised.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sonivex {

struct IniEntry {
    std::string key;
    std::string value;  // stored escaped
    friend bool operator==(const IniEntry&, const IniEntry&) = default;
};

struct IniSection {
    std::string name;
    std::vector<IniEntry> entries;
};

// The run time's text-to-number conversion as the document uses it: leading blanks and
// tabs skipped, an optional sign, digits with an optional fraction and exponent, the rest
// ignored; truncated toward zero and held to the 32-bit range. No number reads as 0.
std::int32_t truncatedNumber(std::string_view text);

class IniDocument {
public:
    IniDocument() = default;
    // Saves to filePath() when the document was read from that file and changed since.
    ~IniDocument();
    IniDocument(const IniDocument&) = delete;
    IniDocument& operator=(const IniDocument&) = delete;

    // A deep copy: sections, entries, file path, last key number and whether it is due to
    // be written back.
    std::unique_ptr<IniDocument> copy() const;

    // --- Changing. An empty section or key name changes nothing and returns 0.
    // Sets the value (escaped) of key in section, appending the section and the key when
    // they are missing; 1.
    int setValue(std::string_view section, std::string_view key, std::string_view value);
    // Writes the bytes as the file at path, then stores the path as the value; 0 (and the
    // entry unchanged) when the file cannot be written.
    int setFileValue(std::string_view section, std::string_view key, std::string_view data,
                     std::string_view path);
    // Without a key the whole section goes; with one, its first entry of that key. 1 also
    // when there was nothing to remove; 0 for an empty section name.
    int deleteEntry(std::string_view section, std::optional<std::string_view> key = std::nullopt);
    void clear();

    // --- Reading. The first section of the name is searched, and in it the first entry
    // of the key; no other section is looked at.
    // The unescaped value, or the default.
    std::string getValue(std::string_view section, std::string_view key,
                         std::string_view defaultValue = {}) const;
    // getNumber, getBool and getFileValue first set lastKeyNumber() from the key text.
    std::int32_t getNumber(std::string_view section, std::string_view key, std::int32_t defaultValue = 0);
    // 1 for the values "真" and "1", 0 for any other value; the default when missing.
    std::int32_t getBool(std::string_view section, std::string_view key, std::int32_t defaultValue = 0);
    // The bytes of the file the value names, or the default bytes when there is none.
    std::string getFileValue(std::string_view section, std::string_view key, std::string_view defaultBytes = {});
    // No name: the number of sections. A name alone: 1 when the section exists, else 0.
    // A name and entries: the entries (values still escaped) of that section copied into
    // `entries`, which is emptied first; their number.
    int sectionCount(std::optional<std::string_view> section = std::nullopt,
                     std::vector<IniEntry>* entries = nullptr) const;
    // The keys of the section in order, replacing `out`; their number. An empty section
    // name returns 0 and leaves `out` as it was.
    int keyNames(std::string_view section, std::vector<std::string>& out) const;
    // As keyNames, each key converted by truncatedNumber.
    int keyNumbers(std::string_view section, std::vector<std::int32_t>& out) const;
    // The number of sections; their names in order into `out` when given.
    int sectionNames(std::vector<std::string>* out = nullptr) const;
    int findSection(std::string_view section) const;
    // The key of the section's first entry whose stored (escaped) value equals `value`;
    // empty when none does.
    std::string findKey(std::string_view section, std::string_view value) const;
    int hasSections() const { return sections_.empty() ? 0 : 1; }
    std::int32_t lastKeyNumber() const { return lastKeyNumber_; }
    const std::vector<IniSection>& sections() const { return sections_; }

    // --- Text and files.
    // Remembers the path (empty when none is given) and parses the file's bytes; 0 with
    // the content unchanged when the file is missing or cannot be read.
    int load(std::optional<std::string_view> path = std::nullopt);
    // Replaces the content by the parsed lines; 0 with the content unchanged for empty data.
    int parse(std::string_view data);
    int loadFromData(std::string_view data) { return parse(data); }
    std::string toText() const;
    // Writes toText() to the path, or to filePath() when none is given; 1 when written, 0
    // for an empty path or a failed write.
    int save(std::optional<std::string_view> path = std::nullopt);
    const std::string& filePath() const { return filePath_; }

    static std::string escapeLineBreaks(std::string_view text);
    static std::string unescapeLineBreaks(std::string_view text);

private:
    IniSection* findSectionNamed(std::string_view name);
    const IniSection* findSectionNamed(std::string_view name) const;
    const IniEntry* findEntry(std::string_view section, std::string_view key) const;
    void parseLine(std::string_view line, std::string& sectionName);

    std::vector<IniSection> sections_;
    std::string filePath_;
    std::int32_t lastKeyNumber_ = 0;
    bool readFromFile_ = false;  // filePath_ was read by the last load
    bool changed_ = false;       // the content differs from what was last read or saved there
};

}  // namespace sonivex
