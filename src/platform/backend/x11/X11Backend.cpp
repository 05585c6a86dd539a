#include "platform/backend/x11/X11Backend.h"

#include <poll.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
// The clocks without <chrono>, which holds a character the GBK execution charset cannot take.
#include <thread>
#include <utility>

#include "platform/gdi/gdi.h"
#include "platform/kernel/codepage.h"

#include "platform/backend/x11/X11ConnectionLoss.h"
#include "platform/backend/x11/X11Keys.h"
#include "platform/backend/x11/X11Pictures.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/shape.h>

namespace platform::detail {
namespace {

// What every top-level window listens to (an input method may ask for more).
constexpr long kWindowEvents = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask |
                               KeyReleaseMask | EnterWindowMask | LeaveWindowMask | StructureNotifyMask |
                               FocusChangeMask | PropertyChangeMask;

constexpr const char* kAtoms[] = {
    "_NET_WM_STATE", "_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_UTILITY", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_DIALOG",
    "_NET_WM_WINDOW_TYPE_POPUP_MENU", "_NET_WM_WINDOW_TYPE_TOOLTIP", "_MOTIF_WM_HINTS", "_NET_WM_NAME",
    "UTF8_STRING", "WM_DELETE_WINDOW", "WM_PROTOCOLS", "WM_STATE", "_NET_ACTIVE_WINDOW", "_NET_WORKAREA",
    "XdndAware", "XdndEnter", "XdndPosition", "XdndStatus", "XdndLeave", "XdndDrop", "XdndFinished",
    "XdndSelection", "XdndActionCopy", "XdndTypeList", "text/uri-list", "SX_DROP", "_NET_WM_ICON", "_NET_WM_PID",
    "_NET_WM_STATE_SKIP_PAGER", "_NET_RESTACK_WINDOW", "_NET_SUPPORTING_WM_CHECK", "SX_TIME",
    "_NET_STARTUP_INFO_BEGIN", "_NET_STARTUP_INFO", "_NET_CLIENT_LIST", "_NET_CLIENT_LIST_STACKING", "_NET_WM_STRUT", "_NET_WM_STRUT_PARTIAL",
    "WM_CHANGE_STATE"};

unsigned cursorFontShape(int idc) {
    switch (idc) {
        case IDC_IBEAM: return XC_xterm;
        case IDC_WAIT: return XC_watch;
        case IDC_CROSS: return XC_crosshair;
        case IDC_UPARROW: return XC_sb_up_arrow;
        case IDC_SIZENWSE: return XC_bottom_right_corner;
        case IDC_SIZENESW: return XC_bottom_left_corner;
        case IDC_SIZEWE: return XC_sb_h_double_arrow;
        case IDC_SIZENS: return XC_sb_v_double_arrow;
        case IDC_SIZEALL: return XC_fleur;
        case IDC_NO: return XC_X_cursor;
        case IDC_HAND: return XC_hand2;
        case IDC_HELP: return XC_question_arrow;
        default: return XC_left_ptr;
    }
}

std::vector<XRectangle> xRects(const std::vector<Rect>& rects) {
    std::vector<XRectangle> out;
    for (const Rect& r : rects)
        out.push_back({static_cast<short>(r.left), static_cast<short>(r.top), static_cast<unsigned short>(r.width()),
                       static_cast<unsigned short>(r.height())});
    return out;
}

}  // namespace

X11Backend::X11Backend(Display* dpy) : dpy_(dpy) {
    screenNumber_ = DefaultScreen(dpy_);
    root_ = RootWindow(dpy_, screenNumber_);
    screen_ = {0, 0, DisplayWidth(dpy_, screenNumber_), DisplayHeight(dpy_, screenNumber_)};
    XSetErrorHandler(recordXError);
    XVisualInfo vi;
    if (XMatchVisualInfo(dpy_, screenNumber_, 32, TrueColor, &vi)) {
        visual_ = vi.visual;
        depth_ = 32;
        colormap_ = XCreateColormap(dpy_, root_, visual_, AllocNone);
    } else {
        visual_ = DefaultVisual(dpy_, screenNumber_);
        depth_ = DefaultDepth(dpy_, screenNumber_);
        colormap_ = DefaultColormap(dpy_, screenNumber_);
    }
    int eventBase, errorBase;
    hasFixes_ = XFixesQueryExtension(dpy_, &eventBase, &errorBase);
    fixesEvents_ = eventBase;
    hasShape_ = XShapeQueryExtension(dpy_, &eventBase, &errorBase);
    hasShm_ = serverSharesMemory(dpy_);
    if (hasShm_) {
        shmCompletion_ = XShmGetEventBase(dpy_) + ShmCompletion;
        sharedPixels_ = std::make_shared<SharedPixels>(dpy_);
    }
    // Key presses for hotkeys; the root's own configure events tell of a changed screen size.
    // The restacks of the root's children tell when a window covers a drop shadow; its
    // properties, when another window manager takes over.
    XSelectInput(dpy_, root_,
                 KeyPressMask | KeyReleaseMask | StructureNotifyMask | SubstructureNotifyMask | PropertyChangeMask);
    // A held key repeats as presses alone, as on Win32 (WM_KEYDOWN with the previous-state
    // bit, one WM_KEYUP at the end), not as release and press pairs: key-up handlers and
    // menus act on WM_KEYUP once.
    Bool detectable = False;
    XkbSetDetectableAutoRepeat(dpy_, True, &detectable);
    internAtoms();
    if (hasFixes_) {
        // A compositor that starts or ends changes how transparent pixels must be shown.
        XFixesSelectSelectionInput(dpy_, root_, atoms_["CM"],
                                   XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                       XFixesSelectionClientCloseNotifyMask);
    }
    composited_ = XGetSelectionOwner(dpy_, atoms_["CM"]) != 0;
    // Where the manager gives no work area, its frame is measured before any window of ours
    // shows: measured later, while a menu is open, the probe could take the focus from it.
    if (cardinalsOf(root_, atoms_["_NET_WORKAREA"], 4).size() < 4) frameRoom();
    ime_ = std::make_unique<X11InputMethod>(dpy_);
    clipboard_ = std::make_unique<X11Clipboard>(dpy_, root_);
}

// All in one round trip: the compositor's and the window manager's selections of this screen
// (as "CM" and "WM") with the rest.
void X11Backend::internAtoms() {
    std::vector<std::string> names(std::begin(kAtoms), std::end(kAtoms));
    names.push_back("_NET_WM_CM_S" + std::to_string(screenNumber_));
    names.push_back("WM_S" + std::to_string(screenNumber_));
    std::vector<char*> list;
    for (std::string& name : names) list.push_back(name.data());
    std::vector<Atom> found(names.size(), 0);
    XInternAtoms(dpy_, list.data(), static_cast<int>(list.size()), False, found.data());
    for (std::size_t i = 0; i + 2 < names.size(); ++i) atoms_[names[i]] = found[i];
    atoms_["CM"] = found[names.size() - 2];
    atoms_["WM"] = found[names.size() - 1];
}

X11Backend::~X11Backend() {
    if (mapWatch_) KillTimer(Hwnd(), mapWatch_);
    if (mapWatchProc_) ReleaseCallable(mapWatchProc_);
    if (settleTimer_) KillTimer(Hwnd(), settleTimer_);
    if (settleProc_) ReleaseCallable(settleProc_);
    if (takeInLaterTimer_) KillTimer(Hwnd(), takeInLaterTimer_);
    if (takeInLaterProc_) ReleaseCallable(takeInLaterProc_);
    hotkeys_.reset();
    tray_.reset();
    clipboard_.reset();
    ime_.reset();  // its input contexts go before their windows
    for (auto& [h, n] : windows_) {
        n->picture.reset();
        XDestroyWindow(dpy_, n->xw);
    }
    // Surfaces may keep their shared memory beyond the connection; the server lets go now.
    if (sharedPixels_) sharedPixels_->disconnected();
    for (auto& [id, c] : cursors_) XFreeCursor(dpy_, c);
    if (pictureCursor_) XFreeCursor(dpy_, pictureCursor_);
    if (gc_) XFreeGC(dpy_, gc_);
    XCloseDisplay(dpy_);
}

X11Backend::Native* X11Backend::native(Hwnd hwnd) {
    auto it = windows_.find(hwnd.value);
    return it == windows_.end() ? nullptr : it->second.get();
}

X11Backend::Native* X11Backend::native(::Window xw) {
    auto it = byXWindow_.find(xw);
    return it == byXWindow_.end() ? nullptr : it->second;
}

::Window X11Backend::xwindow(Hwnd hwnd) {
    Native* n = native(hwnd);
    return n ? n->xw : 0;
}

bool X11Backend::windowManagerRuns() { return XGetSelectionOwner(dpy_, atoms_["WM"]) != 0; }

bool X11Backend::isTooltip(const Window& w) {
    return w.cls && strcasecmp(w.cls->wc.lpszClassName.c_str(), TOOLTIPS_CLASS) == 0;
}

Atom X11Backend::windowType(const Window& w) const {
    const char* type = "_NET_WM_WINDOW_TYPE_NORMAL";
    if (isTooltip(w)) type = "_NET_WM_WINDOW_TYPE_TOOLTIP";
    else if (w.exStyle & WS_EX_NOACTIVATE) type = "_NET_WM_WINDOW_TYPE_POPUP_MENU";
    // A box of a window's, with a task bar entry or without: kwin hides a utility window while
    // its program is not active, and the box would come back only after its owner had taken
    // the keyboard it was to hand on.
    else if (w.owner && !(w.exStyle & WS_EX_TRANSPARENT)) type = "_NET_WM_WINDOW_TYPE_DIALOG";
    else if (w.exStyle & WS_EX_TOOLWINDOW) type = "_NET_WM_WINDOW_TYPE_UTILITY";
    return atoms_.at(type);
}

// Position and size as the program's own choice, for the client area itself (static
// gravity): the window manager puts the window there instead of placing it, and a
// frame it adds goes around it. A window without a sizing frame has the one size the
// program gives it, as its smallest and largest: a tiling window manager floats such a
// window instead of stretching it over its workspace.
void X11Backend::setPlacementHints(::Window xw, Rect rect) {
    XSizeHints hints{};
    hints.flags = USPosition | USSize | PPosition | PSize | PWinGravity;
    hints.x = rect.left, hints.y = rect.top;
    hints.width = std::max(rect.width(), 1), hints.height = std::max(rect.height(), 1);
    hints.win_gravity = StaticGravity;
    if (const Native* n = native(xw); n && hasFixedSize(*n)) {
        hints.flags |= PMinSize | PMaxSize;
        hints.min_width = hints.max_width = hints.width;
        hints.min_height = hints.max_height = hints.height;
    }
    XSetWMNormalHints(dpy_, xw, &hints);
}

bool X11Backend::hasFixedSize(const Native& n) {
    const Window* w = win(n.hwnd);
    return w && !(w->style & WS_THICKFRAME);
}

void X11Backend::setInitialState(::Window xw, bool iconic) {
    XWMHints hints{};
    hints.flags = StateHint | InputHint;
    hints.input = True;
    hints.initial_state = iconic ? IconicState : NormalState;
    XSetWMHints(dpy_, xw, &hints);
}

void X11Backend::windowCreated(Hwnd hwnd, Rect rect, DWORD style, DWORD exStyle) {
    XSetWindowAttributes attrs{};
    attrs.colormap = colormap_;
    attrs.border_pixel = 0;
    // No background: what the server would paint before the first picture (black, or
    // nothing at all under a compositor) is never seen; the first map shows the picture.
    attrs.background_pixmap = None;
    // Windows that never activate (menus, tips, drop shadows) are left to us, not the window
    // manager: a shadow is no client of its own, on no list of the manager's windows.
    attrs.override_redirect = (exStyle & WS_EX_NOACTIVATE) ? True : False;
    attrs.event_mask = kWindowEvents;
    ::Window xw = XCreateWindow(dpy_, root_, rect.left, rect.top, std::max(rect.width(), 1), std::max(rect.height(), 1),
                                0, depth_, InputOutput, visual_,
                                CWColormap | CWBorderPixel | CWBackPixmap | CWOverrideRedirect | CWEventMask, &attrs);
    auto n = std::make_unique<Native>();
    n->hwnd = hwnd;
    n->xw = xw;
    n->overrideRedirect = attrs.override_redirect;
    n->parent = root_;
    n->known = rect;
    n->picture = std::make_unique<X11Picture>(dpy_, visual_, depth_, hasShm_, sharedPixels_);
    byXWindow_[xw] = n.get();
    windows_[hwnd.value] = std::move(n);
    attachInputMethod(xw);
    if (shownCursor_) XDefineCursor(dpy_, xw, shownCursor_);
    // No decorations: every window of the program draws its own frame.
    long motif[5] = {2, 0, 0, 0, 0};
    XChangeProperty(dpy_, xw, atoms_["_MOTIF_WM_HINTS"], atoms_["_MOTIF_WM_HINTS"], 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(motif), 5);
    Atom protocols = atoms_["WM_DELETE_WINDOW"];
    XSetWMProtocols(dpy_, xw, &protocols, 1);
    long xdndVersion = 5;
    XChangeProperty(dpy_, xw, atoms_["XdndAware"], XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&xdndVersion), 1);
    char name[] = "sonivex", cls[] = "Sonivex";
    XClassHint classHint{name, cls};
    XSetClassHint(dpy_, xw, &classHint);
    setPlacementHints(xw, rect);
    setInitialState(xw, false);
    setProcessProperties(xw);
    // An owned window stays above its owner, as the window manager keeps a transient.
    if (Window* w = win(hwnd); w && w->owner)
        if (::Window owner = xwindow(w->owner)) XSetTransientForHint(dpy_, xw, owner);
    windowStyle(hwnd, style, exStyle);
}

void X11Backend::attachInputMethod(::Window xw) {
    if (long imEvents = ime_->attach(xw)) XSelectInput(dpy_, xw, kWindowEvents | imEvents);
}

// Which process on which machine the window belongs to, as desktop tools (a task list's
// "end process", wmctrl -p) read it.
void X11Backend::setProcessProperties(::Window xw) {
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0 && host[0]) {
        char* list[] = {host};
        XTextProperty machine{};
        if (XStringListToTextProperty(list, 1, &machine)) {
            XSetWMClientMachine(dpy_, xw, &machine);
            XFree(machine.value);
        }
    }
    const long pid = static_cast<long>(getpid());
    XChangeProperty(dpy_, xw, atoms_["_NET_WM_PID"], XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
}

void X11Backend::windowDestroyed(Hwnd hwnd) {
    auto it = windows_.find(hwnd.value);
    if (it == windows_.end()) return;
    ::Window xw = it->second->xw;
    byXWindow_.erase(xw);
    std::erase(stacked_, xw);
    const bool heldMenus = std::erase(menusShown_, xw) && menuGrab_ == xw;
    if (heldMenus) menuGrab_ = 0;  // the server ends a grab whose window goes
    std::erase(focusAsked_, xw);
    ime_->detach(xw);
    it->second->picture.reset();
    XDestroyWindow(dpy_, xw);
    windows_.erase(it);
    if (heldMenus) grabForMenus();
}

void X11Backend::windowGeometry(Hwnd hwnd, Rect rect) {
    Native* n = native(hwnd);
    // What the window manager did is already the window's place: no request goes back.
    if (!n || (n->known == rect && n->asked.empty())) return;
    if (n->asked.size() >= kAskedLimit) n->asked.pop_front();
    // A window of one size is told its new one before it is asked for, or the window
    // manager would hold it to the old.
    const Rect last = n->asked.empty() ? n->known : n->asked.back();
    const bool resized = rect.width() != last.width() || rect.height() != last.height();
    n->asked.push_back(rect);
    if (!n->mapped || (resized && hasFixedSize(*n))) setPlacementHints(n->xw, rect);
    XMoveResizeWindow(dpy_, n->xw, rect.left, rect.top, std::max(rect.width(), 1), std::max(rect.height(), 1));
}

void X11Backend::windowShown(Hwnd hwnd, bool visible, bool minimized) {
    Native* n = native(hwnd);
    if (!n) return;
    if (!visible) {
        n->mapOnPut = false;
        n->mapAsked = false;
        XWithdrawWindow(dpy_, n->xw, screenNumber_);
        n->iconic = false;  // a withdrawn window is neither shown nor an icon
        if (isMenu(*n)) grabForMenus();
        return;
    }
    // A managed window withdrawn a moment ago, its unmap still to be read, is no longer the
    // manager's: it is mapped anew.
    const bool inView = n->mapped && (n->mapAsked || n->overrideRedirect);
    if (minimized) {
        if (n->iconic) return;
        if (n->overrideRedirect || !windowManagerRuns()) {
            XUnmapWindow(dpy_, n->xw);  // nobody to keep an icon: the window goes from view
        } else if (!inView) {
            setInitialState(n->xw, true);
            mapAnew(*n);
            lookAfterMaps();
        } else {
            XIconifyWindow(dpy_, n->xw, screenNumber_);
        }
        return;
    }
    n->comingBack = !inView && !n->iconic;
    if (Window* w = win(hwnd); w && !inView) setPlacementHints(n->xw, w->rect);
    setInitialState(n->xw, false);
    if (followsOwner(*n)) keepFollowersBelow(xwindow(win(hwnd)->owner));
    // An icon is still the manager's, its states kept there (ICCCM): the map restores it.
    if (inView || n->iconic) {
        n->mapAsked = true;
        // The WM_STATE that says Iconic until the manager acts is no minimise of its own
        // (minimiseOnItsWay): a manager that keeps an icon mapped (mutter) restores it only
        // when asked to activate it.
        n->restoreAsked = n->iconic;
        XMapWindow(dpy_, n->xw);  // a window manager also takes this as "restore"
        lookAfterMaps();
        if (isMenu(*n)) grabForMenus();
        return;
    }
    // A window comes into view with its picture: it is mapped by the first put.
    n->mapOnPut = true;
}

// The window's first picture after it was asked to show: put into a pixmap that becomes the
// window's background for the map, so the server shows it from the first moment (with or
// without a compositor); the background goes again once the window is mapped. A layered
// picture that shows nothing maps nothing yet, nor does a window that waits for its owner
// (ownerShows): it is mapped after the owner (mapFollowersOf).
bool X11Backend::mapWithPicture(Native& n, const Surface& surface, PutMode mode) {
    const bool layered = mode.layered;
    if (layered && std::none_of(surface.pixels.begin(), surface.pixels.end(), [](std::uint32_t p) { return p >> 24; }))
        return false;
    if (!ownerShows(n)) return false;
    const Pixmap first = XCreatePixmap(dpy_, n.xw, static_cast<unsigned>(surface.width),
                                       static_cast<unsigned>(surface.height), static_cast<unsigned>(depth_));
    if (n.picture->put(first, gc_, surface, mode, {Rect{0, 0, surface.width, surface.height}}) && layered) {
        n.alphaChanged = true;
        applyShapes(n, false);
    }
    XSetWindowBackgroundPixmap(dpy_, n.xw, first);
    XFreePixmap(dpy_, first);  // the server keeps it while it is the background
    n.mapOnPut = false;
    n.backgroundSet = true;
    mapAnew(n);
    if (!n.overrideRedirect) lookAfterMaps();
    // A menu takes the pointer and the keyboard once it can be seen: a grab on a window
    // not yet mapped is refused.
    if (isMenu(n)) grabForMenus();
    XFlush(dpy_);
    return true;
}

// A map asked of the window that came to nothing: it is not in view, the manager keeps it as
// no window of its own (no WM_STATE) and does not list it among its clients. A manager that is
// still starting drops a map asked of it before it listens (openbox does so from taking the
// screen until a moment after it first lists its clients, which a session's autostart meets);
// where none runs any more the map is not on its way either. A map still on its way to a
// manager may be taken as lost too: the manager takes a map of a window it has just managed
// as nothing new.
bool X11Backend::mapCameToNothing(const Native& n) {
    if (n.overrideRedirect || !n.mapAsked || n.mapped || wmStateOf(n.xw) > WithdrawnState) return false;
    XWindowAttributes attrs{};
    if (!XGetWindowAttributes(dpy_, n.xw, &attrs) || attrs.map_state != IsUnmapped) return false;
    if (!windowManagerRuns()) return true;
    const std::vector<long> clients = propertyLongs(root_, atoms_["_NET_CLIENT_LIST"], XA_WINDOW, 1 << 16);
    return std::find(clients.begin(), clients.end(), static_cast<long>(n.xw)) == clients.end();
}

// Asked when the manager lists its clients anew, at the looks of lookAfterMaps and when a
// later start asks for the board: every window whose map came to nothing is mapped again.
void X11Backend::askLostMapsAgain() {
    for (auto& [h, n] : windows_)
        if (n->mapAsked && !n->mapped && mapCameToNothing(*n)) XMapWindow(dpy_, n->xw);
}

// A map asked of a running window manager is looked after while a window waits for one: a
// while after it is asked, and twice as long at each look up to kLastMapLookMs, what came to
// nothing is asked again. A manager that drops it as it starts gives no word when it listens.
void X11Backend::lookAfterMaps() {
    constexpr UINT kFirstMapLookMs = 250;
    if (mapWatch_ || !windowManagerRuns()) return;
    if (!mapWatchProc_)
        mapWatchProc_ = MakeTimerProc([this](Hwnd, UINT, std::intptr_t, DWORD) { mapsLookedAfter(); });
    mapWatchDelayMs_ = kFirstMapLookMs;
    mapWatch_ = SetTimer(Hwnd(), 0, mapWatchDelayMs_, mapWatchProc_);
}

void X11Backend::mapsLookedAfter() {
    constexpr UINT kLastMapLookMs = 8000;
    KillTimer(Hwnd(), mapWatch_);
    mapWatch_ = 0;
    askLostMapsAgain();
    const bool waiting = std::any_of(windows_.begin(), windows_.end(), [&](const auto& entry) {
        const Native& n = *entry.second;
        return !n.overrideRedirect && n.mapAsked && !n.mapped && wmStateOf(n.xw) <= WithdrawnState;
    });
    if (!waiting || mapWatchDelayMs_ >= kLastMapLookMs) return;
    mapWatchDelayMs_ *= 2;
    mapWatch_ = SetTimer(Hwnd(), 0, mapWatchDelayMs_, mapWatchProc_);
}

// Mapped as the server last told: a window mapped with its first picture is in view once
// the window manager has mapped it (MapNotify).
bool X11Backend::showsOnScreen(Hwnd hwnd) {
    const Native* n = native(hwnd);
    return !n || n->mapped;
}

void X11Backend::windowStyle(Hwnd hwnd, DWORD, DWORD) {
    Native* n = native(hwnd);
    Window* w = win(hwnd);
    if (!n || !w) return;
    windowStates(*n, *w);
    // The windows it owns are in its layer: a box of an always-on-top window stays above it.
    for (auto& [h, owned] : windows_)
        if (const Window* o = win(owned->hwnd); o && owned.get() != n && ownedBy(*o, hwnd)) windowStates(*owned, *o);
    inputShapeChanged(hwnd);
}

// The window's type and states as the window manager reads them. A window the manager holds,
// in view or as an icon, is the manager's: it takes state changes as requests. One it does not
// hold carries them in its property, which the manager reads as it takes the window; while a
// map is on its way, both, as the manager may have taken it already.
void X11Backend::windowStates(Native& n, const Window& w) {
    const bool held = n.mapAsked && (n.mapped || n.iconic);
    if (n.overrideRedirect || !held) writeStates(n, w);
    if (!n.overrideRedirect && n.mapAsked) askStates(n, w);
    Atom type = windowType(w);
    XChangeProperty(dpy_, n.xw, atoms_["_NET_WM_WINDOW_TYPE"], XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&type), 1);
}

// The EWMH states the program decides for the window, each on or off. Any other state in the
// manager's list is the manager's own.
std::vector<std::pair<Atom, bool>> X11Backend::statesOf(const Window& w) {
    return {{atoms_["_NET_WM_STATE_ABOVE"], keptAbove(w)},
            {atoms_["_NET_WM_STATE_SKIP_TASKBAR"], (w.exStyle & WS_EX_TOOLWINDOW) != 0}};
}

void X11Backend::writeStates(Native& n, const Window& w) {
    std::vector<Atom> on;
    for (const auto& [state, set] : statesOf(w))
        if (set) on.push_back(state);
    XChangeProperty(dpy_, n.xw, atoms_["_NET_WM_STATE"], XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(on.data()), static_cast<int>(on.size()));
}

void X11Backend::askStates(Native& n, const Window& w) {
    for (const auto& [state, on] : statesOf(w)) sendStateRequest(n.xw, on, state);
}

// The map of a window the manager does not hold: one never shown, withdrawn by the program, or
// unmapped to be restacked. A manager drops a window's _NET_WM_STATE as it lets the window go
// (EWMH), and reads the property as it takes the window anew: the states are written before
// the map. A manager that has not yet taken in the window's unmap (its WM_STATE still says
// Normal or Iconic) drops what is written now as it does: the states are then asked of it as
// well, after the map, which it reads once it has the window again.
void X11Backend::mapAnew(Native& n) {
    Window* w = win(n.hwnd);
    const bool stillHeld = !n.overrideRedirect && wmStateOf(n.xw) > WithdrawnState;
    if (w && !n.overrideRedirect) writeStates(n, *w);
    n.mapAsked = true;
    XMapWindow(dpy_, n.xw);
    if (w && stillHeld) askStates(n, *w);
}

void X11Backend::windowTitle(Hwnd hwnd, const std::string& gbkTitle) {
    Native* n = native(hwnd);
    if (!n) return;
    setName(n->xw, gbkToUtf8(gbkTitle));
}

// The window's name in UTF-8, as the desktop shows it.
void X11Backend::setName(::Window xw, std::string utf8) {
    XChangeProperty(dpy_, xw, atoms_["_NET_WM_NAME"], atoms_["UTF8_STRING"], 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()));
    // The old property, for tools that read no other: plain STRING where Latin-1 holds the
    // text (made here, since Xlib's converters read the locale's tables at their first use),
    // else COMPOUND_TEXT, which Xlib turns back into the same characters.
    if (std::optional<std::string> latin1 = stringText(utf8)) {
        XTextProperty name{reinterpret_cast<unsigned char*>(latin1->data()), XA_STRING, 8, latin1->size()};
        XSetWMName(dpy_, xw, &name);
        return;
    }
    char* list[] = {utf8.data()};
    XTextProperty name{};
    if (Xutf8TextListToTextProperty(dpy_, list, 1, XStdICCTextStyle, &name) >= Success && name.value) {
        XSetWMName(dpy_, xw, &name);
        XFree(name.value);
    }
}

void X11Backend::sendStateRequest(::Window xw, bool on, Atom state) {
    // _NET_WM_STATE_ADD or _REMOVE, from an application.
    sendToWindowManager(xw, atoms_["_NET_WM_STATE"], {on ? 1 : 0, static_cast<long>(state), 0, 1});
}

void X11Backend::present(Hwnd hwnd, const Surface& surface, const std::vector<Rect>& areas) {
    Native* n = native(hwnd);
    Window* w = win(hwnd);
    if (!n || !w || surface.empty()) return;
    if (!gc_) gc_ = XCreateGC(dpy_, n->xw, 0, nullptr);
    if (awaitsMap(*n)) {
        n->putWaiting = true;
        return;
    }
    // Pictures were held back for the map: the first put after it is whole.
    std::vector<Rect> put = std::exchange(n->putWaiting, false)
                                ? std::vector<Rect>{Rect{0, 0, surface.width, surface.height}}
                                : areas;
    bool layered = w->exStyle & WS_EX_LAYERED;
    if (sharesWithNextPicture(*n, *w, surface)) shareSurface(*n, *w, true);
    if (n->mapOnPut && mapWithPicture(*n, surface, putMode(*w, surface))) return;
    if (n->picture->put(n->xw, gc_, surface, putMode(*w, surface), std::move(put)) && layered) {
        n->alphaChanged = true;
        applyShapes(*n, false);
    }
    if (composited_) redrawOnceSettled(*n);
}

// A window mapped with its first picture is out of view until the window manager has mapped
// it, and the server drops what is put there until then: the map shows the first picture,
// and its exposure puts the surface as it is by then. A show effect that runs meanwhile
// draws its frames without sending them. The queue is read for the map (a manager that maps
// while the effect runs, or none at all) without taking anything from it.
bool X11Backend::awaitsMap(const Native& n) {
    if (!n.backgroundSet || n.mapped || n.overrideRedirect) return false;
    struct Wanted {
        ::Window xw;
        bool seen;
    } wanted{n.xw, false};
    const auto noteMap = [](Display*, XEvent* e, XPointer arg) -> Bool {
        auto* w = reinterpret_cast<Wanted*>(arg);
        if (e->type == MapNotify && e->xmap.window == w->xw) w->seen = true;
        return False;
    };
    XEvent unused;
    XCheckIfEvent(dpy_, &unused, noteMap, reinterpret_cast<XPointer>(&wanted));
    return !wanted.seen;
}

PutMode X11Backend::putMode(const Window& w, const Surface& surface) const {
    return {(w.exStyle & WS_EX_LAYERED) != 0, composited_, &surface == &w.surface};
}

// A layered window's first picture at a size is sent from where it is; the window's pictures
// move into shared memory with the next one, when more are to come.
bool X11Backend::sharesWithNextPicture(const Native& n, const Window& w, const Surface& surface) const {
    return (w.exStyle & WS_EX_LAYERED) && &surface == &w.surface && n.picture->holds(surface.width, surface.height);
}

// A picture drawn over the whole surface is drawn straight into the shared memory it would
// be copied to.
void X11Backend::surfaceRedrawnWhole(Hwnd hwnd) {
    Native* n = native(hwnd);
    Window* w = win(hwnd);
    if (n && w && sharesWithNextPicture(*n, *w, w->surface) && !awaitsMap(*n)) shareSurface(*n, *w, false);
}

// Whatever the window's style now: a DC that draws on a window that was layered before
// must make the note forget the copies made then.
ClearPixels* X11Backend::clearPixelsOf(Hwnd hwnd) {
    Native* n = native(hwnd);
    return n && n->picture ? &n->picture->clearPixels() : nullptr;
}

// Moves a layered window's surface into memory shared with the server (once, with its second
// picture at a size; later pictures of the window are drawn there and put without a copy),
// with its pixels or without them. The window system may hand the window a picture from the
// heap again (a move or resize): it moves over once more.
void X11Backend::shareSurface(Native& n, Window& w, bool keepPixels) {
    if (!sharedPixels_ || n.sharingRefused || w.surface.empty()) return;
    const std::size_t bytes = w.surface.pixels.size() * 4;
    if (sharedPixels_->segmentOf(w.surface.pixels.data(), bytes)) return;
    Surface shared(w.surface.width, w.surface.height, sharedPixels_);
    if (!sharedPixels_->segmentOf(shared.pixels.data(), bytes)) {
        n.sharingRefused = true;  // the server or the system has no more: copies it is
        return;
    }
    if (keepPixels) std::copy(w.surface.pixels.begin(), w.surface.pixels.end(), shared.pixels.begin());
    w.surface = std::move(shared);
    pictureChanged(w);
}

int X11Backend::picturesPutForTesting(Hwnd hwnd) {
    const Native* n = native(hwnd);
    return n ? n->picture->putCount() : 0;
}

void X11Backend::inputShapeChanged(Hwnd hwnd) {
    if (Native* n = native(hwnd)) applyShapes(*n, false);
}

// The pixels that show and take input: alpha above 0 for a layered window, inside the
// window's region. Input follows them and a layered window's input areas (none at all for a
// click-through window); the bounding shape follows the same only where no compositor
// blends the transparent pixels.
void X11Backend::applyShapes(Native& n, bool force) {
    Window* w = win(n.hwnd);
    if (!w || !hasFixes_ || !hasShape_) return;
    bool layered = w->exStyle & WS_EX_LAYERED;
    ShapeKey key{w->exStyle & (WS_EX_TRANSPARENT | WS_EX_LAYERED), w->region.value, w->layeredPresented,
                 w->rect.width(), w->rect.height(), composited_, layered ? w->inputAreas : std::vector<Rect>{},
                 composited_ ? n.cut : std::vector<Rect>{}};
    if (!force && n.shaped && key == n.shape && !n.alphaChanged) return;
    n.shape = key;
    n.shaped = true;
    n.alphaChanged = false;
    XserverRegion shown = 0, input = 0;
    if (layered || w->region) {
        std::vector<XRectangle> rects;
        if (!layered)
            rects.push_back({0, 0, static_cast<unsigned short>(w->rect.width()), static_cast<unsigned short>(w->rect.height())});
        else if (w->layeredPresented)
            rects = opaqueRuns(w->surface.pixels.data(), w->surface.width, w->surface.height);
        shown = XFixesCreateRegion(dpy_, rects.data(), static_cast<int>(rects.size()));
        std::vector<XRectangle> areas = xRects(key.inputAreas);
        input = XFixesCreateRegion(dpy_, areas.data(), static_cast<int>(areas.size()));
        XFixesUnionRegion(dpy_, input, input, shown);
        std::vector<Rect> regionRects;
        if (w->region && GetRegionRects(w->region, regionRects)) {
            std::vector<XRectangle> xr = xRects(regionRects);
            XserverRegion clip = XFixesCreateRegion(dpy_, xr.data(), static_cast<int>(xr.size()));
            XFixesIntersectRegion(dpy_, shown, shown, clip);
            XFixesIntersectRegion(dpy_, input, input, clip);
            XFixesDestroyRegion(dpy_, clip);
        }
    }
    if (w->exStyle & WS_EX_TRANSPARENT) {
        XserverRegion none = XFixesCreateRegion(dpy_, nullptr, 0);
        XFixesSetWindowShapeRegion(dpy_, n.xw, ShapeInput, 0, 0, none);
        XFixesDestroyRegion(dpy_, none);
    } else {
        XFixesSetWindowShapeRegion(dpy_, n.xw, ShapeInput, 0, 0, input);
    }
    // The server lets a window take input only inside its bounding shape: without a
    // compositor the input areas show too (in the dark the window system gives pixels
    // without colour), or they would take nothing. Under one, a follower leaves out what
    // windows over its owner cover (cutFollowers), its shape always set, never taken away:
    // mutter kept drawing the last cut of a shape that was removed.
    XserverRegion bounding = composited_ ? 0 : input;
    if (composited_ && followsOwner(n)) {
        XRectangle whole{0, 0, static_cast<unsigned short>(w->rect.width()), static_cast<unsigned short>(w->rect.height())};
        std::vector<XRectangle> cut = xRects(key.cut);
        bounding = XFixesCreateRegion(dpy_, &whole, 1);
        XserverRegion covered = XFixesCreateRegion(dpy_, cut.data(), static_cast<int>(cut.size()));
        XFixesSubtractRegion(dpy_, bounding, bounding, covered);
        XFixesDestroyRegion(dpy_, covered);
    }
    XFixesSetWindowShapeRegion(dpy_, n.xw, ShapeBounding, 0, 0, bounding);
    if (bounding && bounding != input) XFixesDestroyRegion(dpy_, bounding);
    if (shown) XFixesDestroyRegion(dpy_, shown);
    if (input) XFixesDestroyRegion(dpy_, input);
}

// A request about `xw` to the window manager, as an EWMH client message.
void X11Backend::sendToWindowManager(::Window xw, Atom type, std::initializer_list<long> data) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = xw;
    e.xclient.message_type = type;
    e.xclient.format = 32;
    std::copy(data.begin(), data.begin() + std::min<std::size_t>(data.size(), 5), e.xclient.data.l);
    XSendEvent(dpy_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
}

void X11Backend::setCursorShape(int idc) {
    unsigned shape = cursorFontShape(idc);
    auto it = cursors_.find(shape);
    if (it == cursors_.end()) it = cursors_.emplace(shape, XCreateFontCursor(dpy_, shape)).first;
    showCursor(it->second);
}

void X11Backend::setCursorImage(const Surface& picture, Point hotSpot) {
    ::Cursor cursor = makePictureCursor(dpy_, root_, picture, hotSpot);
    if (!cursor) {
        setCursorShape(IDC_ARROW);
        return;
    }
    showCursor(cursor);
    pictureCursor_ = cursor;
}

// Defines the cursor on every window; a picture cursor shown before is freed (the server
// keeps it while a window still shows it).
void X11Backend::showCursor(::Cursor cursor) {
    for (auto& [h, n] : windows_) XDefineCursor(dpy_, n->xw, cursor);
    shownCursor_ = cursor;
    if (pictureCursor_) XFreeCursor(dpy_, pictureCursor_);
    pictureCursor_ = 0;
}

void X11Backend::windowIcons(Hwnd hwnd, const std::vector<const Surface*>& pictures) {
    ::Window xw = xwindow(hwnd);
    if (!xw) return;
    std::vector<unsigned long> value = netWmIcon(pictures);
    if (value.empty()) {
        XDeleteProperty(dpy_, xw, atoms_["_NET_WM_ICON"]);
        return;
    }
    // Format-32 data travels as longs in Xlib, whatever their width.
    XChangeProperty(dpy_, xw, atoms_["_NET_WM_ICON"], XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(value.data()), static_cast<int>(value.size()));
}

bool X11Backend::grabHotkey(int modifiers, int vk) {
    // The reader's connection and thread come with the first hotkey: a program with its
    // hotkeys off pays for neither. Should it not open, every grab stays on this connection.
    if (!hotkeyReaderTried_) {
        hotkeyReaderTried_ = true;
        hotkeys_ = X11HotkeyReader::open();
    }
    if (hotkeys_) return hotkeys_->grab(modifiers, vk);
    if (!grabCombination(dpy_, root_, modifiers, vk)) return false;
    grabs_.push_back({modifiers, vk});
    return true;
}

void X11Backend::ungrabHotkey(int modifiers, int vk) {
    if (hotkeys_) return hotkeys_->ungrab(modifiers, vk);
    ungrabCombination(dpy_, root_, modifiers, vk);
    std::erase(grabs_, std::pair<int, int>{modifiers, vk});
}

void X11Backend::trayChanged() {
    if (!tray_) tray_ = std::make_unique<X11Tray>(dpy_, screenNumber_, visual_, depth_, colormap_);
    tray_->sync();
}

bool X11Backend::trayIconShown(Hwnd owner) { return tray_ && tray_->shown(owner); }

std::unique_ptr<Backend> makeX11Backend() {
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) return nullptr;
    endProgramAtLoss(dpy);
    return std::make_unique<X11Backend>(dpy);
}

}  // namespace platform::detail
