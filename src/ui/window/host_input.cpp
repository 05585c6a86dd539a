// HostWindow: the procedure's input rows: mouse, keys, focus and activation, system
// commands, timers and dropped files.
#include <string>

#include "platform/win/win.h"
#include "ui/core/Events.h"
#include "ui/core/HostTable.h"
#include "ui/core/UiLibrary.h"
#include "ui/core/WindowProperties.h"
#include "ui/core/WindowUtils.h"
#include "ui/draw/DrawHelpers.h"
#include "ui/window/HostWindow.h"

namespace sonivex {

using namespace platform;

// Sorts a window's input messages to their handlers and answers with a value where the message
// ends here, or with an empty optional where it does not. Characters and keys go to focusElement_
// when it is above 0, while button presses, drops and the stay timer work from hoverElement_. Many
// rows leave their message in lastMessage_, which onCaptureChanged reads to decide whether a drag
// has ended, so changing when it is set changes that decision. Minimizing and restoring share
// minimized_, maximized_ and maximizeToggle_, the last carrying the maximized state across a
// minimize.
std::optional<LRESULT> HostWindow::dispatchInputMessage(Hwnd hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The element's answer is dropped here, so these messages go on to further processing whatever
    // the element did. Only onKey lets an element stop one.
    auto sendToFocus = [&] {
        if (focusElement_ > 0) sendElementEvent(focusElement_, hwnd, msg, wParam, lParam);
    };
    switch (msg) {
        case WM_MOUSEACTIVATE:
            // A click beside an open popup menu gives the activation back to the window
            // the menu came from.
            if (uiLibrary().popupMenuShown != 0) {
                // Cleared before the activation, which sends messages of its own and may come back
                // into this procedure.
                uiLibrary().popupMenuShown = 0;
                SetActiveWindow(Hwnd(static_cast<std::intptr_t>(wParam)));
            }
            return std::nullopt;
        case WM_IME_COMPOSITION:
        case WM_CHAR:
        case WM_HOTKEY: sendToFocus(); return std::nullopt;
        case WM_MOUSEMOVE: onMouseMove(hwnd, wParam, lParam); return std::nullopt;
        case WM_MOUSEHOVER:
            trackingMouseLeave_ = 1;
            // The system puts the class cursor back as the mouse moves, so the class must hold
            // this one too. The class value is shared by every window of that class, hence the
            // comparison before writing.
            if (cursorHandle_ && cursorHandle_.raw() != GetClassLong(hwnd, GCL_HCURSOR)) {
                SetClassLong(hwnd, GCL_HCURSOR, cursorHandle_.raw());
                SetCursor(cursorHandle_);
            }
            raiseHostEvent(EVENT_MOUSE_ENTER, {hwnd.raw()});
            return std::nullopt;
        case WM_MOUSELEAVE: onMouseLeave(hwnd, wParam, lParam); return std::nullopt;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_RBUTTONDBLCLK: return dispatchButtonMessage(hwnd, msg, wParam, lParam);
        case WM_SETCURSOR: lastMessage_ = msg; sendToFocus(); return std::nullopt;
        case WM_ACTIVATE: onActivate(hwnd, wParam, lParam); return std::nullopt;
        case WM_SETFOCUS:
        case WM_KILLFOCUS: onFocusChange(hwnd, msg, wParam, lParam); return std::nullopt;
        case WM_IME_CHAR:
            if (focusElement_ <= 0) return std::nullopt;
            sendToFocus();
            lastMessage_ = msg;
            return 1;  // so that the system does not make a WM_CHAR of it as well
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
        case WM_KEYUP:
        case WM_SYSKEYUP: return onKey(hwnd, msg, wParam, lParam);
        case WM_SYSCOMMAND: return onSysCommand(hwnd, msg, wParam, lParam);
        case WM_QUERYOPEN: onQueryOpen(hwnd); return std::nullopt;
        case WM_MOUSEWHEEL: forwardToHovered(hwnd, msg, wParam, lParam); return std::nullopt;
        case WM_TIMER: onTimer(hwnd, wParam); return std::nullopt;
        case WM_DROPFILES:
            if (!dropFilesHandler_) return std::nullopt;
            onDropFiles(hwnd, wParam, lParam);
            return 0;
        case WM_NCLBUTTONDOWN:
            // Answering 0 keeps the system from starting its sizing loop on the side and bottom
            // edges of a maximized window.
            if (!layered_ && maximized_ && hasDialogFrame(hwnd) &&
                (wParam == HTLEFT || wParam == HTRIGHT || wParam == HTBOTTOM)) {
                lastMessage_ = msg;
                return 0;
            }
            return std::nullopt;
        case WM_CAPTURECHANGED: onCaptureChanged(hwnd, msg, wParam, lParam); return std::nullopt;
        case 0:
            // modalClosePosted_ lets repeated null messages post a single close. It is posted, not
            // sent, so it arrives later as an ordinary SC_CLOSE in onSysCommand.
            if (modal_ && modalClosePosted_ == 0) {
                modalClosePosted_ = 1;
                PostMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
            }
            return std::nullopt;
        default: return std::nullopt;
    }
}

// Restored from the taskbar: the visible child windows paint again.
void HostWindow::onQueryOpen(Hwnd hwnd) {
    minimized_ = 0;
    // SC_MINIMIZE stored the earlier state in maximizeToggle_, so a window minimized while
    // maximized counts as maximized again.
    maximized_ = maximizeToggle_;
    if (childMode_) return;
    restoredFromMinimize_ = 1;
    if (HostRecord* host = hostTable().recordOfWindow(hwnd)) {
        for (Hwnd child : host->childWindows) {
            if (IsWindowVisible(child)) PostMessage(child, WM_PAINT, 0, 0);
        }
    }
}

// The window system's move or size loop took the mouse: the drag that started it ends.
void HostWindow::onCaptureChanged(Hwnd hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The system's loop swallows the button release, so it is made up for here. After a system
    // command this needs an edge drag under way, the left button already up and no double click
    // before it.
    if (lastMessage_ == WM_MOVING ||
        (lastMessage_ == WM_SYSCOMMAND && edgeDragState_ && !keyDown(VK_LBUTTON, false) && lastClickWasDouble_ == 0)) {
        edgeDragState_ = 0;
        onLButtonUp(hwnd, msg, wParam, lParam);
    }
}

// The mouse buttons: 0 when the press or release was consumed.
std::optional<LRESULT> HostWindow::dispatchButtonMessage(Hwnd hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // A handler's 0 becomes the final answer; any other result is discarded and the message goes
    // on.
    auto consumedWhenZero = [](LRESULT r) -> std::optional<LRESULT> {
        if (r == 0) return 0;
        return std::nullopt;
    };
    switch (msg) {
        case WM_LBUTTONDOWN:
            // The element is looked up before onLButtonDown runs, so the press does not rely on an
            // earlier mouse move. The cast keeps the sign of x: a low word of 0xFFFB is -5, not
            // 65531.
            hoverElement_ = elementAtPoint(static_cast<std::int16_t>(lParam & 0xFFFF), hiWord(lParam));
            lastMessage_ = msg;
            lastClickWasDouble_ = 0;
            return consumedWhenZero(onLButtonDown(hwnd, msg, wParam, lParam));
        case WM_LBUTTONUP:
            // detach() reinstates the procedure held in this property and SC_RESTORE may call it,
            // so a changed value is put back.
            if (savedWindowProc_ && GetProp(hwnd, prop::Fc_hProc) != savedWindowProc_) {
                SetProp(hwnd, prop::Fc_hProc, savedWindowProc_);
            }
            // A double click arrives as down, up, double click, up. The flag is still 1 at that
            // last up, which is skipped; the next plain press clears it.
            if (lastClickWasDouble_ != 0) return std::nullopt;
            edgeDragState_ = 0;
            lastMessage_ = msg;
            return consumedWhenZero(onLButtonUp(hwnd, msg, wParam, lParam));
        case WM_LBUTTONDBLCLK:
            lastClickWasDouble_ = 1;
            [[fallthrough]];
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_RBUTTONDBLCLK:
            lastMessage_ = msg;
            return consumedWhenZero(onOtherButton(hwnd, msg, wParam, lParam));
        default: return std::nullopt;
    }
}

void HostWindow::onActivate(Hwnd hwnd, WPARAM wParam, LPARAM lParam) {
    lastMessage_ = WM_ACTIVATE;
    // The high word tells whether the window is minimized, so only the low word is compared.
    if (loWord(static_cast<LPARAM>(wParam)) == WA_INACTIVE) {
        // focusElement_ keeps its number while the window is inactive, which lets the next
        // activation return the focus to the same element.
        if (focusElement_ > 0) sendElementEvent(focusElement_, hwnd, WM_KILLFOCUS, wParam, lParam);
        raiseHostEvent(EVENT_FOCUS_LOST, {hwnd.raw()});
        return;
    }
    if (focusElement_ > 0) {
        SetFocus(hwnd);
        sendElementEvent(focusElement_, hwnd, WM_SETFOCUS, wParam, lParam);
    }
    raiseHostEvent(EVENT_FOCUS, {hwnd.raw()});
}

void HostWindow::onFocusChange(Hwnd hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_SETFOCUS) {
        lastMessage_ = msg;
        SetProp(hwnd, prop::CK_yyzt, WINDOW_STATE_ACTIVE);
        SetForegroundWindow(hwnd);
        // Coming to the foreground can fail or move the focus, so it is checked again afterwards.
        if (GetFocus() != hwnd) SetFocus(hwnd);
    } else {
        SetProp(hwnd, prop::CK_yyzt, WINDOW_STATE_INACTIVE);
    }
    if (focusElement_ > 0) sendElementEvent(focusElement_, hwnd, msg, wParam, lParam);
    if (hasStateStyle(hostTable().indexOfWindow(hwnd), 0) == 1) redraw();
}

std::optional<LRESULT> HostWindow::onKey(Hwnd hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    const bool down = msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN;
    if (down) keyDownPending_ = 1;
    std::optional<std::intptr_t> answer;
    if (focusElement_ > 0) {
        answer = sendElementEvent(focusElement_, hwnd, msg, wParam, lParam);
    } else if (down) {
        answer = raiseHostEvent(EVENT_KEY_DOWN, {hwnd.raw(), static_cast<std::intptr_t>(wParam), modifierBits()});
    } else if (keyDownPending_ == 1) {
        // Only a key that went down on this window raises the key-up event.
        keyDownPending_ = 0;
        answer = raiseHostEvent(EVENT_KEY_UP, {hwnd.raw(), static_cast<std::intptr_t>(wParam), modifierBits()});
    }
    // An answer of 0 consumes the key, Tab included. With no answer at all, as for a release whose
    // press was not seen here, the key goes on.
    if (answer && *answer == 0) {
        lastMessage_ = msg;
        return 0;
    }
    // Tab moves the focus on release, so holding it down does not run through the elements.
    if (!down && wParam == VK_TAB) focusNextElement();
    return std::nullopt;
}

std::optional<LRESULT> HostWindow::onSysCommand(Hwnd hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The system uses the low four bits itself: 0xF032 must still match SC_MAXIMIZE, 0xF030.
    switch (wParam & 0xFFF0) {
        case SC_MAXIMIZE:
            minimized_ = 0;
            maximized_ = 1;
            showCaptionMaximized(true);
            return std::nullopt;
        case SC_RESTORE:
            // Tested before minimized_ is cleared: coming back from the taskbar leaves the caption
            // as it was, while leaving the maximized state changes it.
            if (minimized_ == 0) showCaptionMaximized(false);
            minimized_ = 0;
            maximized_ = maximizeToggle_;
            lastMessage_ = msg;
            // The restore is carried out here and its result returned. A host with an empty
            // windowClassName_ uses the procedure kept in the property.
            return windowClassName_.empty() ? CallWindowProc(GetProp(hwnd, prop::Fc_hProc), hwnd, msg, wParam, lParam)
                                            : DefWindowProc(hwnd, msg, wParam, lParam);
        case SC_MINIMIZE:
            // Saved before maximized_ is zeroed: 1 becomes toggle 1 and maximized 0, and restoring
            // copies the 1 back.
            maximizeToggle_ = maximized_;
            minimized_ = 1;
            maximized_ = 0;
            return std::nullopt;
        case SC_CLOSE:
            // Alt+F4, the system menu and the window manager's close never close a host by
            // themselves: they reach the close button's handler, which decides.
            if (closing_ == 0) {
                lastMessage_ = msg;
                if (closeButtonHandler_) callRoutine(closeButtonHandler_, {hwnd.raw()});
                // Returned even without a handler, so the command goes on only once closing_ is
                // set.
                return 1;
            }
            return std::nullopt;
        default: return std::nullopt;
    }
}

void HostWindow::onTimer(Hwnd hwnd, WPARAM id) {
    if (fadeTimerId_ != 0 && static_cast<std::intptr_t>(id) == fadeTimerId_) {
        // startFade() sets the step to 25, so ten ticks draw 25, 50 and so on to 250, about 600 ms
        // at the default interval of 60.
        SetProp(hwnd, prop::Fc_Jbtmd, fadeStep_);
        drawFadeFrame(fadeStep_);
        if (fadeStep_ == 250) {
            // The properties are cleared before the layer is deleted, so no later composition
            // finds a freed DC through them.
            SetProp(hwnd, prop::Fc_Bjjbz, 0);
            SetProp(hwnd, prop::Fc_Jbcj, 0);
            SetProp(hwnd, prop::Fc_Jbtmd, 0);
            KillTimer(hwnd, fadeTimerId_);
            deleteDc(fadeLayerDc_);
            // Emptied so that neither the next setBackground() nor detach() deletes the same DC
            // again.
            fadeLayerDc_ = Hdc();
        }
        fadeStep_ += 25;
        return;
    }
    if (mouseStayTimerId_ == 0 || static_cast<std::intptr_t>(id) != mouseStayTimerId_) return;
    mouseStayElapsed_ += 10;
    Point at = cursorPosInWindow(hwnd);
    if (hoverElement_ > 0) {
        // The handler gets a point relative to the hovered element: a cursor at (120, 45) over an
        // element at (100, 40) gives (20, 5).
        const Rect r = getElementRect(hoverElement_);
        at = {at.x - r.left, at.y - r.top};
    }
    // The count from before this tick is passed: starting at 0, the first call reports 0 and the
    // second 10.
    callRoutine(mouseStayHandler_, {hwnd.raw(), hoverElement_, at.x, at.y, mouseStayElapsed_ - 10});
}

// Each dropped path reaches the drop routine whole, however long it is.
void HostWindow::onDropFiles(Hwnd hwnd, WPARAM drop, LPARAM lParam) {
    const auto handle = static_cast<std::intptr_t>(drop);
    const UINT count = DragQueryFile(handle, 0xFFFFFFFF, nullptr, 0);
    const Point at = cursorPosInWindow(hwnd);
    // Mouse moves do not reach the window during a drag from elsewhere, so the element is looked
    // up afresh.
    hoverElement_ = elementAtPoint(at.x, at.y);
    for (UINT i = 0; i < count; ++i) {
        // The first call returns the length without the terminator. For 12 characters the second
        // passes 13, the last being the string's own closing null.
        std::string path(DragQueryFile(handle, i, nullptr, 0), '\0');
        DragQueryFile(handle, i, path.data(), static_cast<UINT>(path.size() + 1));
        // The path pointer is good only during this call, as the string ends with the loop pass.
        callRoutine(dropFilesHandler_, {hwnd.raw(), reinterpret_cast<std::intptr_t>(path.c_str()), lParam, hoverElement_});
        // The routine may have destroyed the window or removed the handler.
        if (!IsWindow(hwnd) || !dropFilesHandler_) break;
        processPendingMessages();
    }
    // Frees the drop's memory, also when the loop broke off early.
    DragFinish(handle);
    lastMessage_ = WM_DROPFILES;
}

}  // namespace sonivex
