// Geometry, show states and the default window procedure, with the system's modal move and
// size loops.
#include <algorithm>

#include "platform/win/internal.h"

namespace platform {
namespace detail {
namespace {

Hwnd nextToActivate(Hwnd leaving) {
    State& s = state();
    Window* w = win(leaving);
    if (w) {
        if (Window* o = win(w->owner); o && (o->style & WS_VISIBLE) && !o->minimized) return o->hwnd;
    }
    for (Hwnd t : s.topLevels) {
        Window* c = win(t);
        if (c && t != leaving && (c->style & WS_VISIBLE) && !c->minimized && !(c->exStyle & WS_EX_NOACTIVATE) &&
            !(c->style & WS_DISABLED))
            return t;
    }
    return Hwnd();
}

void moveInZOrder(Window& w, Hwnd after) {
    State& s = state();
    std::vector<Hwnd>* list = &s.topLevels;
    if (!isTopLevel(w)) {
        Window* p = win(w.parent);
        if (!p) return;
        list = &p->children;
    }
    std::intptr_t a = after.raw();
    // HWND_NOTOPMOST only takes a topmost window out of the band; any other stays put.
    if (a == HWND_NOTOPMOST_VALUE && !(isTopLevel(w) && (w.exStyle & WS_EX_TOPMOST))) return;
    std::erase(*list, w.hwnd);
    if (isTopLevel(w)) {
        if (a == HWND_TOPMOST_VALUE) w.exStyle |= WS_EX_TOPMOST;
        if (a == HWND_NOTOPMOST_VALUE || a == HWND_BOTTOM_VALUE) w.exStyle &= ~WS_EX_TOPMOST;
    }
    if (a == HWND_BOTTOM_VALUE) {
        list->push_back(w.hwnd);
    } else if (a == HWND_TOP_VALUE || a == HWND_TOPMOST_VALUE || a == HWND_NOTOPMOST_VALUE) {
        list->insert(list->begin(), w.hwnd);
    } else {
        auto it = std::find(list->begin(), list->end(), after);
        list->insert(it == list->end() ? list->begin() : it + 1, w.hwnd);
    }
    if (isTopLevel(w)) {
        restack();
        notifyZOrder();
        State& st = state();
        if (st.backend) st.backend->windowStyle(w.hwnd, w.style, w.exStyle);
    }
}

void maximize(Hwnd hwnd) {
    Window* w = win(hwnd);
    if (!w || w->maximized) return;
    Rect work;
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    MINMAXINFO mmi;
    mmi.ptMaxSize = {work.width(), work.height()};
    mmi.ptMaxPosition = {work.left, work.top};
    mmi.ptMinTrackSize = {1, 1};
    mmi.ptMaxTrackSize = {work.width(), work.height()};
    sendTo(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    w = win(hwnd);
    if (!w) return;
    w->restoreRect = w->rect;
    w->maximized = true;
    setWindowPosInternal(hwnd, Hwnd(), mmi.ptMaxPosition.x, mmi.ptMaxPosition.y, mmi.ptMaxSize.x, mmi.ptMaxSize.y,
                         SWP_NOZORDER | SWP_NOACTIVATE);
}

// As on Win32, the visible popups a window owns go when it is minimised (WM_SHOWWINDOW
// with SW_PARENTCLOSING) and come back with it (SW_PARENTOPENING); popups hidden by the
// program itself stay hidden. A popup comes back restored: an X window manager makes the
// transients of a window it minimises icons too, and tells us so before or after the owner
// hid them, but shown as an icon a box would take its owner back to the task bar with it.
void showOwnedPopups(Hwnd owner, bool show) {
    State& s = state();
    std::vector<Hwnd> owned;
    for (std::size_t i = 1; i < s.windows.size(); ++i) {
        const Window* w = s.windows[i].get();
        if (!w || !w->alive || w->owner != owner || !(w->style & WS_POPUP)) continue;
        if (show ? w->hiddenWithOwner : (w->style & WS_VISIBLE) != 0) owned.push_back(w->hwnd);
    }
    for (Hwnd hwnd : owned) {
        sendTo(hwnd, WM_SHOWWINDOW, show ? 1 : 0, show ? SW_PARENTOPENING : SW_PARENTCLOSING);
        Window* w = win(hwnd);
        if (!w) continue;
        if (show && w->minimized) {
            w->minimized = false;
            sendTo(hwnd, WM_SIZE, w->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED,
                   MAKELPARAM(w->rect.width(), w->rect.height()));
            if (!(w = win(hwnd))) continue;
        }
        w->hiddenWithOwner = !show;
        setWindowPosInternal(hwnd, Hwnd(), 0, 0, 0, 0,
                             (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW) | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER |
                                 SWP_NOACTIVATE);
        if (Window* now = win(hwnd); show && now) presentShown(*now);
    }
}

bool restoreFromMinimized(Hwnd hwnd) {
    Window* w = win(hwnd);
    if (!w || !w->minimized) return true;
    if (!sendTo(hwnd, WM_QUERYOPEN, 0, 0)) return false;
    w = win(hwnd);
    if (!w) return false;
    w->minimized = false;
    State& s = state();
    if (isTopLevel(*w) && s.backend) s.backend->windowShown(hwnd, w->style & WS_VISIBLE, false);
    sendTo(hwnd, WM_SIZE, w->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED, MAKELPARAM(w->rect.width(), w->rect.height()));
    showOwnedPopups(hwnd, true);
    return true;
}

void minimize(Hwnd hwnd) {
    State& s = state();
    Window* w = win(hwnd);
    if (!w || w->minimized) return;
    w->minimized = true;
    if (isTopLevel(*w) && s.backend) s.backend->windowShown(hwnd, w->style & WS_VISIBLE, true);
    sendTo(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
    showOwnedPopups(hwnd, false);
    if (s.active == hwnd) activateWindow(nextToActivate(hwnd), WA_ACTIVE);
}

}  // namespace

void desktopMoved(Hwnd hwnd, Rect rect) {
    Window* w = win(hwnd);
    if (!w || !isTopLevel(*w) || w->rect == rect) return;
    setWindowPosInternal(hwnd, Hwnd(), rect.left, rect.top, rect.width(), rect.height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

void desktopMinimized(Hwnd hwnd, bool minimized) {
    Window* w = win(hwnd);
    if (!w || !isTopLevel(*w) || w->minimized == minimized) return;
    if (minimized) {
        minimize(hwnd);
    } else if (!restoreFromMinimized(hwnd)) {
        // The window refused to open (WM_QUERYOPEN): it goes back to the task bar.
        if (State& s = state(); s.backend && win(hwnd)) s.backend->windowShown(hwnd, true, true);
    }
}

void desktopActivated(Hwnd hwnd) {
    State& s = state();
    Window* w = win(hwnd);
    if (!w || !isTopLevel(*w)) return;
    // The keyboard went to no window of ours and came back before the loop took the going:
    // taken after this, the going would leave no window active and the keys of the window that
    // has them now would go nowhere (a box shown as the board hid itself, say).
    std::erase_if(s.input, [](const RawInput& in) { return in.kind == RawInput::AppInactive; });
    if (s.active == hwnd && s.appActive) return;
    activateWindow(hwnd, WA_ACTIVE);
}

void setWindowPosInternal(Hwnd hwnd, Hwnd after, int x, int y, int cx, int cy, UINT flags) {
    State& s = state();
    Window* w = win(hwnd);
    if (!w) return;
    WINDOWPOS wp{hwnd, after, x, y, std::max(cx, 0), std::max(cy, 0), flags};
    if (flags & SWP_NOMOVE) wp.x = w->rect.left, wp.y = w->rect.top;
    if (flags & SWP_NOSIZE) wp.cx = w->rect.width(), wp.cy = w->rect.height();
    sendTo(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
    w = win(hwnd);
    if (!w) return;
    wp.cx = std::max(wp.cx, 0), wp.cy = std::max(wp.cy, 0);
    bool moved = wp.x != w->rect.left || wp.y != w->rect.top;
    bool sized = wp.cx != w->rect.width() || wp.cy != w->rect.height();
    w->rect = {wp.x, wp.y, wp.x + wp.cx, wp.y + wp.cy};
    if (!(wp.flags & SWP_NOZORDER)) moveInZOrder(*w, wp.hwndInsertAfter);
    bool top = isTopLevel(*w);
    bool appears = (wp.flags & SWP_SHOWWINDOW) && !(w->style & WS_VISIBLE);
    if (wp.flags & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
    if (wp.flags & SWP_HIDEWINDOW) w->style &= ~WS_VISIBLE;
    if (top) {
        if (sized) fitSurface(*w);
        else if (appears && !(w->exStyle & WS_EX_LAYERED)) ensureSurface(*w);  // made at its first show
        if (s.backend) {
            if (moved || sized) s.backend->windowGeometry(hwnd, w->rect);
            if (wp.flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)) s.backend->windowShown(hwnd, w->style & WS_VISIBLE, w->minimized);
            if (sized) s.backend->inputShapeChanged(hwnd);
        }
    }
    // MoveWindow(..., FALSE) and SWP_NOREDRAW leave the window to repaint itself.
    // A window that appears is painted whole, as one that changes size is.
    if ((sized || appears) && !(w->exStyle & WS_EX_LAYERED) && !(wp.flags & SWP_NOREDRAW))
        InvalidateRect(hwnd, nullptr, 1);
    if (!moved) wp.flags |= SWP_NOMOVE;
    if (!sized) wp.flags |= SWP_NOSIZE;
    sendTo(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
    if ((wp.flags & SWP_SHOWWINDOW) && top && !(wp.flags & SWP_NOACTIVATE) && !(w->exStyle & WS_EX_NOACTIVATE) && win(hwnd))
        activateWindow(hwnd, WA_ACTIVE);
}

void applyShowCommand(Hwnd hwnd, int cmd) {
    State& s = state();
    Window* w = win(hwnd);
    if (!w) return;
    w->hiddenWithOwner = false;  // the program decides from now on
    bool visible = w->style & WS_VISIBLE;
    bool top = isTopLevel(*w);
    if (cmd == SW_HIDE) {
        if (!visible) return;  // no message when nothing changes
        sendTo(hwnd, WM_SHOWWINDOW, 0, 0);
        setWindowPosInternal(hwnd, Hwnd(), 0, 0, 0, 0,
                             SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        w = win(hwnd);
        if (!w) return;
        if (s.capture == hwnd) ReleaseCapture();
        if (Window* f = win(s.focus)) {
            for (Window* c = f; c; c = isTopLevel(*c) ? nullptr : win(c->parent))
                if (c == w) {
                    SetFocus(top ? Hwnd() : GetParent(hwnd));
                    break;
                }
        }
        if (s.active == hwnd) activateWindow(nextToActivate(hwnd), WA_ACTIVE);
        return;
    }
    bool activate = top && !(w->exStyle & WS_EX_NOACTIVATE) &&
                    (cmd == SW_SHOW || cmd == SW_SHOWNORMAL || cmd == SW_RESTORE || cmd == SW_SHOWMAXIMIZED);
    if ((cmd == SW_RESTORE || cmd == SW_SHOWNORMAL) && w->minimized && !restoreFromMinimized(hwnd)) return;
    if (!win(hwnd)) return;
    if (!visible) {
        sendTo(hwnd, WM_SHOWWINDOW, 1, 0);
        if (!win(hwnd)) return;
        setWindowPosInternal(hwnd, Hwnd(), 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        if (Window* now = win(hwnd); now && isTopLevel(*now)) presentShown(*now);
    }
    if (!win(hwnd)) return;
    if (cmd == SW_SHOWMAXIMIZED) maximize(hwnd);
    if (cmd == SW_RESTORE && win(hwnd) && win(hwnd)->maximized) {
        Window* m = win(hwnd);
        m->maximized = false;
        Rect r = m->restoreRect;
        setWindowPosInternal(hwnd, Hwnd(), r.left, r.top, r.width(), r.height(), SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (cmd == SW_MINIMIZE || cmd == SW_SHOWMINIMIZED || cmd == SW_SHOWMINNOACTIVE) minimize(hwnd);
    else if (activate && win(hwnd)) activateWindow(hwnd, WA_ACTIVE);
}

namespace {

// Where the window would be with the pointer moved by (dx, dy) from where the loop began: the
// whole window for a move, else the dragged edges, kept between the minimum and maximum
// tracking sizes that the window answered to WM_GETMINMAXINFO.
Rect trackedRect(const Rect& startRect, int edge, int dx, int dy, const MINMAXINFO& mmi) {
    if (!edge) return {startRect.left + dx, startRect.top + dy, startRect.right + dx, startRect.bottom + dy};
    Rect next = startRect;
    Point lo = mmi.ptMinTrackSize, hi{std::max(mmi.ptMaxTrackSize.x, lo.x), std::max(mmi.ptMaxTrackSize.y, lo.y)};
    if (edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT)
        next.left = std::clamp(startRect.left + dx, startRect.right - hi.x, startRect.right - lo.x);
    if (edge == WMSZ_RIGHT || edge == WMSZ_TOPRIGHT || edge == WMSZ_BOTTOMRIGHT)
        next.right = std::clamp(startRect.right + dx, startRect.left + lo.x, startRect.left + hi.x);
    if (edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT)
        next.top = std::clamp(startRect.top + dy, startRect.bottom - hi.y, startRect.bottom - lo.y);
    if (edge == WMSZ_BOTTOM || edge == WMSZ_BOTTOMLEFT || edge == WMSZ_BOTTOMRIGHT)
        next.bottom = std::clamp(startRect.bottom + dy, startRect.top + lo.y, startRect.top + hi.y);
    return next;
}

// The point a drag of `hwnd` counts from: where the left button went down on the window (or
// on one of its children) when it is still held from that press, so that the motion that
// started the loop is not lost; else where the pointer is now.
Point dragOrigin(Hwnd hwnd) {
    State& s = state();
    if (!(s.keys[VK_LBUTTON] & 0x80) || s.lastDownButton != 1) return s.cursorPos;
    for (Window* w = win(s.lastDownWindow); w; w = isTopLevel(*w) ? nullptr : win(w->parent))
        if (w->hwnd == hwnd) return s.lastDownPos;
    return s.cursorPos;
}

}  // namespace

LRESULT runMoveSizeLoop(Hwnd hwnd, int edge) {
    State& s = state();
    Window* w = win(hwnd);
    if (!w) return 0;
    const Point start = dragOrigin(hwnd);
    Rect startRect = w->rect, cur = w->rect;
    MINMAXINFO mmi;
    if (edge) {
        Rect work;
        SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
        mmi.ptMinTrackSize = {1, 1};
        mmi.ptMaxTrackSize = {GetSystemMetrics(SM_CXSCREEN) * 2, GetSystemMetrics(SM_CYSCREEN) * 2};
        mmi.ptMaxSize = {work.width(), work.height()};
        sendTo(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    }
    SetCapture(hwnd);
    bool moved = false;
    // The window follows the pointer: at once when it has already left the origin.
    auto follow = [&] {
        Rect next = trackedRect(startRect, edge, s.cursorPos.x - start.x, s.cursorPos.y - start.y, mmi);
        sendTo(hwnd, edge ? WM_SIZING : WM_MOVING, edge, reinterpret_cast<LPARAM>(&next));
        moved = true;
        if (next != cur && win(hwnd)) {
            cur = next;
            setWindowPosInternal(hwnd, Hwnd(), cur.left, cur.top, cur.width(), cur.height(), SWP_NOZORDER | SWP_NOACTIVATE);
        }
    };
    if (s.cursorPos.x != start.x || s.cursorPos.y != start.y) follow();
    MSG m;
    while (win(hwnd) && (s.keys[VK_LBUTTON] & 0x80)) {
        if (!GetMessage(&m, Hwnd(), 0, 0)) {
            PostQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        if (m.message == WM_LBUTTONUP) break;  // swallowed: the loop owns the release
        if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) {
            cur = startRect;
            setWindowPosInternal(hwnd, Hwnd(), cur.left, cur.top, cur.width(), cur.height(), SWP_NOZORDER | SWP_NOACTIVATE);
            break;
        }
        if (m.message == WM_MOUSEMOVE && m.hwnd == hwnd) {
            follow();
            continue;
        }
        if (m.message >= WM_MOUSEMOVE && m.message <= WM_MBUTTONDBLCLK) continue;
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    if (!win(hwnd)) return 0;
    // After a drag the last word the window hears before losing the capture is the final
    // WM_MOVING (or WM_SIZING); after a press without motion it has heard nothing since the
    // system command. Hosts tell a finished drag from a plain click by this order.
    if (moved) {
        Rect final = cur;
        sendTo(hwnd, edge ? WM_SIZING : WM_MOVING, edge, reinterpret_cast<LPARAM>(&final));
    }
    if (s.capture == hwnd) ReleaseCapture();
    if (win(hwnd)) sendTo(hwnd, WM_EXITSIZEMOVE, 0, 0);
    return 0;
}

}  // namespace detail

using namespace detail;

BOOL ShowWindow(Hwnd hwnd, int cmd) {
    Window* w = win(hwnd);
    if (!w) return 0;
    BOOL was = (w->style & WS_VISIBLE) ? 1 : 0;
    applyShowCommand(hwnd, cmd);
    return was;
}

BOOL ShowWindowAsync(Hwnd hwnd, int cmd) {
    if (!IsWindow(hwnd)) return 0;
    if (IsMainThread()) {
        ShowWindow(hwnd, cmd);
        return 1;
    }
    // Marshalled as an internal posted message that the loop handles instead of dispatching.
    return PostMessage(hwnd, kShowWindowAsync, static_cast<WPARAM>(cmd), 0);
}

BOOL CloseWindow(Hwnd hwnd) {
    if (!win(hwnd)) return 0;
    ShowWindow(hwnd, SW_MINIMIZE);
    return 1;
}

BOOL OpenIcon(Hwnd hwnd) {
    Window* w = win(hwnd);
    if (!w) return 0;
    ShowWindow(hwnd, SW_RESTORE);
    return win(hwnd) && !win(hwnd)->minimized ? 1 : 0;
}

BOOL MoveWindow(Hwnd hwnd, int x, int y, int width, int height, BOOL repaint) {
    if (!win(hwnd)) return 0;
    setWindowPosInternal(hwnd, Hwnd(), x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
    return 1;
}

BOOL SetWindowPos(Hwnd hwnd, Hwnd insertAfter, int x, int y, int cx, int cy, UINT flags) {
    Window* w = win(hwnd);
    if (!w) return 0;
    bool show = (flags & SWP_SHOWWINDOW) && !(w->style & WS_VISIBLE);
    bool hide = (flags & SWP_HIDEWINDOW) && (w->style & WS_VISIBLE);
    if (show) sendTo(hwnd, WM_SHOWWINDOW, 1, 0);
    if (hide) sendTo(hwnd, WM_SHOWWINDOW, 0, 0);
    if (!win(hwnd)) return 0;
    setWindowPosInternal(hwnd, insertAfter, x, y, cx, cy, flags);
    if (show)
        if (Window* now = win(hwnd); now && isTopLevel(*now)) presentShown(*now);
    if (hide && state().active == hwnd) activateWindow(nextToActivate(hwnd), WA_ACTIVE);
    return win(hwnd) ? 1 : 0;
}

BOOL BringWindowToTop(Hwnd hwnd) {
    return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

BOOL GetWindowRect(Hwnd hwnd, Rect* rect) {
    Window* w = win(hwnd);
    if (!w || !rect) return 0;
    Point o = clientOriginOnScreen(*w);
    *rect = {o.x, o.y, o.x + w->rect.width(), o.y + w->rect.height()};
    return 1;
}

BOOL GetClientRect(Hwnd hwnd, Rect* rect) {
    Window* w = win(hwnd);
    if (!w || !rect) return 0;
    *rect = {0, 0, w->rect.width(), w->rect.height()};
    return 1;
}

BOOL ClientToScreen(Hwnd hwnd, Point* pt) {
    Window* w = win(hwnd);
    if (!w || !pt) return 0;
    Point o = clientOriginOnScreen(*w);
    pt->x += o.x, pt->y += o.y;
    return 1;
}

BOOL ScreenToClient(Hwnd hwnd, Point* pt) {
    Window* w = win(hwnd);
    if (!w || !pt) return 0;
    Point o = clientOriginOnScreen(*w);
    pt->x -= o.x, pt->y -= o.y;
    return 1;
}

LRESULT DefWindowProc(Hwnd hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    State& s = state();
    Window* w = win(hwnd);
    if (!w) return 0;
    switch (msg) {
        case WM_NCCREATE: return 1;
        case WM_CLOSE: DestroyWindow(hwnd); return 0;
        case WM_SETTEXT:
            w->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
            if (isTopLevel(*w) && s.backend) s.backend->windowTitle(hwnd, w->text);
            return 1;
        case WM_GETTEXT: return GetWindowText(hwnd, reinterpret_cast<char*>(lParam), static_cast<int>(wParam));
        case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
        case WM_GETICON: return wParam > 1 ? 0 : w->icons[wParam].raw();
        case WM_SETICON: {
            // wParam ICON_SMALL (0) or ICON_BIG (1); the answer is the icon it replaces.
            if (wParam > 1) return 0;
            Hicon old = w->icons[wParam];
            w->icons[wParam] = Hicon(lParam);
            showWindowIcons(*w);
            return old.raw();
        }
        case WM_SYSCOMMAND:
            switch (wParam & 0xFFF0) {
                case SC_CLOSE: sendTo(hwnd, WM_CLOSE, 0, 0); return 0;
                case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); return 0;
                case SC_MAXIMIZE: ShowWindow(hwnd, SW_SHOWMAXIMIZED); return 0;
                case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); return 0;
                case SC_MOVE: return runMoveSizeLoop(hwnd, 0);
                case SC_SIZE: return runMoveSizeLoop(hwnd, static_cast<int>(wParam & 0xF));
                default: return 0;
            }
        case WM_NCLBUTTONDOWN:
            if (wParam == HTCAPTION) return sendTo(hwnd, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, lParam);
            if (wParam >= HTLEFT && wParam <= HTBOTTOMRIGHT)
                return sendTo(hwnd, WM_SYSCOMMAND, SC_SIZE + (wParam - 9), lParam);
            return 0;
        case WM_SYSKEYDOWN:
            if (wParam == 0x73 /* F4 */ && (s.keys[VK_MENU] & 0x80)) sendTo(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
            return 0;
        case WM_SETCURSOR: {
            // The parent decides first; otherwise the class cursor shows over the client area.
            if (!isTopLevel(*w) && win(w->parent)) {
                if (LRESULT r = sendTo(w->parent, WM_SETCURSOR, wParam, lParam)) return r;
                w = win(hwnd);
                if (!w) return 0;
            }
            if (LOWORD(lParam) == HTCLIENT && w->cls->wc.hCursor) SetCursor(w->cls->wc.hCursor);
            return 0;
        }
        case WM_MOUSEACTIVATE:
            if (!isTopLevel(*w) && win(w->parent)) {
                if (LRESULT r = sendTo(w->parent, WM_MOUSEACTIVATE, wParam, lParam)) return r;
            }
            return (w->exStyle & WS_EX_NOACTIVATE) ? MA_NOACTIVATE : MA_ACTIVATE;
        case WM_ACTIVATE:
            if (LOWORD(wParam) != WA_INACTIVE && !w->minimized) {
                Window* ft = topLevelOf(s.focus);
                if (!ft || ft->hwnd != hwnd) SetFocus(hwnd);
            }
            return 0;
        case WM_WINDOWPOSCHANGED: {
            const auto* wp = reinterpret_cast<const WINDOWPOS*>(lParam);
            if (!wp) return 0;
            if (!(wp->flags & SWP_NOMOVE)) sendTo(hwnd, WM_MOVE, 0, MAKELPARAM(wp->x, wp->y));
            if (!(wp->flags & SWP_NOSIZE) && win(hwnd))
                sendTo(hwnd, WM_SIZE, win(hwnd)->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED, MAKELPARAM(wp->cx, wp->cy));
            return 0;
        }
        case WM_PAINT: ValidateRect(hwnd, nullptr); return 0;
        case WM_ERASEBKGND: return 1;
        case WM_QUERYOPEN: return 1;
        case WM_IME_CHAR:
            // Passed on, a double-byte character arrives as its two bytes.
            if (wParam > 0xFF) sendTo(hwnd, WM_CHAR, (wParam >> 8) & 0xFF, lParam);
            if (win(hwnd)) sendTo(hwnd, WM_CHAR, wParam & 0xFF, lParam);
            return 0;
        default: return 0;
    }
}

}  // namespace platform
