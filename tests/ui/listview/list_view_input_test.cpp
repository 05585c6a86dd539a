// The list view under the mouse: hit-test boundaries, hot tracking and its handler, the
// scroll bars' area, column-edge drags through the host, the wheel, double and right
// clicks, leaving, the item lock, scrolling a row into view, and handlers that change
// the rows or destroy the host in the middle of a message.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "platform/backend/headless/Headless.h"
#include "ui/core/ItemLock.h"
#include "ui/listview/list_view_input_scene.h"

namespace sonivex::testing {
namespace {

using namespace platform;

class ListViewInputTest : public ListViewInputScene {
protected:
    // Sends through the host window, which routes the mouse as the window system would.
    void viaHost(UINT msg, WPARAM keys, LPARAM point) { SendMessage(window, msg, keys, point); }
    LPARAM hostPoint(int x, int y) const { return at(list, x, y); }
};

TEST_F(ListViewInputTest, HitTestsFindGripsHeaderAndRowsAtTheirEdges) {
    struct Row {
        const char* name;
        int x, y;
        int hit, grip;
    };
    // Column 1 ends at x 101, column 2 at 161; the header band is y 2..21; row k spans
    // y 21 + 26 (k - 1) to 26 more.
    const Row rows[] = {
        {"on column 1's edge", 101, 10, -2, 1},
        {"3 pixels left of it", 98, 10, -2, 1},
        {"4 pixels left of it", 97, 10, -1, 0},
        {"on column 2's edge", 161, 10, -2, 2},
        {"the band's top line is not the grip", 101, 1, -1, 0},
        {"the band's last line", 101, 21, -2, 1},
        {"row 1's first line", 50, 22, 1, 0},
        {"row 1's last line (row 2's first)", 50, 47, 1, 0},
        {"row 2", 50, 48, 2, 0},
        {"right of the rows", 170, 30, 0, 0},
        {"below the rows", 50, 21 + kRows * 26 + 5, 0, 0},
    };
    makeList();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        int grip = 99;
        EXPECT_EQ(list.hitTest(list.getHostLeft() + row.x, list.getHostTop() + row.y, grip), row.hit);
        if (row.hit <= 0) {
            EXPECT_EQ(grip, row.grip);
        }
        EXPECT_EQ(list.itemAtPoint(list.getHostLeft() + row.x, list.getHostTop() + row.y), row.hit);
    }
    // Without a header the same points are rows.
    list.destroyElement();
    ReportModeArgs args;
    args.headerVisible = 0;
    makeList(args);
    int grip = 0;
    EXPECT_EQ(list.hitTest(list.getHostLeft() + 101, list.getHostTop() + 10, grip), 1);
    EXPECT_EQ(list.hitTest(list.getHostLeft() + 50, list.getHostTop() + 1, grip), 1);
}

TEST_F(ListViewInputTest, HotTrackingTellsTheNewRowThenTheOld) {
    makeList();
    list.setHotChangedHandler(journal.routine("hot", 4));
    struct Step {
        const char* name;
        LPARAM point;
        int hot, lastHot;
        std::vector<std::string> calls;
    };
    const Step steps[] = {
        {"onto row 3", onRow(3), 3, 3, {"hot 3 0"}},
        {"within row 3", onRow(3, 60), 3, 3, {}},
        {"onto row 5", onRow(5), 5, 5, {"hot 5 3"}},
        {"into the header", at(list, 30, 10), -1, 5, {}},
        {"below the rows", belowRows(), 0, 0, {"hot 0 5"}},
        {"onto row 2", onRow(2), 2, 2, {"hot 2 0"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        journal.entries.clear();
        move(step.point);
        EXPECT_EQ(list.state().hotItem, step.hot);
        EXPECT_EQ(list.state().lastHotItem, step.lastHot);
        EXPECT_EQ(journal.entries, step.calls);
        for (int i = 1; i <= kRows; ++i) EXPECT_EQ(list.item(i)->hot, i == step.lastHot ? 1 : 0) << i;
    }
    send(list, WM_MOUSELEAVE);
    EXPECT_EQ(list.state().hotItem, 0);
    EXPECT_EQ(list.item(2)->hot, 0);
}

TEST_F(ListViewInputTest, TheHoveredRowShowsItsLookAndLosesItOnLeaving) {
    ReportModeArgs args;
    args.backColour = 0xFFFFFF;
    args.backAlpha = 255;
    makeList(args);
    const int index = list.getIndex();
    const auto pixel = [&](int row) { return bufferPixel(index, 90, 21 + (row - 1) * 26 + 13); };
    const std::uint32_t plain = pixel(2);
    move(onRow(2));
    EXPECT_NE(pixel(2), plain);
    move(onRow(3));
    EXPECT_EQ(pixel(2), plain);
    EXPECT_NE(pixel(3), plain);
    send(list, WM_MOUSELEAVE);
    EXPECT_EQ(pixel(3), plain);
    // A click draws the selected look; the next click takes it away again.
    click(onRow(4));
    const std::uint32_t selected = pixel(4);
    EXPECT_NE(selected, plain);
    click(onRow(5));
    move(belowRows());
    EXPECT_EQ(pixel(4), plain);
    EXPECT_EQ(pixel(5), selected);
}

// A move from one row to the next shows those two rows on the screen, not the element.
TEST_F(ListViewInputTest, AHoverChangeShowsOnlyTheTwoRowsItChanged) {
    makeList();
    ShowWindow(window, SW_SHOWNOACTIVATE);
    pump();
    move(onRow(2));
    headless::takePresentedAreas(window);
    move(onRow(3));
    const std::vector<Rect> shown = headless::takePresentedAreas(window);
    const auto covers = [&](int row) {
        const int x = kLeft + 50, y = kTop + 21 + (row - 1) * 26 + 13;
        return std::any_of(shown.begin(), shown.end(), [&](const Rect& r) {
            return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
        });
    };
    EXPECT_TRUE(covers(2)) << "the row that lost the mouse kept its hot look on the screen";
    EXPECT_TRUE(covers(3));
    EXPECT_FALSE(covers(5));
    EXPECT_FALSE(covers(1));
}

// With the hot look on the cell alone, a move to another column of the hot row moves it.
TEST_F(ListViewInputTest, TheHotCellFollowsTheMouseAcrossTheColumns) {
    ReportModeArgs args;
    args.hotWholeRow = 0;
    args.backColour = 0xFFFFFF;
    args.backAlpha = 255;
    makeList(args);
    const int index = list.getIndex();
    const int y = 21 + 26 + 13;
    const std::uint32_t plain = bufferPixel(index, 130, y);
    move(onRow(2, 50));
    EXPECT_EQ(list.state().hotColumn, 1);
    EXPECT_NE(bufferPixel(index, 50, y), plain);
    EXPECT_EQ(bufferPixel(index, 130, y), plain);
    move(onRow(2, 130));
    EXPECT_EQ(list.state().hotColumn, 2);
    EXPECT_EQ(bufferPixel(index, 50, y), plain);
    EXPECT_NE(bufferPixel(index, 130, y), plain);
}

// A tile with the pressed look shows it while the button is down and its selected look
// after the release.
TEST_F(ListViewInputTest, ATileLooksPressedUntilTheRelease) {
    ListModeArgs args;
    args.pressedLook = 1;
    args.backColour = 0xFFFFFF;
    args.backAlpha = 255;
    ASSERT_GT(makeIcons(args), 0);
    addRows(3);
    const RectF r = list.getItemRect(2);
    const int px = static_cast<int>(r.x) + 10, py = static_cast<int>(r.y) + 60;
    const LPARAM point = at(list, px, py);
    move(point);
    const std::uint32_t hot = bufferPixel(list.getIndex(), px, py);
    send(list, WM_LBUTTONDOWN, MK_LBUTTON, point);
    const std::uint32_t pressed = bufferPixel(list.getIndex(), px, py);
    send(list, WM_LBUTTONUP, 0, point);
    const std::uint32_t released = bufferPixel(list.getIndex(), px, py);
    EXPECT_NE(pressed, hot);
    EXPECT_NE(released, pressed);
    EXPECT_EQ(list.item(2)->pressed, 0);
    EXPECT_EQ(list.selectedItems(), std::vector<int>{2});
}

TEST_F(ListViewInputTest, AMoveOverTheVerticalBarEndsTheHover) {
    ReportModeArgs args;
    args.firstColumnWidth = 196;  // rows reach under the bar at x 186..198
    args.height = 150;
    ASSERT_GT(makeReport(args), 0);
    addRows(20);
    ASSERT_EQ(list.state().vScrollShown, 1);
    list.setHotChangedHandler(journal.routine("hot", 4));
    move(onRow(2));
    ASSERT_EQ(list.state().hotItem, 2);
    move(at(list, 190, static_cast<int>(list.getItemRect(2).y) + 10));
    EXPECT_EQ(list.state().hotItem, 0);
    EXPECT_EQ(list.state().lastHotItem, 0);
    EXPECT_EQ(list.item(2)->hot, 0);
    // A click there is the bar's, never a selection.
    send(list, WM_LBUTTONDOWN, MK_LBUTTON, at(list, 190, 60));
    EXPECT_TRUE(list.selectedItems().empty());
}

TEST_F(ListViewInputTest, AColumnEdgeDragResizesUntilTheMouseLetsGo) {
    struct Row {
        const char* name;
        std::optional<int> handlerResult;  // none: no handler
        int columnResize;
        int widthAfterDrag;
    };
    const Row rows[] = {
        {"without a handler", {}, 1, 140},
        {"a handler that agrees", 1, 1, 140},
        {"a handler that refuses", 0, 1, 100},
        {"columns that cannot be resized", {}, 0, 100},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        list.destroyElement();
        ReportModeArgs args;
        args.columnResize = row.columnResize;
        makeList(args);
        RecordingRoutine handler(row.handlerResult.value_or(0));
        if (row.handlerResult) list.setColumnResizeHandler(handler.handle);
        viaHost(WM_MOUSEMOVE, 0, hostPoint(100, 10));
        viaHost(WM_LBUTTONDOWN, MK_LBUTTON, hostPoint(100, 10));
        EXPECT_EQ(list.state().resizingColumnEdge, row.columnResize);
        viaHost(WM_MOUSEMOVE, MK_LBUTTON, hostPoint(140, 12));
        EXPECT_EQ(list.getColumnWidth(1), row.widthAfterDrag);
        if (row.handlerResult) {
            ASSERT_FALSE(handler.calls.empty());
            EXPECT_EQ(handler.calls.back(), (std::vector<std::intptr_t>{list.getIndex(), 1, 140, 0, 0}));
        }
        // Released outside the element: the host still brings the release here.
        viaHost(WM_LBUTTONUP, 0, hostPoint(260, 10));
        EXPECT_EQ(list.state().resizingColumnEdge, 0);
        viaHost(WM_MOUSEMOVE, MK_LBUTTON, hostPoint(170, 10));
        EXPECT_EQ(list.getColumnWidth(1), row.widthAfterDrag);
        // A grip press that does not drag selects nothing either.
        EXPECT_EQ(list.getSelectedIndex(), 0);
    }
}

TEST_F(ListViewInputTest, AColumnDragEndsWhenItsReleaseOrCaptureIsLost) {
    struct Row {
        const char* name;
        std::function<void()> lose;
    };
    const Row rows[] = {
        {"the mouse leaves", [this] { send(list, WM_MOUSELEAVE); }},
        {"a move comes with the button up", [this] { move(hostPoint(150, 10)); }},
        {"another window takes the capture", [this] { SetCapture(plainWindow({0, 0, 10, 10})); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        list.destroyElement();
        makeList();
        viaHost(WM_MOUSEMOVE, 0, hostPoint(100, 10));
        viaHost(WM_LBUTTONDOWN, MK_LBUTTON, hostPoint(100, 10));
        ASSERT_EQ(list.state().resizingColumnEdge, 1);
        row.lose();
        // The next move with the button held resizes nothing and hovers rows again.
        send(list, WM_MOUSEMOVE, MK_LBUTTON, onRow(3, 120));
        EXPECT_EQ(list.state().resizingColumnEdge, 0);
        EXPECT_EQ(list.getColumnWidth(1), 100);
        EXPECT_EQ(list.state().hotItem, 3);
        ReleaseCapture();
    }
}

// A press holds the host's mouse until its release; a release that went elsewhere (a
// handler's modal loop ate it) ends the hold at the next move without the button.
TEST_F(ListViewInputTest, APressWhoseReleaseWasLostLetsGoOfTheMouse) {
    makeList();
    viaHost(WM_MOUSEMOVE, 0, onRow(2));
    viaHost(WM_LBUTTONDOWN, MK_LBUTTON, onRow(2));
    EXPECT_EQ(hostRec().cursorElement, list.getIndex());
    viaHost(WM_MOUSEMOVE, MK_LBUTTON, onRow(3));
    EXPECT_EQ(hostRec().cursorElement, list.getIndex());
    viaHost(WM_MOUSEMOVE, 0, onRow(3));
    EXPECT_EQ(hostRec().cursorElement, 0);
    EXPECT_EQ(list.state().leftButtonHeld, 0);
}

// Through the host: a click focuses the list, and the arrow keys then reach it.
TEST_F(ListViewInputTest, AClickedListTakesTheArrowKeys) {
    makeList();
    RecordingRoutine selected(0, 3);
    list.setSelectionHandler(selected.handle);
    viaHost(WM_MOUSEMOVE, 0, onRow(2));
    viaHost(WM_LBUTTONDOWN, MK_LBUTTON, onRow(2));
    viaHost(WM_LBUTTONUP, 0, onRow(2));
    viaHost(WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(list.getSelectedIndex(), 3);
    EXPECT_EQ(thirdValues(selected), (std::vector<std::intptr_t>{2, 3}));
}

TEST_F(ListViewInputTest, TheWheelMovesTheBarByARowOnlyWhenItIsShownAndCanMove) {
    makeList();
    RecordingRoutine scrolled;
    list.setAuxiliaryRoutine(scrolled.handle);
    ASSERT_EQ(list.state().vScrollShown, 0);
    send(list, WM_MOUSEWHEEL, static_cast<WPARAM>(MAKELPARAM(0, -120)), onRow(1));
    EXPECT_TRUE(scrolled.calls.empty());

    addRows(30);
    ASSERT_EQ(list.state().vScrollShown, 1);
    VScrollBarElement& bar = list.vScrollBar();
    ASSERT_EQ(bar.position(), 1);
    send(list, WM_MOUSEWHEEL, static_cast<WPARAM>(MAKELPARAM(0, 120)), onRow(1));
    EXPECT_EQ(bar.position(), 1);
    EXPECT_TRUE(scrolled.calls.empty());
    send(list, WM_MOUSEWHEEL, static_cast<WPARAM>(MAKELPARAM(0, -120)), onRow(1));
    EXPECT_EQ(bar.position(), 1 + 26);
    EXPECT_EQ(scrolled.calls.size(), 1u);
    EXPECT_EQ(list.state().firstVisibleItem, 2);
    send(list, WM_MOUSEWHEEL, static_cast<WPARAM>(MAKELPARAM(0, 120)), onRow(2));
    EXPECT_EQ(bar.position(), 1);
    // At the end the bar stays and nothing is told.
    bar.position(bar.getMaximum());
    scrolled.calls.clear();
    send(list, WM_MOUSEWHEEL, static_cast<WPARAM>(MAKELPARAM(0, -120)), onRow(1));
    EXPECT_TRUE(scrolled.calls.empty());
}

TEST_F(ListViewInputTest, DoubleAndRightClicksPassWhatLiesUnderTheMouse) {
    ReportModeArgs args;
    args.firstColumnWidth = 196;
    makeList(args);
    ASSERT_EQ(list.state().vScrollShown, 0);
    list.setDoubleClickHandler(journal.routine("double", 4));
    list.setRightButtonDownHandler(journal.routine("down", 3));
    list.setRightButtonUpHandler(journal.routine("up", 3));
    move(onRow(2));
    // Under the hidden bar's place lie rows: the double click reaches them.
    send(list, WM_LBUTTONDBLCLK, MK_LBUTTON, at(list, 190, 60));
    send(list, WM_RBUTTONDOWN, MK_RBUTTON, at(list, 30, 10));
    send(list, WM_RBUTTONUP, 0, at(list, 197, 10));
    send(list, WM_RBUTTONDOWN, MK_RBUTTON, onRow(4));
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"double 2 1", "down -1", "up -2", "down 4"}));
}

TEST_F(ListViewInputTest, KeepingTheSelectionVisibleScrollsARowIntoView) {
    ReportModeArgs args;
    args.height = 150;
    ASSERT_GT(makeReport(args), 0);
    addRows(100);
    list.setKeepSelectionVisible(1);
    // A row in view is drawn selected although nothing scrolls.
    const std::uint32_t plain = bufferPixel(list.getIndex(), 100, 21 + 26 + 13);
    list.selectItem(2);
    EXPECT_NE(bufferPixel(list.getIndex(), 100, 21 + 26 + 13), plain);
    list.selectItem(40);
    const Rect r = list.itemRect(40);
    EXPECT_GT(r.top, 0);
    EXPECT_LE(r.bottom, 150);
    list.selectItem(3);
    EXPECT_GT(list.itemRect(3).bottom, 0);
    // A row half hidden at the top stays where it is.
    list.vScrollBar().position(list.vScrollBar().position() + 13);
    list.redraw();
    const int position = list.vScrollBar().position();
    list.scrollToItem(list.state().firstVisibleItem);
    EXPECT_EQ(list.vScrollBar().position(), position);
    EXPECT_EQ(list.scrollToItem(101), 0);
    // The arrow keys keep the moved row in view as well.
    list.selectItem(1);
    for (int i = 0; i < 20; ++i) send(list, WM_KEYDOWN, VK_DOWN);
    EXPECT_EQ(list.getSelectedIndex(), 21);
    EXPECT_LT(list.itemRect(21).top, 150);
    EXPECT_GT(list.itemRect(21).bottom, 21);
}

TEST_F(ListViewInputTest, TheItemLockDropsAClickWhileBusyAndLetsHandlersReenter) {
    makeList();
    ItemLock lock;
    list.setItemLock(&lock);
    int reentered = -1, otherThread = -1;
    list.setItemClickHandler(journal.routine("item", 4, [&] {
        reentered = tryEnterLock(&lock);
        if (reentered == 1) leaveLock(&lock);
        std::thread probe([&] { otherThread = tryEnterLock(&lock); });
        probe.join();
    }));
    ForeignLockHolder holder(lock);
    click(onRow(2));
    EXPECT_TRUE(journal.entries.empty());
    EXPECT_TRUE(list.selectedItems().empty());
    EXPECT_EQ(list.state().hotItem, 2);  // the hit test itself is not dropped
    holder.release();
    click(onRow(2));
    EXPECT_EQ(journal.entries, std::vector<std::string>{"item 2 1"});
    EXPECT_EQ(list.selectedItems(), std::vector<int>{2});
    EXPECT_EQ(reentered, 1);
    EXPECT_EQ(otherThread, 0);
    list.clearItemLock();
}

// A handler that deletes rows or clears the list in the middle of a message leaves the
// list consistent and nothing dangling (the sanitizers watch this test).
TEST_F(ListViewInputTest, HandlersMayChangeTheRowsInTheMiddleOfAMessage) {
    struct Row {
        const char* name;
        const char* handler;
        std::function<void(ListViewElement&)> change;
    };
    const auto deleteRow = [](ListViewElement& l) { l.deleteItem(3); };
    const auto deleteAll = [](ListViewElement& l) { l.clearItems(); };
    const Row rows[] = {
        {"item click deletes the clicked row", "item", deleteRow},
        {"item click clears", "item", deleteAll},
        {"selection deletes the row", "select", deleteRow},
        {"selection clears", "select", deleteAll},
        {"hot change deletes the row", "hot", deleteRow},
        {"hot change clears", "hot", deleteAll},
        {"mark click clears", "mark", deleteAll},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        list.destroyElement();
        makeList();
        list.selectItem(5);
        list.selectItem(6);
        const std::string name = row.handler;
        const std::intptr_t routine = journal.routine(name, 5, [&] { row.change(list); });
        if (name == "item") list.setItemClickHandler(routine);
        if (name == "select") list.setSelectionHandler(routine);
        if (name == "hot") list.setHotChangedHandler(routine);
        if (name == "mark") list.setMarkClickHandler(routine);
        if (name == "mark") {
            list.itemRecord(3)->markSize = {200, 200};
            list.itemRecord(3)->markOffset = {0, 0};
        }
        click(onRow(3));
        move(onRow(1));
        send(list, WM_KEYDOWN, VK_DOWN);
        click(onRow(1), MK_LBUTTON | MK_SHIFT);
        send(list, WM_MOUSELEAVE);
        for (int s : list.selectedItems()) {
            ASSERT_NE(list.item(s), nullptr) << s;
            EXPECT_EQ(list.item(s)->selected, 1) << s;
        }
        const int current = list.getSelectedIndex();
        EXPECT_TRUE(current == 0 || (list.item(current) && list.item(current)->selected == 1)) << current;
        EXPECT_LE(list.state().anchorItem, list.getItemCount());
    }
}

// A destroy in the middle of a hover and a press leaves nothing of them for the next
// creation; the settings that name no row stay.
TEST_F(ListViewInputTest, ADestroyedListStartsAfreshWhenCreatedAgain) {
    makeList();
    RecordingRoutine resized(1), rightDown;
    list.setColumnResizeHandler(resized.handle);
    list.setRightButtonDownHandler(rightDown.handle);
    move(onRow(2));
    send(list, WM_LBUTTONDOWN, MK_LBUTTON, onRow(2));
    list.destroyElement();
    EXPECT_EQ(list.getItemCount(), 0);
    EXPECT_TRUE(list.selectedItems().empty());
    EXPECT_EQ(list.state().hotItem, 0);
    EXPECT_EQ(list.state().selectedItem, 0);
    EXPECT_EQ(list.state().columnResizeHandler, resized.handle);
    EXPECT_EQ(list.state().rightButtonDownHandler, rightDown.handle);
    EXPECT_EQ(list.state().selectionHandler, 0);
    makeList();
    click(onRow(3));
    EXPECT_EQ(list.selectedItems(), std::vector<int>{3});
    EXPECT_EQ(list.item(3)->hot, 1);
}

TEST_F(ListViewInputTest, HandlersMayDestroyTheHostInTheMiddleOfAMessage) {
    for (const char* handler : {"item", "select", "hot"}) {
        SCOPED_TRACE(handler);
        if (!IsWindow(window)) window = host.create({100, 100, 500, 400}, "host");
        ASSERT_TRUE(window);
        makeList();
        const std::intptr_t routine = journal.routine(handler, 5, [&] { DestroyWindow(window); });
        const std::string name = handler;
        if (name == "item") list.setItemClickHandler(routine);
        if (name == "select") list.setSelectionHandler(routine);
        if (name == "hot") list.setHotChangedHandler(routine);
        click(onRow(3));
        EXPECT_FALSE(IsWindow(window));
        EXPECT_EQ(list.getItemCount(), 0);
        EXPECT_TRUE(list.selectedItems().empty());
        EXPECT_EQ(list.state().hostWindow, Hwnd());
    }
}

}  // namespace
}  // namespace sonivex::testing
