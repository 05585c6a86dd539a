// HostWindow: the commands a native frame would give (close, minimise, maximise, restore,
// topmost), the window's rounded region and size limits, and moving and resizing by
// dragging the body and the edges. Every command goes through the window system's own
// commands, so its move and size loops run inside the SendMessage calls.
#include <array>

#include "platform/gdi/gdi.h"
#include "platform/win/win.h"
#include "ui/core/HostTable.h"
#include "ui/core/WindowProperties.h"
#include "ui/core/WindowUtils.h"
#include "ui/draw/DrawHelpers.h"
#include "ui/window/HostComposition.h"
#include "ui/window/HostWindow.h"

namespace sonivex {

using namespace platform;

namespace {

constexpr int kOverElement = 255;
constexpr int kCornerSize = 10;

enum Edge : int { kNone = 0, kLeft = 1, kTop = 2, kRight = 3, kBottom = 4, kTopLeft = 5, kTopRight = 6,
                  kBottomRight = 7, kBottomLeft = 8 };

// The resize command (SC_SIZE plus the WMSZ code) and cursor of each edge, by edge code.
struct EdgeCommand {
    int edge;
    const char* name;
    WPARAM command;
    int cursor;
};

constexpr std::array<EdgeCommand, 8> kEdgeCommands{{
    {kLeft, "左边", 61441, IDC_SIZEWE},
    {kRight, "右边", 61442, IDC_SIZEWE},
    {kTop, "顶边", 61443, IDC_SIZENS},
    {kTopLeft, "左上", 61444, IDC_SIZENWSE},
    {kTopRight, "右上", 61445, IDC_SIZENESW},
    {kBottom, "底边", 61446, IDC_SIZENS},
    {kBottomLeft, "左下", 61447, IDC_SIZENESW},
    {kBottomRight, "右下", 61448, IDC_SIZENWSE},
}};

const EdgeCommand* commandOfEdge(int edge) {
    for (const EdgeCommand& c : kEdgeCommands) {
        if (c.edge == edge) return &c;
    }
    return nullptr;
}

int xOf(LPARAM point) { return static_cast<std::int16_t>(point & 0xFFFF); }
int yOf(LPARAM point) { return static_cast<std::int16_t>((point >> 16) & 0xFFFF); }

// The band a point lies in, for a window of W x H with band width b and inset m: the
// right band adds the inset while the bottom, left and top bands subtract it.
int bandOf(int x, int y, int w, int h, int b, int m) {
    if (x >= w - b + m) {
        if (y < h - b - m) return y > b - m ? kRight : kTopRight;
        return kBottomRight;
    }
    if (y >= h - b - m) return x > b - m ? kBottom : kBottomLeft;
    if (x <= b - m) return y > b - m ? kLeft : kTopLeft;
    if (y <= b - m) return kTop;
    return kNone;
}

void showEdgeCursor(const EdgeCommand& c) { SetCursor(LoadCursor(Hmodule(), c.cursor)); }

}  // namespace

// ---- Redraw ---------------------------------------------------------------------------------

void HostWindow::redraw(std::optional<int> full) {
    if (!hwnd_) return;
    if (paintingElements_ != 0) {
        // The running paint draws every element shown and presents the window.
        redrawFolded_ = 1;
        return;
    }
    const bool layeredPainting = GetProp(hwnd_, prop::FC_Jytm) == 1;
    // Before the first show's paint no element has painted yet, and this redraw stands in
    // for that paint: the elements are drawn with the background, whatever was asked.
    const bool drawElements = full.value_or(1) != 0 || firstShowPending_;
    if (layeredPainting) {
        if (drawElements) paint(0, 1);
        presentComposition(hwnd_, fadingRequest(hwnd_), 0, 0);
    } else if (!drawElements) {
        repaintPending_ = 1;
        InvalidateRect(hwnd_, nullptr, 0);
    } else {
        paint(1, childMode_ || firstShowPending_ ? 1 : 0);
    }
    if (firstShowPending_ && showEffect_ == 0) {
        if (!layeredPainting) presentWaitingChildHosts(hwnd_);
        SetProp(hwnd_, prop::Fc_Ckscxswc, 1);
        firstShowPending_ = 0;
        if (!layeredPainting) {
            repaintPending_ = 1;
            InvalidateRect(hwnd_, nullptr, 0);
        }
    }
}

// ---- Edges ----------------------------------------------------------------------------------

int HostWindow::edgeAtPoint(Hwnd window, LPARAM point) {
    if (hoverElement_ >= 1) return kOverElement;
    Rect client;
    GetClientRect(window, &client);
    const int r = client.right, b = client.bottom;
    const int u = !layered_ && skinEnabled_ != 0 ? 5 : borderWidth_;
    const int x = xOf(point), y = yOf(point);
    const bool besideLeftRight = 11 <= y && y < b - kCornerSize;
    const bool besideTopBottom = 11 <= x && x < r - kCornerSize;
    if (x <= u && besideLeftRight) return kLeft;
    if (x >= r - u && besideLeftRight) return kRight;
    if (besideTopBottom && y <= u) return kTop;
    if (besideTopBottom && y >= b - u - 2) return kBottom;
    if (x <= kCornerSize && y <= kCornerSize) return kTopLeft;
    if (x >= r - kCornerSize && y <= kCornerSize) return kTopRight;
    if (x <= kCornerSize && y >= b - kCornerSize) return kBottomLeft;
    if (x >= r - kCornerSize && y >= b - kCornerSize) return kBottomRight;
    return kNone;
}

LRESULT HostWindow::beginEdgeResize(const std::string& name) {
    for (const EdgeCommand& c : kEdgeCommands) {
        if (name == c.name) return SendMessage(hwnd_, WM_SYSCOMMAND, c.command, 0);
    }
    return 1;
}

int HostWindow::edgeBandAt(Hwnd window, LPARAM point) const {
    // The frame inset: none on a layered skinned window, 5 on a skinned one without
    // per-pixel alpha, else the border.
    int inset = borderWidth_;
    if (skinEnabled_ != 0) inset = layered_ ? 0 : 5;
    Rect outer;
    GetWindowRect(window, &outer);
    return bandOf(xOf(point), yOf(point), outer.width(), outer.height(), edgeBandWidth_, inset);
}

void HostWindow::startBodyDrag(Hwnd window) {
    dragStarted_ = 1;
    pressHold_ = 0;  // the loop takes the mouse over and lets it go at its end
    SendMessage(window, WM_NCLBUTTONDOWN, HTCAPTION, 0);
}

void HostWindow::holdPressForDrag(Hwnd window) {
    // Without the hold, a first move that already lies outside (a quick pull at an edge)
    // would go to the window under the pointer, and the drag would never start. It is taken
    // only after the press's own handlers, one of which may have opened a menu or a dialog
    // that needs the mouse, and only while the button is still down from the press. Down as
    // the queue has it: a release the loop has read but not handed out yet comes later.
    if (edgeDragState_ == 0 || maximized_ || (dragMove_ == 0 && edgeResizing_ == 0)) return;
    if (!IsWindow(window) || GetCapture() || GetKeyState(VK_LBUTTON) >= 0) return;
    SetCapture(window);
    pressHold_ = 1;
}

void HostWindow::releasePressHold(Hwnd window) {
    if (pressHold_ == 0) return;
    pressHold_ = 0;
    // An element that took the mouse meanwhile keeps it, as does a capture of the host's own.
    const HostRecord* host = hostTable().recordOfWindow(window);
    if (GetCapture() == window && capturing_ == 0 && (!host || host->cursorElement == 0)) ReleaseCapture();
}

void HostWindow::hitTestEdge(Hwnd window, LPARAM point) {
    // Only the first move after the press acts.
    if (lastMouseKeys_ == 1) return;
    // After it the hold from the press is over, whatever the move did.
    const PressHoldStep holdEnd{*this, window, &HostWindow::releasePressHold};
    // The button as it was for this move, not as it is now: a busy program reads a quick
    // drag's release before it hands out the moves, and the drag would be lost.
    if (GetKeyState(VK_LBUTTON) >= 0) {
        edgeDragState_ = 0;
        return;
    }
    // A focusable element keeps the mouse for itself.
    if (elementFocusable(window, hoverElement_, 0, 0) == 1) return;
    dragStarted_ = 0;
    const bool mayDrag = dragMove_ != 0 && maximized_ == 0;
    if (mayDrag && (hoverElement_ != 0 || edgeResizing_ == 0)) {
        startBodyDrag(window);
        return;
    }
    if (edgeResizing_ == 0 || maximized_) return;
    const EdgeCommand* edge = commandOfEdge(edgeBandAt(window, point));
    if (!edge) {
        if (mayDrag) startBodyDrag(window);
        return;
    }
    showEdgeCursor(*edge);
    pressHold_ = 0;  // the loop takes the mouse over and lets it go at its end
    SendMessage(window, WM_SYSCOMMAND, edge->command, 0);
}

void HostWindow::updateEdgeCursor(Hwnd window, LPARAM point) {
    if (lastMouseKeys_ == 1 || edgeResizing_ == 0 || maximized_) return;
    if (elementFocusable(window, hoverElement_, 0, 0) == 1) return;
    if (const EdgeCommand* edge = commandOfEdge(edgeBandAt(window, point))) showEdgeCursor(*edge);
}

int elementFocusable(Hwnd window, int element, int value, int set) {
    HostRecord* host = hostTable().recordOfWindow(window);
    ElementRecord* record = host ? host->element(element) : nullptr;
    if (!record) return 0;
    if (set != 0) record->takesFocus = value;
    return record->takesFocus;
}

// ---- Window commands ------------------------------------------------------------------------

void HostWindow::maximize() {
    if (layered_ && skin() == 1) {
        // The frame narrows while the window fills the work area; restore puts it back.
        savedRegionBorder_ = static_cast<int>(GetProp(hwnd_, prop::CK_bkdkd));
        savedBorderWidth_ = borderWidth_;
        borderWidth_ = frameBorder_ == 0 ? 0 : (frameStyle_ != 0 ? 2 : 3);
        SetProp(hwnd_, prop::CK_bkdkd, borderWidth_);
        layoutTitleText();
    }
    SendMessage(hwnd_, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    maximized_ = 1;
}

void HostWindow::minimize() {
    SendMessage(hwnd_, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    minimized_ = 1;
}

void HostWindow::restore() {
    if (layered_ && skin() == 1) {
        borderWidth_ = savedBorderWidth_;
        SetProp(hwnd_, prop::CK_bkdkd, savedRegionBorder_);
        layoutTitleText();
    }
    maximizeToggle_ = 0;
    SendMessage(hwnd_, WM_SYSCOMMAND, SC_RESTORE, 0);
    if (minimized_ == 0) maximized_ = 0;
    minimized_ = 0;
}

void HostWindow::applyRoundRegion() {
    if (layered_ || !hwnd_) return;
    Rect client;
    GetClientRect(hwnd_, &client);
    const int w = client.width(), h = client.height();
    Hrgn region;
    if (skinEnabled_ != 0) {
        const int r = skin_.cornerRadius();
        region = CreateRoundRectRgn(0, 0, w + 1, h + 1, r - 1, r - 1);
    } else if (frameBorder_ && roundCorners_) {
        region = CreateRoundRectRgn(0, 0, w + 1, h + 1, 5, 5);
    } else {
        return;
    }
    SetWindowRgn(hwnd_, region, 1);
}

Rect HostWindow::getInnerRect() {
    Rect client;
    GetClientRect(hwnd_, &client);
    return {borderWidth_, borderWidth_, client.width() - borderWidth_, client.height() - borderWidth_};
}

int HostWindow::setTopmost(std::optional<int> on) {
    if (childMode_) return 0;
    const std::intptr_t ex = GetWindowLong(hwnd_, GWL_EXSTYLE);
    if (!on) return (ex & WS_EX_TOPMOST) != 0 ? 1 : 0;
    const bool topmost = *on != 0;
    SetWindowLong(hwnd_, GWL_EXSTYLE, topmost ? ex | WS_EX_TOPMOST : ex & ~static_cast<std::intptr_t>(WS_EX_TOPMOST));
    // Turning it off sends the window to the bottom, then shows it in front once more.
    SetWindowPos(hwnd_, topmost ? HWND_TOPMOST : HWND_BOTTOM, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW);
    ShowWindowAsync(hwnd_, SW_SHOWNA);
    SetForegroundWindow(hwnd_);
    return *on;
}

int HostWindow::bringToTop(int topmost) {
    if (topmost == 1) {
        SetForegroundWindow(hwnd_);
        return SetWindowPos(hwnd_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    }
    return SetWindowPos(hwnd_, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void HostWindow::setSizeLimits(std::optional<int> minWidth, std::optional<int> minHeight,
                               std::optional<int> maxWidth, std::optional<int> maxHeight, std::optional<int> on) {
    sizeLimitsOn_ = 1;
    if (minWidth) minWidth_ = *minWidth;
    if (minHeight) minHeight_ = *minHeight;
    if (on) sizeLimitsOn_ = *on;
    maxWidth_ = maxWidth.value_or(workAreaWidth());
    maxHeight_ = maxHeight.value_or(workAreaHeight());
}

int HostWindow::changeWindowLong(Hwnd window, int index, std::intptr_t remove, std::intptr_t add, UINT extraFlags) {
    const std::intptr_t old = GetWindowLong(window, index);
    const std::intptr_t next = (old & ~remove) | add;
    if (next == old) return 0;
    SetWindowLong(window, index, next);
    if (extraFlags != 0) {
        SetWindowPos(window, Hwnd(), 0, 0, 0, 0,
                     SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | extraFlags);
    }
    return 1;
}

int HostWindow::dragMove(std::optional<int> value) {
    if (value) dragMove_ = *value;
    return dragMove_;
}

}  // namespace sonivex
