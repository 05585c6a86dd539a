/*
 * Checks a growable byte store: how it grows, how positions are read, what its changing operations
 * return and what happens when memory runs out. The fixture gives each of its tests a new buffer,
 * while the memory tests build their own and set or lift a heap limit around the calls, so the
 * order of those steps matters. Changing operations answer 1 for success and 0 for a refusal,
 * which leaves the old content in place.
 */
#include "base/ByteBuffer.h"

#include "platform/kernel/files.h"
#include "platform/kernel/process.h"

#include <gtest/gtest.h>

#include "platform/kernel/temp_folder.h"

namespace sonivex {
namespace {

class ByteBufferTest : public ::testing::Test {
protected:
    ByteBuffer buf;
    void fill(const std::string& bytes) { buf.setContent(bytes); }
};

// A growth allocates the needed length plus the growth step. With 10240 bytes in a full block, one
// more byte needs 10241, and 10241 + 10240 gives the 20481 below.
TEST_F(ByteBufferTest, GrowsOncePerStep) {
    EXPECT_EQ(buf.length(), 0);
    EXPECT_EQ(buf.capacity(), 10240);
    buf.appendBytes(std::string(10240, 'x'));
    EXPECT_EQ(buf.capacity(), 10240);
    buf.appendText("y");
    EXPECT_EQ(buf.capacity(), 20481);
    EXPECT_EQ(buf.length(), 10241);
    EXPECT_EQ(buf.middle(-1), "y");
    // clear() drops the content but keeps the block, while reset() gives up the storage too, so
    // the append after it starts again from nothing.
    buf.clear();
    EXPECT_EQ(buf.length(), 0);
    EXPECT_EQ(buf.capacity(), 20481);
    buf.reset();
    EXPECT_EQ(buf.capacity(), 0);
    EXPECT_EQ(buf.insert(1, ""), 1);  // nothing to add: no storage is touched
    EXPECT_EQ(buf.middle(), "");
    buf.appendText("ab");
    EXPECT_EQ(buf.middle(), "ab");
    EXPECT_EQ(buf.capacity(), 2 + 10240);
}

// Positions 1 to 5 count from the front of "abcde" and -1 to -5 from its end, so -3 is byte 5 - 3
// + 1 = 3, the "c". Position 0 means the start, and a count of 0 means up to the end. INT32_MIN
// has no positive counterpart in 32 bits, so code that simply negates a position would overflow on
// it.
TEST_F(ByteBufferTest, PositionsCountFromOneAndFromTheEnd) {
    fill("abcde");
    struct Case {
        const char* label;
        std::int32_t position;
        std::int32_t count;
        std::string middle;
        int value;
    };
    const Case cases[] = {
        {"default", 0, 0, "abcde", 'a'},      {"first", 1, 2, "ab", 'a'},
        {"last three", -3, 0, "cde", 'c'},    {"last byte", -1, 0, "e", 'e'},
        {"count past end", 4, 100, "de", 'd'}, {"whole from -length", -5, 0, "abcde", 'a'},
        {"beyond end", 6, 0, "", 0},           {"just below -length", -6, 0, "", 0},
        {"far below zero", -1000000, 0, "", 0}, {"lowest int", INT32_MIN, 0, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(buf.middle(c.position, c.count), c.middle);
        EXPECT_EQ(buf.readValue(c.position), c.value);
    }
}

// remove() clips a count that runs past the end, but replaceRange() refuses it: from position 4 of
// 5 bytes, a count of 2 reaches byte 5 and works, while 3 would reach byte 6 and returns 0.
// insert() accepts length + 1, here 6, as the place for appending.
TEST_F(ByteBufferTest, ChangingOperations) {
    struct Case {
        const char* label;
        std::function<int(ByteBuffer&)> op;
        int result;
        std::string after;
    };
    const Case cases[] = {
        {"remove cut at end", [](ByteBuffer& b) { return b.remove(2, 100); }, 1, "a"},
        {"remove middle", [](ByteBuffer& b) { return b.remove(-2, 1); }, 1, "abce"},
        {"remove zero", [](ByteBuffer& b) { return b.remove(3, 0); }, 1, "abcde"},
        {"remove negative count", [](ByteBuffer& b) { return b.remove(2, -3); }, 0, "abcde"},
        {"remove far below zero", [](ByteBuffer& b) { return b.remove(-100, 1); }, 0, "abcde"},
        {"remove beyond end", [](ByteBuffer& b) { return b.remove(6, 1); }, 0, "abcde"},
        {"insert appends", [](ByteBuffer& b) { return b.insert(6, "xy"); }, 1, "abcdexy"},
        {"insert front", [](ByteBuffer& b) { return b.insert(0, "x"); }, 1, "xabcde"},
        {"insert past end", [](ByteBuffer& b) { return b.insert(7, "x"); }, 0, "abcde"},
        {"insert far below zero", [](ByteBuffer& b) { return b.insert(-7, "x"); }, 0, "abcde"},
        {"replace range", [](ByteBuffer& b) { return b.replaceRange(2, 2, "WXYZ"); }, 1, "aWXYZde"},
        {"replace range to end", [](ByteBuffer& b) { return b.replaceRange(4, 2, ""); }, 1, "abc"},
        {"replace range too long", [](ByteBuffer& b) { return b.replaceRange(4, 3, "z"); }, 0, "abcde"},
        {"replace range negative count", [](ByteBuffer& b) { return b.replaceRange(2, -1, "z"); }, 0, "abcde"},
        {"growth step 1 refused", [](ByteBuffer& b) { return b.setGrowthStep(1); }, 0, "abcde"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The cases change one shared buffer, so without this refill a case would start from the
        // result of the one before.
        fill("abcde");
        EXPECT_EQ(c.op(buf), c.result);
        EXPECT_EQ(buf.middle(), c.after);
        EXPECT_EQ(buf.length(), static_cast<std::int32_t>(c.after.size()));
    }
    EXPECT_EQ(buf.growthStep(), 10240);
}

// Counted from 1, the pairs in "a--b--c" start at 2 and 5. Position -2 is byte 6, where only "-c"
// is left, hence -1. A backward search from 4 passes over the pair at 5 and finds the one at 2.
TEST_F(ByteBufferTest, FindAndReplaceAll) {
    fill("a--b--c");
    EXPECT_EQ(buf.find("--"), 2);
    EXPECT_EQ(buf.find("--", 3), 5);
    EXPECT_EQ(buf.find("--", -2), -1);
    EXPECT_EQ(buf.find("x"), -1);
    EXPECT_EQ(buf.find("--", -100), -1);
    EXPECT_EQ(buf.findBackwards("--"), 5);
    EXPECT_EQ(buf.findBackwards("--", 0), 5);
    EXPECT_EQ(buf.findBackwards("--", 4), 2);
    EXPECT_EQ(buf.findBackwards("--", 1), -1);
    buf.replaceAll("--", "+", 0, 1);
    EXPECT_EQ(buf.middle(), "a+b--c");
    // Each "-" is matched by itself, so the two left become four "=" at positions 4 to 7. Starting
    // at 6, the next call removes just the last two.
    buf.replaceAll("-", "==");
    EXPECT_EQ(buf.middle(), "a+b====c");
    buf.replaceAll("=", "", 6);
    EXPECT_EQ(buf.middle(), "a+b==c");
    buf.replaceAll("=", "x", 0, 0);
    EXPECT_EQ(buf.middle(), "a+b==c");
}

TEST_F(ByteBufferTest, CopyIsIndependent) {
    fill("abc");
    buf.setGrowthStep(7);
    auto twin = buf.copy();
    buf.appendText("d");
    EXPECT_EQ(twin->middle(), "abc");
    EXPECT_EQ(twin->capacity(), buf.capacity());
    EXPECT_EQ(twin->growthStep(), 7);
}

TEST_F(ByteBufferTest, CopyOfAnEmptyBufferHoldsNothing) {
    fill("abc");
    buf.clear();  // the old bytes stay in the spare room
    // One twin comes from a buffer with stale bytes beyond its zero length, the other from a new
    // one. Searches have to stop at the length, not the capacity, or they could hit bytes in the
    // spare room.
    for (const auto& twin : {buf.copy(), ByteBuffer().copy()}) {
        ASSERT_NE(twin, nullptr);
        EXPECT_EQ(twin->length(), 0);
        EXPECT_EQ(twin->middle(), "");
        EXPECT_EQ(twin->find(std::string(1, '\0')), -1);
        EXPECT_EQ(twin->find("abc"), -1);
        EXPECT_EQ(twin->findBackwards(std::string(1, '\0')), -1);
        EXPECT_EQ(twin->readValue(1), 0);
        EXPECT_EQ(twin->appendText("z"), 1);
        EXPECT_EQ(twin->find("z"), 1);
    }
}

TEST_F(ByteBufferTest, FilesLoadAndSave) {
    testutil::TempFolder dir;
    const std::string path = dir.path() + "\\列表.dll";
    // The length is passed because the text contains a NUL byte, where the constructor taking just
    // a pointer would stop.
    fill(std::string("{默认\r\n\0x", 10));
    ASSERT_EQ(buf.saveFile(path), 1);
    ByteBuffer other;
    other.setContent("old");
    EXPECT_EQ(other.loadFile(path + ".missing"), 0);
    EXPECT_EQ(other.middle(), "old");  // unchanged on failure
    EXPECT_EQ(other.loadFile(dir.path()), 0);
    ASSERT_EQ(other.loadFile(path), 1);
    EXPECT_EQ(other.middle(), buf.middle());
    EXPECT_EQ(buf.saveFile(dir.path() + "\\no\\x"), 0);
}

TEST(ByteBufferMemory, FailedAllocationNeverWritesTheSharedEmptyArray) {
    platform::setHeapLimitForTesting(100);
    ByteBuffer buf;  // its 10,240-byte block cannot be had
    EXPECT_EQ(buf.capacity(), 0);
    EXPECT_EQ(buf.length(), 0);
    buf.appendText("abc");  // growing needs 10,243 bytes: refused, nothing changes
    EXPECT_EQ(buf.length(), 0);
    // Position 1 is valid in an empty buffer, being length + 1, so this 0 comes from the refused
    // memory.
    EXPECT_EQ(buf.insert(1, "x"), 0);
    platform::setHeapLimitForTesting(0);
    buf.appendText("abc");
    EXPECT_EQ(buf.middle(), "abc");
    // Checked with the limit lifted, so the shared empty array results from the count and not from
    // a failed allocation.
    EXPECT_TRUE(allocHeapBlock(0).isSharedEmpty());
    EXPECT_TRUE(allocHeapBlock(-5).isSharedEmpty());
}

TEST(ByteBufferMemory, AFailedGrowthIsReportedAndChangesNothing) {
    ByteBuffer buf;
    // 10238 + 2 bytes fill the first block of 10240 exactly, so a single extra byte forces a
    // growth.
    ASSERT_EQ(buf.setContent(std::string(10238, 'a') + "--"), 1);
    const std::string before = buf.middle();
    platform::setHeapLimitForTesting(10000);  // the buffer cannot grow any more
    struct Case {
        const char* label;
        std::function<int(ByteBuffer&)> op;
    };
    const Case cases[] = {
        {"append bytes", [](ByteBuffer& b) { return b.appendBytes("xyz"); }},
        {"append text", [](ByteBuffer& b) { return b.appendText("xyz"); }},
        {"set content", [](ByteBuffer& b) { return b.setContent(std::string(10241, 'x')); }},
        {"insert", [](ByteBuffer& b) { return b.insert(1, "xyz"); }},
        {"replace range", [](ByteBuffer& b) { return b.replaceRange(1, 1, "xyz"); }},
        {"replace all", [](ByteBuffer& b) { return b.replaceAll("--", "+++"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.op(buf), 0);
        EXPECT_EQ(buf.length(), 10240);
        EXPECT_EQ(buf.middle(), before);
    }
    EXPECT_EQ(buf.copy(), nullptr);  // no room for a twin: no half copy either
    EXPECT_EQ(buf.appendText(""), 1);
    EXPECT_EQ(buf.replaceAll("--", "++"), 1);  // the same length needs no room
    EXPECT_EQ(buf.middle(-2), "++");
    platform::setHeapLimitForTesting(0);
    EXPECT_EQ(buf.appendText("xyz"), 1);
    EXPECT_EQ(buf.middle(-3), "xyz");
}

}  // namespace
}  // namespace sonivex
