// The work area a window is placed inside: the window manager's `_NET_WORKAREA` where it
// gives one, else the screen less the docks' struts and the room the manager's frame takes
// (i3 gives none, and puts a frame where the window was asked to go).
#include "platform/backend/x11/X11Backend.h"

#include <poll.h>

#include <algorithm>
#include <vector>
// The clocks without <chrono>, which holds a character the GBK execution charset cannot take.
#include <thread>

#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace platform::detail {

// Read afresh each time: panels that come and go change it. A window manager that gives no
// work area (i3) leaves the docks' struts to read, and places a window lower and further right
// than asked by its frame's border and title (it puts the frame, not the window, where asked):
// the area keeps that room free at its bottom and right, so that a window placed inside it
// ends inside it with its frame.
Rect X11Backend::workArea() {
    const std::vector<long> given = cardinalsOf(root_, atoms_["_NET_WORKAREA"], 4);
    if (given.size() >= 4)
        return {static_cast<int>(given[0]), static_cast<int>(given[1]), static_cast<int>(given[0] + given[2]),
                static_cast<int>(given[1] + given[3])};
    Rect area = withoutStruts(screen_);
    const Point frame = frameRoom();
    area.right -= frame.x;
    area.bottom -= frame.y;
    return area;
}

// How much wider and taller than a window the window manager's frame around it is, read once
// for each manager (the owner of its selection) off a window of no use besides, mapped off
// the screen at one size (so that a tiling manager floats it) and destroyed at once: at the
// start a box asks for the work area before any window of ours is framed. A manager maps a
// window it frames once the frame is round it, and one it does not frame at once: its map is
// waited for, however long a loaded machine keeps the manager from it (i3 took more than
// 2 s under the sanitizers), up to a bound only a manager that hangs meets. Nothing when the
// manager does not map the window within it, or shows it without a frame.
Point X11Backend::frameRoom() {
    constexpr auto kMostWait = std::chrono::seconds(20);
    constexpr auto kMapAskedAgain = std::chrono::milliseconds(500);
    const ::Window manager = XGetSelectionOwner(dpy_, atoms_["WM"]);
    if (!manager || manager == frameRoomOf_) return frameRoom_;
    frameRoomOf_ = manager;
    frameRoom_ = {};
    XSetWindowAttributes attrs{};
    attrs.event_mask = StructureNotifyMask;
    const ::Window probe =
        XCreateWindow(dpy_, root_, -200, -200, 1, 1, 0, CopyFromParent, InputOutput, CopyFromParent, CWEventMask, &attrs);
    XSizeHints hints{};
    hints.flags = USPosition | USSize | PMinSize | PMaxSize;
    hints.x = hints.y = -200;
    hints.width = hints.height = hints.min_width = hints.max_width = hints.min_height = hints.max_height = 1;
    XSetWMNormalHints(dpy_, probe, &hints);
    XWMHints input{};
    input.flags = InputHint;
    input.input = False;  // the keyboard stays where it is
    XSetWMHints(dpy_, probe, &input);
    XMapWindow(dpy_, probe);
    XFlush(dpy_);
    const auto end = std::chrono::steady_clock::now() + kMostWait;
    auto askAgainAt = std::chrono::steady_clock::now() + kMapAskedAgain;
    XEvent e{};
    bool mapped = false;
    // Only the probe's news is taken from the queue; every other event waits for the loop.
    // A manager that is still starting may drop the map: it is asked again now and then.
    while (!(mapped = XCheckTypedWindowEvent(dpy_, probe, MapNotify, &e)) && std::chrono::steady_clock::now() < end) {
        pollfd fd{ConnectionNumber(dpy_), POLLIN, 0};
        poll(&fd, 1, 20);
        if (std::chrono::steady_clock::now() < askAgainAt) continue;
        askAgainAt += kMapAskedAgain;
        XMapWindow(dpy_, probe);
        XFlush(dpy_);
    }
    const ::Window top = mapped ? topLevelOf(probe) : 0;
    XWindowAttributes frame{}, client{};
    if (top && top != probe && XGetWindowAttributes(dpy_, top, &frame) && XGetWindowAttributes(dpy_, probe, &client))
        frameRoom_ = {std::max(0, frame.width - client.width), std::max(0, frame.height - client.height)};
    XDestroyWindow(dpy_, probe);
    XSync(dpy_, False);
    while (XCheckWindowEvent(dpy_, probe, StructureNotifyMask, &e)) {
    }
    return frameRoom_;
}

// The screen less the strips that docks (panels, bars) reserve with _NET_WM_STRUT_PARTIAL or
// _NET_WM_STRUT: the root's children and the windows a manager's frames hold, other than ours.
// A dock in view reserves its strip up to where the manager put it, too: i3 stacks the docks
// of an edge one beside the other (a panel and its own bar), each still asking for its strip
// at the edge.
Rect X11Backend::withoutStruts(Rect area) {
    const auto reserve = [&](::Window xw, ::Window top) {
        std::vector<long> strut = cardinalsOf(xw, atoms_["_NET_WM_STRUT_PARTIAL"], 12);
        if (strut.size() < 4) strut = cardinalsOf(xw, atoms_["_NET_WM_STRUT"], 4);
        if (strut.size() < 4) return false;
        area.left = std::max(area.left, screen_.left + static_cast<int>(strut[0]));
        area.right = std::min(area.right, screen_.right - static_cast<int>(strut[1]));
        area.top = std::max(area.top, screen_.top + static_cast<int>(strut[2]));
        area.bottom = std::min(area.bottom, screen_.bottom - static_cast<int>(strut[3]));
        XWindowAttributes at{};
        if (!XGetWindowAttributes(dpy_, top, &at) || at.map_state != IsViewable) return true;
        // Where it stands, on its own side of the screen.
        const int right = at.x + at.width + 2 * at.border_width, bottom = at.y + at.height + 2 * at.border_width;
        const int middleX = (screen_.left + screen_.right) / 2, middleY = (screen_.top + screen_.bottom) / 2;
        if (strut[0] > 0 && right <= middleX) area.left = std::max(area.left, right);
        if (strut[1] > 0 && at.x >= middleX) area.right = std::min(area.right, at.x);
        if (strut[2] > 0 && bottom <= middleY) area.top = std::max(area.top, bottom);
        if (strut[3] > 0 && at.y >= middleY) area.bottom = std::min(area.bottom, at.y);
        return true;
    };
    for (const ::Window top : rootChildren()) {
        if (native(top) || reserve(top, top)) continue;
        ::Window rootReturn = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (XQueryTree(dpy_, top, &rootReturn, &parent, &children, &count) && children)
            for (unsigned i = 0; i < count; ++i)
                if (!native(children[i])) reserve(children[i], top);
        if (children) XFree(children);
    }
    return area;
}

// A window's CARDINAL property of up to `most` values; empty where it has none.
std::vector<long> X11Backend::cardinalsOf(::Window xw, Atom property, long most) {
    return propertyLongs(xw, property, XA_CARDINAL, most);
}

// A window's format-32 property of the type, up to `most` values; empty where it has none.
std::vector<long> X11Backend::propertyLongs(::Window xw, Atom property, Atom wanted, long most) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<long> out;
    if (XGetWindowProperty(dpy_, xw, property, 0, most, False, wanted, &type, &format, &count, &after, &data) ==
            Success &&
        data && format == 32) {
        const auto* values = reinterpret_cast<const long*>(data);  // format 32 travels as longs
        out.assign(values, values + count);
    }
    if (data) XFree(data);
    return out;
}

}  // namespace platform::detail
