#include "ui/core/IniDocument.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "platform/kernel/codepage.h"
#include "platform/kernel/files.h"

namespace sonivex {

namespace {

constexpr std::string_view kLineBreak = "\r\n";
constexpr std::string_view kLineBreakToken = "{\\r\\n}";
constexpr std::string_view kFullWidthSpace = "\xA1\xA1";

// Bytes of the character at `at`: two for a GBK lead byte followed by a valid trail byte,
// one otherwise, so a stray lead byte never swallows the "=", blank or CR after it.
std::size_t characterLength(std::string_view text, std::size_t at) {
    if (at + 1 >= text.size() || !platform::isGbkLeadByte(static_cast<unsigned char>(text[at]))) return 1;
    const auto trail = static_cast<unsigned char>(text[at + 1]);
    return (trail >= 0x40 && trail != 0x7F && trail != 0xFF) ? 2 : 1;
}

bool isBlank(std::string_view character) { return character == " " || character == kFullWidthSpace; }

// Trims ASCII spaces and full-width spaces (not tabs) from both ends, whole characters.
std::string_view trimBlanks(std::string_view text) {
    std::size_t first = text.size();
    std::size_t end = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = characterLength(text, i);
        if (!isBlank(text.substr(i, n))) {
            first = std::min(first, i);
            end = i + n;
        }
        i += n;
    }
    return first < end ? text.substr(first, end - first) : std::string_view{};
}

// The text without its first and its last character.
std::string_view innerText(std::string_view text) {
    std::size_t lastStart = 0;
    for (std::size_t i = 0; i < text.size(); i += characterLength(text, i)) lastStart = i;
    const std::size_t first = text.empty() ? 0 : characterLength(text, 0);
    return lastStart > first ? text.substr(first, lastStart - first) : std::string_view{};
}

// The header line of a section. A name that ends in a stray lead byte would take the
// closing "]" as its trail byte and read back without it; its header ends in a tab, which
// no lead byte takes and which is dropped as the header's last character.
std::string headerLine(std::string_view name) {
    std::string header = "[" + std::string(name) + "]";
    if (innerText(header) != name) header.back() = '\t';
    return header;
}

// The text with `from` replaced by `to` wherever it starts a character, walking whole
// characters ("{" can be the trail byte of a double-byte character). A lead byte right
// before `from` stands alone: the escaper puts the line break token after a lead byte only
// where a line break followed it, so the token's "{" is no trail byte of it.
std::string replaceAtCharacters(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text.compare(i, from.size(), from) == 0) {
            out.append(to);
            i += from.size();
            continue;
        }
        const std::size_t n = text.compare(i + 1, from.size(), from) == 0 ? 1 : characterLength(text, i);
        out.append(text.substr(i, n));
        i += n;
    }
    return out;
}

// The decimal order of magnitude of a number's text ("123.4e5" is 7, "0.05" is -2);
// nothing when all its digits are 0. The exponent is held far beyond any double's range.
std::optional<long long> decimalOrder(std::string_view number) {
    std::size_t i = 0;
    long long order = -1;
    bool nonZero = false;
    for (; i < number.size() && number[i] >= '0' && number[i] <= '9'; ++i) {
        if (number[i] != '0') nonZero = true;
        if (nonZero) ++order;
    }
    if (i < number.size() && number[i] == '.') {
        for (++i; i < number.size() && number[i] >= '0' && number[i] <= '9'; ++i) {
            if (nonZero) continue;
            if (number[i] == '0') --order;
            else nonZero = true;
        }
    }
    if (!nonZero) return std::nullopt;
    if (i < number.size() && (number[i] == 'e' || number[i] == 'E')) {
        ++i;
        const bool negative = i < number.size() && number[i] == '-';
        if (i < number.size() && (number[i] == '-' || number[i] == '+')) ++i;
        long long exponent = 0;
        for (; i < number.size() && number[i] >= '0' && number[i] <= '9'; ++i)
            exponent = std::min(exponent * 10 + (number[i] - '0'), 1'000'000'000LL);
        order += negative ? -exponent : exponent;
    }
    return order;
}

// The first section of the name in a (const or mutable) section list; nullptr when none.
template <typename Sections>
auto sectionNamed(Sections& sections, std::string_view name) -> decltype(&sections.front()) {
    auto found = std::find_if(sections.begin(), sections.end(), [&](const IniSection& s) { return s.name == name; });
    return found == sections.end() ? nullptr : &*found;
}

// The section's first entry of the key, as an iterator of its entries.
template <typename Section>
auto entryWithKey(Section& section, std::string_view key) {
    return std::find_if(section.entries.begin(), section.entries.end(),
                        [&](const IniEntry& e) { return e.key == key; });
}

std::int32_t saturated(double value) {
    constexpr double kMax = std::numeric_limits<std::int32_t>::max();
    constexpr double kMin = std::numeric_limits<std::int32_t>::min();
    if (std::isnan(value)) return 0;
    if (value >= kMax) return std::numeric_limits<std::int32_t>::max();
    if (value <= kMin) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(std::trunc(value));
}

}  // namespace

std::int32_t truncatedNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const char* first = text.data() + i;
    const char* last = text.data() + text.size();
    // Only a digit or a point may start the number: from_chars would also read "inf" and "nan".
    if (first == last || !((*first >= '0' && *first <= '9') || *first == '.')) return 0;
    double value = 0;
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    if (error == std::errc::invalid_argument) return 0;
    if (error == std::errc::result_out_of_range) {
        // Too large or too close to zero, as the number's own order of magnitude says.
        const std::optional<long long> order = decimalOrder({first, static_cast<std::size_t>(end - first)});
        value = order && *order >= 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return saturated(negative ? -value : value);
}

IniDocument::~IniDocument() {
    if (readFromFile_ && changed_) save();
}

std::unique_ptr<IniDocument> IniDocument::copy() const {
    auto twin = std::make_unique<IniDocument>();
    twin->sections_ = sections_;
    twin->filePath_ = filePath_;
    twin->lastKeyNumber_ = lastKeyNumber_;
    twin->readFromFile_ = readFromFile_;
    twin->changed_ = changed_;
    return twin;
}

IniSection* IniDocument::findSectionNamed(std::string_view name) { return sectionNamed(sections_, name); }

const IniSection* IniDocument::findSectionNamed(std::string_view name) const {
    return sectionNamed(sections_, name);
}

const IniEntry* IniDocument::findEntry(std::string_view section, std::string_view key) const {
    if (section.empty() || key.empty()) return nullptr;
    const IniSection* s = findSectionNamed(section);
    if (s == nullptr) return nullptr;
    auto found = entryWithKey(*s, key);
    return found == s->entries.end() ? nullptr : &*found;
}

// --- Changing

int IniDocument::setValue(std::string_view section, std::string_view key, std::string_view value) {
    if (section.empty() || key.empty()) return 0;
    std::string escaped = escapeLineBreaks(value);
    IniSection* s = findSectionNamed(section);
    if (s == nullptr) s = &sections_.emplace_back(IniSection{std::string(section), {}});
    auto found = entryWithKey(*s, key);
    if (found == s->entries.end()) {
        s->entries.push_back(IniEntry{std::string(key), std::move(escaped)});
        changed_ = true;
    } else if (found->value != escaped) {
        found->value = std::move(escaped);
        changed_ = true;
    }
    return 1;
}

int IniDocument::setFileValue(std::string_view section, std::string_view key, std::string_view data,
                              std::string_view path) {
    if (section.empty() || key.empty()) return 0;
    // A value that names a file that was never written would read back as the default.
    if (!platform::writeWholeFile(path, data)) return 0;
    return setValue(section, key, path);
}

int IniDocument::deleteEntry(std::string_view section, std::optional<std::string_view> key) {
    if (section.empty()) return 0;
    if (!key) {
        const auto before = sections_.size();
        std::erase_if(sections_, [&](const IniSection& s) { return s.name == section; });
        changed_ = changed_ || sections_.size() != before;
        return 1;
    }
    if (IniSection* s = findSectionNamed(section)) {
        auto found = entryWithKey(*s, *key);
        if (found != s->entries.end()) {
            s->entries.erase(found);
            changed_ = true;
        }
    }
    return 1;
}

void IniDocument::clear() {
    changed_ = changed_ || !sections_.empty();
    sections_.clear();
}

// --- Reading

std::string IniDocument::getValue(std::string_view section, std::string_view key,
                                  std::string_view defaultValue) const {
    const IniEntry* entry = findEntry(section, key);
    return entry ? unescapeLineBreaks(entry->value) : std::string(defaultValue);
}

std::int32_t IniDocument::getNumber(std::string_view section, std::string_view key, std::int32_t defaultValue) {
    lastKeyNumber_ = truncatedNumber(key);
    const IniEntry* entry = findEntry(section, key);
    return entry ? truncatedNumber(unescapeLineBreaks(entry->value)) : defaultValue;
}

std::int32_t IniDocument::getBool(std::string_view section, std::string_view key, std::int32_t defaultValue) {
    lastKeyNumber_ = truncatedNumber(key);
    const IniEntry* entry = findEntry(section, key);
    if (entry == nullptr) return defaultValue;
    const std::string value = unescapeLineBreaks(entry->value);
    return (value == "真" || value == "1") ? 1 : 0;
}

std::string IniDocument::getFileValue(std::string_view section, std::string_view key,
                                      std::string_view defaultBytes) {
    lastKeyNumber_ = truncatedNumber(key);
    const IniEntry* entry = findEntry(section, key);
    if (entry == nullptr) return std::string(defaultBytes);
    std::optional<std::string> bytes = platform::readWholeFile(unescapeLineBreaks(entry->value));
    return bytes ? std::move(*bytes) : std::string(defaultBytes);
}

int IniDocument::sectionCount(std::optional<std::string_view> section, std::vector<IniEntry>* entries) const {
    if (!section) return static_cast<int>(sections_.size());
    const IniSection* s = findSectionNamed(*section);
    if (entries == nullptr) return s ? 1 : 0;
    entries->clear();
    if (s) *entries = s->entries;
    return static_cast<int>(entries->size());
}

int IniDocument::keyNames(std::string_view section, std::vector<std::string>& out) const {
    if (section.empty()) return 0;
    out.clear();
    if (const IniSection* s = findSectionNamed(section)) {
        for (const IniEntry& e : s->entries) out.push_back(e.key);
    }
    return static_cast<int>(out.size());
}

int IniDocument::keyNumbers(std::string_view section, std::vector<std::int32_t>& out) const {
    if (section.empty()) return 0;
    out.clear();
    if (const IniSection* s = findSectionNamed(section)) {
        for (const IniEntry& e : s->entries) out.push_back(truncatedNumber(e.key));
    }
    return static_cast<int>(out.size());
}

int IniDocument::sectionNames(std::vector<std::string>* out) const {
    if (out) {
        out->clear();
        for (const IniSection& s : sections_) out->push_back(s.name);
    }
    return static_cast<int>(sections_.size());
}

int IniDocument::findSection(std::string_view section) const { return findSectionNamed(section) ? 1 : 0; }

std::string IniDocument::findKey(std::string_view section, std::string_view value) const {
    const IniSection* s = findSectionNamed(section);
    if (s == nullptr) return {};
    auto found = std::find_if(s->entries.begin(), s->entries.end(),
                              [&](const IniEntry& e) { return e.value == value; });
    return found == s->entries.end() ? std::string() : found->key;
}

// --- Text and files

int IniDocument::load(std::optional<std::string_view> path) {
    filePath_ = path ? std::string(*path) : std::string();
    readFromFile_ = false;
    std::optional<std::string> bytes = platform::readWholeFile(filePath_);
    if (!bytes) return 0;
    const int result = parse(*bytes);
    readFromFile_ = true;
    changed_ = false;
    return result;
}

void IniDocument::parseLine(std::string_view line, std::string& sectionName) {
    const std::string_view text = trimBlanks(line);
    if (text.empty()) return;
    if (text.front() == '[') {
        // The last character goes whether or not it is the closing bracket.
        sectionName = std::string(innerText(text));
        return;
    }
    // "=" is never a GBK trail byte, so the first one found is a character of its own.
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) return;  // comments and other lines without "="
    setValue(sectionName, trimBlanks(text.substr(0, equals)), text.substr(equals + 1));
}

int IniDocument::parse(std::string_view data) {
    if (data.empty()) return 0;
    sections_.clear();
    std::string sectionName;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = data.find(kLineBreak, start);
        parseLine(data.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start),
                  sectionName);
        if (end == std::string_view::npos) break;
        start = end + kLineBreak.size();
    }
    changed_ = true;
    return 1;
}

std::string IniDocument::toText() const {
    std::string text;
    for (const IniSection& s : sections_) {
        text.append(headerLine(s.name)).append(kLineBreak);
        for (const IniEntry& e : s.entries) {
            text.append(e.key).append("=").append(escapeLineBreaks(e.value)).append(kLineBreak);
        }
    }
    return text;
}

int IniDocument::save(std::optional<std::string_view> path) {
    const std::string target = path ? std::string(*path) : filePath_;
    if (target.empty() || !platform::writeWholeFile(target, toText())) return 0;
    if (target == filePath_) changed_ = false;
    return 1;
}

std::string IniDocument::escapeLineBreaks(std::string_view text) {
    return replaceAtCharacters(text, kLineBreak, kLineBreakToken);
}

std::string IniDocument::unescapeLineBreaks(std::string_view text) {
    return replaceAtCharacters(text, kLineBreakToken, kLineBreak);
}

}  // namespace sonivex
