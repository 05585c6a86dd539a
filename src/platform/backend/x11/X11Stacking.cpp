// The order of the program's windows on the desktop and which of them is active: the window
// system's z-order put into the server's stack (directly where the windows are the root's
// children, through the window manager where it framed them), the frames noted, the pointer
// and keyboard grab that a shown menu holds, and activation asked of the window manager. The
// drop shadows that follow their owner are kept in place in X11Followers.cpp; the boxes kept
// over their owners, and the activations that go on to them, are in X11OwnedWindows.cpp.
#include "platform/backend/x11/X11Backend.h"

#include <poll.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
// The clocks without <chrono>, which holds a character the GBK execution charset cannot take.
#include <thread>
#include <utility>

#include <X11/Xatom.h>

namespace platform::detail {

// A window of ours that never activates and takes clicks: a menu or a drop-down list.
bool X11Backend::isMenu(const Native& n) {
    const Window* w = win(n.hwnd);
    return n.overrideRedirect && w && !(w->exStyle & WS_EX_TRANSPARENT) && !isTooltip(*w);
}

// While a menu shows, the pointer and the keyboard are ours, as menus have them: a press
// on the desktop or another program's window reaches us (a press outside the program,
// which closes menus), and so do the keys (Esc) where no window of ours had the focus, as
// after a click on the tray icon. The menu shown last holds them; when it hides, the one
// still shown before it, or nobody.
void X11Backend::grabForMenus() {
    ::Window holder = 0;
    for (auto& [h, n] : windows_) {
        const Window* w = win(n->hwnd);
        if (!isMenu(*n) || !w || !(w->style & WS_VISIBLE)) continue;
        if (std::find(menusShown_.begin(), menusShown_.end(), n->xw) == menusShown_.end())
            menusShown_.push_back(n->xw);
    }
    std::erase_if(menusShown_, [&](::Window xw) {
        const Native* n = native(xw);
        const Window* w = n ? win(n->hwnd) : nullptr;
        return !w || !(w->style & WS_VISIBLE);
    });
    if (!menusShown_.empty()) holder = menusShown_.back();
    if (holder == menuGrab_) return;
    menuGrab_ = holder;
    if (!holder) {
        XUngrabPointer(dpy_, CurrentTime);
        XUngrabKeyboard(dpy_, CurrentTime);
        return;
    }
    constexpr unsigned kGrabEvents =
        ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask | LeaveWindowMask;
    XGrabPointer(dpy_, holder, True, kGrabEvents, GrabModeAsync, GrabModeAsync, 0, 0, CurrentTime);
    XGrabKeyboard(dpy_, holder, True, GrabModeAsync, GrabModeAsync, CurrentTime);
}

void X11Backend::zOrderChanged(const std::vector<Hwnd>& topFirst) {
    std::vector<Native*> managed;
    std::vector<::Window> unmanaged;
    bool reparented = false;
    for (Hwnd h : topFirst) {
        Native* n = native(h);
        if (!n || followsOwner(*n)) continue;
        if (n->overrideRedirect) {
            unmanaged.push_back(n->xw);
            continue;
        }
        managed.push_back(n);
        reparented = reparented || n->parent != root_;
    }
    // A window manager that frames nothing (marco, for windows without decorations) still
    // takes a restack of a window it manages as a request: only where none runs does the
    // server restack the windows directly.
    if (!reparented && !windowManagerRuns()) {
        std::vector<::Window> stack;
        for (Hwnd h : topFirst)
            if (Native* n = native(h); n && !followsOwner(*n)) stack.push_back(n->xw);
        if (!stack.empty()) XRestackWindows(dpy_, stack.data(), static_cast<int>(stack.size()));
    } else {
        restackManaged(managed);
        // Menus and tips of our own stay above what the window manager stacks.
        for (auto it = unmanaged.rbegin(); it != unmanaged.rend(); ++it) XRaiseWindow(dpy_, *it);
    }
    keepFollowersBelow(0);
}

// The window of the root's children that holds `xw`: the window manager's frame, or the
// window itself where it has none.
::Window X11Backend::topLevelOf(::Window xw) {
    ::Window rootReturn = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    for (int depth = 0; depth < 8; ++depth) {
        if (!XQueryTree(dpy_, xw, &rootReturn, &parent, &children, &count)) return 0;
        if (children) XFree(children);
        if (parent == root_ || !parent) return xw;
        xw = parent;
    }
    return 0;
}

// Notes the window manager's frame around a window, whose stacking is the window's.
void X11Backend::noteFrame(Native& n) {
    n.frame = n.parent == root_ ? 0 : topLevelOf(n.xw);
    keepFollowersBelow(n.xw);
}

std::vector<::Window> X11Backend::rootChildren() {
    ::Window rootReturn = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    std::vector<::Window> out;
    if (XQueryTree(dpy_, root_, &rootReturn, &parent, &children, &count) && children)
        out.assign(children, children + count);
    if (children) XFree(children);
    return out;
}

// Windows a window manager has framed are no siblings any more, so XRestackWindows fails:
// each window is asked to go just below the one above it (which the manager receives as a
// configure request), only where the order differs from the one asked for before. Only
// mapped windows count: the manager stacks no other, and xfwm4 and kwin take "below a window
// I do not manage" (a hidden window of ours) as "to the bottom", behind every other program.
// Nor does one on its way out, whose unmap the server has still to tell: a box just answered
// would send its owner there.
void X11Backend::restackManaged(const std::vector<Native*>& stack) {
    std::vector<::Window> order;
    for (Native* n : stack)
        if (const Window* w = win(n->hwnd); n->mapped && w && (w->style & WS_VISIBLE)) order.push_back(n->xw);
    if (order == stacked_) return;
    // A manager that reads no sibling keeps the program's windows in order by itself (an
    // owned window is its owner's transient): asked, it would send them to the bottom.
    if (!restacksBySibling()) {
        stacked_ = std::move(order);
        return;
    }
    for (std::size_t i = 1; i < order.size(); ++i) {
        auto above = std::find(stacked_.begin(), stacked_.end(), order[i - 1]);
        bool inPlace = above != stacked_.end() && above + 1 != stacked_.end() && above[1] == order[i];
        if (inPlace) continue;
        XWindowChanges changes{};
        changes.sibling = order[i - 1];
        changes.stack_mode = Below;
        XReconfigureWMWindow(dpy_, order[i], screenNumber_, CWSibling | CWStackMode, &changes);
    }
    stacked_ = std::move(order);
}

// Whether the window manager stacks a window where a restack request's sibling says.
// Metacity and marco, MATE's fork of it, read no sibling: Above raises the window over all
// of its layer and Below lowers it under all, so "just below the board" sends a window
// behind every other program's, and a shadow asked for its place again would go up and
// down for ever. Their compositor draws override-redirect windows in the stacking order, so
// a shadow there stays one of those, restacked by us. Read once for each window manager
// (the owner of its selection).
bool X11Backend::restacksBySibling() {
    readManagerStacking();
    return restacksBySibling_;
}

// Whether the window manager raises a window only as it gives it the keyboard (a click, an
// activation) and takes no restack request of a window it manages, owned or not: i3, which
// carries out a request about a window it does not manage, its frame among them, as asked.
bool X11Backend::raisesOnlyWhatItFocuses() {
    readManagerStacking();
    return raisesOnlyWhatItFocuses_;
}

// How the window manager stacks, read once for each (the owner of its selection).
void X11Backend::readManagerStacking() {
    const ::Window manager = XGetSelectionOwner(dpy_, atoms_["WM"]);
    if (manager == siblingsCheckedFor_) return;
    siblingsCheckedFor_ = manager;
    const std::string name = windowManagerName();
    restacksBySibling_ = name.find("Metacity") == std::string::npos && name.find("Marco") == std::string::npos;
    raisesOnlyWhatItFocuses_ = name == "i3";
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    drawsOverridesOnTop_ = lower.find("mutter") != std::string::npos || lower.find("gnome shell") != std::string::npos ||
                           lower.find("kwin") != std::string::npos;
}

// Whether the compositor running now draws override-redirect windows over managed ones
// (mutter's and kwin's): a follower's shape is cut where windows cover its owner, and a
// follower lowered in the stack leaves no picture of itself behind.
bool X11Backend::drawsOverridesOnTop() {
    if (!composited_) return false;
    readManagerStacking();
    return drawsOverridesOnTop_;
}

// The name the window manager gives itself on its check window (EWMH), in UTF-8; empty
// where it gives none.
std::string X11Backend::windowManagerName() {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    ::Window check = 0;
    if (XGetWindowProperty(dpy_, root_, atoms_["_NET_SUPPORTING_WM_CHECK"], 0, 1, False, XA_WINDOW, &type, &format,
                           &count, &after, &data) == Success &&
        data && format == 32 && count == 1)
        check = static_cast<::Window>(reinterpret_cast<long*>(data)[0]);  // format 32 travels as longs
    if (data) XFree(data);
    data = nullptr;
    std::string name;
    if (check && XGetWindowProperty(dpy_, check, atoms_["_NET_WM_NAME"], 0, 64, False, atoms_["UTF8_STRING"], &type,
                                    &format, &count, &after, &data) == Success &&
        data && format == 8)
        name.assign(reinterpret_cast<const char*>(data), count);
    if (data) XFree(data);
    return name;
}

// The window of another program's dialog that takes the activation meant for a disabled
// window of ours, the window it is shown for (dialogOpened); 0 when there is none.
::Window X11Backend::dialogTakingActivation(Hwnd hwnd) {
    const Window* w = win(hwnd);
    const Native* n = native(hwnd);
    return w && n && (w->style & WS_DISABLED) ? dialogWindowFor(n->xw) : 0;
}

std::function<void()>& activationHookForTesting() {
    static std::function<void()> hook;
    return hook;
}

void X11Backend::activate(Hwnd asked) { activateAsking(asked, true); }

// `askManager` false: the keyboard handed on among our own windows, as the window manager
// activated one of them, moves by the program alone. Asked of a loaded manager too, the move
// would be carried out again once the manager came to it, perhaps after a later one of ours
// (a click on the window itself), which it would undo.
void X11Backend::activateAsking(Hwnd asked, bool askManager) {
    if (activationHookForTesting()) activationHookForTesting()();
    const Hwnd target = cameBackTo(asked);
    const Hwnd hwnd = activationTarget(target);
    Native* n = native(hwnd);
    // What the focus is, looked at and acted on with no other client in between.
    const ServerHeld held(dpy_);
    // The window system taking in the window manager's own activation of a window of ours
    // (focusedIn), as it is or handed on to the window's box or dialog, with no other
    // activation of ours asked since, and the keyboard gone on from it to another program's
    // window meanwhile (a loaded machine held the program between the two): nothing to ask.
    // Asked now, the manager would raise our window over the one the user went on to and
    // give it the keyboard back.
    if (activatedByManager_ && focusAsked_.empty() && keyboardWentOnSince(activatedByManager_)) {
        if (n) n->activateOnMap = false;
        return;
    }
    if (const ::Window dialog = dialogTakingActivation(hwnd)) {
        ::Window focus = 0;
        int revert = 0;
        XGetInputFocus(dpy_, &focus, &revert);
        sendActiveRequest(dialog, focus);
        return;
    }
    if (!n || n->overrideRedirect) return;
    if (!n->mapped) {
        // Just mapped, with the news still on its way (at once where no window manager runs).
        XWindowAttributes attrs;
        if (!XGetWindowAttributes(dpy_, n->xw, &attrs) || attrs.map_state != IsViewable) {
            // Activated as it is made (a dialog), before its first picture maps it: the
            // server's focus is asked for once the window shows, or it would stay where it
            // was, perhaps with another program.
            n->activateOnMap = true;
            int revert = 0;
            XGetInputFocus(dpy_, &n->focusAtAsk, &revert);
            return;
        }
    }
    n->activateOnMap = false;
    // Our own activation never undoes a minimise on its way (X11Events.cpp).
    if (minimiseOnItsWay(*n)) return;
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(dpy_, &focus, &revert);
    // The server's focus already there (the window manager activated it, its news perhaps
    // still to come): nothing to ask, and the window is the one active last, so that the
    // news does not hand the keyboard on to a box it had before. A box that keeps the keyboard
    // its owner was asked for (cameBackTo) hears no news at all: the window system is told.
    if (focusAsked_.empty() && focus == n->xw) {
        lastActive_ = n->xw;
        if (target != asked) tellActiveLater(n->xw);
        return;
    }
    // There by our own asking, its news still to come: asked again, the window would wait for
    // news of the second asking too, which never comes, and take in neither.
    if (focus == n->xw && focusAsked_.back() == n->xw) return;
    if (askManager || !byXWindow_.count(focus)) sendActiveRequest(n->xw, focus);
    XSetInputFocus(dpy_, n->xw, RevertToParent, CurrentTime);
    if (focusAsked_.size() >= kAskedLimit) focusAsked_.pop_front();
    focusAsked_.push_back(n->xw);
}

// The request carries a time, as toolkits send it: a window manager that keeps focus from
// being stolen (kwin) may refuse one without, even between two windows of ours. While a window
// of ours has the focus, the program may move it among its windows (the latest time known
// will do, and that window is named as the one active); otherwise the time of the user's
// last action with the program decides, which the manager weighs against the active
// program's.
void X11Backend::sendActiveRequest(::Window xw, ::Window focus) {
    const bool ours = byXWindow_.count(focus) > 0;
    const long time = static_cast<long>(ours ? serverTime_ : inputTime_);
    sendToWindowManager(xw, atoms_["_NET_ACTIVE_WINDOW"],
                        {1 /* from an application */, time, static_cast<long>(ours ? focus : 0)});
}

// The server's clock now: the time of a change made for it to a window of no use besides;
// 0 when the server does not tell within 5 s (a stopped server holds no start up; a loaded
// one can take a second).
std::uint32_t X11Backend::timeNow() {
    constexpr auto kMostWait = std::chrono::seconds(5);
    XSetWindowAttributes attrs{};
    attrs.event_mask = PropertyChangeMask;
    const ::Window probe =
        XCreateWindow(dpy_, root_, -1, -1, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent, CWEventMask, &attrs);
    XChangeProperty(dpy_, probe, atoms_["SX_TIME"], XA_STRING, 8, PropModeAppend, nullptr, 0);
    XFlush(dpy_);
    const auto end = std::chrono::steady_clock::now() + kMostWait;
    XEvent e{};
    bool told = false;
    // Only the probe's news is taken from the queue; every other event waits for the loop.
    for (;;) {
        told = XCheckTypedWindowEvent(dpy_, probe, PropertyNotify, &e);
        if (told || std::chrono::steady_clock::now() >= end) break;
        pollfd fd{ConnectionNumber(dpy_), POLLIN, 0};
        poll(&fd, 1, 20);
    }
    XDestroyWindow(dpy_, probe);
    XFlush(dpy_);
    return told ? static_cast<std::uint32_t>(e.xproperty.time) : 0;
}

// A later start's time is the user's last action with us when it is later than the last
// one seen here (the clock's 32 bits wrap around).
void X11Backend::userActedAt(std::uint32_t time) {
    // The user's wish to have the board back, later than a minimise asked before it, and
    // whatever became of its map.
    for (auto& [hwnd, n] : windows_) n->minimiseAsked = false;
    askLostMapsAgain();
    const auto since = static_cast<std::int32_t>(time - static_cast<std::uint32_t>(inputTime_));
    if (time != 0 && (inputTime_ == 0 || since > 0)) inputTime_ = time;
}

// The launcher is told as the startup-notification protocol has it: "remove: ID=<id>" to the
// root, in client messages of 20 bytes from a window of ours that lives while they go out,
// the first of them _NET_STARTUP_INFO_BEGIN, the text's closing nul in the last.
void X11Backend::launchDone(const std::string& startupId) {
    std::string text = "remove: ID=\"";
    for (char c : startupId) {
        if (c == '"' || c == '\\') text += '\\';
        text += c;
    }
    text += '"';
    const ::Window from =
        XCreateWindow(dpy_, root_, -1, -1, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent, 0, nullptr);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = from;
    e.xclient.format = 8;
    e.xclient.message_type = atoms_["_NET_STARTUP_INFO_BEGIN"];
    constexpr std::size_t kPart = sizeof e.xclient.data.b;
    for (std::size_t at = 0; at <= text.size(); at += kPart) {
        std::fill(std::begin(e.xclient.data.b), std::end(e.xclient.data.b), '\0');
        text.copy(e.xclient.data.b, kPart, at);
        XSendEvent(dpy_, root_, False, PropertyChangeMask, &e);
        e.xclient.message_type = atoms_["_NET_STARTUP_INFO"];
    }
    XDestroyWindow(dpy_, from);
    // A second start ends right after: the server has the messages in hand before it does.
    XSync(dpy_, False);
}

// The times of the server's clock that events carry, for the requests that must say when.
void X11Backend::noteEventTime(const XEvent& e) {
    Time time = 0;
    switch (e.type) {
        case KeyPress:
        case KeyRelease: time = inputTime_ = e.xkey.time; break;
        case ButtonPress:
        case ButtonRelease: time = inputTime_ = e.xbutton.time; break;
        case MotionNotify: time = e.xmotion.time; break;
        case EnterNotify:
        case LeaveNotify: time = e.xcrossing.time; break;
        case PropertyNotify: time = e.xproperty.time; break;
        default: return;
    }
    serverTime_ = time;
}

}  // namespace platform::detail
