// Element cursors by number, bytes, path and handle; the element's callbacks; the item
// lock, which never blocks; the point test with its inclusive edges.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/gdi/gdi.h"
#include "platform/gdiplus/image.h"
#include "ui/core/ElementCursor.h"
#include "ui/core/ItemLock.h"
#include "ui/draw/ImageEncoding.h"
#include "ui/support/HostScene.h"

namespace sonivex::testing {
namespace {

using platform::GetCursorShape;
using platform::Hcursor;

// A .cur file holding one 4 x 4 PNG image with its hot spot at (1, 2).
std::string cursorFile() {
    // The null pixel pointer lets GDI+ allocate the 4 x 4 surface itself. The bitmap is needed
    // only until its PNG bytes are taken, then it is disposed of.
    platform::GpBitmap* bitmap = nullptr;
    platform::GdipCreateBitmapFromScan0(4, 4, 0, platform::PixelFormat32bppARGB, nullptr, &bitmap);
    const std::string png = imageToBytes(bitmap);
    platform::GdipDisposeImage(bitmap);
    // Appends the low byte first, as the file format stores its numbers: 22 in four bytes becomes
    // 16 00 00 00 in hex.
    auto le = [](std::string& out, std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    std::string cur;
    // The six-byte header: a reserved 0, type 2 for a cursor (1 would be an icon), and an image
    // count of 1.
    le(cur, 0, 2);
    le(cur, 2, 2);
    le(cur, 1, 2);
    cur += std::string{4, 4, 0, 0};
    // In a cursor's directory entry these two words are the hot spot's x and y; an icon keeps its
    // planes and bit depth there.
    le(cur, 1, 2);
    le(cur, 2, 2);
    le(cur, static_cast<std::uint32_t>(png.size()), 4);
    // Offset of the image data: the 6-byte header plus one 16-byte entry gives 22, so the PNG must
    // follow directly.
    le(cur, 22, 4);
    return cur + png;
}

class ElementCursor : public HostScene {
protected:
    void SetUp() override {
        HostScene::SetUp();
        ASSERT_GE(e.create(window, 0, {10, 10, 110, 70}), 1);
    }
    // Names the hovered element on the host directly, without any mouse message.
    void hover() { host.setHoverElement(e.getIndex()); }
    std::intptr_t classCursor() { return platform::GetClassLong(window, platform::GCL_HCURSOR); }

    TestElement e;
};

struct StandardCase {
    // Becomes part of the generated test name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    std::optional<int> number;
    // An absent value and an empty string are different inputs here, and the table has rows for
    // both.
    std::optional<std::string> bytes;
    int shape;
};

class StandardCursors : public ElementCursor, public ::testing::WithParamInterface<StandardCase> {};

TEST_P(StandardCursors, ReachTheHoveredHostAtOnce) {
    const StandardCase& c = GetParam();
    // Must come before setCursor: only a cursor set on the hovered element reaches the window
    // class at once, as the next test shows from the other side.
    hover();
    ASSERT_EQ(e.setCursor(c.number, {}, c.bytes), 1);
    EXPECT_EQ(GetCursorShape(e.cursor()), c.shape);
    EXPECT_EQ(classCursor(), e.cursor().raw());
}

const StandardCase kStandardCases[] = {
    {"HandByNumber", 12, {}, platform::IDC_HAND},
    {"UnknownNumberIsTheArrow", 99, {}, platform::IDC_ARROW},
    {"NoNumberWithEmptyBytesIsTheArrow", {}, std::string(), platform::IDC_ARROW},
    {"OneByteIsAStandardNumber", {}, std::string(1, '\x03'), platform::IDC_IBEAM},
    {"EmptyBytesFallBackToTheNumber", 12, std::string(), platform::IDC_HAND},
};

INSTANTIATE_TEST_SUITE_P(Cursors, StandardCursors, ::testing::ValuesIn(kStandardCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ElementCursor, AnElementNotHoveredLeavesTheClassCursorAlone) {
    const std::intptr_t before = classCursor();
    ASSERT_EQ(e.setCursor(12), 1);
    EXPECT_EQ(classCursor(), before);
}

TEST_F(ElementCursor, CursorFileBytesGiveTheirImageAndHotSpot) {
    ASSERT_EQ(e.setCursor({}, {}, cursorFile()), 1);
    platform::Point hot;
    // The raw value is wrapped again as an icon handle because the query takes one. The expected
    // point matches the two words written in cursorFile.
    ASSERT_TRUE(platform::GetIconHotSpot(platform::Hicon(e.cursor().raw()), &hot, nullptr));
    EXPECT_EQ(hot, (platform::Point{1, 2}));
}

TEST_F(ElementCursor, BrokenBytesAndAnEmptyPathKeepTheCursorThere) {
    ASSERT_EQ(e.setCursor(12), 1);
    const Hcursor kept = e.cursor();
    std::string pastTheEnd = cursorFile();
    // Thirty bytes keep the 22 bytes of header and entry and just 8 bytes of PNG, so the entry
    // announces more data than there is.
    pastTheEnd.resize(30);
    EXPECT_EQ(e.setCursor({}, {}, pastTheEnd), 0);
    // Ten bytes are too many to be read as a standard number and are no cursor file either.
    EXPECT_EQ(e.setCursor({}, {}, std::string(10, '\x07')), 0);
    EXPECT_EQ(e.setCursor({}, std::string()), 0);
    EXPECT_EQ(e.setCursor({}, std::string("/nonexistent/x.cur")), 0);
    // Each failed call above answered 0 and left both the handle and the earlier cursor in place.
    EXPECT_EQ(e.cursor(), kept);
}

TEST_F(ElementCursor, HandlesAreKeptAndTheOldCursorIsDestroyed) {
    const Hcursor own = cursorFromBytes(cursorFile());
    ASSERT_TRUE(own);
    // The element takes over the handle given to it: once another cursor replaces it, the old one
    // is destroyed, so the caller must not go on using it.
    ASSERT_EQ(e.setCursor({}, {}, {}, own), 1);
    EXPECT_EQ(e.setCursor({}, {}, {}, own), 1);  // the same handle again destroys nothing
    // The hot spot query serves as a probe for a live handle; it succeeds here and fails after the
    // replacement below.
    EXPECT_TRUE(platform::GetIconHotSpot(platform::Hicon(own.raw()), nullptr, nullptr));
    ASSERT_EQ(e.setCursor(12), 1);
    EXPECT_FALSE(platform::GetIconHotSpot(platform::Hicon(own.raw()), nullptr, nullptr));
    // Nothing given forgets the cursor.
    EXPECT_EQ(e.setCursor({}), 0);
    EXPECT_FALSE(e.cursor());
}

TEST_F(ElementCursor, CallbacksComeFromTheHostsLists) {
    const int i = e.getIndex();
    EXPECT_EQ(e.getMessageThunk(), hostRec().elementThunk(ElementThunk::Message, i));
    EXPECT_EQ(e.getTimerThunk(), hostRec().elementThunk(ElementThunk::Timer, i));
    EXPECT_EQ(e.getAnimationThunk(), hostRec().elementThunk(ElementThunk::Animation, i));
    EXPECT_EQ(e.getAuxiliaryThunk(), hostRec().elementThunk(ElementThunk::Auxiliary, i));
    EXPECT_EQ(e.getPaintThunk(), hostRec().elementThunk(ElementThunk::Paint, i));
    EXPECT_NE(e.getPaintThunk(), e.getMessageThunk());
    // Never created, so it has no host whose lists could supply a callback, and the getters answer
    // 0.
    TestElement loose;
    EXPECT_EQ(loose.getMessageThunk(), 0);
    EXPECT_EQ(loose.getPaintThunk(), 0);
}

TEST(ItemLockTest, NeverBlocksAndSkipsWhileAnotherThreadHoldsIt) {
    // A null lock counts as entered, and leaving it is harmless, so callers without a lock can use
    // the same pair of calls.
    EXPECT_EQ(tryEnterLock(nullptr), 1);
    leaveLock(nullptr);
    ItemLock lock;
    ASSERT_EQ(tryEnterLock(&lock), 1);
    EXPECT_EQ(tryEnterLock(&lock), 1);  // the holding thread enters again
    // Two successful entries need two leaves. With one missing, the worker's enter below would
    // wait on this thread, and this thread would wait for stage 1 without end.
    leaveLock(&lock);
    leaveLock(&lock);

    // Handshake between the threads: 1 means the worker holds the lock, 2 allows it to let go.
    std::atomic<int> stage{0};
    std::thread worker([&] {
        lock.enter();
        stage = 1;
        while (stage != 2) std::this_thread::yield();
        lock.leave();
    });
    while (stage != 1) std::this_thread::yield();
    // EXPECT rather than ASSERT matters: returning early would destroy a thread that is still
    // joinable, which ends the whole process.
    EXPECT_EQ(tryEnterLock(&lock), 0);
    stage = 2;
    worker.join();
    EXPECT_EQ(tryEnterLock(&lock), 1);
    leaveLock(&lock);
}

TEST_F(ElementCursor, TheElementPointsAtTheLockItIsGiven) {
    ItemLock lock;
    EXPECT_EQ(e.getLock(), nullptr);
    EXPECT_EQ(e.setLock(&lock), &lock);
    EXPECT_EQ(e.getLock(), &lock);
    // The element only points at the lock, and as a fixture member it outlives this local one, so
    // the pointer is cleared before the test ends.
    e.clearLock();
    EXPECT_EQ(e.getLock(), nullptr);
}

TEST(PointInRectF, EdgesCountAsInside) {
    // RectF holds x, y, width and height, so the far edges lie at 10 and a point at 10 still
    // counts while 11 does not.
    const platform::RectF r{0, 0, 10, 10};
    const struct {
        platform::Point p;
        int inside;
    } cases[] = {{{10, 10}, 1}, {{0, 0}, 1}, {{5, 10}, 1}, {{11, 10}, 0}, {{-1, 5}, 0}, {{5, 11}, 0}};
    for (const auto& c : cases) EXPECT_EQ(pointInRectF(c.p, r), c.inside) << c.p.x << "," << c.p.y;
    // Fractions are not rounded away: x runs from 2.5 to 3.5, so 3 is inside and 4 is outside,
    // while y = 4 lies within 3.5 to 4.5 both times.
    EXPECT_EQ(pointInRectF({3, 4}, {2.5f, 3.5f, 1.0f, 1.0f}), 1);
    EXPECT_EQ(pointInRectF({4, 4}, {2.5f, 3.5f, 1.0f, 1.0f}), 0);
}

}  // namespace
}  // namespace sonivex::testing
