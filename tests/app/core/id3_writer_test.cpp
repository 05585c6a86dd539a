/*
 * Checks the tag that is put in front of a sound file, from its size bytes up to whole files on
 * the disk. The layout tests compare buildId3Tag with bytes written out by hand. The file tests
 * then take its result as the expected tag and look only at what is replaced and what is kept, so
 * a wrong layout shows in the former and not in the latter. At the end libid3tag reads a finished
 * tag, as a check that does not rest on the project's own code.
 */
#include "app/core/Id3Writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/id3_reader.h"
#include "platform/kernel/files.h"
#include "platform/kernel/temp_folder.h"

namespace sonivex {
namespace {

using sxtest::ReadFrame;

// Every field in ASCII, as a maker without Chinese names would fill them.
DownloadTag asciiTag() {
    // The byte-for-byte test depends on the lengths of these texts: 4, 18, 19 and 20 characters.
    // Changing one means working out the frame sizes and the total there again.
    DownloadTag tag;
    tag.title = "Drum";
    tag.artist = tag.sourceArtist = tag.comment = tag.lyrics = "Tarnelsoft-Sonivex";
    tag.composer = tag.track = tag.genre = tag.rightsNote = "Tarnelsoft-80061375";
    tag.album = tag.url = "help.sonivex.example";
    tag.year = "2019";
    return tag;
}

std::string audioBytes(std::size_t n) {
    std::string audio;
    // The bytes run from 0xFF down to 0xF9 and start over, so the audio can never contain the
    // letters "ID3" by chance.
    for (std::size_t i = 0; i < n; ++i) audio += static_cast<char>(0xFF - i % 7);
    return audio;
}

// A tag of another program: header with the given size bytes and flags, then that many bytes.
std::string oldTag(std::uint32_t size, char flags = 0) {
    // The size leaves out the ten header bytes, so oldTag(1000) is 1,010 bytes long. The first
    // literal needs its explicit length because it ends in a zero byte.
    return std::string("ID3\x04\x00", 5) + flags + synchsafeBytes(size) + std::string(size, 'x');
}

TEST(Id3Writer, SynchsafeSizesAsTheFormatWritesThem) {
    // A synchsafe byte carries seven bits. 1,000 is 7 * 128 + 104, so its last two bytes are 07
    // 68, and 20,000 is 1 * 16384 + 28 * 128 + 32, which gives 01 1C 20. Four such bytes hold 28
    // bits, hence the largest value.
    const struct {
        const char* name;
        std::uint32_t value;
        std::string bytes;
    } cases[] = {
        {"zero", 0, std::string(4, '\0')},
        {"old tag of 1,000", 1000, std::string("\x00\x00\x07\x68", 4)},
        {"old tag of 20,000", 20000, std::string("\x00\x01\x1C\x20", 4)},
        {"300 bytes of frames and the padding", 426, std::string("\x00\x00\x03\x2A", 4)},
        {"largest", (1u << 28) - 1, "\x7F\x7F\x7F\x7F"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(synchsafeBytes(c.value), c.bytes);
        EXPECT_EQ(readSynchsafe(c.bytes), c.value);
    }
}

TEST(Id3Writer, FrameSizeBytesTakeFourLittleEndianBytesOnly) {
    // The four bytes are turned round to big-endian, then come two zero flag bytes and a zero for
    // the text encoding. Frame sizes in a v2.3 tag are plain numbers, not synchsafe like the size
    // in the tag header.
    EXPECT_EQ(id3FrameSizeBytes(std::string("\x05\x00\x00\x00", 4)), std::string("\x00\x00\x00\x05\x00\x00\x00", 7));
    EXPECT_EQ(id3FrameSizeBytes(std::string("\x2A\x03\x01\x00", 4)), std::string("\x00\x01\x03\x2A\x00\x00\x00", 7));
    // Input of any other length gives an empty string; it is neither padded nor cut.
    EXPECT_EQ(id3FrameSizeBytes(std::string("\x05\x00\x00", 3)), "");
    EXPECT_EQ(id3FrameSizeBytes(std::string("\x05\x00\x00\x00\x00", 5)), "");
}

TEST(Id3Writer, AsciiTagIsLaidOutByteForByte) {
    // Each size counts what follows the ten bytes of the frame header, including the encoding
    // byte: TCOP has 1 + 19 = 20, or 0x14. WXXX has one more zero for its empty description, 1 + 1
    // + 20 = 0x16. COMM and USLT have 1 + 3 for the language + 1 + 18 = 0x17, and the brackets
    // around the genre bring TCON to 0x16.
    const std::string frames = std::string("WXXX\x00\x00\x00\x16\x00\x00\x00\x00", 12) + "help.sonivex.example" +
                               std::string("TCOP\x00\x00\x00\x14\x00\x00\x00", 11) + "Tarnelsoft-80061375" +
                               std::string("COMM\x00\x00\x00\x17\x00\x00\x00", 11) + "chi" + std::string(1, '\0') +
                               "Tarnelsoft-Sonivex" + std::string("USLT\x00\x00\x00\x17\x00\x00\x00", 11) + "chi" +
                               std::string(1, '\0') + "Tarnelsoft-Sonivex" +
                               std::string("TDRC\x00\x00\x00\x05\x00\x00\x00", 11) + "2019" +
                               std::string("TYER\x00\x00\x00\x05\x00\x00\x00", 11) + "2019" +
                               std::string("TOPE\x00\x00\x00\x13\x00\x00\x00", 11) + "Tarnelsoft-Sonivex" +
                               std::string("TCOM\x00\x00\x00\x14\x00\x00\x00", 11) + "Tarnelsoft-80061375" +
                               std::string("TALB\x00\x00\x00\x15\x00\x00\x00", 11) + "help.sonivex.example" +
                               std::string("TPE1\x00\x00\x00\x13\x00\x00\x00", 11) + "Tarnelsoft-Sonivex" +
                               std::string("TCON\x00\x00\x00\x16\x00\x00\x00", 11) + "(Tarnelsoft-80061375)" +
                               std::string("TRCK\x00\x00\x00\x14\x00\x00\x00", 11) + "Tarnelsoft-80061375" +
                               std::string("TIT2\x00\x00\x00\x05\x00\x00\x00", 11) + "Drum";
    ASSERT_EQ(frames.size(), 354u);
    // 354 bytes of frames and 126 of padding: 480 as synchsafe bytes 00 00 03 60.
    const std::string expected = std::string("ID3\x03\x00\x00\x00\x00\x03\x60", 10) + frames + std::string(126, '\0');
    EXPECT_EQ(buildId3Tag(asciiTag()), expected);
}

TEST(Id3Writer, ChineseTextIsWrittenAsUtf16WithByteOrderMark) {
    DownloadTag tag;
    tag.title = "鼓声";
    tag.comment = "鼓";
    tag.url = "help.sonivex.example";
    // The encoding byte is 1, and the text starts with the mark FF FE and is little-endian: 鼓 is
    // U+9F13, written 13 9F. The size is 1 + 2 + 4 = 7.
    const std::string tit2 = std::string("TIT2\x00\x00\x00\x07\x00\x00\x01\xFF\xFE\x13\x9F\xF0\x58", 17);
    // The empty description needs its own byte order mark and a two-byte end, so the size is 1 + 3
    // + 4 + 4 = 12.
    const std::string comm = std::string("COMM\x00\x00\x00\x0C\x00\x00\x01", 11) + "chi" +
                             std::string("\xFF\xFE\x00\x00\xFF\xFE\x13\x9F", 8);
    const std::string wxxx = std::string("WXXX\x00\x00\x00\x16\x00\x00\x00\x00", 12) + "help.sonivex.example";
    // The frames keep their fixed order, whatever order the fields were filled in. The address
    // stays in single bytes although the other two frames are UTF-16.
    const std::string frames = wxxx + comm + tit2;
    const std::string expected = std::string("ID3\x03\x00\x00", 6) + synchsafeBytes(frames.size() + 126) + frames +
                                 std::string(126, '\0');
    EXPECT_EQ(buildId3Tag(tag), expected);
}

TEST(Id3Writer, OnlyFieldsWithTextBecomeFrames) {
    DownloadTag titleOnly;
    titleOnly.title = "Drum";
    // One frame of 15 bytes and 126 of padding make 141, which is 1 * 128 + 13 and so 01 0D.
    EXPECT_EQ(buildId3Tag(titleOnly), std::string("ID3\x03\x00\x00\x00\x00\x01\x0D", 10) +
                                          std::string("TIT2\x00\x00\x00\x05\x00\x00\x00", 11) + "Drum" +
                                          std::string(126, '\0'));
    // Without any text there is no tag at all, not a header with padding alone.
    EXPECT_EQ(buildId3Tag(DownloadTag{}), "");
}

TEST(Id3Writer, LeadingTagLengthIsClampedToTheFile) {
    const std::string audio = audioBytes(300);
    // The length is the ten header bytes plus the stated size, plus ten more when flag 0x10
    // announces a footer: 10 + 100 + 10 = 120. It never passes the end of the file, so a tag that
    // claims 1,010 bytes in a file of 500 gives 500. A file of only "ID3\x03" counts as tag
    // throughout, and "ID3" anywhere but at the start is audio.
    const struct {
        const char* name;
        std::string file;
        std::size_t length;
    } cases[] = {
        {"no tag", audio, 0},
        {"tag of 1,000", oldTag(1000) + audio, 1010},
        {"tag of 20,000", oldTag(20000) + audio, 20010},
        {"v2.4 tag with a footer", oldTag(100, 0x10) + std::string(10, 'f') + audio, 120},
        {"size beyond the end of the file", oldTag(1000).substr(0, 500), 500},
        {"header cut short", "ID3\x03", 4},
        {"ID3 further in", audio + oldTag(10), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(leadingTagLength(c.file), c.length);
        EXPECT_EQ(withNewTag(c.file, "NEW"), "NEW" + c.file.substr(c.length));
    }
}

TEST(Id3Writer, FileGetsTheNewTagInFrontOfUnchangedAudio) {
    testutil::TempFolder folder;
    const std::string audio = audioBytes(5000);
    const std::string newTag = buildId3Tag(asciiTag());
    const struct {
        const char* name;
        std::string before;
    } cases[] = {
        {"no tag", audio},
        {"tag of 1,000", oldTag(1000) + audio},
        {"tag of 20,000 with a picture", oldTag(20000) + audio},
        {"our own tag", newTag + audio},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder / "sound.MP3";
        ASSERT_TRUE(platform::writeWholeFile(path, c.before));
        EXPECT_TRUE(writeId3Tag(path, asciiTag()));
        // The result is the same for every case, so neither the old tag nor its length leaves a
        // trace.
        EXPECT_EQ(platform::readWholeFile(path), newTag + audio);
        // A second write removes the first tag with its padding and writes the same one.
        EXPECT_TRUE(writeId3Tag(path, asciiTag()));
        EXPECT_EQ(platform::readWholeFile(path), newTag + audio);
    }
}

TEST(Id3Writer, NothingIsWrittenForAMissingFileOrAnEmptyTag) {
    testutil::TempFolder folder;
    const std::string missing = folder / "missing.MP3";
    EXPECT_FALSE(writeId3Tag(missing, asciiTag()));
    EXPECT_FALSE(platform::pathExists(missing)) << "a missing file is not created";

    const std::string path = folder / "sound.MP3";
    const std::string before = oldTag(20) + audioBytes(100);
    ASSERT_TRUE(platform::writeWholeFile(path, before));
    // An empty tag is refused before anything changes: the old tag is not stripped either.
    EXPECT_FALSE(writeId3Tag(path, DownloadTag{}));
    EXPECT_EQ(platform::readWholeFile(path), before);
}

TEST(Id3Writer, AnotherReaderFindsTheSameFrames) {
    DownloadTag tag = asciiTag();
    // Only these fields become UTF-16, so one tag puts both encodings before the reader.
    tag.title = "鼓 声";
    tag.artist = tag.sourceArtist = "Tarnelsoft-Sonivex专用";
    const std::string file = buildId3Tag(tag) + audioBytes(1000);

    bool found = false;
    const std::vector<ReadFrame> frames = sxtest::readId3Frames(file, &found);
    // Stops here if no tag was found, since a list of differing frames would hide that cause.
    ASSERT_TRUE(found) << "libid3tag sees no tag";
    // libid3tag reads a v2.3 tag as v2.4: TYER goes into TDRC at the end (kept as an
    // obsolete frame in its place), and TCON's "(text)" is read as the text.
    const std::vector<ReadFrame> expected = {
        {"WXXX", "/help.sonivex.example"},
        {"TCOP", "Tarnelsoft-80061375"},
        {"COMM", "chi//Tarnelsoft-Sonivex"},
        {"USLT", "chi//Tarnelsoft-Sonivex"},
        {"TDRC", "2019"},
        {"ZOBS", "TYER/"},
        {"TOPE", reinterpret_cast<const char*>(u8"Tarnelsoft-Sonivex专用")},
        {"TCOM", "Tarnelsoft-80061375"},
        {"TALB", "help.sonivex.example"},
        {"TPE1", reinterpret_cast<const char*>(u8"Tarnelsoft-Sonivex专用")},
        {"TCON", "Tarnelsoft-80061375"},
        {"TRCK", "Tarnelsoft-80061375"},
        {"TIT2", reinterpret_cast<const char*>(u8"鼓 声")},
        {"TDRC", "2019"},
    };
    // The reader joins the fields of a frame with "/". An empty description therefore shows as the
    // leading "/" of WXXX and as the double one in "chi//". The thirteen frames written come back
    // as fourteen because of the added TDRC.
    EXPECT_EQ(frames, expected);
}

}  // namespace
}  // namespace sonivex
