// HostWindow: the object, creating its window, binding it, the modal loop, showing and
// detaching, and the host versions of the common operations.
#include "ui/window/HostWindow.h"

#include <algorithm>

#include "platform/win/ModalHold.h"
#include "platform/win/icons.h"
#include "platform/win/win.h"
#include "ui/core/ComponentFonts.h"
#include "ui/draw/ConstructionTrace.h"
#include "ui/core/HostTable.h"
#include "ui/core/Records.h"
#include "ui/core/WindowProperties.h"
#include "ui/core/WindowUtils.h"
#include "ui/draw/DrawHelpers.h"
#include "ui/draw/NineGrid.h"
#include "ui/draw/StateSkin.h"
#include "ui/window/HostComposition.h"

namespace sonivex {

using namespace platform;

namespace {

// Gives each host a class of its own when the caller names none: the host in record 3 gets
// "vmskWindow_3".
constexpr const char* kClassPrefix = "vmskWindow_";
// A floor that only resize() applies: height(10) gives a window 30 high. The width has its own
// floor, minWidth_.
constexpr int kMinimumHeight = 30;
constexpr int kDefaultWidth = 420;
constexpr int kDefaultHeight = 300;

// Windows refuses this while a window of the class still exists. The callers ignore the result,
// because the registration that follows then fails on the same name and shows the conflict.
BOOL unregisterWindowClass(const std::string& name) { return UnregisterClass(name, GetModuleHandle(nullptr)); }

// The class of a created host: double clicks on, the host's thunk as its procedure.
bool registerHostClass(const std::string& name, Thunk proc) {
    WNDCLASSEX wc;
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    wc.lpszClassName = name;
    wc.hCursor = LoadCursor(Hmodule(), IDC_ARROW);
    // The procedure is bound to one HostWindow object, so two hosts can't share a class.
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandle(nullptr);
    return RegisterClassEx(wc) != 0;
}

// `layered` comes in resolved, since args.layered may be unset. With layered 1, topmost 1 and
// taskbarButton 0 the result is WS_EX_LAYERED, WS_EX_TOOLWINDOW and WS_EX_TOPMOST; an unset
// taskbarButton counts as 1.
DWORD extendedStyle(const HostCreateArgs& args, int layered) {
    DWORD ex = layered ? WS_EX_LAYERED : 0;
    if (args.clickThrough) ex |= WS_EX_TRANSPARENT;
    ex |= args.taskbarButton.value_or(1) == 0 ? WS_EX_TOOLWINDOW : WS_EX_APPWINDOW;
    if (args.topmost) ex |= WS_EX_TOPMOST;
    return ex;
}

}  // namespace

// Record indices start at 1, so 0 can mean that no record is free.
int findFreeHostRecord() {
    for (int i = 1; i <= hostTable().count(); ++i) {
        if (hostTable().record(i)->freed == 1) return i;
    }
    return 0;
}

// Appends to `out` without clearing it and returns only the number added. A null parent makes
// FindWindowEx walk the top-level windows of the whole desktop, hence the thread test.
int listThreadWindows(std::vector<Hwnd>& out) {
    const std::size_t before = out.size();
    for (Hwnd w = FindWindowEx(Hwnd(), Hwnd(), nullptr, nullptr); w; w = FindWindowEx(Hwnd(), w, nullptr, nullptr)) {
        if (GetWindowThreadProcessId(w, nullptr) == GetCurrentThreadId()) out.push_back(w);
    }
    return static_cast<int>(out.size() - before);
}

void HostWindow::initHostWindow() {
    traceConstruction("initHostWindow", this);
    releaseOwnThunks();
}

// Empties the thunk cache (freeing each thunk) and the background entries.
void HostWindow::releaseOwnThunks() {
    // Has to come before the clear, which would drop the thunk addresses without freeing them.
    for (auto& entry : methodThunks_) freeThunk(entry.second);
    methodThunks_.clear();
    imageEntries_.clear();
}

// DestroyWindow works only on the thread that created the window, so a host with a live window
// must be destroyed on that thread.
HostWindow::~HostWindow() {
    if (hwnd_ && IsWindow(hwnd_)) DestroyWindow(hwnd_);
}

// ---- Creating ---------------------------------------------------------------------------

Hwnd HostWindow::create(Rect rect, const std::string& title, bool visible, Hwnd owner) {
    HostCreateArgs args;
    args.owner = owner;
    args.x = rect.left;
    args.y = rect.top;
    args.width = rect.width();
    args.height = rect.height();
    args.visible = visible ? 1 : 0;
    args.title = title;
    // Overrides the default of 1: this short form makes a window that is not layered.
    args.layered = 0;
    return create(args);
}

// Each coordinate is decided alone, so a given x can go with a centred y. With an owner at left
// 100 and 801 wide, a host 420 wide lands at 100 + 190 = 290 (381 / 2 = 190.5, cut to 190). Reads
// ownerWindow_, which create() therefore sets first.
Point HostWindow::creationPosition(const HostCreateArgs& args, int w, int h) const {
    // Halves are computed in floating point and cut toward zero.
    auto centred = [](int span, int size) { return static_cast<int>((span - size) / 2.0); };
    if (ownerWindow_) {
        Rect o;
        GetWindowRect(ownerWindow_, &o);
        return {args.x.value_or(o.left + centred(o.width(), w)), args.y.value_or(o.top + centred(o.height(), h))};
    }
    return {args.x.value_or(centred(workAreaWidth(), w)), args.y.value_or(centred(workAreaHeight(), h))};
}

// Resolves the defaults into members. Runs after ownerWindow_ is set, which followsOwner_ depends
// on, and before the window is made, since onCreate and extendedStyle work from these members and
// not from the arguments.
void HostWindow::storeCreateArgs(const HostCreateArgs& args, int w, int h) {
    dblClickMaximizeHeight_ = args.dblClickBand == 0 ? -1 : args.dblClickBand;
    frameColor2_ = args.frameColor2;
    frameAlpha2_ = args.frameAlpha2;
    captionButtonMask_ = args.captionButtons;
    edgeBandWidth_ = args.edgeBand.value_or(3);
    cornerRadius2_ = args.cornerRadius2;
    titleIconRect_ = args.titleIconRect;
    // 0 means "not given" here, so a frame alpha of 0 cannot be asked for.
    frameAlpha_ = args.frameAlpha == 0 ? 255 : args.frameAlpha;
    childMode_ = 0;
    modalClosePosted_ = 0;
    layerWidth_ = w;
    layerHeight_ = h;
    showTitle_ = args.showTitle.value_or(1);
    firstShowPending_ = 1;
    tagText(std::string(1, '0'));
    backgroundImage_ = args.backgroundImage;
    backgroundMode_ = backgroundImage_.empty() ? 0 : args.backgroundMode.value_or(0);
    backgroundColor_ = args.backgroundColor.value_or(-1);
    opacity_ = args.opacity.value_or(255);
    dragMove_ = args.dragMove.value_or(1);
    edgeResizing_ = args.edgeResizing;
    frameColor_ = args.frameColor;
    layered_ = args.layered.value_or(1);
    modal_ = args.modal;
    createdHandler_ = args.createdHandler;
    closeEffect_ = args.closeEffect;
    showEffect_ = args.showEffect;
    frameBorder_ = args.frameBorder;
    roundCorners_ = args.roundCorners;
    frameStyle_ = args.frameStyle;
    titleIconBytes_ = args.titleIcon;
    modalWindowsEnabled_ = 0;
    captionStyle_ = args.captionStyle;
    opaqueWindow_ = layered_ == 0 ? 1 : 0;
    deriveBackground(false);
    followsOwner_ = ownerWindow_ ? args.followsOwner.value_or(0) : 0;
    // A frame skin that is set decides the width, even when frameBorder is given too. Otherwise
    // any frameBorder other than 0 means 2.
    if (args.frameSkin && args.frameSkin->isSet() == 1) {
        borderWidth_ = args.frameSkin->borderWidth();
    } else {
        borderWidth_ = args.frameBorder != 0 ? 2 : 0;
    }
}

// Takes a host record, registers a class on its thunk, then creates the window; onCreate completes
// the binding during that call. Returns none when the object already has a live window or when
// creation fails. For a modal host it returns only once the message loop has ended, so the window
// behind the returned handle is normally gone by then.
Hwnd HostWindow::create(const HostCreateArgs& args) {
    if (hwnd_ && IsWindow(hwnd_)) return Hwnd();
    // The name left from this object's earlier window; its class would otherwise stay registered.
    if (!windowClassName_.empty()) unregisterWindowClass(windowClassName_);
    // A stale or invalid owner handle counts as no owner, for the position as well as for
    // followsOwner_.
    ownerWindow_ = IsWindow(args.owner) ? args.owner : Hwnd();
    closing_ = 0;
    const int w = args.width.value_or(kDefaultWidth);
    const int h = args.height.value_or(kDefaultHeight);
    const Point at = creationPosition(args, w, h);
    storeCreateArgs(args, w, h);

    // Taken without a window, because the index and the thunk are needed for the class before any
    // window can exist. onCreate enters the handle.
    const int index = hostTable().take(Hwnd(), this);
    HostRecord& record = *hostTable().record(index);
    record.hostProcThunk = makeMessageThunk();
    windowClassName_ = args.className.empty() ? kClassPrefix + std::to_string(index) : args.className;
    unregisterWindowClass(windowClassName_);
    // A name that another class still holds (its windows live) would give the window a
    // procedure that is not the host's: the host then makes no window at all.
    const bool registered = registerHostClass(windowClassName_, record.hostProcThunk);
    // onCreate copies this and hostIndex_ into window properties, so both must be set before
    // CreateWindowEx.
    savedWindowProc_ = record.hostProcThunk;
    hostIndex_ = index;
    setIndex(0);

    CommonProperties values;
    values.localLeft = at.x;
    values.localTop = at.y;
    values.width = w;
    values.height = h;
    values.isHost = 1;
    if (args.frameSkin) {
        values.skin = args.frameSkin;
        values.skinEnabled = args.frameSkin->isSet();
    }
    setCommonProperties(values);
    setCaptionText(args.title);

    DWORD style = args.visible.value_or(1) != 0 ? HOST_STYLE_VISIBLE : HOST_STYLE_HIDDEN;
    disabledWindows_.clear();
    // The list is made before the new window exists, so the host never holds itself. Only windows
    // that HoldForModal accepted are remembered, and so only those are released later. A modal
    // host takes its own style whatever args.visible says.
    if (modal_) {
        std::vector<Hwnd> windows;
        listThreadWindows(windows);
        for (Hwnd other : windows) {
            if (HoldForModal(other)) disabledWindows_.push_back(other);
        }
        style = HOST_STYLE_MODAL;
    }
    // Replaces even the modal style; the modal loop still runs, as it depends on modal_ alone.
    if (args.style != 0) style = args.style;
    const Hwnd window = !registered ? Hwnd() : CreateWindowEx(extendedStyle(args, layered_), windowClassName_, args.title, style, at.x, at.y,
                                       w, h, ownerWindow_, 0, GetModuleHandle(nullptr), 0);
    if (!window) {
        // A failed modal creation gives back what it disabled; the record goes back too.
        enableDisabledWindows();
        hwnd_ = Hwnd();
        hostTable().release(index);
        // The class belongs to someone else, so its name is forgotten and a later create() won't
        // try to unregister it. When only the window failed, the name stays and the next create()
        // unregisters the class.
        if (!registered) windowClassName_.clear();
        return Hwnd();
    }
    record.window = window;
    layoutCaptionButtons();
    setWindowIcons(args);
    if (args.acceptFiles == 1) {
        // Only what a drop needs is admitted from other programs (no WM_COPYDATA).
        DragAcceptFiles(window, 1);
        // Windows blocks these messages when they come from a process of lower integrity, such as
        // Explorer beside an elevated program. The 1 adds the message to the allowed ones for the
        // whole process.
        ChangeWindowMessageFilter(WM_DROPFILES, 1);
        ChangeWindowMessageFilter(0x49, 1);
    }
    record.ownLoopRunning = 0;
    // hwnd_ is set by onCreate and may already be empty again if the window was closed while being
    // set up; there is then nothing to wait for.
    if (modal_ && hwnd_) {
        record.ownLoopRunning = 1;
        runMessageLoop();
    }
    return window;
}

// Frees the icons of an earlier window first, so creating again does not leak them. A named icon
// is set as the small icon only, while the default path sets both sizes.
void HostWindow::setWindowIcons(const HostCreateArgs& args) {
    freeWindowIcons();
    if (!args.iconName.empty()) {
        // A name that cannot be loaded leaves the window with its class icon.
        const int size = args.iconSize == 0 ? 32 : args.iconSize;
        // Loaded without LR_SHARED, so the object owns the icon and freeWindowIcons must destroy
        // it. An iconSize of 0 loads it at 32 x 32.
        windowIcons_[ICON_SMALL] =
            LoadImage(GetModuleHandle(nullptr), args.iconName, args.iconType.value_or(IMAGE_ICON), size, size, 0);
        if (windowIcons_[ICON_SMALL]) SendMessage(hwnd_, WM_SETICON, ICON_SMALL, windowIcons_[ICON_SMALL].raw());
        return;
    }
    loadDefaultIcons(&windowIcons_[ICON_SMALL], &windowIcons_[ICON_BIG]);
    SendMessage(hwnd_, WM_SETICON, ICON_SMALL, windowIcons_[ICON_SMALL].raw());
    SendMessage(hwnd_, WM_SETICON, ICON_BIG, windowIcons_[ICON_BIG].raw());
}

void HostWindow::freeWindowIcons() {
    for (Hicon& icon : windowIcons_) {
        if (icon) DestroyIcon(icon);
        // Clearing the handle lets this be called again without destroying an icon twice.
        icon = Hicon();
    }
}

// Runs inside CreateWindowEx, before create() has the handle back, so it stores the handle in
// hwnd_ and the record itself. The properties, frame numbers and owner link are in place before
// the closing paint().
void HostWindow::onCreate(Hwnd hwnd) {
    setHwnd(hwnd);
    SetProp(hwnd, prop::Fc_hProc, savedWindowProc_);
    SetProp(hwnd, prop::Fc_lbID, hostIndex_);
    SetProp(hwnd, prop::CK_Fcck, 1);
    SetProp(hwnd, prop::Ck_YGbzz, GetClassLong(hwnd, GCL_HCURSOR));
    if (layered_) SetProp(hwnd, prop::FC_Jytm, 1);
    // Looked up by index, since the record does not hold the window yet.
    if (HostRecord* record = hostTable().record(hostIndex_)) {
        record->window = hwnd;
        record->hostObject = this;
    }
    // With frameBorder and no frame skin the width is 2, so CK_bkdkd becomes 1 and round corners
    // give 5. A skin frame passes on its own width and corner radius unchanged.
    if (borderWidth_ > 0) {
        if (frameBorder_) {
            SetProp(hwnd, prop::CK_bkdkd, borderWidth_ - 1);
            if (roundCorners_) SetProp(hwnd, prop::Ck_tmyjd, 5);
        } else {
            SetProp(hwnd, prop::CK_bkdkd, borderWidth_);
            SetProp(hwnd, prop::Ck_tmyjd, skin_.cornerRadius());
        }
    }
    applyRoundRegion();
    // The shadow functions are optional hooks, so each is tested before it is called.
    if (!layered_ && skin_.isSet() == 1 && shadowWindowSeam().create) shadowWindowSeam().create(hwnd, true);
    linkToOwner();
    setDefaultTitleFont();
    releaseOwnThunks();
    // Replaces the 5 set above for a layered host; applyRoundRegion has already run by now.
    if (layered_ && frameBorder_ && roundCorners_) SetProp(hwnd, prop::Ck_tmyjd, 8);
    layoutTitleText();
    repaintPending_ = 1;
    if (!layered_) opaqueWindow_ = 0;
    paint();
}

// Places a window that follows a frame host in the owner's attached-window list, with the
// x and y given to creation taken as offsets from the owner.
void HostWindow::linkToOwner() {
    // An owner at (300, 200) and a host created at (40, 60) give a slot with offsets 40 and 60,
    // and the host moves to (340, 260).
    Rect r;
    GetWindowRect(hwnd_, &r);
    CommonProperties values;
    values.hostLeft = r.left;
    values.hostTop = r.top;
    if (ownerWindow_ && followsOwner_) {
        Rect o;
        GetWindowRect(ownerWindow_, &o);
        HostRecord* owner = hostTable().recordOfWindow(ownerWindow_);
        // Only a window that carries the host mark set in onCreate and has a record can keep a
        // list. With any other owner followsOwner_ is dropped and the window stays where it was
        // created.
        if (GetProp(ownerWindow_, prop::CK_Fcck) == 1 && owner) {
            int entry = 0;
            // `entry` counts from 1, with 0 for none found. Free slots are reused in place because
            // each attached window remembers its position in ownerEntryIndex_; removing or
            // shifting entries would make those positions wrong.
            for (std::size_t i = 0; i < owner->attachedWindows.size() && entry == 0; ++i) {
                if (owner->attachedWindows[i].free == 1) entry = static_cast<int>(i) + 1;
            }
            if (entry == 0) {
                owner->attachedWindows.push_back({});
                entry = static_cast<int>(owner->attachedWindows.size());
            }
            AttachedWindow& slot = owner->attachedWindows[static_cast<std::size_t>(entry - 1)];
            slot = {hwnd_, 0, r.left, r.top};
            ownerEntryIndex_ = entry;
            MoveWindow(hwnd_, o.left + slot.offsetX, o.top + slot.offsetY, width_, height_, 0);
            // Read back after the move, so that the stored host position is where the window
            // really ended up.
            GetWindowRect(hwnd_, &r);
            values.hostLeft = r.left;
            values.hostTop = r.top;
        } else {
            followsOwner_ = 0;
        }
    }
    setCommonProperties(values);
}

// The modal loop is the window system's owned-modal wait with no owner: it ends when the
// window is gone (detach clears hwnd_), and a WM_QUIT that arrives meanwhile ends it and
// is posted again for the loop outside.
void HostWindow::runMessageLoop() {
    // The condition reads hwnd_ through `this`, so the object must outlive the loop.
    RunOwnedModal(Hwnd(), [this] { return !hwnd_; });
}

// Does its work at most once per creation, as storeCreateArgs resets the flag. The flag is set and
// the list moved to a local before any window is released, so a call arriving meanwhile finds
// nothing to do.
void HostWindow::enableDisabledWindows() {
    if (modalWindowsEnabled_ == 1 || disabledWindows_.empty()) return;
    modalWindowsEnabled_ = 1;
    const std::vector<Hwnd> windows = std::move(disabledWindows_);
    disabledWindows_.clear();
    for (Hwnd w : windows) ReleaseModalHold(w);
}

// Hiding takes the attached children along and gives up the background layer; showing brings the
// children back in child mode and asks for new painting.
void HostWindow::onShowWindow(Hwnd hwnd, WPARAM show) {
    HostRecord* record = hostTable().recordOfWindow(hwnd);
    auto attachedChildren = [hwnd](auto&& each) {
        for (Hwnd c = FindWindowEx(hwnd, Hwnd(), nullptr, nullptr); c; c = FindWindowEx(hwnd, c, nullptr, nullptr)) {
            if (GetProp(c, prop::Fc_Cjwzj) == 1 && GetProp(c, prop::xzj_bdck) != c.raw()) each(c);
        }
    };
    if (show == 0) {
        if (record) record->hidden = 1;
        attachedChildren([](Hwnd c) { ShowWindow(c, SW_HIDE); });
        // The property and backgroundLayerDc_ are both cleared with the deletion, so that no later
        // paint uses the deleted DC.
        deleteDc(Hdc(static_cast<std::uint32_t>(GetProp(hwnd, prop::Fcsx_bjcj))));
        SetProp(hwnd, prop::Fcsx_bjcj, 0);
        backgroundLayerDc_ = Hdc();
        deleteDc(layerCopyDc_);
        layerCopyDc_ = Hdc();
        return;
    }
    if (childMode_) {
        attachedChildren([](Hwnd c) {
            // visible(0) on a child-mode host sets this property, so a child hidden on purpose
            // stays hidden when its parent is shown again. SW_SHOWNA shows the others without
            // activating them.
            if (GetProp(c, prop::Fc_Ckmqyc) == 0) ShowWindow(c, SW_SHOWNA);
        });
    }
    if (record) record->hidden = 0;
    // A bound top-level window that is not layered shows its composed picture from its
    // first show on: it was sized while hidden, so no later size change would release it.
    opaqueWindow_ = 0;
    if (childMode_ && firstShowPending_) {
        firstShowPending_ = 0;
        SetProp(hwnd, prop::Fc_Ckscxswc, 1);
        paint(0, 1);
    } else if (childMode_ || !firstShowPending_) {
        // A top-level window's first show paints its background in the paint it asks for.
        paint(0, 0);
    }
    repaintPending_ = 1;
    // Posted rather than sent, so that the layered host paints after the current show message has
    // been handled.
    if (GetProp(hwnd, prop::FC_Jytm) == 1) PostMessage(hwnd, WM_PAINT, 0, 0);
}

// ---- Closing (binding is in host_bind.cpp, detaching in host_detach.cpp) -----------------

void HostWindow::close() {
    // Only asks for the close and returns at once. A modal host gets message 0, which brings its
    // waiting loop round; any other host gets the system menu's close command. closing_ stays 1
    // until the next create().
    closing_ = 1;
    if (!hwnd_) return;
    if (modal_) {
        PostMessage(hwnd_, 0, 0, 0);
    } else {
        PostMessage(hwnd_, WM_SYSCOMMAND, SC_CLOSE, 0);
    }
}

// ---- Elements ---------------------------------------------------------------------------

Routine HostWindow::callElementHandler(int elementIndex, int kind) {
    HostRecord* host = hostTable().recordOfWindow(hwnd_);
    const ElementRecord* record = host ? host->element(elementIndex) : nullptr;
    // A released element can still have a record, so finding one is not enough. The 0 returned is
    // the same for no host, no element and a released element.
    if (!record || record->released == 1) return 0;
    return callThunk(host->elementThunk(ElementThunk::HandlerLookup, elementIndex), {kind});
}

Rect HostWindow::getElementRect(int elementIndex) {
    HostRecord* host = hostTable().recordOfWindow(hwnd_);
    const ElementRecord* record = host ? host->element(elementIndex) : nullptr;
    // An unknown index or an unbound host gives a default Rect rather than an error.
    return record ? record->rect : Rect{};
}

// ---- Host versions of the common operations ---------------------------------------------

int HostWindow::left(std::optional<int> value, std::optional<int>) { return place(true, value); }

int HostWindow::top(std::optional<int> value, std::optional<int>) { return place(false, value); }

// Shared by left() and top(): stores the one coordinate, then lets move() bring the window there.
// The result is the stored value, not one read from the window.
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

// Without a value it reports the window's real size, not the stored one. With a value it raises it
// to the minimum, stores it and resizes, taking the other dimension from the real rectangle so
// that it does not change.
int HostWindow::resize(bool horizontal, std::optional<int> value) {
    Rect r;
    GetWindowRect(hwnd_, &r);
    if (!value) return horizontal ? r.width() : r.height();
    CommonProperties values;
    if (horizontal) {
        values.width = std::max(*value, minWidth_);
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
        // Set before EnableWindow, which sends WM_ENABLE before it returns, so a repaint during
        // that call already finds the new state.
        SetProp(hwnd_, prop::CK_yyzt, *value != 0 ? WINDOW_STATE_DISABLED : WINDOW_STATE_ACTIVE);
    }
    EnableWindow(hwnd_, *value != 0 ? 0 : 1);
    return *value;
}

int HostWindow::visible(std::optional<int> value, std::optional<int>) {
    if (!hwnd_) return 0;
    // Asks Windows, not visible_: a child host counts as invisible while its parent is hidden.
    if (!value) return IsWindowVisible(hwnd_) ? 1 : 0;
    visible_ = *value;
    if (childMode_ == 1) SetProp(hwnd_, prop::Fc_Ckmqyc, *value != 0 ? 0 : 1);
    // ShowWindow returns whether the window was visible before. Showing a hidden window therefore
    // takes two steps, first without activation and then an asynchronous SW_SHOWNORMAL; one
    // already visible gets only the first.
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
            // Must be sent, not posted: the pointer into caption_ is only sure to be valid during
            // the call.
            SendMessage(hwnd_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(caption_.c_str()));
        }
    }
    return caption_;
}

// 0 is a query, so this function cannot set the mode to 0. -1 means that the window has no host
// record.
int hostBrushMode(Hwnd window, int value) {
    HostRecord* host = hostTable().recordOfWindow(window);
    if (!host) return -1;
    if (value == 0) return host->brushMode;
    host->brushMode = value;
    return value;
}

}  // namespace sonivex
