// The windows that follow their owner (drop shadows): mapped once the owner is in view, kept
// directly below the owner's top-level window, and drawn again where a compositor would
// leave an old picture of them. Under a compositing manager that restacks by sibling a
// follower is a managed window that the window manager is asked to restack; otherwise an
// override-redirect window that is restacked directly. A manager or compositor that takes
// over while the program runs may want the other kind: the follower is remade as that.
#include "platform/backend/x11/X11Backend.h"

#include <algorithm>
#include <utility>

#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace platform::detail {

// A click-through window that never activates and has an owner (a drop shadow) is part of
// its owner's look, not a menu: it stays directly below the owner, so that whatever covers
// the owner covers it too.
bool X11Backend::followsOwner(const Native& n) {
    const Window* w = win(n.hwnd);
    return (n.overrideRedirect || n.managedFollower) && w && w->owner && native(w->owner) && (w->exStyle & WS_EX_TRANSPARENT) &&
           !(w->exStyle & WS_EX_TOPMOST) && !isTooltip(*w);
}

// The window a close asked of the window (a manager's close, wmctrl -c) closes: a follower
// the manager lists (followersManaged) is closed as part of its owner, which closes in its
// place; a close by the owner's name may reach the follower first.
Hwnd X11Backend::closedBy(const Native& n) {
    const Window* w = win(n.hwnd);
    return followsOwner(n) ? w->owner : n.hwnd;
}

// Whether the window may show as far as its owner goes. A follower shows once its owner is
// in view, its frame too where the window manager gave it one. A window of the manager's
// that the owner owns (a box) waits while the owner's own map is on its way: marco and
// mutter stack a transient mapped before its owner without regard to it, and the owner,
// mapped after it at the top of its layer (always on top), covers it then and again at
// each click on it.
bool X11Backend::ownerShows(const Native& n) {
    const Window* w = win(n.hwnd);
    const Native* o = w && w->owner ? native(w->owner) : nullptr;
    if (!o) return true;
    if (followsOwner(n)) {
        XWindowAttributes attrs{};
        return o->mapped && XGetWindowAttributes(dpy_, o->xw, &attrs) && attrs.map_state == IsViewable;
    }
    const Window* owner = win(w->owner);
    const bool ownerComing = owner && (owner->style & WS_VISIBLE) && !owner->minimized && !o->iconic &&
                             (o->mapOnPut || o->mapAsked);
    return n.overrideRedirect || o->mapped || !ownerComing;
}

// The windows that wait for their owner (ownerShows), followers and boxes, are mapped once
// it is in view (its map and its frame's map call here). A shadow mapped before its owner would show alone while
// the owner's first picture is on its way, or, where a compositing manager grows a window as
// it maps it (mutter), at its full size beside an owner still growing; mapped after, it
// grows a moment behind the owner, hidden by it.
void X11Backend::mapFollowersOf(const Native& owner) {
    for (auto& [h, n] : windows_) {
        Window* w = win(n->hwnd);
        if (!n->mapOnPut || !w || !(w->style & WS_VISIBLE) || w->minimized || ownerXWindow(*n) != owner.xw) continue;
        mapWithPicture(*n, w->surface, putMode(*w, w->surface));
    }
}

::Window X11Backend::ownerXWindow(const Native& n) {
    const Window* w = win(n.hwnd);
    return w ? xwindow(w->owner) : 0;
}

// Whether the window would follow its owner (followsOwner) once made.
bool X11Backend::followsWhenManaged(const Window& w) {
    return w.owner && native(w.owner) && (w.exStyle & WS_EX_TRANSPARENT) && (w.exStyle & WS_EX_NOACTIVATE) &&
           !(w.exStyle & WS_EX_TOPMOST) && !isTooltip(w);
}

// Whether a follower is made a managed window under the window manager and compositor
// running now. Some compositing managers (mutter's, kwin's) keep every override-redirect
// window above all managed windows, whatever the stacking order says: a shadow of that kind
// shows over another program's window raised over its owner. A managed one stays in its
// owner's layer, where keepFollowersBelow asks for it directly below its owner. It is a
// plain window that takes no focus (setInitialState), on no task list or pager
// (windowStates), named after its owner (followerTitle).
bool X11Backend::followersManaged() {
    return composited_ && windowManagerRuns() && restacksBySibling();
}

// The window manager or its compositor changed while the program runs: another manager took
// over (one started with --replace, kwin starting itself again after a crash), or compositing
// was turned on or off. A follower made for the one before may be of the wrong kind now, an
// override-redirect shadow that a compositor keeps above every other program's window, or a
// managed one that marco raises over all of them when asked for its place: it is made the
// kind this one wants.
void X11Backend::followWindowManager() {
    bool managed = false, read = false;
    for (auto& [h, n] : windows_) {
        Window* w = win(n->hwnd);
        if (!w || !followsWhenManaged(*w) || !(n->overrideRedirect || n->managedFollower)) continue;
        if (!std::exchange(read, true)) managed = followersManaged();
        if (managed != n->managedFollower) remakeFollower(*n, *w, managed);
    }
}

// The follower hidden, given the other kind's attributes and properties, and shown again
// with its picture where it showed; put below its owner when its map is seen.
void X11Backend::remakeFollower(Native& n, const Window& w, bool managed) {
    XWithdrawWindow(dpy_, n.xw, screenNumber_);
    n.mapAsked = false;
    XSetWindowAttributes attrs{};
    attrs.override_redirect = managed ? False : True;
    XChangeWindowAttributes(dpy_, n.xw, CWOverrideRedirect, &attrs);
    n.overrideRedirect = !managed;
    n.managedFollower = managed;
    n.iconic = false;
    setInitialState(n.xw, false);
    if (managed) XDeleteProperty(dpy_, n.xw, XA_WM_TRANSIENT_FOR);
    else if (::Window owner = ownerXWindow(n)) XSetTransientForHint(dpy_, n.xw, owner);
    windowStates(n, w);
    windowTitle(n.hwnd, w.text);
    n.mapOnPut = false;
    if ((w.style & WS_VISIBLE) && !w.minimized) {
        n.mapOnPut = true;
        mapWithPicture(n, w.surface, putMode(w, w.surface));
    }
}

// A child of the root restacked, moved or mapped. A frame of ours: the windows that follow
// its client go below it again. Another program's window: a compositor may leave our
// followers' old place on the screen where it now covers them (it draws a window in its new
// stacking place only when the window is drawn again), so they are drawn again.
bool X11Backend::followRootChild(const XEvent& e) {
    // Every window manager names its check window as it starts: the one read before may be
    // another's, the one that was replaced.
    if (e.type == PropertyNotify && e.xproperty.window == root_ && e.xproperty.atom == atoms_["_NET_SUPPORTING_WM_CHECK"]) {
        siblingsCheckedFor_ = 0;
        followWindowManager();
        return true;
    }
    if (e.xany.window != root_ || (e.type != ConfigureNotify && e.type != MapNotify)) return false;
    const ::Window child = e.type == ConfigureNotify ? e.xconfigure.window : e.xmap.window;
    if (child == root_) return false;
    // A window of ours the window manager did not frame is its own top-level; a managed
    // follower that the manager stacked on its own (as on its map) goes back below its owner.
    if (Native* n = native(child)) {
        if (n->managedFollower) keepFollowersBelow(ownerXWindow(*n));
        else if (n->parent == root_ && !n->overrideRedirect) keepFollowersBelow(n->xw);
        return false;
    }
    ::Window displaced = 0;  // the owner of a follower that another window now stands directly on
    for (auto& [h, n] : windows_) {
        if (n->frame == child) {
            if (e.type == MapNotify) mapFollowersOf(*n);
            keepFollowersBelow(n->managedFollower ? ownerXWindow(*n) : n->xw);
            return true;
        }
        if (e.type == ConfigureNotify && e.xconfigure.above && (n->frame ? n->frame : n->xw) == e.xconfigure.above &&
            followsOwner(*n))
            displaced = ownerXWindow(*n);
    }
    // Another window put between a follower and its owner: a manager that takes over (marco
    // started again with its compositor) restacks the windows it manages, its own guard
    // window below them, and leaves our override-redirect follower where it was, beneath
    // them all; the compositor then shows none of it until the owner is raised.
    if (displaced) keepFollowersBelow(displaced);
    if (!composited_ || !gc_) return true;
    Rect place;  // what the window covers now (a mapped one: anything)
    if (e.type == ConfigureNotify) {
        const int border = e.xconfigure.border_width;
        place = {e.xconfigure.x, e.xconfigure.y, e.xconfigure.x + e.xconfigure.width + 2 * border,
                 e.xconfigure.y + e.xconfigure.height + 2 * border};
    }
    const auto overlaps = [&](const Rect& r) {
        return e.type == MapNotify || (place.left < r.right && r.left < place.right && place.top < r.bottom &&
                                       r.top < place.bottom);
    };
    for (auto& [h, n] : windows_)
        if (followsOwner(*n) && overlaps(n->known)) redrawInPlace(*n);
    return true;
}

void X11Backend::redrawInPlace(Native& n) {
    // Its own pixels copied onto themselves: nothing changes but the compositor's picture.
    if (n.known.empty() || !n.mapped) return;
    XCopyArea(dpy_, n.xw, n.xw, gc_, 0, 0, static_cast<unsigned>(n.known.width()),
              static_cast<unsigned>(n.known.height()), 0, 0);
}

// A compositing manager now and then loses the damage of a put: mutter kept an older picture
// of a box's field on screen, the field changed twice in quick succession as the box came
// forward, until something else in the box changed (the caret's blink got through, as a
// sliver). Once the puts to a window have settled for a moment, it is drawn in place once
// more, which the compositor takes as fresh damage of the whole window.
void X11Backend::redrawOnceSettled(const Native& n) {
    constexpr UINT kSettledMs = 150;
    if (std::find(settling_.begin(), settling_.end(), n.xw) == settling_.end()) settling_.push_back(n.xw);
    if (!settleProc_)
        settleProc_ = MakeTimerProc([this](Hwnd, UINT, std::intptr_t, DWORD) {
            KillTimer(Hwnd(), std::exchange(settleTimer_, 0));
            for (::Window xw : std::exchange(settling_, {}))
                if (Native* settled = native(xw)) redrawInPlace(*settled);
        });
    if (settleTimer_) KillTimer(Hwnd(), settleTimer_);
    settleTimer_ = SetTimer(Hwnd(), 0, kSettledMs, settleProc_);
}

// Puts every window that follows its owner directly below that owner's top-level window
// (all of them, or those of the owner whose X window is `owner`), where it is not there.
void X11Backend::keepFollowersBelow(::Window owner) {
    std::vector<::Window> stack;  // the root's children, bottom first; read when needed
    for (auto& [h, n] : windows_) {
        if (!followsOwner(*n)) continue;
        Window* w = win(n->hwnd);
        // A hidden follower is put in its place when it shows (windowShown asks again).
        if (!(w->style & WS_VISIBLE) || w->minimized) continue;
        Native* o = native(w->owner);
        if (owner && o->xw != owner) continue;
        const ::Window sibling = o->frame ? o->frame : o->xw;
        if (stack.empty()) stack = rootChildren();
        auto at = std::find(stack.begin(), stack.end(), n->frame ? n->frame : n->xw);
        if (at != stack.end() && at + 1 != stack.end() && at[1] == sibling) continue;
        if (n->managedFollower) {
            restackManagedFollower(*n, *o, stack, at);
            stack.clear();
            continue;
        }
        // Going down past windows it was shown over (the window manager restacked the frames
        // under it): a compositor repaints a lowered window's place only where it still shows
        // (xfwm4's does), so the picture of it over the windows now above it would stay, a
        // shadow painted over another program. The place of a window that leaves the screen
        // is repainted whole: it is unmapped for the restack and mapped again with its
        // picture, if it is on the screen or on its way there, and not on its way out.
        const bool shown = (n->mapped || n->backgroundSet) && (w->style & WS_VISIBLE) && !w->minimized;
        const bool hide = composited_ && shown && at != stack.end() && std::find(stack.begin(), at, sibling) != at;
        if (hide) XUnmapWindow(dpy_, n->xw);
        XWindowChanges changes{};
        changes.sibling = sibling;
        changes.stack_mode = Below;
        XConfigureWindow(dpy_, n->xw, CWSibling | CWStackMode, &changes);
        stack.clear();
        if (hide) {
            n->mapOnPut = true;  // a picture that shows nothing maps with the next that does
            mapWithPicture(*n, w->surface, putMode(*w, w->surface));
        } else if (composited_ && gc_) {
            // A compositor shows a restacked window in its new place only once it is drawn again.
            redrawInPlace(*n);
        }
    }
}

// A managed follower is restacked by the window manager, asked as a pager asks
// (_NET_RESTACK_WINDOW, which managers honour without weighing focus) and as an application
// asks (a configure request). Above its owner: just below the owner. Below it with other
// windows between: just above the window directly under the owner, since some managers
// (mutter) take "below the owner" as done once the window is anywhere below it; and then
// just below the owner all the same, since kwin at times leaves a follower where it was when
// asked for "above" that window.
void X11Backend::restackManagedFollower(const Native& n, const Native& o, const std::vector<::Window>& stack,
                                        std::vector<::Window>::const_iterator at) {
    const ::Window ownerTop = o.frame ? o.frame : o.xw;
    auto ownerAt = std::find(stack.begin(), stack.end(), ownerTop);
    const bool below = at != stack.end() && ownerAt != stack.end() && at < ownerAt;
    if (below && ownerAt != stack.begin())
        if (::Window under = clientOf(ownerAt[-1])) sendRestackRequest(n.xw, under, Above);
    sendRestackRequest(n.xw, o.xw, Below);
}

void X11Backend::sendRestackRequest(::Window xw, ::Window sibling, int detail) {
    // As an application's configure request too: xfwm4 answers only that one.
    XWindowChanges changes{};
    changes.sibling = sibling;
    changes.stack_mode = detail;
    XReconfigureWMWindow(dpy_, xw, screenNumber_, CWSibling | CWStackMode, &changes);
    sendToWindowManager(xw, atoms_["_NET_RESTACK_WINDOW"], {2 /* from a pager */, static_cast<long>(sibling), detail});
}

// The managed client window inside a child of the root (the child itself where it is not a
// frame): the first window down the tree that carries WM_STATE; 0 when none does.
::Window X11Backend::clientOf(::Window top) {
    std::vector<::Window> level{top};
    for (int depth = 0; depth < 4 && !level.empty(); ++depth) {
        std::vector<::Window> next;
        for (::Window xw : level) {
            Atom type = 0;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            const bool managed = XGetWindowProperty(dpy_, xw, atoms_["WM_STATE"], 0, 0, False, AnyPropertyType, &type,
                                                    &format, &count, &after, &data) == Success &&
                                 type != None;
            if (data) XFree(data);
            if (managed) return xw;
            ::Window rootReturn = 0, parent = 0, *children = nullptr;
            unsigned childCount = 0;
            if (XQueryTree(dpy_, xw, &rootReturn, &parent, &children, &childCount) && children)
                next.insert(next.end(), children, children + childCount);
            if (children) XFree(children);
        }
        level = std::move(next);
    }
    return 0;
}

}  // namespace platform::detail
