// HostWindow: the private messages elements send their host, and the anchor layout.
// Private messages travel only inside the process (the window system has no path for
// them from outside), and a routine handed over by one must be a callable of this
// process's own registry; anything else is refused.
#include <cmath>

#include "platform/win/Callables.h"
#include "platform/win/win.h"
#include "ui/core/Events.h"
#include "ui/core/HostTable.h"
#include "ui/core/ModuleGlobals.h"
#include "ui/core/WindowProperties.h"
#include "ui/core/WindowUtils.h"
#include "ui/window/HostWindow.h"

namespace sonivex {

using namespace platform;

namespace {

bool isRoutine(WPARAM value) { return value != 0 && IsCallable(static_cast<std::intptr_t>(value)); }

}  // namespace

void processPendingMessages() {
    MSG m;
    while (PeekMessage(&m, Hwnd(), 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) {
            // The quit belongs to the loop that owns the program's end.
            PostQuitMessage(static_cast<int>(m.wParam));
            return;
        }
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
}

std::optional<LRESULT> HostWindow::dispatchPrivateMessage(Hwnd hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    const int element = static_cast<int>(wParam);
    switch (msg) {
        case MSG_HOST_SET_FOCUS: lastMessage_ = msg; return focusElement(element);
        case MSG_HOST_GET_FOCUS:
        case MSG_HOST_GET_FOCUSED: return focusElement_;
        case MSG_HOST_GET_HOVER: return hoverElement_;
        case MSG_HOST_SET_FOCUSED: focusElement_ = element; return std::nullopt;
        case MSG_HOST_GET_BACK_COLOR: return backgroundColor_;
        case MSG_HOST_GET_OPACITY: return opacity_;
        case MSG_HOST_REDRAW: repaintPending_ = 1; lastMessage_ = msg; return 0;
        case MSG_HOST_SET_HOVER: hoverElement_ = element; return std::nullopt;
        case EVT_GET_EVENT_TEXT: return reinterpret_cast<LRESULT>(eventText_.c_str());
        case EVT_SET_EVENT_TEXT: {
            // Only a text in the module's own scratch is read: any other number is refused.
            const std::optional<std::string> text = readScratchText(wParam);
            if (!text) return 0;
            eventText_ = *text;
            return std::nullopt;
        }
        case EVT_REDRAW_STATE:
            if (lParam == 1) move();
            redraw(wParam == 1 ? 1 : 0);
            return std::nullopt;
        case EVT_FOCUS_AND_ACTIVATE:
            lastMessage_ = msg;
            if (focusElement(element) == 0) return 0;
            SetForegroundWindow(hwnd);
            SetFocus(hwnd);
            pendingFocusElement_ = element;
            return 1;
        case EVT_SKIN_REFRESH: refreshSkin(); return std::nullopt;
        case EVT_DRAW_HOOK:
            if (wParam == 0) return getDrawHook(static_cast<int>(lParam));
            if (!isRoutine(wParam)) return 0;
            setDrawHook(static_cast<DrawHook>(wParam), lParam == 1 ? 1 : 0, hwnd.raw() == kPassDrawHookOn);
            return std::nullopt;
        case EVT_GET_OBJECT_POINTER:
        case EVT_GET_VARIABLE_ADDRESS:
        case EVT_GET_OBJECT_ADDRESS: return getObjectPointer();
        case EVT_LAYOUT_BEGIN: beginLayout(); return std::nullopt;
        case EVT_LAYOUT_ADD: addToLayout(element); return std::nullopt;
        case EVT_HOST_LAYOUT:
            runLayout(hwnd, static_cast<int>(wParam), static_cast<int>(lParam));
            return std::nullopt;
        case EVT_SET_MOUSE_STAY_HANDLER:
            if (wParam != 0 && !isRoutine(wParam)) return 0;
            mouseStayHandler_ = static_cast<Routine>(wParam);
            return std::nullopt;
        case EVT_APPLY_CURSOR: SetClassLong(hwnd, GCL_HCURSOR, cursorHandle_.raw()); return std::nullopt;
        default: return std::nullopt;
    }
}

void HostWindow::refreshSkin() {
    ++skinRefreshes_;
    StateSkin copy;
    if (skin(&copy) != 1 || copy.isSet() != 1 || maximized_) return;
    borderWidth_ = layered_ ? copy.borderWidth() - 1 : 0;
    SetProp(hwnd_, prop::CK_bkdkd, borderWidth_);
    if (borderWidth_ > 0) {
        if (frameBorder_) {
            SetProp(hwnd_, prop::CK_bkdkd, borderWidth_ - 1);
            if (roundCorners_) SetProp(hwnd_, prop::Ck_tmyjd, cornerRadius2_);
        } else {
            SetProp(hwnd_, prop::CK_bkdkd, borderWidth_);
            SetProp(hwnd_, prop::Ck_tmyjd, copy.cornerRadius());
        }
    }
    if (!layered_) skin(nullptr, true);
    layoutTitleText();
    placeCaptionButtons(width_);
}

// ---- The anchor layout --------------------------------------------------------------------

void HostWindow::beginLayout() {
    if (layoutBaseRect_.left != 0 || layoutBaseRect_.top != 0 || layoutBaseRect_.right != 0) return;
    layoutBaseRect_ = getHostRect();
    anchoredElements_.clear();
}

void HostWindow::addToLayout(int elementIndex) {
    anchoredElements_.push_back(elementIndex);
    HostRecord* host = hostTable().recordOfWindow(hwnd_);
    ElementRecord* e = host ? host->element(elementIndex) : nullptr;
    if (!e) return;
    ElementAnchors& a = e->anchors;
    const bool all = a.anchorX && a.anchorY && a.anchorWidth && a.anchorHeight;
    const bool mixed = (a.anchorX || a.anchorY) && (!a.anchorWidth || !a.anchorHeight);
    if (!all && !mixed) return;
    Rect client;
    GetClientRect(hwnd_, &client);
    const float cw = static_cast<float>(client.right);
    const float ch = static_cast<float>(client.bottom);
    // With no client area the fractions mean nothing: the layout then takes the
    // element's pixels, as it does for an element registered without them.
    if (cw == 0 || ch == 0) return;
    const Rect r = e->rect;
    a.proportions = {r.left / cw, r.top / ch, r.width() / cw, r.height() / ch};
}

void HostWindow::runLayout(Hwnd hwnd, int, int) {
    if (!hostTable().recordOfWindow(hwnd)) return;
    Rect win;
    GetWindowRect(hwnd, &win);
    auto send = [hwnd](int element, UINT code, double value) {
        sendElementEvent(element, hwnd, code, static_cast<WPARAM>(std::trunc(value)), 0);
    };
    // The list and the host are read again after every pump: a handler may change them.
    for (std::size_t i = 0; i < anchoredElements_.size(); ++i) {
        HostRecord* host = hostTable().recordOfWindow(hwnd);
        if (!host) return;
        const int element = anchoredElements_[i];
        ElementRecord* e = host->element(element);
        if (!e) continue;
        ElementAnchors& a = e->anchors;
        auto& p = a.proportions;
        Rect client;
        GetClientRect(hwnd, &client);
        const double cw = client.right;
        const double ch = client.bottom;
        const bool all = a.anchorX && a.anchorY && a.anchorWidth && a.anchorHeight;
        const bool mixed = (a.anchorX || a.anchorY) && (!a.anchorWidth || !a.anchorHeight);
        const bool uncomputed = p[2] <= 1e-7f || p[3] <= 1e-7f;
        if (uncomputed && (all || mixed)) {
            // Registered while the client area was empty: the fractions are taken now, so
            // the element stays where it is and follows the host from here on.
            if (cw > 0 && ch > 0) {
                const Rect r = e->rect;
                p = {static_cast<float>(r.left / cw), static_cast<float>(r.top / ch),
                     static_cast<float>(r.width() / cw), static_cast<float>(r.height() / ch)};
            }
        } else if (uncomputed) {
            p = {static_cast<float>(e->rect.left), static_cast<float>(e->rect.top),
                 static_cast<float>(e->rect.width()), static_cast<float>(e->rect.height())};
        }
        if ((all || mixed) && uncomputed && !(cw > 0 && ch > 0)) {
            // Nothing to divide by: the element stays.
        } else if (all || mixed) {
            const std::array<float, 4> q = p;
            if (all || a.anchorX) send(element, EVT_SET_HOST_LEFT, cw * q[0]);
            if (all || a.anchorY) send(element, EVT_SET_HOST_TOP, ch * q[1]);
            if (all || a.anchorWidth) send(element, EVT_SET_HOST_WIDTH, cw * q[2]);
            if (all || a.anchorHeight) send(element, EVT_SET_HOST_HEIGHT, ch * q[3]);
        } else if (!a.anchorX && !a.anchorY) {
            const Rect& base = layoutBaseRect_;
            const std::array<float, 4> q = p;
            if (a.anchorWidth) send(element, EVT_SET_HOST_WIDTH, q[2] + win.width() - base.width());
            if (a.anchorHeight) send(element, EVT_SET_HOST_HEIGHT, q[3] + win.height() - base.height());
        }
        processPendingMessages();
    }
    sendHostEvent(hwnd, EVT_REDRAW_STATE, 0, 0);
}

}  // namespace sonivex
