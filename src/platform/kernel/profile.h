// Private-profile INI files (GetPrivateProfileStringA / WritePrivateProfileStringA) with
// the Windows rules that stored settings files rely on: section and key names match
// case-insensitively (ASCII letters; GBK characters byte for byte); values are trimmed of
// blanks and tabs and lose one pair of enclosing quotes; the first of duplicate sections
// or keys wins; a missing or unreadable file reads as empty. Nothing is cached: every call
// reads the file, and every write replaces the whole file atomically.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform {

inline constexpr std::size_t kProfileBufferSize = 10240;

// The value of key in section, or defaultValue (without its trailing blanks) when the file,
// the section or the key is missing. The result is cut to bufferSize - 1 bytes, as a
// caller's buffer of that size would cut it; a double-byte character is never cut in half.
std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, std::string_view gbkPath,
                                    std::size_t bufferSize = kProfileBufferSize);

// Sets key in section to value ("key=" for the empty value), creating the file, the section
// (appended at the end) and the key (behind the section's last key) as needed; other lines
// stay byte for byte. New lines end in CRLF. False when a name is empty or the file cannot
// be written. A value is stored up to its first line break (so that it cannot add lines) or
// its first NUL (where the zero-terminated text of the system's function ends).
bool WritePrivateProfileString(std::string_view section, std::string_view key, std::string_view value,
                               std::string_view gbkPath);

// One key of a batch write.
struct ProfileEntry {
    std::string_view section;
    std::string_view key;
    std::string_view value;
};
// Called by a batch write, under its lock, with the bytes of the file it is about to
// replace (not when there is no file): false leaves the file as it is and fails the write.
// Where another program replaces the file before the write's rename, the write starts again
// from the file as that program left it, and this is called again with its bytes.
using ProfileBeforeReplacing = std::function<bool(std::string_view bytes)>;
// The writes above, in order, with the file replaced once: the file ends as the same
// writes one by one would leave it, and a crash leaves it before or after all of them.
// False, with nothing written, when a name is empty or the file cannot be written.
bool WritePrivateProfileStrings(std::span<const ProfileEntry> entries, std::string_view gbkPath,
                                const ProfileBeforeReplacing& beforeReplacing = {});

// The value of key in section of a file holding `bytes`, as GetPrivateProfileString reads
// it; nullopt when the section or the key is missing.
std::optional<std::string> profileValue(std::string_view bytes, std::string_view section, std::string_view key,
                                        std::size_t bufferSize = kProfileBufferSize);
// What a read gives back of a value once written: without what follows its first line
// break or NUL, its outer blanks and one pair of enclosing quotes, cut to the buffer.
std::string profileValueAsRead(std::string_view written, std::size_t bufferSize = kProfileBufferSize);

// Case-insensitive equality of names: ASCII letters fold, double-byte characters compare as
// they are (a GBK trail byte in 0x41..0x5A is not a letter).
bool profileNamesEqual(std::string_view a, std::string_view b);

}  // namespace platform
