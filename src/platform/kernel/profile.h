// Private-profile INI files (GetPrivateProfileStringA / WritePrivateProfileStringA) with
// the Windows rules that stored settings files rely on: section and key names match
// case-insensitively (ASCII letters; GBK characters byte for byte); values are trimmed of
// blanks and tabs and lose one pair of enclosing quotes; the first of duplicate sections
// or keys wins; a missing or unreadable file reads as empty. Nothing is cached: every call
// reads the file, and every write replaces the whole file atomically, in one pass over its
// lines whatever the number of keys it sets. A caller that reads many keys of one version
// of a file parses it once into a ProfileIndex.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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
// Called by a batch write, under its lock, with the bytes and the mode of the file it is
// about to replace (not when there is no file): false leaves the file as it is and fails
// the write. Where another program replaces the file before the write's rename, the write
// starts again from the file as that program left it, and this is called again with its bytes.
using ProfileBeforeReplacing = std::function<bool(std::string_view bytes, unsigned mode)>;
// The writes above, in order, with the file replaced once: the file ends as the same
// writes one by one would leave it, and a crash leaves it before or after all of them.
// False, with nothing written, when a name is empty or the file cannot be written. With
// `written`, the bytes the file was given, so that a caller that keeps the file parsed needs
// no read of what it wrote.
bool WritePrivateProfileStrings(std::span<const ProfileEntry> entries, std::string_view gbkPath,
                                const ProfileBeforeReplacing& beforeReplacing = {}, std::string* written = nullptr);

// The value of key in section of a file holding `bytes`, as GetPrivateProfileString reads
// it; nullopt when the section or the key is missing. A pass over the whole file per call:
// the slow twin of ProfileIndex.
std::optional<std::string> profileValue(std::string_view bytes, std::string_view section, std::string_view key,
                                        std::size_t bufferSize = kProfileBufferSize);

// The values of the keys the entries name (their values unused) in a file holding `bytes`,
// as profileValue reads each, in one pass over the file for all of them.
std::vector<std::optional<std::string>> profileValues(std::string_view bytes, std::span<const ProfileEntry> keys,
                                                      std::size_t bufferSize = kProfileBufferSize);

// One version of a file, parsed once: every first section of a name and every first key of
// such a section, hashed by their folded names, so that a lookup costs a hash and a few
// comparisons however large the file grew (another program's keys appended to it). It
// answers as profileValue answers for the same bytes. It holds the bytes and points into
// them, so it stays where it was made (behind a shared_ptr where it is kept).
class ProfileIndex {
public:
    explicit ProfileIndex(std::string bytes);
    ProfileIndex(const ProfileIndex&) = delete;
    ProfileIndex& operator=(const ProfileIndex&) = delete;

    std::optional<std::string> value(std::string_view section, std::string_view key,
                                     std::size_t bufferSize = kProfileBufferSize) const;

private:
    struct Section {
        std::uint64_t hash;
        std::uint32_t ordinal;
        std::string_view name;
    };
    struct Key {
        std::uint64_t hash;  // of the folded name and its section's ordinal
        std::uint32_t section;
        std::string_view name, value;
    };
    std::string bytes_;
    std::vector<Section> sections_;  // by hash; the first of each name only
    std::vector<Key> keys_;          // the keys of those sections, in the file's order
    // Open addressing over keys_ by hash (an index, or kFree): the first key of each name in
    // its section only. A table rather than keys_ sorted by hash, so that a file ten times
    // larger costs ten times as long to parse, not more.
    static constexpr std::uint32_t kFree = UINT32_MAX;
    std::vector<std::uint32_t> slots_;
};

// The bytes of a file holding `bytes` once the entries are written to it, in order: one pass
// over its lines for all of them. The slow twin sets them one by one, each with a pass of its
// own; the two give the same bytes, which tests compare. A name that would not read back as
// itself once written (a key "a=b", a section "a]b") takes the slow way.
std::string profileBytesAfter(std::string_view bytes, std::span<const ProfileEntry> entries);
std::string profileBytesAfterEachEntry(std::string_view bytes, std::span<const ProfileEntry> entries);
// What a read gives back of a value once written: without what follows its first line
// break or NUL, its outer blanks and one pair of enclosing quotes, cut to the buffer.
std::string profileValueAsRead(std::string_view written, std::size_t bufferSize = kProfileBufferSize);

// Case-insensitive equality of names: ASCII letters fold, double-byte characters compare as
// they are (a GBK trail byte in 0x41..0x5A is not a letter).
bool profileNamesEqual(std::string_view a, std::string_view b);

}  // namespace platform
