// The windows a window of ours owns (its boxes) as the desktop keeps them: in the owner's
// layer, above it, named its transients again when it is mapped anew, raised back over it
// where a manager stacked the owner over them, and given the keyboard that comes to the owner:
// a modal box the activation of the owner it holds disabled (activationTarget), and a box that
// had the keyboard last (lastActiveBox) the keyboard coming back from another program and the
// owner's first activation as it comes back from the tray (cameBackTo). Drop shadows, which
// follow their owner below it, are in X11Followers.cpp.
#include "platform/backend/x11/X11Backend.h"

#include <algorithm>
#include <utility>

#include <X11/Xutil.h>

namespace platform::detail {

// Whether `w` is owned by `owner`, directly or through owners of owners.
bool X11Backend::ownedBy(const Window& w, Hwnd owner) {
    const Window* at = &w;
    for (int depth = 0; depth < 16 && at && at->owner; ++depth) {
        if (at->owner == owner) return true;
        at = win(at->owner);
    }
    return false;
}

// Whether the window stays above normal windows: always on top itself, or owned by a window
// that is, whose owned windows stay above it (a box over an always-on-top board would go
// behind it, in the normal layer, at the board's first click).
bool X11Backend::keptAbove(const Window& w) {
    const Window* at = &w;
    for (int depth = 0; depth < 16 && at; ++depth) {
        if (at->exStyle & WS_EX_TOPMOST) return true;
        at = at->owner ? win(at->owner) : nullptr;
    }
    return false;
}

// A manager lets go of a withdrawn window's transients, and takes the window mapped again as a
// new one, stacked over them: once it is mapped, its shown windows (a box) name it as their
// owner again, so that the manager keeps them above it once more (openbox).
void X11Backend::tellOwnedWindowsOwner(const Native& owner) {
    for (auto& [h, n] : windows_)
        if (const Window* w = win(n->hwnd); w && w->owner == owner.hwnd && n->mapped && !n->overrideRedirect)
            XSetTransientForHint(dpy_, n->xw, owner.xw);
}

// Shown windows of the owner's (a box) that the stack has below it are raised over it, as
// owned windows stay: a manager that keeps no transient over its owner puts an owner mapped
// again over them (mutter, kwin).
void X11Backend::raiseOwnedWindowsBelow(const Native& owner) {
    std::vector<::Window> stack;  // the root's children, bottom first; read when needed
    for (auto& [h, n] : windows_) {
        const Window* w = win(n->hwnd);
        if (!w || w->owner != owner.hwnd || !n->mapped || n->overrideRedirect || followsOwner(*n)) continue;
        if (stack.empty()) stack = rootChildren();
        const auto ownerAt = std::find(stack.begin(), stack.end(), owner.frame ? owner.frame : owner.xw);
        const auto ownedAt = std::find(stack.begin(), stack.end(), n->frame ? n->frame : n->xw);
        if (ownerAt != stack.end() && ownedAt < ownerAt) XRaiseWindow(dpy_, n->xw);
    }
}

// A window of ours that a manager which raises only what it focuses (i3) raised over its own
// boxes (clicked, or activated as the program takes a click on it) has them put back above it, each just above the one below, by
// their frames: a box stays in front of its owner whichever of the two has the keyboard.
// `restacked` is the root's child the manager moved; only one of ours can have gone over a box.
void X11Backend::keepBoxesOverOwners(::Window restacked) {
    const bool ours = std::any_of(windows_.begin(), windows_.end(), [&](const auto& entry) {
        return entry.second->xw == restacked || entry.second->frame == restacked;
    });
    if (!ours || !raisesOnlyWhatItFocuses()) return;
    const std::vector<::Window> stack = rootChildren();  // bottom first
    const auto height = [&](::Window top) { return std::find(stack.begin(), stack.end(), top) - stack.begin(); };
    const auto shownTop = [&](const Native* n) -> ::Window {
        const Window* w = n ? win(n->hwnd) : nullptr;
        const bool shows = w && n->mapped && (w->style & WS_VISIBLE) && !w->minimized && !n->overrideRedirect &&
                           !followsOwner(*n);
        return shows ? (n->frame ? n->frame : n->xw) : 0;
    };
    const std::vector<Hwnd>& topFirst = state().topLevels;
    for (Hwnd owner : topFirst) {
        const ::Window below = shownTop(native(owner));
        if (!below) continue;
        // The owner's boxes from the lowest up, each to stand just above the one before.
        std::vector<::Window> order{below};
        for (auto it = topFirst.rbegin(); it != topFirst.rend(); ++it) {
            const Window* w = win(*it);
            if (const ::Window top = shownTop(native(*it)); top && w && w->owner == owner) order.push_back(top);
        }
        for (std::size_t i = 1; i < order.size(); ++i) {
            if (height(order[i]) > height(order[i - 1])) continue;
            XWindowChanges changes{};
            changes.sibling = order[i - 1];
            changes.stack_mode = Above;
            XConfigureWindow(dpy_, order[i], CWSibling | CWStackMode, &changes);
        }
    }
}

// The window that takes the activation meant for `hwnd`: a disabled window that owns a
// window which shows and takes input (its modal box) hands it on to that one, the one
// highest in the stack where there are several, as a click on a disabled window does; one
// with another program's dialog up hands it on to that (dialogTakingActivation).
Hwnd X11Backend::activationTarget(Hwnd hwnd) {
    for (int depth = 0; depth < 8; ++depth) {
        const Window* w = win(hwnd);
        if (!w || !(w->style & WS_DISABLED)) return hwnd;
        const auto takes = [&](Hwnd h) {
            const Window* o = win(h);
            const Native* n = native(h);
            return o && n && o->owner == hwnd && (o->style & WS_VISIBLE) && !o->minimized &&
                   !(o->exStyle & WS_EX_NOACTIVATE) && !n->overrideRedirect && !followsOwner(*n);
        };
        const std::vector<Hwnd>& stack = state().topLevels;
        const auto found = std::find_if(stack.begin(), stack.end(), takes);
        if (found == stack.end()) return hwnd;
        hwnd = *found;
    }
    return hwnd;
}

// The box that takes the keyboard when it comes back from another program to `owner` (a
// task bar's activation, Alt+Tab, a click): the window of the owner's own that had it when it
// went, where that still shows and takes it, as Windows hands the activation of a window to
// its last active popup; `owner` itself otherwise. The box is the program's to keep above
// its owner, which some managers (i3) raise over it as they give it the keyboard.
Hwnd X11Backend::lastActiveBox(Hwnd owner) {
    const Native* last = native(lastActive_);
    const Window* w = last ? win(last->hwnd) : nullptr;
    if (!w || last->hwnd == owner || !ownedBy(*w, owner)) return owner;
    const bool takes = (w->style & WS_VISIBLE) && !w->minimized && !(w->style & WS_DISABLED) &&
                       !(w->exStyle & WS_EX_NOACTIVATE) && !last->overrideRedirect && !followsOwner(*last);
    return takes ? last->hwnd : owner;
}

// The window that takes an activation of `hwnd` asked as it comes back from the tray (shown
// again after it was withdrawn): a box of its own that had the keyboard last and still shows
// (lastActiveBox), as Windows hands the activation of a window to its last active popup; the
// box stayed on the screen while its owner was away and is the one the user was typing to.
// Only the first activation after the show counts: a later click on the window itself gives
// it the keys.
Hwnd X11Backend::cameBackTo(Hwnd hwnd) {
    Native* n = native(hwnd);
    return n && std::exchange(n->comingBack, false) ? lastActiveBox(hwnd) : hwnd;
}

// The window system asked for `xw`'s owner and made it the active window; the keyboard stays
// with `xw`, which had it already, so that no focus news will come to say so. It is told once
// it is done with the owner, where the keyboard is with `xw` still.
void X11Backend::tellActiveLater(::Window xw) {
    takeInLater_ = xw;
    if (!takeInLaterProc_)
        takeInLaterProc_ = MakeTimerProc([this](Hwnd, UINT, std::intptr_t, DWORD) {
            KillTimer(Hwnd(), std::exchange(takeInLaterTimer_, 0));
            ::Window focus = 0;
            int revert = 0;
            XGetInputFocus(dpy_, &focus, &revert);
            const Native* n = native(std::exchange(takeInLater_, 0));
            if (n && focus == n->xw) desktopActivated(n->hwnd);
        });
    if (!takeInLaterTimer_) takeInLaterTimer_ = SetTimer(Hwnd(), 0, 0, takeInLaterProc_);
}

}  // namespace platform::detail
