#include "platform/kernel/profile.h"

#include "platform/kernel/files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/kernel/temp_folder.h"

namespace platform {
namespace {

class ProfileTest : public ::testing::Test {
protected:
    testutil::TempFolder dir;
    std::string path = dir.path() + "\\qvdat.dll";

    void writeByHand(const std::string& bytes) { ASSERT_TRUE(writeWholeFile(path, bytes)); }
    std::string get(const std::string& section, const std::string& key, const std::string& fallback = "") {
        return GetPrivateProfileString(section, key, fallback, path);
    }
    std::string file() { return readWholeFile(path).value_or("<none>"); }
};

TEST_F(ProfileTest, ReadsHandWrittenFilesTheWindowsWay) {
    writeByHand(
        "; comment line\r\n"
        "[ysz]\r\n"
        "zhi=15882309\r\n"
        "  [ Chuangkou ]  \r\n"
        "\tJiYi =  yes  \r\n"
        "zuiqian=\"zhen\"\r\n"
        "quoted = ' padded '\r\n"
        "half=\"open\r\n"
        "empty=\r\n"
        "dup=first\r\n"
        "dup=second\r\n"
        "[yinxiao]\n"
        "mulu=D:\\音效\\mp3cf\\\n"
        "[chuangkou]\r\n"
        "dup=other section\r\n"
        "[last]\r\n"
        "tail=no line end");
    struct Case {
        const char* section;
        const char* key;
        std::string value;
    };
    const Case cases[] = {
        {"ysz", "zhi", "15882309"},
        {"chuangkou", "jiyi", "yes"},             // names fold case; blanks and tabs trimmed
        {"CHUANGKOU", "ZuiQian", "zhen"},         // one pair of quotes removed
        {"chuangkou", "quoted", " padded "},      // inside the quotes blanks stay
        {"chuangkou", "half", "\"open"},          // an unmatched quote stays
        {"chuangkou", "empty", ""},
        {"chuangkou", "dup", "first"},            // the first key wins, and the first section
        {"yinxiao", "mulu", "D:\\音效\\mp3cf\\"},  // GBK bytes, LF line ends
        {"last", "tail", "no line end"},
        {"; comment line", "x", ""},
        {"ysz", "missing", ""},
        {"missing", "zhi", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_EQ(get(c.section, c.key), c.value);
    }
    // The default loses its trailing blanks only.
    EXPECT_EQ(get("ysz", "missing", "  80 \t "), "  80");
}

TEST_F(ProfileTest, MissingOrUnreadableFileReadsAsEmptyAndIsNeverOverwritten) {
    EXPECT_EQ(get("a", "b"), "");
    EXPECT_EQ(get("a", "b", "dflt"), "dflt");
    // A folder where the file should be: unreadable, and a write must not touch it.
    ASSERT_TRUE(createFolder(path));
    EXPECT_EQ(get("a", "b"), "");
    EXPECT_FALSE(WritePrivateProfileString("a", "b", "c", path));
    EXPECT_TRUE(isFolder(path));
    // A file without read permission (root reads it anyway, so only checked for users).
    const std::string locked = dir.path() + "\\locked.ini";
    ASSERT_TRUE(writeWholeFile(locked, "[a]\r\nb=secret\r\n"));
    ::chmod((dir / "locked.ini").c_str(), 0);
    if (::geteuid() != 0) {
        EXPECT_EQ(GetPrivateProfileString("a", "b", "", locked), "");
        EXPECT_FALSE(WritePrivateProfileString("a", "c", "d", locked));
    }
    ::chmod((dir / "locked.ini").c_str(), 0600);
    EXPECT_EQ(readWholeFile(locked).value_or(""), "[a]\r\nb=secret\r\n");
    // A file in a missing folder cannot be created.
    EXPECT_FALSE(WritePrivateProfileString("a", "b", "c", dir.path() + "\\no\\x.ini"));
}

TEST_F(ProfileTest, LongValuesAreCutToTheBuffer) {
    std::string longValue(10300, 'v');
    longValue[10238] = '\xD2';  // a double-byte character across the cut
    longValue[10239] = '\xF4';
    writeByHand("[s]\r\nk=" + longValue + "\r\n");
    const std::string got = get("s", "k");
    EXPECT_EQ(got.size(), 10238u);
    EXPECT_EQ(got, longValue.substr(0, 10238));
    EXPECT_EQ(GetPrivateProfileString("s", "k", "", path, 5), "vvvv");
}

TEST_F(ProfileTest, WritesCreateReplaceAndAppendWithCrLf) {
    ASSERT_TRUE(WritePrivateProfileString("yinliang", "daxiao", "80", path));
    EXPECT_EQ(file(), "[yinliang]\r\ndaxiao=80\r\n");
    ASSERT_TRUE(WritePrivateProfileString("shifou", "shouci", "", path));
    EXPECT_EQ(file(), "[yinliang]\r\ndaxiao=80\r\n[shifou]\r\nshouci=\r\n");
    ASSERT_TRUE(WritePrivateProfileString("YINLIANG", "DAXIAO", "55", path));  // existing key, spelling kept
    ASSERT_TRUE(WritePrivateProfileString("yinliang", "jingyin", "fou", path));  // behind the section's last key
    EXPECT_EQ(file(), "[yinliang]\r\ndaxiao=55\r\njingyin=fou\r\n[shifou]\r\nshouci=\r\n");
    EXPECT_EQ(get("yinliang", "daxiao"), "55");
    EXPECT_FALSE(WritePrivateProfileString("", "k", "v", path));
    EXPECT_FALSE(WritePrivateProfileString("s", " ", "v", path));
}

TEST_F(ProfileTest, WriteKeepsHandWrittenLinesAndFirstDuplicate) {
    writeByHand("; note\n[a]\nk = 1\nk=2\n\n[b]\nx=音\n[c]\r\ny=0");
    ASSERT_TRUE(WritePrivateProfileString("a", "K", "9", path));
    ASSERT_TRUE(WritePrivateProfileString("c", "z", "1", path));
    EXPECT_EQ(file(), "; note\n[a]\nk=9\nk=2\n\n[b]\nx=音\n[c]\r\ny=0\r\nz=1\r\n");
    // A line break in a value cannot smuggle in a new key or section.
    ASSERT_TRUE(WritePrivateProfileString("b", "x", "v\r\n[evil]\r\nk=1", path));
    EXPECT_EQ(get("b", "x"), "v");
    EXPECT_EQ(get("evil", "k"), "");
    // Nor can a NUL: the stored value ends where the system's zero-terminated text ends.
    ASSERT_TRUE(WritePrivateProfileString("b", "x", std::string("v\0[evil]", 8), path));
    EXPECT_EQ(get("b", "x"), "v");
    EXPECT_EQ(file().find('\0'), std::string::npos);
}

// A batch leaves the file byte for byte as the same writes one by one do, whatever the
// file held before; a batch with an empty name writes nothing.
// A write that found no file at the name, and meets a FIFO another program made there just
// before its rename, leaves the FIFO as it is and fails: the name no longer holds what the
// write read (nothing), and a FIFO is never replaced.
TEST_F(ProfileTest, AWriteLeavesAFifoMadeAtTheNameWhileItWrote) {
    const std::string target = dir / "qvdat.dll";
    setBeforeRenameForTesting([&](const std::string& at) {
        if (at == target) ::mkfifo(target.c_str(), 0600);
    });
    const bool written = WritePrivateProfileString("a", "b", "c", path);
    setBeforeRenameForTesting(nullptr);
    EXPECT_FALSE(written);
    struct stat st {};
    ASSERT_EQ(::lstat(target.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO was replaced";
}

TEST_F(ProfileTest, BatchWriteEndsAsTheWritesOneByOne) {
    const ProfileEntry batch[] = {
        {"shifou", "shouci", "2016"}, {"minilujian", "1", "a\\b.mp3"}, {"minilujian", "2", "音.mp3"},
        {"SHIFOU", " Shouci ", "2017"}, {"a", "k", "v\r\n[evil]"},   {"minilujian", "1", ""},
    };
    for (const char* before : {"", "; note\n[a]\nk = 1\nk=2\n[minilujian]\r\n3=x", "[b]\r\nx=1"}) {
        SCOPED_TRACE(before);
        writeByHand(before);
        for (const ProfileEntry& e : batch) ASSERT_TRUE(WritePrivateProfileString(e.section, e.key, e.value, path));
        const std::string oneByOne = file();
        writeByHand(before);
        ASSERT_TRUE(WritePrivateProfileStrings(batch, path));
        EXPECT_EQ(file(), oneByOne);
    }
    writeByHand("[a]\r\nk=1\r\n");
    const ProfileEntry badName[] = {{"a", "k", "2"}, {"", "k", "3"}};
    EXPECT_FALSE(WritePrivateProfileStrings(badName, path));
    EXPECT_EQ(file(), "[a]\r\nk=1\r\n");
}

TEST_F(ProfileTest, NamesWithBlanksAtEitherEndAreTheTrimmedNames) {
    ASSERT_TRUE(WritePrivateProfileString(" s", " k", "1", path));
    ASSERT_TRUE(WritePrivateProfileString("s\t", "k ", "2", path));  // the same key, not a second one
    EXPECT_EQ(file(), "[s]\r\nk=2\r\n");
    struct Case {
        const char* section;
        const char* key;
    };
    const Case spellings[] = {{"s", "k"}, {" s", " k"}, {"s ", "\tk\t"}, {" S ", " K"}};
    for (const Case& c : spellings) {
        SCOPED_TRACE(std::string("[") + c.section + "] " + c.key);
        EXPECT_EQ(get(c.section, c.key, "default"), "2");
    }
    EXPECT_EQ(get("s", "k k", "default"), "default");  // inner blanks stay part of the name
}

// Files a user, an older version or another program may have left: duplicated sections and
// keys, blanks, comments, keys before any section, LF and CRLF mixed, no final line break, GBK
// names whose trail bytes look like ASCII letters or "\\", quotes, empty names.
struct AwkwardFile {
    const char* name;
    std::string bytes;
};
const AwkwardFile kAwkwardFiles[] = {
    {"empty", ""},
    {"only blanks", "\r\n\n  \t\r\n"},
    {"keys before any section", "k=0\r\n[s]\r\nk=1\r\n"},
    {"duplicated sections", "[s]\r\na=1\r\n[t]\r\nb=2\r\n[S]\r\na=9\r\nc=3\r\n[s]\r\nd=4\r\n"},
    {"duplicated keys", "[s]\r\nk=1\r\nK = 2\r\n k=3\r\n"},
    {"no final line break", "[s]\r\nk=1\r\n[u]\r\nz=last"},
    {"a lone CR at the end", "[s]\r\nk=v\r"},
    {"LF and CRLF mixed", "[s]\nk=1\r\n\n[t]\r\nk=2\n"},
    {"blanks around names and values", "  [ s ]  \r\n\t k \t=\t v w \t\r\n"},
    {"quotes", "[s]\r\nq=\"x\"\r\nr='y'\r\nh=\"open\r\ne=\"\"\r\n"},
    {"comments and lines without =", "; [s]\r\n[s]\r\n;k=1\r\nplain\r\nk=2\r\n"},
    {"empty names", "[]\r\n=v\r\n[s]\r\n=w\r\n"},
    {"a header without its ]", "[s\r\nk=1\r\n[t] trailing\r\nk=2\r\n"},
    {"GBK names", "[\xD2\xF4\xC1\xBF]\r\n\x81\x41=upper\r\n\x81\x61=lower\r\n\x95\x5C=sep\r\n"},
    {"a header line with =", "[s=1]\r\nk=1\r\n"},
    {"long value", "[s]\r\nk=" + std::string(10238, 'v') + "\xD2\xF4tail\r\n"},
};

// Names a reader asks for, found or not, in other cases and with blanks.
const char* const kAskedSections[] = {"s", "S", " s ", "t", "u", "", "[s", "s=1", "\xD2\xF4\xC1\xBF", "missing"};
const char* const kAskedKeys[] = {"k", "K", " k", "a", "b", "c", "d", "z", "q", "r", "h", "e", "", "plain", ";k",
                                  "\x81\x41", "\x81\x61", "\x95\x5C", "\x95\x7C", "missing"};

// The index made once, and the one pass for several keys, answer every question as a scan of
// the file for each answers it, cuts included.
TEST(ProfileIndex, ReadsAsTheScanOfTheWholeFile) {
    std::vector<ProfileEntry> asked;
    for (const char* section : kAskedSections)
        for (const char* key : kAskedKeys) asked.push_back({section, key, ""});
    for (const AwkwardFile& file : kAwkwardFiles) {
        SCOPED_TRACE(file.name);
        const ProfileIndex index(file.bytes);
        for (const std::size_t buffer : {kProfileBufferSize, std::size_t{3}, std::size_t{1}, std::size_t{0}}) {
            const std::vector<std::optional<std::string>> inOnePass = profileValues(file.bytes, asked, buffer);
            ASSERT_EQ(inOnePass.size(), asked.size());
            for (std::size_t i = 0; i < asked.size(); ++i) {
                const auto [section, key, unused] = asked[i];
                const std::optional<std::string> scanned = profileValue(file.bytes, section, key, buffer);
                EXPECT_EQ(index.value(section, key, buffer), scanned) << "[" << section << "] " << key << " in " << buffer << " bytes";
                EXPECT_EQ(inOnePass[i], scanned) << "[" << section << "] " << key << " in " << buffer << " bytes, in one pass";
            }
        }
    }
}

// A grown file: thousands of keys in the index's table, the same names in several sections,
// keys set twice in other cases, a section that comes again later. Every key, and names that
// are not there, answer as the scan of the file answers.
TEST(ProfileIndex, AGrownFileReadsAsTheScan) {
    std::string bytes;
    std::vector<std::string> sections, keys;
    for (int section = 0; section < 4; ++section) {
        sections.push_back("s" + std::to_string(section));
        bytes += "[" + sections.back() + "]\r\n";
        for (int key = 0; key < 1500; ++key) {
            bytes += "key" + std::to_string(key) + "=" + std::to_string(section * 10000 + key) + "\r\n";
            if (key % 7 == 0) bytes += "KEY" + std::to_string(key) + "=again\r\n";  // the first stays
        }
    }
    bytes += "[S1]\r\nkey1=later\r\nnew=later\r\n";  // the first section of a name stays
    for (int key = 0; key < 1600; key += 15) keys.push_back("key" + std::to_string(key));
    keys.push_back("key1");
    keys.push_back("new");
    sections.push_back("missing");
    const ProfileIndex index(bytes);
    int found = 0;
    for (const std::string& section : sections) {
        for (const std::string& key : keys) {
            const std::optional<std::string> scanned = profileValue(bytes, section, key);
            found += scanned.has_value();
            ASSERT_EQ(index.value(section, key), scanned) << "[" << section << "] " << key;
        }
    }
    EXPECT_EQ(found, 4 * 101) << "the file's keys were not all asked";
}

// The one-pass write leaves every file as the writes one by one leave it, names that would
// not read back as themselves included.
TEST(ProfileIndex, OnePassWriteEndsAsEachEntryByItself) {
    const struct {
        const char* name;
        std::vector<ProfileEntry> entries;
    } batches[] = {
        {"one key that is there", {{"s", "k", "9"}}},
        {"keys of a later duplicate section", {{"S", "c", "5"}, {"s", "d", "6"}}},
        {"new keys and sections, set again", {{"new", "a", "1"}, {"s", "x", "2"}, {"NEW", "b", "3"}, {"s", "X", "4"},
                                              {"other", "k", "5"}, {"new", "A", "6"}}},
        {"a key that is there, set twice", {{"s", "k", "1"}, {" S ", " K ", "2"}}},
        {"values that would add lines", {{"s", "k", "v\r\n[evil]\r\nk=1"}, {"s", "n", std::string_view("a\0b", 3)}}},
        {"GBK names", {{"\xD2\xF4\xC1\xBF", "\x81\x61", "L"}, {"\xD2\xF4\xC1\xBF", "\x95\x7C", "n"}}},
        {"empty values", {{"t", "b", ""}, {"u", "y", ""}}},
        {"a key that reads back as another", {{"s", "a=b", "1"}, {"s", "a", "2"}}},
        {"a key that reads back as a section", {{"s", "[x", "1"}, {"x", "k", "2"}, {"s", "m", "3"}}},
        {"a key that reads back as a comment", {{"s", ";c", "1"}, {"s", ";c", "2"}, {"s", "m", "3"}}},
        {"a section that reads back as another", {{"a]b", "k", "1"}, {"a", "k", "2"}}},
        {"no entries", {}},
    };
    for (const AwkwardFile& file : kAwkwardFiles) {
        for (const auto& batch : batches) {
            SCOPED_TRACE(std::string(file.name) + ", " + batch.name);
            EXPECT_EQ(profileBytesAfter(file.bytes, batch.entries), profileBytesAfterEachEntry(file.bytes, batch.entries));
        }
    }
}

TEST(ProfileNames, FoldAsciiOnlyOutsideDoubleByteCharacters) {
    EXPECT_TRUE(profileNamesEqual("ShengYin", "shengyin"));
    EXPECT_TRUE(profileNamesEqual("待补字体0", "待补字体0"));
    // 0x81 0x41 and 0x81 0x61 are two different GBK characters, not one letter in two cases.
    EXPECT_FALSE(profileNamesEqual("\x81\x41", "\x81\x61"));
    EXPECT_FALSE(profileNamesEqual("ab", "abc"));
}

}  // namespace
}  // namespace platform
