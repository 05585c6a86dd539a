// Host accessors: the Tab order and focusing, .cur parsing, cursors, capture and body
// dragging, queries over every host, element clips, background entries, the snapshot and
// the rounded path.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>

#include "platform/backend/headless/Headless.h"
#include "platform/gdi/gdi.h"
#include "platform/gdiplus/image.h"
#include "platform/gdiplus/objects.h"
#include "platform/win/win.h"
#include "ui/core/ElementCursor.h"
#include "ui/core/HostTable.h"
#include "ui/core/UiLibrary.h"
#include "ui/core/WindowProperties.h"
#include "ui/draw/DrawHelpers.h"
#include "ui/draw/ImageEncoding.h"
#include "ui/support/HostDesktop.h"
#include "ui/support/TestElement.h"
#include "ui/window/HostWindow.h"

namespace sonivex {
namespace {

using namespace platform;
using testing::TestElement;

// Packs client coordinates as mouse messages carry them, x in the low word and y in the high word.
// The masks keep a negative coordinate inside its 16 bits, and the unsigned cast keeps the shift
// out of the sign bit. For example, at(299, 100) is 0x0064012B.
LPARAM at(int x, int y) { return static_cast<LPARAM>((static_cast<std::uint32_t>(y & 0xFFFF) << 16) | (x & 0xFFFF)); }

// Common ground for the accessor tests. A test calls make() first, which sets w; rec() and
// addElements() then work on that window. Element indexes start at 1 and follow the order of
// creation across the whole host, children included.
class HostAccess : public testing::HostDesktop {
protected:
    // A 300 x 200 host at (100, 100).
    Hwnd make(HostCreateArgs args = {}) {
        // Position and size are overwritten whatever the caller passes, so the coordinates in the
        // tests hold for all hosts made here. Callers choose other options, such as edge resizing.
        // A background of 0 counts as not given and becomes 0x303030.
        args.x = 100, args.y = 100, args.width = 300, args.height = 200;
        if (!args.backgroundColor) args.backgroundColor = 0x303030;
        w = host.create(args);
        pump();
        return w;
    }
    // Gives the live record, so a test can change a flag directly without going through the
    // element's methods. Both lookups are dereferenced unchecked: w must be a host and index an
    // element created on it.
    ElementRecord& rec(int index) { return *hostTable().recordOfWindow(w)->element(index); }
    // Element i focusable or not, with the WM_SETFOCUS / WM_KILLFOCUS it hears counted.
    void addElements(int count) {
        // Expects a host without elements, since it checks that the indexes run from 1. Elements
        // are 20 x 20 and 30 apart: the third spans x 70 to 90. Holding them by unique_ptr keeps
        // their addresses fixed while the vector grows.
        for (int i = 0; i < count; ++i) {
            auto e = std::make_unique<TestElement>();
            ASSERT_EQ(e->create(w, 0, {10 + 30 * i, 10, 30 + 30 * i, 30}), i + 1);
            rec(i + 1).takesFocus = 1;
            elements.push_back(std::move(e));
        }
    }

    HostWindow host;
    Hwnd w;
    std::vector<std::unique_ptr<TestElement>> elements;
};

// ---- Focus and the Tab order ------------------------------------------------------------------

TEST_F(HostAccess, TabSkipsWhatCannotTakeTheFocusAndWraps) {
    ASSERT_TRUE(make());
    addElements(5);
    // 2 is not focusable, 3 is disabled, 4 is hidden and 6 sits in the disabled 5.
    rec(2).takesFocus = 0;
    rec(3).disabled = 1;
    rec(4).shown = 0;
    TestElement child;
    // The child takes the next index of the host, 6, though its parent is 5. The top-level element
    // created after it is therefore 7.
    ASSERT_EQ(child.create(w, 5, {2, 2, 8, 8}), 6);
    rec(6).takesFocus = 1;
    rec(5).takesFocus = 0;
    // Element 6 is itself enabled and focusable, so it can be passed over only because its parent
    // is disabled.
    rec(5).disabled = 1;
    TestElement last;
    ASSERT_EQ(last.create(w, 0, {200, 100, 220, 120}), 7);
    rec(7).takesFocus = 1;

    std::vector<int> order;
    // Four steps make two rounds: from no focus to 1, past 2 to 6 to 7, then around to 1 and 7
    // again.
    for (int i = 0; i < 4; ++i) {
        host.focusNextElement();
        order.push_back(host.focusedElement());
    }
    EXPECT_EQ(order, (std::vector<int>{1, 7, 1, 7}));
}

TEST_F(HostAccess, TabOnTheKeyboardMovesTheFocusAndAClass29ElementKeepsIt) {
    ASSERT_TRUE(make());
    addElements(1);
    TestElement keeper;
    // The last argument is the element's class, 29. The first step moves the focus from 1 to 2;
    // the second would wrap back to 1 for an ordinary element, but here it stays on 2.
    ASSERT_EQ(keeper.create(w, 0, {100, 100, 150, 150}, 29), 2);
    rec(2).takesFocus = 1;
    SendMessage(w, WM_KEYDOWN, VK_TAB, 0);
    SendMessage(w, WM_KEYUP, VK_TAB, 0);
    EXPECT_EQ(host.focusedElement(), 1);
    host.focusNextElement();
    EXPECT_EQ(host.focusedElement(), 2);
    host.focusNextElement();
    EXPECT_EQ(host.focusedElement(), 2);
}

TEST_F(HostAccess, WithNoFocusableElementTabChangesNothing) {
    ASSERT_TRUE(make());
    addElements(2);
    // With no candidate the search has to end by itself and leave 0, which means that no element
    // has the focus.
    rec(1).takesFocus = rec(2).takesFocus = 0;
    host.focusNextElement();
    EXPECT_EQ(host.focusedElement(), 0);
}

TEST_F(HostAccess, FocusingTellsTheOldAndTheNewElementOnlyWhenItMay) {
    ASSERT_TRUE(make());
    addElements(2);
    TestElement child;
    ASSERT_EQ(child.create(w, 2, {2, 2, 8, 8}), 3);
    rec(3).takesFocus = 1;
    TestElement& one = *elements[0];
    TestElement& two = *elements[1];

    // focusElement answers 1 when the element gets the focus and 0 when it is refused.
    ASSERT_EQ(host.focusElement(1), 1);
    EXPECT_EQ(one.countOf(WM_SETFOCUS), 1);
    EXPECT_EQ(host.isFocusedElement(1), 1);
    // Again: WM_SETFOCUS once more, no WM_KILLFOCUS.
    ASSERT_EQ(host.focusElement(1), 1);
    EXPECT_EQ(one.countOf(WM_SETFOCUS), 2);
    EXPECT_EQ(one.countOf(WM_KILLFOCUS), 0);
    ASSERT_EQ(host.focusElement(2), 1);
    EXPECT_EQ(one.countOf(WM_KILLFOCUS), 1);
    EXPECT_EQ(two.countOf(WM_SETFOCUS), 1);

    rec(2).disabled = 1;  // a child of a disabled parent cannot take it
    EXPECT_EQ(host.focusElement(3), 0);
    rec(1).takesFocus = 0;
    EXPECT_EQ(host.focusElement(1), 0);
    // Index 9 does not exist and 0 names no element. All four refusals leave the focus on 2, even
    // though 2 has been disabled in the meantime.
    EXPECT_EQ(host.focusElement(9), 0);
    EXPECT_EQ(host.focusElement(0), 0);
    EXPECT_EQ(host.focusedElement(), 2);
}

// ---- .cur bytes -------------------------------------------------------------------------------

void putLe(std::string& bytes, std::size_t at, std::uint32_t value, int size) {
    // Writes the low size bytes of value, lowest first, over bytes already in the string; it does
    // not grow the string, so at + size must not pass its end. putLe(cur, 18, 22, 4) stores 16 00
    // 00 00.
    for (int i = 0; i < size; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// One 4 x 4 PNG image after the 22-byte header and entry, hot spot (1, 2).
std::string validCursor() {
    GpBitmap* bitmap = nullptr;
    GdipCreateBitmapFromScan0(4, 4, 0, PixelFormat32bppARGB, nullptr, &bitmap);
    // The image is encoded before the bitmap is disposed of, and its length is needed for the
    // entry's size field below.
    const std::string png = imageToBytes(bitmap);
    GdipDisposeImage(bitmap);
    std::string cur(22, '\0');
    // Type 2 marks a cursor file and the count is 1. The entry starts at byte 6: width and height,
    // the hot spot at 10 and 12, the image's byte count at 14 and its offset at 18. That offset is
    // 22, just past the 6-byte header and the 16-byte entry.
    putLe(cur, 2, 2, 2);
    putLe(cur, 4, 1, 2);
    cur[6] = 4, cur[7] = 4;
    putLe(cur, 10, 1, 2);
    putLe(cur, 12, 2, 2);
    putLe(cur, 14, static_cast<std::uint32_t>(png.size()), 4);
    putLe(cur, 18, 22, 4);
    return cur + png;
}

// One edit to a valid file and whether the result may still load. The name becomes part of the
// test's name, so it has to be unique and made of letters, digits or underscores.
struct CurCase {
    const char* name;
    std::function<void(std::string&)> change;
    bool accepted;
};

class CurBytes : public HostAccess, public ::testing::WithParamInterface<CurCase> {};

TEST_P(CurBytes, AreCheckedAgainstTheirLength) {
    std::string bytes = validCursor();
    GetParam().change(bytes);
    // The parser runs on the edited bytes. When a cursor comes back, its hot spot must still be
    // the (1, 2) written by validCursor, and the test destroys the handle itself.
    const Hcursor cursor = cursorFromBytes(bytes);
    EXPECT_EQ(static_cast<bool>(cursor), GetParam().accepted);
    if (cursor) {
        Point hot;
        ASSERT_TRUE(GetIconHotSpot(Hicon(cursor.raw()), &hot, nullptr));
        EXPECT_EQ(hot, (Point{1, 2}));
        DestroyCursor(cursor);
    }
}

// With an image of n bytes the file is 22 + n long. A size of b.size() - 21 is n + 1, one byte too
// many; size n at offset 23 also ends one byte past. In 32 bits, 0xFFFFFFF0 + 22 wraps to 6, which
// would look like a fit, so the check must not rely on that sum.
const CurCase kCurCases[] = {
    {"Valid", [](std::string&) {}, true},
    {"OnlyTheHeader", [](std::string& b) { b.resize(22); }, false},
    {"NotACursor", [](std::string& b) { putLe(b, 2, 1, 2); }, false},
    {"NoImages", [](std::string& b) { putLe(b, 4, 0, 2); }, false},
    {"FirstWordNotZero", [](std::string& b) { putLe(b, 0, 1, 2); }, false},
    {"ImageInsideTheHeader", [](std::string& b) { putLe(b, 18, 6, 4); }, false},
    {"ImageRunsPastTheEnd", [](std::string& b) { putLe(b, 14, static_cast<std::uint32_t>(b.size() - 21), 4); }, false},
    {"SizeFitsOnlyWithoutTheOffset",
     [](std::string& b) { putLe(b, 14, static_cast<std::uint32_t>(b.size() - 22), 4), putLe(b, 18, 23, 4); }, false},
    {"OffsetPastTheEnd", [](std::string& b) { putLe(b, 18, static_cast<std::uint32_t>(b.size() + 1), 4); }, false},
    {"HugeSizeWraps", [](std::string& b) { putLe(b, 14, 0xFFFFFFF0u, 4); }, false},
    {"TrailingBytesAreFine", [](std::string& b) { b += "xyz"; }, true},
};

INSTANTIATE_TEST_SUITE_P(Files, CurBytes, ::testing::ValuesIn(kCurCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Cursors ----------------------------------------------------------------------------------

TEST_F(HostAccess, CursorsFromBytesBecomeTheClassCursorAndFailuresKeepTheLastOne) {
    ASSERT_TRUE(make());
    // A single byte is taken as a standard cursor's number: 0x0C is 12 and gives the same hand as
    // setCursor(12). The handle must then agree in four places: the host, the window class, the
    // current cursor and the window property.
    ASSERT_EQ(host.setCursorFromBytes(std::string(1, '\x0C')), 1);
    EXPECT_EQ(GetCursorShape(host.cursorHandle()), IDC_HAND);
    EXPECT_EQ(GetClassLong(w, GCL_HCURSOR), host.cursorHandle().raw());
    EXPECT_EQ(GetCursor(), host.cursorHandle());
    EXPECT_EQ(GetProp(w, prop::Ck_YGbzz), host.cursorHandle().raw());
    const Hcursor hand = host.cursorHandle();
    // Thirty bytes are more than a header and entry, but the first word is not zero, so parsing
    // fails and the hand stays.
    EXPECT_EQ(host.setCursorFromBytes(std::string(30, '\x07')), 0);
    EXPECT_EQ(host.cursorHandle(), hand);
    ASSERT_EQ(host.setCursorFromBytes(validCursor()), 1);
    EXPECT_NE(host.cursorHandle(), hand);
    // Empty input also answers 0 but, unlike unreadable bytes, it clears the host's cursor.
    EXPECT_EQ(host.setCursorFromBytes({}), 0);
    EXPECT_FALSE(host.cursorHandle());
}

TEST_F(HostAccess, StandardCursorsReplaceTheClassCursorUnlessAFileCannotBeLoaded) {
    ASSERT_TRUE(make());
    ASSERT_EQ(host.setCursor(9), 1);
    EXPECT_EQ(GetCursorShape(Hcursor(GetClassLong(w, GCL_HCURSOR))), IDC_SIZEWE);
    // The file name takes precedence over number 12: when the file cannot be loaded the call fails
    // and does not fall back to the hand.
    EXPECT_EQ(host.setCursor(12, std::string("/nonexistent/x.cur")), 0);
    EXPECT_EQ(GetCursorShape(host.cursorHandle()), IDC_SIZEWE);
    // Over an element the class cursor stays as it is.
    TestElement e;
    ASSERT_EQ(e.create(w, 0, {10, 10, 50, 50}), 1);
    host.setHoverElement(1);
    ASSERT_EQ(host.setCursor(12), 1);
    EXPECT_EQ(GetCursorShape(Hcursor(GetClassLong(w, GCL_HCURSOR))), IDC_SIZEWE);
    // The host still remembers the new cursor, so its own handle and the class cursor differ while
    // an element is hovered.
    EXPECT_EQ(GetCursorShape(host.cursorHandle()), IDC_HAND);
}

TEST_F(HostAccess, TheElementCursorValueIsKeptPerHost) {
    ASSERT_TRUE(make());
    // A window that is no host answers -1. An empty handle means the host's own window: the 5
    // stored through it is read back through w. Passing 0 reads the value without changing it.
    EXPECT_EQ(host.elementCursor(plainWindow({0, 0, 5, 5}), 3), -1);
    EXPECT_EQ(host.elementCursor(Hwnd(), 0), 0);
    EXPECT_EQ(host.elementCursor(Hwnd(), 5, 0), 5);
    EXPECT_EQ(host.elementCursor(w, 0), 5);
}

// ---- Capture ----------------------------------------------------------------------------------

TEST_F(HostAccess, ACaptureHoldsBodyDraggingOffUntilItEnds) {
    struct Case {
        const char* name;
        int dragMove;
    };
    // Both settings are tried because beginCapture turns dragging off and endCapture must bring
    // back the earlier value. The DragMoveOff case would fail if ending a capture simply switched
    // dragging on.
    for (const Case c : {Case{"DragMoveOn", 1}, Case{"DragMoveOff", 0}}) {
        HostWindow h;
        HostCreateArgs args;
        args.x = 100, args.y = 100, args.width = 100, args.height = 100, args.dragMove = c.dragMove;
        const Hwnd hw = h.create(args);
        ASSERT_TRUE(hw) << c.name;
        h.beginCapture();
        EXPECT_EQ(h.isCapturing(), 1) << c.name;
        EXPECT_EQ(GetCapture(), hw) << c.name;
        EXPECT_EQ(h.dragMove(), 0) << c.name;
        h.endCapture();
        EXPECT_EQ(h.isCapturing(), 0) << c.name;
        EXPECT_FALSE(GetCapture()) << c.name;
        EXPECT_EQ(h.dragMove(), c.dragMove) << c.name;
        DestroyWindow(hw);
    }
    HostWindow never;
    never.dragMove(1);
    // Without a capture there is no remembered value to restore, so the 1 set just before must
    // survive.
    never.endCapture();  // no capture began: nothing changes
    EXPECT_EQ(never.dragMove(), 1);
}

TEST_F(HostAccess, WhileCapturingNoResizeCursorIsShown) {
    HostCreateArgs args;
    args.edgeResizing = 1;
    ASSERT_TRUE(make(args));
    host.beginCapture();
    // Sets a known cursor first, so that an unchanged arrow proves the move left it alone. The
    // host is 300 wide, which puts x = 299 on its right edge; the same move after endCapture shows
    // the resize cursor.
    SetCursor(LoadCursor(Hmodule(), IDC_ARROW));
    SendMessage(w, WM_MOUSEMOVE, 0, at(299, 100));
    EXPECT_EQ(GetCursorShape(GetCursor()), IDC_ARROW);
    host.endCapture();
    SendMessage(w, WM_MOUSEMOVE, 0, at(299, 100));
    EXPECT_EQ(GetCursorShape(GetCursor()), IDC_SIZEWE);
}

// ---- Queries ----------------------------------------------------------------------------------

TEST_F(HostAccess, CountOpenWindowsIsMinusOneWithNone) {
    // No open host is reported as -1, not 0, both before the first one and after the last is
    // destroyed.
    EXPECT_EQ(HostWindow::countOpenWindows(), -1);
    ASSERT_TRUE(make());
    HostWindow other;
    const Hwnd otherWindow = other.create({500, 100, 600, 200});
    ASSERT_TRUE(otherWindow);
    EXPECT_EQ(HostWindow::countOpenWindows(), 2);
    DestroyWindow(otherWindow);
    EXPECT_EQ(HostWindow::countOpenWindows(), 1);
    DestroyWindow(w);
    EXPECT_EQ(HostWindow::countOpenWindows(), -1);
}

TEST_F(HostAccess, AttachedWindowIndexFindsTheFirstFlaggedEntryOfAFrameHost) {
    ASSERT_TRUE(make());
    const Hwnd plain = plainWindow({0, 0, 5, 5});
    EXPECT_EQ(HostWindow::attachedWindowIndex(plain), 0);
    EXPECT_EQ(HostWindow::attachedWindowIndex(w), 0);
    // The second value of an entry is the flag looked for. The first entry has 0 and the next two
    // have 1, so the answer is 2, counted from 1; 0 means none. Clearing the window property below
    // gives 0 with the list unchanged.
    hostTable().recordOfWindow(w)->attachedWindows = {{plain, 0, 0, 0}, {plain, 1, 0, 0}, {plain, 1, 0, 0}};
    EXPECT_EQ(HostWindow::attachedWindowIndex(w), 2);
    SetProp(w, prop::CK_Fcck, 0);
    EXPECT_EQ(HostWindow::attachedWindowIndex(w), 0);
}

TEST_F(HostAccess, ListAllElementsAppendsEveryHostsElements) {
    ASSERT_TRUE(make());
    TestElement a, b;
    ASSERT_EQ(a.create(w, 0, {10, 10, 50, 50}), 1);
    ASSERT_EQ(b.create(w, 1, {5, 5, 15, 15}), 2);
    // Each list starts with one entry of its own to show that results are appended and nothing is
    // cleared. This is why element 2 is found at position 2 of rects.
    std::vector<int> indexes{99}, parents{99};
    std::vector<Rect> rects{{}};
    EXPECT_EQ(HostWindow::listAllElements(indexes, parents, rects), hostTable().count());
    EXPECT_EQ(indexes, (std::vector<int>{99, 1, 2}));
    EXPECT_EQ(parents, (std::vector<int>{99, 0, 1}));
    ASSERT_EQ(rects.size(), 3u);
    EXPECT_EQ(rects[2], rec(2).rect);
}

TEST_F(HostAccess, MousePositionIsRelativeToTheWindowAndTheBandOptionKeepsNonZeroValues) {
    ASSERT_TRUE(make());
    // The position is given in screen coordinates: (150, 130) less the window's corner (100, 100)
    // gives (50, 30).
    headless::mouseMove({150, 130});
    pump();
    EXPECT_EQ(host.mouseX(), 50);
    EXPECT_EQ(host.mouseY(), 30);
    EXPECT_EQ(host.doubleClickOption(0), -1);  // creation's 0 became -1 (off)
    EXPECT_EQ(host.doubleClickOption(25), 25);
    EXPECT_EQ(host.doubleClickOption(0), 25);
}

TEST_F(HostAccess, CodesOfTheHostKeyListGoToTheMouseHolderElseTheFocusElseTheHover) {
    ASSERT_TRUE(make());
    addElements(3);
    // Lies in the range from 0x0400 up that Windows leaves to applications, so no standard message
    // handling gets in the way.
    constexpr UINT kCode = 0x0400 + 77;
    host.focusElement(2);
    host.setHoverElement(3);
    // Lists the elements that heard the code since the last call and clears all logs, so each
    // answer covers just the messages sent in between.
    auto heardBy = [&] {
        std::vector<int> who;
        for (int i = 0; i < 3; ++i) {
            if (elements[static_cast<std::size_t>(i)]->countOf(kCode) > 0) who.push_back(i + 1);
            elements[static_cast<std::size_t>(i)]->clearLog();
        }
        return who;
    };
    SendMessage(w, kCode, 0, 0);
    EXPECT_TRUE(heardBy().empty());  // the list starts empty
    uiLibrary().hostKeyCodes = {static_cast<int>(kCode)};
    SendMessage(w, kCode, 0, 0);
    EXPECT_EQ(heardBy(), (std::vector<int>{2}));
    // Set directly on the record, with 2 still focused and 3 still hovered, so hearing it at 1
    // proves that the mouse holder comes first.
    hostTable().recordOfWindow(w)->cursorElement = 1;
    SendMessage(w, kCode, 0, 0);
    EXPECT_EQ(heardBy(), (std::vector<int>{1}));
    hostTable().recordOfWindow(w)->cursorElement = 0;
    host.focusElement(0);
    // The elements end at x = 90 and y = 30, so (250, 150) hits none of them. The hover is set
    // after the press, and the extra heardBy() discards whatever was logged up to then.
    SendMessage(w, WM_LBUTTONDOWN, MK_LBUTTON, at(250, 150));  // a press on the bare window drops the focus
    SendMessage(w, WM_LBUTTONUP, 0, at(250, 150));
    host.setHoverElement(3);
    heardBy();
    SendMessage(w, kCode, 0, 0);
    EXPECT_EQ(heardBy(), (std::vector<int>{3}));
    // The key list belongs to the library and not to this host, so it is emptied again for the
    // tests that follow.
    uiLibrary().hostKeyCodes.clear();
}

// ---- Clips and background entries -------------------------------------------------------------

TEST_F(HostAccess, ElementClipsTakeTheTopLevelElements) {
    ASSERT_TRUE(make());
    TestElement a, hidden, child;
    ASSERT_EQ(a.create(w, 0, {0, 0, 300, 100}), 1);
    ASSERT_EQ(hidden.create(w, 0, {0, 50, 300, 150}, CLASS_LABEL, 0), 2);
    ASSERT_EQ(child.create(w, 1, {10, 60, 20, 70}), 3);
    const Hdc dc = createMemoryDibDc({0, 0, 300, 200});
    Rect box;
    // Excluding: the shown top-level element only.
    EXPECT_EQ(host.excludeElementsClip(dc), 3);
    // Element 1 covers y 0 to 100, which leaves 100 to 200. Had the hidden element been cut out
    // too, the box would start at 150.
    GetClipBox(dc, &box);
    EXPECT_EQ(box, (Rect{0, 100, 300, 200}));
    // Drops the clip region, or the intersection would start from what the exclusion left.
    SelectClipRgn(dc, Hrgn());
    // Intersecting: every top-level element, shown or not.
    EXPECT_EQ(host.intersectElementsClip(dc), 3);
    GetClipBox(dc, &box);
    // The rows shared by 0 to 100 and 50 to 150 are 50 to 100. Counting the child would have
    // shrunk the box to its own 10 x 10.
    EXPECT_EQ(box, (Rect{0, 50, 300, 100}));
    DeleteDC(dc);
}

TEST_F(HostAccess, BackgroundEntriesTakeTheHostsSizeAndChangeOnlyWhatIsGiven) {
    ASSERT_TRUE(make());
    const Hdc picture = createMemoryDibDc({0, 0, 20, 10});
    EXPECT_EQ(host.addDcEntry(picture, 20, 10, 5, 6), 1);
    // The first entry gives no target size and takes the host's 300 x 200 with alpha 255; this one
    // sets 40 x 30 and 128. Both return their index, counted from 1.
    EXPECT_EQ(host.addDcEntry(picture, 20, 10, 7, 8, 40, 30, 128), 2);
    const BackgroundEntry* first = host.imageEntry(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->kind, 1);
    EXPECT_EQ(first->width, 300);
    EXPECT_EQ(first->height, 200);
    EXPECT_EQ(first->alpha, 255);
    // Empty arguments keep the old value: y stays 8 and width stays 40, while x becomes 70 and
    // height 35. The closing 0 leaves alpha at 128. Indexes 0 and 3 lie outside the two entries
    // and are refused.
    EXPECT_EQ(host.setImageEntryValues(2, 70, {}, {}, 35, 0), 1);
    const BackgroundEntry* second = host.imageEntry(2);
    EXPECT_EQ((std::vector<int>{second->x, second->y, second->width, second->height, second->alpha}),
              (std::vector<int>{70, 8, 40, 35, 128}));
    EXPECT_EQ(host.setImageEntryValues(3, 1), 0);
    EXPECT_EQ(host.setImageEntryValues(0, 1), 0);
    EXPECT_EQ(host.addSkinEntry(validCursor(), 0, 0), 3);
    EXPECT_EQ(host.imageEntry(3)->kind, 0);
    DeleteDC(picture);
}

// ---- Snapshot and rounded path ----------------------------------------------------------------

std::uint32_t le32(const std::string& b, std::size_t at) {
    // Starts at the highest byte, which is stored last. The unsigned char cast stops bytes from
    // 0x80 up from being sign-extended. The bytes 2C 01 00 00 give 300. The caller must make sure
    // that four bytes follow at.
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
    return v;
}
// The same for the opposite byte order, which PNG uses: 00 00 00 1E gives 30.
std::uint32_t be32(const std::string& b, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
    return v;
}

TEST_F(HostAccess, TheSnapshotIsABitmapFileOfTheLayerSizeByDefault) {
    ASSERT_TRUE(make());
    std::string format;
    // The format string works both ways: empty, it receives the identifier of the format used,
    // here BMP; filled, as with the PNG one below, it selects the format.
    const std::string bmp = host.snapshot(&format);
    EXPECT_EQ(format, "{B96B3CAB-0728-11D3-9D7B-0000F81EF32E}");
    ASSERT_GT(bmp.size(), 26u);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    // A BMP keeps its width at byte 18 and its height at 22, after the 14-byte file header and a
    // 4-byte size. A negative height means rows stored from the top down.
    EXPECT_EQ(le32(bmp, 18), 300u);
    EXPECT_EQ(std::abs(static_cast<std::int32_t>(le32(bmp, 22))), 200);  // either row order
    std::string png = "{B96B3CAF-0728-11D3-9D7B-0000F81EF32E}";
    const std::string small = host.snapshot(&png, 30, 20);
    ASSERT_GT(small.size(), 24u);
    EXPECT_EQ(small.substr(1, 3), "PNG");
    // The signature takes 8 bytes and the first chunk's length and type another 8, so the width
    // starts at 16 and the height at 20.
    EXPECT_EQ(be32(small, 16), 30u);  // the header's width
    EXPECT_EQ(be32(small, 20), 20u);
    HostWindow none;
    EXPECT_TRUE(none.snapshot().empty());
}

std::vector<PointF> roundPath(int percent) {
    // Builds the path for a box from (10, 20) to (210, 120) and returns its points. The count is
    // asked for first to size the vector, and the points are copied out before the path is
    // deleted.
    GpPath* path = nullptr;
    GdipCreatePath(FillMode::Alternate, &path);
    EXPECT_EQ(HostWindow::addPercentRoundRectPath(path, 10, 20, 200, 100, percent), 1);
    int count = 0;
    GdipGetPointCount(path, &count);
    std::vector<PointF> points(static_cast<std::size_t>(count));
    GdipGetPathPoints(path, points.data(), count);
    GdipDeletePath(path);
    return points;
}

TEST_F(HostAccess, TheRoundedPathHoldsItsPercentageBetweenOneAndAHundred) {
    // Values outside the range are held to its nearest end, so 0 and -5 act as 1 and 150 acts as
    // 100. The check that 50 and 100 differ rules out a path that ignores the percentage.
    EXPECT_EQ(roundPath(0), roundPath(1));
    EXPECT_EQ(roundPath(-5), roundPath(1));
    EXPECT_EQ(roundPath(150), roundPath(100));
    EXPECT_NE(roundPath(50), roundPath(100));
    // At 100% the corners meet in the middle: the first arc spans the whole width.
    const std::vector<PointF> full = roundPath(100);
    ASSERT_FALSE(full.empty());
    float minX = full[0].x, maxX = full[0].x;
    // The extent runs from the box's left edge, 10, to 10 + 200 = 210, so even full rounding
    // neither shrinks the shape nor lets it spill over.
    for (const PointF& p : full) minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    EXPECT_FLOAT_EQ(minX, 10);
    EXPECT_FLOAT_EQ(maxX, 210);
}

}  // namespace
}  // namespace sonivex
