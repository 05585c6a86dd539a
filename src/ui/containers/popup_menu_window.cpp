// The popup menu's window: placement beside the point and the work area, submenus beside
// their items, the mouse, the hot keys and Esc, and closing along the chain of parent menus.
#include <algorithm>

#include "platform/win/win.h"
#include "ui/containers/PopupMenu.h"
#include "ui/core/Events.h"
#include "ui/core/UiLibrary.h"
#include "ui/core/WindowProperties.h"
#include "ui/core/WindowUtils.h"
#include "ui/core/WorkerTimer.h"
#include "ui/draw/Canvas.h"
#include "ui/draw/DrawHelpers.h"

namespace sonivex {

using namespace platform;

namespace {

constexpr int kClosingDelayMs = 100;
// A chain of parent menus longer than this is a loop of submenus naming each other.
constexpr int kMaxMenuDepth = 64;

Rect workArea() {
    Rect work;
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    return work;
}

Hwnd parentMenuOf(Hwnd menu) { return Hwnd(GetProp(menu, prop::Cd_Fckjb)); }

// The character a key code types into a hot key: letters and digits only, so that the
// codes of other keys (F1 is 'p', the up arrow is '&') never choose an item.
char hotKeyCharacter(int virtualKey) {
    if ((virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= '0' && virtualKey <= '9'))
        return static_cast<char>(virtualKey);
    return 0;
}

bool keyHeld(int virtualKey) { return (GetKeyState(virtualKey) & 0x8000) != 0; }

// The held modifiers as one code: the key codes ORed together, Ctrl, Shift and Alt in that
// order. Ctrl with Shift still reads as Ctrl (0x11 | 0x10) and Alt with Shift as Alt, while
// Ctrl with Alt (0x13) names no single modifier.
int heldModifier() {
    int held = 0;
    for (int key : {kHotKeyCtrl, kHotKeyShift, kHotKeyAlt}) {
        if (keyHeld(key)) held |= key;
    }
    return held;
}

// The top left corner that keeps a menu wholly inside the work area, moved no further
// than it has to be; a menu larger than the work area keeps its top left corner inside.
Point insideWorkArea(const Rect& menu, const Rect& work) {
    Point place{menu.left, menu.top};
    if (menu.right > work.right) place.x -= menu.right - work.right;
    if (menu.bottom > work.bottom) place.y -= menu.bottom - work.bottom;
    place.x = std::max(place.x, work.left);
    place.y = std::max(place.y, work.top);
    return place;
}

}  // namespace

int taskbarHeight() {
    const int below = GetSystemMetrics(SM_CYSCREEN) - workArea().bottom;
    return below > 0 ? below : 0;
}

// ---- showing --------------------------------------------------------------------------------

void PopupMenuElement::popup(std::optional<int> x, std::optional<int> y, std::optional<int> autoClose,
                             int yOffset) {
    if (!f_.window) return;
    f_.closed = 0;
    Point cursor;
    GetCursorPos(&cursor);
    int left = x.value_or(cursor.x);
    const int pointY = y.value_or(cursor.y);
    if (autoClose) f_.autoCloseOnLeave = *autoClose;
    const Rect work = workArea();
    Rect own;
    GetWindowRect(f_.window, &own);
    const int w = own.width(), h = own.height();
    BringWindowToTop(f_.window);
    SetForegroundWindow(f_.window);
    SetWindowPos(f_.window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

    if (left + w > work.right) left -= w;
    int top = pointY;
    if (pointY + h > work.bottom) top = pointY - h;
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    const int taskbar = taskbarHeight();
    if (top + h >= screenHeight - taskbar) top = screenHeight - h - taskbar - 5;
    if (top <= 0) top = pointY;
    // The offset keeps the menu clear of what was clicked (the tray icon): away from the
    // point on the side the menu opens, so a menu raised above the point does not slide
    // back over it.
    top += top < pointY ? -yOffset : yOffset;
    const Point place = insideWorkArea({left, top, left + w, top + h}, work);
    SetWindowPos(f_.window, Hwnd(), place.x, place.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(f_.window, SW_SHOWNA);
}

void PopupMenuElement::showSubmenu(int index) {
    const PopupMenuItem* it = item(index);
    if (!it || !it->submenuWindow) return;
    const Hwnd submenu = it->submenuWindow;
    const Rect r = it->bounds;
    const Rect work = workArea();
    Rect menu, sub;
    GetWindowRect(f_.window, &menu);
    GetWindowRect(submenu, &sub);
    const int w2 = sub.width(), h2 = sub.height();
    const int b = f_.borderWidth;
    const int x = w2 > work.right - menu.right ? menu.left + r.left - w2 + b - 2 : menu.left + r.right - b + 2;
    int y = menu.top + r.top - b;
    if (h2 > work.bottom - y) y = menu.top + r.bottom - h2 + b;
    SetWindowPos(submenu, Hwnd(), x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(submenu, SW_SHOWNA);
    SendMessage(submenu, kMenuAutoClose, f_.autoCloseOnLeave != 0 ? 1 : 0, 0);
}

// ---- closing --------------------------------------------------------------------------------

void PopupMenuElement::hide(int skipClosingHandler) {
    if (f_.closed == 1) return;
    f_.closed = 1;
    const Hwnd window = f_.window;
    if (f_.closingHandler != 0 && skipClosingHandler == 0) {
        const std::shared_ptr<bool> alive = alive_;
        pumpingDelay(kClosingDelayMs);
        if (!*alive) return;
        const std::intptr_t kept = callRoutine(f_.closingHandler, {window.raw()});
        if (!*alive || kept == 1) return;
    }
    f_.mouseEntered = 0;
    ShowWindow(window, SW_HIDE);
    Hwnd parent = parentMenuOf(window);
    for (int depth = 0; parent && depth < kMaxMenuDepth; ++depth) {
        ShowWindow(parent, SW_HIDE);
        parent = parentMenuOf(parent);
    }
}

void PopupMenuElement::closeUnlessSubmenuOpen() {
    const PopupMenuItem* hot = item(f_.hotItem);
    if (hot && hot->submenuWindow) return;
    hide(0);
}

// A menu that hides takes its open submenus with it: a submenu left on screen would be
// an orphan no click could close.
void PopupMenuElement::hideOpenSubmenus() {
    if (hidingSubmenus_) return;
    hidingSubmenus_ = true;
    std::vector<Hwnd> open;
    for (const PopupMenuItem& it : f_.menuItems)
        if (it.submenuWindow && IsWindowVisible(it.submenuWindow) && it.submenuWindow != f_.window)
            open.push_back(it.submenuWindow);
    const std::shared_ptr<bool> alive = alive_;
    for (Hwnd submenu : open) ShowWindow(submenu, SW_HIDE);
    if (*alive) hidingSubmenus_ = false;
}

void PopupMenuElement::onShowWindow(bool shown) {
    if (shown) {
        // Each showing starts with no item hot: the item hot when the menu last went (the
        // opener of a submenu picked from, or left by Esc) would otherwise not count as a
        // change when the mouse comes back to it, and its submenu would not open again.
        f_.hotItem = f_.lastHotItem = f_.pressedItem = 0;
        f_.mouseTracked = 0;
        paint();
        f_.closed = 0;
        uiLibrary().popupMenuShown = 1;
        return;
    }
    // The surface goes with the picture; repaints of single items wait for the next show.
    deleteDc(f_.memoryDc);
    f_.memoryDc = Hdc();
    f_.closed = 1;
    hideOpenSubmenus();
    const Hwnd parent = parentMenuOf(f_.window);
    if (!parent || !IsWindowVisible(parent)) uiLibrary().popupMenuShown = 0;
}

// ---- input ----------------------------------------------------------------------------------

void PopupMenuElement::redrawItem(int index) {
    Canvas canvas;
    drawItem(index, canvas, 0);
}

void PopupMenuElement::onMouseMove(int x, int y) {
    if (f_.mouseTracked == 0) {
        TRACKMOUSEEVENT track;
        track.dwFlags = TME_HOVER | TME_LEAVE;
        track.hwndTrack = f_.window;
        track.dwHoverTime = 1;
        TrackMouseEvent(&track);
    }
    f_.hotItem = itemAtPoint(x, y);
    if (f_.hotItem == f_.lastHotItem) return;
    const int previous = f_.lastHotItem;
    f_.lastHotItem = f_.hotItem;
    if (const PopupMenuItem* old = item(previous)) {
        const Hwnd oldSubmenu = old->submenuWindow;
        redrawItem(previous);
        if (oldSubmenu && itemAtY(y) != previous) ShowWindow(oldSubmenu, SW_HIDE);
    }
    if (f_.hotItem > 0) {
        redrawItem(f_.hotItem);
        showSubmenu(f_.hotItem);
    }
}

void PopupMenuElement::onMouseLeave() {
    if (f_.autoCloseOnLeave == 1 && f_.mouseEntered == 1) {
        bool submenuOpen = false;
        for (const PopupMenuItem& it : f_.menuItems)
            submenuOpen = submenuOpen || (IsWindow(it.submenuWindow) && IsWindowVisible(it.submenuWindow) != 0);
        if (!submenuOpen) {
            f_.mouseTracked = f_.mouseEntered = f_.hotItem = 0;
            const std::shared_ptr<bool> alive = alive_;
            hide(0);
            if (!*alive) return;
        }
    }
    f_.mouseTracked = f_.mouseEntered = f_.hotItem = 0;
    if (f_.lastHotItem > 0) redrawItem(f_.lastHotItem);
}

void PopupMenuElement::onKeyUp(int virtualKey) {
    if (virtualKey == VK_ESCAPE) {
        hide(0);
        return;
    }
    const char typed = hotKeyCharacter(virtualKey);
    if (typed == 0) return;
    int chosen = 0;
    for (int i = 1; i <= itemCount() && chosen == 0; ++i) {
        const PopupMenuItem& it = *item(i);
        // Items the mouse cannot choose are not chosen by their keys either.
        if (it.disabled != 0 || it.hidden != 0 || it.separator != 0 || it.hotKey.size() != 1) continue;
        const char key = it.hotKey[0];
        if (key == typed || (key >= 'a' && key <= 'z' && key - 'a' + 'A' == typed)) chosen = i;
    }
    if (chosen == 0) return;
    const Hwnd window = f_.window;
    const std::shared_ptr<bool> alive = alive_;
    const int modifier = item(chosen)->hotKeyModifier;
    if (f_.clickHandler != 0 && modifier != 0 && heldModifier() != modifier) return;
    if (f_.clickHandler != 0) callRoutine(f_.clickHandler, {window.raw(), chosen});
    if (*alive && f_.window == window) hide(0);
}

int PopupMenuElement::handleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    const std::shared_ptr<bool> alive = alive_;
    switch (msg) {
        case WM_ACTIVATEAPP: hide(0); break;
        case WM_NCDESTROY:
            // A destroyed window hears no WM_SHOWWINDOW: a menu still on screen (its surface
            // lives while it shows) gives the flag back here.
            if (f_.memoryDc && !IsWindowVisible(parentMenuOf(f_.window))) uiLibrary().popupMenuShown = 0;
            reset();
            break;
        case WM_SHOWWINDOW: onShowWindow(wParam > 0); break;
        case WM_MOUSEMOVE: onMouseMove(static_cast<std::int16_t>(lParam & 0xFFFF), hiWord(lParam)); break;
        case WM_MOUSEHOVER:
            f_.mouseEntered = 1;
            f_.mouseTracked = 1;
            if (f_.lastHotItem > 0) redrawItem(f_.lastHotItem);
            break;
        case WM_MOUSELEAVE: onMouseLeave(); break;
        case WM_LBUTTONDOWN: f_.pressedItem = f_.hotItem; break;
        case WM_LBUTTONUP: {
            const int chosen = f_.hotItem;
            if (f_.pressedItem != chosen || chosen <= 0) break;
            // An item that opens a submenu is no command: a click opens its submenu.
            if (const PopupMenuItem* opener = item(chosen); opener && opener->submenuWindow) {
                showSubmenu(chosen);
                break;
            }
            const Hwnd window = f_.window;
            hide(0);
            if (*alive && f_.clickHandler != 0) callRoutine(f_.clickHandler, {window.raw(), chosen});
            break;
        }
        case WM_ENABLE:
            // Disabled for a dialog of the program: the menu goes first, with the pointer
            // and the keyboard it holds, instead of staying on screen dead until the
            // dialog is answered.
            if (wParam == 0 && IsWindowVisible(f_.window)) {
                f_.closed = 0;
                hide(1);
            }
            break;
        case WM_ACTIVATE:
            if (loWord(static_cast<std::intptr_t>(wParam)) == WA_INACTIVE && f_.closed == 0) closeUnlessSubmenuOpen();
            break;
        case WM_KEYUP:
        case WM_SYSKEYUP: onKeyUp(static_cast<int>(wParam)); break;
        case kMenuSetCursor:
            if (f_.cursor) DestroyCursor(f_.cursor);
            f_.cursor = Hcursor();
            setCursor(static_cast<int>(wParam));
            break;
        default: break;
    }
    return *alive ? 1 : 0;
}

LRESULT PopupMenuElement::windowProc(Hwnd window, UINT msg, WPARAM wParam, LPARAM lParam) {
    const std::shared_ptr<bool> alive = alive_;
    const auto callHook = [&] {
        callRoutine(f_.messageHook, {window.raw(), -1, static_cast<std::intptr_t>(msg), wParam, lParam});
    };
    if (f_.messageHookPhase == 0 && f_.messageHook != 0) callHook();
    if (!*alive) return DefWindowProc(window, msg, wParam, lParam);
    if (msg == kMenuAutoClose) {
        f_.autoCloseOnLeave = wParam == 1 ? 1 : 0;
        return DefWindowProc(window, msg, wParam, lParam);
    }
    if (handleMessage(msg, wParam, lParam) != 0 && f_.messageHookPhase == 1 && f_.messageHook != 0) callHook();
    return DefWindowProc(window, msg, wParam, lParam);
}

}  // namespace sonivex
