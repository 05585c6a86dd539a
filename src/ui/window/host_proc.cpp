// HostWindow: the host window procedure. Every message of a host window arrives here;
// what the procedure does not consume goes on to DefWindowProc (a created window) or to
// the window's previous procedure (a bound one).
#include "platform/gdi/gdi.h"
#include "platform/win/win.h"
#include "ui/core/ElementBase.h"
#include "ui/core/Events.h"
#include "ui/core/HostEvents.h"
#include "ui/core/HostTable.h"
#include "ui/core/WindowProperties.h"
#include "ui/core/WindowUtils.h"
#include "ui/draw/DrawHelpers.h"
#include "ui/window/HostComposition.h"
#include "ui/window/HostWindow.h"

namespace sonivex {

using namespace platform;

namespace {

constexpr WPARAM kMaximizeBit = 2;

}  // namespace

LRESULT HostWindow::handleMessage(Hwnd hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto hook = [&](int phase) {
        if (messageHook_ != 0 && messageHookPhase_ == phase) {
            callRoutine(messageHook_, {hwnd.raw(), hoverElement_, static_cast<std::intptr_t>(msg), wParam, lParam});
        }
    };
    hook(0);
    if (msg == WM_LBUTTONDBLCLK) {
        // The caption band toggles maximize and restore; the click is still a double click.
        if ((captionButtonMask_ & kMaximizeBit) != 0 && (static_cast<int>(lParam) >> 16) <= dblClickMaximizeHeight_) {
            maximizeToggle_ = maximizeToggle_ == 0 ? 1 : 0;
            if (maximizeToggle_ == 1) {
                maximize();
            } else {
                restore();
            }
        }
    } else {
        if (msg == EVT_CURSOR_QUERY) return cursorHandle_ ? 1 : 0;
        if (msg == EVT_GET_HOVER_ELEMENT) return hoverElement_;
        stopMouseStayTimer(hwnd, msg);
    }
    // Attached windows and the shadow follow the host's shows, hides and moves.
    onHostWindowMessage(hwnd, msg, wParam, lParam);
    std::optional<LRESULT> handled = dispatchWindowMessage(hwnd, msg, wParam, lParam);
    if (!handled) handled = dispatchInputMessage(hwnd, msg, wParam, lParam);
    if (!handled) handled = dispatchPrivateMessage(hwnd, msg, wParam, lParam);
    if (handled) return *handled;
    hook(1);
    return defaultPath(hwnd, msg, wParam, lParam);
}

LRESULT HostWindow::defaultPath(Hwnd hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    lastMessage_ = msg;
    onHotkey(hwnd, msg, wParam, lParam);
    if (!windowClassName_.empty()) return DefWindowProc(hwnd, msg, wParam, lParam);
    WNDPROC next = GetProp(hwnd, prop::Fc_hProc);
    // An element that took the focus beside a child window sends what is left to the default
    // procedure until it loses the focus or the host hears a release, neither of which comes
    // while a modal box that a press opened disables the window. The messages in the
    // program's own range are no input of that child window: they still reach the window's
    // procedure, which would lose them meanwhile (a tray click, an ending signal).
    constexpr UINT kFirstProgramMessage = 0x8000, kFirstRegisteredMessage = 0xC000;
    if (next == elementDefaultProc() && savedWindowProc_ && msg >= kFirstProgramMessage && msg < kFirstRegisteredMessage)
        next = savedWindowProc_;
    return CallWindowProc(next, hwnd, msg, wParam, lParam);
}

void HostWindow::stopMouseStayTimer(Hwnd hwnd, UINT msg) {
    if (mouseStayHandler_ == 0 || mouseStayTimerId_ == 0) return;
    if (msg == WM_TIMER || msg >= 1000 || lastMessage_ == WM_TIMER || msg == WM_NCHITTEST) return;
    KillTimer(hwnd, mouseStayTimerId_);
    mouseStayTimerId_ = 0;
}

// Creation, closing, destruction, showing, painting, size and position.
std::optional<LRESULT> HostWindow::dispatchWindowMessage(Hwnd hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CREATE:
            onCreate(hwnd);
            if (createdHandler_) callRoutine(createdHandler_, {hwnd.raw()});
            return std::nullopt;
        case WM_CLOSE: return onClose(hwnd, msg, wParam, lParam);
        case WM_DESTROY: onDestroy(hwnd); return std::nullopt;
        case WM_NCDESTROY: {
            const Hwnd owner = ownerWindow_;
            if (childMode_ && GetProp(owner, prop::FC_Jytm) == 1) {
                SendMessage(owner, MSG_HOST_REDRAW, 0, 0);
                PostMessage(owner, WM_PAINT, 0, 0);
            }
            detach();
            return std::nullopt;
        }
        case WM_SHOWWINDOW:
            onShowWindow(hwnd, wParam);
            if (shadowWindowSeam().sync) shadowWindowSeam().sync(hwnd, wParam > 0);
            if (!childMode_) return std::nullopt;
            if (GetProp(ownerWindow_, prop::FC_Jytm) == 1) {
                // A child host lives in its layered owner's picture: the owner composes
                // itself again, with or without it.
                if (GetProp(ownerWindow_, prop::Fc_Ckscxswc) == 1) {
                    sendHostEvent(ownerWindow_, MSG_HOST_REDRAW, 0, 0);
                    PostMessage(ownerWindow_, WM_PAINT, 0, HOST_PAINT_FULL);
                }
            } else {
                repaintPending_ = 1;
                PostMessage(hwnd, WM_PAINT, 0, firstShowPending_ ? 0 : HOST_PAINT_FULL);
            }
            return std::nullopt;
        case WM_ERASEBKGND:
            SetBkMode(Hdc(wParam), TRANSPARENT);
            if (GetProp(hwnd, prop::FC_Jytm) != 1 && restoredFromMinimize_) {
                restoreKeptLayers(hwnd);
                excludeChildWindowsFromDc(hwnd, Hdc(wParam));
                BitBlt(Hdc(wParam), 0, 0, layerWidth_, layerHeight_, dcProperty(hwnd, prop::Fcsx_gycj), 0, 0, SRCCOPY);
            }
            lastMessage_ = msg;
            return 1;
        case WM_PAINT: lastMessage_ = msg; return onPaintMessage(hwnd, lParam);
        case WM_SETTEXT:
            // The caption follows the window text: the title is laid out and drawn anew.
            onTitleTextChanged(reinterpret_cast<const char*>(lParam));
            return std::nullopt;
        case WM_GETMINMAXINFO: {
            auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
            if (info && maximized_) {
                Rect work;
                SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
                if (!layered_ && hasDialogFrame(hwnd)) info->ptMaxPosition = {0, 0};
                info->ptMinTrackSize = {minWidth_, minHeight_};
                info->ptMaxTrackSize = info->ptMaxSize = {work.width(), work.height()};
            } else if (info && sizeLimitsOn_) {
                info->ptMinTrackSize = {minWidth_, minHeight_};
                info->ptMaxTrackSize = info->ptMaxSize = {maxWidth_, maxHeight_};
            }
            return std::nullopt;
        }
        case WM_EXITSIZEMOVE: edgeDragState_ = 0; return std::nullopt;
        case WM_WINDOWPOSCHANGING: onWindowPosChanging(hwnd, lParam); return std::nullopt;
        case WM_WINDOWPOSCHANGED: onWindowPosChanged(lParam); return std::nullopt;
        case WM_MOVE: onMoveMessage(hwnd, wParam, lParam); return std::nullopt;
        case WM_SIZE: onSizeMessage(hwnd, wParam, lParam); return std::nullopt;
        default: return std::nullopt;
    }
}

std::optional<LRESULT> HostWindow::onClose(Hwnd hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The closing handler lets the window go by answering 1; then the close effect plays.
    if (closeWithAnimation(hwnd, msg, wParam, lParam) == 0) return 0;
    if (windowClassName_.empty() && savedWindowProc_) SetProp(hwnd, prop::Fc_hProc, savedWindowProc_);
    if (modal_) enableDisabledWindows();
    if (destroyRoutine_) callRoutine(destroyRoutine_, {hwnd.raw()});
    return std::nullopt;
}

void HostWindow::onDestroy(Hwnd hwnd) {
    if (const Routine destroyed = getEventHandler(EVENT_DESTROYED)) callRoutine(destroyed, {hwnd.raw()});
    // A modal window that goes without a close still gives back what it disabled.
    if (modal_) enableDisabledWindows();
    HostRecord* host = hostTable().recordOfWindow(hwnd);
    for (int i = 1; host && i <= host->elementCount(); ++i) {
        const ElementRecord* element = host->element(i);
        if (element->parentIndex != 0 || element->index <= 0) continue;
        sendElementEvent(i, hwnd, WM_DESTROY, 0, 0);
        host = hostTable().recordOfWindow(hwnd);
        if (ElementRecord* gone = host ? host->element(i) : nullptr) {
            deleteDc(gone->bufferDc);
            gone->bufferDc = Hdc();
        }
    }
}

LRESULT HostWindow::onPaintMessage(Hwnd hwnd, LPARAM lParam) {
    if (childMode_ && waitsForParentsFirstShow(hwnd)) {
        // Its parent's first picture draws it; a paint DC would show its empty place.
        ValidateRect(hwnd, nullptr);
        repaintPending_ = 0;
        return 0;
    }
    // A full repaint asked for (an element moved or resized, say) between a top-level host's
    // show and the show's own paint takes the window's paint, so the show's paint would not
    // come again: it is that paint, drawing the whole window.
    const bool showUnpainted = !childMode_ && GetProp(hwnd, prop::Fc_Ckscxswc) == 0 && IsWindowVisible(hwnd);
    if (repaintPending_ && !opaqueWindow_ && showEffectDue(hwnd) && (lParam != HOST_PAINT_FULL || showUnpainted)) {
        // The show effect puts the window's pictures on the screen itself: a paint DC would
        // only have the untouched picture of the window taken as drawn on.
        if (lParam == HOST_PAINT_FULL) ++fullRedraws_;
        ValidateRect(hwnd, nullptr);
        firstShowPaint(hwnd, Hdc());
        repaintPending_ = 0;
        return 0;
    }
    PAINTSTRUCT ps;
    const Hdc dc = BeginPaint(hwnd, &ps);
    if (repaintPending_) {
        if (!opaqueWindow_) {
            if (lParam == HOST_PAINT_FULL) ++fullRedraws_;
            if (lParam == HOST_PAINT_FULL && !showUnpainted) {
                repaintLayered(hwnd);
            } else {
                firstShowPaint(hwnd, dc);
            }
        }
        EndPaint(hwnd, &ps);
        repaintPending_ = 0;
        return 0;
    }
    restoreKeptLayers(hwnd);
    excludeChildWindowsFromDc(hwnd, dc);
    Rect client;
    GetClientRect(hwnd, &client);
    BitBlt(dc, 0, 0, client.width(), client.height(), dcProperty(hwnd, prop::Fcsx_gycj), 0, 0, SRCCOPY);
    EndPaint(hwnd, &ps);
    return 0;
}

void HostWindow::onWindowPosChanging(Hwnd hwnd, LPARAM lParam) {
    auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
    if (!pos || pos->cx <= 0 || pos->cy <= 0) return;
    const bool sameSize = layerWidth_ == pos->cx && layerHeight_ == pos->cy;
    sizingFlag_ = !sameSize && (layerWidth_ < pos->cx || layerHeight_ < pos->cy) ? 1 : 0;
    if (pos->y < 0 && dragStarted_) {
        Rect client;
        GetClientRect(hwnd, &client);
        pos->cy = client.height();
    }
    layerWidth_ = pos->cx;
    layerHeight_ = pos->cy;
    const int x = pos->x;
    const int y = pos->y;
    if (!sameSize && IsWindowVisible(hwnd)) {
        if (sizeChangingHandler_) callRoutine(sizeChangingHandler_, {hwnd.raw(), pos->cx, pos->cy});
        paint(0, 0);
        return;
    }
    if (sizingFlag_) paint(0, 0);
    if (positionChangingHandler_) callRoutine(positionChangingHandler_, {hwnd.raw(), x, y});
}

void HostWindow::onWindowPosChanged(LPARAM lParam) {
    const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
    if (!pos) return;
    Rect owner;
    if (ownerWindow_ && followsOwner_) {
        GetWindowRect(ownerWindow_, &owner);
        HostRecord* ownerHost = hostTable().recordOfWindow(ownerWindow_);
        if (GetProp(ownerWindow_, prop::CK_Fcck) == 1 && ownerHost && ownerEntryIndex_ > 0 &&
            ownerEntryIndex_ <= static_cast<int>(ownerHost->attachedWindows.size())) {
            AttachedWindow& entry = ownerHost->attachedWindows[static_cast<std::size_t>(ownerEntryIndex_ - 1)];
            entry.offsetX = pos->x - owner.left;
            entry.offsetY = pos->y - owner.top;
        }
    }
    CommonProperties values;
    values.hostLeft = pos->x;
    values.hostTop = pos->y;
    values.localLeft = pos->x - owner.left;
    values.localTop = pos->y - owner.top;
    values.width = pos->cx;
    values.height = pos->cy;
    setCommonProperties(values);
}

void HostWindow::onMoveMessage(Hwnd hwnd, WPARAM wParam, LPARAM lParam) {
    onMove(hwnd, wParam, lParam);
    // A child host that moved is drawn again where it now lies.
    if (childMode_ && GetProp(ownerWindow_, prop::Fc_Ckscxswc) == 1) {
        if (GetProp(ownerWindow_, prop::FC_Jytm) == 1) {
            SendMessage(ownerWindow_, MSG_HOST_REDRAW, 0, 0);
            PostMessage(ownerWindow_, WM_PAINT, 0, 0);
        } else {
            repaintPending_ = 1;
            InvalidateRect(hwnd, nullptr, 0);
            broadcastToAttachedChildren(hwnd);
        }
    } else {
        redrawIfUnpainted();
    }
}

void HostWindow::onSizeMessage(Hwnd hwnd, WPARAM wParam, LPARAM lParam) {
    layoutTitleText();
    applyRoundRegion();
    placeCaptionButtons(loWord(lParam));
    onSize(hwnd, wParam, lParam);
    const bool visibleNow = IsWindowVisible(hwnd) != 0;
    if (GetProp(hwnd, prop::FC_Jytm) == 1 && visibleNow) {
        repaintPending_ = 1;
        PostMessage(hwnd, WM_PAINT, 0, 0);
    } else if (visibleNow && !childMode_) {
        repaintPending_ = 1;
        if (HostRecord* host = hostTable().recordOfWindow(hwnd)) {
            for (Hwnd child : host->childWindows) {
                if (!IsWindowVisible(child)) continue;
                if (restoredFromMinimize_) {
                    if (GetParent(child) == hwnd) invalidateAttachedChildren(child, true);
                    continue;
                }
                SendMessage(child, MSG_HOST_REDRAW, 0, 0);
                InvalidateRect(child, nullptr, 0);
            }
        }
        restoredFromMinimize_ = 0;
        if (opaqueWindow_) {
            opaqueWindow_ = 0;
            PostMessage(hwnd, WM_PAINT, 0, 0);
        }
    } else if (visibleNow) {
        repaintPending_ = 1;
    }
    if (layered_ && skinEnabled_ == 1) redraw();
}

}  // namespace sonivex
