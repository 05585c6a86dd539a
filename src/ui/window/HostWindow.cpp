#include "ui/window/HostWindow.h"

#include <algorithm>

#include "platform/win/win.h"
#include "ui/core/ConstructionTrace.h"
#include "ui/core/HostEvents.h"
#include "ui/core/HostTable.h"
#include "ui/core/Records.h"
#include "ui/core/WindowProperties.h"
#include "ui/draw/StateSkin.h"

namespace sonivex {

using namespace platform;

namespace {

constexpr const char* kHostClass = "SxHostWindow";
constexpr int kMinimumHeight = 30;

bool ensureHostClass() {
    WNDCLASSEX existing;
    if (GetClassInfoEx(Hmodule(), kHostClass, &existing)) return true;
    WNDCLASSEX wc;
    wc.lpszClassName = kHostClass;
    wc.hCursor = LoadCursor(Hmodule(), IDC_ARROW);
    wc.lpfnWndProc = WndProcFromFunction(&DefWindowProc);
    return RegisterClassEx(wc) != 0;
}

}  // namespace

void HostWindow::initHostWindow() { traceConstruction("initHostWindow", this); }

HostWindow::~HostWindow() {
    if (hwnd_ && IsWindow(hwnd_)) DestroyWindow(hwnd_);
}

Hwnd HostWindow::create(Rect rect, const std::string& title, bool visible, Hwnd owner) {
    if (hwnd_ || !ensureHostClass()) return Hwnd();
    const DWORD style = WS_POPUP | (visible ? WS_VISIBLE : 0);
    const Hwnd window = CreateWindowEx(0, kHostClass, title, style, rect.left, rect.top, rect.width(),
                                       rect.height(), owner, 0, Hmodule(), 0);
    if (!window) return Hwnd();
    ownerWindow_ = owner;
    caption_ = title;
    return attach(window) ? window : Hwnd();
}

int HostWindow::attach(Hwnd window) {
    if (!IsWindow(window) || hwnd_) return 0;
    const int index = hostTable().take(window, this);
    HostRecord& host = *hostTable().record(index);
    hwnd_ = window;
    hostIndex_ = index;
    SetProp(window, prop::Fc_lbID, index);
    SetProp(window, prop::CK_Fcck, 1);
    SetProp(window, prop::Ck_YGbzz, GetClassLong(window, GCL_HCURSOR));
    SetProp(window, prop::CK_bkdkd, 0);
    SetProp(window, prop::Ck_tmyjd, 5);
    host.hostProcThunk = makeMessageThunk();
    savedWindowProc_ = SetWindowLong(window, GWL_WNDPROC, host.hostProcThunk);
    SetProp(window, prop::Fc_hProc, savedWindowProc_);
    Rect r;
    GetWindowRect(window, &r);
    CommonProperties values;
    values.localLeft = r.left;
    values.localTop = r.top;
    values.width = r.width();
    values.height = r.height();
    values.visible = IsWindowVisible(window) ? 1 : 0;
    values.isHost = 1;
    setCommonProperties(values);
    setIndex(0);
    tagText(std::string(1, '0'));
    return 1;
}

void HostWindow::detach() {
    const int index = hostTable().indexOfWindow(hwnd_);
    if (index >= 1) {
        SetWindowLong(hwnd_, GWL_WNDPROC, GetProp(hwnd_, prop::Fc_hProc));
        hostTable().release(index);
    }
    focusElement_ = hoverElement_ = repaintPending_ = 0;
    resetMembers();
}

LRESULT HostWindow::handleMessage(Hwnd hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    onHostWindowMessage(hwnd, msg, wParam, lParam);
    switch (msg) {
        case MSG_HOST_GET_FOCUSED:
        case MSG_HOST_GET_FOCUS: return focusElement_;
        case MSG_HOST_SET_FOCUSED: focusElement_ = static_cast<int>(wParam); return 1;
        case MSG_HOST_SET_FOCUS: return focusElement(static_cast<int>(wParam));
        case EVT_FOCUS_AND_ACTIVATE:
            if (focusElement(static_cast<int>(wParam)) == 0) return 0;
            SetForegroundWindow(hwnd);
            SetFocus(hwnd);
            return 1;
        case MSG_HOST_GET_HOVER: return hoverElement_;
        case MSG_HOST_REDRAW: repaintPending_ = 1; return 1;
        case EVT_CURSOR_QUERY: return 0;
        case EVT_SKIN_REFRESH: ++skinRefreshes_; return 1;
        case WM_PAINT:
            if (wParam == 0 && lParam == HOST_PAINT_FULL) {
                if (repaintPending_) ++fullRedraws_;
                repaintPending_ = 0;
                return 0;
            }
            break;
        case WM_SETFOCUS: SetProp(hwnd, prop::CK_yyzt, WINDOW_STATE_ACTIVE); break;
        case WM_KILLFOCUS: SetProp(hwnd, prop::CK_yyzt, WINDOW_STATE_INACTIVE); break;
        case WM_DESTROY: {
            if (HostRecord* host = hostTable().recordOfWindow(hwnd)) {
                for (int i = 1; i <= host->elementCount(); ++i) sendElementEvent(i, hwnd, WM_DESTROY, 0, 0);
            }
            if (destroyRoutine_) callRoutine(destroyRoutine_, {hwnd.raw()});
            break;
        }
        case WM_NCDESTROY: {
            const WNDPROC next = GetProp(hwnd, prop::Fc_hProc);
            detach();
            return CallWindowProc(next, hwnd, msg, wParam, lParam);
        }
        default: break;
    }
    return CallWindowProc(GetProp(hwnd, prop::Fc_hProc), hwnd, msg, wParam, lParam);
}

int HostWindow::focusElement(int elementIndex) {
    HostRecord* host = hostTable().recordOfWindow(hwnd_);
    const ElementRecord* record = host ? host->element(elementIndex) : nullptr;
    if (!record || record->released == 1) return 0;
    const int previous = focusElement_;
    focusElement_ = elementIndex;
    if (previous != elementIndex && previous >= 1) sendElementEvent(previous, hwnd_, WM_KILLFOCUS, 0, 0);
    if (previous != elementIndex) sendElementEvent(elementIndex, hwnd_, WM_SETFOCUS, 0, 0);
    return 1;
}

Routine HostWindow::callElementHandler(int elementIndex, int kind) {
    HostRecord* host = hostTable().recordOfWindow(hwnd_);
    const ElementRecord* record = host ? host->element(elementIndex) : nullptr;
    if (!record || record->released == 1) return 0;
    return callThunk(host->elementThunk(ElementThunk::HandlerLookup, elementIndex), {kind});
}

// ---- Host versions of the common operations ---------------------------------------------

int HostWindow::move(std::optional<int> x, std::optional<int> y, std::optional<int> w, std::optional<int> h) {
    if (!hwnd_) return 0;
    const Rect local = getLocalRect();
    const int newWidth = std::max(w.value_or(local.width()), minimumWidth_);
    const int newHeight = std::max(h.value_or(local.height()), kMinimumHeight);
    return MoveWindow(hwnd_, x.value_or(local.left), y.value_or(local.top), newWidth, newHeight, 1);
}

int HostWindow::left(std::optional<int> value, std::optional<int>) { return place(true, value); }

int HostWindow::top(std::optional<int> value, std::optional<int>) { return place(false, value); }

int HostWindow::place(bool horizontal, std::optional<int> value) {
    if (value) {
        CommonProperties values;
        (horizontal ? values.localLeft : values.localTop) = *value;
        setCommonProperties(values);
        move();
    }
    return horizontal ? localLeft_ : localTop_;
}

int HostWindow::width(std::optional<int> value, std::optional<int>) { return resize(true, value); }

int HostWindow::height(std::optional<int> value, std::optional<int>) { return resize(false, value); }

int HostWindow::resize(bool horizontal, std::optional<int> value) {
    Rect r;
    GetWindowRect(hwnd_, &r);
    if (!value) return horizontal ? r.width() : r.height();
    CommonProperties values;
    if (horizontal) {
        values.width = std::max(*value, minimumWidth_);
    } else {
        values.height = std::max(*value, kMinimumHeight);
    }
    setCommonProperties(values);
    MoveWindow(hwnd_, r.left, r.top, horizontal ? width_ : r.width(), horizontal ? r.height() : height_, 1);
    return horizontal ? width_ : height_;
}

int HostWindow::disabled(std::optional<int> value) {
    if (!hwnd_) return 0;
    if (!value) return disabled_;
    disabled_ = *value;
    // A host with a state style shows its disabled state through its skin's owner state.
    if (hasStateStyle(hostTable().indexOfWindow(hwnd_), 0) == 1) {
        SetProp(hwnd_, prop::CK_yyzt, *value != 0 ? WINDOW_STATE_DISABLED : WINDOW_STATE_ACTIVE);
    }
    EnableWindow(hwnd_, *value != 0 ? 0 : 1);
    return *value;
}

int HostWindow::visible(std::optional<int> value, std::optional<int>) {
    if (!hwnd_) return 0;
    if (!value) return IsWindowVisible(hwnd_) ? 1 : 0;
    visible_ = *value;
    if (childMode_ == 1) SetProp(hwnd_, prop::Fc_Ckmqyc, *value != 0 ? 0 : 1);
    const BOOL wasVisible = ShowWindow(hwnd_, *value != 0 ? SW_SHOWNA : SW_HIDE);
    if (!wasVisible) ShowWindowAsync(hwnd_, *value != 0 ? SW_SHOWNORMAL : SW_HIDE);
    const bool layered = (GetWindowLong(hwnd_, GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
    if (!layered && skinEnabled_ == 1 && skin_.isSet() == 1 && shadowWindowSeam().sync) {
        shadowWindowSeam().sync(hwnd_, *value != 0);
    }
    return *value;
}

std::string HostWindow::caption(std::optional<std::string> text, std::optional<int> sendToWindow) {
    if (text) {
        caption_ = *text;
        if (hwnd_ && sendToWindow.value_or(1) != 0) {
            SendMessage(hwnd_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(caption_.c_str()));
        }
    }
    return caption_;
}

int hostBrushMode(Hwnd window, int value) {
    HostRecord* host = hostTable().recordOfWindow(window);
    if (!host) return -1;
    if (value == 0) return host->brushMode;
    host->brushMode = value;
    return value;
}

Rect windowRectRelative(Hwnd a, Hwnd b) {
    Rect ra;
    Rect rb;
    GetWindowRect(a, &ra);
    GetWindowRect(b, &rb);
    return {ra.left - rb.left, ra.top - rb.top, ra.right - rb.left, ra.bottom - rb.top};
}

}  // namespace sonivex
