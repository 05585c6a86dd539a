/*
 * Checks an INI document, which keeps sections of key and value text in order, from parsing
 * through queries and edits to files. parse splits the bytes into lines at CR LF and toText writes
 * the kept entries back, so comparing that text checks content and order at once. Values are held
 * with their line breaks escaped: getValue undoes the escape, while findKey and the entry list
 * show the escaped form. The destructor writes a loaded file back only if the document has unsaved
 * changes, so the file tests close a block around the document before they read the file.
 */
#include "ui/core/IniDocument.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "platform/kernel/files.h"
#include "platform/kernel/temp_folder.h"
#include "platform/win/win.h"
#include "ui/support/UiDesktop.h"

namespace sonivex {
namespace {

using namespace std::string_literals;

constexpr std::int32_t kMaxInt = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMinInt = std::numeric_limits<std::int32_t>::min();

// The result of parse is dropped on purpose: data that leaves no entry still gives a text to
// compare, namely the empty one.
std::string parsedText(std::string_view data) {
    IniDocument doc;
    doc.parse(data);
    return doc.toText();
}

// Each row: the data parsed and the document written back, which shows every section,
// key and value that was kept and in which order.
TEST(IniDocument, ParsesLinesAsTheFormatSays) {
    struct Row {
        const char* name;
        // A std::string, since one row holds a NUL byte that would cut a C string short.
        std::string data;
        std::string text;
    };
    // Names and keys lose the spaces around them, values keep theirs, so "key = value" stores "
    // value". A header loses its last character whatever it is: "[Name" gives Nam. The bytes are
    // read as GBK characters: 0xB0 0x5D is one character although 0x5D alone is "]", so both bytes
    // are dropped and 名 remains. In 0xB0 0xA1 0xA1 the first two bytes form a character; trimming
    // byte by byte would mistake the last two for a full-width space.
    const Row rows[] = {
        {"a later key wins, the key is trimmed", "[A]\r\nx = 1\r\nx=2", "[A]\r\nx=2\r\n"},
        {"spaces after = stay in the value", "[A]\r\nkey = value", "[A]\r\nkey= value\r\n"},
        {"a header with spaces around it", "  [Name]  \r\na=1", "[Name]\r\na=1\r\n"},
        {"a header without its bracket loses its last character", "[Name\r\na=1", "[Nam]\r\na=1\r\n"},
        {"split at the first =", "[A]\r\na=b=c", "[A]\r\na=b=c\r\n"},
        {"comments without = are skipped", "[A]\r\n;comment\r\n; a=b", "[A]\r\n; a=b\r\n"},
        {"lines before the first header and empty keys drop", "x=1\r\n[A]\r\n=v\r\n  =w\r\ny=2",
         "[A]\r\ny=2\r\n"},
        {"a header alone leaves no section", "[Empty]\r\n[B]\r\nk=v", "[B]\r\nk=v\r\n"},
        {"a repeated header continues its section", "[A]\r\na=1\r\n[B]\r\nb=2\r\n[A]\r\nc=3",
         "[A]\r\na=1\r\nc=3\r\n[B]\r\nb=2\r\n"},
        {"full-width spaces are trimmed", "　[全角]　\r\n　键　=值　", "[全角]\r\n键=值\r\n"},
        {"tabs are not trimmed", "[A]\r\n\tk\t=v\t", "[A]\r\n\tk\t=v\t\r\n"},
        {"a lone LF stays inside its line", "[A]\r\na=1\nb=2\r\nc=3\r", "[A]\r\na=1\nb=2\r\nc=3\r\r\n"},
        {"a bracket as a trail byte is part of the name", "[名\xB0\x5D\r\nk=v", "[名]\r\nk=v\r\n"},
        {"a lone lead byte before a blank is no full-width space", "[A]\r\nk=\xB0\xA1\xA1",
         "[A]\r\nk=\xB0\xA1\xA1\r\n"},
        {"bytes that are not GBK are kept", "[\x80\xFF]\r\n\x81=v\x80\r\nn=a\0b"s,
         "[\x80\xFF]\r\n\x81=v\x80\r\nn=a\0b\r\n"s},
        {"a header of one character names nothing", "[\r\nk=v\r\n[]\r\nj=w", ""},
    };
    for (const Row& r : rows) EXPECT_EQ(parsedText(r.data), r.text) << r.name;
}

// A name that ends in a stray lead byte must not take the closing "]" as its trail byte:
// the section would read back under another name, merged with the one of that name.
TEST(IniDocument, ASectionNameEndingInALeadByteReadsBackAsItself) {
    IniDocument doc;
    for (const std::string name : {"名", "名\xB0", "\xB0", "a\x81"}) doc.setValue(name, "k", "v " + name);
    IniDocument back;
    ASSERT_EQ(back.parse(doc.toText()), 1);
    std::vector<std::string> names;
    // Four sections prove that no two of the names were merged on reading.
    EXPECT_EQ(back.sectionNames(&names), 4);
    EXPECT_EQ(names, (std::vector<std::string>{"名", "名\xB0", "\xB0", "a\x81"}));
    for (const std::string& name : names) EXPECT_EQ(back.getValue(name, "k"), "v " + name);
    EXPECT_EQ(back.toText(), doc.toText());
}

// Empty data is refused and changes nothing. Other data replaces the whole content, even when none
// of it can be kept, as with the five spaces at the end.
TEST(IniDocument, ParseResultAndWhatItReplaces) {
    IniDocument doc;
    ASSERT_EQ(doc.parse("[A]\r\nk=v"), 1);
    EXPECT_EQ(doc.parse(""), 0);  // empty data: the old content stays
    EXPECT_EQ(doc.getValue("A", "k"), "v");
    EXPECT_EQ(doc.loadFromData("[B]\r\nj=w"), 1);
    EXPECT_EQ(doc.findSection("A"), 0);
    EXPECT_EQ(doc.parse("     "), 1);  // one line of spaces: read, and nothing in it
    EXPECT_EQ(doc.hasSections(), 0);
}

// Only the pair CR LF ends a line in the file, so only the pair is turned into a token; a single
// CR or LF is written as it stands.
TEST(IniDocument, LineBreaksInValuesRoundTrip) {
    IniDocument doc;
    ASSERT_EQ(doc.setValue("S", "two", "line 1\r\nline 2"), 1);
    // A value that already contains the token is written unchanged and reads back with a real line
    // break in its place. The round trip therefore holds for the text but not for this value.
    ASSERT_EQ(doc.setValue("S", "token", "a{\\r\\n}b"), 1);
    ASSERT_EQ(doc.setValue("S", "lone", "cr\rlf\n"), 1);
    const std::string text = doc.toText();
    EXPECT_EQ(text, "[S]\r\ntwo=line 1{\\r\\n}line 2\r\ntoken=a{\\r\\n}b\r\nlone=cr\rlf\n\r\n");

    IniDocument back;
    ASSERT_EQ(back.parse(text), 1);
    EXPECT_EQ(back.getValue("S", "two"), "line 1\r\nline 2");
    EXPECT_EQ(back.getValue("S", "token"), "a\r\nb");  // the token itself reads as a line break
    EXPECT_EQ(back.getValue("S", "lone"), "cr\rlf\n");
    EXPECT_EQ(back.toText(), text);
}

TEST(IniDocument, EscapeAndUnescapeWalkWholeCharacters) {
    struct Row {
        const char* name;
        std::string plain;
        std::string escaped;
    };
    const Row rows[] = {
        {"nothing to do", "音量", "音量"},
        {"every pair", "\r\n\r\nx\r\n", "{\\r\\n}{\\r\\n}x{\\r\\n}"},
        {"lone CR and LF stay", "\n\r", "\n\r"},
    };
    // Rows are checked in both directions, so they hold only pairs that convert back without loss.
    for (const Row& r : rows) {
        EXPECT_EQ(IniDocument::escapeLineBreaks(r.plain), r.escaped) << r.name;
        EXPECT_EQ(IniDocument::unescapeLineBreaks(r.escaped), r.plain) << r.name;
    }
    // 0x81 0x7B is one character: the "{" in it starts no token.
    EXPECT_EQ(IniDocument::unescapeLineBreaks("\x81\x7B\\r\\n"), "\x81\x7B\\r\\n");
    // Without its closing brace the token is incomplete and stays plain text.
    EXPECT_EQ(IniDocument::unescapeLineBreaks("{\\r\\n"), "{\\r\\n");
    // A lead byte before a line break keeps both: the token after it is no trail byte.
    for (const std::string plain : {"\x81\r\n", "a\xB0\r\n\xB0\r\nb"}) {
        EXPECT_EQ(IniDocument::unescapeLineBreaks(IniDocument::escapeLineBreaks(plain)), plain);
    }
}

TEST(IniDocument, NumbersAreTruncatedTowardZero) {
    // Reading stops at the first character that cannot continue a number: 3.5kg gives 3 and 0x10
    // gives 0. Results outside the 32-bit range become the nearest limit. A 1 with 400 zeros and
    // e-10 is 10^390, still beyond a double, so it gives the maximum, as does 0.001e400 with
    // 10^397. A number made of zeros stays 0 however large its exponent.
    const std::pair<std::string, std::int32_t> rows[] = {
        {"12.9", 12},        {"-3.7", -3},          {"42", 42},       {"+7", 7},     {" \t5", 5},
        {"1e3", 1000},       {"3.5kg", 3},          {".9", 0},        {"-0.5", 0},   {"abc", 0},
        {"", 0},             {"0x10", 0},           {"inf", 0},       {"-", 0},      {".", 0},
        {"99999999999", kMaxInt}, {"-1e400", kMinInt}, {"1e-400", 0}, {"2147483647", kMaxInt},
        // Past the range of a double the value's own size decides, not the exponent's sign.
        {"1" + std::string(400, '0') + "e-10", kMaxInt}, {"-1" + std::string(400, '0') + "e-10", kMinInt},
        {"0." + std::string(400, '0') + "1e+10", 0},     {"0.001e400", kMaxInt},
        {"000" + std::string(400, '0') + "e999999999999999999999", 0},
    };
    for (const auto& [text, number] : rows) EXPECT_EQ(truncatedNumber(text), number) << '"' << text << '"';

    IniDocument doc;
    doc.parse("[N]\r\n7=12.9\r\nneg=-3.7\r\n真=1");
    // A lookup also converts the key and keeps the result for lastKeyNumber: 7 gives 7, neg is no
    // number and gives 0, and 15.8 gives 15 although there is no such key.
    EXPECT_EQ(doc.getNumber("N", "7"), 12);
    EXPECT_EQ(doc.lastKeyNumber(), 7);
    EXPECT_EQ(doc.getNumber("N", "neg"), -3);
    EXPECT_EQ(doc.lastKeyNumber(), 0);
    EXPECT_EQ(doc.getNumber("N", "15.8", 99), 99);  // missing: the default, key still converted
    EXPECT_EQ(doc.lastKeyNumber(), 15);
    EXPECT_EQ(doc.getNumber("", "7", -1), -1);
    // The 5 has to disappear, because keyNumbers replaces the list. It gives one number per key in
    // document order, with 0 for the two keys that are not numeric.
    std::vector<std::int32_t> keys{5};
    EXPECT_EQ(doc.keyNumbers("N", keys), 3);
    EXPECT_EQ(keys, (std::vector<std::int32_t>{7, 0, 0}));
}

TEST(IniDocument, OnlyTrueAndOneAreTrue) {
    IniDocument doc;
    // The comparison is exact, so a trailing space already makes 1 false. A value that is present
    // but not true gives 0, even an empty one. The default of 7 is returned just for a missing key
    // or section, and comes back unchanged rather than as 1.
    const std::pair<std::string, std::int32_t> rows[] = {
        {"1", 1}, {"真", 1}, {"true", 0}, {"yes", 0}, {"2", 0}, {"", 0}, {"1 ", 0}, {"假", 0},
    };
    for (const auto& [value, expected] : rows) {
        doc.setValue("B", "k", value);
        EXPECT_EQ(doc.getBool("B", "k", 7), expected) << value;
    }
    EXPECT_EQ(doc.getBool("B", "missing", 7), 7);
    EXPECT_EQ(doc.getBool("", "k", 7), 7);
    EXPECT_EQ(doc.getBool("b", "k", 7), 7);  // names compare case-sensitively
}

TEST(IniDocument, SettersRefuseEmptyNames) {
    IniDocument doc;
    testutil::TempFolder folder;
    EXPECT_EQ(doc.setValue("", "k", "v"), 0);
    EXPECT_EQ(doc.setValue("S", "", "v"), 0);
    // The names are checked before the bytes are written, so the refused call leaves no file
    // behind.
    EXPECT_EQ(doc.setFileValue("S", "", "bytes", folder / "never-written"), 0);
    EXPECT_EQ(doc.hasSections(), 0);
    EXPECT_FALSE(platform::pathExists(folder / "never-written"));
    EXPECT_EQ(doc.getValue("", "k", "fallback"), "fallback");
    EXPECT_EQ(doc.deleteEntry(""), 0);
}

TEST(IniDocument, QueriesOverSectionsAndKeys) {
    IniDocument doc;
    doc.parse("[A]\r\nx=1\r\ny=two{\\r\\n}lines\r\nz=1\r\n[B]\r\nq=9");

    // sectionCount answers three questions: without arguments the number of sections, with a name
    // 1 or 0 for present or absent, and with a list the number of entries copied into it.
    EXPECT_EQ(doc.sectionCount(), 2);
    EXPECT_EQ(doc.sectionCount("A"), 1);
    EXPECT_EQ(doc.sectionCount("C"), 0);
    // Filled beforehand to show that old entries are replaced, and that asking for an unknown
    // section empties the list.
    std::vector<IniEntry> entries{{"old", "entry"}};
    EXPECT_EQ(doc.sectionCount("A", &entries), 3);
    EXPECT_EQ(entries[1], (IniEntry{"y", "two{\\r\\n}lines"}));  // values stay escaped
    EXPECT_EQ(doc.sectionCount("C", &entries), 0);
    EXPECT_TRUE(entries.empty());

    // An empty section name is refused before the list is touched, whereas an unknown name clears
    // it.
    std::vector<std::string> names{"kept"};
    EXPECT_EQ(doc.keyNames("", names), 0);
    EXPECT_EQ(names, std::vector<std::string>{"kept"});
    EXPECT_EQ(doc.keyNames("A", names), 3);
    EXPECT_EQ(names, (std::vector<std::string>{"x", "y", "z"}));
    EXPECT_EQ(doc.keyNames("C", names), 0);
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(doc.sectionNames(&names), 2);
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B"}));

    EXPECT_EQ(doc.findKey("A", "1"), "x");  // the first entry with the value
    EXPECT_EQ(doc.findKey("A", "two{\\r\\n}lines"), "y");
    // The search compares with the stored, escaped value, so a real line break matches nothing. An
    // empty string means not found.
    EXPECT_EQ(doc.findKey("A", "two\r\nlines"), "");
    EXPECT_EQ(doc.findKey("B", "1"), "");  // only the named section is searched
    EXPECT_EQ(doc.getValue("B", "x", "none"), "none");
}

TEST(IniDocument, DeletingAndClearing) {
    IniDocument doc;
    doc.parse("[A]\r\nx=1\r\ny=2\r\n[B]\r\nq=9");
    const std::string before = doc.toText();
    // Deleting something that is not there still answers 1 and changes nothing; an empty section
    // name is what gives 0.
    EXPECT_EQ(doc.deleteEntry("C"), 1);
    EXPECT_EQ(doc.deleteEntry("A", "missing"), 1);
    EXPECT_EQ(doc.deleteEntry("C", "x"), 1);
    EXPECT_EQ(doc.toText(), before);

    EXPECT_EQ(doc.deleteEntry("A", "x"), 1);
    EXPECT_EQ(doc.toText(), "[A]\r\ny=2\r\n[B]\r\nq=9\r\n");
    EXPECT_EQ(doc.deleteEntry("A"), 1);
    EXPECT_EQ(doc.toText(), "[B]\r\nq=9\r\n");
    doc.clear();
    EXPECT_EQ(doc.hasSections(), 0);
    EXPECT_EQ(doc.toText(), "");
}

TEST(IniDocument, CopyIsDeep) {
    IniDocument doc;
    doc.setValue("A", "k", "v");
    // There is no key 12, but the lookup leaves 12 as the last key number, which the copy has to
    // take over.
    doc.getNumber("A", "12");
    auto twin = doc.copy();
    twin->setValue("A", "k", "changed");
    twin->setValue("B", "j", "new");
    EXPECT_EQ(doc.toText(), "[A]\r\nk=v\r\n");
    EXPECT_EQ(twin->getValue("A", "k"), "changed");
    EXPECT_EQ(twin->lastKeyNumber(), 12);
}

class IniDocumentFiles : public ::testing::Test {
protected:
    // A file that cannot be read gives a text of its own, so it is not mistaken for an empty one.
    std::string read(const std::string& path) { return platform::readWholeFile(path).value_or("<missing>"); }
    testutil::TempFolder folder_;
};

TEST_F(IniDocumentFiles, AnUnchangedDocumentLeavesItsFileAlone) {
    const std::string path = folder_ / "page.ini";
    // Writing this document back would lose the comment, the first x and the empty section, so
    // equal bytes at the end prove that nothing was written.
    const std::string original = "; bindings\r\n[A]\r\nx=1\r\nx=2\r\n[Empty]\r\n";
    ASSERT_TRUE(platform::writeWholeFile(path, original));
    {
        IniDocument doc;
        EXPECT_EQ(doc.load(path), 1);
        EXPECT_EQ(doc.filePath(), path);
        EXPECT_EQ(doc.getValue("A", "x"), "2");
        doc.setValue("A", "x", "2");  // the same value: no change
    }
    EXPECT_EQ(read(path), original);
}

TEST_F(IniDocumentFiles, AChangedDocumentIsWrittenBackWhenDestroyed) {
    const std::string path = folder_ / "page.ini";
    ASSERT_TRUE(platform::writeWholeFile(path, "[A]\r\nx=1\r\n"));
    {
        IniDocument doc;
        ASSERT_EQ(doc.load(path), 1);
        // This marks the document as changed; the write itself comes from the destructor at the
        // end of the block.
        doc.setValue("A", "y", "two\r\nlines");
    }
    EXPECT_EQ(read(path), "[A]\r\nx=1\r\ny=two{\\r\\n}lines\r\n");

    // Saved, then left unchanged: destruction writes nothing more.
    {
        IniDocument doc;
        ASSERT_EQ(doc.load(path), 1);
        doc.deleteEntry("A", "x");
        // save clears the mark for unsaved changes. The file is then altered from outside, and the
        // destructor would overwrite that text if the mark were still set.
        ASSERT_EQ(doc.save(), 1);
        ASSERT_TRUE(platform::writeWholeFile(path, "[A]\r\nedited=elsewhere\r\n"));
    }
    EXPECT_EQ(read(path), "[A]\r\nedited=elsewhere\r\n");
}

TEST_F(IniDocumentFiles, AMissingFileIsNeverCreated) {
    const std::string path = folder_ / "missing.ini";
    {
        IniDocument doc;
        doc.parse("[Old]\r\nk=v");
        // A failed load takes over the path but keeps the content. The document then has both a
        // path and a change, yet its destructor creates no file, because load found none there.
        EXPECT_EQ(doc.load(path), 0);
        EXPECT_EQ(doc.filePath(), path);
        EXPECT_EQ(doc.getValue("Old", "k"), "v");  // the content stays
        doc.setValue("Old", "k", "changed");
    }
    EXPECT_FALSE(platform::pathExists(path));
    {
        // Changed but without a path, so its destructor has nowhere to write.
        IniDocument never;
        never.setValue("A", "k", "v");
    }
    IniDocument noPath;
    EXPECT_EQ(noPath.load(), 0);
    EXPECT_EQ(noPath.filePath(), "");
    EXPECT_EQ(noPath.load(folder_.path()), 0);  // a folder is no file
}

TEST_F(IniDocumentFiles, SavingWritesTheText) {
    IniDocument doc;
    EXPECT_EQ(doc.save(), 0);  // no path
    const std::string empty = folder_ / "empty.ini";
    // A document without sections is saved too, as a file of no bytes.
    ASSERT_EQ(doc.save(empty), 1);
    EXPECT_EQ(read(empty), "");
    doc.setValue("A", "k", "v");
    // save does not create folders on the way, so it answers 0 here.
    EXPECT_EQ(doc.save(folder_ / "no-such-folder/x.ini"), 0);
    const std::string path = folder_ / "a.ini";
    ASSERT_EQ(doc.save(path), 1);
    EXPECT_EQ(read(path), "[A]\r\nk=v\r\n");
}

TEST_F(IniDocumentFiles, FileValuesStoreAPathAndReadItsBytes) {
    IniDocument doc;
    const std::string path = folder_ / "data.bin";
    // The s suffix keeps the NUL and the byte after it; a plain literal would end at the NUL.
    const std::string bytes = "\x89PNG\0\xFF"s;
    // The bytes go to the file, and the document keeps only the path as the key's value.
    // getFileValue follows that path, so it returns what the file holds at the time of the call.
    ASSERT_EQ(doc.setFileValue("F", "7", bytes, path), 1);
    EXPECT_EQ(doc.getValue("F", "7"), path);
    EXPECT_EQ(doc.getFileValue("F", "7", "default"), bytes);
    EXPECT_EQ(doc.lastKeyNumber(), 7);

    // A write that fails reports it and leaves the stored path as it was.
    EXPECT_EQ(doc.setFileValue("F", "7", "other", folder_ / "no-such-folder/x.bin"), 0);
    EXPECT_EQ(doc.getValue("F", "7"), path);

    // The key exists but its file does not, which gives the default just as a missing key does.
    doc.setValue("F", "gone", folder_ / "missing.bin");
    EXPECT_EQ(doc.getFileValue("F", "gone", "default"), "default");
    EXPECT_EQ(doc.getFileValue("F", "nokey", "default"), "default");
}

TEST_F(IniDocumentFiles, LargeAndBrokenFilesLoseNothing) {
    // 4 << 20 is 4,194,304, so this single value takes 4 MiB.
    const std::string huge(4 << 20, 'v');
    // The text before the first header, the line without = and the lone bracket are passed over,
    // and the section after them must still be read, with its odd bytes intact.
    const std::string data =
        "junk before\r\n[A]\r\nbig=" + huge + "\r\nbroken line\r\n[\r\n[B\xFF\x80]\r\nk=\x80\x81\r\n";
    const std::string path = folder_ / "big.ini";
    ASSERT_TRUE(platform::writeWholeFile(path, data));
    IniDocument doc;
    ASSERT_EQ(doc.load(path), 1);
    EXPECT_EQ(doc.getValue("A", "big"), huge);
    EXPECT_EQ(doc.getValue("B\xFF\x80", "k"), "\x80\x81");
    const std::string copyPath = folder_ / "copy.ini";
    ASSERT_EQ(doc.save(copyPath), 1);
    IniDocument again;
    ASSERT_EQ(again.load(copyPath), 1);
    EXPECT_EQ(again.toText(), doc.toText());
    EXPECT_EQ(read(path), data);  // loading and reading never touch the file
}

class IniDocumentOnTheDesktop : public testing::UiDesktop {};

TEST_F(IniDocumentOnTheDesktop, ParsingLeavesWindowMessagesQueued) {
    const platform::Hwnd w = plainWindow({0, 0, 50, 50});
    // Parsing must not run the message loop. If it did, this message would be dispatched during
    // parse and PeekMessage would find nothing afterwards.
    ASSERT_TRUE(platform::PostMessage(w, platform::WM_USER + 7, 1, 2));
    IniDocument doc;
    ASSERT_EQ(doc.parse("[A]\r\na=1\r\nb=2\r\nc=3"), 1);
    platform::MSG m;
    ASSERT_TRUE(platform::PeekMessage(&m, w, platform::WM_USER + 7, platform::WM_USER + 7, platform::PM_REMOVE));
    EXPECT_EQ(m.wParam, 1);
}

}  // namespace
}  // namespace sonivex
