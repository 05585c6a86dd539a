// The ID3v2.3 tag that every downloaded sound gets: the result's title and the program's
// own credits, put in front of the audio data in place of any tag the file started with.
//
// Pure bytes apart from writeId3Tag. The layout is fixed: the 10-byte header, the frames
// in one order, each only when its text is not empty, and 126 zero bytes of padding.
// A text of plain ASCII is written as it stands with encoding byte 0x00 (ISO-8859-1, of
// which ASCII is a part). Any other text (the program's texts are GBK) is written as
// UTF-16 with a byte-order mark, encoding byte 0x01: GBK bytes marked as ISO-8859-1 would
// show as garbage in every player, and v2.3 knows no other encoding that holds Chinese.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace sonivex {

// The texts of the tag, GBK. An empty text writes no frame.
struct DownloadTag {
    std::string title;         // TIT2
    std::string artist;        // TPE1
    std::string sourceArtist;  // TOPE
    std::string composer;      // TCOM
    std::string album;         // TALB
    std::string year;          // TDRC and TYER
    std::string comment;       // COMM
    std::string lyrics;        // USLT
    std::string track;         // TRCK
    std::string genre;         // TCON, written as "(" + text + ")"
    std::string url;           // WXXX
    std::string rightsNote;    // TCOP
    std::string encodedBy;     // TENC
};

inline constexpr std::size_t kId3HeaderBytes = 10;
inline constexpr std::size_t kId3PaddingBytes = 126;

// The value in four bytes of seven bits each, most significant first (values above 2^28 - 1
// keep their low 28 bits).
std::string synchsafeBytes(std::uint32_t value);
// Four bytes read as a synchsafe number; the top bit of each byte is ignored.
std::uint32_t readSynchsafe(std::string_view fourBytes);

// The frame-header bytes after the frame id for a size given as four little-endian bytes:
// the size big-endian, the flags 0x00 0x00, and the encoding byte 0x00. Any other input
// length gives "".
std::string id3FrameSizeBytes(std::string_view sizeLittleEndian);

// The whole tag of the fields, or "" when every field is empty.
std::string buildId3Tag(const DownloadTag& tag);

// How many bytes at the start of the file belong to the tag it starts with (header, body
// and a v2.4 footer when its flag says there is one), never more than the file holds;
// 0 when the file does not start with "ID3".
std::size_t leadingTagLength(std::string_view file);

// The same for a file of fileSize bytes that starts with head (its first bytes, at least
// kId3HeaderBytes of them when it has that many).
std::size_t leadingTagLength(std::string_view head, std::uint64_t fileSize);

// The file's bytes with its leading tag replaced by newTag.
std::string withNewTag(std::string_view file, std::string_view newTag);

// How much audio the tag writers hold at a time.
inline constexpr std::size_t kId3CopyBlockBytes = 1 << 20;

// Writes newTag, then the audio of the file at sourcePath (GBK) from after its own leading
// tag, as the file at targetPath, a block of blockBytes at a time: through a temporary file
// beside the target that takes the target's name only when whole. With keepExisting a
// file already at the target is kept and the write fails. False, with the target
// untouched, when newTag is empty or a file cannot be read or written; the source itself is
// only read (it may be the target, which is then replaced).
bool writeTaggedCopy(std::string_view sourcePath, std::string_view targetPath, std::string_view newTag,
                     bool keepExisting, std::size_t blockBytes = kId3CopyBlockBytes);

// Replaces the tag at the start of the file at path (GBK) with one built from the fields,
// as writeTaggedCopy of the file onto itself. False, with the file untouched, when every
// field is empty or the file is missing or cannot be read or written.
bool writeId3Tag(std::string_view path, const DownloadTag& tag);

// For tests: when set, called on the writing thread before each block of audio is written.
std::function<void()>& tagWriterHook();

}  // namespace sonivex
