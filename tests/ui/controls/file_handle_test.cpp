/*
 * Checks an in-memory byte file, both through FileHandle and directly as a MemoryFile. A table
 * runs one operation per row on a freshly opened handle and compares its result, the bytes left
 * behind and the length. Further tests follow state across calls: reuse after clear(), copies that
 * share one file, and handles with no file open. The last test works on the position that reads
 * and writes of a MemoryFile start from and move.
 */
#include "ui/controls/FileHandle.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace sonivex {
namespace {

using namespace std::string_literals;

// Turns a success flag into text so that edits and reads fit the same result column of the table.
std::string flag(bool ok) { return ok ? "ok" : "refused"; }

// An empty start skips append() altogether, so these tests assume nothing about what appending no
// bytes returns.
FileHandle openedWith(const std::string& bytes) {
    FileHandle h;
    h.open();
    EXPECT_TRUE(bytes.empty() || h.append(bytes));
    return h;
}

struct Case {
    const char* name;
    std::string initial;
    // Receives the handle by reference, so what it does to the buffer is still there for the
    // checks that follow.
    std::function<std::string(FileHandle&)> act;
    std::string result;
    std::string after;
};

TEST(FileHandle, OperationsOnABuffer) {
    // Offsets count from 0 and reads are cut at the end: on "abcdefgh", read(5, 2) gives bytes 5
    // and 6, "fg", and read(6, 10) gives "gh". An insert may stand at 0 up to the length, so 3 is
    // accepted for "abc" and 4 refused. The NUL rows need the s suffix, as a plain literal would
    // stop at "a".
    const Case cases[] = {
        {"whole read of an empty buffer", "", [](FileHandle& h) { return h.read(); }, "", ""},
        {"whole read keeps NUL bytes", "a\0b"s, [](FileHandle& h) { return h.read(); }, "a\0b"s, "a\0b"s},
        {"offset only reads the count passed, 0", "abcdefgh", [](FileHandle& h) { return h.read(5); }, "",
         "abcdefgh"},
        {"offset counts from the start", "abcdefgh", [](FileHandle& h) { return h.read(5, 2); }, "fg", "abcdefgh"},
        {"count only reads from the start", "abcdefgh", [](FileHandle& h) { return h.read({}, 3); }, "abc",
         "abcdefgh"},
        {"negative offset reads from the start", "abcdefgh", [](FileHandle& h) { return h.read(-4, 3); }, "abc",
         "abcdefgh"},
        {"read stops at the end", "abcdefgh", [](FileHandle& h) { return h.read(6, 10); }, "gh", "abcdefgh"},
        {"read past the end gives nothing", "abcdefgh", [](FileHandle& h) { return h.read(20, 2); }, "",
         "abcdefgh"},
        {"negative count reads nothing", "abcdefgh", [](FileHandle& h) { return h.read(2, -1); }, "", "abcdefgh"},
        {"replace a longer buffer", "0123456789", [](FileHandle& h) { return flag(h.replaceContents("xyz")); },
         "ok", "xyz"},
        {"replace with nothing", "0123456789", [](FileHandle& h) { return flag(h.replaceContents("")); }, "ok",
         ""},
        {"clear", "abc", [](FileHandle& h) { h.clear(); return std::to_string(h.length()); }, "0", ""},
        {"append", "abc", [](FileHandle& h) { return flag(h.append("de")); }, "ok", "abcde"},
        {"append after a read from the middle", "abc",
         [](FileHandle& h) { h.read(1, 1); return flag(h.append("d")); }, "ok", "abcd"},
        {"insert at 0 goes before all", "abc", [](FileHandle& h) { return flag(h.insertAt(0, "xy")); }, "ok",
         "xyabc"},
        {"insert at the end", "abc", [](FileHandle& h) { return flag(h.insertAt(3, "!")); }, "ok", "abc!"},
        {"insert past the end", "abc", [](FileHandle& h) { return flag(h.insertAt(4, "!")); }, "refused", "abc"},
        {"insert before the start", "abc", [](FileHandle& h) { return flag(h.insertAt(-1, "!")); }, "refused",
         "abc"},
        {"delete the middle byte", "abc", [](FileHandle& h) { return flag(h.deleteRange(1, 1)); }, "ok", "ac"},
        {"delete past the end stops there", "abc", [](FileHandle& h) { return flag(h.deleteRange(1, 100)); },
         "ok", "a"},
        {"delete nothing", "abc", [](FileHandle& h) { return flag(h.deleteRange(0, 0)); }, "ok", "abc"},
        {"delete a negative count", "abc", [](FileHandle& h) { return flag(h.deleteRange(0, -2)); }, "refused",
         "abc"},
        {"delete from past the end", "abc", [](FileHandle& h) { return flag(h.deleteRange(5, 1)); }, "refused",
         "abc"},
        {"delete from before the start", "abc", [](FileHandle& h) { return flag(h.deleteRange(-1, 1)); },
         "refused", "abc"},
    };
    for (const Case& c : cases) {
        FileHandle h = openedWith(c.initial);
        // The action must run first, since the two checks below look at the buffer it leaves.
        EXPECT_EQ(c.act(h), c.result) << c.name;
        EXPECT_EQ(h.read(), c.after) << c.name;
        // The expected length comes from the string's size, so an embedded NUL counts: "a\0b"s is
        // 3 bytes.
        EXPECT_EQ(h.length(), static_cast<std::int32_t>(c.after.size())) << c.name;
    }
}

// clear() empties the file without closing it, so the next append starts again at byte 0.
TEST(FileHandle, StaysUsableAfterClearing) {
    FileHandle h = openedWith("joined paragraphs");
    EXPECT_EQ(h.read(), "joined paragraphs");
    h.clear();
    EXPECT_EQ(h.length(), 0);
    EXPECT_TRUE(h.append("next"));
    EXPECT_TRUE(h.append(" piece"));
    EXPECT_EQ(h.read(), "next piece");
}

// copy() duplicates the handle and not the bytes: a "d" appended through the twin is read back
// through the original.
TEST(FileHandle, ACopySharesTheOpenFile) {
    FileHandle h = openedWith("abc");
    FileHandle twin = h.copy();
    EXPECT_EQ(twin.fileNumber(), h.fileNumber());
    EXPECT_TRUE(twin.append("d"));
    EXPECT_EQ(h.read(), "abcd");

    // Reopening gives the handle a new, empty file; the copy keeps the old one.
    const std::int32_t old = h.fileNumber();
    EXPECT_NE(h.open(), old);
    EXPECT_EQ(h.length(), 0);
    EXPECT_EQ(twin.read(), "abcd");
    EXPECT_EQ(twin.fileNumber(), old);
}

// File number 0 stands for "no file open". Such a handle reads as empty and refuses edits, however
// it came to that state.
TEST(FileHandle, ClosedAndNeverOpenedHandlesRefuseEverything) {
    FileHandle never;
    FileHandle closed = openedWith("abc");
    FileHandle twin = closed.copy();
    twin.close();  // closes the file the original shares
    for (FileHandle* h : {&never, &closed, &twin}) {
        EXPECT_EQ(h->fileNumber(), 0);
        EXPECT_EQ(h->length(), 0);
        EXPECT_EQ(h->read(), "");
        EXPECT_EQ(h->read(1, 2), "");
        EXPECT_FALSE(h->append("x"));
        EXPECT_FALSE(h->replaceContents("x"));
        EXPECT_FALSE(h->insertAt(0, "x"));
        EXPECT_FALSE(h->deleteRange(0, 1));
        // Clearing and closing must also be harmless with nothing open; for the twin this is a
        // second close.
        h->clear();
        h->close();
        EXPECT_EQ(h->length(), 0);
    }
}

TEST(MemoryFile, WritesOverFromThePositionAndGrowsAtTheEnd) {
    MemoryFile f;
    EXPECT_GT(f.number(), 0);
    ASSERT_TRUE(f.write("abcdef"));
    // From position 4, XYZ replaces "ef" and adds one byte: the length goes from 6 to 7 and the
    // position ends at 4 + 3 = 7.
    f.seekTo(4);
    ASSERT_TRUE(f.write("XYZ"));
    EXPECT_EQ(f.position(), 7);
    f.seekStart();
    EXPECT_EQ(f.read(100), "abcdXYZ");
    EXPECT_EQ(f.position(), 7);
    f.seekTo(8);  // past the end: kept, but nothing happens there
    // Growth is allowed only from the end itself. Writing at 8 in a 7-byte file would leave a
    // hole, so it is refused and the length stays 7.
    EXPECT_FALSE(f.write("!"));
    EXPECT_EQ(f.length(), 7);
}

}  // namespace
}  // namespace sonivex
