// HostWindow: which element is under the mouse, and how mouse, hover, focus, size and
// move messages become element notifications and the application's events.
#include <cmath>
#include <cstdint>

#include "platform/win/win.h"
#include "ui/core/Events.h"
#include "ui/core/HostTable.h"
#include "ui/core/WindowProperties.h"
#include "ui/core/WindowUtils.h"
#include "ui/window/HostWindow.h"

namespace sonivex {

using namespace platform;

namespace {

// Client coordinates of a mouse message: the low and high words as signed 16-bit values.
int xOf(LPARAM lParam) { return static_cast<std::int16_t>(lParam & 0xFFFF); }
// The cast keeps the sign: a high word of 0xFFFB gives -5, not 65531, as happens when a captured
// mouse moves above the client area.
int yOf(LPARAM lParam) { return static_cast<std::int16_t>((lParam >> 16) & 0xFFFF); }

// Any message without a case of its own counts as a right double click, so another button message
// needs its own case before it is routed here.
int eventKindOf(UINT msg) {
    switch (msg) {
        case WM_LBUTTONDBLCLK: return EVENT_DOUBLE_CLICK;
        case WM_RBUTTONDOWN: return EVENT_RIGHT_DOWN;
        case WM_RBUTTONUP: return EVENT_RIGHT_UP;
        default: return EVENT_RIGHT_DOUBLE_CLICK;
    }
}

// The right and bottom edges count as inside: a rectangle from 10 to 20 holds x = 20. Two elements
// that share an edge both match there, and the order of the search decides.
bool contains(const Rect& r, double x, double y) {
    constexpr double kTolerance = 1e-7;
    return x >= r.left - kTolerance && x <= r.right + kTolerance && y >= r.top - kTolerance &&
           y <= r.bottom + kTolerance;
}

}  // namespace

// ---- Hit test ---------------------------------------------------------------------------

bool HostWindow::elementQualifies(int elementIndex) const {
    HostRecord* host = hostTable().recordOfWindow(hwnd_);
    const ElementRecord* e = host ? host->element(elementIndex) : nullptr;
    return e && e->shown == 1 && e->disabled == 0 && e->released == 0;
}

// Reads the live cursor position, not the coordinates of a message, and asks that the element and
// each ancestor contain it, so a part of a child that sticks out of its parent does not count.
int HostWindow::isMouseOverElement(int elementIndex) const {
    HostRecord* host = hostTable().recordOfWindow(hwnd_);
    if (!host || !host->element(elementIndex)) return 0;
    const Point at = cursorPosInWindow(hwnd_);
    // A parent chain cannot be longer than the element count, so the step limit ends the walk even
    // if the parent indices form a loop.
    for (int i = elementIndex, steps = 0; i >= 1 && steps <= host->elementCount(); ++steps) {
        const ElementRecord* e = host->element(i);
        // A parent index without a record ends the chain, and the ancestors checked so far are
        // enough.
        if (!e) break;
        if (!contains(e->rect, at.x, at.y)) return 0;
        i = e->parentIndex;
    }
    return 1;
}

int HostWindow::elementAtPoint(int x, int y) {
    HostRecord* host = hostTable().recordOfWindow(hwnd_);
    if (!host) return 0;
    // The two bottom corners belong to resizing.
    if (edgeResizing_ != 0 && borderWidth_ >= 1 && y >= layerHeight_ - 6 && (x >= layerWidth_ - 6 || x <= 6)) return 0;
    // elementPassesMouse sends events to the element, so the search walks a copy that a handler
    // cannot change under the iterators. These elements come first and are tested before the
    // border check, so they can be hit on the border too.
    const std::vector<int> top = host->topList;
    for (auto it = top.rbegin(); it != top.rend(); ++it) {
        if (elementQualifies(*it) && isMouseOverElement(*it) == 1 && elementPassesMouse(*it) == 0) return *it;
    }
    const int b = borderWidth_;
    // Elements of the z-order are hit only strictly inside the border. With a border of 4 and a
    // layer 200 wide, x must lie between 6 and 194.
    if (!(b + 1 < x && x < layerWidth_ - b - 1 && b + 1 < y && y < layerHeight_ - b - 1)) return 0;
    const std::vector<int> order = host->zOrder;
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        // A 0 entry is skipped, as painting skips it: the elements below it stay clickable.
        if (*it == 0 || !elementQualifies(*it)) continue;
        const ElementRecord* e = host->element(*it);
        const int fw = e->stateStyle.size;
        // The whole box is shifted right and down by the style size, not shrunk: with a size of 3,
        // a span from 10 to 50 is tested as 13 to 53.
        if (!contains({e->rect.left + fw, e->rect.top + fw, e->rect.right + fw, e->rect.bottom + fw}, x, y)) continue;
        bool ancestorsTake = true;
        // Ancestors are held to less than elementQualifies asks: each must contain the point and
        // not be disabled, but its shown and released flags are not looked at.
        for (int p = e->parentIndex, steps = 0; p >= 1 && ancestorsTake && steps <= host->elementCount(); ++steps) {
            const ElementRecord* a = host->element(p);
            if (!a) break;
            ancestorsTake = contains(a->rect, x, y) && a->disabled == 0;
            p = a->parentIndex;
        }
        if (ancestorsTake && elementPassesMouse(*it) == 0) return *it;
        // The events sent by elementPassesMouse may have ended the host, so its record is looked
        // up again before the next element is read.
        host = hostTable().recordOfWindow(hwnd_);
        if (!host) return 0;
    }
    return 0;
}

// ---- Helpers ------------------------------------------------------------------------------

void HostWindow::setVisualState(int elementIndex, int state) {
    HostRecord* host = hostTable().recordOfWindow(hwnd_);
    // This only stores the state; no redraw is asked for here.
    if (ElementRecord* e = host ? host->element(elementIndex) : nullptr) e->visualState = state;
}

// An empty result means that no routine is set for this event, which a caller can tell apart from
// a routine that returned 0.
std::optional<std::intptr_t> HostWindow::raiseHostEvent(int kind, std::vector<std::intptr_t> args) {
    const Routine routine = getEventHandler(kind);
    if (routine == 0) return std::nullopt;
    return callRoutine(routine, args);
}

// The element is noted by onLButtonDown and focused on release. A click routine that sends
// EVT_FOCUS_AND_ACTIVATE replaces it, so the focus it asked for wins over the pressed element.
void HostWindow::applyPendingFocus() {
    if (pendingFocusElement_ == 0) return;
    focusElement(pendingFocusElement_);
    pendingFocusElement_ = 0;
}

// ---- Moves, hover and leave ---------------------------------------------------------------

void HostWindow::onMouseMove(Hwnd hwnd, WPARAM wParam, LPARAM lParam) {
    // Windows drops the leave request once it has posted WM_MOUSELEAVE. onMouseLeave therefore
    // resets this flag, and the next move asks again.
    if (trackingMouseLeave_ == 0) {
        TRACKMOUSEEVENT tme;
        tme.dwFlags = TME_HOVER | TME_LEAVE;
        tme.hwndTrack = hwnd;
        tme.dwHoverTime = 1;
        TrackMouseEvent(&tme);
    }
    HostRecord* host = hostTable().recordOfWindow(hwnd);
    // While an element holds the mouse through cursorElement, hoverElement_ is not searched again
    // and keeps its last value.
    if (host && host->cursorElement == 0) {
        hoverElement_ = elementAtPoint(xOf(lParam), yOf(lParam));
        if (!capturing_ && !edgeDragState_) updateEdgeCursor(hwnd, lParam);
    }
    trackHover(hwnd, lParam, wParam);
    // The first move with only the left button held after a press on the body or a
    // non-focusable element drags the window or resizes it by an edge.
    host = hostTable().recordOfWindow(hwnd);
    // The comparison is exact: with Shift held as well, wParam is 5 instead of 1 and this move
    // starts nothing.
    if (host && host->cursorElement == 0 && edgeDragState_ && wParam == MK_LBUTTON) hitTestEdge(hwnd, lParam);
    // A move without buttons or modifier keys restarts the count, while a timer that already runs
    // is kept. The timer has a period of 10 ms and uses the routine's number as its id.
    if (mouseStayHandler_ != 0 && wParam == 0) {
        mouseStayElapsed_ = 0;
        if (mouseStayTimerId_ == 0) mouseStayTimerId_ = SetTimer(hwnd, mouseStayHandler_, 10, 0);
    }
    lastMouseKeys_ = wParam;
    lastMessage_ = WM_MOUSEMOVE;
}

void HostWindow::onMouseLeave(Hwnd hwnd, WPARAM wParam, LPARAM lParam) {
    trackingMouseLeave_ = 0;
    edgeDragState_ = 0;
    if (HostRecord* host = hostTable().recordOfWindow(hwnd)) {
        if (host->cursorElement > 0) sendElementEvent(host->cursorElement, hwnd, WM_MOUSELEAVE, wParam, lParam);
        // This must be cleared before trackHover runs, which would otherwise pass a move to the
        // holder and return without telling the previous hover element that the mouse left. The
        // record is looked up again because the element's handler has just run.
        if ((host = hostTable().recordOfWindow(hwnd))) host->cursorElement = 0;
    }
    raiseHostEvent(EVENT_MOUSE_LEAVE, {hwnd.raw()});
    captureMouse(Hwnd(), IDC_ARROW, hwnd);
    // With no hover element, the trackHover call below sees a change from the previous one and
    // sends it its leave.
    hoverElement_ = 0;
    trackHover(hwnd, lParam, wParam);
}

// The position comes before the keys here, the reverse of the wParam and lParam order of the
// message handlers.
void HostWindow::trackHover(Hwnd hwnd, LPARAM position, WPARAM keys) {
    HostRecord* host = hostTable().recordOfWindow(hwnd);
    if (host && host->cursorElement > 0) {
        sendElementEvent(host->cursorElement, hwnd, WM_MOUSEMOVE, keys, position);
        return;
    }
    const ElementRecord* hovered = host ? host->element(hoverElement_) : nullptr;
    if (hovered && hovered->shown == 1) sendElementEvent(hoverElement_, hwnd, WM_MOUSEMOVE, keys, position);
    if (hoverElement_ == previousHoverElement_) return;
    // Leave before enter.
    const int left = previousHoverElement_;
    const int entered = hoverElement_;
    // Stored before anything is sent, so a move handled inside one of these events does not send
    // the same pair again. Going from element 3 to 5, element 3 turns normal and gets the leave,
    // then 5 turns hot and gets the hover; an index of 0 gets nothing.
    previousHoverElement_ = entered;
    if (left > 0) {
        setVisualState(left, VISUAL_STATE_NORMAL);
        sendElementEvent(left, hwnd, WM_MOUSELEAVE, keys, position);
    }
    if (entered > 0) {
        setVisualState(entered, VISUAL_STATE_HOT);
        sendElementEvent(entered, hwnd, WM_MOUSEHOVER, keys, position);
    }
}

void HostWindow::forwardToHovered(Hwnd hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    HostRecord* host = hostTable().recordOfWindow(hwnd);
    if (host && host->cursorElement > 0) {
        sendElementEvent(host->cursorElement, hwnd, msg, wParam, lParam);
    } else if (hoverElement_ > 0) {
        sendElementEvent(hoverElement_, hwnd, msg, wParam, lParam);
    }
}

// ---- Buttons ------------------------------------------------------------------------------

LRESULT HostWindow::onLButtonDown(Hwnd hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    const int x = xOf(lParam);
    const int y = yOf(lParam);
    hoverElement_ = elementAtPoint(x, y);
    // Only noted here; applyPendingFocus acts on it when the button is released.
    pendingFocusElement_ = hoverElement_;
    HostRecord* host = hostTable().recordOfWindow(hwnd);
    const int holder = host ? host->cursorElement : 0;
    if (hoverElement_ <= 0) {
        if (holder > 0) setVisualState(holder, VISUAL_STATE_NORMAL);
        // A press outside all elements takes the focus from the current one, then goes on below as
        // a press on the window body.
        if (focusElement_ > 0) sendElementEvent(focusElement_, hwnd, WM_KILLFOCUS, 0, 0);
        hoverElement_ = 0;
        focusElement_ = 0;
    } else if (holder > 0) {
        setVisualState(holder, VISUAL_STATE_PRESSED);
        // For an element that holds the mouse, the application's routine runs first and a result
        // of 0 keeps the press from the element. Below, for an element that is merely hovered, the
        // element comes first.
        if (const Routine down = callElementHandler(holder, EVENT_LEFT_DOWN)) {
            if (callRoutine(down, {hwnd.raw(), holder, x, y, modifierBits()}) == 0) return 0;
        }
        return sendElementEvent(holder, hwnd, msg, wParam, lParam);
    }
    pressEdge_ = edgeAtPoint(hwnd, lParam);
    const PressHoldStep pressHold{*this, hwnd, &HostWindow::holdPressForDrag};
    const int over = hoverElement_;
    Routine down = 0;
    if (over > 0) {
        // If the window did not have the keyboard focus, the remembered element is forgotten.
        // Pressing that same element then passes the test below and sends it WM_SETFOCUS again.
        if (GetFocus() != hwnd) focusElement_ = 0;
        down = callElementHandler(over, EVENT_LEFT_DOWN);
        const ElementRecord* e = host ? host->element(over) : nullptr;
        const bool focusable = e && e->takesFocus != 0;
        if (focusable) SetFocus(hwnd);
        if (focusable && focusElement_ != over) {
            const int previous = focusElement_;
            // Changed before the two focus messages go out, so their handlers already see the new
            // element as the focused one.
            focusElement_ = over;
            const ElementRecord* p = host->element(previous);
            if (previous > 0 && p && p->takesFocus != 0) {
                setVisualState(previous, VISUAL_STATE_NORMAL);
                sendElementEvent(previous, hwnd, WM_KILLFOCUS, wParam, lParam);
            }
            setVisualState(over, VISUAL_STATE_HOT);
            sendElementEvent(over, hwnd, WM_SETFOCUS, 1, lParam);
        }
        // A focusable element keeps the drag for itself; on any other, the next move with the left
        // button held may move or resize the window.
        edgeDragState_ = focusable ? 0 : 1;
        setVisualState(over, VISUAL_STATE_PRESSED);
        // An element that answers 0 ends the press here, and the application's routine is not
        // called.
        if (sendElementEvent(over, hwnd, msg, wParam, lParam) == 0) return 0;
    } else {
        down = getEventHandler(EVENT_LEFT_DOWN);
        edgeDragState_ = 1;
    }
    if (down && callRoutine(down, {hwnd.raw(), over > 0 ? over : hwnd.raw(), x, y, modifierBits()}) == 0) return 0;
    return 1;
}

// Does not search for the element again: it relies on hoverElement_ from the last move or press.
// The cases are tried in order: an element holding the mouse, the hovered element, then the window
// body.
LRESULT HostWindow::onLButtonUp(Hwnd hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    releasePressHold(hwnd);
    const int x = xOf(lParam);
    const int y = yOf(lParam);
    HostRecord* host = hostTable().recordOfWindow(hwnd);
    const int holder = host ? host->cursorElement : 0;
    if (holder > 0) {
        sendElementEvent(holder, hwnd, msg, wParam, lParam);
        // For the holder, a click routine takes precedence: when one is set, the left-up routine
        // is not called.
        if (const Routine click = callElementHandler(holder, EVENT_CLICK)) {
            callRoutine(click, {hwnd.raw(), holder});
            applyPendingFocus();
            return 1;
        }
        const Routine up = callElementHandler(hoverElement_, EVENT_LEFT_UP);
        setVisualState(hoverElement_, VISUAL_STATE_RELEASED);
        if (!up) return 1;
        applyPendingFocus();
        return callRoutine(up, {hwnd.raw(), hoverElement_ != 0 ? hoverElement_ : hwnd.raw(), x, y, modifierBits()});
    }
    const int over = hoverElement_;
    if (over > 0) {
        setVisualState(over, VISUAL_STATE_RELEASED);
        const Routine up = callElementHandler(over, EVENT_LEFT_UP);
        if (sendElementEvent(over, hwnd, msg, wParam, lParam) == 0) {
            applyPendingFocus();
            return 0;
        }
        // A left-up routine takes the place of the click. If focusable element 4 was pressed and
        // the button is released over 7, focusElement_ is still 4 and no click is sent.
        if (over == focusElement_ && !up) {
            // A press and release on the same focusable element: a click.
            sendElementEvent(over, hwnd, MSG_ELEMENT_CLICK, wParam, lParam);
            // focusElement_ is read again because the click message just sent may have changed it.
            if (const Routine click = callElementHandler(focusElement_, EVENT_CLICK)) {
                callRoutine(click, {hwnd.raw(), focusElement_});
                // Cleared before the pending focus is applied; if nothing is pending, no element
                // is left focused.
                focusElement_ = 0;
                applyPendingFocus();
            }
            return 1;
        }
        if (!up) return 1;
        applyPendingFocus();
        return callRoutine(up, {hwnd.raw(), over, x, y, modifierBits()});
    }
    const Routine up = getEventHandler(EVENT_LEFT_UP);
    // With hoverElement_ at 0, this holds when no element has the focus, as after a press on the
    // body. A press begun on focusable element 4 leaves 4 here, so releasing over the body is no
    // click.
    if (focusElement_ == hoverElement_ && !up) {
        if (const Routine click = getEventHandler(EVENT_CLICK)) {
            callRoutine(click, {hwnd.raw(), hwnd.raw()});
            applyPendingFocus();
        }
        return 1;
    }
    if (!up) return 1;
    // The focus moves before a left-up routine runs, whereas after a click routine it moves last.
    applyPendingFocus();
    return callRoutine(up, {hwnd.raw(), hwnd.raw(), x, y, modifierBits()});
}

// The hovered element hears the message first, and its 0 stops the application's routine. If no
// element is hovered, the window's own routine is used and gets the window handle in place of an
// element index.
LRESULT HostWindow::onOtherButton(Hwnd hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    const int over = hoverElement_;
    if (over > 0 && sendElementEvent(over, hwnd, msg, wParam, lParam) == 0) return 0;
    const int kind = eventKindOf(msg);
    const Routine routine = over > 0 ? callElementHandler(over, kind) : getEventHandler(kind);
    if (routine && callRoutine(routine, {hwnd.raw(), over > 0 ? over : hwnd.raw(), xOf(lParam), yOf(lParam),
                                         modifierBits()}) == 0) {
        return 0;
    }
    return 1;
}

// ---- Size and move ------------------------------------------------------------------------

void HostWindow::onSize(Hwnd hwnd, WPARAM wParam, LPARAM lParam) {
    // WM_SIZE packs the client width and height into the same two words as a mouse position, so
    // the same helpers unpack them.
    const int w = xOf(lParam);
    const int h = yOf(lParam);
    // When anchored elements are registered, runLayout places them, and the resize message to the
    // single elements is not sent.
    if (!anchoredElements_.empty() && anchoredElements_.front() > 0) {
        sendHostEvent(hwnd, EVT_HOST_LAYOUT, w, h);
    } else if (GetProp(hwnd, prop::Hw_FuID) > 0) {
        HostRecord* host = hostTable().recordOfWindow(hwnd);
        for (int i = 1; host && i <= host->elementCount(); ++i) {
            sendElementEvent(i, hwnd, MSG_ELEMENT_HOST_RESIZED, wParam, lParam);
            // A handler may end the host or change its element count, so both are read afresh for
            // the next round.
            host = hostTable().recordOfWindow(hwnd);
        }
    }
    raiseHostEvent(EVENT_RESIZED, {hwnd.raw(), w, h});
}

void HostWindow::onMove(Hwnd hwnd, WPARAM wParam, LPARAM lParam) {
    if (GetProp(hwnd, prop::Hw_FuID) > 0) {
        HostRecord* host = hostTable().recordOfWindow(hwnd);
        for (int i = 1; host && i <= host->elementCount(); ++i) {
            sendElementEvent(i, hwnd, MSG_ELEMENT_HOST_MOVED, wParam, lParam);
            host = hostTable().recordOfWindow(hwnd);
        }
    }
    // The words are signed, so a window on a monitor left of the primary one reports a negative x.
    raiseHostEvent(EVENT_MOVED, {hwnd.raw(), xOf(lParam), yOf(lParam)});
}

}  // namespace sonivex
