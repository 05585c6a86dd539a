// Window commands and edge resizing: edge codes and band cursors, body drags and edge
// resizes through the window system's own loops (with the message order the left-up rule
// reads), maximise and restore, the region, topmost and the size limits.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/backend/headless/Headless.h"
#include "platform/gdi/gdi.h"
#include "platform/win/win.h"
#include "ui/core/HostTable.h"
#include "ui/core/WindowProperties.h"
#include "ui/support/HostDesktop.h"
#include "ui/support/MessageLog.h"
#include "ui/support/TestElement.h"
#include "ui/window/HostWindow.h"

namespace sonivex {
namespace {

using namespace platform;
using testing::RecordingRoutine;
using testing::TestElement;

LPARAM at(int x, int y) { return static_cast<LPARAM>((static_cast<std::uint32_t>(y & 0xFFFF) << 16) | (x & 0xFFFF)); }

constexpr int kLeft = 100, kTop = 100, kWidth = 300, kHeight = 200;

class WindowCommands : public testing::HostDesktop {
protected:
    // A 300 x 200 host at (100, 100) on an opaque background, so the desktop's input
    // reaches it; the message hook records every message the host gets.
    Hwnd make(HostCreateArgs args = {}) {
        args.x = kLeft, args.y = kTop, args.width = kWidth, args.height = kHeight;
        if (!args.backgroundColor) args.backgroundColor = 0x303030;
        w = host.create(args);
        if (w) host.setMessageHook(hook.handle, 0);
        pump();
        return w;
    }
    // Presses at `from`, moves one pixel left to start the loop, and once the loop runs
    // moves to `from` + (dx, dy) and releases: the window follows the pointer's whole way
    // from the press.
    void gesture(Point from, int dx, int dy) {
        headless::mouseMove(from);
        headless::mouseDown(from);
        const Point start{from.x - 1, from.y};
        const Point end{from.x + dx, from.y + dy};
        hook.duringLoop = [end] {
            headless::mouseMove(end);
            headless::mouseUp(end);
        };
        headless::mouseMove(start);
        pump();
        if (hook.duringLoop) {  // no loop started: the release still has to come
            hook.duringLoop = nullptr;
            headless::mouseMove(end);
            headless::mouseUp(end);
            pump();
        }
    }
    Rect windowRect() {
        Rect r;
        GetWindowRect(w, &r);
        return r;
    }
    std::vector<UINT> heard(std::initializer_list<UINT> wanted) const { return hook.heard(wanted); }
    // An element of the test kind at the host's top level, focusable or not; its index.
    int addElement(TestElement& e, Rect r, int focusable) {
        const int index = e.create(w, 0, r);
        if (ElementRecord* record = hostTable().recordOfWindow(w)->element(index)) record->takesFocus = focusable;
        return index;
    }
    int cursorShapeAfterMove(int x, int y) {
        SetCursor(LoadCursor(Hmodule(), IDC_ARROW));
        SendMessage(w, WM_MOUSEMOVE, 0, at(x, y));
        return GetCursorShape(GetCursor());
    }

    HostWindow host;
    Hwnd w;
    testing::MessageLog hook;
};

// ---- Edge codes and bands ---------------------------------------------------------------

struct EdgePoint {
    const char* name;
    int border;
    int x, y;
    int edge;
};

class EdgeCodes : public WindowCommands, public ::testing::WithParamInterface<EdgePoint> {};

TEST_P(EdgeCodes, FollowTheBordersAndTheTenPixelCorners) {
    const EdgePoint& p = GetParam();
    HostCreateArgs args;
    args.frameBorder = p.border > 0 ? 1 : 0;  // a frame border makes the border 2
    ASSERT_TRUE(make(args));
    ASSERT_EQ(host.borderWidth(), p.border);
    EXPECT_EQ(host.edgeAtPoint(w, at(p.x, p.y)), p.edge);
}

const EdgePoint kEdgePoints[] = {
    {"CornerSquareTopLeft", 0, 5, 5, 5},
    {"LeftNeedsTheBorder", 2, 5, 50, 0},
    {"LeftOnTheBorder", 2, 2, 50, 1},
    {"RightOnTheBorder", 2, 298, 50, 3},
    {"TopOnTheBorder", 2, 50, 2, 2},
    {"BottomTakesTwoMorePixels", 2, 50, 196, 4},
    {"BottomNotFurther", 2, 50, 195, 0},
    {"TopRightCorner", 0, 295, 3, 6},
    {"BottomRightCorner", 0, 295, 195, 7},
    {"BottomLeftCorner", 0, 4, 195, 8},
    {"Interior", 2, 150, 100, 0},
};

INSTANTIATE_TEST_SUITE_P(Points, EdgeCodes, ::testing::ValuesIn(kEdgePoints),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowCommands, APressRemembersTheEdgeUnderItAnElementCounting255) {
    ASSERT_TRUE(make());
    TestElement e;
    ASSERT_EQ(e.create(w, 0, {100, 50, 200, 150}), 1);
    SendMessage(w, WM_LBUTTONDOWN, MK_LBUTTON, at(5, 5));
    EXPECT_EQ(host.pressEdge(), 5);
    SendMessage(w, WM_LBUTTONUP, 0, at(5, 5));
    SendMessage(w, WM_LBUTTONDOWN, MK_LBUTTON, at(150, 100));
    EXPECT_EQ(host.pressEdge(), 255);
}

struct BandCase {
    const char* name;
    bool skinned;  // a skin on a window without per-pixel alpha: inset 5
    int x, y;
    int cursor;  // 0: the arrow is left alone
};

class EdgeBands : public WindowCommands, public ::testing::WithParamInterface<BandCase> {};

TEST_P(EdgeBands, ShowTheResizeCursorOfTheirEdge) {
    const BandCase& c = GetParam();
    StateSkin skin;
    ASSERT_EQ(skin.setColorMode(Argb(0xFF336699), {}, {}, {}, 0, 0), 1);
    HostCreateArgs args;
    args.edgeResizing = 1;
    args.layered = 0;
    if (c.skinned) args.frameSkin = &skin;
    ASSERT_TRUE(make(args));
    EXPECT_EQ(cursorShapeAfterMove(c.x, c.y), c.cursor ? c.cursor : IDC_ARROW);
}

const BandCase kBandCases[] = {
    {"RightBandStartsThreeFromTheEdge", false, kWidth - 3, 100, IDC_SIZEWE},
    {"FourFromTheRightIsInside", false, kWidth - 4, 100, 0},
    {"Left", false, 3, 100, IDC_SIZEWE},
    {"Top", false, 150, 3, IDC_SIZENS},
    {"Bottom", false, 150, kHeight - 3, IDC_SIZENS},
    {"TopLeft", false, 2, 2, IDC_SIZENWSE},
    {"TopRight", false, kWidth - 1, 2, IDC_SIZENESW},
    {"BottomLeft", false, 2, kHeight - 1, IDC_SIZENESW},
    {"BottomRight", false, kWidth - 1, kHeight - 1, IDC_SIZENWSE},
    {"Interior", false, 150, 100, 0},
    // With the inset of 5 only the bottom band is left: y >= H - 8.
    {"SkinnedLeftBandIsEmpty", true, 0, 100, 0},
    {"SkinnedTopBandIsEmpty", true, 150, 0, 0},
    {"SkinnedRightBandIsEmpty", true, kWidth - 1, 100, 0},
    {"SkinnedBottomBand", true, 150, kHeight - 8, IDC_SIZENS},
    {"SkinnedAboveTheBottomBand", true, 150, kHeight - 9, 0},
};

INSTANTIATE_TEST_SUITE_P(Bands, EdgeBands, ::testing::ValuesIn(kBandCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowCommands, NoResizeCursorOverAFocusableElementOrOnAMaximisedWindow) {
    HostCreateArgs args;
    args.edgeResizing = 1;
    ASSERT_TRUE(make(args));
    TestElement box;
    ASSERT_EQ(addElement(box, {kWidth - 20, 50, kWidth, 150}, 1), 1);
    EXPECT_EQ(cursorShapeAfterMove(kWidth - 2, 100), IDC_ARROW);
    EXPECT_EQ(cursorShapeAfterMove(150, kHeight - 2), IDC_SIZENS);
    host.maximize();
    EXPECT_EQ(cursorShapeAfterMove(150, 738 - 2), IDC_ARROW);
}

// ---- Through the system's loops ---------------------------------------------------------

TEST_F(WindowCommands, ABodyDragMovesTheWindowAndFiresTheLeftUpRoutineOnce) {
    ASSERT_TRUE(make());
    RecordingRoutine up(1, 5);
    host.setLeftButtonUpHandler(up.handle);
    gesture({250, 200}, 30, 20);
    EXPECT_EQ(windowRect(), (Rect{kLeft + 30, kTop + 20, kLeft + 30 + kWidth, kTop + 20 + kHeight}));
    EXPECT_EQ(up.calls.size(), 1u);
    // The loop's last word before the capture goes is WM_MOVING; the release is its own.
    const std::vector<UINT> order =
        heard({WM_NCLBUTTONDOWN, WM_SYSCOMMAND, WM_MOVING, WM_CAPTURECHANGED, WM_EXITSIZEMOVE, WM_LBUTTONUP});
    ASSERT_GE(order.size(), 5u);
    EXPECT_EQ(order[0], WM_NCLBUTTONDOWN);
    EXPECT_EQ(order[1], WM_SYSCOMMAND);
    EXPECT_EQ(order[order.size() - 3], WM_MOVING);
    EXPECT_EQ(order[order.size() - 2], WM_CAPTURECHANGED);
    EXPECT_EQ(order.back(), WM_EXITSIZEMOVE);
    EXPECT_EQ(std::count(order.begin(), order.end(), WM_LBUTTONUP), 0);
    EXPECT_EQ(host.getEdgeResizing(), 0);
}

// A busy program reads a quick drag whole before it handles the press: the press, the pointer's
// way and the release all wait in the queue at once. The window still follows the way, as
// the button was held for every message of it.
TEST_F(WindowCommands, ADragReadWholeBeforeThePressIsHandledStillMovesTheWindow) {
    ASSERT_TRUE(make());
    RecordingRoutine up(1, 5);
    host.setLeftButtonUpHandler(up.handle);
    headless::mouseMove({250, 200});
    pump();
    headless::mouseDown({250, 200});
    for (int step = 1; step <= 10; ++step) headless::mouseMove({250 + step * 3, 200 + step * 2});
    headless::mouseUp({280, 220});
    pump();
    EXPECT_EQ(windowRect(), (Rect{kLeft + 30, kTop + 20, kLeft + 30 + kWidth, kTop + 20 + kHeight}));
    EXPECT_EQ(up.calls.size(), 1u);
    EXPECT_EQ(GetCapture(), Hwnd());
    EXPECT_EQ(heard({WM_SYSCOMMAND}).size(), 1u);
}

TEST_F(WindowCommands, AClickWithoutMotionInTheLoopFiresTheLeftUpRoutineOnce) {
    ASSERT_TRUE(make());
    RecordingRoutine up(1, 5);
    host.setLeftButtonUpHandler(up.handle);
    headless::mouseMove({250, 200});
    headless::mouseDown({250, 200});
    pump();
    // A move with the button held (on the same spot) starts the loop, which gets the
    // release and no motion.
    hook.duringLoop = [] { headless::mouseUp({250, 200}); };
    SendMessage(w, WM_MOUSEMOVE, MK_LBUTTON, at(150, 100));
    pump();
    EXPECT_EQ(windowRect().left, kLeft);
    EXPECT_EQ(up.calls.size(), 1u);
    const std::vector<UINT> order = heard({WM_SYSCOMMAND, WM_MOVING, WM_CAPTURECHANGED, WM_LBUTTONUP});
    EXPECT_EQ(order, (std::vector<UINT>{WM_SYSCOMMAND, WM_CAPTURECHANGED}));
}

TEST_F(WindowCommands, AClickWithoutAnyMoveFiresTheLeftUpRoutineOnce) {
    ASSERT_TRUE(make());
    RecordingRoutine up(1, 5);
    host.setLeftButtonUpHandler(up.handle);
    headless::mouseMove({250, 200});
    headless::click({250, 200});
    pump();
    EXPECT_EQ(up.calls.size(), 1u);
    EXPECT_TRUE(heard({WM_SYSCOMMAND}).empty());
}

// The press's own handlers run before the mouse is held for a drag (one may open a menu or a
// dialog that needs it); the hold lasts until the release.
TEST_F(WindowCommands, ThePressHandlersRunBeforeTheMouseIsHeldForADrag) {
    ASSERT_TRUE(make());
    Hwnd heldDuringHandler = w;
    const std::intptr_t down = RegisterCallable(
        [&](const std::intptr_t*, int) {
            heldDuringHandler = GetCapture();
            return std::intptr_t{1};
        },
        5);
    host.setLeftButtonDownHandler(down);
    headless::mouseMove({250, 200});
    headless::mouseDown({250, 200});
    pump();
    EXPECT_EQ(heldDuringHandler, Hwnd());
    EXPECT_EQ(GetCapture(), w);
    headless::mouseUp({250, 200});
    pump();
    EXPECT_EQ(GetCapture(), Hwnd());
    ReleaseCallable(down);
}

TEST_F(WindowCommands, TheRightEdgeResizesThroughTheSizeLoopWithinTheLimits) {
    HostCreateArgs args;
    args.edgeResizing = 1;
    ASSERT_TRUE(make(args));
    host.setSizeLimits(250, 150, 360);
    // Press in the right band and pull.
    auto pull = [&](int edgeX, int by) { gesture({edgeX - 1, 200}, by, 0); };
    pull(kLeft + kWidth, 40);
    EXPECT_EQ(GetCursorShape(GetCursor()), IDC_SIZEWE);
    EXPECT_EQ(windowRect(), (Rect{kLeft, kTop, kLeft + kWidth + 40, kTop + kHeight}));
    EXPECT_EQ(host.layerWidth(), kWidth + 40);
    pull(kLeft + kWidth + 40, 200);  // past the maximum width
    EXPECT_EQ(windowRect().width(), 360);
    pull(kLeft + 360, -300);  // below the minimum width
    EXPECT_EQ(windowRect().width(), 250);
    EXPECT_EQ(heard({WM_SYSCOMMAND}).size(), 3u);
}

TEST_F(WindowCommands, ALabelAndTheInsideOfAResizableWindowDragItToo) {
    HostCreateArgs args;
    args.edgeResizing = 1;
    ASSERT_TRUE(make(args));
    TestElement label;
    ASSERT_EQ(addElement(label, {20, 20, 120, 60}, 0), 1);
    gesture({kLeft + 70, kTop + 40}, 10, 5);
    EXPECT_EQ(windowRect().left, kLeft + 10);
    EXPECT_EQ(windowRect().top, kTop + 5);
    gesture({kLeft + 10 + 200, kTop + 5 + 150}, -20, 10);  // the body, away from the bands
    EXPECT_EQ(windowRect().left, kLeft - 10);
    EXPECT_EQ(windowRect().top, kTop + 15);
    EXPECT_EQ(windowRect().width(), kWidth);
}

TEST_F(WindowCommands, APressOnAFocusableElementNeitherMovesNorResizes) {
    HostCreateArgs args;
    args.edgeResizing = 1;
    ASSERT_TRUE(make(args));
    TestElement box;
    ASSERT_EQ(addElement(box, {100, 50, 200, 150}, 1), 1);
    gesture({kLeft + 150, kTop + 100}, 20, 20);
    EXPECT_EQ(windowRect().left, kLeft);
    EXPECT_TRUE(heard({WM_NCLBUTTONDOWN, WM_SYSCOMMAND}).empty());
}

TEST_F(WindowCommands, WithoutDragMoveTheBodyStaysPutAndAMaximisedWindowIsNotDragged) {
    HostCreateArgs args;
    args.dragMove = 0;
    ASSERT_TRUE(make(args));
    gesture({250, 200}, 40, 20);
    EXPECT_EQ(windowRect().left, kLeft);
    host.dragMove(1);
    host.maximize();
    gesture({500, 300}, 40, 20);
    EXPECT_EQ(windowRect(), (Rect{0, 0, 1024, 738}));
    EXPECT_TRUE(heard({WM_NCLBUTTONDOWN}).empty());
}

TEST_F(WindowCommands, NamedEdgesRunTheSizeLoopAndUnknownNamesSendNothing) {
    ASSERT_TRUE(make());
    for (const char* name : {"", "左边 ", "left", "底"}) EXPECT_EQ(host.beginEdgeResize(name), 1) << name;
    EXPECT_TRUE(heard({WM_SYSCOMMAND}).empty());
    // With the button up the loop ends at once; the command reached the window.
    host.beginEdgeResize("右下");
    ASSERT_EQ(hook.calls.empty(), false);
    const auto& last = *std::find_if(hook.calls.rbegin(), hook.calls.rend(),
                                     [](const auto& c) { return c[2] == WM_SYSCOMMAND; });
    EXPECT_EQ(last[3], 61448);
}

// ---- Maximise, minimise, restore ---------------------------------------------------------

TEST_F(WindowCommands, MaximiseNarrowsTheSkinnedFrameAndRestorePutsItBack) {
    StateSkin skin;
    ASSERT_EQ(skin.setColorMode(Argb(0xFF336699), {}, {}, {}, 0, 6), 1);
    HostCreateArgs args;
    args.frameSkin = &skin;
    args.frameBorder = 1;
    ASSERT_TRUE(make(args));
    // A move settles the border the way every later change of the skinned window does.
    host.move();
    const int border = host.borderWidth();
    ASSERT_GT(border, 3);
    const std::intptr_t regionBorder = GetProp(w, prop::CK_bkdkd);
    host.maximize();
    EXPECT_EQ(host.isMaximized(), 1);
    EXPECT_EQ(host.borderWidth(), 3);
    EXPECT_EQ(GetProp(w, prop::CK_bkdkd), 3);
    EXPECT_EQ(windowRect(), (Rect{0, 0, 1024, 738}));
    host.restore();
    EXPECT_EQ(host.isMaximized(), 0);
    EXPECT_EQ(host.isMinimized(), 0);
    EXPECT_EQ(host.borderWidth(), border);
    EXPECT_EQ(GetProp(w, prop::CK_bkdkd), regionBorder);
    EXPECT_EQ(windowRect(), (Rect{kLeft, kTop, kLeft + kWidth, kTop + kHeight}));
}

TEST_F(WindowCommands, TheFrameStyleChoosesTheMaximisedBorder) {
    StateSkin skin;
    ASSERT_EQ(skin.setColorMode(Argb(0xFF336699), {}, {}, {}, 0, 6), 1);
    HostCreateArgs args;
    args.frameSkin = &skin;
    args.frameBorder = 1;
    args.frameStyle = 1;
    ASSERT_TRUE(make(args));
    host.move();
    const int border = host.borderWidth();
    host.maximize();
    EXPECT_EQ(host.borderWidth(), 2);
    host.restore();
    EXPECT_EQ(host.borderWidth(), border);
}

TEST_F(WindowCommands, RestoreAfterMinimisingAMaximisedWindowClearsBothFlags) {
    ASSERT_TRUE(make());
    host.maximize();
    host.minimize();
    EXPECT_EQ(host.isMinimized(), 1);
    EXPECT_TRUE(IsIconic(w));
    host.restore();
    EXPECT_EQ(host.isMaximized(), 0);
    EXPECT_EQ(host.isMinimized(), 0);
    EXPECT_FALSE(IsIconic(w));
}

// ---- Region, topmost, limits, window longs -----------------------------------------------

TEST_F(WindowCommands, AFramedRoundWindowWithoutAlphaGetsItsRoundRegion) {
    HostCreateArgs args;
    args.layered = 0;
    args.frameBorder = 1;
    args.roundCorners = 1;
    ASSERT_TRUE(make(args));
    // The corners are cut: the screen's corner point belongs to no window of ours.
    EXPECT_NE(WindowFromPoint({kLeft, kTop}), w);
    EXPECT_EQ(WindowFromPoint({kLeft + 3, kTop + 3}), w);
    EXPECT_EQ(WindowFromPoint({kLeft + kWidth / 2, kTop}), w);
    // Without a frame the window keeps its whole rectangle.
    HostWindow square;
    HostCreateArgs plain;
    plain.x = 600, plain.y = 400, plain.width = 100, plain.height = 100, plain.layered = 0;
    plain.backgroundColor = 0x303030;
    ASSERT_TRUE(square.create(plain));
    pump();
    EXPECT_EQ(WindowFromPoint({600, 400}), square.getHwnd());
}

TEST_F(WindowCommands, TheInnerRectangleIsTheClientLessTheBorder) {
    HostCreateArgs args;
    args.frameBorder = 1;
    ASSERT_TRUE(make(args));
    EXPECT_EQ(host.getInnerRect(), (Rect{2, 2, kWidth - 2, kHeight - 2}));
}

TEST_F(WindowCommands, TopmostIsReportedSetAndClearedButNotInChildMode) {
    ASSERT_TRUE(make());
    EXPECT_EQ(host.setTopmost(), 0);
    EXPECT_EQ(host.setTopmost(1), 1);
    EXPECT_NE(GetWindowLong(w, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    EXPECT_EQ(host.setTopmost(), 1);
    EXPECT_EQ(host.setTopmost(0), 0);
    EXPECT_EQ(GetWindowLong(w, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    EXPECT_TRUE(IsWindowVisible(w));
    host.setChildMode(1);
    EXPECT_EQ(host.setTopmost(1), 0);
    EXPECT_EQ(GetWindowLong(w, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
}

TEST_F(WindowCommands, BringToTopPutsTheWindowAboveAnother) {
    ASSERT_TRUE(make());
    const Hwnd other = plainWindow({0, 0, 50, 50});
    ASSERT_EQ(headless::zOrder().front(), other);
    EXPECT_EQ(host.bringToTop(1), 1);
    EXPECT_EQ(headless::zOrder().front(), w);
    EXPECT_EQ(host.bringToTop(0), 1);
    EXPECT_EQ(GetWindowLong(w, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
}

TEST_F(WindowCommands, SizeLimitsAnswerTheMinMaxQueryWithTheWorkAreaForMissingMaximums) {
    ASSERT_TRUE(make());
    host.setSizeLimits(120, 80);
    MINMAXINFO info;
    SendMessage(w, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMinTrackSize, (Point{120, 80}));
    EXPECT_EQ(info.ptMaxTrackSize, (Point{1024, 738}));
    host.setSizeLimits({}, {}, 500, 400, 0);  // off: the query is left as the system made it
    MINMAXINFO untouched;
    untouched.ptMaxTrackSize = {7, 7};
    SendMessage(w, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&untouched));
    EXPECT_EQ(untouched.ptMaxTrackSize, (Point{7, 7}));
}

TEST_F(WindowCommands, ChangeWindowLongReportsWhetherTheValueChanged) {
    ASSERT_TRUE(make());
    const std::intptr_t style = GetWindowLong(w, GWL_STYLE);
    // Removing and adding a bit that is set already changes nothing.
    EXPECT_EQ(HostWindow::changeWindowLong(w, GWL_STYLE, WS_VISIBLE, WS_VISIBLE, SWP_FRAMECHANGED), 0);
    EXPECT_EQ(GetWindowLong(w, GWL_STYLE), style);
    EXPECT_EQ(HostWindow::changeWindowLong(w, GWL_EXSTYLE, 0, WS_EX_TOOLWINDOW, 0), 1);
    EXPECT_NE(GetWindowLong(w, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0);
}

TEST_F(WindowCommands, ElementFocusableReadsAndStoresWithinTheElementList) {
    ASSERT_TRUE(make());
    TestElement e;
    ASSERT_EQ(e.create(w, 0, {10, 10, 50, 50}), 1);
    EXPECT_EQ(elementFocusable(w, 1, 1, 1), 1);
    EXPECT_EQ(elementFocusable(w, 1, 0, 0), 1);
    EXPECT_EQ(elementFocusable(w, 1, 0, 1), 0);
    EXPECT_EQ(elementFocusable(w, 2, 1, 1), 0);
    EXPECT_EQ(elementFocusable(w, 0, 1, 1), 0);
    EXPECT_EQ(elementFocusable(plainWindow({0, 0, 5, 5}), 1, 1, 1), 0);
}

// ---- Redraw -------------------------------------------------------------------------------

TEST_F(WindowCommands, RedrawPresentsALayeredWindowAndMarksTheFirstShow) {
    HostCreateArgs args;
    args.visible = 0;
    ASSERT_TRUE(make(args));
    ASSERT_EQ(GetProp(w, prop::Fc_Ckscxswc), 0);
    ShowWindow(w, SW_SHOWNA);
    const int before = headless::presentCount(w);
    host.redraw();
    EXPECT_GT(headless::presentCount(w), before);
    EXPECT_EQ(GetProp(w, prop::Fc_Ckscxswc), 1);
}

TEST_F(WindowCommands, ARedrawGivenZeroOnAPlainWindowWaitsForThePaintMessage) {
    HostCreateArgs args;
    args.layered = 0;
    ASSERT_TRUE(make(args));
    const int fullBefore = host.fullRedraws();
    host.redraw(0);
    EXPECT_EQ(host.repaintPending(), 1);
    Rect dirty;
    EXPECT_TRUE(GetUpdateRect(w, &dirty, 0));
    pump();
    EXPECT_EQ(host.repaintPending(), 0);
    EXPECT_EQ(host.fullRedraws(), fullBefore);
}

}  // namespace
}  // namespace sonivex
