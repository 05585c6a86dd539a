// The text box's message procedure on a headless host: mouse placing and selecting,
// focus and hover, characters under the maximum length, the input method's text and
// composition window, the library's codes, the wheel and the two timers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backend/headless/Headless.h"
#include "platform/win/messages.h"
#include "platform/win/win.h"
#include "ui/controls/textbox_host_scene.h"
#include "ui/support/MessageLog.h"
#include "ui/core/HostTable.h"
#include "ui/core/ModuleGlobals.h"
#include "ui/draw/StateSkin.h"

namespace sonivex::testing {
namespace {

using namespace platform;

using TextBoxMessages = TextBoxScene;

TEST_F(TextBoxMessages, MouseDragSelectsAndReleaseMovesTheCaret) {
    // Places are caret columns, so a drag from 1 to 4 selects characters 2 to 4, "bcd". A backward
    // drag selects the same text, but the caret stays at the end where the button was released.
    const struct Row {
        const char* name;
        const char* text;
        TextPlace from, to;
        const char* selected;
        TextPlace caretAfter;
    } rows[] = {
        {"forward in one line", "abcdef", {1, 1, 1}, {1, 1, 4}, "bcd", {1, 1, 4}},
        {"backward in one line", "abcdef", {1, 1, 4}, {1, 1, 1}, "bcd", {1, 1, 1}},
        {"from the line start", "abcdef", {1, 1, 0}, {1, 1, 2}, "ab", {1, 1, 2}},
        {"across paragraphs", "abc\r\ndef", {1, 1, 1}, {2, 1, 2}, "bc\r\nde", {2, 1, 2}},
        {"press and release in place", "abcdef", {1, 1, 3}, {1, 1, 3}, "", {1, 1, 3}},
    };
    for (const Row& r : rows) {
        TextBoxElement box;
        const int index = makeBox(box, {.text = r.text, .multiLine = 1});
        drag(box, r.from, r.to);
        EXPECT_EQ(box.selectedText(), r.selected) << r.name;
        EXPECT_EQ(box.caret(), r.caretAfter) << r.name;
        EXPECT_EQ(box.mouseSelecting(), 0) << r.name;
        EXPECT_EQ(hostRec().cursorElement, 0) << r.name;
        // The selection's background is painted: the picture shows its colour or not.
        EXPECT_EQ(pixelsOf(box, kSelectionArgb) > 0, *r.selected != 0) << r.name;
        box.destroyElement();
        (void)index;
    }
}

// Here the input goes in as desktop mouse events, not as messages handed to the box, so the host
// has to find the element, give it the focus and pass the drag on.
TEST_F(TextBoxMessages, ADragOnTheDesktopSelectsThroughTheHost) {
    TextBoxElement box;
    const int index = makeBox(box, {.text = "abcdef"});
    SetForegroundWindow(window);
    pump();
    const Rect frame = [this] {
        Rect r;
        GetWindowRect(window, &r);
        return r;
    }();
    // pointOf gives a position inside the window packed into an LPARAM; the desktop calls need
    // screen coordinates, so the window's corner is added.
    auto screen = [&](TextPlace place) {
        const LPARAM l = pointOf(box, place);
        return Point{frame.left + GET_X_LPARAM(l), frame.top + GET_Y_LPARAM(l)};
    };
    headless::mouseMove(screen({1, 1, 1}));
    pump();
    headless::mouseDown(screen({1, 1, 1}));
    pump();
    EXPECT_EQ(host.focusedElement(), index);
    headless::mouseMove(screen({1, 1, 4}));
    pump();
    headless::mouseUp(screen({1, 1, 4}));
    pump();
    EXPECT_EQ(box.selectedText(), "bcd");
    EXPECT_EQ(box.caret(), (TextPlace{1, 1, 4}));
    EXPECT_GT(pixelsOf(box, kSelectionArgb), 0);
}

TEST_F(TextBoxMessages, APressHoldsTheMouseForTheBoxUntilReleaseDoubleClickOrLeave) {
    // Whichever message ends the press, the box must stop selecting and the host must forget it as
    // the element holding the mouse, or later moves would go on extending the selection.
    for (UINT ending : {WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_MOUSELEAVE}) {
        TextBoxElement box;
        const int index = makeBox(box, {.text = "abcdef"});
        send(box, WM_LBUTTONDOWN, 0, pointOf(box, {1, 1, 2}));
        EXPECT_EQ(box.mouseSelecting(), 1);
        EXPECT_EQ(hostRec().cursorElement, index);
        send(box, ending, 0, pointOf(box, {1, 1, 2}));
        EXPECT_EQ(box.mouseSelecting(), 0) << ending;
        EXPECT_EQ(hostRec().cursorElement, 0) << ending;
        // A move after the end selects nothing.
        send(box, WM_MOUSEMOVE, 0, pointOf(box, {1, 1, 5}));
        EXPECT_EQ(box.selectedText(), "") << ending;
        if (ending == WM_LBUTTONDBLCLK) {
            EXPECT_EQ(box.caretTimerId(), 0);
            EXPECT_EQ(box.caretShown(), 0);
        }
        box.destroyElement();
    }
}

TEST_F(TextBoxMessages, APressOnTheTextAreaPlacesTheCaretAndOneOutsideGoesToTheStart) {
    TextBoxElement box;
    makeBox(box, {.text = "ab\r\ncd", .multiLine = 1});
    const Rect area = box.textRect();
    const Rect lastLine = box.lineRect(2, 1);
    // A press below the last line but inside the area goes to the end of the text, after "cd". A
    // press at the left edge of the box still finds the second line by its height and goes to that
    // line's start. A press in the bottom border goes to the very start of the text.
    const struct Row {
        const char* name;
        int x, y;  // element coordinates
        TextPlace caret;
    } rows[] = {
        {"on a character edge", box.columnX(1, 1, 1, 1), (box.lineRect(1, 1).top + box.lineRect(1, 1).bottom) / 2,
         {1, 1, 1}},
        {"below the last line, inside the area", area.right - 2, lastLine.bottom + 5, {2, 1, 2}},
        {"left of the area on the second line", 0, lastLine.bottom - 2, {2, 1, 0}},
        {"in the border below the area", area.left + 5, box.height() - 1, {1, 1, 0}},
    };
    for (const Row& r : rows) {
        // No row expects this place, so a press that leaves the caret where it was cannot pass.
        box.setCaretPlace({2, 1, 1});
        send(box, WM_LBUTTONDOWN, 0, at(box, r.x, r.y));
        send(box, WM_LBUTTONUP, 0, at(box, r.x, r.y));
        EXPECT_EQ(box.caret(), r.caret) << r.name;
    }
}

TEST_F(TextBoxMessages, HoverAndLeaveRepaintTheBoxInItsHoverState) {
    StateSkin skin;
    // The second colour, green, is the hover state's and the first, red, is the one painted again
    // after the mouse leaves.
    ASSERT_EQ(skin.setColorMode(Argb(0xFFFF0000), Argb(0xFF00FF00), Argb(0xFF0000FF), Argb(0xFF808080)), 1);
    TextBoxElement box;
    makeBox(box, {.skin = &skin});
    send(box, WM_MOUSEHOVER);
    EXPECT_EQ(box.hovered(), 1);
    const int hoverPixels = pixelsOf(box, 0xFF00FF00);
    EXPECT_GT(hoverPixels, 0);
    send(box, WM_MOUSELEAVE);
    EXPECT_EQ(box.hovered(), 0);
    EXPECT_EQ(pixelsOf(box, 0xFF00FF00), 0);
    EXPECT_GT(pixelsOf(box, 0xFFFF0000), 0);
}

struct CharStep {
    UINT message;
    int code;
    LPARAM lParam;
};

TEST_F(TextBoxMessages, CharactersStopAtTheMaximumLengthUnlessTheyReplaceASelection) {
    // WM_IME_CHAR carries a double-byte character in one value, the lead byte in the high half: 中
    // is D6 D0.
    const int kZhong = (0xD6 << 8) | 0xD0, kWen = (0xCE << 8) | 0xC4, kZi = (0xD7 << 8) | 0xD6;  // 中 文 字
    // The limit counts characters, not bytes: "中" with a limit of 2 has room for "a" and not for
    // "b". Characters still waiting count too, so with "a" and a limit of 3 the queue takes b and
    // c and drops d. A selection makes room: "bc" is replaced by d, giving "ad".
    const struct Row {
        const char* name;
        int maxLength;
        const char* text;
        TextSelection selection;
        std::vector<CharStep> steps;
        const char* textAfter;
    } rows[] = {
        {"typed at the limit is dropped", 3, "abc", {}, {{WM_CHAR, 'd', 0}}, "abc"},
        {"typed over a selection replaces it", 3, "abc", {1, 1, 2, 1, 1, 3}, {{WM_CHAR, 'd', 0}}, "ad"},
        {"a wide character counts one", 2, "中", {}, {{WM_CHAR, 'a', 0}, {WM_CHAR, 'b', 0}}, "中a"},
        {"queued characters count together", 3, "a", {}, {{WM_CHAR, 'b', 1}, {WM_CHAR, 'c', 1}, {WM_CHAR, 'd', 1}},
         "abc"},
        {"input-method characters count together", 2, "", {},
         {{WM_IME_CHAR, kZhong, 1}, {WM_IME_CHAR, kWen, 1}, {WM_IME_CHAR, kZi, 1}}, "中文"},
        {"no limit", 0, "abc", {}, {{WM_CHAR, 'd', 0}, {WM_IME_CHAR, kZhong, 1}}, "abcd中"},
    };
    for (const Row& r : rows) {
        TextBoxElement box;
        makeBox(box, {.text = r.text});
        box.maxLength(r.maxLength);
        box.setCaretPlace({1, 1, box.lineCharCount(1, 1)});
        if (r.selection.exists()) box.setSelection(r.selection.startPara, r.selection.startLine,
                                                   r.selection.startColumn, r.selection.endPara,
                                                   r.selection.endLine, r.selection.endColumn);
        for (const CharStep& s : r.steps) send(box, s.message, static_cast<WPARAM>(s.code), s.lParam);
        // Long enough for the typing timer to put in characters that are still queued; the caption
        // is read only after that.
        tick(60);
        EXPECT_EQ(box.caption(), r.textAfter) << r.name;
        box.destroyElement();
    }
}

// A character the box takes and the text request end at once: the after-phase message
// hook hears neither, while it hears a character the maximum length drops.
TEST_F(TextBoxMessages, TakenCharactersAndTheTextRequestSkipTheAfterHook) {
    TextBoxElement box;
    makeBox(box, {.text = "ab"});
    box.maxLength(3);
    box.setCaretPlace({1, 1, 2});
    MessageLog log;
    box.setMessageHook(log.handle, 1);
    send(box, WM_CHAR, 'c', 0);
    EXPECT_EQ(box.caption(), "abc");
    EXPECT_TRUE(log.heard({WM_CHAR}).empty());
    send(box, WM_CHAR, 'd', 0);
    EXPECT_EQ(box.caption(), "abc");
    EXPECT_EQ(log.heard({WM_CHAR}).size(), 1u);
    send(box, EVT_GET_TEXT, 0, 0);
    EXPECT_TRUE(log.heard({EVT_GET_TEXT}).empty());
    box.destroyElement();
}

TEST_F(TextBoxMessages, CommittedInputMethodTextArrivesOnceWithItsSpaces) {
    TextBoxElement box;
    const int index = makeBox(box, {});
    SetForegroundWindow(window);
    SetFocus(window);
    host.focusElement(index);
    pump();
    RecordingRoutine changed(0, 2);
    box.setTextChangedHandler(changed.handle);
    headless::typeText("音效 board");
    pump();
    // In at once, as one insertion of the whole commit.
    EXPECT_EQ(box.caption(), "音效 board");
    // Eight characters go in and the handler hears one change; no typing timer is left running, so
    // nothing is waiting for later.
    EXPECT_EQ(changed.calls.size(), 1u);
    EXPECT_EQ(box.typingTimerId(), 0);
}

class TextBoxComposition : public TextBoxScene {
protected:
    // The input method's context holds a committed result that reaches the box only as
    // a composition report (its characters are taken off the queue unseen).
    void commitWithoutCharacters(const std::string& text) {
        // typeText leaves the result in the input context and also queues its characters. The loop
        // empties the queue of the thread's windows, dropping the character messages and passing
        // on the rest, so the text can reach the box only through the report the test sends
        // itself.
        headless::typeText(text);
        MSG m;
        while (PeekMessage(&m, Hwnd(), 0, 0, PM_REMOVE)) {
            if (m.message == WM_CHAR || m.message == WM_IME_CHAR) continue;
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    }
    // Where the input method is told to show: at the caret, below its line.
    Point caretSpot(const TextBoxElement& box) const {
        return {box.getHostLeft() + static_cast<int>(box.caretPoint().x),
                box.getHostTop() + static_cast<int>(box.caretPoint().y) + box.caretHeight()};
    }
};

TEST_F(TextBoxComposition, TheResultGoesInAtTheCaretHeldToTheBoxsRules) {
    // The last two rows show that the result is recognised by its bits and not by the whole value:
    // 0x0008 alone inserts nothing, and 0x1C08, which is 0x1C00 with that bit added, inserts as
    // 0x1C00 does. Under a limit of 4, "x" leaves room for three characters, so "abcdef" is cut to
    // "abc".
    const struct Row {
        const char* name;
        TextBoxCreateArgs args;
        const char* text;
        const char* committed;
        LPARAM lParam;
        const char* textAfter;
    } rows[] = {
        {"spaces kept", {}, "x", "中 文 ab", 0x1C00, "x中 文 ab"},
        {"held to the maximum length", {.maxLength = 4}, "x", "abcdef", 0x1C00, "xabc"},
        {"a full box takes nothing", {.maxLength = 1}, "x", "abc", 0x1C00, "x"},
        {"a read-only box takes nothing", {.inputMode = TEXT_MODE_READ_ONLY}, "x", "abc", 0x1C00, "x"},
        {"a report without the result inserts nothing", {}, "x", "abc", 0x0008, "x"},
        {"a report with more flags still inserts", {}, "x", "ab", 0x1C08, "xab"},
    };
    for (const Row& r : rows) {
        TextBoxElement box;
        TextBoxCreateArgs args = r.args;
        args.text = r.text;
        makeBox(box, args);
        commitWithoutCharacters(r.committed);
        send(box, WM_IME_COMPOSITION, 63, r.lParam);
        EXPECT_EQ(box.caption(), r.textAfter) << r.name;
        box.destroyElement();
    }
}

TEST_F(TextBoxComposition, TheCompositionWindowFollowsTheCaretUnlessPlacedByForce) {
    TextBoxElement box;
    const int index = makeBox(box, {.text = "abc"});
    SetForegroundWindow(window);
    SetFocus(window);
    host.focusElement(index);
    pump();
    send(box, WM_LBUTTONDOWN, 0, pointOf(box, {1, 1, 1}));
    send(box, WM_LBUTTONUP, 0, pointOf(box, {1, 1, 1}));
    // At height 0 the spot below the line and the caret's own point would be the same, and the
    // next check would prove nothing.
    ASSERT_GT(box.caretHeight(), 0);
    EXPECT_EQ(headless::imeSpot(window), caretSpot(box)) << "below the caret's line, not over it";
    const Point before = caretSpot(box);
    send(box, WM_CHAR, 'z', 0);
    // The caret must really have moved; otherwise a spot left at the old place would pass the
    // check after it.
    EXPECT_NE(caretSpot(box), before);
    EXPECT_EQ(headless::imeSpot(window), caretSpot(box)) << "typing moved the caret; the spot follows";

    send(box, WM_IME_COMPOSITION, 0, 0);
    EXPECT_EQ(headless::imeSpot(window), caretSpot(box));

    // Another box takes the focus and tells its caret; back in the first box, the spot
    // is the first box's caret again.
    TextBoxElement other;
    const int otherIndex = other.create(window, {.left = 10, .top = 150, .text = "other text"});
    // The spot belongs to the window's input context, which both boxes share, so each box has to
    // set it again when it gains the focus.
    host.focusElement(otherIndex);
    EXPECT_EQ(headless::imeSpot(window), caretSpot(other));
    host.focusElement(index);
    EXPECT_EQ(headless::imeSpot(window), caretSpot(box));

    const Himc context = ImmGetContext(window);
    COMPOSITIONFORM forced;
    // A forced position outranks the caret: Home moves the caret to the start of the line and the
    // next report comes in, but the spot stays at {3, 4}.
    forced.dwStyle = CFS_FORCE_POSITION;
    forced.ptCurrentPos = {3, 4};
    ImmSetCompositionWindow(context, &forced);
    ImmReleaseContext(window, context);
    send(box, WM_KEYDOWN, 36);  // Home
    send(box, WM_IME_COMPOSITION, 0, 0);
    EXPECT_EQ(headless::imeSpot(window), (Point{3, 4}));
}

TEST_F(TextBoxMessages, TheLibraryCodesSetGetCopyCutPasteSelectAndDelete) {
    // Each row starts with "clip" on the clipboard, so "clip" afterwards means that the code left
    // it alone, and "hello" that it copied the selection. In the read-only rows the text stays
    // "hello", while copying still works: cut acts as copy.
    const struct Row {
        const char* name;
        UINT code;
        int mode;
        bool selectFirst;
        const char* textAfter;
        const char* clipboardAfter;
    } rows[] = {
        {"copy", EVT_COPY, TEXT_MODE_NORMAL, true, "hello", "hello"},
        {"cut", EVT_CUT, TEXT_MODE_NORMAL, true, "", "hello"},
        {"cut in a read-only box copies", EVT_CUT, TEXT_MODE_READ_ONLY, true, "hello", "hello"},
        {"paste over the selection", EVT_PASTE, TEXT_MODE_NORMAL, true, "clip", "clip"},
        {"paste into a read-only box", EVT_PASTE, TEXT_MODE_READ_ONLY, true, "hello", "clip"},
        {"delete the selection", EVT_DELETE_SELECTION, TEXT_MODE_NORMAL, true, "", "clip"},
        {"delete in a read-only box", EVT_DELETE_SELECTION, TEXT_MODE_READ_ONLY, true, "hello", "clip"},
        {"select all", EVT_SELECT_ALL, TEXT_MODE_NORMAL, false, "hello", "clip"},
    };
    for (const Row& r : rows) {
        TextBoxElement box;
        makeBox(box, {.text = "hello", .inputMode = r.mode});
        SetClipboardText("clip");
        if (r.selectFirst) box.selectAll();
        send(box, r.code);
        EXPECT_EQ(box.caption(), r.textAfter) << r.name;
        EXPECT_EQ(GetClipboardText(), r.clipboardAfter) << r.name;
        if (r.code == EVT_SELECT_ALL) {
            EXPECT_EQ(box.selectedText(), "hello") << r.name;
        }
        box.destroyElement();
    }

    TextBoxElement box;
    makeBox(box, {.text = "old"});
    const std::string fresh = "新的 text";
    EXPECT_EQ(send(box, EVT_SET_TEXT, putScratchText(fresh)), 1);
    EXPECT_EQ(box.caption(), fresh);
    const LRESULT address = send(box, EVT_GET_TEXT);
    // The answer is the address of a zero-terminated text. It is checked for 0 first, as building
    // a string from it needs a real address, and copied at once.
    ASSERT_NE(address, 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(address)), fresh);
    EXPECT_EQ(send(box, EVT_SET_TEXT, 0), 1);  // no address: an empty text
    EXPECT_EQ(box.caption(), "");
}

TEST_F(TextBoxMessages, TheWheelTellsItsHandlerAndScrollsTheText) {
    TextBoxElement box;
    VScrollBarElement& bar = makeTallBox(box);
    RecordingRoutine wheel(0, 5);
    box.setWheelHandler(wheel.handle);
    const int step = bar.getWheelStep();
    ASSERT_GT(step, 0);

    // The wheel's turn sits in the high word of wParam: -120 is one notch down, 120 one notch up.
    // The bar starts at 1 while scrollTop starts at 0, so after one notch they read 1 + step and
    // step.
    send(box, WM_MOUSEWHEEL, MAKELPARAM(0, -120));
    EXPECT_EQ(bar.position(), 1 + step);
    EXPECT_EQ(box.scrollTop(), step);
    send(box, WM_MOUSEWHEEL, MAKELPARAM(0, -120));
    send(box, WM_MOUSEWHEEL, MAKELPARAM(0, 120));
    EXPECT_EQ(bar.position(), 1 + step);
    EXPECT_EQ(box.scrollTop(), step);
    const std::intptr_t h = window.raw(), i = box.getIndex(), m = bar.getMaximum();
    // The handler hears window, element, position, maximum and direction, 1 for down and 0 for up.
    // The position is the one before the scroll: 1 at first, 1 + step at the second notch, and 1 +
    // 2 * step when the third goes back up.
    EXPECT_EQ(wheel.calls, (std::vector<std::vector<std::intptr_t>>{
                               {h, i, 1, m, 1}, {h, i, 1 + step, m, 1}, {h, i, 1 + 2 * step, m, 0}}));
}

TEST_F(TextBoxMessages, FocusStartsTheBlinkAndLosingItStopsIt) {
    TextBoxElement box;
    const int index = makeBox(box, {.text = "abc"});
    SetForegroundWindow(window);
    SetFocus(window);
    host.focusElement(index);  // the focus given by code, not by a click: it blinks
    pump();
    EXPECT_NE(box.caretTimerId(), 0);
    EXPECT_EQ(box.caretShown(), 1);
    // The caret starts shown and changes state once in each interval of 500, so it is hidden after
    // one interval and back after two.
    tick(500);
    EXPECT_EQ(box.caretShown(), 0);
    tick(500);
    EXPECT_EQ(box.caretShown(), 1);

    send(box, WM_SETFOCUS, 1);  // a click's focus leaves the blink to the click
    send(box, WM_KILLFOCUS);
    EXPECT_EQ(box.caretTimerId(), 0);
    EXPECT_EQ(box.caretShown(), 0);

    // Focus given to another element of the host: the blink stops and stays stopped.
    send(box, WM_SETFOCUS, 0);
    // The timer must be running here, or finding it stopped after the focus moves would prove
    // nothing.
    ASSERT_NE(box.caretTimerId(), 0);
    TestElement other;
    const int otherIndex = other.create(window, 0, {200, 200, 220, 220});
    host.focusElement(otherIndex);
    tick(1000);
    EXPECT_EQ(box.caretTimerId(), 0);
    EXPECT_EQ(box.caretShown(), 0);
}

// A queue whose next character was waiting for the window but went elsewhere (here to
// the host, which has no focused element) is flushed by the typing timer.
TEST_F(TextBoxMessages, QueuedCharactersWaitForAQuietTickAndGoInWithoutTheFocus) {
    TextBoxElement box;
    makeBox(box, {});
    RecordingRoutine changed(0, 2);
    box.setTextChangedHandler(changed.handle);
    // The posted z makes the window's queue busy, so a is held back. The typing timer runs in
    // intervals of 20 from that first character: at 15 b joins, the tick at 20 finds that the
    // queue was busy and only clears the mark, and the tick at 40 has had a quiet interval and
    // inserts "ab".
    PostMessage(window, WM_CHAR, 'z', 1);
    send(box, WM_CHAR, 'a', 1);
    EXPECT_EQ(box.caption(), "");
    tick(15);
    PostMessage(window, WM_CHAR, 'z', 1);
    send(box, WM_CHAR, 'b', 1);  // before the first tick: the queue was busy at it
    tick(5);
    EXPECT_EQ(box.caption(), "");
    EXPECT_EQ(box.typingBusy(), 0);
    tick(19);
    EXPECT_EQ(box.caption(), "");
    tick(1);
    EXPECT_EQ(box.caption(), "ab");
    EXPECT_EQ(box.typingTimerId(), 0);
    EXPECT_EQ(changed.calls.size(), 1u);
}

}  // namespace
}  // namespace sonivex::testing
