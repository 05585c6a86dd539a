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

// The file's bytes with its leading tag replaced by newTag.
std::string withNewTag(std::string_view file, std::string_view newTag);

// Replaces the tag at the start of the file at path (GBK) with one built from the fields.
// False, with the file untouched, when every field is empty or the file is missing or
// cannot be read or written. The file is replaced as a whole, so a failure half way
// leaves the old one.
bool writeId3Tag(std::string_view path, const DownloadTag& tag);

}  // namespace sonivex
