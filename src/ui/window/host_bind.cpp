// HostWindow: binding a window that exists already. No WM_CREATE arrives for it, so the
// binding does what creation's WM_CREATE does, then subclasses the window: the host
// procedure goes in front and the window's own procedure is kept in "Fc_hProc" for
// everything the host leaves over. WM_NCDESTROY detaches and gives the procedure back.
#include <algorithm>

#include "platform/win/win.h"
#include "ui/core/HostTable.h"
#include "ui/core/WindowProperties.h"
#include "ui/window/HostComposition.h"
#include "ui/window/HostWindow.h"
#include "ui/window/WindowBinding.h"

namespace sonivex {

using namespace platform;

namespace {

// These are matched against the whole style value, so a style that differs from an entry by a
// single bit is not recognised through this list.
constexpr DWORD kFormStyles[] = {0x06CE0000, 0x06CA0000, 0x16CE0000, 0x16CA0000, 0x06440000, 0x06400000};
// The minimise box stays in, so a window already stripped is still taken for a form on a second
// call and simply gets the same value again.
constexpr DWORD kStrippedFormStyle = WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_MINIMIZEBOX;
constexpr DWORD kPopup = 0x80000000;
constexpr DWORD kChild = 0x40000000;
// Dropped files and the copy messages that carry them reach the window from less
// privileged senders too.
constexpr UINT kDropMessages[] = {WM_DROPFILES, WM_COPYDATA, 0x0049};
constexpr DWORD MSGFLT_ADD = 1;

// Only the exact value 1 turns dropping on. DragAcceptFiles concerns this one window, but
// ChangeWindowMessageFilter applies to the whole process, so the messages stay admitted for its
// other windows too.
void acceptDroppedFiles(Hwnd window, int acceptFiles) {
    if (acceptFiles != 1) return;
    DragAcceptFiles(window, 1);
    for (const UINT message : kDropMessages) ChangeWindowMessageFilter(message, MSGFLT_ADD);
}

// The popup flag is the top bit, which makes the signed long negative; the cast gives the plain
// 32-bit pattern that the masks and the comparisons with kFormStyles need.
DWORD styleOf(Hwnd window) { return static_cast<DWORD>(GetWindowLong(window, GWL_STYLE)); }

// The inner outline of the host's clip regions: with a frame border one pixel inside it
// (rounded by `roundValue` when the corners are round), else the skin's border and corner.
void setOutline(Hwnd window, int borderWidth, const HostCreateArgs& args, std::intptr_t roundValue) {
    // Without a border neither property is written, and whatever the window already carries under
    // those names stays.
    if (borderWidth <= 0) return;
    const bool skinned = args.frameSkin && args.frameSkin->isSet() == 1;
    if (args.frameBorder) {
        // With a border of 3 the outline is stored as 2. Square corners leave the rounding
        // property unwritten.
        SetProp(window, prop::CK_bkdkd, borderWidth - 1);
        if (args.roundCorners) SetProp(window, prop::Ck_tmyjd, roundValue);
    } else {
        SetProp(window, prop::CK_bkdkd, borderWidth);
        SetProp(window, prop::Ck_tmyjd, skinned ? static_cast<std::intptr_t>(args.frameSkin->cornerRadius()) : 0);
    }
}

// The component's place and size: the bound window's rectangle, and the frame skin.
CommonProperties boundGeometry(const Rect& r, const StateSkin* frameSkin) {
    CommonProperties values;
    values.hostLeft = values.localLeft = r.left;
    values.hostTop = values.localTop = r.top;
    values.width = r.width();
    values.height = r.height();
    values.isHost = 1;
    if (frameSkin) {
        values.skin = frameSkin;
        values.skinEnabled = frameSkin->isSet();
    }
    return values;
}

}  // namespace

// ---- Window helpers -------------------------------------------------------------------

void makeChildWindow(Hwnd window, Hwnd parent) {
    // A window without the popup flag is left alone: neither its style nor its parent changes. The
    // child flag has to replace the popup flag before SetParent, because SetParent does not touch
    // either of them itself.
    const DWORD style = styleOf(window);
    if ((style & kPopup) == 0) return;
    SetWindowLong(window, GWL_STYLE, (style & ~(kPopup | WS_CLIPCHILDREN)) | kChild);
    SetParent(window, parent);
}

// Any window with a minimise or maximise box counts as a form; others must equal a listed style
// exactly. For example 0x06400000 is stripped, while 0x16400000 is not listed, has neither box and
// is kept. The result is the style before the change, or 0 when nothing was done. The write
// replaces all the bits, the child flag included, so callers must read what they need from the old
// style first.
std::intptr_t stripFormFrameStyle(Hwnd window) {
    const DWORD style = styleOf(window);
    bool form = (style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) != 0;
    for (const DWORD known : kFormStyles) form = form || style == known;
    return form ? SetWindowLong(window, GWL_STYLE, kStrippedFormStyle) : 0;
}

void addLayeredExStyle(Hwnd window, bool clickThrough) {
    const DWORD ex = static_cast<DWORD>(GetWindowLong(window, GWL_EXSTYLE));
    if (clickThrough) {
        if ((ex & (WS_EX_LAYERED | WS_EX_TRANSPARENT)) == 0) {
            SetWindowLong(window, GWL_EXSTYLE, ex | WS_EX_LAYERED | WS_EX_TRANSPARENT);
        }
    } else if ((ex & WS_EX_LAYERED) == 0) {
        SetWindowLong(window, GWL_EXSTYLE, ex | WS_EX_LAYERED);
    }
}

// `kind` counts from 1, so 4 selects GWL_STYLE. The result is the previous value; a 0 can mean a
// kind out of range, a failed call or a previous value of 0.
std::intptr_t setWindowLongByKind(Hwnd window, std::intptr_t value, int kind) {
    constexpr int kIndexes[] = {GWL_EXSTYLE, GWL_HINSTANCE, GWL_ID, GWL_STYLE, GWL_WNDPROC, GWL_HWNDPARENT, -26};
    if (kind < 1 || kind > 7) return 0;
    return SetWindowLong(window, kIndexes[kind - 1], value);
}

std::string getWindowTextAny(Hwnd window) {
    std::string text = GetWindowText(window);
    if (!text.empty()) return text;
    // GetWindowText does not fetch the text of a control in another process, whereas WM_GETTEXT
    // asks the window itself.
    const LRESULT length = SendMessage(window, WM_GETTEXTLENGTH, 0, 0);
    if (length <= 0) return {};
    // WM_GETTEXT counts the terminator in the buffer size but not in its answer: a length of 5
    // needs 6 bytes and is cut back to 5 at most. The clamp also keeps a window's odd answer,
    // negative or too large, from setting the string's size.
    std::string buffer(static_cast<std::size_t>(length) + 1, '\0');
    const LRESULT copied = SendMessage(window, WM_GETTEXT, static_cast<WPARAM>(buffer.size()),
                                       reinterpret_cast<LPARAM>(buffer.data()));
    buffer.resize(static_cast<std::size_t>(std::clamp<LRESULT>(copied, 0, length)));
    return buffer;
}

// ---- Binding --------------------------------------------------------------------------

bool HostWindow::bindRefused(Hwnd window) const {
    // A positive Fc_lbID is what takeRecordFor leaves on a bound window, so the same window cannot
    // be bound twice. A host whose earlier window has been destroyed may bind again; one whose
    // window still exists may not.
    return !IsWindow(window) || GetProp(window, prop::Hw_lbID) > 0 || GetProp(window, prop::Fc_lbID) > 0 ||
           (hwnd_ && IsWindow(hwnd_));
}

// `frameAlphaDefault` replaces a frame alpha of 0. attach passes the argument itself, so 0 stays 0
// there, while attachAsChild turns 0 into 255.
void HostWindow::storeBindArgs(const HostCreateArgs& args, int frameAlphaDefault) {
    closing_ = 0;
    // A bound window has no class of the host's own.
    if (!windowClassName_.empty()) {
        UnregisterClass(windowClassName_, GetModuleHandle(nullptr));
        windowClassName_.clear();
    }
    edgeBandWidth_ = args.edgeBand.value_or(3);
    dblClickMaximizeHeight_ = args.dblClickBand == 0 ? -1 : args.dblClickBand;
    frameColor2_ = args.frameColor2;
    frameAlpha2_ = args.frameAlpha2;
    captionButtonMask_ = args.captionButtons;
    titleIconRect_ = args.titleIconRect;
    cornerRadius2_ = args.cornerRadius2;
    modalClosePosted_ = 0;
    frameAlpha_ = args.frameAlpha == 0 ? frameAlphaDefault : args.frameAlpha;
    backgroundImage_ = args.backgroundImage;
    // A mode without an image is dropped, so attach sees mode 1 only when there is an image to
    // fade.
    backgroundMode_ = backgroundImage_.empty() ? 0 : args.backgroundMode.value_or(0);
    backgroundColor_ = args.backgroundColor.value_or(-1);
    edgeResizing_ = args.edgeResizing;
    frameColor_ = args.frameColor;
    frameBorder_ = args.frameBorder;
    frameStyle_ = args.frameStyle;
    roundCorners_ = args.roundCorners;
    captionStyle_ = args.captionStyle;
    firstShowPending_ = 1;
    tagText(std::string(1, '0'));
}

// The component takes the window's size as it is: the layer and the component are the
// same size, so a bound window never grows when it is moved with that size.
Rect HostWindow::placeBound(Hwnd window, bool relativeToParent) {
    Rect r;
    if (relativeToParent) {
        r = childRectInParent(window);
    } else {
        GetWindowRect(window, &r);
    }
    layerWidth_ = r.width();
    layerHeight_ = r.height();
    return r;
}

// Sets hwnd_ and the record that later steps rely on: applyRoundRegion does nothing without hwnd_,
// and subclassBound reads the message thunk from the record by hostIndex_.
void HostWindow::takeRecordFor(Hwnd window) {
    setHwnd(window);
    const int index = hostTable().take(window, this);
    HostRecord& record = *hostTable().record(index);
    record.hostProcThunk = makeMessageThunk();
    hostIndex_ = index;
    setIndex(0);
    SetProp(window, prop::Fc_lbID, index);
    SetProp(window, prop::CK_Fcck, 1);
    SetProp(window, prop::Ck_YGbzz, GetClassLong(window, GCL_HCURSOR));
}

// Runs last in both bindings, since the caption buttons are built from hwnd_, the border width and
// the caption style, and a layered window is painted here for the first time with all its
// properties in place.
void HostWindow::subclassBound(Hwnd window, int acceptFiles) {
    const HostRecord* record = hostTable().record(hostIndex_);
    savedWindowProc_ = SetWindowLong(window, GWL_WNDPROC, record ? record->hostProcThunk : 0);
    SetProp(window, prop::Fc_hProc, savedWindowProc_);
    layoutCaptionButtons();
    if (layered_) paint();
    acceptDroppedFiles(window, acceptFiles);
}

int HostWindow::attach(Hwnd window) {
    HostCreateArgs plain;
    // Not layered, so the window keeps its form frame and gets no layered extended style.
    plain.layered = 0;
    return attach(window, plain) ? 1 : 0;
}

Hwnd HostWindow::attach(Hwnd window, const HostCreateArgs& args) {
    if (bindRefused(window)) return Hwnd();
    storeBindArgs(args, args.frameAlpha);
    childMode_ = 0;
    // Read before stripFormFrameStyle, which would clear the child flag. The parent also decides
    // whether the rectangle is in parent or screen coordinates.
    const Hwnd parent = (styleOf(window) & kChild) != 0 ? GetParent(window) : Hwnd();
    const Rect r = placeBound(window, static_cast<bool>(parent));
    showTitle_ = args.showTitle.value_or(1);
    opacity_ = args.opacity.value_or(255);
    dragMove_ = args.dragMove.value_or(1);
    layered_ = args.layered.value_or(1);
    if (layered_ == 1) stripFormFrameStyle(window);
    ownerWindow_ = args.owner;
    closeEffect_ = args.closeEffect;
    showEffect_ = args.showEffect;
    titleIconBytes_ = args.titleIcon;
    opaqueWindow_ = layered_ == 0 && !parent ? 1 : 0;
    // An image at the top right fades on its left side.
    deriveBackground(backgroundMode_ == 1);
    followsOwner_ = ownerWindow_ ? args.followsOwner.value_or(0) : 0;

    const bool skinned = args.frameSkin && args.frameSkin->isSet() == 1;
    if (skinned) {
        // A layered window with a skin border of 5 gets 4. An unlayered one gets 0, and so no
        // outline from setOutline, unless a frame style or border of 1 raises it to 2.
        borderWidth_ = layered_ ? args.frameSkin->borderWidth() - 1 : 0;
        if (!layered_ && (frameStyle_ == 1 || frameBorder_ == 1)) borderWidth_ = 2;
    } else if (frameBorder_ != 0) {
        borderWidth_ = frameStyle_ != 0 ? 2 : (layered_ ? 3 : 2);
    } else {
        borderWidth_ = 0;
    }
    setOutline(window, borderWidth_, args, cornerRadius2_);
    if (!layered_ && skinned && shadowWindowSeam().create) shadowWindowSeam().create(window, true);
    if (layered_) addLayeredExStyle(window, args.clickThrough != 0);
    // redraw reads this property to choose between presenting the composition and invalidating the
    // window.
    SetProp(window, prop::FC_Jytm, layered_);

    takeRecordFor(window);
    // The host procedure is not in front yet, so a WM_GETTEXT sent here is answered by the
    // window's own procedure.
    setCaptionText(getWindowTextAny(window));
    setCommonProperties(boundGeometry(r, args.frameSkin));
    applyRoundRegion();
    // Moves the window to its offsets from a frame-host owner it follows.
    linkToOwner();
    SetWindowLong(window, GWL_STYLE, (styleOf(window) | WS_SYSMENU) & ~WS_CLIPCHILDREN);
    setDefaultTitleFont();
    releaseOwnThunks();
    layoutTitleText();
    repaintPending_ = 1;
    // Replaces the cornerRadius2_ that setOutline stored under the same name; an unlayered window
    // keeps that value.
    if (layered_ && frameBorder_ && roundCorners_) SetProp(window, prop::Ck_tmyjd, 8);
    subclassBound(window, args.acceptFiles);
    return window;
}

Hwnd HostWindow::attachAsChild(Hwnd window, const HostCreateArgs& args) {
    if (bindRefused(window)) return Hwnd();
    storeBindArgs(args, 255);
    showTitle_ = args.showTitle.value_or(0);
    if ((styleOf(window) & kPopup) != 0) {
        if (!args.owner) return Hwnd();
        makeChildWindow(window, args.owner);
        reparented_ = 1;
    } else {
        reparented_ = 0;
    }
    // Taken after any reparenting, and it climbs the whole chain of parents and owners, so the
    // result can be a window further up than args.owner.
    ownerWindow_ = GetAncestor(window, GA_ROOTOWNER);
    if (!ownerWindow_) return Hwnd();
    SetWindowLong(window, GWL_STYLE, styleOf(window) & ~WS_CLIPCHILDREN);
    SetProp(window, prop::Fc_Fjb, ownerWindow_.raw());
    // Only an owner that is itself a host has a record to list the child in; for other owners the
    // property alone holds the link.
    if (HostRecord* owner = hostTable().recordOfWindow(ownerWindow_)) owner->childWindows.push_back(window);
    // Measured after makeChildWindow, so the rectangle is relative to the new parent.
    const Rect r = placeBound(window, true);
    childMode_ = 1;
    opacity_ = args.opacity.value_or(0);
    // Child hosts are never layered, whatever the arguments ask, so subclassBound does not paint
    // them.
    layered_ = 0;
    dragMove_ = args.dragMove.value_or(0);
    followsOwner_ = 0;

    const bool skinned = args.frameSkin && args.frameSkin->isSet() == 1;
    // Unlike in attach, the skin's border is used whole: 5 stays 5. The rounding of 5 passed next
    // equals the one applyRoundRegion uses for round corners without a skin.
    borderWidth_ = skinned ? args.frameSkin->borderWidth() : (frameBorder_ != 0 ? 2 : 0);
    setOutline(window, borderWidth_, args, 5);
    deriveBackground(false);
    setCaptionText(getWindowTextAny(window));
    SetProp(window, prop::Fc_Cjwzj, 1);
    setDefaultTitleFont();
    releaseOwnThunks();
    layoutTitleText();
    repaintPending_ = 1;
    takeRecordFor(window);
    setCommonProperties(boundGeometry(r, args.frameSkin));
    applyRoundRegion();
    subclassBound(window, args.acceptFiles);
    return window;
}

}  // namespace sonivex
