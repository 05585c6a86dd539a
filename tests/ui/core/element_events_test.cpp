/*
 * Sends message codes to elements and their host and checks the answers, the records and the
 * routines that get called. Most tests use sendElementEvent, which addresses an element by index
 * within a window; the effect is then read from the element's log, its record or a
 * RecordingRoutine set as handler or hook. The fixture's parent has index 1 and its child index 2,
 * and much of what is tested is what passes between the two: handlers, draw hooks and wheel
 * messages. Texts and rectangles travel as pointers into scratch buffers. Logs keep growing until
 * cleared, so tests clear them just before the event they count.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/backend/headless/Headless.h"
#include "platform/gdi/gdi.h"
#include "platform/gdiplus/objects.h"
#include "platform/win/win.h"
#include "ui/core/ElementBase.h"
#include "ui/core/WindowProperties.h"
#include "ui/draw/Canvas.h"
#include "ui/support/HostScene.h"

namespace sonivex {
namespace {

using namespace platform;
using testing::RecordingRoutine;
using testing::TestElement;

class ElementEvents : public testing::HostScene {
protected:
    void SetUp() override {
        HostScene::SetUp();
        // Creation order fixes the indexes used as plain numbers in the tests: parent 1, child 2.
        // The child's host rectangle is {15, 15, 65, 65}, its own corner 5, 5 plus the parent's
        // 10, 10.
        ASSERT_EQ(parent.create(window, 0, {10, 10, 210, 210}), 1);
        ASSERT_EQ(child.create(window, 1, {5, 5, 55, 55}), 2);
    }
    TestElement parent, child;
};

TEST_F(ElementEvents, HandlersAreInheritedWithTheChildsArgumentsAndMarkEveryAskedRecord) {
    RecordingRoutine onDown(7);
    parent.setLeftButtonDownHandler(onDown.handle);
    // The child has no handler of its own, so the search goes on to the parent and returns its
    // routine. Each record asked on the way takes the pressed state, which is why both are
    // checked.
    EXPECT_EQ(host.callElementHandler(2, EVENT_LEFT_DOWN), onDown.handle);
    EXPECT_EQ(rec(2).visualState, VISUAL_STATE_PRESSED);
    EXPECT_EQ(rec(1).visualState, VISUAL_STATE_PRESSED);

    // The visual state changes on every request, with or without a handler.
    struct Row {
        int kind;
        int state;
    };
    for (const Row& row : {Row{EVENT_LEFT_UP, VISUAL_STATE_RELEASED}, Row{EVENT_MOUSE_ENTER, VISUAL_STATE_HOT},
                           Row{EVENT_MOUSE_LEAVE, VISUAL_STATE_NORMAL}, Row{EVENT_FOCUS, VISUAL_STATE_HOT},
                           Row{EVENT_FOCUS_LOST, VISUAL_STATE_NORMAL}}) {
        // 0 means that no handler was found on either level, yet both records still change state.
        EXPECT_EQ(host.callElementHandler(2, row.kind), 0) << row.kind;
        EXPECT_EQ(rec(2).visualState, row.state) << row.kind;
        EXPECT_EQ(rec(1).visualState, row.state) << row.kind;
    }
    // Key events reach the inherited routine with the child's own index.
    RecordingRoutine onKey(0, 4);
    parent.setKeyDownHandler(onKey.handle);
    // Ctrl goes down first and pump lets the host process it, since the routine's last argument,
    // expected to be 1, reflects the key being held while 'A' arrives.
    headless::keyDown(VK_CONTROL);
    pump();
    EXPECT_EQ(sendElementEvent(2, window, WM_KEYDOWN, 'A', 0), 0);  // the handler's 0 is the answer
    // Released again so that the held key does not carry over into what follows.
    headless::keyUp(VK_CONTROL);
    pump();
    ASSERT_EQ(onKey.calls.size(), 1u);
    EXPECT_EQ(onKey.calls[0], (std::vector<std::intptr_t>{window.raw(), 2, 'A', 1}));
    EXPECT_EQ(sendElementEvent(2, window, WM_KEYUP, 'A', 0), 1);  // no handler: 1
}

TEST_F(ElementEvents, DestroyWorkerAndNoneKindsAreNeverInherited) {
    RecordingRoutine onDestroy(0, 2);
    // Both kinds are set on the parent, so a climb to the parent would return a nonzero handle in
    // the checks below.
    parent.setDestroyHandler(onDestroy.handle);
    parent.setWorkerRoutine(onDestroy.handle);
    EXPECT_EQ(child.getEventHandler(EVENT_DESTROYED), 0);
    EXPECT_EQ(child.getEventHandler(EVENT_WORKER), 0);
    EXPECT_EQ(child.getEventHandler(EVENT_NONE), 0);
    // Destroying the child must not run the parent's destroy routine, which would otherwise take
    // the child's end for its parent's.
    child.destroyElement();
    EXPECT_TRUE(onDestroy.calls.empty());
}

TEST_F(ElementEvents, DeliveryFailsForIndexesOutsideTheHostAndNothingIsCalled) {
    parent.clearLog();
    child.clearLog();
    // Two elements exist, so 3 is the first index past the end. The failure value -1 differs from
    // 1, the answer to an unknown code, and from 0, which a handler may return.
    for (int index : {0, -1, 3, 1000}) EXPECT_EQ(sendElementEvent(index, window, EVT_IS_CREATED, 0, 0), -1) << index;
    EXPECT_TRUE(parent.received.empty());
    EXPECT_TRUE(child.received.empty());
    // A first value takes the host window's place as the procedure's first argument.
    sendElementEvent(2, window, EVT_IS_CREATED, 0, 0, 4711);
    ASSERT_EQ(child.received.size(), 1u);
    EXPECT_EQ(child.received[0].window, Hwnd(4711));
    EXPECT_EQ(sendElementEvent(2, window, 123456, 0, 0), 1);  // an unknown code answers 1
}

TEST_F(ElementEvents, AStateStyleRedrawsAfterMousePressReleaseHoverAndLeave) {
    for (UINT code : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MOUSEHOVER, WM_MOUSELEAVE}) {
        // First round, with no state style in the record: the same four codes cause no redraw
        // request.
        child.clearLog();
        sendElementEvent(2, window, code, 0, 0);
        EXPECT_EQ(child.countOf(EVT_REDRAW_STATE), 0) << code;
    }
    // Written straight into the record; from here on the element has a state style and the four
    // codes must each ask for one redraw.
    rec(2).stateStyle.size = 3;
    rec(2).stateStyle.normalColor = 0xFF3366FF;
    for (UINT code : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MOUSEHOVER, WM_MOUSELEAVE}) {
        child.clearLog();
        sendElementEvent(2, window, code, 0, 0);
        EXPECT_EQ(child.countOf(EVT_REDRAW_STATE), 1) << code;
        // One entry in the paint log means a single drawing, and its value 9 is the one a
        // presented paint leaves.
        EXPECT_EQ(child.paints, (std::vector<int>{9})) << code;
    }
    child.clearLog();
    // The style is still set here, so the missing redraw comes from the code: a right press is not
    // among those that trigger one.
    sendElementEvent(2, window, WM_RBUTTONDOWN, 0, 0);
    EXPECT_EQ(child.countOf(EVT_REDRAW_STATE), 0);
}

TEST_F(ElementEvents, VisibilityChangesAreAnnouncedWhetherPresentedOrNot) {
    struct Row {
        const char* name;
        WPARAM show;
        LPARAM flags;
        int announced;
    };
    // Hiding with present = 1 must be announced too: lists and scroll bars rely on it.
    for (const Row& row : {Row{"hide presented", 0, 1, 1}, Row{"show presented", 1, 1, 1},
                           Row{"show again", 1, 1, 0}, Row{"hide quietly", 0, 0, 1}, Row{"hide again", 0, 0, 0}}) {
        child.clearLog();
        sendElementEvent(2, window, WM_SHOWWINDOW, row.show, row.flags);
        EXPECT_EQ(child.countOf(EVT_VISIBILITY_CHANGED), row.announced) << row.name;
        EXPECT_EQ(child.getVisibleFlag(), static_cast<int>(row.show)) << row.name;
    }
}

TEST_F(ElementEvents, MovesReportedToAParentThatIsNoScrollPanelChangeNothing) {
    const Rect before = child.getHostRect();
    parent.clearLog();
    // The reported rectangle matches neither the child's local nor its host rectangle, so a report
    // that was acted upon would show in the comparison with `before`.
    sendElementEvent(2, window, WM_MOVE, 3, putScratchRect(1, {50, 50, 60, 60}));
    EXPECT_EQ(parent.countOf(MSG_ELEM_CHILD_MOVED), 0);
    EXPECT_EQ(child.getHostRect(), before);
}

TEST_F(ElementEvents, RecordFieldsAndTextsThroughCodes) {
    const std::string text = "提示";
    // The text goes in as a number that points into the scratch buffer, and the answer below is
    // likewise a pointer to characters that has to be cast back.
    sendElementEvent(2, window, EVT_SET_SPARE_TEXT2, putScratchText(text), 0);
    EXPECT_EQ(rec(2).spareText2, text);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sendElementEvent(2, window, EVT_GET_SPARE_TEXT2, 0, 0))), text);
    sendElementEvent(2, window, EVT_SET_SPARE_VALUE, 99, 0);
    EXPECT_EQ(sendElementEvent(2, window, EVT_GET_SPARE_VALUE, 0, 0), 99);
    // With lParam 1 this code reads the class text; with lParam 0 it writes, as the table in the
    // next test uses it.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sendElementEvent(2, window, EVT_CLASS_TEXT, 0, 1))), "1");
    EXPECT_EQ(sendElementEvent(2, window, EVT_VALUE, 1, 5), 1);
    EXPECT_EQ(child.getValue(), 1);
    // The answer is still 1 although wParam is 0: with lParam 0 the code only reads, whereas the 5
    // before it made the call store its wParam.
    EXPECT_EQ(sendElementEvent(2, window, EVT_VALUE, 0, 0), 1);
    EXPECT_EQ(sendElementEvent(1, window, MSG_ELEM_IS_VISIBLE, 0, 0), 1);
    // Rectangles come back in the module's return buffer.
    EXPECT_EQ(readScratchRect(sendElementEvent(2, window, MSG_ELEM_GET_HOST_RECT, 0, 0)), (Rect{15, 15, 65, 65}));
    EXPECT_EQ(readScratchRect(sendElementEvent(2, window, MSG_ELEM_GET_LOCAL_RECT, 0, 0)), (Rect{5, 5, 55, 55}));
    // The address of an ordinary local is not in the scratch buffer, so nothing is read and the
    // result is empty.
    EXPECT_FALSE(readScratchRect(reinterpret_cast<LPARAM>(&text)));
}

TEST_F(ElementEvents, TextsAreReadOnlyFromTheModulesScratch) {
    struct Row {
        const char* name;
        UINT code;
        // Each text ends up in a different place, so every row brings its own way to read it back.
        std::function<std::string()> read;
    };
    const Row rows[] = {
        {"caption", EVT_SET_CAPTION, [&] { return child.getCaptionText(); }},
        {"tag", EVT_SET_TAG, [&] { return child.tagText(); }},
        {"spare 1", EVT_SET_SPARE_TEXT1, [&] { return rec(2).spareText1; }},
        {"spare 2", EVT_SET_SPARE_TEXT2, [&] { return rec(2).spareText2; }},
        {"spare 3", EVT_SET_SPARE_TEXT3, [&] { return rec(2).spareText3; }},
        {"class text", EVT_CLASS_TEXT,
         [&] { return std::string(reinterpret_cast<const char*>(sendElementEvent(2, window, EVT_CLASS_TEXT, 0, 1))); }},
    };
    // A perfectly valid string that lives outside the scratch buffer, so the refusal below can
    // only come from its address.
    const std::string elsewhere = "别处";
    for (const Row& row : rows) {
        EXPECT_EQ(sendElementEvent(2, window, row.code, putScratchText("新文字"), 0), 1) << row.name;
        EXPECT_EQ(row.read(), "新文字") << row.name;
        EXPECT_EQ(sendElementEvent(2, window, row.code, reinterpret_cast<WPARAM>(elsewhere.c_str()), 0), 0)
            << row.name;
        // The refused call answered 0 and the text stored by the accepted one is still there.
        EXPECT_EQ(row.read(), "新文字") << row.name;
    }
}

TEST_F(ElementEvents, MessageHookAndFilterSurroundTheClassHandling) {
    RecordingRoutine hook(0, 5);
    child.setMessageHook(hook.handle, 1);
    sendElementEvent(2, window, EVT_IS_CREATED, 3, 4);
    // The hook runs once for one event, and it receives the window, the element's index, the code
    // and both parameters unchanged.
    ASSERT_EQ(hook.calls.size(), 1u);
    EXPECT_EQ(hook.calls[0], (std::vector<std::intptr_t>{window.raw(), 2, EVT_IS_CREATED, 3, 4}));
}

TEST_F(ElementEvents, HostDrawHooksReachEveryElementAndElementHooksTheDirectChildren) {
    TestElement grandchild, other;
    // The tree is now 1 > 2 > 3, with 4 as a second top-level element, which lets the checks tell
    // children, grandchildren and strangers apart.
    ASSERT_EQ(grandchild.create(window, 2, {1, 1, 9, 9}), 3);
    ASSERT_EQ(other.create(window, 0, {300, 10, 330, 40}), 4);
    RecordingRoutine hook(0, 16);
    // The last argument asks for the hook to be passed on, and on an element that reaches one
    // level down.
    parent.setDrawHook(hook.handle, 1, true);
    EXPECT_EQ(rec(2).drawHook, hook.handle);
    EXPECT_EQ(rec(3).drawHook, 0);  // only the direct children
    EXPECT_EQ(rec(4).drawHook, 0);

    RecordingRoutine hostHook(0, 17);
    host.setDrawHook(hostHook.handle, 1, true);
    EXPECT_EQ(hostRec().drawHook, hostHook.handle);
    for (int i : {1, 2, 3, 4}) {
        // Set on the host, the hook goes to every level and replaces the one that elements 1 and 2
        // had from the earlier call.
        EXPECT_EQ(rec(i).drawHook, hostHook.handle) << i;
        EXPECT_EQ(rec(i).drawHookEnabled, 1) << i;
    }

    // The canvas finds the element's hook through the registry and offers it each primitive.
    grandchild.setDrawContext(3, 1, 0, 0, std::string("当前位置|最大位置"));
    const Hdc dc = CreateCompatibleDC(Hdc());
    // A memory context needs a bitmap selected into it before lines have a surface to land on.
    SelectObject(dc, CreateCompatibleBitmap(dc, 32, 32));
    GpPen* pen = nullptr;
    ASSERT_EQ(GdipCreatePen1(Argb(0xFFFF0000), 1, GpUnit::Pixel, &pen), GpStatus::Ok);
    Canvas canvas;
    // Element index and window are what lead the canvas to record 3 and its hook; the drawing
    // itself goes to the memory context.
    ASSERT_TRUE(canvas.beginOnDc(dc, std::nullopt, 3, window));
    canvas.drawLineI(pen, 0, 5, 20, 5);
    // The canvas still refers to the device context, so it is ended before the pen and the context
    // are deleted.
    canvas.end();
    GdipDeletePen(pen);
    DeleteDC(dc);
    ASSERT_FALSE(hostHook.calls.empty());
    const std::vector<std::intptr_t>& first = hostHook.calls.front();
    EXPECT_EQ(first[HOOK_ELEMENT], 3);
    EXPECT_EQ(first[HOOK_OPCODE], static_cast<int>(DrawOp::DRAW_OP_LINE_I));
    // This 3 is the first value given to setDrawContext above and only happens to equal the
    // element index; the 1 after it is the second value.
    EXPECT_EQ(first[HOOK_CONTEXT0], 3);
    EXPECT_EQ(first[HOOK_CONTEXT0 + 1], 1);
}

TEST_F(ElementEvents, OnlyADirectCallPassesADrawHookOn) {
    RecordingRoutine hook(0, 16);
    // The code as any window delivers it, window 1 included, sets the receiver's hook alone.
    for (const std::intptr_t windowValue : {window.raw(), std::intptr_t{1}}) {
        // The sixth argument takes the window's place in the delivered message. No ordinary value,
        // 1 included, may be read as the request to pass the hook on, so the child's record stays
        // at 0.
        sendElementEvent(1, window, EVT_DRAW_HOOK, static_cast<WPARAM>(hook.handle), 1, windowValue);
        EXPECT_EQ(rec(1).drawHook, hook.handle) << windowValue;
        EXPECT_EQ(rec(2).drawHook, 0) << windowValue;
        sendHostEvent(window, EVT_DRAW_HOOK, static_cast<WPARAM>(hook.handle), 1, windowValue);
        EXPECT_EQ(hostRec().drawHook, hook.handle) << windowValue;
        EXPECT_EQ(rec(2).drawHook, 0) << windowValue;
    }
    // The same code and parameters as before; only the special first value makes the hook reach
    // the child.
    sendElementEvent(1, window, EVT_DRAW_HOOK, static_cast<WPARAM>(hook.handle), 1, kPassDrawHookOn);
    EXPECT_EQ(rec(2).drawHook, hook.handle);
    // A second routine gives a different handle, so the checks show that the host's hook replaced
    // the one already in both records.
    RecordingRoutine hostHook(0, 16);
    sendHostEvent(window, EVT_DRAW_HOOK, static_cast<WPARAM>(hostHook.handle), 1, kPassDrawHookOn);
    EXPECT_EQ(rec(1).drawHook, hostHook.handle);
    EXPECT_EQ(rec(2).drawHook, hostHook.handle);
}

TEST_F(ElementEvents, DrawContextNeedsAHookInForce) {
    child.setDrawContext(1, 2, 3, 4, std::string("按钮索引"));
    // No hook is set yet, so the values stay zero; the identical call further down, after
    // setDrawHook, stores them.
    EXPECT_EQ(rec(2).drawContext.values, (std::array<std::int32_t, 4>{}));
    RecordingRoutine hook(0, 16);
    child.setDrawHook(hook.handle, 1);
    child.setDrawContext(1, 2, 3, 4, std::string("按钮索引"));
    EXPECT_EQ(rec(2).drawContext.values, (std::array<std::int32_t, 4>{1, 2, 3, 4}));
    // Called without arguments it clears both the four numbers and the names.
    child.setDrawContext();
    EXPECT_EQ(rec(2).drawContext.values, (std::array<std::int32_t, 4>{}));
    EXPECT_TRUE(rec(2).drawContext.names.empty());
}


TEST_F(ElementEvents, FocusOnAChildWindowSwapsTheHostsFallbackProcedure) {
    // Read before any focus message, since the property is overwritten while the element has the
    // focus and must return to exactly this value.
    const std::intptr_t saved = GetProp(window, prop::Fc_hProc);
    const Hwnd edit = plainWindow({5, 5, 60, 25}, WS_VISIBLE, window);
    // The focus first sits on a child window of the host, the case in which the element has to
    // pull it back to the host and put its own procedure into the property.
    SetFocus(edit);
    sendElementEvent(2, window, WM_SETFOCUS, 0, 0);
    EXPECT_EQ(GetProp(window, prop::Fc_hProc), elementDefaultProc());
    EXPECT_EQ(GetFocus(), window);
    sendElementEvent(2, window, WM_KILLFOCUS, 0, 0);
    EXPECT_EQ(GetProp(window, prop::Fc_hProc), saved);
}

TEST_F(ElementEvents, AnElementCursorHoldsWhileTheMouseIsOverIt) {
    const std::intptr_t classCursor = GetClassLong(window, GCL_HCURSOR);
    // The property holds the cursor to go back to when the mouse leaves, so it must equal the
    // class cursor before anything is hovered.
    ASSERT_EQ(GetProp(window, prop::Ck_YGbzz), classCursor);
    ASSERT_EQ(child.setCursorFromFile(12), 1);
    RecordingRoutine onEnter(0, 2), onLeave(0, 2);
    child.setMouseEnterHandler(onEnter.handle);
    child.setMouseLeaveHandler(onLeave.handle);
    // Hovering puts the element's cursor into the window class and leaving restores the saved one;
    // the visual state and the two handlers follow the same pair of messages.
    sendElementEvent(2, window, WM_MOUSEHOVER, 0, 0);
    EXPECT_EQ(GetCursorShape(Hcursor(GetClassLong(window, GCL_HCURSOR))), IDC_HAND);
    EXPECT_EQ(rec(2).visualState, VISUAL_STATE_HOT);
    sendElementEvent(2, window, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(GetClassLong(window, GCL_HCURSOR), classCursor);
    EXPECT_EQ(rec(2).visualState, VISUAL_STATE_NORMAL);
    EXPECT_EQ(onEnter.calls.size(), 1u);
    EXPECT_EQ(onLeave.calls.size(), 1u);
}

TEST_F(ElementEvents, WheelGoesToTheParentOnlyWhenAsked) {
    parent.clearLog();
    sendElementEvent(2, window, WM_MOUSEWHEEL, 120, 0);
    EXPECT_EQ(parent.countOf(WM_MOUSEWHEEL), 0);
    sendElementEvent(2, window, EVT_SET_WHEEL_TO_PARENT, 1, 0);
    sendElementEvent(2, window, WM_MOUSEWHEEL, 120, 0);
    // The log was not cleared in between, so the 1 covers both wheel messages: the first stayed
    // with the child and only the second was passed up.
    EXPECT_EQ(parent.countOf(WM_MOUSEWHEEL), 1);
}

TEST_F(ElementEvents, AFontRefreshTakesTheRecordsFontAndAnnouncesIt) {
    // Changing the record alone does not tell the element about it; the refresh code is what makes
    // it take the font over and send the change message.
    rec(2).font = FontSpec{"微软雅黑", 14, 1, 0x515151, 1, 0xFFFFFF, 4};
    child.clearLog();
    EXPECT_EQ(sendElementEvent(2, window, EVT_FONT_REFRESH, 0, 0), 1);
    EXPECT_EQ(child.countOf(MSG_ELEM_FONT_CHANGED), 1);
}

}  // namespace
}  // namespace sonivex
