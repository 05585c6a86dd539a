// The windows that follow their owner (drop shadows): override-redirect windows, no clients
// of the window manager's, mapped once the owner is in view, kept directly below the owner's
// top-level window, and drawn again where a compositor would leave an old picture of them.
// Some compositing managers (mutter's, kwin's) draw every override-redirect window above all
// managed ones, whatever the stacking order says: under a compositor a follower's bounding
// shape leaves out what the windows stacked over its owner cover, so it never shows over
// another program's window raised over its owner.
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
    return n.overrideRedirect && w && w->owner && native(w->owner) && (w->exStyle & WS_EX_TRANSPARENT) &&
           !(w->exStyle & WS_EX_TOPMOST) && !isTooltip(*w);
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

// What of the follower the windows stacked over its owner cover, in the follower's own
// coordinates: mapped windows that draw, other than followers. `stack` is the root's
// children, bottom first.
std::vector<Rect> X11Backend::coveringOwner(const Native& n, const Native& owner, const std::vector<::Window>& stack) {
    std::vector<Rect> covered;
    const ::Window ownerTop = owner.frame ? owner.frame : owner.xw;
    auto at = std::find(stack.begin(), stack.end(), ownerTop);
    if (at == stack.end()) return covered;
    for (auto above = at + 1; above != stack.end(); ++above) {
        if (const Native* ours = native(*above); ours && followsOwner(*ours)) continue;
        XWindowAttributes attrs{};
        if (!XGetWindowAttributes(dpy_, *above, &attrs) || attrs.map_state != IsViewable || attrs.c_class == InputOnly)
            continue;
        const int border = attrs.border_width;
        const Rect place{std::max(attrs.x, n.known.left), std::max(attrs.y, n.known.top),
                         std::min(attrs.x + attrs.width + 2 * border, n.known.right),
                         std::min(attrs.y + attrs.height + 2 * border, n.known.bottom)};
        if (place.left < place.right && place.top < place.bottom)
            covered.push_back({place.left - n.known.left, place.top - n.known.top, place.right - n.known.left,
                               place.bottom - n.known.top});
    }
    return covered;
}

// Every shown follower's shape brought up to what covers its owner now. Called on every
// change of the root's children: a window mapped, unmapped, moved or restacked.
void X11Backend::cutFollowers() {
    std::vector<::Window> stack;  // read once, when a follower needs it
    for (auto& [h, n] : windows_) {
        if (!followsOwner(*n)) continue;
        const Window* w = win(n->hwnd);
        std::vector<Rect> cut;
        if (composited_ && (w->style & WS_VISIBLE) && !w->minimized) {
            if (stack.empty()) stack = rootChildren();
            cut = coveringOwner(*n, *native(w->owner), stack);
        }
        if (cut == n->cut) continue;
        n->cut = std::move(cut);
        applyShapes(*n, false);
    }
}

// A compositing manager that takes over while a follower is on the screen may never draw it:
// xfwm4, started with --replace over another manager, drew none of the shadow it found,
// whatever was drawn, restacked or mapped again; it draws a window made after its start.
// The shown followers are made again, as new windows, and shown with their pictures, once
// the new manager names itself (a compositor turned on by a manager already running drew
// the shadow it found).
void X11Backend::remakeFollowers() {
    std::vector<Hwnd> shown;
    for (auto& [h, n] : windows_)
        if (followsOwner(*n) && n->mapped) shown.push_back(n->hwnd);
    for (Hwnd hwnd : shown) {
        const Window* w = win(hwnd);
        windowDestroyed(hwnd);
        windowCreated(hwnd, w->rect, w->style, w->exStyle);
        Native* n = native(hwnd);
        n->mapOnPut = true;
        mapWithPicture(*n, w->surface, putMode(*w, w->surface));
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
        if (composited_) remakeFollowers();
        return true;
    }
    if (e.xany.window != root_) return false;
    if (e.type == UnmapNotify || e.type == DestroyNotify) {
        cutFollowers();
        return false;
    }
    if (e.type != ConfigureNotify && e.type != MapNotify) return false;
    cutFollowers();
    const ::Window child = e.type == ConfigureNotify ? e.xconfigure.window : e.xmap.window;
    if (child == root_) return false;
    // A window of ours the window manager did not frame is its own top-level; a follower
    // mapped or restacked on its own goes back below its owner.
    if (Native* n = native(child)) {
        if (followsOwner(*n)) {
            keepFollowersBelow(ownerXWindow(*n));
        } else if (n->parent == root_ && !n->overrideRedirect) {
            keepFollowersBelow(n->xw);
            raiseOwnedWindowsBelow(*n);
        }
        return false;
    }
    ::Window displaced = 0;  // the owner of a follower that another window now stands directly on
    for (auto& [h, n] : windows_) {
        if (n->frame == child) {
            if (e.type == MapNotify) {
                mapFollowersOf(*n);
                activateOnceShown(*n);
            }
            keepFollowersBelow(n->xw);
            raiseOwnedWindowsBelow(*n);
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
// (all of them, or those of the owner whose X window is `owner`), where it is not there. Not
// where the compositor draws it over every managed window whatever its place
// (drawsOverridesOnTop): mutter puts an override-redirect window back on top of the stack
// at each of its restacks, and the two would restack it for ever, some 60 times a second.
void X11Backend::keepFollowersBelow(::Window owner) {
    if (drawsOverridesOnTop()) return;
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

}  // namespace platform::detail
