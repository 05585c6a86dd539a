// The X11 desktop's events: input becomes raw input; what the window manager did to our
// windows becomes the window system's state.
#include "platform/backend/x11/X11Backend.h"

#include <algorithm>
#include <utility>

#include "platform/kernel/codepage.h"

#include "platform/backend/x11/X11Keys.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

namespace platform::detail {
namespace {

// The keyboard comes back from wherever it was (another program, a window manager's grab):
// the modifiers are as the server holds them now, whatever was pressed or let go meanwhile.
void followHeldModifiers(Display* dpy, ::Window root) {
    ::Window rootReturn = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned mask = 0;
    if (!XQueryPointer(dpy, root, &rootReturn, &child, &rootX, &rootY, &x, &y, &mask)) return;
    RawInput held;
    held.kind = RawInput::Modifiers;
    held.held = hotkeyModifiers(mask);
    QueueRawInput(std::move(held));
}

}  // namespace

void X11Backend::readNativeEvents() {
    while (XPending(dpy_)) {
        XEvent e;
        XNextEvent(dpy_, &e);
        handle(e);
    }
}

// Events about our windows' place and state, from the server or the window manager.
bool X11Backend::followDesktop(XEvent& e) {
    if (e.type == shmCompletion_) {
        auto& done = reinterpret_cast<XShmCompletionEvent&>(e);
        if (Native* n = native(done.drawable)) n->picture->completed(e);
        return true;
    }
    if (hasFixes_ && e.type == fixesEvents_ + XFixesSelectionNotify) {
        composited_ = XGetSelectionOwner(dpy_, atoms_["CM"]) != 0;
        compositorChanged();
        cutFollowers();
        return true;
    }
    if (e.type == ConfigureNotify && e.xconfigure.window == root_) {
        screen_ = {0, 0, e.xconfigure.width, e.xconfigure.height};
        return true;
    }
    Native* n = native(e.xany.window);
    if (!n) return followRootChild(e);
    switch (e.type) {
        case ConfigureNotify: configured(*n, e.xconfigure); return true;
        case ReparentNotify:
            if (e.xreparent.window != n->xw) return true;
            n->parent = e.xreparent.parent;
            noteFrame(*n);
            return true;
        case MapNotify:
            if (e.xmap.window != n->xw) return false;
            n->mapped = true;
            mapFollowersOf(*n);
            tellOwnedWindowsOwner(*n);
            // The first picture was the background for the map; exposures are put again.
            // Its shapes were set before a window manager took the window: they are told
            // again, so a manager that follows shape changes shapes its frame the same.
            // The window is then in view with the picture it was mapped with.
            if (n->backgroundSet) {
                n->backgroundSet = false;
                XSetWindowBackgroundPixmap(dpy_, n->xw, None);
                // What was presented while the map was on its way goes now: the exposure
                // puts the picture put last.
                if (Window* w = n->putWaiting ? win(n->hwnd) : nullptr) present(n->hwnd, w->surface, {});
                applyShapes(*n, true);
                pictureOnScreen(n->hwnd);
            }
            activateOnceShown(*n);
            n->comingBack = false;  // shown without an activation: a later one is the user's own
            return true;
        case UnmapNotify:
            if (e.xunmap.window != n->xw) return false;
            n->mapped = false;
            n->activateOnMap = false;
            return true;
        case PropertyNotify:
            if (e.xproperty.atom == atoms_["WM_STATE"]) stateChanged(*n);
            return true;
        case ClientMessage: return noteMinimiseAsked(*n, e.xclient);
        default: return false;
    }
}

// A compositor that starts shows the alpha of plain windows' pixels, which were put as they
// were drawn: they are given their pictures again, opaque.
void X11Backend::compositorChanged() {
    for (auto& [h, n] : windows_) {
        applyShapes(*n, true);
        Window* w = win(n->hwnd);
        if (composited_ && w && gc_ && n->picture->alphaKept() && !(w->exStyle & WS_EX_LAYERED))
            n->picture->put(n->xw, gc_, w->surface, putMode(*w, w->surface), {});
    }
}

void X11Backend::configured(Native& n, const XConfigureEvent& c) {
    if (c.window != n.xw) return;
    int x = c.x, y = c.y;
    // A framed window's own configure events are relative to the frame; the window
    // manager's synthetic ones give root coordinates.
    if (!c.send_event && n.parent != root_) {
        ::Window child;
        XTranslateCoordinates(dpy_, n.xw, root_, 0, 0, &x, &y, &child);
    }
    Rect now{x, y, x + c.width, y + c.height};
    auto mine = std::find(n.asked.begin(), n.asked.end(), now);
    if (mine != n.asked.end()) {
        n.known = now;
        n.asked.erase(n.asked.begin(), mine + 1);  // our own request, carried out
        return;
    }
    // Nobody but us places a window the manager leaves alone: any other notice about it
    // comes from a restack and repeats a geometry our requests have replaced since (the
    // 1 x 1 an empty window is made with, among them). Taken as a move of the desktop's it
    // would undo those requests and leave the window's picture cleared. So is a managed window
    // that was never handed to the manager, or taken back from it: a drop shadow waiting for
    // its owner, restacked below it, hears the geometry of its making and loses its picture.
    if (n.overrideRedirect || !(n.mapAsked || n.mapped)) return;
    n.known = now;
    if (!n.asked.empty() && c.width == n.asked.back().width() && c.height == n.asked.back().height() &&
        !c.send_event && n.parent != root_)
        return;  // the frame-relative echo of a request whose root position follows
    n.asked.clear();
    Window* w = win(n.hwnd);
    if (!w) return;
    // A 1 x 1 window is what an empty one is made on the server.
    if (w->rect.width() == 0 && c.width == 1) now.right = now.left;
    if (w->rect.height() == 0 && c.height == 1) now.bottom = now.top;
    n.known = now;
    desktopMoved(n.hwnd, now);
}

// The window's WM_STATE as the manager set it last; -1 where it set none (withdrawn).
long X11Backend::wmStateOf(::Window xw) {
    Atom type;
    int format;
    unsigned long count = 0, after;
    unsigned char* data = nullptr;
    long wmState = -1;
    if (XGetWindowProperty(dpy_, xw, atoms_["WM_STATE"], 0, 2, False, AnyPropertyType, &type, &format, &count, &after,
                           &data) == Success &&
        data && format == 32 && count >= 1)
        wmState = reinterpret_cast<long*>(data)[0];
    if (data) XFree(data);
    return wmState;
}

void X11Backend::stateChanged(Native& n) {
    // The state as it is now, not as it was when the event left: a restore that followed a
    // minimise quickly is not undone.
    const long wmState = wmStateOf(n.xw);
    // The manager has acted on the window since any minimise or restore asked of it.
    n.minimiseAsked = false;
    n.restoreAsked = false;
    if (wmState != NormalState && wmState != IconicState) return;  // withdrawn: the program hid it
    n.iconic = wmState == IconicState;
    desktopMinimized(n.hwnd, n.iconic);
}

// A minimise asked of one of our windows (ICCCM's WM_CHANGE_STATE, sent to the root for the
// manager), which the server hands us too, as a client that follows the root's children.
bool X11Backend::noteMinimiseAsked(Native& n, const XClientMessageEvent& m) {
    if (m.message_type != atoms_["WM_CHANGE_STATE"]) return false;
    if (m.data.l[0] == IconicState) n.minimiseAsked = true;
    return true;
}

// Whether an activation of the window asked for now would undo a minimise: one asked of the
// manager and not yet carried out (told us before now, in the queue still or taken from it),
// which the manager would carry out first and then undo, as it restores a window it is asked
// to activate; or one carried out already, the window an icon before we were told. The
// caller holds the server (ServerHeld) until its request is out, so that no minimise slips in
// between this look and the request.
bool X11Backend::minimiseOnItsWay(Native& n) {
    XSync(dpy_, False);
    struct Look {
        ::Window xw;
        Atom changeState;
        Atom wmState;
        bool asked;
        bool stateChanged;
    } look{n.xw, atoms_["WM_CHANGE_STATE"], atoms_["WM_STATE"], false, false};
    XEvent unused;
    // Looks at every event queued and takes none.
    XCheckIfEvent(
        dpy_, &unused,
        [](Display*, XEvent* e, XPointer arg) -> Bool {
            auto* l = reinterpret_cast<Look*>(arg);
            if (e->type == ClientMessage && e->xclient.window == l->xw && e->xclient.message_type == l->changeState &&
                e->xclient.data.l[0] == IconicState)
                l->asked = true;
            if (e->type == PropertyNotify && e->xproperty.window == l->xw && e->xproperty.atom == l->wmState)
                l->stateChanged = true;
            return False;
        },
        reinterpret_cast<XPointer>(&look));
    if (look.asked) n.minimiseAsked = true;
    // Minimised by the manager already, its news still to come: WM_STATE says so at once (a
    // window merely not in view yet, its frame still to be mapped, is no minimise). An icon
    // the program has asked to restore keeps saying so until the manager acts, the minimise
    // it tells an old one: only a change of it since (its news queued) is a new minimise.
    const bool oldIcon = n.restoreAsked && !look.stateChanged;
    return n.minimiseAsked || (wmStateOf(n.xw) == IconicState && !oldIcon);
}

// An activation asked before the window was mapped, carried out once it is in view: at its
// own map, or at its frame's where the window manager shows the frame after the window
// inside it (a loaded mutter). The map's news can come late, when the manager has already
// taken the window off the screen again (minimised it): asked to activate it then, the
// manager would bring it back. Nor is the keyboard taken back from another program's window
// that the user went on to while the map was on its way (a loaded machine): the window
// shows without it. The program made inactive meanwhile, with the keyboard at no program's
// window, is no reason to leave it: that was a window of ours going, read late (the board
// hidden as the exit's box came, where mutter focuses no box on its map), and the box would
// stand alone on the screen without the keys.
void X11Backend::activateOnceShown(Native& n) {
    XWindowAttributes attrs;
    if (!n.activateOnMap || !XGetWindowAttributes(dpy_, n.xw, &attrs) || attrs.map_state != IsViewable) return;
    n.activateOnMap = false;
    const bool stillAsked = state().active == n.hwnd || (!state().active && !state().appActive);
    if (stillAsked && !keyboardWentOnSince(n.focusAtAsk)) activate(n.hwnd);
}

void X11Backend::focusedIn(Native& n) {
    // Only the focus as it is now is followed: acting on a focus change that a later one
    // already replaced would ask for that window again, and two windows would take turns.
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(dpy_, &focus, &revert);
    auto mine = std::find(focusAsked_.begin(), focusAsked_.end(), n.xw);
    // Gone on already (the news read late on a loaded machine): an activation of ours that
    // it carried out is done with, and the window had the keyboard after every window before
    // it all the same, which a box brought forward goes by.
    if (focus != n.xw) {
        if (mine != focusAsked_.end()) focusAsked_.erase(focusAsked_.begin(), mine + 1);
        lastActive_ = n.xw;
        return;
    }
    n.minimiseAsked = false;  // the manager has it active: the minimise was not carried out
    // Taken in, handed on or not: where the keyboard goes on to another program meanwhile,
    // the manager is asked for nothing (activateAsking).
    const ::Window before = std::exchange(activatedByManager_, n.xw);
    takeInActivation(n, mine);
    activatedByManager_ = before;
}

// The window manager's activation of a window of ours that has the keyboard now; `mine` is
// where focusAsked_ holds the window, if we asked for it.
void X11Backend::takeInActivation(Native& n, std::deque<::Window>::iterator mine) {
    // The window manager gave the keyboard to a window that a box of ours or another
    // program's dialog holds disabled (a click on it, its task bar entry): the box or the
    // dialog takes it, in front.
    if (activationTarget(n.hwnd) != n.hwnd || dialogTakingActivation(n.hwnd)) return activate(n.hwnd);
    // A menu of ours shows, active, and holds the pointer and the keyboard: no task bar, key
    // or click of the user's reached the manager meanwhile. The keyboard coming to a window of
    // ours now is what the click that opened the menu set off, read late: the manager's focus
    // for it (i3 gives a window the keyboard only after it handed the click on), or the
    // program's own asking as it took the click. The program is active already; taken in
    // again, the activation would close the menu the click opened.
    const Native* active = native(state().active);
    const Window* shown = active ? win(active->hwnd) : nullptr;
    const bool menuActive = state().appActive && shown && isMenu(*active) && (shown->style & WS_VISIBLE);
    // Given by the window manager, not at our request (a task bar's activation, Alt+Tab, a
    // click), to a window whose box had the keyboard last: the box takes it, in front. A
    // click on the window itself then activates it as the program takes the click.
    if (mine == focusAsked_.end() && !menuActive)
        if (const Hwnd box = lastActiveBox(n.hwnd); box != n.hwnd) return activateAsking(box, false);
    if (mine != focusAsked_.end()) {
        focusAsked_.erase(focusAsked_.begin(), mine + 1);
        // A later activation of ours is on its way: this one is already out of date.
        if (!focusAsked_.empty()) return;
    } else {
        focusAsked_.clear();
    }
    lastActive_ = n.xw;
    if (!menuActive) desktopActivated(n.hwnd);
}

namespace {

// The pointer buttons held once the event is over, for the events that tell (a key's, a
// button's, a motion's and a crossing's state, which is as it was before the event itself);
// `before` for the others.
unsigned buttonsHeldAfter(const XEvent& e, unsigned before) {
    constexpr unsigned kButtons = Button1Mask | Button2Mask | Button3Mask | Button4Mask | Button5Mask;
    switch (e.type) {
        case KeyPress:
        case KeyRelease: return e.xkey.state & kButtons;
        case MotionNotify: return e.xmotion.state & kButtons;
        case EnterNotify:
        case LeaveNotify: return e.xcrossing.state & kButtons;
        case ButtonPress:
        case ButtonRelease: {
            const unsigned b = e.xbutton.button;
            const unsigned mask = b >= Button1 && b <= Button5 ? Button1Mask << (b - Button1) : 0;
            const unsigned held = e.xbutton.state & kButtons;
            return e.type == ButtonPress ? held | mask : held & ~mask;
        }
        default: return before;
    }
}

}  // namespace

// A grab that took the keyboard from one of our windows is told once the next change of
// focus or the next input shows what it was. The focus coming back to that window within a
// grab says the grab is on the window itself: a window manager's move or resize of a window
// without a frame (marco and mutter grab so, with no word of the button held), never a key
// of its own, which it grabs elsewhere. Keys and clicks wait for the word, in order.
void X11Backend::settleKeyboardGrab(const XEvent& e) {
    const bool focus = e.type == FocusIn || e.type == FocusOut;
    const bool input = e.type == KeyPress || e.type == KeyRelease || e.type == ButtonPress || e.type == ButtonRelease;
    if (!grabTookKeyboardFrom_ || (!focus && !input)) return;
    const bool onItself = e.type == FocusIn && e.xfocus.mode == NotifyGrab && e.xfocus.window == grabTookKeyboardFrom_;
    grabTookKeyboardFrom_ = 0;
    if (onItself) return;
    RawInput taken;
    taken.kind = RawInput::KeyboardTaken;
    queueInput(std::move(taken));
}

// Whether the server's focus went on, since it was on `focusThen`, to another program's
// window: one the window manager keeps as a client, or inside one (not the manager's own
// window that holds the focus while no client does, nor the root).
bool X11Backend::keyboardWentOnSince(::Window focusThen) {
    ::Window at = 0, root = 0, parent = 0, *children = nullptr;
    int revert = 0;
    XGetInputFocus(dpy_, &at, &revert);
    if (at == focusThen || byXWindow_.count(at)) return false;
    unsigned count = 0;
    for (int depth = 0; depth < 8 && at > PointerRoot && at != root_; ++depth) {
        if (wmStateOf(at) > WithdrawnState) return true;
        if (!XQueryTree(dpy_, at, &root, &parent, &children, &count)) return false;
        if (children) XFree(children);
        at = parent;
    }
    return false;
}

bool X11Backend::focusIsOurs() {
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(dpy_, &focus, &revert);
    return byXWindow_.count(focus) > 0;
}

void X11Backend::handle(XEvent& e) {
    noteEventTime(e);
    buttonsHeld_ = buttonsHeldAfter(e, buttonsHeld_);
    settleKeyboardGrab(e);
    // A key typed before any text box took the focus opens the input method (a dead key, a
    // compose sequence, or an input method server's key must reach it from the first).
    if (e.type == KeyPress && e.xkey.window != root_ && !ime_->tried() && native(e.xkey.window)) openInputMethod();
    if (XFilterEvent(&e, 0)) return;  // taken by the input method (composition keys)
    if (tray_ && tray_->handle(e)) return;
    if (clipboard_->handle(e)) return;
    // The manager lists its clients anew (once it has started, say): a map it dropped is asked again.
    if (e.type == PropertyNotify && e.xproperty.window == root_ && e.xproperty.atom == atoms_["_NET_CLIENT_LIST"])
        askLostMapsAgain();
    // A window the manager restacked, a board of ours perhaps over its boxes.
    if (e.type == ConfigureNotify && e.xconfigure.event == root_ && e.xconfigure.window != root_)
        keepBoxesOverOwners(e.xconfigure.window);
    if (followDialogs(e) || followDesktop(e)) return;
    RawInput in;
    switch (e.type) {
        case Expose:
            if (e.xexpose.count == 0 && gc_)  // no GC yet: nothing was presented to show again
                if (Native* n = native(e.xexpose.window))
                    if (Window* w = win(n->hwnd)) n->picture->reput(n->xw, gc_, w->surface);
            return;
        case MotionNotify:
            in.kind = RawInput::MouseMove;
            in.pt = {e.xmotion.x_root, e.xmotion.y_root};
            break;
        case ButtonPress:
        case ButtonRelease: {
            unsigned b = e.xbutton.button;
            in.pt = {e.xbutton.x_root, e.xbutton.y_root};
            if (b == 4 || b == 5) {
                if (e.type == ButtonRelease) return;
                in.kind = RawInput::Wheel;
                in.wheelDelta = b == 4 ? 120 : -120;
            } else {
                in.kind = e.type == ButtonPress ? RawInput::ButtonDown : RawInput::ButtonUp;
                in.button = b == 3 ? 2 : b == 2 ? 3 : 1;
            }
            break;
        }
        case KeyPress:
        case KeyRelease:
            if (!keyInput(e.xkey, e.type == KeyPress, in)) return;
            break;
        case LeaveNotify:
            in.kind = RawInput::MouseMove;
            in.pt = {e.xcrossing.x_root, e.xcrossing.y_root};
            break;
        case ClientMessage:
            if (e.xclient.message_type != atoms_["WM_PROTOCOLS"]) {
                dnd_.message(e.xclient);
            } else if (static_cast<Atom>(e.xclient.data.l[0]) == atoms_["WM_DELETE_WINDOW"]) {
                if (Native* n = native(e.xclient.window)) PostMessage(n->hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
            }
            return;
        case SelectionNotify:
            dnd_.selection(e.xselection);
            return;
        case MappingNotify:
            // Keysyms of a changed keyboard map are looked up afresh.
            if (e.xmapping.request != MappingPointer) XRefreshKeyboardMapping(&e.xmapping);
            return;
        case FocusOut:
        case FocusIn:
            if (!focusInput(e.xfocus, in)) return;
            break;
        default: return;
    }
    queueInput(std::move(in));
}

// A change of the keyboard focus: true where it is input to queue (the program made inactive).
bool X11Backend::focusInput(const XFocusChangeEvent& f, RawInput& in) {
    if (f.type == FocusOut) {
        if (f.detail != NotifyInferior) ime_->focus(f.window, false);
        // A key of the window manager's own, say, told once settled; not its move or
        // resize of the window, which comes with a button held.
        if (f.mode == NotifyGrab && f.detail != NotifyInferior && !menuGrab_ && native(f.window) && !buttonsHeld_)
            grabTookKeyboardFrom_ = f.window;
        if (f.mode != NotifyNormal || f.detail == NotifyInferior || focusIsOurs()) return false;
        in.kind = RawInput::AppInactive;
        return true;
    }
    if (f.detail == NotifyInferior || f.detail == NotifyPointer) return false;
    ime_->focus(f.window, true);
    followHeldModifiers(dpy_, root_);
    // Activated by the window manager (a click on its task bar, a key of its own), by
    // the keyboard from another program, or at our own request.
    if (f.mode != NotifyGrab && f.mode != NotifyUngrab)
        if (Native* n = native(f.window)) focusedIn(*n);
    return false;
}

// Every window takes its input context now, and the one with the keyboard focus is told it
// has it: the key that opened the input method is the first one it filters.
void X11Backend::openInputMethod() {
    if (ime_->tried()) return;
    ime_->open();
    for (auto& [h, n] : windows_) attachInputMethod(n->xw);
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(dpy_, &focus, &revert);
    ime_->focus(focus, true);
}

// Only a text box with the focus tells where its caret is: the input method is needed now.
void X11Backend::imeSpot(Hwnd hwnd, Point spot) {
    ::Window xw = xwindow(hwnd);
    if (!xw) return;
    openInputMethod();
    ime_->spot(xw, spot.x, spot.y);
}

bool X11Backend::keyInput(XKeyEvent& k, bool down, RawInput& in) {
    KeySym sym = NoSymbol;
    std::string typed;
    if (down && k.window != root_) {
        typed = ime_->lookup(k, &sym);
    } else {
        char ignored[8];
        XLookupString(&k, ignored, sizeof ignored, &sym, nullptr);
    }
    // Text an input method commits comes as a press of no key.
    KeySym base = k.keycode ? XLookupKeysym(&k, 0) : NoSymbol;
    // Read as a global hotkey's grab reads it (vkOfKey), so that a combination the program
    // shows is one that plays.
    const int vk = k.keycode ? vkOfKey(k.display, static_cast<KeyCode>(k.keycode), k.state) : vkOf(sym);
    const int mods = hotkeyModifiers(k.state);
    // A press of a grabbed combination is a global hotkey, wherever the focus is.
    if (down && vk && std::find(grabs_.begin(), grabs_.end(), std::pair<int, int>{mods, vk}) != grabs_.end()) {
        hotkeyPressed(mods, vk);
        return false;
    }
    if (k.window == root_) return false;
    // Ctrl combinations type their control codes, which the window system derives.
    std::string gbk = (k.state & ControlMask) ? std::string() : typedGbk(typed);
    if (!vk) {
        // Keys the program has no virtual key for, and committed text, only type.
        if (!down || gbk.empty()) return false;
        in.kind = RawInput::Text;
        in.text = std::move(gbk);
        return true;
    }
    in.kind = down ? RawInput::KeyDown : RawInput::KeyUp;
    in.vk = vk;
    in.keypad = IsKeypadKey(base);
    in.held = mods;
    if (down) in.text = std::move(gbk);
    return true;
}

}  // namespace platform::detail
