// Private-profile INI files: a settings file from outside, then a read and two equal writes;
// and the component library's INI document on the same bytes.
// Input: section name, key name and value, separated by NUL bytes, then the file's bytes.
//
// Beyond "no crash": for plain names (no brackets, "=", ";", line breaks), a written value is
// read back as the reading rules give it (trimmed, one pair of quotes dropped), and writing
// the same value a second time leaves the file byte for byte as it was. The document's text
// reads back as the same document; a plain entry set in it reads back whole (line breaks
// and stray lead bytes included); a number past the range of a double saturates on the
// side its own size gives.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

#include "FuzzFields.h"
#include "TempFile.h"
#include "platform/kernel/files.h"
#include "platform/kernel/profile.h"
#include "ui/core/IniDocument.h"

namespace {

std::string_view trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

std::string_view unquoted(std::string_view s) {
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front())
        return s.substr(1, s.size() - 2);
    return s;
}

bool plainName(std::string_view name) {
    return !trimmed(name).empty() && name.find_first_of("[]=;\r\n") == std::string_view::npos;
}

// A value the document keeps whole through its text: no blank at either end (lines are
// trimmed), no "{" (the line break token), no NUL, and CR only in CR LF pairs.
bool plainValue(std::string_view value) {
    for (std::size_t i = 0; i < value.size(); ++i) {
        const auto c = static_cast<unsigned char>(value[i]);
        if (c == '\r' && i + 1 < value.size() && value[i + 1] == '\n') {
            ++i;
            continue;
        }
        if (c < 0x21 || c == '{' || c == 0x7F || c == 0xA1) return false;
    }
    return true;
}

// A number's text as strtod reads it, cut to 32 bits toward zero.
bool plainNumber(std::string_view text) {
    if (text.empty() || text.size() > 600) return false;
    if (text.find_first_not_of("0123456789.eE+-") != std::string_view::npos) return false;
    const std::size_t start = text[0] == '+' || text[0] == '-' ? 1 : 0;
    return start < text.size() && ((text[start] >= '0' && text[start] <= '9') || text[start] == '.');
}

std::int32_t strtodNumber(const std::string& text) {
    const double v = std::strtod(text.c_str(), nullptr);
    if (v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(std::trunc(v));
}

void checkDocument(std::string_view file, const std::string& section, const std::string& key, const std::string& value) {
    sonivex::IniDocument doc;
    doc.parse(file);
    // The document trims keys of spaces and full-width spaces (A1 A1).
    const bool plainKey = plainName(key) && trimmed(key) == key && key.find('\xA1') == std::string::npos;
    const bool plainEntry = plainName(section) && plainKey && plainValue(value);
    if (plainEntry) doc.setValue(section, key, value);
    sonivex::IniDocument back;
    back.parse(doc.toText());
    fuzz::check(back.toText() == doc.toText(), "the document's text does not read back as the same document");
    if (plainEntry) fuzz::check(back.getValue(section, key) == value, "a value set in the document does not read back");
    if (plainNumber(value)) {
        fuzz::check(sonivex::truncatedNumber(value) == strtodNumber(value), "a number is cut on the wrong side");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Fields fields(data, size);
    const std::string section(fields.next());
    const std::string key(fields.next());
    std::string value(fields.next());
    const std::string& path = fuzz::scratchFile(fields.rest(), ".ini");
    checkDocument(fields.rest(), section, key, value);

    (void)platform::GetPrivateProfileString(section, key, " default ", path);
    (void)platform::GetPrivateProfileString(section, key, "", path, 1 + value.size() % 7);
    if (!platform::WritePrivateProfileString(section, key, value, path)) return 0;
    if (!plainName(section) || !plainName(key) || value.size() >= platform::kProfileBufferSize) return 0;

    const auto afterFirst = platform::readWholeFile(path);
    fuzz::check(afterFirst.has_value(), "the written settings file cannot be read");
    // A stored value is one line: it ends at its first line break or NUL.
    const std::string_view stored = std::string_view(value).substr(0, value.find_first_of(std::string_view("\r\n\0", 3)));
    fuzz::check(platform::GetPrivateProfileString(section, key, "", path) == unquoted(trimmed(stored)),
                "a written value does not read back");
    fuzz::check(platform::WritePrivateProfileString(section, key, value, path), "the second write failed");
    fuzz::check(platform::readWholeFile(path) == afterFirst, "writing the same value again changed the file");
    return 0;
}
