// HostWindow: detaching from the window on WM_NCDESTROY. Everything creation or binding
// tied to the window goes: timers (the elements' too), layers, the window procedure of a
// bound window, the host record; the object is then ready to create or bind again.
#include "platform/win/win.h"
#include "ui/core/ElementBase.h"
#include "ui/core/ElementTimers.h"
#include "ui/core/HostTable.h"
#include "ui/core/WindowProperties.h"
#include "ui/core/WindowUtils.h"
#include "ui/window/HostWindow.h"

namespace sonivex {

using namespace platform;

namespace {

// An owner reads "Hw_lbID" when it keeps a list of its own; it is told of the window going.
constexpr UINT MSG_OWNER_WINDOW_GONE = 1078;

// The owner stops moving the window with it: a frame host marks the window's entry free,
// an owner with a list of its own is told.
void leaveOwner(Hwnd owner, Hwnd window) {
    if (!owner) return;
    HostRecord* ownerHost = hostTable().recordOfWindow(owner);
    if (GetProp(owner, prop::CK_Fcck) == 1 && ownerHost) {
        for (AttachedWindow& entry : ownerHost->attachedWindows) {
            if (entry.window == window) {
                entry.free = 1;
                break;
            }
        }
    } else if (GetProp(owner, prop::Hw_lbID) > 0) {
        SendMessage(owner, MSG_OWNER_WINDOW_GONE, 0, window.raw());
    }
}

// Every timer of the host's elements ends before their thunks are freed: a fade or a
// plain timer left running would call back into an element that is gone.
void stopElementTimers(Hwnd window, HostRecord& host) {
    killElementTimers(window);
    for (int i = 1; i <= host.elementCount(); ++i) {
        ElementRecord& element = *host.element(i);
        element.visualState = 0;
        if (element.object) element.object->dropAnimations();
    }
}

}  // namespace

void HostWindow::detach() {
    const Hwnd window = hwnd_;
    if (mouseStayTimerId_) KillTimer(window, mouseStayTimerId_);
    // Only the window's own fade timer: a thread timer of the same number is another's.
    if (fadeTimerId_) KillTimer(window, fadeTimerId_);
    fadeTimerId_ = 0;
    deleteDc(fadeLayerDc_);
    fadeLayerDc_ = Hdc();
    deleteDc(backgroundImageDc_);
    backgroundImageDc_ = Hdc();
    backgroundImageWidth_ = backgroundImageHeight_ = 0;
    captionImageList_.clear();
    // The window is going: nothing shows its icons any more.
    freeWindowIcons();
    enableDisabledWindows();
    closing_ = 0;
    leaveOwner(ownerWindow_, window);

    const Hdc composed(static_cast<std::uint32_t>(GetProp(window, prop::Fcsx_gycj)));
    const Hdc background(static_cast<std::uint32_t>(GetProp(window, prop::Fcsx_bjcj)));
    deleteDc(backgroundLayerDc_);
    if (background != backgroundLayerDc_) deleteDc(background);
    deleteDc(composed);
    deleteDc(titleBackgroundDc_);
    titleBackgroundDc_ = Hdc();
    deleteDc(layerCopyDc_);
    layerCopyDc_ = Hdc();
    titleBackgroundRect_ = {};
    SetProp(window, prop::Fcsx_bjcj, 0);
    SetProp(window, prop::Fcsx_gycj, 0);

    // A bound window gets its earlier procedure back before its final default processing.
    SetWindowLong(window, GWL_WNDPROC, GetProp(window, prop::Fc_hProc));

    const int index = hostTable().indexOfWindow(window);
    if (HostRecord* host = hostTable().record(index)) {
        stopElementTimers(window, *host);
        hostTable().release(index);
        host->window = Hwnd();
        host->ownLoopRunning = 0;
    }

    ownerWindow_ = Hwnd();
    maximizeToggle_ = maximized_ = minimized_ = 0;
    backgroundImage_.clear();
    backgroundMode_ = backgroundNineGrid_ = 0;
    backgroundSkin_.clear();
    backgroundColor_ = opacity_ = 0;
    backgroundLayerDc_ = hitLayerDc_ = Hdc();
    focusElement_ = hoverElement_ = previousHoverElement_ = pendingFocusElement_ = 0;
    trackingMouseLeave_ = edgeResizing_ = 0;
    frameColor_ = 0;
    dragMove_ = borderWidth_ = followsOwner_ = ownerEntryIndex_ = 0;
    repaintPending_ = edgeDragState_ = keyDownPending_ = sizingFlag_ = 0;
    dragStarted_ = firstShowPending_ = 0;
    backgroundHandedOver_ = false;
    resetTitleFont();
    showTitle_ = 0;
    titleIconBytes_.clear();
    // The icon's place goes with the icon: a host made again without one starts its
    // title at the border.
    titleIconAlign_ = 0;
    titleTextRect_ = {};
    cursorHandle_ = Hcursor();
    restoredFromMinimize_ = 0;
    captionCommandsDisabled_ = 0;
    captionStyle_ = 0;
    mouseStayTimerId_ = 0;
    releaseOwnThunks();
    layoutBaseRect_ = {};
    anchoredElements_.clear();
    disabledWindows_.clear();
    resetMembers();
}

}  // namespace sonivex
