// Private-profile INI files: a settings file from outside, then a read and two equal writes.
// Input: section name, key name and value, separated by NUL bytes, then the file's bytes.
//
// Beyond "no crash": for plain names (no brackets, "=", ";", line breaks), a written value is
// read back as the reading rules give it (trimmed, one pair of quotes dropped), and writing
// the same value a second time leaves the file byte for byte as it was.
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzFields.h"
#include "TempFile.h"
#include "platform/kernel/files.h"
#include "platform/kernel/profile.h"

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Fields fields(data, size);
    const std::string section(fields.next());
    const std::string key(fields.next());
    std::string value(fields.next());
    const std::string& path = fuzz::scratchFile(fields.rest(), ".ini");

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
