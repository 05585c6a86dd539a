// HostWindow: the operations the application calls to give a host its routines, move it,
// switch its per-pixel alpha and close it at once, and the object variables that stand
// for host windows.
#include <algorithm>

#include "platform/win/win.h"
#include "ui/core/HostTable.h"
#include "ui/core/WindowProperties.h"
#include "ui/window/HostWindow.h"

namespace sonivex {

using namespace platform;

namespace {

constexpr int kMinimumHeight = 30;

// The host object of a live record; nullptr for a freed record or one without an object.
HostWindow* hostOfRecord(int index) {
    const HostRecord* record = hostTable().record(index);
    if (!record || record->freed == 1) return nullptr;
    return dynamic_cast<HostWindow*>(record->hostObject);
}

// The live host object that a number names, or nullptr: a number is never followed as an
// address unless a live record holds exactly that object.
HostWindow* liveHostObject(std::intptr_t n) {
    for (int i = 1; i <= hostTable().count(); ++i) {
        HostWindow* host = hostOfRecord(i);
        if (host && reinterpret_cast<std::intptr_t>(host) == n) return host;
    }
    return nullptr;
}

}  // namespace

void HostWindow::setCaptionHandlers(Routine menu, Routine skin, Routine minimize, Routine maximize, Routine close) {
    menuButtonHandler_ = menu;
    skinButtonHandler_ = skin;
    minimizeButtonHandler_ = minimize;
    maximizeButtonHandler_ = maximize;
    closeButtonHandler_ = close;
}

int HostWindow::move(std::optional<int> x, std::optional<int> y, std::optional<int> w, std::optional<int> h) {
    if (!IsWindow(hwnd_)) return 0;
    Rect current = getLocalRect();
    if (const Hwnd parent = GetParent(hwnd_)) {
        // A child window's place is measured from its parent's outer corner.
        Rect outer, own;
        GetWindowRect(parent, &outer);
        GetWindowRect(hwnd_, &own);
        current = {own.left - outer.left, own.top - outer.top, own.right - outer.left, own.bottom - outer.top};
    }
    const int newX = x.value_or(current.left);
    const int newY = y.value_or(current.top);
    const int newWidth = std::max(w.value_or(current.width()), minWidth_);
    const int newHeight = std::max(h.value_or(current.height()), kMinimumHeight);

    auto setGeometry = [this](Point host, Point local, int cx, int cy) {
        CommonProperties values;
        values.hostLeft = host.x;
        values.hostTop = host.y;
        values.localLeft = local.x;
        values.localTop = local.y;
        values.width = cx;
        values.height = cy;
        setCommonProperties(values);
    };
    const Point hostBefore{hostLeft_, hostTop_}, localBefore{localLeft_, localTop_};
    const int widthBefore = width_, heightBefore = height_;
    setGeometry({current.left, current.top}, {newX, newY}, newWidth, newHeight);
    if (GetProp(hwnd_, prop::FC_Jytm) == 0) repaintPending_ = 1;

    BOOL moved = 0;
    HostRecord* owner = ownerWindow_ && followsOwner_ ? hostTable().recordOfWindow(ownerWindow_) : nullptr;
    if (ownerWindow_ && followsOwner_) {
        if (owner && GetProp(ownerWindow_, prop::CK_Fcck) == 1 && ownerEntryIndex_ > 0 &&
            ownerEntryIndex_ <= static_cast<int>(owner->attachedWindows.size())) {
            AttachedWindow& entry = owner->attachedWindows[static_cast<std::size_t>(ownerEntryIndex_ - 1)];
            entry.offsetX = newX;
            entry.offsetY = newY;
        }
        Rect o;
        GetWindowRect(ownerWindow_, &o);
        moved = MoveWindow(hwnd_, o.left + newX, o.top + newY, newWidth, newHeight, 1);
    } else {
        moved = MoveWindow(hwnd_, newX, newY, newWidth, newHeight, 1);
    }
    // A move that did not happen leaves the geometry as it was, so the host never reports
    // a place its window is not at.
    if (!moved) setGeometry(hostBefore, localBefore, widthBefore, heightBefore);
    return moved ? 1 : 0;
}

void HostWindow::setLayered(std::optional<int> on) {
    if (!hwnd_) return;
    const bool layered = on.value_or(0) != 0;
    const std::intptr_t ex = GetWindowLong(hwnd_, GWL_EXSTYLE);
    if (layered && (ex & WS_EX_LAYERED) == 0) SetWindowLong(hwnd_, GWL_EXSTYLE, ex | WS_EX_LAYERED);
    if (!layered) SetWindowLong(hwnd_, GWL_EXSTYLE, ex & ~static_cast<std::intptr_t>(WS_EX_LAYERED));
    SetProp(hwnd_, prop::FC_Jytm, layered ? 1 : 0);
    layered_ = layered ? 1 : 0;
    layoutTitleText();
    applyRoundRegion();
    placeCaptionButtons(width_);
    redraw();
}

void HostWindow::closeNow() {
    if (!hwnd_) return;
    closing_ = 1;
    captionImageList_.reset();
    DragAcceptFiles(hwnd_, 0);
    close();
}

// ---- Object variables ---------------------------------------------------------------------

HostWindow* referToHost(HostWindow*& variable, Hwnd window, std::intptr_t n) {
    HostWindow* previous = variable;
    HostWindow* target = hostOfRecord(hostTable().indexOfWindow(window));
    if (!target && n >= 1 && n <= hostTable().count()) {
        target = hostOfRecord(static_cast<int>(n));
    } else if (!target) {
        if (n == 0 || n == -1) return nullptr;
        target = liveHostObject(n);
    }
    if (!target) return nullptr;
    variable = target;
    return previous;
}

HostWindow* referToWindowHost(HostWindow*& variable, Hwnd window) {
    HostWindow* target = hostOfRecord(hostTable().indexOfWindow(window));
    if (!target) return nullptr;
    HostWindow* previous = variable;
    variable = target;
    return previous;
}

int setObjectChecked(HostWindow*& variable, HostWindow* object) {
    if (!object) return 0;
    variable = object;
    return 1;
}

}  // namespace sonivex
