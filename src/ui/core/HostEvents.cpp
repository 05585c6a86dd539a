/*
 * Passes changes of a host window on to the windows that depend on it. The message hook turns
 * shows, moves and system commands into calls that walk the host record's attached windows or sync
 * the shadow window. Separate recursive walks reach child windows through the system's own window
 * tree, using a window property to tell child hosts from plain children.
 */
#include "ui/core/HostEvents.h"

#include "base/Threads.h"
#include "platform/win/win.h"
#include "ui/core/Events.h"
#include "ui/core/HostTable.h"
#include "ui/core/ShadowWindow.h"
#include "ui/core/WindowProperties.h"

namespace sonivex {

using namespace platform;

namespace {

// Direct child windows in the system's order.
template <class Visit>
void forEachChildWindow(Hwnd window, Visit visit) {
    // The current child is the starting point of the next search, so a visitor must leave it in
    // place under the same parent.
    for (Hwnd child = FindWindowEx(window, Hwnd(), nullptr, nullptr); child;
         child = FindWindowEx(window, child, nullptr, nullptr)) {
        visit(child);
    }
}

}  // namespace

void moveAttachedWindows(Hwnd host, std::optional<int> showMode, std::optional<int> hideGate,
                         std::optional<int> showFlag) {
    Rect hostRect;
    GetWindowRect(host, &hostRect);
    if (GetProp(host, prop::CK_Fcck) != 1 || !hostTable().recordOfWindow(host)) return;
    // Read once before the loop, so every attached window is judged by the same host state even if
    // handlers change it meanwhile.
    const bool hidden = !IsWindowVisible(host);
    // Handlers run while messages are handled below: the record is read again each time.
    for (std::size_t i = 0;; ++i) {
        HostRecord* record = hostTable().recordOfWindow(host);
        if (!record || i >= record->attachedWindows.size()) break;
        // A copy, since handlers run by the calls below may change the vector that holds the
        // entry.
        const AttachedWindow entry = record->attachedWindows[i];
        const Hwnd attached = entry.window;
        if (entry.free == 0 && IsWindow(attached)) {
            if (showMode.value_or(0) != 0) {
                // With the host hidden (1), an attached window already visible (1) is skipped and
                // a hidden one (0) is shown. With the host visible (0), only visible ones (1) go
                // on to be hidden.
                if ((IsWindowVisible(attached) ? 1 : 0) != (hidden ? 1 : 0)) {
                    if (hidden) {
                        // Shows the window without activating it, so the focus stays where it is.
                        ShowWindow(attached, SW_SHOWNA);
                    } else if (!(hideGate.value_or(0) != 0 && showFlag.value_or(0) != 0)) {
                        ShowWindow(attached, SW_HIDE);
                    }
                }
            } else {
                Rect own;
                GetWindowRect(attached, &own);
                // A host at (100, 50) and an offset of (10, -5) put the window at (110, 45).
                MoveWindow(attached, hostRect.left + entry.offsetX, hostRect.top + entry.offsetY, own.width(),
                           own.height(), 1);
            }
        }
        pumpMessages();
    }
}

void broadcastToAttachedChildren(Hwnd window) {
    forEachChildWindow(window, [](Hwnd child) {
        // Returning here ends the whole branch: a child host below a hidden or unbound child is
        // not reached.
        if (!IsWindowVisible(child) || GetProp(child, prop::Fc_Cjwzj) != 1) return;
        SendMessage(child, MSG_HOST_REDRAW, 0, 0);
        broadcastToAttachedChildren(child);
    });
}

void invalidateAttachedChildren(Hwnd window, bool skipChildHosts) {
    forEachChildWindow(window, [skipChildHosts](Hwnd child) {
        if (!IsWindowVisible(child)) return;
        if (skipChildHosts && GetProp(child, prop::Fc_Cjwzj) == 1) return;
        SendMessage(child, WM_NCACTIVATE, 1, 0);
        InvalidateRect(child, nullptr, 1);
        // The skip applies to the first level only; child hosts deeper down are invalidated too.
        invalidateAttachedChildren(child, false);
    });
}

void clearCursorElement(Hwnd window) {
    if (HostRecord* record = hostTable().recordOfWindow(window)) record->cursorElement = 0;
}

void onHostWindowMessage(Hwnd host, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_SHOWWINDOW:
            // Before the host's own visibility changes.
            moveAttachedWindows(host, 1, 1, static_cast<int>(wParam));
            break;
        case WM_WINDOWPOSCHANGED: {
            // The host already has its new position when this message arrives, so its rectangle
            // can be read directly.
            moveAttachedWindows(host);
            syncShadowWindow(host, 0, 0);
            const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
            if (pos && (pos->flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW))) syncShadowWindow(host, 1, 1);
            break;
        }
        case WM_SYSCOMMAND: syncShadowWindow(host, 0, 1); break;
        default: break;
    }
}

}  // namespace sonivex
