/*
 * Turns a set of texts into the bytes of an ID3 tag and exchanges them for the tag a file begins
 * with. buildId3Tag gathers the frames in one string first, because the header in front of them
 * states their total size. leadingTagLength finds where the audio starts, and both ways of
 * replacing a tag rest on it: withNewTag works on bytes in memory, while writeTaggedCopy streams
 * from file to file and commits as its last step. writeId3Tag joins building and copying for one
 * path.
 */
#include "app/core/Id3Writer.h"

#include <algorithm>
#include <optional>

#include "platform/kernel/codepage.h"
#include "platform/kernel/filehandle.h"
#include "platform/kernel/files.h"

namespace sonivex {
namespace {

constexpr char kLatin1 = 0x00;
constexpr char kUtf16 = 0x01;
constexpr std::uint8_t kFooterFlag = 0x10;  // v2.4: a 10-byte footer follows the tag

// Frame sizes in v2.3 use all eight bits of each byte, unlike the synchsafe size in the tag
// header: 300 becomes 00 00 01 2C here.
std::string bigEndian32(std::uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}

bool isAscii(std::string_view text) {
    // Where char is signed, a byte from 0x80 up would compare as negative and pass for ASCII
    // without the cast.
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string utf16WithMark(std::string_view gbk) {
    std::string bytes = "\xFF\xFE";
    for (const char16_t unit : platform::gbkToUtf16(gbk)) {
        // Low byte first, as the mark FF FE announces.
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

// A frame body whose texts share one encoding: the encoding byte, then the parts, where
// each part but the last ends with the encoding's terminator. `plain` comes before the
// encoded parts unencoded (the language of COMM and USLT).
std::string encodedBody(std::string_view plain, std::string_view description, bool hasDescription,
                        std::string_view text) {
    // One encoding byte covers both texts, so a single non-ASCII character in either makes both
    // UTF-16.
    const bool wide = !isAscii(text) || !isAscii(description);
    std::string body(1, wide ? kUtf16 : kLatin1);
    body += plain;
    if (hasDescription) {
        // The terminator is as wide as the encoding's unit. An empty description in a wide frame
        // still gets its mark, so it takes the four bytes FF FE 00 00.
        body += wide ? utf16WithMark(description) + std::string(2, '\0') : std::string(description) + '\0';
    }
    body += wide ? utf16WithMark(text) : std::string(text);
    return body;
}

// The size counts the body alone, without the ten bytes of id, size and flags in front of it.
std::string frame(std::string_view id, const std::string& body) {
    std::string out(id);
    out += bigEndian32(static_cast<std::uint32_t>(body.size()));
    out += std::string(2, '\0');
    return out + body;
}

void addTextFrame(std::string& frames, std::string_view id, std::string_view text) {
    if (!text.empty()) frames += frame(id, encodedBody({}, {}, false, text));
}

// COMM and USLT: the language, an empty description, the text.
void addLanguageFrame(std::string& frames, std::string_view id, std::string_view text) {
    // For the text "abc" the body is 00, "chi", 00, "abc": eight bytes.
    if (!text.empty()) frames += frame(id, encodedBody("chi", {}, true, text));
}

// WXXX: an empty description, then the address, which is always ISO-8859-1.
void addUrlFrame(std::string& frames, std::string_view url) {
    if (url.empty()) return;
    // The first zero is the encoding byte, the second ends the empty description.
    std::string body(2, '\0');
    body += url;
    frames += frame("WXXX", body);
}

}  // namespace

std::string synchsafeBytes(std::uint32_t value) {
    // 300 is 2 * 128 + 44, so it gives 00 00 02 2C.
    return {static_cast<char>((value >> 21) & 0x7F), static_cast<char>((value >> 14) & 0x7F),
            static_cast<char>((value >> 7) & 0x7F), static_cast<char>(value & 0x7F)};
}

std::uint32_t readSynchsafe(std::string_view fourBytes) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4 && i < fourBytes.size(); ++i) {
        value = (value << 7) | (static_cast<unsigned char>(fourBytes[i]) & 0x7F);
    }
    return value;
}

std::string id3FrameSizeBytes(std::string_view sizeLittleEndian) {
    if (sizeLittleEndian.size() != 4) return {};
    // The reversed copy turns 2C 01 00 00 into 00 00 01 2C.
    std::string out(sizeLittleEndian.rbegin(), sizeLittleEndian.rend());
    return out + std::string(3, '\0');
}

std::string buildId3Tag(const DownloadTag& tag) {
    std::string frames;
    addTextFrame(frames, "TENC", tag.encodedBy);
    addUrlFrame(frames, tag.url);
    addTextFrame(frames, "TCOP", tag.rightsNote);
    addLanguageFrame(frames, "COMM", tag.comment);
    addLanguageFrame(frames, "USLT", tag.lyrics);
    addTextFrame(frames, "TDRC", tag.year);
    addTextFrame(frames, "TYER", tag.year);
    addTextFrame(frames, "TOPE", tag.sourceArtist);
    addTextFrame(frames, "TCOM", tag.composer);
    addTextFrame(frames, "TALB", tag.album);
    addTextFrame(frames, "TPE1", tag.artist);
    // The parentheses would make an empty genre look like text to addTextFrame, so it is tested
    // before they are added.
    if (!tag.genre.empty()) addTextFrame(frames, "TCON", "(" + tag.genre + ")");
    addTextFrame(frames, "TRCK", tag.track);
    addTextFrame(frames, "TIT2", tag.title);
    if (frames.empty()) return {};
    std::string out = "ID3\x03";
    out += std::string(2, '\0');
    // The header's size leaves out its own ten bytes but includes the padding: 100 bytes of frames
    // give 226, written 00 00 01 62.
    out += synchsafeBytes(static_cast<std::uint32_t>(frames.size() + kId3PaddingBytes));
    out += frames;
    return out + std::string(kId3PaddingBytes, '\0');
}

std::size_t leadingTagLength(std::string_view file) { return leadingTagLength(file, file.size()); }

std::size_t leadingTagLength(std::string_view head, std::uint64_t fileSize) {
    if (!head.starts_with("ID3")) return 0;
    // A header cut short holds no audio.
    if (head.size() < kId3HeaderBytes) return static_cast<std::size_t>(fileSize);
    // The size sits in bytes 6 to 9, and the header is added because it doesn't count itself: 00
    // 00 02 01 reads as 257, so the tag is 267 bytes long.
    std::uint64_t length = kId3HeaderBytes + readSynchsafe(head.substr(6, 4));
    if (static_cast<std::uint8_t>(head[5]) & kFooterFlag) length += kId3HeaderBytes;
    // A damaged or hostile size may name more than the file holds.
    return static_cast<std::size_t>(std::min(length, fileSize));
}

std::string withNewTag(std::string_view file, std::string_view newTag) {
    std::string out(newTag);
    // The length never exceeds the file's size, so substr can't throw; a file that is all tag
    // leaves just the new one.
    out += file.substr(leadingTagLength(file));
    return out;
}

bool writeTaggedCopy(std::string_view sourcePath, std::string_view targetPath, std::string_view newTag,
                     bool keepExisting, std::size_t blockBytes) {
    // With blocks of zero bytes the copy could never move forward.
    if (newTag.empty() || blockBytes == 0) return false;
    std::optional<platform::File> source =
        platform::File::open(sourcePath, platform::GENERIC_READ, platform::FILE_SHARE_READ, platform::OPEN_EXISTING);
    if (!source) return false;
    const std::optional<std::int64_t> size = source->size();
    const std::optional<std::string> head = source->read(kId3HeaderBytes);
    if (!size || !head) return false;
    const std::size_t oldTag = leadingTagLength(*head, static_cast<std::uint64_t>(*size));
    // Reading the head moved the position, so it is set to the first audio byte, which is 0 for a
    // file without a tag.
    if (!source->seek(static_cast<std::int64_t>(oldTag))) return false;
    std::optional<platform::FileReplacement> target = platform::FileReplacement::begin(targetPath);
    if (!target || !target->write(newTag)) return false;
    for (;;) {
        const std::optional<std::string> block = source->read(blockBytes);
        // No value means a failed read, an empty block the end of the file. Mixing them up would
        // commit a file cut short.
        if (!block) return false;
        if (block->empty()) break;
        if (tagWriterHook()) tagWriterHook()();
        if (!target->write(*block)) return false;
    }
    return target->commit(keepExisting);
}

bool writeId3Tag(std::string_view path, const DownloadTag& tag) {
    // The target exists already, being the source, so keepExisting has to be false. When all
    // fields are empty, the empty tag makes writeTaggedCopy refuse before it opens anything.
    return writeTaggedCopy(path, path, buildId3Tag(tag), false);
}

std::function<void()>& tagWriterHook() {
    static std::function<void()> hook;
    return hook;
}

}  // namespace sonivex
