#include "platform/kernel/profile.h"

#include "platform/kernel/files.h"

#include <gtest/gtest.h>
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

TEST(ProfileNames, FoldAsciiOnlyOutsideDoubleByteCharacters) {
    EXPECT_TRUE(profileNamesEqual("ShengYin", "shengyin"));
    EXPECT_TRUE(profileNamesEqual("待补字体0", "待补字体0"));
    // 0x81 0x41 and 0x81 0x61 are two different GBK characters, not one letter in two cases.
    EXPECT_FALSE(profileNamesEqual("\x81\x41", "\x81\x61"));
    EXPECT_FALSE(profileNamesEqual("ab", "abc"));
}

}  // namespace
}  // namespace platform
